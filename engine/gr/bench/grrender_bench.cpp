// Render submission: models per second through GrDeviceRender (queue, cull,
// sort into groups, draw batches) against a plain stable sort of the same
// number of items by the same state keys with a 48-byte record copied per
// item. Prints: what, ours, peer, ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"

namespace {

// Fills a scene with small triangle models that share a few materials, renders it repeatedly with
// a flush after each render, then times a bare sort and copy of as many items as there are
// submodels. Setup and one warming render stay outside the clock. Both times are turned into
// models per second, so the last printed figure compares like with like. All handles made here are
// closed at the end, while the device stays with the caller.
const unsigned MODELS = 500;
const unsigned SUBMODELS = 2;
const unsigned MATERIALS = 8;
const unsigned FRAMES = 400;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct PeerItem {
    uint32_t shader, material, camera;
    uint8_t record[48];
};

}  // namespace

void BenchRender(HGrDevice dev) {
    GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-10, -10, 10, 10}, 100);
    std::vector<HGrTexture> textures;
    std::vector<HGrMaterial> materials;
    for (unsigned i = 0; i < MATERIALS; ++i) {
        textures.push_back(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, 0));
        // Odd and even materials differ in texture operation, so the renderer meets more than one
        // kind of state.
        const int op = i % 2 ? GR_TEXOP_BLEND_ALPHA : GR_TEXOP_LOAD;
        materials.push_back(GrMaterialCreate(1, &textures.back(), &op, nullptr, nullptr, nullptr, 0, 0));
    }
    std::vector<HGrGeometry> geometry;
    std::vector<HGrModel> models;
    for (unsigned m = 0; m < MODELS; ++m) {
        HGrGeometry parts[SUBMODELS];
        HGrMaterial partMaterials[SUBMODELS];
        for (unsigned s = 0; s < SUBMODELS; ++s) {
            // Depths are scattered between 5 and 94 rather than rising with the model number:
            // model 13, submodel 1 gives (91 + 13) % 90 = 14, so z = 19.
            const float z = 5 + (float)((m * 7 + s * 13) % 90), x = (float)(m % 5) - 2;
            const float p[] = {x - 1, -1, z, x - 1, 1, z, x + 1, -1, z};
            const uint16_t indices[] = {0, 1, 2};
            parts[s] = GrGeometry(GrGeosetCreate(3, 0x1, p, 3, indices, 0));
            partMaterials[s] = materials[(m + s) % MATERIALS];
            geometry.push_back(parts[s]);
        }
        models.push_back(GrModelCreate(SUBMODELS, parts, partMaterials, nullptr, nullptr));
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(models.back(), 0);
        GrModelSetCamera(models.back());
    }
    const uint32_t color = 0;
    GrDeviceClear(dev, GR_CLEAR_TARGET, &color);
    GrDeviceRender(dev, MODELS, models.data(), 0);  // warm: the groups and queues reach their size
    GrDeviceFlush(dev);

    const auto start = std::chrono::steady_clock::now();
    for (unsigned f = 0; f < FRAMES; ++f) {
        GrDeviceRender(dev, MODELS, models.data(), 0);
        // The flush is inside the clock, so handing over the queued records counts as part of
        // rendering.
        GrDeviceFlush(dev);
    }
    const double ours = Seconds(std::chrono::steady_clock::now() - start);

    std::vector<PeerItem> items(MODELS * SUBMODELS);
    std::vector<PeerItem*> order(items.size());
    std::vector<uint8_t> out(items.size() * sizeof(PeerItem::record));
    // Keys cycle through 3 shaders and 8 materials; item 10 gets shader 70 % 3 = 1 and material 50
    // % 8 = 2.
    for (unsigned i = 0; i < items.size(); ++i)
        items[i] = PeerItem{(i * 7) % 3, (i * 5) % MATERIALS, 1, {}};
    const auto peerStart = std::chrono::steady_clock::now();
    for (unsigned f = 0; f < FRAMES; ++f) {
        // 31 and 1000 share no factor, so this visits each item exactly once, in a scattered order
        // that shifts with f. Without the reshuffle, later frames would sort a list already in
        // order.
        for (unsigned i = 0; i < items.size(); ++i)
            order[i] = &items[(i * 31 + f) % items.size()];
        // Shader decides first, then material: shader 1 with material 7 comes before shader 2 with
        // material 0. The camera is equal in all items, so it costs a comparison but leaves ties
        // in input order.
        std::stable_sort(order.begin(), order.end(), [](const PeerItem* a, const PeerItem* b) {
            if (a->shader != b->shader)
                return a->shader < b->shader;
            if (a->material != b->material)
                return a->material < b->material;
            return a->camera < b->camera;
        });
        for (unsigned i = 0; i < order.size(); ++i)
            memcpy(&out[i * sizeof(PeerItem::record)], order[i]->record, sizeof(PeerItem::record));
    }
    // Reading one copied byte through a volatile keeps the copies from being optimised away.
    volatile uint8_t sink = out[FRAMES % out.size()];
    (void)sink;
    const double peer = Seconds(std::chrono::steady_clock::now() - peerStart);

    const double perSecond = (double)MODELS * FRAMES / ours;
    const double peerPerSecond = (double)MODELS * FRAMES / peer;
    printf("models rendered per second (%u submodels each): render vs sort and copy, %.3g, %.3g, %.3f\n",
           SUBMODELS, perSecond, peerPerSecond, perSecond / peerPerSecond);

    GrDeviceEndFrame(dev);
    for (HGrModel model : models)
        GrModelClose(model);
    for (HGrGeometry g : geometry)
        HandleClose(HandleToRec(g));
    for (HGrMaterial m : materials)
        GrMaterialClose(m);
    for (HGrTexture t : textures)
        HandleClose(HandleToRec(t));
}
