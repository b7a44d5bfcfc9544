// Models: creation with its defaults and references, world transforms
// through the compiled combine program, cloning, geometry and material
// replacement, the queued and cached checks, submission, rays, combined
// geosets and the back-end's reads by id.
#include <cmath>
#include <limits>
#include <string>

#include "engine/gr/grdevicei.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grservices.h"
#include "engine/gr/tests/grmodeltest.h"

namespace {

// The same value that the log prints as ffffffff. In a program it ends a run of records, so it
// must not be mistaken for a slot number.
const uint32_t END = GR_COMBINER_END;

// Copies the array into a std::vector so that EXPECT_EQ can compare a whole program at once and
// print both sides when they differ.
std::vector<uint32_t> Words(const TArray<uint32_t>& a) {
    return std::vector<uint32_t>(a.Ptr(), a.Ptr() + a.Count());
}

// Resets before it translates, so calls don't add up: Translate(2) followed by Translate(4) leaves
// 4, not 6. A model is unaffected until GrModelSetWorldTransform hands it the current transform.
void Translate(float x, float y = 0, float z = 0) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {x, y, z});
}

// The translation stands in the last column, so x is in row 0, as z is in m[2][3].
float TranslationX(const GrMatrix& m) {
    return m.m[0][3];
}

using Models = ModelTest;

