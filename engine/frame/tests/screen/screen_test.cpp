// The test screen drawn by the Direct3D 9 back-end under Wine, read back
// through the capture of the render pass and checked pixel by pixel; the
// picture is kept beside this test as a PNG (by ImageMagick, when it is here).
#include <gtest/gtest.h>

#include <direct.h>
#include <io.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/event/evttest.h"
#include "engine/frame/frmint.h"
#include "engine/frame/tests/gamewindow.h"
#include "engine/frame/tests/imagejudge.h"
#include "engine/frame/tests/screenshot.h"
#include "engine/frame/tests/testscreen.h"
#include "testpaths.h"

namespace {

const unsigned WIDTH = 640;
const unsigned HEIGHT = 480;
const int TOLERANCE = 3;  // per channel

using Shot = ScreenShot;

// Root units to the captured pixel, y from the top: the capture takes the
// whole back buffer, whatever its size, into 640 x 480.
void ToPixel(FrameVec2 p, unsigned* x, unsigned* y) {
    const FrameVec2 root = FrameGetRootSize();
    *x = (unsigned)(p.x / root.x * WIDTH);
    *y = HEIGHT - 1 - (unsigned)(p.y / root.y * HEIGHT);
}

FrameRect RectOf(FrameId id) {
    return FrameFromId(id)->m_rect.m_frame;
}

FrameVec2 Centre(FrameId id) {
    const FrameRect r = RectOf(id);
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

uint32_t Scale(uint32_t rgb, float f) {
    uint32_t out = 0;
    for (unsigned shift : {16u, 8u, 0u})
        out |= (uint32_t)std::lround((float)(rgb >> shift & 255) * f) << shift;
    return out;
}

bool Near(uint32_t a, uint32_t b) {
    return ScreenTestNear(a, b, TOLERANCE);
}

// The root's size in units as the rule for small screens gives it: the
// smaller shrink factor of 792 x 536 onto the screen stretches both sides.
FrameVec2 ExpectedRoot() {
    const float shrink = std::fmin((float)HEIGHT / 536, (float)WIDTH / 792);
    return {WIDTH / shrink, HEIGHT / shrink};
}

FrameRect At(FrameVec2 offset, FrameVec2 size) {
    return {offset.x, offset.y, offset.x + size.x, offset.y + size.y};
}

// The captured pixels whose centres a rectangle of root units covers: x from
// the left, y from the top, both ends inside.
struct Pixels {
    int x0, y0, x1, y1;
};
Pixels PixelsOf(const FrameRect& r) {
    const FrameVec2 root = ExpectedRoot();
    const float kx = WIDTH / root.x, ky = HEIGHT / root.y;
    return {(int)std::ceil(r.x0 * kx - 0.5f), (int)std::floor(HEIGHT - 0.5f - r.y1 * ky) + 1,
            (int)std::ceil(r.x1 * kx - 0.5f) - 1, (int)std::floor(HEIGHT - 0.5f - r.y0 * ky)};
}

class FrameScreen : public testing::Test {
protected:
    void SetUp() override {
        m_dev = ScreenTestCreateDevice(WIDTH, HEIGHT);
        ASSERT_TRUE(m_dev);
        _wmkdir(L"Capture");
    }
    void TearDown() override {
        TestScreenDestroy(&m_screen);
        FrameShutdown();
        if (m_dev)
            GrDeviceClose(m_dev);
        for (unsigned i = 0; i < m_renders; ++i)
            _wremove(ScreenTestCaptureName(i).c_str());
        _wrmdir(L"Capture");
        _wremove(g_testScreenArt);
    }

    // Renders with 100 ms ticks; the last render's capture.
    Shot Render(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            FrSysTick(100);
            EventRenderOut out = {};
            FrSysRender(&out);
            ++m_renders;
        }
        return ScreenTestReadCapture(m_renders - 1, WIDTH, HEIGHT);
    }

    // Half a second of the test screen: the dimmer has risen, the fade is under way.
    Shot DrawTestScreen() {
        FrSysStartCapture(m_dev);
        FrSysStart(m_dev, WIDTH, HEIGHT);
        TestScreenCreate(&m_screen);
        return Render(5);
    }

    void ExpectAt(const Shot& shot, FrameVec2 point, uint32_t want, const char what[]) {
        unsigned x, y;
        ToPixel(point, &x, &y);
        ASSERT_TRUE(x < WIDTH && y < HEIGHT) << what;
        const uint32_t got = shot.Pixel(x, y);
        EXPECT_TRUE(Near(got, want)) << what << " at (" << x << ", " << y << "): got " << ScreenTestHex(got) << " want "
                                     << ScreenTestHex(want);
    }

    // From (x, y) step by step to the first pixel that is near the colour
    // (or, with match false, is not): where an edge of a picture lies.
    void ExpectEdge(const Shot& shot, int x, int y, int dx, int dy, uint32_t colour, bool match, int want,
                    const char what[]) {
        int got = -1;
        for (; x >= 0 && y >= 0 && x < (int)WIDTH && y < (int)HEIGHT; x += dx, y += dy) {
            if (Near(shot.Pixel(x, y), colour) == match) {
                got = dx ? x : y;
                break;
            }
        }
        EXPECT_NEAR(got, want, 1) << what;
    }

    HGrDevice m_dev = nullptr;
    TestScreen m_screen = {};
    unsigned m_renders = 0;
};

}  // namespace

