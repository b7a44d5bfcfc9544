// The loading screen on the recording device, driven by the download
// module's progress over a stand-in of the file client: the texts it shows,
// the bar, the fade, the frame-rate limit it holds, its backdrop and band.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/win32/core/exetime.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/tests/ctltest.h"
#include "qm/download/tests/dnfakecli.h"
#include "qm/download/download.h"
#include "qm/ui/loading/uiloading.h"
#include "base/os/win32/core/exetimetest.h"
#include "qm/download/dnfctest.h"
#include "qm/download/dnapitest.h"

namespace {

// --- the pieces by known answers

std::wstring Coded(unsigned id, const TextParam* params = nullptr) {
    // Coded forms are compared rather than readable texts, so a test depends only on the text id
    // and its parameters. A null list stands for a text without parameters.
    return TextEncodeParams(id, params);
}

// Only the phase, bytes and rate are set; the rest of the progress stays zero. Four slots are
// enough for the longest line used here: three numbers and the closing empty entry.
std::wstring StateLine(unsigned phase, unsigned bytes, unsigned rate) {
    DnTrackOut progress = {};
    progress.phase = phase;
    progress.bytes = bytes;
    progress.rate = rate;
    TextParam params[4];
    const unsigned id = UiLoadingStateText(progress, params);
    return Coded(id, params);
}

// Builds the expected text. The numbers are tagged 1, 2, 3 in the order given and a zeroed entry
// closes the list, so Text(682, {2, 5, 0}) carries 1:2, 2:5, 3:0 and the end.
std::wstring Text(unsigned id, std::vector<unsigned> numbers) {
    std::vector<TextParam> params;
    for (unsigned i = 0; i < numbers.size(); ++i)
        params.push_back({i + 1, numbers[i], nullptr});
    params.push_back({});
    return Coded(id, params.data());
}

// Bytes are cut down to KB: 1023999 / 1024 gives 999, while 1024000 gives 1000 and moves to text
// 682, which takes thousands and tenths (2500 KB becomes 2 and 5). The rate is rounded to the
// nearest KB instead; adding 512 to 0xFFFFFFFF in 32 bits would wrap and show 0 rather than
// 4194304.
TEST(UiLoadingText, StateLineBySizeRateAndPhase) {
    const struct {
        unsigned phase, bytes, rate;
        std::wstring expected;
    } cases[] = {
        {DN_PHASE_CONNECTING, 5000, 100, Text(680, {})},
        {DN_PHASE_DOWNLOADING, 1023999, 0, Text(681, {999, 0})},     // KB below 1000
        {DN_PHASE_DOWNLOADING, 1024000, 0, Text(682, {1, 0, 0})},    // 1000 KB: 1.0 thousand
        {DN_PHASE_DOWNLOADING, 2560000, 0, Text(682, {2, 5, 0})},    // 2500 KB
        {DN_PHASE_DOWNLOADING, 0, 511, Text(681, {0, 0})},           // the rate rounds to KB
        {DN_PHASE_DOWNLOADING, 0, 512, Text(681, {0, 1})},
        {DN_PHASE_DOWNLOADING, 0, 0xFFFFFFFF, Text(681, {0, 4194304})},  // no overflow at the top
        {DN_PHASE_EXPANDING, 0, 0, Text(683, {})},
        {DN_PHASE_LOADING, 0, 0, Text(684, {})},
        {DN_PHASE_FAILED, 0, 0, Text(685, {})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateLine(c.phase, c.bytes, c.rate), c.expected) << c.phase << " " << c.bytes << " " << c.rate;
}

TEST(UiLoadingText, FileCountUnknownShowsNothing) {
    DnTrackOut progress = {};
    TextParam params[2];
    progress.filesLeft = -1;
    EXPECT_EQ(UiLoadingFilesText(progress, params), 1u);
    // An unknown count gives text 1 with a list that ends at its first entry.
    EXPECT_EQ(params[0].kind, 0u);
    progress.filesLeft = 12;
    // The array is passed as a pointer, so it is filled before Coded reads it, in whatever order
    // the two arguments are evaluated.
    EXPECT_EQ(Coded(UiLoadingFilesText(progress, params), params), Text(686, {12}));
}

// Phase 1 has no text. The process ends with code 1 instead of showing a wrong line, so a phase
// added to the module needs its own case in the state text.
TEST(UiLoadingTextDeath, PhaseTheModuleNeverReports) {
    EXPECT_EXIT(StateLine(1, 0, 0), testing::ExitedWithCode(1), "No valid case for switch variable 'progress'");
}

TEST(UiLoadingBackdrop, RegionPicturesAndCaptureTextureSizes) {
    EXPECT_EQ(UiLoadingRegionArt(0), 134761u);
    EXPECT_EQ(UiLoadingRegionArt(1), 134767u);
    EXPECT_EQ(UiLoadingRegionArt(12), 205497u);
    // 26 is the last index in the table; from 27 on the picture of region 0 is returned.
    EXPECT_EQ(UiLoadingRegionArt(26), 369352u);
    EXPECT_EQ(UiLoadingRegionArt(27), 134761u);  // outside the table: the default
    EXPECT_EQ(UiLoadingRegionArt(0xFFFFFFFF), 134761u);
    // Each side goes up to a power of two but not past 1024: 640 becomes 1024, 480 becomes 512,
    // 1280 is held at 1024, and 512 stays as it is.
    const struct {
        unsigned w, h, tw, th;
    } sizes[] = {{640, 480, 1024, 512}, {1024, 768, 1024, 1024}, {1280, 1024, 1024, 1024}, {512, 256, 512, 256}};
    for (const auto& s : sizes) {
        const Coord2u dims = UiLoadingBackdropTextureSize(s.w, s.h);
        EXPECT_EQ(dims.x, s.tw) << s.w;
        EXPECT_EQ(dims.y, s.th) << s.h;
    }
}

// Each side piece is 384 wide. At 1024 the middle runs from 384 to 640, at 768 it has no width,
// and at 600 each side is cut to half, 300, with the inner u at 300/384. The band is 128 high
// although the frame is 700.
TEST(UiLoadingBand, SidesStretchedMiddleAndNarrowFrames) {
    const struct {
        float width;
        float xs[4];
        float inner;
    } cases[] = {
        {1024, {0, 384, 640, 1024}, 0.75f},
        {768, {0, 384, 384, 768}, 0.75f},
        {600, {0, 300, 300, 600}, 300.0f / 384},  // narrower than both sides: they meet, no middle
    };
    for (const auto& c : cases) {
        UiBand band;
        UiArtBottomBand({c.width, 700}, &band);
        const float us[4] = {1.0f / 1024, c.inner, c.inner, 0};
        for (unsigned i = 0; i < 4; ++i) {
            for (unsigned row = 0; row < 2; ++row) {
                // Vertices come in pairs, one pair to a column: the even index lies at y 0, the
                // odd one at y 128.
                const UiBandVertex& v = band.vertices[2 * i + row];
                EXPECT_FLOAT_EQ(v.x, c.xs[i]) << c.width << " " << i;
                EXPECT_FLOAT_EQ(v.u, us[i]) << c.width << " " << i;
                EXPECT_FLOAT_EQ(v.y, row ? 128.0f : 0.0f);
                EXPECT_FLOAT_EQ(v.v, row ? 255.0f / 256 : 1.0f / 256);
            }
        }
        const std::vector<uint16_t> indices(band.indices, band.indices + 18);
        // Three quads of two triangles each. Quad k joins columns k and k + 1 as 2k, 2k+2, 2k+3
        // and 2k, 2k+3, 2k+1.
        EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5}));
    }
}

