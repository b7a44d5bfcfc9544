// Shared art: the highlight frame by the two flags, the icon quad's
// vertices with several texture sets, and the panel's margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/tests/ctltest.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uiart.h"

namespace {

using UiArtTest = ControlTest;

TEST_F(UiArtTest, HighlightNeedsOneOfItsFlags) {
    const struct {
        bool selected, highlighted;
        bool drawn;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const auto& c : cases) {
        bool answered = false;
        HGrModel model = nullptr;
        // The callback runs during Render, so the locals it captures by reference hold their
        // answers only after that call. The shift binds tighter than the and: 1 << 5 is 32, the
        // bit of layer 5.
        const FrameId id = Box({10, 10}, {100, 20}, 0, 0, [&](FrameId frame, const FrameMsgBuildContent& msg) {
            if (msg.invalidLayers & 1 << 5)
                answered = UiArtAddHighlighted(frame, {0, 0, 100, 20}, 5, c.selected, c.highlighted, &model);
        });
        Render();
        EXPECT_EQ(answered, c.drawn) << c.selected << c.highlighted;
        EXPECT_EQ(Layer(id, 5).size(), c.drawn ? 1u : 0u) << c.selected << c.highlighted;
        // The handle starts as null and must stay null when nothing is drawn; a handle that was
        // given is closed before the frame goes.
        EXPECT_EQ(model != nullptr, c.drawn);
        if (model)
            GrModelClose(model);
        FrameDestroy(id);
    }
}

TEST_F(UiArtTest, QuadWithTwoTextureSets) {
    // The first set covers u 0.25 to 0.75 and v 0.5 to 0.75, a part of its texture; the second
    // covers the whole of its own.
    const FrameVec2 extents[2] = {{0.5f, 0.25f}, {1, 1}};
    const FrameVec2 origins[2] = {{0.25f, 0.5f}, {0, 0}};
    HGrGeoset geoset = UiArtCreateQuadGeoset({32, 16}, 2, extents, origins);
    const GrGeosetData* data = IGrGeosetFromHandle(geoset)->m_data;
    ASSERT_EQ(data->m_vertexCount, 4u);
    // Seven floats to a vertex: three for the position and two for each of the two texture sets, 7
    // * 4 = 28 bytes.
    ASSERT_EQ(data->m_vertexSize, 28u);
    std::vector<float> v(4 * 7);
    memcpy(v.data(), data->m_vertices.Ptr(), v.size() * sizeof(float));
    // The corners at y 16 come first and carry the origin's v, so v runs against y: in the first
    // set v is 0.5 at y 16 and 0.5 + 0.25 = 0.75 at y 0.
    EXPECT_EQ(v, (std::vector<float>{0, 16, 0, 0.25f, 0.5f, 0, 0,     32, 16, 0, 0.75f, 0.5f, 1, 0,
                                     0, 0, 0, 0.25f, 0.75f, 0, 1,      32, 0, 0, 0.75f, 0.75f, 1, 1}));
    // Two triangles share the edge between vertices 1 and 2, and both wind the same way.
    EXPECT_EQ(std::vector<uint16_t>(data->m_indices.begin(), data->m_indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    GrGeosetClose(geoset);
}

TEST_F(UiArtTest, PanelMargins) {
    const FrameId panel = Make(FrameDefProc, {10, 10}, {200, 100});
    FramePushClass(panel, UiArtPanelBorderProc, 0);
    const FrameRect margins = FrameGetMargins(panel);
    // The four margins all differ, so a mix-up of two sides would show.
    EXPECT_EQ(margins.x0, 8);
    EXPECT_EQ(margins.y0, 14);
    EXPECT_EQ(margins.x1, 16);
    EXPECT_EQ(margins.y1, 10);
}

TEST_F(UiArtTest, StateButtonImageAndSize) {
    // The first argument alone gives image 0, and either of the other two raises it to 1.
    EXPECT_EQ(UiArtStateButtonImage(true, false, false), 0u);
    EXPECT_EQ(UiArtStateButtonImage(true, true, false), 1u);
    EXPECT_EQ(UiArtStateButtonImage(true, false, true), 1u);
    EXPECT_EQ(UiArtStateButtonImage(false, true, true), 2u);  // disabled wins over the mouse
    const FrameId button = Make(UiArtStateButtonProc, {10, 10}, {50, 50});
    // The button was made 50 by 50, yet it measures 32 by 16: the natural size does not follow the
    // rectangle it was given.
    const FrameVec2 size = FrameMeasureUnbounded(button);
    EXPECT_EQ(size.x, 32);
    EXPECT_EQ(size.y, 16);
}

TEST_F(UiArtTest, BulletOnlyWithTheBackgroundLayer) {
    const FrameId plain = Make(FrameDefProc, {100, 200}, {100, 20});
    const FrameId text = Make(FrameDefProc, {100, 100}, {100, 20});
    FramePushClass(text, UiArtBulletProc, 0);
    Render();
    // The plain frame shows how many models layer 0 holds without the bullet, so the test need not
    // know that number; one more on the other frame is the bullet.
    const size_t background = Layer(plain, 0).size();
    EXPECT_EQ(Layer(text, 0).size(), background + 1);
    // Only layer 6 is rebuilt. If the bullet were added on every rebuild, layer 0 would now hold
    // background + 2.
    FrameInvalidateLayers(text, 1u << 6);
    Render();
    EXPECT_EQ(Layer(text, 0).size(), background + 1);  // not added again for another layer
}

// An art button's face fills the button, its margins only keep the caption
// inside the art's border; the caption and a check box's mark are centred on
// the client rectangle, which their layers are placed by.
TEST_F(UiArtTest, AnArtButtonsFaceFillsTheButtonUnderItsCentredCaption) {
    const struct {
        unsigned classFlags;
        FrameVec2 size;
    } cases[] = {{0, {120, 30}}, {UI_BTN_CHECK, {200, 24}}};
    for (const auto& c : cases) {
        const FrameId id = Make(UiCtlBtnProc, {10, 10}, c.size, c.classFlags ? CTL_BTN_STYLE_CHECK : UI_BTN_STYLE_ART);
        FrameModifyClassFlags(id, UiCtlBtnProc, c.classFlags, 0);
        CtlBtnSetText(id, L"Log in");
        Render();
        const FrameRect m = FrameGetMargins(id);
        // The bounds start inside out, so the first vertex sets all four. A face without vertices
        // would leave them at 1e9 and fail the comparison below.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (HGrModel face : Layer(id, 0))
            for (const FrameModelVertex& v : Vertices(face)) {
                x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
            }
        EXPECT_EQ((FrameRect{x0, y0, x1, y1}), (FrameRect{0, 0, c.size.x, c.size.y})) << c.classFlags;
        // Half the height left between the two margins, counted from the client's edge: a button
        // 30 high with margins of 4 and 6 would give (30 - 10) / 2 = 10.
        const float clientCentre = (c.size.y - m.y0 - m.y1) / 2;
        // Layer 4 holds the check box's mark, the text layer the caption.
        for (unsigned layer : {4u, (unsigned)FRAME_LAYER_TEXT}) {
            float low = 1e9f, high = -1e9f, leftmost = 1e9f, rightmost = -1e9f;
            for (HGrModel model : Layer(id, layer))
                for (const FrameModelVertex& v : Vertices(model)) {
                    low = std::min(low, v.y), high = std::max(high, v.y);
                    leftmost = std::min(leftmost, v.x), rightmost = std::max(rightmost, v.x);
                }
            if (low > high)
                continue;  // no box on a plain button
            EXPECT_NEAR((low + high) / 2, clientCentre, 1.5f) << c.classFlags << " layer " << layer;
            // The client starts m.x0 in from the button's left edge, so the middle of a button 120
            // wide lies at 60 - m.x0 there.
            if (!c.classFlags) {  // a plain caption centres on the button, in client units
                EXPECT_NEAR((leftmost + rightmost) / 2, c.size.x / 2 - m.x0, 1.5f);
            }
        }
        FrameDestroy(id);
    }
}

}  // namespace
