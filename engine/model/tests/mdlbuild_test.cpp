// Model instances: what ModelCreate hands the graphics layer (read back from
// the recording back-end: the geometry it draws is the file's, byte for
// byte), the placeholder cylinder, the effect parts, lights and ambient
// sounds, the queries, links and opacity.
#include <algorithm>
#include <cmath>

#include "engine/gr/grbuild.h"
#include "engine/gr/grcombiner.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

struct Draw {
    uint32_t geosetId;
    uint32_t colour;
};

// The geoset draws of every batch the device sent.
std::vector<Draw> Draws(const std::vector<uint8_t>& bytes) {
    std::vector<Draw> draws;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t size = LeGet32(&bytes[at]), type = LeGet32(&bytes[at + 4]);
        if (type == DDI_CMD_DRAW_BATCH) {
            at += 16;  // its records follow
            continue;
        }
        if (type == DDI_CMD_BATCH_DRAW_GEOSET)
            draws.push_back({LeGet32(&bytes[at + 16]), LeGet32(&bytes[at + 28])});
        at += size ? size : 4;
    }
    return draws;
}

bool Contains(const std::vector<uint8_t>& haystack, const void* needle, size_t bytes) {
    const uint8_t* n = (const uint8_t*)needle;
    return std::search(haystack.begin(), haystack.end(), n, n + bytes) != haystack.end();
}

class ModelInst : public CModelFixture {
protected:
    // Draws the instance's render model at its place; what the device was sent.
    std::vector<Draw> Render(HModel model) {
        ModelInstance* inst = ModelFromHandle(model);
        CGrModel* gr = IGrModelFromHandle(inst->m_grModel);
        ModelLoadWorldTransform(inst);
        for (unsigned i = 0; i < IGrCombinerGetTransformCount(gr->m_combiner); ++i)
            GrModelSetWorldTransform(inst->m_grModel, i);
        GrModelSetCamera(inst->m_grModel);
        GrDeviceRender(m_dev, 1, &inst->m_grModel, 0);
        Recorder::Reset();
        GrDeviceFlush(m_dev);
        return Draws(Recorder::Sent(m_device));
    }
    static std::vector<uint8_t> VertexBytes(uint32_t geosetId) {
        unsigned count;
        const void* vertices;
        uint32_t fvf;
        DdiGeosetGetVertices((int)geosetId, &count, &vertices, &fvf);
        return std::vector<uint8_t>((const uint8_t*)vertices,
                                    (const uint8_t*)vertices + (size_t)count * GrFvfGetVertexSize(fvf));
    }
    static std::vector<uint16_t> Indices(uint32_t geosetId) {
        unsigned count, used;
        const uint16_t* indices;
        DdiGeosetGetIndices((int)geosetId, &count, &indices, &used);
        return std::vector<uint16_t>(indices, indices + count);
    }

};

TEST_F(ModelInst, RichModelDrawsTheFilesGeometryByteForByte) {
    HModel model = Create("rich.mdl");
    ASSERT_TRUE(ModelIsLoaded(model));
    const std::vector<Draw> draws = Render(model);
    // The effect parts have nothing to draw before their first update, nor has the
    // plate, whose binary material names a file the generator does not write.
    ASSERT_EQ(draws.size(), 2u);
    std::vector<size_t> vertexCounts;
    for (const Draw& d : draws) {
        EXPECT_EQ(d.colour, 0xFF66667Fu);  // parameter vector 3 (0.4, 0.4, 0.5) at full opacity
        const std::vector<uint8_t> vertices = VertexBytes(d.geosetId);
        ASSERT_FALSE(vertices.empty());
        EXPECT_TRUE(Contains(Models().rich, vertices.data(), vertices.size()));
        const std::vector<uint16_t> indices = Indices(d.geosetId);
        std::vector<uint8_t> le;
        for (uint16_t i : indices)
            le.insert(le.end(), {(uint8_t)i, (uint8_t)(i >> 8)});
        EXPECT_TRUE(Contains(Models().rich, le.data(), le.size()));
        vertexCounts.push_back(indices.size());
    }
    std::sort(vertexCounts.begin(), vertexCounts.end());
    EXPECT_EQ(vertexCounts, (std::vector<size_t>{12, 36}));  // level 0 of each geoset
}