// --- the screen

NetAddress g_server;
// The hook lambdas capture nothing, so what they report or count is kept at file scope and reset
// in SetUp before each test.
unsigned g_mapRenders;

// Runs the real screen and download module over a fake file client. Tests change m_fake or
// g_server, call Tick, and then read the child frames.
class UiLoadingTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The fake's object is in place before the client that works on it is installed.
        s_fake = &m_fake;
        DownloadTestSetFileCli(&FAKE_FILE_CLI);
        DownloadEnable(1);
        GrDeviceSetDefault(m_dev);
        g_server = {};
        g_mapRenders = 0;
        UiLoadingHooks hooks = {};
        hooks.missionGetNameTextId = [](unsigned mission) { return mission == 5 ? 4321u : 0u; };
        hooks.missionGetRegion = [](unsigned) { return 3u; };
        hooks.missionGetMapServer = [](NetAddress* address) {
            *address = g_server;
            // A zeroed address has family 0, which the hook reports as no server known.
            return g_server.family != 0;
        };
        hooks.mapIsCreated = [] { return true; };
        // The comma expression counts the call and then reports success.
        hooks.mapRender = [](unsigned, unsigned) { return ++g_mapRenders, true; };
        UiLoadingSetHooks(&hooks);
        // The screen's pace outlives it: the clock only moves on.
        s_clock += 1000;
        ExeTimeTestSetMs(s_clock);
    }
    // The order matters: the screen goes while its hooks are still set, and the fake is detached
    // last. In between, the module is updated once from a complete, zeroed fake, so that no
    // failure or byte count is carried into the next test.
    void TearDown() override {
        if (m_screen)
            FrameDestroy(m_screen);
        UiLoadingSetHooks(nullptr);
        m_fake.state = FILECLI_STATE_COMPLETE;
        m_fake.progress = {};
        DownloadProgressUpdate();
        DownloadEnable(0);
        DownloadTestSetFileCli(nullptr);
        s_fake = nullptr;
        ControlTest::TearDown();
    }
    // The three words are a local array, so their address is good only while FrameCreate runs.
    FrameId Open(uint32_t mission, uint32_t mapLoaded = 0, uint32_t hold = 0) {
        const uint32_t words[3] = {mission, mapLoaded, hold};
        m_screen = FrameCreate(0, FRAME_STYLE_FILL, 0, UiLoadingProc, (uintptr_t)words);
        return m_screen;
    }
    // A tick of the frame system past the texts' 100 ms pace.
    void Tick() {
        // The clock and the render step advance together by 150 ms; a Render alone leaves the
        // clock where it was.
        s_clock += 150;
        ExeTimeTestSetMs(s_clock);
        Render(150);
    }
    std::wstring Line(unsigned child) {
        TArray<wchar_t> coded;
        CtlTextGetCodedText(FrameGetChild(m_screen, child), &coded);
        // An empty line may have no characters to point at, so the pointer is used only when there
        // is a count.
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    unsigned BarValue() {
        return FrameAsk<unsigned>(FrameGetChild(m_screen, UI_LOADING_CHILD_BAR), CTL_PROGRESS_MSG_GET_CURRENT);
    }
    FakeFileCli m_fake;
    FrameId m_screen = 0;
    // Shared by all tests of the run, so time never goes back between two screens.
    static inline unsigned s_clock = 0x10000;
};