TEST_F(FrameScreen, TheTestScreenReadsBackAsDrawn) {
    const Shot shot = DrawTestScreen();
    ASSERT_TRUE(shot.IsComplete());

    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", (std::string(FRAME_SCREEN_DIR) + "/frame-screen.png").c_str()));
    }

    // Behind the modal dialog everything is dimmed to 0.8 after 0.25 s.
    const float dim = (255.0f - 51) / 255;
    const FrameRect panel = RectOf(m_screen.panel);
    ExpectAt(shot, {(panel.x0 + panel.x1) / 2, panel.y0 + 80}, Scale(0x302820, dim), "the border's dark centre");
    const FrameRect label = RectOf(m_screen.label);
    ExpectAt(shot, {label.x0 + 8, label.y0 + 8}, Scale(0x40A0FF, dim), "the image-list image");
    const float opacity = FrameGetOpacity(m_screen.fading);
    EXPECT_GT(opacity, 0.2f);
    EXPECT_LT(opacity, 1.0f);
    // Its black fill and red quad, each at its alpha, over the border's centre.
    const float a = std::lround(opacity * 255) / 255.0f;
    const float under = (1 - a) * (1 - a);
    const uint32_t fading = (uint32_t)std::lround((255 * a + 0x30 * under) * dim) << 16 |
                            (uint32_t)std::lround(0x28 * under * dim) << 8 | (uint32_t)std::lround(0x20 * under * dim);
    ExpectAt(shot, Centre(m_screen.fading), fading, "the fading frame");
    ExpectAt(shot, {2, 2}, Scale(TEST_SCREEN_BACKGROUND, dim), "the background");
    // The label's text: light grey to white glyph pixels right of the image.
    unsigned x0, y0, x1, y1, bright = 0;
    ToPixel({label.x0 + 20, label.y0}, &x0, &y0);
    ToPixel({label.x1, label.y1}, &x1, &y1);
    for (unsigned y = y1; y <= y0 && y < HEIGHT; ++y) {
        for (unsigned x = x0; x < x1 && x < WIDTH; ++x)
            bright += (shot.Pixel(x, y) & 0x808080) == 0x808080;
    }
    EXPECT_GT(bright, 20u) << "the label's text";
    const FrameRect dialog = RectOf(m_screen.dialog);
    ExpectAt(shot, {dialog.x0 + 40, dialog.y0 + 24}, 0x302820, "the dialog's art, not dimmed");
    ExpectAt(shot, {dialog.x1 - 4, dialog.y1 - 4}, 0x000000, "the dialog's fill");
}

