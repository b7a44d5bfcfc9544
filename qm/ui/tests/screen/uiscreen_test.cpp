// The game UI on the Direct3D 9 device under Wine: UiStart with the stored
// settings and, when the device refuses every mode, each fallback mode in
// turn; the root frame's per-frame services; the screens on the
// notifications, checked by the state query and by the picture, which is
// kept beside this test as PNGs (by ImageMagick, when it is here).
#include <gtest/gtest.h>

#include <direct.h>

#include <string>
#include <tuple>

#include "engine/frame/frmdrawi.h"
#include "engine/frame/tests/imagejudge.h"
#include "engine/frame/tests/screenshot.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/ui.h"
#include "qm/ui/uigame.h"
#include "qm/ui/uimsgbox.h"
#include "testpaths.h"

namespace {

const unsigned WIDTH = 640, HEIGHT = 480;
const int TOLERANCE = 6;

unsigned g_frameServices;
std::vector<std::pair<unsigned, unsigned>> g_alerts;

class UiScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        W9xInstall();
        Dx9DdiInstall();
        ASSERT_TRUE(Dx9BindGetD3D());
        UiHooks hooks = UiTestHooks();
        hooks.downloadUpdate = [] { ++g_frameServices; };
        hooks.alertShow = [](unsigned text, unsigned url) { g_alerts.push_back({text, url}); };
        UiSetHooks(&hooks);
        g_frameServices = 0;
        g_alerts.clear();
        ParamSetFlag(PARAM_FLAG_WINDOWED, 1);
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_X, WIDTH);
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_Y, HEIGHT);
        PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, 0);  // a window, not the whole screen
        _wmkdir(L"Capture");
        // UiStart makes its own context and starts the frame system on the
        // device; the fixture's are given back until the end.
        UiContextDestroy();
        FrameCoreStop();
    }
    void TearDown() override {
        for (unsigned i = 0; i < m_renders; ++i)
            _wremove(ScreenTestCaptureName(i).c_str());
        _wrmdir(L"Capture");
        ParamSetFlag(PARAM_FLAG_WINDOWED, 0);
        FrameCoreStart(1024, 768);
        UiContextCreate();
        UiTest::TearDown();
    }
    ScreenShot Render(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            FrSysTick(100);
            EventRenderOut out = {};
            FrSysRender(&out);
            ++m_renders;
        }
        return ScreenTestReadCapture(m_renders - 1, WIDTH, HEIGHT);
    }
    void Keep(const ScreenShot& shot, const char name[]) {
        if (ImageJudgeAvailable()) {
            EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", (std::string(UI_SCREEN_DIR) + "/" + name).c_str()));
        }
    }
    FrameId Game() const { return FrameFindByName(FrameFindByName(0, L"Root"), L"Game"); }
    unsigned m_renders = 0;
};

TEST_F(UiScreenTest, EveryModeRefusedTriesEachFallbackThenAlerts) {
    Dx9Proxy::WrapD3D(Dx9BindGetD3D());
    Dx9Proxy::Reset();
    Dx9Proxy::Fail(Dx9Proxy::CREATE_DEVICE, D3DERR_NOTAVAILABLE, 100);
    UiStartInfo info = {};
    EXPECT_EQ(UiStart(&info), 0);
    // The windowed mode, then 1024 x 768 x 32 and x 16, 800 x 600 x 32 and x 16, 640 x 480 x 16.
    EXPECT_GE(Dx9Proxy::Calls(Dx9Proxy::CREATE_DEVICE), 6u);
    EXPECT_EQ(g_alerts, (std::vector<std::pair<unsigned, unsigned>>{{59, 1}}));
    Dx9Proxy::Reset();
    Dx9Proxy::UnwrapAll();
    UiContextDestroy();
}