TEST_F(UiLoadingTest, ChildrenAndTheirFirstTexts) {
    Open(5);
    for (unsigned code : {UI_LOADING_CHILD_TOP, UI_LOADING_CHILD_SERVER, UI_LOADING_CHILD_BAR, UI_LOADING_CHILD_MISSION,
                          UI_LOADING_CHILD_STATE, UI_LOADING_CHILD_FILES, UI_LOADING_CHILD_BACKDROP,
                          UI_LOADING_CHILD_BAND})
        EXPECT_TRUE(FrameGetChild(m_screen, code)) << code;
    EXPECT_EQ(Line(UI_LOADING_CHILD_MISSION), Text(4321, {}));
    // No tick has run yet: the connecting text is there from creation.
    EXPECT_EQ(Line(UI_LOADING_CHILD_STATE), Text(680, {}));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_screen, UI_LOADING_CHILD_SERVER)));
}

TEST_F(UiLoadingTest, LoadingFilesAreRequestedAgain) {
    const unsigned loading[] = {7, 8, 9};
    DownloadTestSetManifest(1, loading, 3);
    Open(5);
    Tick();
    // The manifest is cleared before the first ASSERT, which could leave the test early and keep
    // these files loading for later tests.
    DownloadTestSetManifest(1, nullptr, 0);
    ASSERT_FALSE(m_fake.requests.empty());
    EXPECT_EQ(m_fake.requests.back(), (std::vector<unsigned>{7, 8, 9}));
}