// Where the pictures lie, from the rectangles the frames asked for and the
// root's size for this screen, found in the capture by their edges.
TEST_F(FrameScreen, FramesAreDrawnWhereTheirRectanglesSay) {
    const Shot shot = DrawTestScreen();
    ASSERT_TRUE(shot.IsComplete());

    const FrameVec2 root = ExpectedRoot();
    EXPECT_NEAR(root.x, 792, 0.01);
    EXPECT_NEAR(root.y, 594, 0.01);
    EXPECT_NEAR(FrameGetRootSize().x, root.x, 0.01);
    EXPECT_NEAR(FrameGetRootSize().y, root.y, 0.01);
    const float dim = (255.0f - 51) / 255;
    const uint32_t background = Scale(TEST_SCREEN_BACKGROUND, dim);

    // The background's fill, dimmed, covers the whole screen.
    for (unsigned x : {0u, WIDTH / 2, WIDTH - 1}) {
        for (unsigned y : {0u, HEIGHT - 1}) {
            const uint32_t got = shot.Pixel(x, y);
            EXPECT_TRUE(Near(got, background))
                << "the background at (" << x << ", " << y << "): got " << ScreenTestHex(got);
        }
    }

    // The panel's border art starts where the background stops.
    const FrameRect panelUnits = At(TEST_SCREEN_PANEL_AT, TEST_SCREEN_PANEL_SIZE);
    const Pixels panel = PixelsOf(panelUnits);
    // 40 units at 640 / 792 pixels each is 32.3: the first pixel centre in is
    // 32; the upper edge 360 units up lies 189.1 pixels from the top.
    EXPECT_EQ(panel.x0, 32);
    EXPECT_EQ(panel.y0, 189);
    ExpectEdge(shot, 0, panel.y1 - 12, 1, 0, background, false, panel.x0, "the panel's left edge");
    ExpectEdge(shot, WIDTH - 1, panel.y1 - 12, -1, 0, background, false, panel.x1, "the panel's right edge");
    ExpectEdge(shot, panel.x0 + 12, 0, 0, 1, background, false, panel.y0, "the panel's upper edge");
    ExpectEdge(shot, panel.x0 + 12, HEIGHT - 1, 0, -1, background, false, panel.y1, "the panel's lower edge");

    // A modal popup is centred on the root, whatever place it asked for: its
    // black fill, not dimmed, over the background and the panel.
    const FrameVec2 size = TEST_SCREEN_DIALOG_SIZE;
    const Pixels dialog = PixelsOf(At({(root.x - size.x) / 2, (root.y - size.y) / 2}, size));
    const int across = (dialog.x0 + dialog.x1) / 2;
    ExpectEdge(shot, 0, dialog.y0 + 4, 1, 0, 0x000000, true, dialog.x0, "the dialog's left edge");
    ExpectEdge(shot, WIDTH - 1, dialog.y0 + 4, -1, 0, 0x000000, true, dialog.x1, "the dialog's right edge");
    ExpectEdge(shot, across, 0, 0, 1, 0x000000, true, dialog.y0, "the dialog's upper edge");
    ExpectEdge(shot, across, panel.y1 - 12, 0, -1, 0x000000, true, dialog.y1, "the dialog's lower edge");

    // The fading frame's red quad, at its place in the panel.
    const Pixels red = PixelsOf(At({panelUnits.x0 + TEST_SCREEN_FADING_AT.x, panelUnits.y0 + TEST_SCREEN_FADING_AT.y},
                                   TEST_SCREEN_FADING_SIZE));
    const int middle = (red.y0 + red.y1) / 2, centre = (red.x0 + red.x1) / 2;
    const uint32_t quad = shot.Pixel(centre, middle);
    EXPECT_GT(quad >> 16 & 255, 4 * (quad >> 8 & 255)) << "the quad is red: " << ScreenTestHex(quad);
    ExpectEdge(shot, panel.x0 + 8, middle, 1, 0, quad, true, red.x0, "the red quad's left edge");
    ExpectEdge(shot, panel.x1 - 8, middle, -1, 0, quad, true, red.x1, "the red quad's right edge");
    ExpectEdge(shot, centre, red.y0 - 12, 0, 1, quad, true, red.y0, "the red quad's upper edge");
    ExpectEdge(shot, centre, panel.y1 - 8, 0, -1, quad, true, red.y1, "the red quad's lower edge");
}

