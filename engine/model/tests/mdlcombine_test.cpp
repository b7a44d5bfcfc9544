// Skinned models: the generated pieces (tools/contentgen/combinemodels.py,
// whose comments work the expected values out) combined under their skeleton:
// one geoset per material and track, seams welded within 1/256 in one
// combination only, transform groups of at most four bones, unused bones
// dropped and the walk's pop counts made again, attach points sorted by bone
// with the visibility index following its point, and children kept where
// their keys remain.
#include <algorithm>
#include <cmath>

#include "base/rtl/str.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

const uint32_t COMBINE_LINK_KEY = 0x1001, HAT_KEY = 0x3003;

class ModelCombine : public CModelFixture {
protected:
    HModel Skinned(uint32_t flags = MODEL_CREATE_NO_AMBIENT_SOUNDS, const char skeleton[] = "combine-skel.mdl") {
        m_models.push_back(ModelCreateSkinned(Models().Path(skeleton).c_str(), {0, 0, 0}, flags, nullptr));
        return m_models.back();
    }
    // The pieces by name; results when given.
    void SetPieces(HModel model, std::initializer_list<const char*> pieces, uint32_t results[] = nullptr) {
        std::vector<std::wstring> paths;
        for (const char* p : pieces)
            paths.push_back(Models().Path(p));
        std::vector<const wchar_t*> names;
        for (const std::wstring& p : paths)
            names.push_back(p.c_str());
        ModelSetGeometry(model, (unsigned)names.size(), names.data(), results);
    }
    void AllPieces(HModel model, uint32_t results[] = nullptr) {
        SetPieces(model, {"combine-body.mdl", "combine-arm.mdl", "combine-cape.mdl", "sub\\combine-boot.mdl",
                          "combine-lamp.mdl", "combine-other.mdl"},
                  results);
    }
    static Coord3f VertexPosition(const MdlGeoset& g, unsigned v) {
        const uint8_t* p = g.vertices.Ptr() + (size_t)v * GrFvfGetVertexSize(g.head[5]);
        return {MdlF32(p), MdlF32(p + 4), MdlF32(p + 8)};
    }
    static uint32_t VertexGroup(const MdlGeoset& g, unsigned v) {
        return LeGet32(g.vertices.Ptr() + (size_t)v * GrFvfGetVertexSize(g.head[5]) + 12);
    }
    // Where the points of the key stand once the model is posed.
    TArray<Coord3f> PosedPoints(HModel model, uint32_t key) {
        ModelPushOffscreen(true);
        ModelAnimate(model, 0, &m_list, 0);
        ModelPushOffscreen(false);
        TArray<Coord3f> points;
        ModelGetAttachPoints(model, key, &points, nullptr);
        return points;
    }
    TArray<HGrModel> m_list;
};