TEST_F(UiLoadingTest, ProgressOfTheDownloadModuleReachesBarAndLines) {
    Open(5);
    // Downloading: the bytes since the screen began.
    m_fake.state = FILECLI_STATE_CONNECTED;
    // Four files with both indexes at 1 leave 3 in the files line.
    m_fake.progress.totalFileCount = 4;
    m_fake.progress.downloadIndex = 1;
    m_fake.progress.bloatIndex = 1;
    // 1024000 bytes are exactly 1000 KB, the first size shown as 1.0 thousand.
    m_fake.progress.totalBytes = 1024000;
    Tick();
    // One sample gives no rate yet.
    EXPECT_EQ(Line(UI_LOADING_CHILD_STATE), Text(682, {1, 0, 0}));
    EXPECT_EQ(Line(UI_LOADING_CHILD_FILES), Text(686, {3}));
    // Failure.
    m_fake.state = FILECLI_STATE_CONNECT_FAILURE;
    Tick();
    EXPECT_EQ(Line(UI_LOADING_CHILD_STATE), Text(685, {}));
    // Downloading switched off: all there.
    DownloadEnable(0);
    Tick();
    EXPECT_EQ(Line(UI_LOADING_CHILD_STATE), Text(684, {}));
    EXPECT_EQ(BarValue(), 100u);
}

TEST_F(UiLoadingTest, TextsKeepTheirPaceAndFadeEndsTheUpdates) {
    Open(5);
    DownloadEnable(0);
    Tick();
    EXPECT_EQ(Line(UI_LOADING_CHILD_STATE), Text(684, {}));
    // Within 100 ms of the last update nothing new is shown.
    m_fake.state = FILECLI_STATE_CONNECT_FAILURE;
    DownloadEnable(1);
    // The clock is not moved here, so no time has passed since the last update and the failure
    // stays unseen until the next Tick.
    Render(16);
    EXPECT_EQ(Line(UI_LOADING_CHILD_STATE), Text(684, {}));
    Tick();
    EXPECT_EQ(Line(UI_LOADING_CHILD_STATE), Text(685, {}));
    // Either change would show without the fade: downloading off gives text 684, and a known
    // address reveals the server line. Both must stay as they were.
    DownloadEnable(0);
    FrameSendMsg(m_screen, UI_LOADING_MSG_FADE, nullptr, nullptr);
    AddrFromString(&g_server, L"127.0.0.1", 10000);
    Tick();
    EXPECT_EQ(Line(UI_LOADING_CHILD_STATE), Text(685, {}));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_screen, UI_LOADING_CHILD_SERVER)));
    EXPECT_LT(FrameGetOpacity(m_screen), 1.0f);
}

TEST_F(UiLoadingTest, ServerAddressShownOnceKnown) {
    Open(5);
    const FrameId server = FrameGetChild(m_screen, UI_LOADING_CHILD_SERVER);
    Tick();
    EXPECT_FALSE(FrameIsShown(server));
    AddrFromString(&g_server, L"127.0.0.1", 10000);  // the port is left out
    Tick();
    EXPECT_TRUE(FrameIsShown(server));
    const TextParam params[2] = {{7, 0, L"127.0.0.1"}, {}};
    EXPECT_EQ(Line(UI_LOADING_CHILD_SERVER), Coded(8, params));
}