// The built-in arrow drawn as a model over everything, its hot spot at the
// mouse: white inside the arrow below and right of it, nothing left of it.
TEST_F(FrameScreen, TheSoftwareCursorPointsAtTheMouse) {
    FrSysStartCapture(m_dev);
    FrSysStart(m_dev, WIDTH, HEIGHT);
    TestScreenCreate(&m_screen);
    FrameCursorUseSoftware();
    FrameCursorOnMouseMove(0.5f, 0.5f);
    const Shot shown = Render(5);
    ASSERT_TRUE(shown.IsComplete());
    const FrameVec2 root = FrameGetRootSize();
    const FrameVec2 mouse = {root.x / 2, root.y / 2};
    // One image pixel is one pixel size of root units; y of the image grows downward.
    const float px = FrameGetPixelSize();
    const FrameVec2 inside = {mouse.x + 4.5f * px, mouse.y - 12.5f * px};
    const FrameVec2 outside = {mouse.x - 6 * px, mouse.y + 6 * px};
    ExpectAt(shown, inside, 0xFFFFFF, "inside the arrow");
    unsigned x, y;
    ToPixel(outside, &x, &y);
    EXPECT_FALSE(Near(shown.Pixel(x, y), 0xFFFFFF)) << "beside the arrow: " << ScreenTestHex(shown.Pixel(x, y));
    // Moved, the arrow goes with the mouse.
    FrameCursorOnMouseMove(0.25f, 0.5f);
    const Shot moved = Render(1);
    ToPixel(inside, &x, &y);
    EXPECT_FALSE(Near(moved.Pixel(x, y), 0xFFFFFF)) << "where the arrow was: " << ScreenTestHex(moved.Pixel(x, y));
    ExpectAt(moved, {inside.x - root.x / 4, inside.y}, 0xFFFFFF, "inside the moved arrow");
    // Hidden, it is not drawn.
    FrameShowCursor(false);
    const Shot hidden = Render(1);
    ToPixel({inside.x - root.x / 4, inside.y}, &x, &y);
    EXPECT_FALSE(Near(hidden.Pixel(x, y), 0xFFFFFF)) << "the hidden arrow: " << ScreenTestHex(hidden.Pixel(x, y));
    FrameShowCursor(true);
}

namespace {

// A run of real input, recorded and played back: the input is posted to a
// game window of the screen's size, whose messages become events at each
// step; the steps take times of the test's own, so every frame's elapsed
// time, and with it the fade and the caret, is the same in both runs.
const unsigned STEP_MS = 50;

HGrDevice s_replayDevice;
TestScreen* s_replayScreen;
FrameId s_target;          // a frame inside the dialog that counts what it is given
unsigned s_hits;           // presses that reached it: its colour shows them
unsigned s_replayRenders;  // renders so far in the running context
std::vector<std::string> s_received;

int TargetProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    char line[96] = {};
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        static const uint32_t colours[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFF00};
        const FrameMsgBuildContent& msg = *(const FrameMsgBuildContent*)p1;
        if (msg.invalidLayers & 1u << 3)
            FrameAddColorRect(hdr->frameId, msg.frame, colours[s_hits % 5], 0xFFFFFFFF, 3);
        break;
    }
    case FRAME_MSG_KEY_DOWN:
    case FRAME_MSG_KEY_UP:
    case FRAME_MSG_CHAR:
        snprintf(line, sizeof(line), "%u: msg %u key %u", s_replayRenders, hdr->msgId, ((FrameMsgKey*)p1)->key);
        break;
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_UP:
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse* m = (const FrameMsgMouse*)p1;
        snprintf(line, sizeof(line), "%u: msg %u at %.2f %.2f", s_replayRenders, hdr->msgId, m->x, m->y);
        break;
    }
    default: break;
    }
    if (line[0])
        s_received.push_back(line);
    if (hdr->msgId == FRAME_MSG_KEY_DOWN || hdr->msgId == FRAME_MSG_MOUSE_DOWN) {
        ++s_hits;
        FrameInvalidateContent(hdr->frameId);
    }
    return TestScreenProc(hdr, p1, p2);
}

void CountRender(const EventHdr*, const void*) {
    ++s_replayRenders;
}

void CloseScreen(const EventHdr*, const void*) {
    TestScreenDestroy(s_replayScreen);
    FrameShutdown();
}

// The test screen with the target in its dialog; a playback captures by
// itself, as a Capture folder is there.
void StartScreen(const EventHdr*, const void*) {
    s_hits = 0;
    s_replayRenders = 0;
    if (!EventContextIsPlayback())
        FrSysStartCapture(s_replayDevice);
    FrameInit(s_replayDevice);
    EventRegisterHandler(EVENT_RENDER, CountRender, 0);
    EventRegisterHandler(EVENT_CLOSE, CloseScreen, 0);
    TestScreenCreate(s_replayScreen);
    s_target = FrameCreate(s_replayScreen->dialog, 0, 0, TargetProc, 0);
    FrameSetRect(s_target, {100, 40}, {120, 80});
    FrameSetFocus(s_target);
}