TEST_F(ModelCombine, PiecesMadeForTheSkeletonMakeOneModel) {
    HModel model = Skinned();
    EXPECT_FALSE(ModelIsLoaded(model));  // the cylinder until it has pieces
    ModelInstance* inst = ModelFromHandle(model);
    EXPECT_TRUE(inst->m_flags & MODEL_CREATE_NO_IMPOSTOR);
    CLogLines::Get().Take();
    uint32_t results[6];
    AllPieces(model, results);
    ASSERT_TRUE(ModelIsLoaded(model));
    // The lamp's light leaves it out with a line; the other skeleton's piece
    // is left out without one.
    const uint32_t expected[6] = {0x1, 0x2, 0x4, 0x8, 0, 0};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(results[i], expected[i]) << i;
    EXPECT_EQ(CLogLines::Get().Count(L"left out of a combined model"), 1u);
    const ModelGeometry* g = inst->m_geom;
    EXPECT_EQ(g->m_classFlags, 0xFu);
    EXPECT_TRUE(g->Name()[0] == 0);
    EXPECT_EQ(IGrModelFromHandle(inst->m_grModel)->m_userTag & 0xF0000000, 0xE0000000u);
    // Geosets by material and track: body and arm share the skin on no track,
    // the cape takes it on track 1, the boot's skin of its own folder and its
    // two dyed materials one each.
    ASSERT_EQ(g->m_geosets.Count(), 5u);
    EXPECT_EQ(g->m_clouds.Count(), 1u);
    EXPECT_EQ(g->m_cloths.Count(), 1u);
    EXPECT_EQ(g->m_layeredMtls.mtlCount, 6u);  // the cloud's, the skin, the cape's, the boot's three
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(g->m_geosets[i].MaterialIndex(), i + 1) << i;
    // Texture paths by first use: the dyes' slot 2 keeps the first dye's.
    ASSERT_EQ(g->m_texturePaths.Count(), 3u);
    EXPECT_EQ(StrCmpI(g->m_texturePaths.Get(0), Models().Path("skin.tga").c_str()), 0);
    EXPECT_EQ(StrCmpI(g->m_texturePaths.Get(1), Models().Path("sub\\skin.tga").c_str()), 0);
    EXPECT_EQ(StrCmpI(g->m_texturePaths.Get(2), Models().Path("sub\\dye-a.tga").c_str()), 0);
    const MdlLayeredMtls& l = g->m_layeredMtls;
    EXPECT_EQ(l.texPathIndex[l.mtls[4].firstLayer] & 0x7F, 2u);
    EXPECT_EQ(l.texPathIndex[l.mtls[5].firstLayer] & 0x7F, 2u);
    EXPECT_EQ(l.texSource[l.mtls[5].firstLayer], 2u);
}

// Until its pieces arrive the model is drawn by its placeholder, which shows
// the opacity asked for; the pieces' model takes it over when it is built.
TEST_F(ModelCombine, TheOpacityReachesThePlaceholderAndThePiecesAfterIt) {
    HModel model = Skinned();
    ModelInstance* inst = ModelFromHandle(model);
    ASSERT_FALSE(ModelIsLoaded(model));
    auto colours = [&] {
        std::vector<uint32_t> out;
        for (const GrSubmodel& submodel : IGrModelFromHandle(inst->m_grModel)->m_submodel)
            out.push_back(submodel.colour);
        return out;
    };
    ModelSetOpacity(model, 0x40);
    EXPECT_EQ(colours(), std::vector<uint32_t>(colours().size(), 0x40FFFFFFu));
    ModelAnimate(model, 0, &m_list, 0);
    EXPECT_EQ(m_list.Count(), 1u);
    m_list.Clear();
    ModelSetOpacity(model, 0);  // nothing to draw
    ModelAnimate(model, 0, &m_list, 0);
    EXPECT_EQ(m_list.Count(), 0u);

    ModelSetOpacity(model, 0x80);
    AllPieces(model);
    ASSERT_TRUE(ModelIsLoaded(model));
    ModelPushOffscreen(true);  // textures count as ready
    ModelAnimate(model, 0, &m_list, 0);
    ModelPushOffscreen(false);
    EXPECT_EQ(inst->m_requestedOpacity, 0x80);
    EXPECT_EQ(inst->m_appliedOpacity, 0x80);
    const unsigned geosets = inst->m_geom->m_geosets.Count();
    const std::vector<uint32_t> built = colours();
    ASSERT_GE(built.size(), geosets);
    for (unsigned i = 0; i < geosets; ++i)
        EXPECT_EQ(built[i] >> 24, 0x80u) << i;
}

