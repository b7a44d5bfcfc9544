// What ground cover keeps of its models: per model file the radius, height,
// view distance and see-through exemption read from its collision data, and
// the ground-cover texture list that sizes the level-0 models' textures in
// the atlas.
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/str.h"
#include "engine/map/zones/znint.h"
#include "engine/model/model.h"

namespace {

const uint32_t CYLINDER_BOUNDS = 0;   // view distance and height
const uint32_t CYLINDER_COLLIDE = 1;  // radius and height
const float VIEW_DISTANCE_MIN = 3000, VIEW_DISTANCE_MAX = 16000;
// Multiplier from a model's size to its view distance, about 6.79: a size of 1000 gives about
// 6788, and sizes below about 442 or above about 2357 end at the two limits.
const float VIEW_DISTANCE_PER_SIZE = 5.2083335f / 0.767327f;
const uint32_t GEOMETRY_CLASS_SEE_THROUGH_EXEMPT = 0x40;

void ReadCollision(ZoneModelInfo* info, const wchar_t name[]) {
    HFile file = ModelLoadCollisionFile(name, nullptr);
    if (!file)
        return;
    uint32_t geometryClass = 0;
    TArray<ModelCylinder> cylinders;
    ModelLoadCollision(file, nullptr, &geometryClass, nullptr, &cylinders);
    HandleClose(HandleToRec(file));
    for (const ModelCylinder& c : cylinders) {
        const float radius = c.x, height = c.y;
        if (c.index == CYLINDER_BOUNDS) {
            const float size = height > 2 * radius ? height : 2 * radius;
            const float distance = size * VIEW_DISTANCE_PER_SIZE;
            info->viewDistance = distance < VIEW_DISTANCE_MIN   ? VIEW_DISTANCE_MIN
                                 : distance > VIEW_DISTANCE_MAX ? VIEW_DISTANCE_MAX
                                                                : distance;
            // The bounds height only fills in while none is set, and the collide height below
            // overwrites it, so the two cylinders may come in either order.
            if (info->height == 0)
                info->height = height;
        } else if (c.index == CYLINDER_COLLIDE) {
            info->radius = radius;
            info->height = height;
        }
    }
    info->seeThroughExempt = (geometryClass & GEOMETRY_CLASS_SEE_THROUGH_EXEMPT) != 0;
}

}  // namespace

const ZoneModelInfo* ZnModelInfoGet(ZoneModelCache* cache, const wchar_t name[]) {
    const THashKeyStr key(name);
    if (const ZoneModelInfo* found = cache->infos.Find(key))
        return found;
    ZoneModelInfo* info = new ZoneModelInfo;
    info->SetStringCopy(name);
    // Inserted before reading and whatever the outcome, so a model whose file fails to load is not
    // tried again until the cache is destroyed.
    cache->infos.Insert(info);
    ReadCollision(info, name);
    return info;
}

// Odd codes are twice as wide as high: code 2 gives 16 x 16, code 3 gives 32 x 16.
void ZnTextureSizeOfCode(unsigned code, unsigned* width, unsigned* height) {
    *width = 8u << ((code + 1) >> 1);
    *height = 8u << (code >> 1);
}

void ZnTextureListSet(ZoneModelCache* cache, unsigned count, const wchar_t* const names[], const unsigned sizes[][2]) {
    // The names passed in must not be the cache's own copies, which are freed before any is read.
    cache->textures.Trunc(0);
    for (wchar_t* name : cache->textureNames)
        FREE(name);
    cache->textureNames.Trunc(0);
    for (unsigned i = 0; i < count; ++i) {
        // Repeats are skipped without regard to case and take no number: A, B, a, C become 1, 2
        // and 3, with sizes still read at the position in the input. Numbers start at 1 because
        // CreateProp uses 0 for no texture.
        if (ZnTextureFind(cache, names[i]))
            continue;
        wchar_t* copy = StrDup(names[i]);
        cache->textureNames.Add(copy);
        cache->textures.Add(ZoneTexture{copy, cache->textures.Count() + 1, sizes[i][0], sizes[i][1]});
    }
}

const ZoneTexture* ZnTextureFind(const ZoneModelCache* cache, const wchar_t name[]) {
    for (const ZoneTexture& t : cache->textures) {
        if (!StrCmpI(t.name, name))
            return &t;
    }
    return nullptr;
}

void ZnModelCacheDestroy(ZoneModelCache* cache) {
    while (ZoneModelInfo* info = cache->infos.Head()) {
        cache->infos.Unlink(info);
        delete info;
    }
    cache->infos.Destroy();
    // An empty list frees the name copies; Clear alone would drop only the pointers to them.
    ZnTextureListSet(cache, 0, nullptr, nullptr);
    cache->textures.Clear();
    cache->textureNames.Clear();
}
