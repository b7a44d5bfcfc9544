// The frame's small models: vertex and index layouts of quads, art quads,
// nine-part borders and outlines as known answers, the art texture cache, and
// the public adders that hand them to layers.
#include "engine/frame/frmtext.h"
#include "engine/frame/tests/drawtest.h"

// Checks the vertices, indices and texture use of the models that frames build for their layers.
// Tests that need a layer pass a build function to BuildIn, which runs it while a new frame
// rebuilds layer 4 and returns the models found there; the border tests mostly call the vertex
// builder directly. Vertices are compared exactly, without tolerance, so expected values must be
// computed to the same float. A model handed out through a pointer or an array belongs to the
// test, which closes it.
static bool operator==(const FrameModelVertex& a, const FrameModelVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v;
}
// Lets googletest print vertices as numbers when a comparison fails, instead of raw bytes.
static std::ostream& operator<<(std::ostream& out, const FrameModelVertex& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.u << ", " << v.v << ")";
}

namespace {

const wchar_t ART[] = L"frame-test-art.tga";

class ArtModel : public DrawTest {
protected:
    // Builds inside a rebuild of layer 4 of a fresh frame; returns what the layer holds.
    std::vector<HGrModel> BuildIn(BuildFunc build) {
        const FrameId id = Box({0, 0}, {200, 200}, 0, 0, [build](FrameId self, const FrameMsgBuildContent& msg) {
            // The shift binds tighter than the &, so this tests bit 4 and keeps the function from
            // running when only other layers are rebuilt.
            if (msg.invalidLayers & 1u << 4)
                build(self, msg);
        });
        // The build function runs in here, so locals that a test captured by reference are still
        // alive.
        Render();
        return Layer(id, 4);
    }
};

TEST_F(ArtModel, AQuadPutsTheFirstTextureRowOnItsUpperEdge) {
    HGrModel model = nullptr;
    BuildIn([&model](FrameId id, const FrameMsgBuildContent&) {
        HGrTexture texture = GrTextureCreateSolid(0xFF00FF00);
        FrameAddTexture(id, {10, 20, 30, 60}, texture, {0.25f, 0.5f}, {0.5f, 0.25f}, 4, &model);
        HandleClose(HandleToRec(texture));
    });
    // The texture area starts at (0.25, 0.5) and measures 0.5 by 0.25, so u runs from 0.25 to 0.75
    // and v from 0.5 to 0.75. The smaller v goes with y = 60, the upper edge.
    const std::vector<FrameModelVertex> expected = {
        {10, 20, 0, 0.25f, 0.75f}, {30, 20, 0, 0.75f, 0.75f}, {10, 60, 0, 0.25f, 0.5f}, {30, 60, 0, 0.75f, 0.5f}};
    EXPECT_EQ(Vertices(model), expected);
    // Two triangles that share the edge from 1 to 2 and wind the same way.
    EXPECT_EQ(Indices(model), (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    EXPECT_EQ(IGrModelFromHandle(model)->m_userTag, FRAME_MODEL_TAG);
    EXPECT_EQ(IGrModelFromHandle(model)->m_renderPass, 6u);
    // The pointer argument gave the test a reference of its own, apart from the layer's.
    GrModelClose(model);
}

// The full 64 x 32 art spans u 1/128..127/128 and v 1/64..63/64.
TEST_F(ArtModel, AnArtQuadInsetsByHalfATexel) {
    const std::vector<HGrModel> models = BuildIn([](FrameId id, const FrameMsgBuildContent&) {
        FrameAddArtFile(id, {0, 0, 64, 32}, ART, {64, 32}, {{0, 0}, {64, 32}, GR_TEXOP_BLEND_ALPHA, 0}, 4);
    });
    ASSERT_EQ(models.size(), 1u);
    const std::vector<FrameModelVertex> expected = {{0, 0, 0, 1.0f / 128, 63.0f / 64},
                                                    {64, 0, 0, 127.0f / 128, 63.0f / 64},
                                                    {64, 32, 0, 127.0f / 128, 1.0f / 64},
                                                    {0, 32, 0, 1.0f / 128, 1.0f / 64}};
    EXPECT_EQ(Vertices(models[0]), expected);
    // These vertices run round the rectangle, not row by row as in a plain quad, so the triangles
    // share the diagonal from 0 to 2 and the indices differ.
    EXPECT_EQ(Indices(models[0]), (std::vector<uint16_t>{0, 2, 1, 0, 3, 2}));
}

TEST_F(ArtModel, AnEmptyArtRectangleAddsNothing) {
    // Starts as a non-null value that is no real handle, so the null checked below proves that the
    // call cleared it.
    HGrModel model = (HGrModel)1;
    const std::vector<HGrModel> models = BuildIn([&model](FrameId id, const FrameMsgBuildContent&) {
        FrameAddArtFile(id, {10, 0, 10, 32}, ART, {64, 32}, {{0, 0}, {64, 32}, 0, 0}, 4, &model);
    });
    EXPECT_TRUE(models.empty());
    EXPECT_EQ(model, nullptr);
}

// 64 by 128 is taller than wide, and 96 is not a power of two. The expected texts are regular
// expressions, hence the escaped dots and brackets.
TEST_F(ArtModel, ArtMustBePowersOfTwoNoTallerThanWide) {
    const FrameId id = Box({0, 0}, {200, 200});
    Render();
    EXPECT_DEATH(FrameAddArtBorderThirds(id, {0, 0, 100, 100}, ART, {64, 128}, 0, 0, 4), "artDims\\.x >= artDims\\.y");
    EXPECT_DEATH(FrameAddArtBorderThirds(id, {0, 0, 100, 100}, ART, {96, 32}, 0, 0, 4), "MathIsPow2\\(artDims\\.x\\)");
}

TEST_F(ArtModel, TheSecondRequestForAnArtFileInAnyCaseReusesItsTexture) {
    BuildIn([](FrameId id, const FrameMsgBuildContent&) {
        FrameAddArtFile(id, {0, 0, 64, 32}, ART, {64, 32}, {{0, 0}, {64, 32}, 0, 0}, 4);
        // Differs in letter case and in the part of the art used, yet shares the texture: neither
        // is part of what tells cached art apart.
        FrameAddArtFile(id, {0, 0, 64, 32}, L"FRAME-TEST-ART.TGA", {64, 32}, {{0, 0}, {32, 32}, 0, 0}, 4);
    });
    EXPECT_EQ(FrModelArtTextureCount(), 1u);
    // The cache still holds the texture once the models are built; flushing the release list is
    // what empties it here.
    FrameFlushReleaseList();
    EXPECT_EQ(FrModelArtTextureCount(), 0u);
}

TEST_F(ArtModel, ShutdownDestroysTheCachedArtTextures) {
    BuildIn([](FrameId id, const FrameMsgBuildContent&) {
        FrameAddArtFile(id, {0, 0, 64, 32}, ART, {64, 32}, {{0, 0}, {64, 32}, 0, 0}, 4);
    });
    EXPECT_EQ(FrModelArtTextureCount(), 1u);
    // Starting twice must assert. The death test runs the call in a child process, so the system
    // in this one is still up for the shutdown below.
    EXPECT_DEATH(FrSysStart(m_dev, 1024, 768), "!s_initialized");
    FrameShutdown();
    EXPECT_FALSE(FrameIsInitialized());
    EXPECT_EQ(FrModelArtTextureCount(), 0u);
}

// Insets of 10 on art of 64 x 32 over 100 x 50: corners keep their size.
TEST_F(ArtModel, ABorderKeepsItsCornersAndStretchesTheRest) {
    // Four vertices for each corner piece, in the order lower left, lower right, upper right,
    // upper left, and the same order within a piece. The other five parts reuse these sixteen.
    FrameModelVertex v[16];
    FrModelBuildArtBorder({0, 0, 100, 50}, {10, 4, 12, 6}, {64, 32}, v);
    const float hx = 0.5f / 64, hy = 0.5f / 32;
    // The inset as a share of the art, squeezed into the range between the half-texel margins:
    // 10/64 * (1 - 1/64) + 1/128 is about 0.1616.
    const float ua = 10.0f / 64 * (1 - 2 * hx) + hx, ub = (1 - 12.0f / 64) * (1 - 2 * hx) + hx;
    const float va = 4.0f / 32 * (1 - 2 * hy) + hy, vb = (1 - 6.0f / 32) * (1 - 2 * hy) + hy;
    const FrameModelVertex expected[16] = {
        {0, 0, 0, hx, 1 - hy},    {10, 0, 0, ua, 1 - hy},  {10, 4, 0, ua, vb},         {0, 4, 0, hx, vb},
        {88, 0, 0, ub, 1 - hy},   {100, 0, 0, 1 - hx, 1 - hy}, {100, 4, 0, 1 - hx, vb}, {88, 4, 0, ub, vb},
        {88, 44, 0, ub, va},      {100, 44, 0, 1 - hx, va}, {100, 50, 0, 1 - hx, hy},  {88, 50, 0, ub, hy},
        {0, 44, 0, hx, va},       {10, 44, 0, ua, va},     {10, 50, 0, ua, hy},        {0, 50, 0, hx, hy},
    };
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(v[i], expected[i]) << "vertex " << i;
}

// Narrower than L + R: both inner columns meet at x0 + width L / (L + R),
// and the texture columns drop the half-texel inset.
TEST_F(ArtModel, ANarrowBorderSplitsItsInsets) {
    FrameModelVertex v[16];
    // The insets 20 and 40 need 60 but have 30, so both are halved to 10 and 20. The inner columns
    // meet at x = 10, and the texture columns use the halved insets as well, 10/64 and 1 - 20/64.
    FrModelBuildArtBorder({0, 0, 30, 50}, {20, 4, 40, 4}, {64, 32}, v);
    EXPECT_EQ(v[1].x, 10);
    EXPECT_EQ(v[4].x, 10);
    EXPECT_EQ(v[1].u, 10.0f / 64);
    EXPECT_EQ(v[4].u, 1 - 20.0f / 64);
}

// Mirrored: the insets go on the mirrored sides and there are still nine quads.
TEST_F(ArtModel, AMirroredBorderPutsItsInsetsOnTheMirroredSides) {
    FrameModelVertex v[16];
    FrModelBuildArtBorder({100, 0, 0, 50}, {10, 4, 12, 6}, {64, 32}, v);
    // x0 is 100 here, so the left inset of 10 is measured back from it, and the right one of 12
    // forward from 0.
    EXPECT_EQ(v[1].x, 90);
    EXPECT_EQ(v[4].x, 12);
    const std::vector<HGrModel> models = BuildIn([](FrameId id, const FrameMsgBuildContent&) {
        FrameAddArtBorder(id, {100, 0, 0, 50}, {10, 4, 12, 6}, ART, {64, 32}, 0, 0, 4);
    });
    ASSERT_EQ(models.size(), 1u);
    // 54 indices are nine quads of two triangles each; mirroring neither drops nor reorders any.
    EXPECT_EQ(Indices(models[0]), std::vector<uint16_t>(FR_MODEL_BORDER_INDICES, FR_MODEL_BORDER_INDICES + 54));
}

// Repeating an index, as in 0, 1, 1, makes a triangle that is just the edge. Along an edge u grows
// by 1 for every 32 units, so 64 gives 2 and 96 gives 3. It starts from 0 on each edge, which is
// why corners are not shared and there are eight vertices.
TEST_F(ArtModel, AnOutlineIsOneDegenerateTrianglePerEdge) {
    const std::vector<HGrModel> models = BuildIn([](FrameId id, const FrameMsgBuildContent&) {
        FrameAddColorRect(id, {0, 0, 64, 96}, 0xFFFF0000, 0x0F0F0F0F, 4);
    });
    ASSERT_EQ(models.size(), 1u);
    const std::vector<FrameModelVertex> expected = {
        {0, 0, 0, 0, 0},  {64, 0, 0, 2, 0},  {0, 96, 0, 0, 0},  {64, 96, 0, 2, 0},
        {0, 0, 0, 0, 0},  {0, 96, 0, 3, 0},  {64, 0, 0, 0, 0},  {64, 96, 0, 3, 0}};
    EXPECT_EQ(Vertices(models[0]), expected);
    EXPECT_EQ(Indices(models[0]), (std::vector<uint16_t>{0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7}));
}

TEST_F(ArtModel, AnImageListImageIsAQuadOfItsPage) {
    const FrameImageLayer argb = {GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0};
    HFrameImageList list = FrameImageListCreateEmpty(argb, {16, 16});
    HGrTexture source = GrTextureCreateSolid(0xFF0000FF);
    const unsigned index = FrameImageListAddImage(list, source, {0, 0}, 0);
    HandleClose(HandleToRec(source));
    FrameVec2 texDims, texPos;
    // The expected coordinates come from the list itself, so the test doesn't depend on where in
    // the page the image was placed. The material comes with a reference that has to be closed.
    HGrMaterial material = FrameImageListGetMaterial(list, index, &texDims, &texPos);
    GrMaterialClose(material);
    const std::vector<HGrModel> models = BuildIn([list, index](FrameId id, const FrameMsgBuildContent&) {
        FrameAddImage(id, {0, 0, 16, 16}, list, index, 4);
    });
    ASSERT_EQ(models.size(), 1u);
    const std::vector<FrameModelVertex> v = Vertices(models[0]);
    EXPECT_EQ(v[0].u, texPos.x);
    // Vertex 0 is on the lower edge and so takes the image's last row; vertex 3, on the upper
    // edge, takes the first.
    EXPECT_EQ(v[0].v, texPos.y + texDims.y);
    EXPECT_EQ(v[3].u, texPos.x + texDims.x);
    EXPECT_EQ(v[3].v, texPos.y);
    HandleClose(HandleToRec(list));
}

// Text goes through the model builder the text renderer plugs in.
TEST_F(ArtModel, TextModelsGoToTheLayer) {
    // Static, because the builder lambda captures nothing and can still count in it. It is reset
    // below since its value outlives a run of the test.
    static unsigned s_calls;
    s_calls = 0;
    FrameTextSetModelBuilder([](HGrFont, const wchar_t[], unsigned, float, const float[3], const FrameRect& box,
                                uint32_t, unsigned) {
        ++s_calls;
        return DrawTestWhiteQuad(box);
    });
    TArray<HGrModel> kept;
    const FrameId id = Box({0, 0}, {200, 200}, 0, 0, [&kept](FrameId self, const FrameMsgBuildContent& msg) {
        if (msg.invalidLayers & 1u << FRAME_LAYER_TEXT) {
            FrameAddText(self, L"Two words", 0, msg.client, 0, 0, nullptr, FRAME_LAYER_TEXT);
            // Unlike the call above, this one passes an array, which receives the model in
            // addition to the layer.
            FrameAddText(self, L"Kept", 0, msg.client, 0, 0, &kept, FRAME_LAYER_TEXT);
        }
    });
    Render();
    // The builder is shared state, so it is taken out again before it can serve later tests.
    FrameTextSetModelBuilder(nullptr);
    // One call for each text: both words of the first go into a single model.
    EXPECT_EQ(s_calls, 2u);
    EXPECT_EQ(Layer(id, FRAME_LAYER_TEXT).size(), 2u);
    ASSERT_EQ(kept.Count(), 1u);
    // The layer holds a reference of its own to the caller's model.
    EXPECT_EQ(IGrModelFromHandle(Layer(id, FRAME_LAYER_TEXT)[1]), IGrModelFromHandle(kept[0]));
    GrModelClose(kept[0]);
}

}  // namespace