TEST_F(Models, CreatedWithDefaultsAndReferences) {
    HGrGeometry tri = Triangle(10), dyn = Dynaset();
    HGrMaterial mat = Material(2);
    // Taken before the model exists, because the handles already carry references of their own.
    // The checks below compare differences, not absolute counts.
    const int geosetRefs = Object(tri)->RefCount(), dynasetRefs = Object(dyn)->RefCount();
    const HGrGeometry geometry[] = {tri, dyn};
    const HGrMaterial materials[] = {mat, mat};
    HGrModel model = GrModelCreate(2, geometry, materials, nullptr, nullptr);
    CGrModel* ptr = Ptr(model);
    EXPECT_EQ(ptr->m_userTag, 0u);
    EXPECT_EQ(ptr->m_renderPass, 0u);
    ASSERT_EQ(ptr->m_submodel.Count(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        const GrSubmodel& s = ptr->m_submodel[i];
        EXPECT_EQ(s.modelId, (uint32_t)ptr->GetId());
        EXPECT_EQ(s.submodel, i);
        EXPECT_EQ(s.visible, 1u);
        EXPECT_EQ(s.colour, 0xFFFFFFFFu);
        EXPECT_EQ(s.key.camera, 0xFFFFFFFFu);
        EXPECT_EQ(s.key.sortGroup, 2u);
    }
    // A submodel draws from either a geoset or a dynaset, and the id of the other kind is all
    // ones. dynasetId is signed and geosetId unsigned, hence -1 in one check and 0xFFFFFFFF in the
    // other.
    EXPECT_EQ(ptr->m_submodel[0].geosetId, (uint32_t)Object(tri)->GetId());
    EXPECT_EQ(ptr->m_submodel[0].dynasetId, -1);
    EXPECT_EQ(ptr->m_submodel[1].dynasetId, Object(dyn)->GetId());
    EXPECT_EQ(ptr->m_submodel[1].geosetId, 0xFFFFFFFFu);
    // The geoset is held twice (drawing and ray tests), the dynaset once.
    EXPECT_EQ(Object(tri)->RefCount(), geosetRefs + 2);
    EXPECT_EQ(Object(dyn)->RefCount(), dynasetRefs + 1);
    // This model came straight from GrModelCreate and was not added to m_models, so the test
    // closes it. Closing must give back both geoset references and the dynaset's one.
    GrModelClose(model);
    EXPECT_EQ(Object(tri)->RefCount(), geosetRefs);
    EXPECT_EQ(Object(dyn)->RefCount(), dynasetRefs);
}

TEST_F(Models, TextureTransformsTheMaterialsUseStartAsTheIdentity) {
    // One-element arrays in effect: the material has a single stage, and each setting is passed by
    // address. Transform index 1 needs sets 0 and 1, which is why two sets are expected below.
    const int op = GR_TEXOP_LOAD, transform = 1;
    const uint32_t flags = GR_TEXFLAG_TRANSFORM;
    HGrMaterial transformed = GrMaterialCreate(1, &m_tex[0], &op, &flags, nullptr, &transform, 0, 0);
    m_materials.push_back(transformed);
    HGrModel model = Model({Triangle(10), Triangle(20)}, {Material(2), transformed});
    unsigned count;
    const GrMatrix* sets = IGrModelGetTexTransforms(Ptr(model), &count);
    ASSERT_EQ(count, 2u);
    GrMatrix identity;
    GrMatrixIdentity(&identity);
    // Compared byte for byte, so the flags must match GrMatrixIdentity as well as the numbers.
    for (unsigned i = 0; i < count; ++i)
        EXPECT_EQ(0, memcmp(&sets[i], &identity, sizeof(identity))) << i;
    IGrModelGetTexTransforms2(Ptr(model), &count);
    EXPECT_EQ(count, 0u);  // no bump shader
}

TEST_F(Models, ColoursAlphaAndVisibility) {
    HGrModel model = Model({Triangle(10), Triangle(20)}, {Material(2), Material(2)});
    // The order matters. The first call gives both submodels 0x80112233, the second overrides
    // submodel 1, and the alpha call then replaces just the top byte of each: 0x10AABBCC becomes
    // 0x40AABBCC.
    GrModelSetColor(model, 0x80112233);
    GrModelSetSubmodelColor(model, 1, 0x10AABBCC);
    GrModelSetAlpha(model, 0x40);
    EXPECT_EQ(Ptr(model)->m_submodel[0].colour, 0x40112233u);
    EXPECT_EQ(Ptr(model)->m_submodel[1].colour, 0x40AABBCCu);
    GrModelSetVisible(model, 0);
    GrModelSetSubmodelVisible(model, 1, 1);
    EXPECT_EQ(Ptr(model)->m_submodel[0].visible, 0u);
    EXPECT_EQ(Ptr(model)->m_submodel[1].visible, 1u);
    // EXPECT_EXIT runs its statement in a child process, so the model here stays as it was. The
    // text is a regular expression matched against the child's error output, hence the escaped
    // brackets. Index 2 is the first one past the two submodels.
    EXPECT_EXIT(GrModelSetSubmodelColor(model, 2, 0), testing::ExitedWithCode(1), "index < m_submodel.Count\\(\\)");
    EXPECT_EXIT(GrModelSetRenderPass(model, GR_MODEL_PASSES), testing::ExitedWithCode(1), "");
}

TEST_F(Models, WorldTransformsRunThroughTheCombineProgram) {
    HGrModel model = Model({Grouped()}, {Material(2)});
    CGrModel* ptr = Ptr(model);
    // Groups {0, 1} and {1}: transform 1 lives in group 1's slot, transform 0
    // in group 0's, and one 2-way record averages them.
    EXPECT_EQ(Words(ptr->m_combiner.instructions), (std::vector<uint32_t>{END, END, 0, 0, 1, END, END}));
    Translate(2);
    GrModelSetWorldTransform(model, 0);
    Translate(4);
    GrModelSetWorldTransform(model, 1);
    unsigned count;
    // Asking for the matrices is what runs the program. Slot 0 becomes (2 + 4) / 2 = 3, while slot
    // 1 holds transform 1 alone and stays 4.
    const GrMatrix* groups = IGrModelGetSubmodelMatrices(ptr, 0, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(TranslationX(groups[0]), 3);
    EXPECT_EQ(TranslationX(groups[1]), 4);
    // Transform 0 shares its slot with the group matrix.
    EXPECT_EQ(TranslationX(*IGrModelGetWorldTransform(ptr, 0)), 3);
    // The group bounds followed: the far triangle moved by 4.
    EXPECT_NEAR(ptr->m_combiner.transformedBound[1].s[0], 4.5f, 1e-5f);

    // A clone has the same program and transforms, and its own from then on.
    HGrModel clone = GrModelClone(model);
    m_models.push_back(clone);
    CGrModel* copy = Ptr(clone);
    EXPECT_NE(copy->GetId(), ptr->GetId());
    // The submodels carry their model's id, so a clone has to rewrite it. A copied id would make
    // reads by id land on the original.
    EXPECT_EQ(copy->m_submodel[0].modelId, (uint32_t)copy->GetId());
    EXPECT_EQ(Words(copy->m_combiner.instructions), Words(ptr->m_combiner.instructions));
    // Changing the clone to 10 while the original still reads 4 shows that the two don't share
    // matrix storage.
    Translate(10);
    GrModelSetWorldTransform(clone, 1);
    EXPECT_EQ(TranslationX(IGrModelGetSubmodelMatrices(copy, 0, &count)[1]), 10);
    EXPECT_EQ(TranslationX(IGrModelGetSubmodelMatrices(ptr, 0, &count)[1]), 4);
    EXPECT_EQ(copy->m_userTag, 0u);
    EXPECT_EXIT(GrModelSetWorldTransform(model, 2), testing::ExitedWithCode(1), "index < m_worldToCombined.Count\\(\\)");
}

TEST_F(Models, BadWorldTransformsBecomeTheIdentityAndTheFirstEightAreLogged) {
    HGrModel model = Model({Triangle(10)}, {Material(2)});
    GrModelSetUserTag(model, 0x2A);
    LogReader log;
    // Drops what was queued before, so that the line counts below cover this test's calls alone.
    log.Take();
    Translate(1e6f);
    GrModelSetWorldTransform(model, 0);
    GrMatrix identity;
    GrMatrixIdentity(&identity);
    // The identity stored in place of a bad transform has its flags cleared, and memcmp covers
    // that field too.
    identity.flags = 0;
    EXPECT_EQ(0, memcmp(IGrModelGetWorldTransform(Ptr(model), 0), &identity, sizeof(identity)));
    const std::vector<std::string> lines = log.Take();
    // One bad transform logs four lines: a heading with the index and user tag, then the three
    // matrix rows, each ending in its translation.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Bad transform (index 0) set on model 0x2a. (1.000000, 1.000000, 1.000000)");
    EXPECT_EQ(lines[1], "(1.000000, 0.000000, 0.000000, 1000000.000000)");
    // A NaN translation is bad too; from the ninth on nothing is logged.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // Comparisons with NaN are false, so a plain "greater than the limit" test would let this
    // value through. It needs its own case.
    GrTransformTranslate(GR_TRANSFORM_WORLD, {std::numeric_limits<float>::quiet_NaN(), 0, 0});
    // Seven more calls after the one above make eight, at four lines each, so 28 lines. The ninth
    // call logs nothing but must still replace the transform.
    for (int i = 1; i < 8; ++i)
        GrModelSetWorldTransform(model, 0);
    EXPECT_EQ(log.Take().size(), 7u * 4);
    GrModelSetWorldTransform(model, 0);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(0, memcmp(IGrModelGetWorldTransform(Ptr(model), 0), &identity, sizeof(identity)));
}

TEST_F(Models, NewGeometryKeepsTheWorldTransformsByIndex) {
    HGrGeometry tri = Triangle(10);
    HGrModel model = Model({tri}, {Material(2)});
    Translate(5);
    GrModelSetWorldTransform(model, 0);
    // Counted while the model already holds the triangle, so swapping it out lowers the count by
    // the two references a geoset gets.
    const int refs = Object(tri)->RefCount();
    HGrGeometry grouped = Grouped();
    GrModelSetSubmodelGeometry(model, 0, grouped);
    CGrModel* ptr = Ptr(model);
    EXPECT_EQ(Object(tri)->RefCount(), refs - 2);
    EXPECT_EQ(ptr->m_submodel[0].geosetId, (uint32_t)Object(grouped)->GetId());
    // The triangle needed one transform and the grouped geoset needs two, so the transform array
    // grows. Index 0 keeps its 5, and the added one is zero rather than the identity until someone
    // sets it.
    ASSERT_EQ(IGrCombinerGetTransformCount(ptr->m_combiner), 2u);
    EXPECT_EQ(TranslationX(*IGrModelGetWorldTransform(ptr, 0)), 5);
    EXPECT_EQ(IGrModelGetWorldTransform(ptr, 1)->m[0][0], 0);  // new, zero-filled
    // Still dirty means the new program has not run yet. That is why transform 0 reads 5 above: a
    // run would average it with the zero matrix in the shared slot.
    EXPECT_TRUE(ptr->m_combiner.dirty);
    // Several at once, then a material: the model takes the material's sort order.
    const HGrGeometry both[] = {tri};
    GrModelSetGeometry(model, 1, both);
    EXPECT_EQ(TranslationX(*IGrModelGetWorldTransform(ptr, 0)), 5);
    GrModelSetMaterial(model, Material(14, 0, true));
    EXPECT_EQ(ptr->m_submodel[0].key.sortGroup, 14u);
    EXPECT_TRUE(ptr->m_submodel[0].shaderFlags & GR_SHADER_LIT);
    EXPECT_EXIT(GrModelSetGeometry(model, 2, nullptr), testing::ExitedWithCode(1), "geoset");
}

TEST_F(Models, AQueuedModelKeepsItsCameraAndCannotBeClosed) {
    HGrModel model = Model({Triangle(10)}, {Material(2)});
    // Each submission adds one to m_renderRefCount, even for a model that is already queued, and a
    // flush takes them all off again. While the count is not zero, camera and material changes and
    // closing are refused.
    GrDeviceRender(m_dev, 1, &model, 0);
    EXPECT_EQ(Ptr(model)->m_renderRefCount, 1u);
    EXPECT_EXIT(GrModelSetCamera(model), testing::ExitedWithCode(1), "m_renderRefCount == 0");
    EXPECT_EXIT(GrModelSetMaterial(model, Material(2)), testing::ExitedWithCode(1), "m_renderRefCount == 0");
    EXPECT_EXIT(GrModelClose(model), testing::ExitedWithCode(1), "Model closed while in render queue");
    GrModelSetColor(model, 0xFF000000);  // allowed while queued
    GrDeviceRender(m_dev, 1, &model, 0);
    EXPECT_EQ(Ptr(model)->m_renderRefCount, 2u);
    GrDeviceFlush(m_dev);
    EXPECT_EQ(Ptr(model)->m_renderRefCount, 0u);
    // The same call that ended the process while the model was queued now goes through.
    GrModelSetCamera(model);

    // Caching is counted too. After two adds the releases return what is left, 1 and then 0.
    // Closing is refused at 1, and a release at 0 fails its check.
    GrModelAddCached(1, &model);
    GrModelAddCached(1, &model);
    EXPECT_EQ(GrModelReleaseCached(1, &model), 1u);
    EXPECT_EXIT(GrModelClose(model), testing::ExitedWithCode(1), "Model closed while cached");
    EXPECT_EQ(GrModelReleaseCached(1, &model), 0u);
    EXPECT_EXIT(GrModelReleaseCached(1, &model), testing::ExitedWithCode(1), "m_cachedCount");
}

TEST_F(Models, SubmissionSplitsOffSortGroupSixteen) {
    HGrModel model = Model({Triangle(10), Triangle(20), Triangle(30)},
                           {Material(16, GR_TEXOP_BLEND_ALPHA), Material(2), Material(5, GR_TEXOP_BLEND_ALPHA)});
    float totals[GR_MODEL_PASSES] = {};
    // Two rounds over the same model: without the flag it submits groups 2 and 5, with it group 16
    // alone. A caller that wants everything has to submit twice.
    for (unsigned flags : {0u, GR_SUBMIT_LAST_GROUP}) {
        GrDrawGroups groups;
        IGrModelSubmit(m_device, Ptr(model), totals, 0xFFFFFFFF, flags, groups);
        std::vector<unsigned> filled;
        // Adds the group number once per item, in ascending order, so one comparison checks both
        // which groups were filled and how many items each got.
        for (unsigned g = 0; g < GR_SORTS; ++g)
            for (unsigned i = 0; i < groups[g].Count(); ++i)
                filled.push_back(g);
        const std::vector<unsigned> expected = flags ? std::vector<unsigned>{16} : std::vector<unsigned>{2, 5};
        EXPECT_EQ(filled, expected);
    }
    // The totals add up over calls: two submodels from the first round and one from the second,
    // all under render pass 0, the default.
    EXPECT_EQ(totals[0], 3);
    // A pass the mask leaves out submits nothing.
    GrModelSetRenderPass(model, 6);
    GrDrawGroups groups;
    // The mask has one bit per render pass. Clearing bit 6 leaves out this model, which was just
    // moved to pass 6.
    IGrModelSubmit(m_device, Ptr(model), totals, ~(1u << 6), 0, groups);
    EXPECT_EQ(groups[2].Count(), 0u);
}

TEST_F(Models, HiddenSubmodelsAddNothingToTheCounters) {
    // An occluder quad at z 20 hides the triangle at z 30 behind it.
    const Coord3f quad[1][4] = {{{-5, -5, 20}, {5, -5, 20}, {5, 5, 20}, {-5, 5, 20}}};
    GrTransformSetOccluders(1, quad);
    // One submodel in view at z 10, one moved 50 to the side and one behind the quad. Only the
    // first should be drawn or counted.
    HGrModel model = Model({Triangle(10), Triangle(10, 50), Triangle(30)}, {Material(2), Material(2), Material(2)});
    // The counters belong to the current frame and may already hold earlier work, so the test
    // checks the increase: one triangle and three vertices.
    const uint32_t triangles = GrPerfGetCounter(12, GR_PERIOD_CURRENT_FRAME);
    const uint32_t vertices = GrPerfGetCounter(13, GR_PERIOD_CURRENT_FRAME);
    float totals[GR_MODEL_PASSES] = {};
    GrDrawGroups groups;
    IGrModelSubmit(m_device, Ptr(model), totals, 0xFFFFFFFF, 0, groups);
    // The occluders are set apart from any model, so they are cleared as soon as the submission is
    // done.
    GrTransformSetOccluders(0, nullptr);
    // The one off to the side is outside the frustum.
    ASSERT_EQ(groups[2].Count(), 1u);
    EXPECT_EQ(IGrDrawItemOf(groups[2][0]), &Ptr(model)->m_submodel[0]);
    EXPECT_EQ(GrPerfGetCounter(12, GR_PERIOD_CURRENT_FRAME), triangles + 1);
    EXPECT_EQ(GrPerfGetCounter(13, GR_PERIOD_CURRENT_FRAME), vertices + 3);
    EXPECT_EQ(totals[0], 1);
    EXPECT_GT(IGrDrawItemOf(groups[2][0])->key.depth, 0.08f);
}

TEST_F(Models, RaysSkipDynasetsAndOnRequestExcludableSubmodels) {
    HGrModel model = Model({Dynaset(), Triangle(30, 0.5f), Triangle(40, 0.5f)},
                           {Material(2), Material(11, GR_TEXOP_BLEND_ALPHA), Material(2)});
    ASSERT_TRUE(Ptr(model)->m_submodel[1].shaderFlags & GR_SHADER_TRANSLUCENT);
    // The distance goes both ways: on entry it is the farthest hit accepted, and on a hit it
    // becomes the distance found. It therefore has to be reset before each call.
    float distance = 100;
    EXPECT_TRUE(GrModelIntersectRay(model, {0, 0, 0}, {0, 0, 1}, 0, &distance, 0));
    EXPECT_NEAR(distance, 30, 1e-4f);
    // The last call lowered the distance to 30, which would rule out the triangle at 40. With a
    // last argument of 1 the translucent triangle at 30 is passed over and 40 is the answer.
    distance = 100;
    EXPECT_TRUE(GrModelIntersectRay(model, {0, 0, 0}, {0, 0, 1}, 0, &distance, 1));
    EXPECT_NEAR(distance, 40, 1e-4f);
    // With the triangle at 30 passed over, the one at 40 lies beyond the limit of 35. A miss
    // leaves the distance untouched.
    distance = 35;
    EXPECT_FALSE(GrModelIntersectRay(model, {0, 0, 0}, {0, 0, 1}, 0, &distance, 1));
    EXPECT_EQ(distance, 35);
    EXPECT_EXIT(GrModelIntersectRay(model, {0, 0, 0}, {0, 0, 2}, 0, &distance, 0), testing::ExitedWithCode(1),
                "Invalid unit vector");
}

TEST_F(Models, ACloneWithDynasetsKeepsItsOwnBounds) {
    HGrGeometry dyn = Dynaset();
    HGrModel model = Model({dyn}, {Material(2)});
    HGrModel clone = GrModelClone(model);
    // With the original gone, the bounds read below must come from the clone's own state and its
    // own hold on the dynaset.
    GrModelClose(model);
    Forget(model);
    CGrDynaset* d = static_cast<CGrDynaset*>(Object(dyn));
    GrDynasetLockVertices(HandleFromRec<HGrDynaset>(HandleToRec(dyn)), 3);
    // The unlock brings the new bounds with it, and the centre is their midpoint: x = (4 + 6) / 2
    // = 5, y = 1, z = 20. The clone is not told, so it must pick up the change when its spheres
    // are read.
    GrDynasetUnlockVertices(HandleFromRec<HGrDynaset>(HandleToRec(dyn)), {4, 0, 20}, {6, 2, 20});
    EXPECT_EQ(d->m_bound.m_centre.x, 5);
    unsigned count;
    const GrBoundSphere* spheres = IGrModelGetBoundSpheres(Ptr(clone), &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(spheres[0].s[0], 5);
    EXPECT_EQ(spheres[0].s[2], 20);
    float radius, height[2];
    // Radius is measured in the xy plane and height along z, both from the given point. The
    // expected values use the sphere's own radius s[3], so they don't depend on how it was
    // derived.
    GrModelsGetExtent(1, &clone, {5, 3, 0}, &radius, height);
    EXPECT_NEAR(radius, 2 + spheres[0].s[3], 1e-5f);  // 2 from (5, 3) to the centre
    EXPECT_NEAR(height[0], 20 - spheres[0].s[3], 1e-5f);
    GrModelClose(clone);
}

TEST_F(Models, ABadProgramIsLoggedAndCompiledAgainKeepingTheTransforms) {
    HGrModel model = Model({Grouped()}, {Material(2)});
    GrModelSetUserTag(model, 0x77);
    Translate(2);
    GrModelSetWorldTransform(model, 0);
    Translate(4);
    GrModelSetWorldTransform(model, 1);
    CGrModel* ptr = Ptr(model);
    // Patched before the first read of the matrices, since that read runs the program. Word 3
    // belongs to the record that starts at word 2, which is the position the log reports.
    ptr->m_combiner.instructions[3] = 9;  // a slot beyond the two there are
    LogReader log;
    log.Take();
    unsigned count;
    // Called for its effect: it finds the bad slot, logs it and compiles the program again.
    IGrModelGetSubmodelMatrices(ptr, 0, &count);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GrCombiner: Invalid combine instruction at 2 of 7 for model 0x77");
    EXPECT_EQ(lines[1], "GrCombiner: All instructions: ffffffff ffffffff 00000000 00000009 00000001 ffffffff ffffffff ");
    EXPECT_EQ(Words(ptr->m_combiner.instructions), (std::vector<uint32_t>{END, END, 0, 0, 1, END, END}));
    // The translations 2 and 4 survived the recompile, so group 0 is again their average, 3.
    EXPECT_EQ(TranslationX(IGrModelGetSubmodelMatrices(ptr, 0, &count)[0]), 3);
}

TEST_F(Models, CombinedGeosetsBakeTheirTransformsAndFillMissingSets) {
    // Three triangles; the middle one has a texture set of its own.
    const float plain[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Passed to the geoset as raw memory, so the field order and size must match a position
    // followed by one texture set: five floats with no padding.
    struct Textured {
        float p[3];
        float uv[2];
    };
    const Textured textured[] = {{{0, 0, 0}, {0.25f, 0.5f}}, {{1, 0, 0}, {1, 0}}, {{0, 1, 0}, {0, 1}}};
    const uint16_t indices[] = {0, 1, 2};
    const HGrGeoset geosets[] = {
        GrGeosetCreate(3, GR_FVF_POSITION, plain, 3, indices, 0),
        GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), textured, 3, indices, 0),
        GrGeosetCreate(3, GR_FVF_POSITION, plain, 3, indices, 0),
    };
    for (HGrGeoset g : geosets)
        Keep(GrGeometry(g));
    // Row g of each array belongs to geoset g. x, y and z are the rows of its world matrix, with
    // the translation last: (10, 1), (20, 2) and (30, 3).
    const float x[3][4] = {{1, 0, 0, 10}, {1, 0, 0, 20}, {1, 0, 0, 30}};
    const float y[3][4] = {{0, 1, 0, 1}, {0, 1, 0, 2}, {0, 1, 0, 3}};
    const float z[3][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
    // The rows of each geoset's texture matrix, with the offset last. For the middle geoset's
    // first vertex, u = 2 * 0.25 + 0.5 = 1 and v stays 0.5.
    const float u[3][3] = {{1, 0, 0}, {2, 0, 0.5f}, {1, 0, 0}};
    const float v[3][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    HGrModel model = GrModelCreateTransformed(3, geosets, Material(2), x, y, z, u, v, 0x21);
    ASSERT_TRUE(model);
    m_models.push_back(model);
    CGrModel* ptr = Ptr(model);
    ASSERT_EQ(ptr->m_submodel.Count(), 1u);
    // Nothing but end marks: the transforms are already in the vertices, so there is nothing left
    // to combine.
    EXPECT_EQ(Words(ptr->m_combiner.instructions), (std::vector<uint32_t>{END, END, END, END}));
    unsigned vertexCount;
    const void* vertices;
    uint32_t fvf;
    DdiGeosetGetVertices((int)ptr->m_submodel[0].geosetId, &vertexCount, &vertices, &fvf);
    ASSERT_EQ(vertexCount, 9u);
    // The combined format has normals and two texture sets whatever the sources had. The expected
    // rows show normals and set 1 filled with zeros.
    ASSERT_EQ(fvf, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(2));
    const float* f = (const float*)vertices;
    // Counted in floats, not bytes: 3 + 3 + 2 * 2 = 10, the width of the table below.
    const unsigned stride = GrFvfGetVertexSize(fvf) / 4;
    // Position, normal, set 0, set 1 of each geoset's first vertex.
    const float first[3][10] = {
        {10, 1, 0, 0, 0, 0, 10, 1, 0, 0},     // set 0: its world translation
        {20, 2, 0, 0, 0, 0, 1, 0.5f, 0, 0},  // set 0: its own, through its texture matrix
        {30, 3, 0, 0, 0, 0, 30, 3, 0, 0},
    };
    for (unsigned g = 0; g < 3; ++g)
        for (unsigned k = 0; k < 10; ++k)
            EXPECT_EQ(f[3 * g * stride + k], first[g][k]) << g << " " << k;
    unsigned indexCount, used;
    const uint16_t* combinedIndices;
    DdiGeosetGetIndices((int)ptr->m_submodel[0].geosetId, &indexCount, &combinedIndices, &used);
    // Each geoset's indices 0, 1, 2 are moved up by the vertices placed before it, 3 for the
    // second and 6 for the third.
    EXPECT_EQ(std::vector<uint16_t>(combinedIndices, combinedIndices + indexCount),
              (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(Models, TheBackEndReadsTheModelById) {
    HGrModel model = Model({Triangle(10)}, {Material(2)});
    GrModelSetUserTag(model, 0xBEEF);
    Translate(1, 2, 5);
    GrModelSetWorldTransform(model, 0);
    const int id = Ptr(model)->GetId();
    const DdiServices* services = IGrGetServices();
    EXPECT_EQ(services->modelGetUserTag(id), 0xBEEFu);
    unsigned count;
    // The same transform is read in two layouts. The constants are transposed, with the
    // translation in elements 12 to 14, while the rows below end in 1, 2 and 5.
    const float* c = services->modelGetSubmodelConstants(id, 0, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::vector<float>(c, c + 16), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 5, 1}));
    const float* rows = DdiModelGetSubmodelRows(id, 0, &count);
    EXPECT_EQ(std::vector<float>(rows, rows + 12), (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 5}));
    EXPECT_EQ(services->modelGetSubmodelMatrices(id, 0)->m[2][3], 5);
    // w' of a local point follows from the row: world z / 100 for this camera.
    const int snapshot = Ptr(model)->m_frustum->GetId();
    const float* world = services->modelGetSubmodelWorld(snapshot, id, 0, &count);
    ASSERT_EQ(count, 1u);
    // The local point (3, 4, 15) moves to world z 15 + 5 = 20, and 20 / 100 gives 0.2.
    const float w = world[0] * 3 + world[1] * 4 + world[2] * 15 + world[3];
    EXPECT_NEAR(w, 0.2f, 1e-6f);

    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // The scale is set first and so applies to the later translation as well: 2 * 0.5 = 1 and 3 *
    // 0.25 = 0.75. These land in the third row of the expected matrix, not the fourth.
    GrTransformScale(GR_TRANSFORM_TEXTURE, {2, 3, 1});
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, {0.5f, 0.25f, 0});
    GrModelSetTextureTransform(model, 1);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE2);
    GrTransformScale(GR_TRANSFORM_TEXTURE2, {2, 3, 1});
    GrModelSetTextureTransform2(model, 0);
    const int32_t entries[] = {-1, 0x101};
    const uint8_t threeD[] = {0, 0};
    float tex[2][16] = {};
    // A marker other than zero, because tex starts zero-filled and a cleared matrix would
    // otherwise look like a skipped one.
    tex[0][0] = 42;
    services->modelGetTexCoordMatrices(id, 2, entries, threeD, tex);
    EXPECT_EQ(tex[0][0], 42);  // skipped
    EXPECT_EQ(std::vector<float>(tex[1], tex[1] + 16),
              (std::vector<float>{2, 0, 0, 0, 0, 3, 0, 0, 1, 0.75f, 1, 0, 0, 0, 0, 1}));
    // Entry 0 reads the second texture transform's 2x2 part, {2, 0, 0, 3}. The entry of -1 must
    // leave its row of sevens alone.
    const int32_t bumpEntries[] = {0, -1};
    float bump[2][4] = {{}, {7, 7, 7, 7}};
    services->modelGetBumpMatrices(id, 2, bumpEntries, bump);
    EXPECT_EQ(std::vector<float>(bump[0], bump[0] + 4), (std::vector<float>{2, 0, 0, 3}));
    EXPECT_EQ(bump[1][0], 7);
}

}  // namespace