TEST_F(ModelInst, RichModelBuildsEveryPart) {
    HModel model = Create("rich.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    EXPECT_EQ(inst->m_flags & (MODEL_FLAG_BUILT | MODEL_FLAG_EFFECT_PARTS | MODEL_FLAG_COLOR_TRACKS |
                               MODEL_FLAG_BINARY_MTLS | MODEL_FLAG_ORIENTED | MODEL_FLAG_CHANGED),
              MODEL_FLAG_BUILT | MODEL_FLAG_EFFECT_PARTS | MODEL_FLAG_COLOR_TRACKS | MODEL_FLAG_BINARY_MTLS |
                  MODEL_FLAG_ORIENTED | MODEL_FLAG_CHANGED);
    CGrModel* gr = IGrModelFromHandle(inst->m_grModel);
    // Geosets, then the cloud, the cloth, the lightning and the streak.
    ASSERT_EQ(gr->m_submodel.Count(), 7u);
    EXPECT_EQ(gr->m_userTag, 0xF0000000u);  // a disk file has no archive id
    for (const GrSubmodel& s : gr->m_submodel)
        EXPECT_EQ(s.colour, 0xFF66667Fu);

    ASSERT_EQ(inst->m_clouds.Count(), 1u);
    const CGrCloud* cloud = IGrCloudFromHandle(inst->m_clouds[0]);
    ASSERT_EQ(cloud->m_emitters.Count(), 2u);
    EXPECT_EQ(cloud->m_emitters[0].shape, (uint32_t)CLOUD_SHAPE_SPHERE);  // sort key 1 first: kind 3 is drawn as 4
    EXPECT_EQ(cloud->m_emitters[0].period, 0.2f);
    EXPECT_EQ(cloud->m_emitters[1].shape, (uint32_t)CLOUD_SHAPE_RING);
    EXPECT_EQ(cloud->m_scale, 2.0f);
    EXPECT_EQ(cloud->m_colors.Count() >= 2, true);  // the material's colour track
    ASSERT_EQ(cloud->m_obstacles.Count(), 1u);  // its emitter extra
    EXPECT_EQ(cloud->m_obstacles[0].normal.z, -1);
    EXPECT_EQ(cloud->m_obstacles[0].d, 50);
    EXPECT_EQ(cloud->m_obstacles[0].damping, 0.5f);
    EXPECT_EQ(cloud->m_obstacles[0].type, 0u);

    ASSERT_EQ(inst->m_cloths.Count(), 1u);
    EXPECT_EQ(IGrClothFromHandle(inst->m_cloths[0])->m_colliders.Count(), 1u);
    ASSERT_EQ(inst->m_lightnings.Count(), 1u);
    const CGrLightning* lightning = IGrLightningFromHandle(inst->m_lightnings[0]);
    EXPECT_EQ(lightning->m_sources.Count(), 1u);
    EXPECT_EQ(lightning->m_targets.Count(), 1u);
    EXPECT_EQ(lightning->m_params.numSegments, 8u);
    EXPECT_EQ(lightning->m_params.flags, 1u);
    EXPECT_EQ(lightning->m_sources[0].ep.position.x, -100);
    ASSERT_EQ(inst->m_streaks.Count(), 1u);
    EXPECT_EQ(IGrStreakFromHandle(inst->m_streaks[0])->m_emitters.Count(), 1u);
    EXPECT_EQ(inst->m_streakEmitters[0].colorTrack, 1u);

    ASSERT_EQ(inst->m_lights.Count(), 2u);
    const CGrLight* omni = IGrLightFromHandle(inst->m_lights[0]);
    EXPECT_EQ(omni->m_type, (uint32_t)GR_LIGHT_OMNI);
    EXPECT_EQ(omni->m_farDist, 400);
    EXPECT_EQ(IGrLightFromHandle(inst->m_lights[1])->m_type, (uint32_t)GR_LIGHT_DIRECTIONAL);
    // Its texture and material file are names only: the generator writes neither.
    for (const std::wstring& line : CLogLines::Get().Take()) {
        EXPECT_TRUE(line.find(L"rich.dds' file not found") != std::wstring::npos ||
                    line.find(L"rich.amat' file not found") != std::wstring::npos)
            << std::string(line.begin(), line.end());
    }
}