TEST_F(UiScreenTest, StartsWithTheStoredSettingsAndSwitchesScreens) {
    UiStartInfo info = {};
    wcscpy(info.email, L"player@example.org");
    info.volMusic = 30;
    info.volUi = 80;
    info.soundEax = 1;
    ASSERT_EQ(UiStart(&info), 1);
    // The stored sound settings reached the sound system.
    EXPECT_NEAR(SndGetTypeVolume(SND_TYPE_MUSIC), 0.3f, 0.005f);  // kept in hundredths of a decibel
    EXPECT_NEAR(SndGetTypeVolume(SND_TYPE_UI), 0.8f, 0.005f);
    EXPECT_EQ(SndGetEaxEnabled(), 1u);
    EXPECT_EQ(SndGetWindow(), GrDeviceGetWindow(nullptr));
    EXPECT_TRUE(g_alerts.empty());
    EXPECT_EQ(GrDeviceGetMode(nullptr), GR_MODE_WINDOWED);
    EXPECT_EQ(GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), (int)WIDTH);
    EXPECT_EQ(GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT), (int)HEIGHT);
    EXPECT_GE(UiLanguageGet(UI_LANGUAGE_TEXT), 0);

    // The window's size reaches the frame system as window events, which this
    // test has none of.
    FrSysWindowSize(WIDTH, HEIGHT);
    // The window's size reaches the frame system as window events, which this
    // test has none of.
    FrSysWindowSize(WIDTH, HEIGHT);
    FrSysStartCapture(nullptr);
    UiRootCreate();
    ASSERT_TRUE(Game());
    EXPECT_EQ(std::wstring(UiGameGetTitleText()), L"player@example.org");
    ScreenShot shot = Render(3);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_PREGAME_LOGIN);
    EXPECT_GE(g_frameServices, 3u);  // the root runs them while no game view exists
    EXPECT_TRUE(ScreenTestNear(shot.Pixel(WIDTH / 2, HEIGHT / 2), 0x183050, TOLERANCE))
        << ScreenTestHex(shot.Pixel(WIDTH / 2, HEIGHT / 2));
    Keep(shot, "uiroot-pregame.png");

    // A failed request: the error box over the pregame.
    UiGameSendRequest(Game(), UiGameRequestByMission(5), 0);
    UiConnectionResult result = {};
    result.code = 58;
    FrameBroadcast(UI_MSG_CONNECTION_RESULT, &result, 0);
    shot = Render(3);
    EXPECT_TRUE(FrameGetChild(Game(), UI_GAME_CHILD_ERROR));
    EXPECT_FALSE(ScreenTestNear(shot.Pixel(WIDTH / 2, HEIGHT / 2), 0x183050, TOLERANCE))  // the box covers it
        << ScreenTestHex(shot.Pixel(WIDTH / 2, HEIGHT / 2));
    // Its frame: without the art in this archive, the stand-in border all round
    // (sampled a few pixels out from the box's rectangle, in the window's pixels).
    const uint32_t BORDER = 0x687890;
    const struct FrameRect box = FrameFromId(FrameGetChild(FrameGetChild(Game(), UI_GAME_CHILD_ERROR), 0))->m_rect.m_frame;
    const float scale = WIDTH / FrameGetRootSize().x;
    const unsigned x0 = (unsigned)(box.x0 * scale), x1 = (unsigned)(box.x1 * scale), midX = (x0 + x1) / 2;
    const unsigned top = HEIGHT - (unsigned)(box.y1 * scale), bottom = HEIGHT - (unsigned)(box.y0 * scale);
    const unsigned midY = (top + bottom) / 2;
    for (const auto& [x, y, side] : {std::tuple{midX, top - 8, "top"}, std::tuple{midX, bottom + 2, "bottom"},
                                     std::tuple{x0 - 1, midY, "left"}, std::tuple{x1 + 1, midY, "right"}})
        EXPECT_TRUE(ScreenTestNear(shot.Pixel(x, y), BORDER, TOLERANCE)) << side << " " << ScreenTestHex(shot.Pixel(x, y));
    Keep(shot, "uiroot-errorbox.png");

    // Loading, then the game view takes the per-frame services over.
    uint32_t words[3] = {1, 2, 3};
    FrameBroadcast(UI_MSG_LOADING_BEGINS, words, 0);
    Render(1);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_LOADING);
    FrameBroadcast(UI_MSG_AGENT_INIT_REPORTING, nullptr, 0);
    const unsigned before = g_frameServices;
    shot = Render(3);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_GAME);
    EXPECT_EQ(g_frameServices, before);
    EXPECT_TRUE(ScreenTestNear(shot.Pixel(WIDTH / 2, HEIGHT / 2), 0x202830, TOLERANCE))
        << ScreenTestHex(shot.Pixel(WIDTH / 2, HEIGHT / 2));
    Keep(shot, "uiroot-gameview.png");
    uint32_t exit[2] = {1, 1};
    FrameBroadcast(UI_MSG_EXIT_REQUEST, exit, 0);
    Render(2);
    EXPECT_EQ(UiGetState(), (unsigned)UI_STATE_GAME_LEAVING);
    EXPECT_GE(g_frameServices, before + 2);  // back with the root

    FrameDestroy(FrameFindByName(0, L"Root"));
    UiShutdown();
    EXPECT_EQ(SndGetWindow(), nullptr);
}

}  // namespace
