// The pre-game scene drawn by the Direct3D 9 back-end in the game window
// under Wine and read back: the generated stage seen from the login view,
// turning slowly. The picture is kept beside this test as a PNG (by
// ImageMagick, when it is here).
#include <cmath>

#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/model/tests/mdltest.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"
#include "qm/ui/pregame/pgint.h"

namespace {

const uint32_t CLEAR = 0x111523;  // the scene's clear and fog colour

FrameId s_scene;

int QuietProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return FrameCallBaseProc(hdr, p1, p2);
}

// No sound, no downloads: every file the scene asks for is absent.
const PregameServices QUIET = {
    [](unsigned) {},
    [](unsigned, uint32_t) {},
    [](unsigned, const unsigned[], unsigned) {},
    [](unsigned) { return false; },
    [] {},
    [] { return (unsigned)UI_STATE_PREGAME; },
};

void Build() {
    PostProcInitCaps();
    PregameSetServices(&QUIET);
    const UiPregameScreens screens = {QuietProc, QuietProc, QuietProc, QuietProc};
    UiPregameSetScreens(&screens);
    const FrameId game = FrameCreate(0, FRAME_STYLE_FILL, 0, QuietProc, 0, L"Game");
    static const wchar_t s_account[] = L"account";
    s_scene = FrameCreate(game, FRAME_STYLE_FILL, 5, UiPregameProc, (uintptr_t)s_account);
}

void Close() {
    UiPregameSetScreens(nullptr);
    PregameSetServices(nullptr);
    PostProcShutdown();
    s_scene = 0;
}

class PregameScreen : public ScreenFixture {
protected:
    PregameScreen() : ScreenFixture(Build, Close) {}
    // The generated stage is the program's archive, opened before the window's context runs.
    void SetUp() override {
        ASSERT_TRUE(mdltest::DefaultArchive());
        ScreenFixture::SetUp();
    }

    float Yaw() {
        TestInContext in(m_live);
        return PregameGetScene()->m_yaw.m_current;
    }
    // The mirror shows the chain's full-size target whenever the device runs the chain.
    void ExpectMirror() {
        TestInContext in(m_live);
        EXPECT_EQ(PregameGetScene()->m_renderTarget, PostProcGetRenderTarget(3));
        if (PostProcIsEnabled()) {
            EXPECT_NE(PregameGetScene()->m_renderTarget, nullptr);
        }
    }
};

unsigned CountNear(const ScreenShot& shot, uint32_t colour) {
    unsigned n = 0;
    for (unsigned y = 0; y < shot.height; ++y) {
        for (unsigned x = 0; x < shot.width; ++x)
            n += ScreenTestNear(shot.Pixel(x, y), colour, 2);
    }
    return n;
}

}  // namespace

TEST_F(PregameScreen, TheStageTurnsSlowlyAtTheLogin) {
    Steps(20);  // the stage's models have faded in
    const ScreenShot first = Capture();
    ASSERT_TRUE(first.IsComplete());
    const float yaw = Yaw();
    EXPECT_GT(yaw, 0.0f);
    ExpectMirror();
    Steps(60);
    const ScreenShot later = Capture();
    ASSERT_TRUE(later.IsComplete());
    // About a hundredth of a radian a second.
    EXPECT_GT(Yaw() - yaw, 0.01f * 1.5f);
    EXPECT_LT(Yaw() - yaw, 0.01f * 6.0f);

    // The stage fills the window: little of it is the clear colour.
    const unsigned pixels = first.width * first.height;
    EXPECT_LT(CountNear(first, CLEAR), pixels / 4);
    // The floor below the middle is lit.
    EXPECT_FALSE(ScreenTestNear(first.Pixel(WIDTH / 2, HEIGHT - 20), CLEAR, 8));
    // Turning moves the stage across the window.
    unsigned changed = 0;
    for (unsigned y = 0; y < first.height; ++y) {
        for (unsigned x = 0; x < first.width; ++x)
            changed += !ScreenTestNear(first.Pixel(x, y), later.Pixel(x, y), 2);
    }
    EXPECT_GT(changed, 200u);
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(ImageJudgeConvert(first.file, "bmp", PREGAME_SCREEN_DIR "/pregame-screen.png"));
        EXPECT_TRUE(ImageJudgeConvert(later.file, "bmp", PREGAME_SCREEN_DIR "/pregame-screen-later.png"));
    }
}
