// The software cursor: a quad model drawn after the frames where the device
// has no cursor of its own, with the hot spot's pixel centre at the mouse.
#include "engine/frame/tests/drawtest.h"
#include "engine/gr/grimage.h"

namespace {

// Checks the cursor model by reading its first submodel's vertices, material and world transform
// after the cursor state changes. The fixture restarts the frame system on a device with no
// capability bits, so a software model exists in each test unless the test restarts the system
// itself. Cursor art, activation and screen size are set first, then a render brings the model up
// to date, then the model is read.
class SoftwareCursor : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The capability word has to change while the system is down, since starting it is what
        // settles whether a model is made. The root id is fetched again because the old one
        // belonged to the system just shut down.
        FrameShutdown();
        Recorder::s_adapterCaps = 0;
        FrSysStart(m_dev, 1024, 768);
        m_root = FrameGetRootId();
    }

    static HGrTexture Texture() { return CursorTestTexture(); }

    // The upper-right corner of the quad: the builders' vertices are position, normal, texture.
    static FrameVec2 Corner(HGrModel model) {
        // Eight floats make a vertex, so 3 * 8 skips three of them and v[0], v[1] are the fourth's
        // x and y.
        const GrGeosetData* data = IGrModelFromHandle(model)->m_submodel[0].geoset->m_data;
        EXPECT_EQ(data->m_vertexCount, 4u);
        const float* v = (const float*)data->m_vertices.Ptr() + 3 * 8;
        return {v[0], v[1]};
    }

    // The result points at one static array that the next call overwrites, so read it before
    // calling again.
    static const float* Translation(HGrModel model) {
        const GrMatrix* m = IGrModelGetWorldTransform(IGrModelFromHandle(model), 0);
        static float t[3];
        t[0] = m->m[0][3];
        t[1] = m->m[1][3];
        t[2] = m->m[2][3];
        return t;
    }
};

TEST_F(SoftwareCursor, OnlyADeviceWithoutAHardwareCursorGetsTheModel) {
    ASSERT_TRUE(FrameCursorGetSoftwareModel());
    FrameShutdown();
    Recorder::s_adapterCaps = 0x40;
    FrSysStart(m_dev, 1024, 768);
    EXPECT_FALSE(FrameCursorGetSoftwareModel());
    // A host may ask for it anyway, as captures of the back buffer leave the device's cursor out.
    FrameCursorUseSoftware();
    EXPECT_TRUE(FrameCursorGetSoftwareModel());
}

TEST_F(SoftwareCursor, TheHotSpotPixelCentreSitsAtTheOrigin) {
    HGrTexture texture = Texture();
    const unsigned hotSpot[2] = {3, 7};
    FrameCursorSetSystemArt(0, texture, hotSpot);
    HandleClose(HandleToRec(texture));
    Render();
    const HGrModel model = FrameCursorGetSoftwareModel();
    const float s = 32 * FrameGetPixelSize();
    const float* t = Translation(model);
    // The hot spot counts rows from the top while y grows upward, hence the 1 - in y: hot spot (3,
    // 7) moves the quad left by 3.5/32 and down by 24.5/32 of its size.
    EXPECT_FLOAT_EQ(t[0], -(3 + 0.5f) / 32 * s);
    EXPECT_FLOAT_EQ(t[1], -(1 - (7 + 0.5f) / 32) * s);
    EXPECT_FLOAT_EQ(Corner(model).x, s);
    EXPECT_FLOAT_EQ(Corner(model).y, s);
}

TEST_F(SoftwareCursor, TheFrameUnderTheMouseChangesTheImageAndHotSpot) {
    HGrTexture texture = Texture();
    const unsigned hotSpot[2] = {5, 6};
    FrameCursorSetSystemArt(2, texture, hotSpot);
    HandleClose(HandleToRec(texture));
    const FrameId id = Box({0, 0}, {100, 100});
    FrameSetCursor(id, 2);
    Render();
    const HGrModel model = FrameCursorGetSoftwareModel();
    const float s = 32 * FrameGetPixelSize();
    // Cursor 2 is only assigned to the frame here; until the frame is activated, the system cursor
    // with hot spot (0, 0) stays in use.
    EXPECT_FLOAT_EQ(Translation(model)[0], -0.5f / 32 * s);
    FrameCursorActivate(FrameFromId(id));
    Render();
    EXPECT_FLOAT_EQ(Translation(model)[0], -(5 + 0.5f) / 32 * s);
    EXPECT_FLOAT_EQ(Translation(model)[1], -(1 - (6 + 0.5f) / 32) * s);
    const CGrMaterial* framed = IGrModelFromHandle(model)->m_submodel[0].material;
    FrameCursorActivate(nullptr);
    Render();
    EXPECT_FLOAT_EQ(Translation(model)[0], -0.5f / 32 * s);
    EXPECT_NE(IGrModelFromHandle(model)->m_submodel[0].material, framed);
}

TEST_F(SoftwareCursor, ANewScreenSizeKeepsThirtyTwoPixels) {
    Render();
    const float before = FrameGetPixelSize();
    FrSysWindowSize(800, 600);  // a smaller screen draws the UI smaller
    Render();
    const float pixel = FrameGetPixelSize();
    EXPECT_NE(pixel, before);
    EXPECT_FLOAT_EQ(Corner(FrameCursorGetSoftwareModel()).x, 32 * pixel);
}

TEST_F(SoftwareCursor, DrawnAfterTheFramesWhileShown) {
    Box({0, 0}, {100, 100});
    const size_t shown = RenderSent().size();
    FrameShowCursor(false);
    // The box is drawn in all three renders, so the cursor accounts for the difference in length.
    const size_t hidden = RenderSent().size();
    EXPECT_LT(hidden, shown);
    FrameShowCursor(true);
    EXPECT_EQ(RenderSent().size(), shown);
}

}  // namespace
