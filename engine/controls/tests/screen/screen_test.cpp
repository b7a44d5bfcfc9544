// A dialog of every basic control drawn by the Direct3D 9 back-end under
// Wine and read back: the faces the controls draw for themselves and the
// model view's picture are checked pixel by pixel; real mouse and key input
// through the game window clicks, toggles, walks the focus, drags and
// scrolls; and the picture is kept beside this test as a PNG (by
// ImageMagick, when it is here).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/controls/ctl3dmodel.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldragmodel.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctlview.h"
#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/controls/tests/testmodel.h"
#include "testpaths.h"

namespace {

const uint32_t DIALOG_BACKGROUND = 0x182838;
const uint32_t STRIPE_EVEN = 0xC06020, STRIPE_ODD = 0x2060C0;
const uint32_t IMAGE_LEFT = 0xE02020, IMAGE_RIGHT = 0x20E020;
const uint32_t LIST_IMAGE = 0xE0A000;
const uint32_t DRAG_QUAD = 0xC040C0;
// The model: red above, blue below, seen from 10 units away.
const uint32_t MODEL_UPPER = 0xFF2020, MODEL_LOWER = 0x2020FF;
const float MODEL_DISTANCE = 10, MODEL_HALF_WIDTH = 1, MODEL_HALF_HEIGHT = 0.75f;

// What the dialog's children told it, in order; params of pointers are not kept.
struct Notified {
    FrameId frameId;
    unsigned code;
    uintptr_t param;
    bool operator==(const Notified&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Notified& n) {
    return out << "{" << n.frameId << ", " << n.code << ", " << n.param << "}";
}
const uintptr_t POINTER = (uintptr_t)-1;

struct Ui {
    FrameId dialog, title, ok, check, radio1, radio2, link, bar, view, image, imageList, model, dragModel;
    HFrameImageList images;
    HGrTexture halves;
    HGrModel dragQuad;
};

Ui s_ui;
std::vector<Notified> s_notified;

int DialogProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_BUILD_CONTENT: ScreenFace(hdr->frameId, p1, DIALOG_BACKGROUND); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->notifyId >= FRAME_NOTIFY_EX) {
            const bool pointer = n->frameId == s_ui.image && n->notifyId == CTL_IMG_NOTIFY_MOUSE_DOWN;
            s_notified.push_back({n->frameId, n->notifyId, pointer ? POINTER : n->notifyParam});
        }
        if (n->notifyId == CTL_SCROLL_NOTIFY_POSITION && n->frameId == s_ui.bar)
            FrameSendMsg(n->frameId, CTL_SCROLL_MSG_SET_POSITION, (void*)n->notifyParam, nullptr);
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Tall content for the view: bands of colour 40 units high, even ones from the bottom.
int StripesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc; return 0;
    case FRAME_MSG_MEASURE: *((FrameMsgMeasure*)p1)->result = {120, 400}; return 0;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (build->invalidLayers & 2) {
            for (unsigned i = 0; i < 10; ++i)
                ScreenFill(hdr->frameId, {0, 40.0f * i, build->frame.x1, 40.0f * i + 40},
                           i & 1 ? STRIPE_ODD : STRIPE_EVEN, 1);
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

FrameId Control(FrameProc proc, unsigned style, FrameVec2 at, FrameVec2 size, uintptr_t param = 0) {
    return ScreenControl(s_ui.dialog, proc, style, at, size, param);
}

HGrTexture SolidTexture(Coord2u dims, uint32_t left, uint32_t right) {
    std::vector<uint32_t> bits(dims.x * dims.y);
    for (unsigned i = 0; i < bits.size(); ++i)
        bits[i] = 0xFF000000 | (i % dims.x < dims.x / 2 ? left : right);
    const void* levels[] = {bits.data()};
    return GrTextureCreate(levels, GR_FORMAT_ARGB8888, dims, 1, 0);
}

void BuildDialog() {
    s_ui.dialog = FrameCreate(0, 0, 0, DialogProc, 0);
    FrameSetRect(s_ui.dialog, {40, 40}, {560, 440});
    s_ui.title = Control(CtlTextProc, 0, {20, 400}, {300, 24});
    CtlTextSetText(s_ui.title, L"Quillmoor controls");
    s_ui.ok = Control(CtlBtnProc, CTL_STYLE_TABSTOP, {20, 340}, {120, 32});
    CtlBtnSetText(s_ui.ok, L"_OK");
    s_ui.check = Control(CtlBtnProc, CTL_STYLE_TABSTOP | CTL_BTN_STYLE_CHECK, {20, 290}, {160, 32});
    CtlBtnSetText(s_ui.check, L"Sound");
    s_ui.radio1 =
        Control(CtlBtnProc, CTL_STYLE_TABSTOP | CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP, {20, 240}, {160, 32});
    CtlBtnSetText(s_ui.radio1, L"Low");
    s_ui.radio2 = Control(CtlBtnProc, CTL_STYLE_TABSTOP | CTL_BTN_STYLE_RADIO, {20, 200}, {160, 32});
    CtlBtnSetText(s_ui.radio2, L"High");
    s_ui.link = Control(CtlTextBtnProc, 0, {20, 150}, {200, 24});
    CtlTextBtnSetText(s_ui.link, L"Forgot the password?", 64);
    s_ui.bar = Control(CtlScrollProc, 0, {260, 40}, {12, 300});
    const CtlScrollRange range = {0, 199};
    FrameSendMsg(s_ui.bar, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
    FrameSendMsg(s_ui.bar, CTL_SCROLL_MSG_SET_PAGE, (void*)(uintptr_t)100, nullptr);
    const CtlViewChild stripes = {0, StripesProc, 0};
    s_ui.view = Control(CtlViewProc, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, {320, 40}, {200, 220}, (uintptr_t)&stripes);

    // An image of 200 x 100, red on the left and green on the right,
    // letterboxed into a square; it reports presses and hover once asked to.
    s_ui.halves = SolidTexture({16, 8}, IMAGE_LEFT, IMAGE_RIGHT);
    const CtlImgImage halves = {s_ui.halves, {0, 0}, {1, 1}, {200, 100}};
    s_ui.image = Control(CtlImgProc, CTL_IMG_STYLE_FIT, {20, 40}, {100, 100}, (uintptr_t)&halves);
    FrameSetMouseFlags(s_ui.image, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER, 0);
    const FrameImageLayer argb = {GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0};
    s_ui.images = FrameImageListCreateEmpty(argb, {16, 16});
    HGrTexture amber = SolidTexture({16, 16}, LIST_IMAGE, LIST_IMAGE);
    const CtlImageListImage listImage = {s_ui.images, FrameImageListAddImage(s_ui.images, amber, {0, 0}, 0)};
    HandleClose(HandleToRec(amber));
    s_ui.imageList = Control(CtlImageListProc, 0, {130, 40}, {32, 32}, (uintptr_t)&listImage);

    HGrTexture magenta = GrTextureCreateSolid(0xFF000000 | DRAG_QUAD);
    const int texOp = GR_TEXOP_BLEND_ALPHA;
    HGrMaterial material = GrMaterialCreate(1, &magenta, &texOp, nullptr, nullptr, nullptr, 0, 0);
    HandleClose(HandleToRec(magenta));
    s_ui.dragQuad = FrModelCreateQuad({0, 0, 60, 60}, {0, 0}, {1, 1}, material);
    GrMaterialClose(material);
    s_ui.dragModel = Control(CtlDragModelProc, 0, {180, 40}, {60, 60}, (uintptr_t)&s_ui.dragQuad);

    s_ui.model = Control(Ctl3dModelProc, FRAME_STYLE_NORMALISED, {330, 280}, {210, 150});
    Ctl3dModelSetModel(s_ui.model, L"preview.mdl");
    Ctl3dModelSetCamera(s_ui.model, {0, -MODEL_DISTANCE, 0});
    Ctl3dModelSetTarget(s_ui.model, {0, 0, 0});
    const uint32_t white = 0xFFFFFF;
    Ctl3dModelSetLight(s_ui.model, {white, 0.5f, {0, 1, 0}, white, 1});
}

void CloseDialog() {
    HandleCloseSafe(HandleToRec(s_ui.images));
    HandleCloseSafe(HandleToRec(s_ui.halves));
    if (s_ui.dragQuad)
        GrModelClose(s_ui.dragQuad);
    s_ui = {};
}

class ControlScreen : public ScreenFixture {
protected:
    ControlScreen() : ScreenFixture(BuildDialog, CloseDialog) {}
    void SetUp() override {
        s_notified.clear();
        ScreenFixture::SetUp();
    }

    unsigned Checked(FrameId id) {
        TestInContext in(m_live);
        return CtlSendMsg72Out(id);
    }
    int BarPosition(FrameId id) {
        TestInContext in(m_live);
        int position = -1;
        FrameSendMsg(id, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
        return position;
    }

    TestModelSystemInstalled m_models{
        {{-MODEL_HALF_WIDTH, -MODEL_HALF_HEIGHT, MODEL_HALF_WIDTH, 0, 0xFF000000 | MODEL_UPPER},
         {-MODEL_HALF_WIDTH, 0, MODEL_HALF_WIDTH, MODEL_HALF_HEIGHT, 0xFF000000 | MODEL_LOWER}}};
};

}  // namespace

TEST_F(ControlScreen, TheDialogDrawsEveryControlAndAnswersRealInput) {
    Steps(3);
    const ScreenShot shot = Capture();
    ASSERT_TRUE(shot.IsComplete());
    // A button's face fills its client rectangle (margins of 4) inset by one
    // unit; away from its caption it shows the plain colour.
    const FrameRect ok = RectOf(s_ui.ok);
    ExpectAt(shot, {ok.x0 + 8, ok.y0 + 8}, CTL_BTN_FACE_NORMAL & 0xFFFFFF, "the button's face");
    ExpectAt(shot, {ok.x0 + 2, ok.y0 + 8}, DIALOG_BACKGROUND, "the button's margin");
    // The bar: arrows at both ends, the track, the thumb over the upper half.
    const FrameRect bar = RectOf(s_ui.bar);
    const float x = (bar.x0 + bar.x1) / 2;
    ExpectAt(shot, {x, bar.y1 - 6}, CTL_SCROLL_ARROW_COLOR & 0xFFFFFF, "the near arrow");
    ExpectAt(shot, {x, bar.y0 + 6}, CTL_SCROLL_ARROW_COLOR & 0xFFFFFF, "the far arrow");
    // A 276 track, a page of 100 in 200: a thumb of 138 from 12 below the top.
    ExpectAt(shot, {x, bar.y1 - 12 - 69}, CTL_SCROLL_THUMB_COLOR & 0xFFFFFF, "the thumb");
    ExpectAt(shot, {x, bar.y1 - 12 - 138 - 60}, CTL_SCROLL_TRACK_COLOR & 0xFFFFFF, "the track");
    ExpectAt(shot, {(ok.x1 + bar.x0) / 2, ok.y0 + 4}, DIALOG_BACKGROUND, "the dialog");
    // The caption's glyphs: bright pixels in the button.
    const POINT okLow = m_window.ClientPixel({ok.x0, ok.y0}), okHigh = m_window.ClientPixel({ok.x1, ok.y1});
    unsigned bright = 0;
    for (LONG y = okHigh.y; y < okLow.y; ++y) {
        for (LONG px = okLow.x; px < okHigh.x; ++px)
            bright += (shot.Pixel((unsigned)px, (unsigned)y) & 0x808080) == 0x808080;
    }
    EXPECT_GT(bright, 4u) << "the caption";

    // The image of 200 x 100 letterboxed into 100 x 100: 100 x 50, centred
    // vertically, red on the left, green on the right.
    const FrameRect image = RectOf(s_ui.image);
    ExpectAt(shot, {image.x0 + 25, image.y0 + 50}, IMAGE_LEFT, "the image's left half");
    ExpectAt(shot, {image.x0 + 75, image.y0 + 50}, IMAGE_RIGHT, "the image's right half");
    ExpectAt(shot, {image.x0 + 25, image.y0 + 70}, IMAGE_LEFT, "just inside the letterbox");
    ExpectAt(shot, {image.x0 + 25, image.y0 + 80}, DIALOG_BACKGROUND, "above the letterbox");
    ExpectAt(shot, {image.x0 + 75, image.y0 + 20}, DIALOG_BACKGROUND, "below the letterbox");
    ExpectAt(shot, Centre(s_ui.imageList), LIST_IMAGE, "the image-list image");
    ExpectAt(shot, Centre(s_ui.dragModel), DRAG_QUAD, "the drag model");

    // The model view: the camera 10 away looks at the model's centre with
    // -z up, through a field of view of 30 degrees across the diagonal of
    // the view's shape, so that the top edge of the view is 10 tan 15 deg /
    // sqrt(1 + aspect^2) above the centre. Only depth is cleared: around the
    // model the dialog shows.
    const FrameRect view3d = RectOf(s_ui.model);
    const float aspect = (view3d.x1 - view3d.x0) / (view3d.y1 - view3d.y0);
    const float halfHeight = MODEL_DISTANCE * std::tan(3.14159265f / 12) / std::sqrt(1 + aspect * aspect);
    const FrameVec2 centre = {(view3d.x0 + view3d.x1) / 2, (view3d.y0 + view3d.y1) / 2};
    const float unitsY = (view3d.y1 - view3d.y0) / 2, unitsX = (view3d.x1 - view3d.x0) / 2;
    auto at = [&](float worldX, float worldUp) {
        return FrameVec2{centre.x + worldX / (halfHeight * aspect) * unitsX, centre.y + worldUp / halfHeight * unitsY};
    };
    const float edge = MODEL_HALF_HEIGHT, side = MODEL_HALF_WIDTH, margin = 0.1f;
    ExpectAt(shot, at(0, edge / 2), MODEL_UPPER, "the model's -z half, above");
    ExpectAt(shot, at(0, -edge / 2), MODEL_LOWER, "the model's +z half, below");
    ExpectAt(shot, at(0, edge - margin), MODEL_UPPER, "inside the model's top edge");
    ExpectAt(shot, at(0, edge + margin), DIALOG_BACKGROUND, "outside the model's top edge");
    ExpectAt(shot, at(0, -edge - margin), DIALOG_BACKGROUND, "outside the model's bottom edge");
    ExpectAt(shot, at(side - margin, edge / 2), MODEL_UPPER, "inside the model's side");
    ExpectAt(shot, at(side + margin, edge / 2), DIALOG_BACKGROUND, "outside the model's side");
    ExpectAt(shot, {view3d.x0 + 4, view3d.y1 - 4}, DIALOG_BACKGROUND, "the view's corner");

    // The view's bar came because the stripes are taller than its page; the
    // page shows the content's top (band 9 of 10) at its top.
    FrameId pageId;
    {
        TestInContext in(m_live);
        EXPECT_NE(FrameGetChild(s_ui.view, CTL_VIEW_CHILD_VSCROLL), 0u);
        pageId = FrameGetChild(s_ui.view, CTL_VIEW_CHILD_PAGE);
    }
    const FrameRect page = RectOf(pageId);
    ExpectAt(shot, {page.x0 + 60, page.y1 - 28}, STRIPE_ODD, "the view's top band");

    // Clicks on the push button and the check box; Tab from the box to the
    // first radio button, Space checks it, Tab walks on and Shift+Tab back.
    m_window.Click(Centre(s_ui.ok));
    ASSERT_TRUE(Step());
    EXPECT_EQ(Focus(), s_ui.ok);
    m_window.Click(Centre(s_ui.check));
    ASSERT_TRUE(Step());
    EXPECT_EQ(Focus(), s_ui.check);
    m_window.Key(VK_TAB);
    ASSERT_TRUE(Step());
    EXPECT_EQ(Focus(), s_ui.radio1);
    m_window.Key(VK_SPACE);
    m_window.Key(VK_TAB);
    ASSERT_TRUE(Step());
    EXPECT_EQ(Focus(), s_ui.radio2);
    m_window.Key(VK_TAB);
    ASSERT_TRUE(Step());
    EXPECT_EQ(Focus(), s_ui.ok) << "the walk wraps in the dialog";
    m_window.KeyDown(VK_SHIFT);
    m_window.Key(VK_TAB);
    m_window.KeyUp(VK_SHIFT);
    ASSERT_TRUE(Step());
    EXPECT_EQ(Focus(), s_ui.radio2);
    // The second radio button clicked takes the check from the first.
    m_window.Click(Centre(s_ui.radio2));
    ASSERT_TRUE(Step());
    EXPECT_EQ(Checked(s_ui.check), 1u);
    EXPECT_EQ(Checked(s_ui.radio1), 0u);
    EXPECT_EQ(Checked(s_ui.radio2), 1u);

    // The text button: hover, click, leave; the image: hover and a press.
    m_window.Click(Centre(s_ui.link));
    ASSERT_TRUE(Step());
    m_window.Click(Centre(s_ui.image));
    ASSERT_TRUE(Step());
    m_window.MoveTo({(ok.x1 + bar.x0) / 2, ok.y0 + 4});
    ASSERT_TRUE(Step());

    // The thumb dragged 56 pixels down: 69.3 units at 1.38 a position.
    const POINT grab = m_window.ClientPixel({x, bar.y1 - 12 - 69});
    m_window.MoveToPixel(grab);
    m_window.Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
    ASSERT_TRUE(Step());
    m_window.MoveToPixel({grab.x, grab.y + 56}, MK_LBUTTON);
    m_window.Post(WM_LBUTTONUP, 0, MAKELPARAM(grab.x, grab.y + 56));
    ASSERT_TRUE(Step());
    EXPECT_EQ(BarPosition(s_ui.bar), 50);
    // A press on the track below the thumb asks for a page forward, once.
    m_window.Click({x, bar.y0 + 20});
    ASSERT_TRUE(Step());

    // A wheel notch down over the view scrolls it one step in a quarter second.
    m_window.MoveTo(Centre(s_ui.view));
    m_window.Wheel(Centre(s_ui.view), -WHEEL_DELTA);
    Steps(8);
    {
        TestInContext in(m_live);
        EXPECT_EQ(CtlViewGetVertScroll(s_ui.view).position, CTL_VIEW_SCROLL_STEP);
    }

    const ScreenShot after = Capture();
    ASSERT_TRUE(after.IsComplete());
    const FrameRect check = RectOf(s_ui.check), radio1 = RectOf(s_ui.radio1), radio2 = RectOf(s_ui.radio2);
    ExpectAt(after, {check.x1 - 8, check.y0 + 8}, CTL_BTN_FACE_DOWN & 0xFFFFFF, "the checked box's face");
    ExpectAt(after, {radio1.x1 - 8, radio1.y0 + 8}, CTL_BTN_FACE_NORMAL & 0xFFFFFF, "the unchecked radio's face");
    ExpectAt(after, {radio2.x1 - 8, radio2.y0 + 8}, CTL_BTN_FACE_DOWN & 0xFFFFFF, "the checked radio's face");
    ExpectAt(after, {x, bar.y1 - 12 - 69}, CTL_SCROLL_TRACK_COLOR & 0xFFFFFF, "the track where the thumb was");
    ExpectAt(after, {x, bar.y1 - 12 - 69 - 69}, CTL_SCROLL_THUMB_COLOR & 0xFFFFFF, "the dragged thumb");
    // Scrolled by 32, the page shows band 8 where band 9 was.
    ExpectAt(after, {page.x0 + 60, page.y1 - 28}, STRIPE_EVEN, "the view scrolled");
    ExpectAt(after, at(0, edge / 2), MODEL_UPPER, "the model, drawn again");

    // The notifications in order: the view's first layout; the push button;
    // the box checked and clicked; the radio buttons; the text button's
    // hover, click and leave; the image's hover, press and leave; the
    // thumb's position; the page forward.
    const std::vector<Notified> want = {
        {s_ui.view, CTL_VIEW_NOTIFY_CONTENT_CHANGED, POINTER},
        {s_ui.ok, CTL_BTN_NOTIFY_CLICKED, 0},
        {s_ui.check, CTL_BTN_NOTIFY_CHECKED, 0},
        {s_ui.check, CTL_BTN_NOTIFY_CLICKED, 0},
        {s_ui.radio1, CTL_BTN_NOTIFY_CHECKED, 0},
        {s_ui.radio1, CTL_BTN_NOTIFY_CLICKED, 0},
        {s_ui.radio2, CTL_BTN_NOTIFY_CHECKED, 0},
        {s_ui.radio2, CTL_BTN_NOTIFY_CLICKED, 0},
        {s_ui.link, CTL_TEXTBTN_NOTIFY_MOUSE_OVER, 1},
        {s_ui.link, CTL_TEXTBTN_NOTIFY_CLICKED, 0},
        {s_ui.link, CTL_TEXTBTN_NOTIFY_MOUSE_OVER, 0},
        {s_ui.image, CTL_IMG_NOTIFY_MOUSE_OVER, 1},
        {s_ui.image, CTL_IMG_NOTIFY_MOUSE_DOWN, POINTER},
        {s_ui.image, CTL_IMG_NOTIFY_MOUSE_OVER, 0},
        {s_ui.bar, CTL_SCROLL_NOTIFY_POSITION, 50},
        {s_ui.bar, CTL_SCROLL_NOTIFY_PAGE_FORWARD, 0},
    };
    std::vector<Notified> got = s_notified;
    if (!got.empty() && got[0].code == CTL_VIEW_NOTIFY_CONTENT_CHANGED)
        got[0].param = POINTER;
    EXPECT_EQ(got, want);
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(
            ImageJudgeConvert(after.file, "bmp", (std::string(CONTROLS_SCREEN_DIR) + "/controls-screen.png").c_str()));
    }
}