class FrameReplay : public FrameScreen {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_TRUE(GetTempPathW(MAX_PATH, temp));
        ASSERT_TRUE(_wgetcwd(m_home, MAX_PATH));
        swprintf(m_folder, MAX_PATH, L"%lsqm_frame_replay_%lu", temp, GetCurrentProcessId());
        ASSERT_EQ(_wmkdir(m_folder), 0);
        ASSERT_EQ(_wchdir(m_folder), 0);
        TestGameWindowDropQuit();
        FrameScreen::SetUp();
        s_replayDevice = m_dev;
        s_replayScreen = &m_screen;
        s_received.clear();
        EventTestSetManualScheduler(true);
        EventTestReset();
    }
    void TearDown() override {
        m_window.Close();
        EventTestReset();
        EventTestSetManualScheduler(false);
        TakeCaptures();
        _wremove(RECORD);
        FrameScreen::TearDown();
        _wchdir(m_home);
        EXPECT_EQ(_wrmdir(m_folder), 0) << "the working folder is left behind";
    }

    // The captures written so far, removed from the folder.
    std::vector<std::vector<uint8_t>> TakeCaptures() {
        std::vector<std::vector<uint8_t>> shots;
        for (;;) {
            const std::wstring name = ScreenTestCaptureName((unsigned)shots.size());
            if (_waccess(name.c_str(), 0) != 0)
                return shots;
            shots.push_back(ScreenTestReadCapture((unsigned)shots.size(), WIDTH, HEIGHT).file);
            _wremove(name.c_str());
        }
    }

    bool Step(EventContext* context) { return TestGameWindowStep(context, STEP_MS); }

    TestGameWindow m_window{WIDTH, HEIGHT};
    static constexpr const wchar_t* RECORD = L"qm_frame_replay.rec";
    wchar_t m_home[MAX_PATH] = {};
    wchar_t m_folder[MAX_PATH] = {};
};

}  // namespace

TEST_F(FrameReplay, APlaybackCapturesWhatTheRecordingCaptured) {
    ASSERT_NE(m_window.Open(), nullptr);
    EventContextParams params = {};
    params.flags = EVENT_CONTEXT_INTERACTIVE;
    params.startHandler = StartScreen;
    params.recordFile = RECORD;
    EventContext* live = EventContextInit(params);
    ASSERT_NE(live, nullptr);
    m_window.Attach(live);
    for (unsigned i = 0; i < 3; ++i)
        ASSERT_TRUE(Step(live));
    ASSERT_NE(s_target, 0u);
    FrameVec2 at;
    {
        TestInContext in(live);
        at = Centre(s_target);
    }

    // A click on the target, a key, then a click beside it, a step apart.
    m_window.MoveTo(at);
    m_window.Press(at);
    ASSERT_TRUE(Step(live));
    m_window.Release(at);
    ASSERT_TRUE(Step(live));
    m_window.KeyDown('A');  // the pump translates it to a character too
    ASSERT_TRUE(Step(live));
    m_window.KeyUp('A');
    for (unsigned i = 0; i < 3; ++i)
        ASSERT_TRUE(Step(live));
    m_window.Press(at);
    m_window.Release(at);
    ASSERT_TRUE(Step(live));
    ASSERT_TRUE(Step(live));
    live->queue.Push(EVENT_CLOSE, 0, nullptr);
    unsigned steps = 0;
    while (Step(live))
        ASSERT_LT(++steps, 8u) << "the recording does not end";
    m_window.Close();
    EXPECT_EQ(s_hits, 3u) << "the presses that reached the target";
    const std::vector<std::string> received = s_received;
    const std::vector<std::vector<uint8_t>> recorded = TakeCaptures();
    ASSERT_GE(recorded.size(), 9u);
    EventTestReset();  // the interactive context's end quit the system

    s_received.clear();
    EventContext* playback = EventContextCreatePlayback(StartScreen, RECORD);
    ASSERT_NE(playback, nullptr);
    steps = 0;
    while (Step(playback))
        ASSERT_LT(++steps, 100u) << "the playback does not end";
    EXPECT_EQ(s_hits, 3u);
    EXPECT_EQ(s_received, received);
    const std::vector<std::vector<uint8_t>> played = TakeCaptures();
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].size(), 54u + WIDTH * HEIGHT * 3) << "capture " << i;
        EXPECT_TRUE(played[i] == recorded[i]) << "capture " << i << " differs";
    }
    // The clicks show: the target's colour changed between the first and last captures.
    EXPECT_FALSE(recorded.front() == recorded.back());
}