TEST_F(ModelInst, ASecondInstanceSharesTheGeosets) {
    HModel a = Create("rich.mdl");
    const TArray<HGrGeoset> geosets = ModelFromHandle(a)->m_geom->m_grGeosets;
    HModel b = Create("rich.mdl");
    EXPECT_EQ(ModelFromHandle(a)->m_geom, ModelFromHandle(b)->m_geom);
    ASSERT_EQ(ModelFromHandle(b)->m_geom->m_grGeosets.Count(), 9u);
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(ModelFromHandle(b)->m_geom->m_grGeosets[i], geosets[i]);
    // Levels 1 and 2 of the grouped geoset repeat level 0.
    const CGrGeoset* level0 = IGrGeosetFromHandle(geosets[3]);
    EXPECT_EQ(IGrGeosetFromHandle(geosets[4]), level0);
    EXPECT_EQ(IGrGeosetGetIndexCount(IGrGeosetFromHandle(geosets[1])), 24u);
}

TEST_F(ModelInst, UnreadableFilesDrawTheWhiteCylinder) {
    for (const char* name : {"absent.mdl", "geometry-only.mdl"}) {
        if (std::string(name) == "geometry-only.mdl") {
            std::vector<uint8_t> file = Models().minimal;
            size_t offset, size;
            ASSERT_TRUE(FindChunk(file, MODEL_CHUNK_SKELETON, &offset, &size));
            file.erase(file.begin() + (ptrdiff_t)(offset - 8), file.begin() + (ptrdiff_t)(offset + size));
            ASSERT_TRUE(Models().folder.Write(name, file.data(), file.size()));
        }
        HModel model = Create(name);
        EXPECT_FALSE(ModelIsLoaded(model));
        const std::vector<Draw> draws = Render(model);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].colour, 0xFFFFFFFFu);
        // The same vertices as the graphics layer's cylinder of radius 36 from z -72 to 0 with 4 sides.
        HGrGeoset cylinder = GrBuildCylinderGeoset(0, 0, 36, -72, 0, 4);
        const CGrGeoset* expected = IGrGeosetFromHandle(cylinder);
        EXPECT_EQ(VertexBytes(draws[0].geosetId), VertexBytes((uint32_t)IGrObjectGetDdiId(expected)));
        GrGeosetClose(cylinder);
    }
}

TEST_F(ModelInst, AmbientSoundsStartUnlessAskedNot) {
    HModel quiet = Create("rich.mdl");
    EXPECT_EQ(ModelFromHandle(quiet)->m_ambientSounds.Count(), 0u);
    HModel sounding = Create("rich.mdl", 0, {100, 0, 0});
    const ModelInstance* inst = ModelFromHandle(sounding);
    // Only the trailing definition (sequence index 7 of 2 sequences) plays.
    ASSERT_EQ(inst->m_ambientSounds.Count(), 1u);
    EXPECT_TRUE(inst->m_ambientSounds[0].sound);
    EXPECT_EQ(inst->m_ambientSounds[0].local.x, 10);
    EXPECT_EQ(inst->m_ambientSounds[0].local.z, -30);
    EXPECT_TRUE(inst->m_flags & MODEL_FLAG_AMBIENT_SOUNDS);
}

TEST_F(ModelInst, QueriesAnswerTheFilesValues) {
    HModel model = Create("rich.mdl", MODEL_CREATE_NO_AMBIENT_SOUNDS, {5, 6, 7});
    EXPECT_FALSE(ModelIsAnimated(model));
    EXPECT_EQ(ModelGetFlags(model), 0x100u);
    EXPECT_EQ(ModelGetSkeletonFlags(model), 0x8u);
    EXPECT_EQ(ModelGetLinkKey(model), LINK_KEY);
    EXPECT_EQ(ModelGetScaleFactor(model), 1.0f);
    float x, y, z;
    ModelGetBoundsVector(model, 2, &x, &y, &z);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(z, 5);
    wchar_t name[8];
    ModelGetFileName(model, 8, name);
    EXPECT_EQ(std::wstring(name), Models().Path("rich.mdl").substr(0, 7));
    TArray<uint32_t> keys;
    ModelGetAttachKeys(model, &keys);
    ASSERT_EQ(keys.Count(), 4u);
    EXPECT_EQ(keys[3], HAND_KEY);
    // Not animated yet: every point with the key is at the model, facing forward.
    TArray<Coord3f> points, directions;
    ModelGetAttachPoints(model, LINK_KEY, &points, &directions);
    ASSERT_EQ(points.Count(), 2u);
    EXPECT_EQ(points[1].x, 5);
    EXPECT_EQ(points[1].z, 7);
    EXPECT_EQ(directions[0].y, 1);
    Coord3f marker;
    float radius = 0;
    EXPECT_EQ(ModelGetMarkerPoint(model, 2, &marker, &radius), 1u);
    EXPECT_EQ(radius, 30);
    EXPECT_EQ(ModelGetMarkerPoint(model, 1, &marker, &radius), 0u);
    TArray<const wchar_t*> paths;
    ModelGetSoundPaths(model, 0x300, &paths);
    ASSERT_EQ(paths.Count(), 2u);
    EXPECT_STREQ(paths[0], L"step.wav");
    paths.Clear();
    ModelGetSoundPaths(model, 0x100, &paths);
    ASSERT_EQ(paths.Count(), 1u);
    EXPECT_STREQ(paths[0], L"hum.wav");
}