TEST_F(ModelCombine, SeamsWeldWithinTheirCombinationIntoGroupsOfFourBones) {
    HModel model = Skinned();
    CLogLines::Get().Take();
    AllPieces(model);
    EXPECT_EQ(CLogLines::Get().Count(L"too many seam groups for combine"), 1u);
    const ModelInstance* inst = ModelFromHandle(model);
    // Body (4), arm (4) and the arm's triangle (3), less the one weld.
    const MdlGeoset& skin = inst->m_geom->m_geosets[0];
    ASSERT_EQ(skin.head[4], 10u);
    // Groups in order: {1, 2}, {3, 5, 7}, {3}, the weld's {1, 2, 3, 5} (7 over),
    // {1, 2, 3} and {1, 2, 7}; bones as matrices 1 -> 0, 2 -> 1, 3 -> 2, 5 -> 3, 7 -> 4.
    const uint32_t groups[] = {2, 3, 1, 4, 3, 3};
    const uint32_t bones[] = {0, 1, 2, 3, 4, 2, 0, 1, 2, 3, 0, 1, 2, 0, 1, 4};
    ASSERT_EQ(skin.groups.Count(), 6u);
    ASSERT_EQ(skin.bones.Count(), 16u);
    EXPECT_TRUE(std::equal(groups, groups + 6, skin.groups.begin()));
    EXPECT_TRUE(std::equal(bones, bones + 16, skin.bones.begin()));
    // Vertices group by group: the body's first, the arm's last two, the
    // triangle, the weld, the two copies of (2, 20) that do not weld, the
    // body's (3, 30). Every copy of a seam stands where its first copy stood.
    const struct {
        Coord3f at;
        uint32_t group;
    } vertices[] = {{{-20, 0, -90}, 0}, {{40, 0, -70}, 1}, {{20, 0, -70}, 1}, {{40, 0, -90}, 2}, {{50, 0, -90}, 2},
                    {{40, 0, -80}, 2},  {{20, 0, -90}, 3}, {{20, 0, -50}, 4}, {{20, 0, -50}, 4}, {{-20, 0, -50}, 5}};
    for (unsigned v = 0; v < 10; ++v) {
        const Coord3f p = VertexPosition(skin, v);
        EXPECT_EQ(p.x, vertices[v].at.x) << v;
        EXPECT_EQ(p.z, vertices[v].at.z) << v;
        EXPECT_EQ(VertexGroup(skin, v), vertices[v].group) << v;
    }
    // The pieces' triangles through the welds; level 1 has level 0's count
    // and shares it, level 2 takes the body's first triangle alone.
    const uint16_t level0[] = {0, 6, 7, 0, 7, 9, 6, 8, 1, 6, 1, 2, 3, 5, 4};
    ASSERT_EQ(skin.head[1], 15u);
    EXPECT_TRUE(std::equal(level0, level0 + 15, skin.indices[0].begin()));
    EXPECT_TRUE(skin.Repeats(1));
    EXPECT_EQ(skin.head[3], 12u);
    EXPECT_EQ(IGrGeosetFromHandle(inst->m_geom->m_grGeosets[1]), IGrGeosetFromHandle(inst->m_geom->m_grGeosets[0]));
    EXPECT_NE(IGrGeosetFromHandle(inst->m_geom->m_grGeosets[2]), IGrGeosetFromHandle(inst->m_geom->m_grGeosets[0]));
    // The cape's copy of (3, 30) is another combination's: its own vertex (at
    // the body's place), in the group of {1, 2, 7} of its combination, after
    // its run on {7}.
    const MdlGeoset& cape = inst->m_geom->m_geosets[1];
    ASSERT_EQ(cape.head[4], 4u);
    EXPECT_EQ(VertexPosition(cape, 3).x, -20);
    EXPECT_EQ(VertexPosition(cape, 3).z, -50);
    EXPECT_EQ(VertexGroup(cape, 3), 2u);
    const uint32_t capeGroups[] = {1, 1, 3}, capeBones[] = {4, 3, 0, 1, 4};  // the cloth's {7}, its attachment's {5}
    EXPECT_TRUE(std::equal(capeGroups, capeGroups + 3, cape.groups.begin()));
    EXPECT_TRUE(std::equal(capeBones, capeBones + 5, cape.bones.begin()));
}