// Without the hold, switching downloading off fills the bar to 100; with it the bar stays at 0.
TEST_F(UiLoadingTest, HeldTrackingShowsNoProgressWhileDownloadingIsOff) {
    Open(5, 0, 1);
    DownloadEnable(0);
    Tick();
    EXPECT_EQ(BarValue(), 0u);
}

TEST_F(UiLoadingTest, EachModeGetsItsOwnFrameRateLimitBack) {
    // The two limits differ, so restoring one mode's value into the other would be noticed.
    GrDeviceSetModeMetric(m_dev, GR_MODE_FULLSCREEN, GR_METRIC_MAX_FPS, 30);
    GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_MAX_FPS, 45);
    Open(5);
    EXPECT_EQ(GrDeviceGetModeMetric(m_dev, GR_MODE_FULLSCREEN, GR_METRIC_MAX_FPS), 60);
    EXPECT_EQ(GrDeviceGetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_MAX_FPS), 60);
    FrameDestroy(m_screen);
    // Cleared so that TearDown does not destroy the screen a second time.
    m_screen = 0;
    EXPECT_EQ(GrDeviceGetModeMetric(m_dev, GR_MODE_FULLSCREEN, GR_METRIC_MAX_FPS), 30);
    EXPECT_EQ(GrDeviceGetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_MAX_FPS), 45);
}

// The frame is 1024 by 768 with y growing upwards, so y1 is a top edge. The bar runs from 102.4 to
// 921.6 with its top at 752, and the state line begins 4 below the bar.
TEST_F(UiLoadingTest, LayoutUnderTheTopEdge) {
    Open(5);
    Render(16);
    const FrameRect bar = RectOf(FrameGetChild(m_screen, UI_LOADING_CHILD_BAR));
    EXPECT_FLOAT_EQ(bar.x1 - bar.x0, 0.8f * 1024);
    EXPECT_FLOAT_EQ(bar.x0, 0.1f * 1024);
    EXPECT_FLOAT_EQ(bar.y1, 768 - 16);
    const FrameRect top = RectOf(FrameGetChild(m_screen, UI_LOADING_CHILD_TOP));
    EXPECT_FLOAT_EQ(top.y1, 768);
    EXPECT_NEAR(top.y1 - top.y0, 100, 0.01);
    const FrameRect state = RectOf(FrameGetChild(m_screen, UI_LOADING_CHILD_STATE));
    EXPECT_FLOAT_EQ(state.x0, bar.x0);
    EXPECT_FLOAT_EQ(state.y1, bar.y0 - 4);
}

TEST_F(UiLoadingTest, BackdropRendersTheLoadedMapOnlyWhenAsked) {
    // A device that can render the map into a texture.
    GrDeviceSetMode(m_dev, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_CAPS, UI_LOADING_CAP_RENDER);
    GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
    GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480);
    Open(5, 1);
    // The map is drawn while the screen is being created; no Tick is needed.
    EXPECT_EQ(g_mapRenders, 1u);
    FrameDestroy(m_screen);
    Open(UI_LOADING_MISSION_NO_RENDER, 1);  // never for this mission
    FrameDestroy(m_screen);
    Open(5, 0);
    // Still 1: the second screen was refused by its mission and the third by its map-loaded word
    // of 0.
    EXPECT_EQ(g_mapRenders, 1u);
}

using UiLoadingDeath = UiLoadingTest;

TEST_F(UiLoadingDeath, OneScreenAtATime) {
    Open(5);
    // The second Open runs in the death test's child process, so here m_screen is still the first
    // screen and TearDown destroys that one.
    EXPECT_EXIT(Open(6), testing::ExitedWithCode(1), "!count\\+\\+");
}

}  // namespace