TEST_F(ModelInst, CollisionLayerQueries) {
    HModel model = Create("rich.mdl", MODEL_CREATE_NO_AMBIENT_SOUNDS, {100, 0, 10});
    // The layer is the square |x|, |y| <= 50 at the model's height (z 10).
    float dist = 1000;
    unsigned layer = 9;
    EXPECT_EQ(ModelIntersectRay(model, {100, 0, -100}, {0, 0, 1}, 0, &dist, &layer), 1u);
    EXPECT_EQ(layer, 1u);
    EXPECT_NEAR(dist, 110, 1e-3);
    dist = 1000;
    EXPECT_EQ(ModelIntersectRay(model, {300, 0, -100}, {0, 0, 1}, 0, &dist, &layer), 0u);
    EXPECT_EQ(layer, 0u);
    float height = 0;
    EXPECT_EQ(ModelQueryHeight(model, {120, 10, 0}, 1, 0, &height), 1u);
    EXPECT_NEAR(height, 10, 1e-2);
    EXPECT_EQ(ModelQueryHeight(model, {120, 10, 0}, 2, 0, &height), 0u);
    HGrGeoset geoset = nullptr;
    uint32_t checksum = 0;
    unsigned changed = 9;
    EXPECT_EQ(ModelGetLayerGeometry(model, {100, 0, 0}, 1, 0, &geoset, &checksum, &changed), 1u);
    EXPECT_EQ(changed, 1u);
    ASSERT_TRUE(geoset);
    EXPECT_EQ(ModelGetLayerGeometry(model, {100, 0, 0}, 1, 0, &geoset, &checksum, &changed), 0u);
    EXPECT_EQ(changed, 0u);
    // A layer the model lacks (the number comes from a map's path data) has
    // no triangles: the geometry goes, as where the layer holds none nearby.
    EXPECT_EQ(ModelGetLayerGeometry(model, {100, 0, 0}, 2, 0, &geoset, &checksum, &changed), 1u);
    EXPECT_EQ(geoset, nullptr);
    EXPECT_EQ(checksum, 0u);
}

// The rich model's bones carry none of its points: they hang on the model
// itself once it is posed (they stood at infinity before).
TEST_F(ModelInst, AttachPointsNoBoneCarriesHangOnTheModel) {
    HModel model = Create("rich.mdl", MODEL_CREATE_NO_AMBIENT_SOUNDS, {100, 0, 0});
    TArray<HGrModel> list;
    ModelAnimate(model, 0, &list, 0);
    ASSERT_TRUE(ModelIsAnimated(model));
    TArray<Coord3f> points;
    ModelGetAttachPoints(model, LINK_KEY, &points, nullptr);
    ASSERT_EQ(points.Count(), 2u);
    EXPECT_EQ(points[0].x, 100);
    EXPECT_EQ(points[0].z, -40);  // (0, 0, -40) from the model
    EXPECT_EQ(points[1].x, 105);  // (5, 0, 0)
}