TEST_F(ModelCombine, BonesNothingUsesGoAndTheWalkIsMadeAgain) {
    HModel model = Skinned();
    AllPieces(model);
    const ModelInstance* inst = ModelFromHandle(model);
    const ModelSkeleton* s = inst->m_skel;
    // The unused bone (4) goes; root and hat stay without transforms for the
    // points they carry; the head pops one level less.
    const uint32_t flags[] = {0x10000100, 0, 0x100, 1, 1, 0x10000100, 1};
    const float restZ[] = {0, -50, -80, -80, -100, -120, -110};
    ASSERT_EQ(s->m_bones.Count(), 7u);
    for (unsigned i = 0; i < 7; ++i) {
        EXPECT_EQ(s->m_bones.Word(i, 12), flags[i]) << i;
        EXPECT_EQ(MdlF32(s->m_bones.Rec(i) + 8), restZ[i]) << i;
    }
    EXPECT_EQ(s->m_popCount, 4);
    const uint32_t origin[] = {0, 1, 2, 3, 5, 6, 7};
    EXPECT_TRUE(std::equal(origin, origin + 7, s->m_boneOrigin.begin()));
    EXPECT_EQ(inst->m_geom->m_boneCount, 5u);
    // Deformer sets by bone number: armL, unused, chin; the lineage's spine, chin.
    EXPECT_EQ(s->m_deformers.Word(0, 16), 3u);
    EXPECT_EQ(s->m_deformers.Word(0, 20), 0u);
    EXPECT_EQ(s->m_deformers.Word(0, 24), 7u);
    ASSERT_EQ(s->m_lineage.Count(), 1u);
    EXPECT_EQ(s->m_lineage[0]->m_bones.Count(), 7u);
    EXPECT_EQ(s->m_lineage[0]->m_deformers.Word(0, 16), 2u);
    EXPECT_EQ(s->m_lineage[0]->m_deformers.Word(0, 20), 7u);
    // The texture animation no material uses goes.
    ASSERT_EQ(s->m_texAnims.Count(), 1u);
    EXPECT_EQ(s->m_texAnims.Word(0, 16), 0x7A10u);
    // The shared skeleton keeps its own.
    EXPECT_EQ(s->m_parent->m_bones.Count(), 8u);
    EXPECT_EQ(s->m_parent->m_texAnims.Count(), 2u);
}

TEST_F(ModelCombine, AttachPointsSortByBoneAndTheirVisibilityIndexFollows) {
    HModel model = Skinned();
    AllPieces(model);
    const ModelInstance* inst = ModelFromHandle(model);
    const ModelSkeleton* s = inst->m_skel;
    // The link point on the root, the cloud's emitter on armL, the hat's point.
    ASSERT_EQ(s->m_attachPoints.Count(), 3u);
    const uint32_t keys[] = {COMBINE_LINK_KEY, 0, HAT_KEY}, onBones[] = {0, 2, 5};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(s->m_attachPoints.Word(i, 0), keys[i]) << i;
        EXPECT_EQ(s->m_attachPoints.Word(i, 4), onBones[i]) << i;
    }
    const ModelGeometry* g = inst->m_geom;
    EXPECT_EQ(g->m_emitters.Word(0, 16), 1u);  // its point
    EXPECT_EQ(g->m_clouds.Word(0, 4), 1u);     // armL's transform
    // The cloth hangs on chin's transform (4), attached to head's (3): its
    // collider on a group of that one bone, after its own.
    const uint8_t* cloth = g->m_cloths.Rec(0);
    EXPECT_EQ(LeGet32(cloth + 46 + 4), 4u);
    EXPECT_EQ(LeGet32(cloth + 8), 2u);
    ASSERT_EQ(IGrClothFromHandle(inst->m_cloths[0])->m_colliders.Count(), 1u);
    EXPECT_EQ(IGrClothFromHandle(inst->m_cloths[0])->m_colliders[0].transformIndex, 1u);
    // Track 1 lists the hat's point at its sorted place, then the cape and its cloth.
    ASSERT_EQ(g->m_visLists.Count(), 1u);
    const uint32_t list[] = {3, 3, 2, 0, 1, 4, 0};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(g->m_visLists.Word(0, 4 * i), list[i]) << i;
    // Posed, the points stand where their bones hold them: at the loop's seam
    // the spine turns half way to its last key, 22.5 degrees about y at
    // (0, 0, -50), the hat's point 80 below it.
    const TArray<Coord3f> points = PosedPoints(model, HAT_KEY);
    ASSERT_EQ(points.Count(), 1u);
    EXPECT_NEAR(points[0].z, -50 - 80 * std::cos(3.14159265 / 8), 1e-3);
    EXPECT_NEAR(std::fabs(points[0].x), 80 * std::sin(3.14159265 / 8), 1e-3);
    EXPECT_EQ(inst->m_actionPoints[2].valid, 1u);  // on: its track's state is not its rest
}

