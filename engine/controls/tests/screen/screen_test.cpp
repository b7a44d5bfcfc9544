// A dialog of every basic control drawn by the Direct3D 9 back-end under
// Wine and read back: the flat faces the controls draw for themselves are
// checked pixel by pixel, input moves the focus, toggles and drags, and the
// picture is kept beside this test as a PNG (by ImageMagick, when it is here).
#include <gtest/gtest.h>

#define FrameRect WinFrameRect
#include <windows.h>
#undef FrameRect
#include <direct.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/tests/imagejudge.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/grtexture.h"

namespace {

const unsigned WIDTH = 640;
const unsigned HEIGHT = 480;
const int TOLERANCE = 4;  // per channel: solid colours go through 5:6:5 blocks

struct Shot {
    std::vector<uint8_t> file;
    uint32_t Pixel(unsigned x, unsigned y) const {  // y from the top
        const uint8_t* p = &file[54 + ((HEIGHT - 1 - y) * WIDTH + x) * 3];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
};

bool Near(uint32_t a, uint32_t b) {
    for (unsigned shift : {16u, 8u, 0u}) {
        if (std::abs((int)(a >> shift & 255) - (int)(b >> shift & 255)) > TOLERANCE)
            return false;
    }
    return true;
}

std::string Hex(uint32_t v) {
    char text[16];
    snprintf(text, sizeof(text), "%06x", v);
    return text;
}

const uint32_t DIALOG_BACKGROUND = 0x182838;

// The dialog: a dark face under its controls, and the notifications of its children in order.
std::vector<std::pair<FrameId, unsigned>> s_notified;
int DialogProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (build->invalidLayers & 2) {
            HGrTexture face = GrTextureCreateSolid(0xFF000000 | DIALOG_BACKGROUND);
            FrameAddTexture(hdr->frameId, build->frame, face, {0, 0}, {1, 1}, 1);
            HandleClose(HandleToRec(face));
        }
        break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->notifyId >= FRAME_NOTIFY_EX)
            s_notified.push_back({n->frameId, n->notifyId});
        if (n->notifyId == CTL_SCROLL_NOTIFY_POSITION && FrameHasClass(n->frameId, CtlScrollProc))
            FrameSendMsg(n->frameId, CTL_SCROLL_MSG_SET_POSITION, (void*)n->notifyParam, nullptr);
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Tall content for the view: bands of colour, 40 units each.
int StripesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc; return 0;
    case FRAME_MSG_MEASURE: *((FrameMsgMeasure*)p1)->result = {120, 400}; return 0;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (build->invalidLayers & 2) {
            for (unsigned i = 0; i < 10; ++i) {
                HGrTexture band = GrTextureCreateSolid(i & 1 ? 0xFF2060C0 : 0xFFC06020);
                FrameAddTexture(hdr->frameId, {0, 40.0f * i, build->frame.x1, 40.0f * i + 40}, band, {0, 0}, {1, 1}, 1);
                HandleClose(HandleToRec(band));
            }
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

class ControlScreen : public testing::Test {
protected:
    void SetUp() override {
        W9xInstall();
        Dx9DdiInstall();
        ASSERT_TRUE(Dx9BindGetD3D());
        m_dev = GrDeviceCreate(0, 0, nullptr);
        ASSERT_TRUE(m_dev);
        GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
        GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
        ASSERT_EQ(GrDeviceValidate(m_dev), 1u);
        GrDeviceSetDefault(m_dev);
        _wmkdir(L"Capture");
        FrSysStartCapture(m_dev);
        FrSysStart(m_dev, WIDTH, HEIGHT);
        s_notified.clear();
        Build();
    }
    void TearDown() override {
        FrameShutdown();
        if (m_dev)
            GrDeviceClose(m_dev);
        for (unsigned i = 0; i < m_renders; ++i)
            _wremove(Name(i).c_str());
        _wrmdir(L"Capture");
    }

    static std::wstring Name(unsigned index) {
        wchar_t name[32];
        swprintf(name, 32, L"Capture\\%08u.bmp", index);
        return name;
    }

    FrameId Control(FrameProc proc, unsigned style, FrameVec2 at, FrameVec2 size, uintptr_t param = 0) {
        const FrameId id = FrameCreate(m_dialog, style, 0, proc, param);
        FrameSetRect(id, at, size);
        return id;
    }

    void Build() {
        m_dialog = FrameCreate(0, 0, 0, DialogProc, 0);
        FrameSetRect(m_dialog, {40, 40}, {560, 440});
        m_title = Control(CtlTextProc, 0, {20, 400}, {300, 24});
        CtlTextSetText(m_title, L"Quillmoor controls");
        m_ok = Control(CtlBtnProc, CTL_STYLE_TABSTOP, {20, 340}, {120, 32});
        CtlBtnSetText(m_ok, L"_OK");
        m_check = Control(CtlBtnProc, CTL_STYLE_TABSTOP | CTL_BTN_STYLE_CHECK, {20, 290}, {160, 32});
        CtlBtnSetText(m_check, L"Sound");
        m_radio1 = Control(CtlBtnProc, CTL_STYLE_TABSTOP | CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP, {20, 240},
                           {160, 32});
        CtlBtnSetText(m_radio1, L"Low");
        m_radio2 = Control(CtlBtnProc, CTL_STYLE_TABSTOP | CTL_BTN_STYLE_RADIO, {20, 200}, {160, 32});
        CtlBtnSetText(m_radio2, L"High");
        m_link = Control(CtlTextBtnProc, 0, {20, 150}, {200, 24});
        CtlTextBtnSetText(m_link, L"Forgot the password?", 64);
        m_bar = Control(CtlScrollProc, 0, {260, 40}, {12, 300});
        const CtlScrollRange range = {0, 199};
        FrameSendMsg(m_bar, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
        FrameSendMsg(m_bar, CTL_SCROLL_MSG_SET_PAGE, (void*)(uintptr_t)100, nullptr);
        const CtlViewChild stripes = {0, StripesProc, 0};
        m_view = Control(CtlViewProc, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, {320, 40}, {200, 300}, (uintptr_t)&stripes);
    }

    // Renders with 50 ms ticks; the last render's capture.
    Shot Render(unsigned count = 2) {
        for (unsigned i = 0; i < count; ++i) {
            FrSysTick(50);
            EventRenderOut out = {};
            FrSysRender(&out);
            ++m_renders;
        }
        Shot shot;
        FILE* in = _wfopen(Name(m_renders - 1).c_str(), L"rb");
        EXPECT_NE(in, nullptr);
        if (!in)
            return shot;
        shot.file.resize(54 + WIDTH * HEIGHT * 3 + 1);
        shot.file.resize(fread(shot.file.data(), 1, shot.file.size(), in));
        fclose(in);
        EXPECT_EQ(shot.file.size(), 54u + WIDTH * HEIGHT * 3);
        return shot;
    }

    static FrameRect RectOf(FrameId id) { return FrameFromId(id)->m_rect.m_frame; }
    static FrameVec2 Centre(FrameId id) {
        const FrameRect r = RectOf(id);
        return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
    void ExpectAt(const Shot& shot, FrameVec2 p, uint32_t want, const char what[]) {
        const FrameVec2 root = FrameGetRootSize();
        const unsigned x = (unsigned)(p.x / root.x * WIDTH), y = HEIGHT - 1 - (unsigned)(p.y / root.y * HEIGHT);
        ASSERT_TRUE(x < WIDTH && y < HEIGHT) << what;
        const uint32_t got = shot.Pixel(x, y);
        EXPECT_TRUE(Near(got, want)) << what << " at (" << x << ", " << y << "): got " << Hex(got) << " want "
                                     << Hex(want);
    }

    // Input as the frame system's event handlers deliver it.
    static EventMouseData Mouse(FrameVec2 at, unsigned button, unsigned buttons) {
        const FrameVec2 root = FrameGetRootSize();
        return {button, 0, at.x / root.x, at.y / root.y, buttons, 0};
    }
    static void Click(FrameVec2 at) {
        FrameMouseOnMove(Mouse(at, 0, 0));
        FrameMouseOnDown(Mouse(at, 0, 1));
        FrameMouseOnUp(Mouse(at, 0, 0));
    }

    HGrDevice m_dev = nullptr;
    unsigned m_renders = 0;
    FrameId m_dialog = 0, m_title = 0, m_ok = 0, m_check = 0, m_radio1 = 0, m_radio2 = 0, m_link = 0, m_bar = 0,
            m_view = 0;
};

}  // namespace

TEST_F(ControlScreen, TheDialogShowsEveryControlInItsColours) {
    const Shot shot = Render(3);
    ASSERT_EQ(shot.file.size(), 54u + WIDTH * HEIGHT * 3);
    // A button's face fills its client rectangle (margins of 4) inset by one
    // unit; away from its caption it shows the plain colour.
    const FrameRect ok = RectOf(m_ok);
    ExpectAt(shot, {ok.x0 + 8, ok.y0 + 8}, 0x404040, "the button's face");
    ExpectAt(shot, {ok.x0 + 2, ok.y0 + 8}, DIALOG_BACKGROUND, "the button's margin");
    // The bar: arrows at both ends, the track, the thumb over the upper half.
    const FrameRect bar = RectOf(m_bar);
    const float x = (bar.x0 + bar.x1) / 2;
    ExpectAt(shot, {x, bar.y1 - 6}, 0x606060, "the near arrow");
    ExpectAt(shot, {x, bar.y0 + 6}, 0x606060, "the far arrow");
    // A 276 track, a page of 100 in 200: a thumb of 138 from 12 below the top.
    ExpectAt(shot, {x, bar.y1 - 12 - 69}, 0x808080, "the thumb");
    ExpectAt(shot, {x, bar.y1 - 12 - 138 - 60}, 0xC8C8C8, "the track");
    ExpectAt(shot, {(ok.x1 + RectOf(m_bar).x0) / 2, ok.y0 + 4}, DIALOG_BACKGROUND, "the dialog");
    // The view's bar came because the stripes are taller than the page.
    EXPECT_NE(FrameGetChild(m_view, CTL_VIEW_CHILD_VSCROLL), 0u);
    // The caption's glyphs: bright pixels in the button.
    const FrameVec2 root = FrameGetRootSize();
    unsigned bright = 0;
    for (unsigned y = HEIGHT - (unsigned)(ok.y1 / root.y * HEIGHT); y < HEIGHT - (unsigned)(ok.y0 / root.y * HEIGHT); ++y) {
        for (unsigned px = (unsigned)(ok.x0 / root.x * WIDTH); px < (unsigned)(ok.x1 / root.x * WIDTH); ++px)
            bright += (shot.Pixel(px, y) & 0x808080) == 0x808080;
    }
    EXPECT_GT(bright, 4u) << "the caption";

    // Input: a click checks the box, whose face turns blue; Tab walks on to
    // the radio button; a drag moves the thumb; the wheel scrolls the view.
    Click(Centre(m_check));
    FrameMouseOnMove(Mouse({root.x - 2, root.y - 2}, 0, 0));
    FrameSetFocus(m_check);
    FrameKeyOnDown({22, 0, 0});
    FrameKeyOnUp({22, 0, 0});
    EXPECT_EQ(FrameGetFocus(), m_radio1);
    const FrameVec2 thumb = {x, bar.y1 - 12 - 69};
    FrameMouseOnMove(Mouse(thumb, 0, 0));
    FrameMouseOnDown(Mouse(thumb, 0, 1));
    FrameMouseOnMove(Mouse({x, thumb.y - 69}, 0, 1));
    FrameMouseOnUp(Mouse({x, thumb.y - 69}, 0, 0));
    int position = 0;
    FrameSendMsg(m_bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
    EXPECT_EQ(position, 50);  // 69 units at 1.38 per unit
    FrameMouseOnWheel(Mouse(Centre(m_view), (unsigned)-120, 0));
    const Shot after = Render(8);
    EXPECT_EQ(CtlViewGetVertScroll(m_view).position, CTL_VIEW_SCROLL_STEP);
    const FrameRect check = RectOf(m_check);
    ExpectAt(after, {check.x1 - 8, check.y0 + 8}, CTL_BTN_FACE_DOWN & 0xFFFFFF, "the checked box's face");
    ExpectAt(after, {x, bar.y1 - 12 - 69}, 0xC8C8C8, "the track where the thumb was");
    ExpectAt(after, {x, bar.y1 - 12 - 69 - 69}, 0x808080, "the dragged thumb");
    // Notifications in order: the view's first layout, the box checked and
    // clicked, then the thumb's position.
    const std::vector<std::pair<FrameId, unsigned>> want = {
        {m_view, CTL_VIEW_NOTIFY_CONTENT_CHANGED},
        {m_check, CTL_BTN_NOTIFY_CHECKED}, {m_check, CTL_BTN_NOTIFY_CLICKED}, {m_bar, CTL_SCROLL_NOTIFY_POSITION}};
    EXPECT_EQ(s_notified, want);
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(ImageJudgeConvert(after.file, "bmp", CONTROLS_SCREEN_DIR "/controls-screen.png"));
    }
}