// Made to be shown at once (instance flag 0x20), a model never fades in.
TEST_F(ModelInst, ModelsShownAtOnceCountTheirTexturesReady) {
    const struct {
        uint32_t flags;
        bool ready;
    } cases[] = {{0x20, true}, {0x10, false}, {0, false}};
    for (const auto& c : cases) {
        HModel model = Create("rich.mdl", MODEL_CREATE_NO_AMBIENT_SOUNDS | c.flags);
        EXPECT_EQ((ModelFromHandle(model)->m_flags2 & MODEL_FLAG2_READY) != 0, c.ready) << c.flags;
    }
}

// Below full opacity the cloths take the fading set's materials with the geosets.
TEST_F(ModelInst, TheFadingSetReachesTheCloths) {
    HModel model = Create("rich.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    CGrModel* gr = IGrModelFromHandle(inst->m_grModel);
    const unsigned cloth = 3 + 1;  // after the geosets and the cloud; its material is geoset 0's
    ASSERT_EQ(inst->m_geom->m_cloths.Word(0, 8), inst->m_geom->m_geosets[0].MaterialIndex());
    const CGrMaterial* full = gr->Submodel(cloth).material;
    ModelApplyOpacity(inst, 200, false);
    EXPECT_NE(gr->Submodel(0).material, full);
    EXPECT_EQ(gr->Submodel(cloth).material, gr->Submodel(0).material);
    ModelApplyOpacity(inst, 255, false);
    EXPECT_EQ(gr->Submodel(cloth).material, full);
}

TEST_F(ModelInst, LinksAtAttachPoints) {
    HModel parent = Create("rich.mdl");
    HModel child = ModelCreate(Models().Path("minimal.mdl").c_str(), {0, 0, 0}, 0, nullptr);
    ModelLink(parent, HAND_KEY, child, 0);
    EXPECT_EQ(ModelFromHandle(parent)->m_linkCount, 1u);
    ModelLink(parent, HAND_KEY, child, 0);
    EXPECT_EQ(CLogLines::Get().Count(L"ModelLink(): Trying to link model that is already linked"), 1u);
    EXPECT_EQ(ModelFromHandle(parent)->m_linkCount, 1u);
    HModel other = Create("minimal.mdl");
    ModelLink(parent, 0xBAD, other, 0);
    EXPECT_EQ(CLogLines::Get().Count(L"missing link location 0xbad"), 1u);
    EXPECT_FALSE(ModelFromHandle(other)->m_flags & MODEL_FLAG_LINKED);
    HModel absent = Create("absent.mdl");
    ModelLink(parent, HAND_KEY, absent, MODEL_LINK_UNLINK_AT_END);
    EXPECT_EQ(CLogLines::Get().Count(L"invalid model file cannot be linked"), 1u);

    // The child follows the parent's opacity.
    ModelSetOpacity(parent, 128);
    EXPECT_EQ(ModelFromHandle(child)->m_requestedOpacity, 128);
    // Unlinking at another key leaves it linked; closing its handle keeps it while linked.
    ModelUnlink(parent, LINK_KEY, child);
    ModelInstance* inst = ModelFromHandle(child);
    EXPECT_TRUE(inst->m_flags & MODEL_FLAG_LINKED);
    HandleClose(HandleToRec(child));
    EXPECT_EQ(inst->RefCount(), 1);
    // The parent's destruction (at the end of the test) releases it.
}

TEST_F(ModelInst, ClosingTheLastHandleOfALinkedChildKeepsItUntilUnlinked) {
    HModel parent = Create("rich.mdl");
    HModel child = ModelCreate(Models().Path("minimal.mdl").c_str(), {0, 0, 0}, 0, nullptr);
    HModel second = HandleFromRec<HModel>(HandleDuplicate(HandleToRec(child)));
    ModelLink(parent, HAND_KEY, child, 0);
    const unsigned live = ModelLiveInstances();
    HandleClose(HandleToRec(child));
    EXPECT_EQ(ModelLiveInstances(), live);
    ModelUnlink(parent, HAND_KEY, second);
    EXPECT_EQ(ModelLiveInstances(), live);
    HandleClose(HandleToRec(second));  // the last reference
    EXPECT_EQ(ModelLiveInstances(), live - 1);
}

// However a child leaves its parent, it goes whole: no link flags, and its
// emitters no longer spawn on the parent's render model.
TEST_F(ModelInst, AChildLeavesWholeByUnlinkOrByItsParentsEnd) {
    const uint32_t linkFlags = MODEL_FLAG_LINKED | MODEL_FLAG_UNLINK_AT_END | MODEL_FLAG_FOLLOW_SEQUENCES |
                               MODEL_FLAG_FOLLOW_OPACITY | MODEL_FLAG_WORLD_SPACE;
    for (const bool unlink : {true, false}) {
        HModel parent = ModelCreate(Models().Path("rich.mdl").c_str(), {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS,
                                    nullptr);
        HModel child = Create("rich-sparks.mdl");
        ModelLink(parent, HAND_KEY, child, MODEL_LINK_UNLINK_AT_END | MODEL_LINK_WORLD_SPACE);
        ModelInstance* inst = ModelFromHandle(child);
        ASSERT_EQ(inst->m_flags & linkFlags, linkFlags);
        const CGrCloud* cloud = IGrCloudFromHandle(inst->m_clouds[0]);
        ASSERT_EQ(cloud->m_emitters.Count(), 2u);
        for (const CloudEmitter& e : cloud->m_emitters) {
            EXPECT_EQ(e.model, IGrModelFromHandle(ModelFromHandle(parent)->m_grModel));
            EXPECT_EQ(e.submodels.Count(), 3u);  // the parent's geosets
        }
        if (unlink)
            ModelUnlink(parent, HAND_KEY, child);
        HandleClose(HandleToRec(parent));
        EXPECT_EQ(inst->m_flags & linkFlags, 0u) << unlink;
        for (const CloudEmitter& e : cloud->m_emitters) {
            EXPECT_FALSE(e.model) << unlink;
            EXPECT_EQ(e.submodels.Count(), 0u) << unlink;
        }
        EXPECT_EQ(inst->RefCount(), 1) << unlink;  // the test's handle alone
    }
}

TEST_F(ModelInst, RenderPassReachesTheRenderModel) {
    HModel model = Create("rich.mdl");
    ModelSetRenderPass(model, 1);
    EXPECT_EQ(IGrModelFromHandle(ModelFromHandle(model)->m_grModel)->m_renderPass, 1u);
}

// Records of a file that is gone once loaded: whether a load finds them still.
TEST_F(ModelInst, TheLastInstanceTakesUnusedRecordsUnlessTheOptionKeepsThem) {
    const std::wstring path = Models().Path("gone.mdl");
    auto createAndRemove = [&] {
        EXPECT_TRUE(Models().folder.Write("gone.mdl", Models().minimal.data(), Models().minimal.size()));
        HModel model = ModelCreate(path.c_str(), {0, 0, 0}, 0, nullptr);
        EXPECT_TRUE(DeleteFileW(path.c_str()));
        return model;
    };
    auto cached = [&] {
        ModelGeometry* g;
        ModelLoadFile(path.c_str(), &g, nullptr, nullptr);
        ModelFileRecordAcquire(g);
        const bool loaded = g->m_geosets.Count() != 0;
        ModelFileRecordRelease(g, true);
        return loaded;
    };
    ASSERT_EQ(ModelLiveInstances(), 0u);
    ModelSystemSetOption(1);
    HandleClose(HandleToRec(createAndRemove()));
    EXPECT_TRUE(cached());
    ModelSystemShutdown();
    ModelSystemSetOption(0);
    EXPECT_FALSE(cached());
    ForgetRecords();
    CLogLines::Get().Take();

    HandleClose(HandleToRec(createAndRemove()));
    EXPECT_FALSE(cached());
    EXPECT_EQ(CLogLines::Get().Count(L"could not be opened"), 1u);
}

TEST_F(ModelInst, ImpostorDistance) {
    HModel model = Create("rich.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    EXPECT_EQ(inst->m_impostorDistSq, 3000.0f * 3000.0f);
    ModelSetImpostorDistance(model, 100);
    EXPECT_EQ(inst->m_impostorDistSq, 10000.0f);
    ModelSetImpostorDistance(model, -100);
    EXPECT_EQ(inst->m_impostorDistSq, -10000.0f);
    ModelSetImpostorDistance(model, 0);
    EXPECT_EQ(inst->m_impostorDistSq, 3000.0f * 3000.0f);
    HModel never = Create("rich.mdl", MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_NO_AMBIENT_SOUNDS);
    EXPECT_TRUE(std::isinf(ModelFromHandle(never)->m_impostorDistSq));
}

}  // namespace