// A point no bone carries stays on the model itself, as the pose of a model
// of one file puts it, not on the root, whose rest lies off the origin.
// What the build derives from the pieces goes with them: re-pieced without
// binary materials, the model no longer animates their constants.
TEST_F(ModelCombine, WhatTheBuildDerivesFromThePiecesGoesWithThem) {
    HModel model = Skinned();
    const ModelInstance* inst = ModelFromHandle(model);
    uint32_t results[1];
    SetPieces(model, {"combine-glint.mdl"}, results);
    ASSERT_EQ(results[0], 0x80u);
    ASSERT_EQ(inst->m_geom->m_binaryMtls.mtlCount, 1u);
    EXPECT_TRUE(inst->m_flags & MODEL_FLAG_BINARY_MTLS);
    SetPieces(model, {"combine-plain.mdl"}, results);
    ASSERT_EQ(results[0], 0x40u);
    EXPECT_FALSE(inst->m_flags & MODEL_FLAG_BINARY_MTLS);
}

// Each piece keeps within 256 clouds; two of 129 pass what the combined model holds.
TEST_F(ModelCombine, PiecesOfMoreCloudsThanAModelHoldsMakeNoModel) {
    HModel model = Skinned();
    SetPieces(model, {"combine-fog.mdl"});
    ASSERT_TRUE(ModelIsLoaded(model));
    EXPECT_EQ(ModelFromHandle(model)->m_geom->m_clouds.Count(), 129u);
    CLogLines::Get().Take();
    SetPieces(model, {"combine-fog.mdl", "combine-fog.mdl"});
    EXPECT_FALSE(ModelIsLoaded(model));
    EXPECT_EQ(CLogLines::Get().Count(L"more than 256 particle clouds"), 1u);
}

TEST_F(ModelCombine, APointNoBoneCarriesStaysOnTheModel) {
    HModel model = Skinned(MODEL_CREATE_NO_AMBIENT_SOUNDS, "combine-skel-loose.mdl");
    AllPieces(model);
    ASSERT_TRUE(ModelIsLoaded(model));
    const ModelSkeleton* s = ModelFromHandle(model)->m_skel;
    // The cloud's emitter on armL, the hat's point, then the link point on no bone.
    ASSERT_EQ(s->m_attachPoints.Count(), 3u);
    const uint32_t keys[] = {0, HAT_KEY, COMBINE_LINK_KEY};
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(s->m_attachPoints.Word(i, 0), keys[i]) << i;
    uint32_t carried = 0;
    for (unsigned i = 0; i < s->m_bones.Count(); ++i)
        carried += s->m_bones.Word(i, 12) >> 8 & 0x1F;
    EXPECT_EQ(carried, 2u);
    ModelSetPosition(model, {100, 0, 0}, {0, 1, 0}, {0, 0, -1});
    const TArray<Coord3f> points = PosedPoints(model, COMBINE_LINK_KEY);
    ASSERT_EQ(points.Count(), 1u);
    EXPECT_NEAR(points[0].x, 100, 1e-4);
    EXPECT_NEAR(points[0].y, 0, 1e-4);
    EXPECT_NEAR(points[0].z, 0, 1e-4);
}

TEST_F(ModelCombine, ChildrenStayWhereTheirKeysRemain) {
    HModel model = Skinned();
    HModel hat = Create("minimal.mdl"), ring = Create("minimal.mdl");
    ModelLink(model, HAT_KEY, hat, MODEL_LINK_OWN_SEQUENCES);
    ModelLink(model, COMBINE_LINK_KEY, ring, MODEL_LINK_OWN_SEQUENCES);
    AllPieces(model);
    ModelInstance* inst = ModelFromHandle(model);
    ASSERT_TRUE(inst->m_actionPoints[2].children);
    EXPECT_EQ((*inst->m_actionPoints[2].children)[0], ModelFromHandle(hat));
    ASSERT_TRUE(inst->m_actionPoints[0].children);
    EXPECT_EQ((*inst->m_actionPoints[0].children)[0], ModelFromHandle(ring));
    EXPECT_EQ(inst->m_linkCount, 2u);
    // Again: the deformers on armL and chin keep their bones.
    ModelSeqPlay(model, 1, 0.5f, 0);
    ASSERT_EQ(inst->m_seq.deformers.Count(), 2u);
    AllPieces(model);
    ASSERT_EQ(inst->m_seq.deformers.Count(), 2u);
    EXPECT_EQ(inst->m_seq.deformers[0].bone, 2u);
    EXPECT_EQ(inst->m_seq.deformers[1].bone, 6u);
    EXPECT_EQ(inst->m_linkCount, 2u);
    EXPECT_TRUE(ModelFromHandle(hat)->m_flags & MODEL_FLAG_LINKED);
}

// Made to take no slot textures of its own (creation flag 0x1) and given none,
// the model leaves out the skeleton's points and the parts a slot would show.
// A child's emitters spawn on the parent's geosets while it has any: re-pieced
// into the cylinder, the parent has none, and they let its old model go.
TEST_F(ModelCombine, ChildEmittersLeaveAParentReducedToTheCylinder) {
    HModel model = Skinned();
    AllPieces(model);
    HModel sparks = Create("rich-sparks.mdl");
    ModelLink(model, COMBINE_LINK_KEY, sparks, MODEL_LINK_OWN_SEQUENCES);
    const CGrCloud* cloud = IGrCloudFromHandle(ModelFromHandle(sparks)->m_clouds[0]);
    for (const CloudEmitter& e : cloud->m_emitters)
        ASSERT_EQ(e.model, IGrModelFromHandle(ModelFromHandle(model)->m_grModel));
    SetPieces(model, {"combine-body.mdl", "no-such-piece.mdl"});
    ASSERT_FALSE(ModelIsLoaded(model));
    EXPECT_TRUE(ModelFromHandle(sparks)->m_flags & MODEL_FLAG_LINKED);  // its point is the skeleton's
    for (const CloudEmitter& e : cloud->m_emitters) {
        EXPECT_FALSE(e.model);
        EXPECT_EQ(e.submodels.Count(), 0u);
    }
    // Pieces again: they spawn on the new model.
    AllPieces(model);
    for (const CloudEmitter& e : cloud->m_emitters)
        EXPECT_EQ(e.model, IGrModelFromHandle(ModelFromHandle(model)->m_grModel));
}

TEST_F(ModelCombine, WithoutSlotTexturesTheSkeletonsPointsAndTheDyesGo) {
    HModel model = Skinned(MODEL_CREATE_NO_AMBIENT_SOUNDS | 0x1);
    HModel ring = Create("minimal.mdl");
    ModelLink(model, COMBINE_LINK_KEY, ring, MODEL_LINK_OWN_SEQUENCES);
    AllPieces(model);
    const ModelInstance* inst = ModelFromHandle(model);
    EXPECT_EQ(inst->m_skel->m_attachPoints.Count(), 1u);  // the emitter's
    EXPECT_EQ(inst->m_geom->m_geosets.Count(), 3u);
    EXPECT_FALSE(ModelFromHandle(ring)->m_flags & MODEL_FLAG_LINKED);
    EXPECT_EQ(inst->m_linkCount, 0u);
    EXPECT_EQ(inst->m_geom->m_visLists.Word(0, 0), 2u);  // the cape and its cloth
}

TEST_F(ModelCombine, APieceNotLoadedOrASkeletonNotMadeForPiecesLeavesTheCylinder) {
    HModel model = Skinned();
    CLogLines::Get().Take();
    uint32_t results[2] = {7, 7};
    SetPieces(model, {"combine-body.mdl", "no-such-piece.mdl"}, results);
    EXPECT_FALSE(ModelIsLoaded(model));
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(CLogLines::Get().Count(L"waits for pieces"), 1u);
    HModel walker = Skinned(MODEL_CREATE_NO_AMBIENT_SOUNDS, "walker.mdl");
    SetPieces(walker, {"combine-body.mdl"});
    EXPECT_FALSE(ModelIsLoaded(walker));
    EXPECT_EQ(CLogLines::Get().Count(L"is no skeleton for pieces"), 1u);
}

// Pieces the loader takes but whose parts the merge could not hold together
// are left out, each with a line that says why.
TEST_F(ModelCombine, PiecesThatBreakWhatTheMergeReliesOnAreLeftOut) {
    const struct {
        const char* piece;
        std::initializer_list<uint32_t> words;  // where the damage goes
        unsigned offset;                        // from the first of them
        uint32_t value;
        const wchar_t* why;
    } cases[] = {
        {"combine-arm.mdl", {3, 1, 3, 5, 7, 3}, 0, 2, L"geoset groups that leave bones over"},
        {"combine-arm.mdl", {3, 5, 7, 3}, 8, 8, L"geoset bones past the skeleton"},
        {"combine-arm.mdl", {0, 1, 10, 1, 2, 20}, 12, 0, L"seam items out of order"},
        {"combine-cape.mdl", {2, 0, 0, 4, 0}, 4, 1, L"visibility objects"},
        {"combine-cape.mdl", {1, 7, 0, 0}, 4, 9, L"cloth bones past the skeleton"},
        {"combine-body.mdl", {0, 0, 0xC1200000, 2}, 12, 20, L"emitters past the skeleton"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = Models().folder.Read(c.piece);
        std::vector<uint8_t> chunk = ChunkOf(file, MODEL_CHUNK_GEOMETRY);
        const size_t at = FindWords(chunk, c.words);
        ASSERT_LT(at, chunk.size()) << c.piece;
        LePut32(&chunk[at + c.offset], c.value);
        file = WithChunk(file, MODEL_CHUNK_GEOMETRY, chunk);
        ASSERT_TRUE(Models().folder.Write("damaged-piece.mdl", file.data(), file.size()));
        ForgetRecords();
        HModel model = Skinned();
        CLogLines::Get().Take();
        uint32_t results[2];
        SetPieces(model, {"combine-body.mdl", "damaged-piece.mdl"}, results);
        EXPECT_TRUE(ModelIsLoaded(model)) << c.piece;  // the body alone
        EXPECT_EQ(results[0], 0x1u);
        EXPECT_EQ(results[1], 0u) << c.why;
        EXPECT_EQ(CLogLines::Get().Count(c.why), 1u) << c.why;
    }
}

TEST_F(ModelCombine, EveryDebugOverlayBuildsOnACombinedModel) {
    HModel model = Skinned();
    AllPieces(model);
    const ModelInstance* inst = ModelFromHandle(model);
    // Kinds 5 to 8 draw the model's own parts, which a combined model has.
    for (unsigned kind = 1; kind <= 10; ++kind) {
        ModelSetDebugModel(model, kind);
        if (kind >= 5 && kind <= 8) {
            EXPECT_TRUE(inst->m_debugModel) << kind;
        }
    }
    ModelSetDebugModel(model, 0);
    EXPECT_FALSE(inst->m_debugModel);
}

}  // namespace
