// The pre-game scene drawn by the Direct3D 9 back-end in the game window
// under Wine and read back: the generated stage seen from the login view,
// turning slowly, and a selected character at character select. The pictures
// are kept beside this test as PNGs (by ImageMagick, when it is here).
#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/model/tests/mdltest.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/pregame/pgint.h"
#include "qm/ui/pregame/pgscenetest.h"
#include "qm/ui/pregame/tests/pgentry.h"
#include "qm/ui/pregame/tests/screen/pgscreen.h"
#include "testpaths.h"

namespace {

const uint32_t CLEAR = 0x111523;  // the scene's clear and fog colour

FrameId s_scene;

// The scene in the game window, at the login or at character select.
void BuildScene(bool login) {
    PostProcInitCaps();
    PregameSetServices(&PG_SCREEN_QUIET);
    const UiPregameScreens screens = {PgScreenQuietProc, PgScreenQuietProc, PgScreenQuietProc, PgScreenQuietProc};
    UiPregameSetScreens(&screens);
    const FrameId game = FrameCreate(0, FRAME_STYLE_FILL, 0, PgScreenQuietProc, 0, L"Game");
    static const wchar_t s_account[] = L"account";
    s_scene = FrameCreate(game, FRAME_STYLE_FILL, 5, UiPregameProc, login ? (uintptr_t)s_account : 0);
}

void BuildLogin() {
    BuildScene(true);
}

// One character, selected: it stands at the anchor facing the camera, the marker above its head.
void BuildSelect() {
    BuildScene(false);
    static const NetCliCharacter s_ann = pgtest::Entry(L"Ann", CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, 2));
    UiCharSlotAdd add = {&s_ann, UiCharModelCreate()};
    const FrameId select = FrameGetChild(s_scene, UI_PREGAME_CHILD_SELECT);
    FrameNotify(select, 7, (uintptr_t)&add, nullptr);
    FrameNotify(select, 15, (uintptr_t)s_ann.name, nullptr);
}

void Close() {
    UiPregameSetScreens(nullptr);
    PregameSetServices(nullptr);
    PostProcShutdown();
    s_scene = 0;
}

class PregameScreen : public ScreenFixture {
protected:
    explicit PregameScreen(void (*build)() = BuildLogin) : ScreenFixture(build, Close) {}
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
        EXPECT_TRUE(
            ImageJudgeConvert(first.file, "bmp", (std::string(PREGAME_SCREEN_DIR) + "/pregame-screen.png").c_str()));
        EXPECT_TRUE(ImageJudgeConvert(later.file, "bmp",
                                      (std::string(PREGAME_SCREEN_DIR) + "/pregame-screen-later.png").c_str()));
    }
}

class PregameSelectScreen : public PregameScreen {
protected:
    PregameSelectScreen() : PregameScreen(BuildSelect) {}
};

TEST_F(PregameSelectScreen, TheCameraComesRoundToTheSelectedCharacter) {
    Steps(80);  // the camera has come round to the character
    const ScreenShot shot = Capture();
    ASSERT_TRUE(shot.IsComplete());
    {
        TestInContext in(m_live);
        const PregameScene* s = PregameGetScene();
        EXPECT_EQ(s->m_cameraMode, PREGAME_CAMERA_SELECT);
        EXPECT_EQ(s->m_selectedSlot, 0u);
        EXPECT_NEAR(s->m_yaw.m_current, 0, 0.05);
    }
    // The body stands in the middle of the window, plainly apart from the stage's floor.
    // (Which light zone it stands in is the scene tests' matter: the generated figures
    // carry their colours in their vertices, which no light changes.)
    const uint32_t body = shot.Pixel(WIDTH / 2, HEIGHT / 2), floor = shot.Pixel(10, HEIGHT - 10);
    unsigned apart = 0;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const int d = (int)(body >> shift & 255) - (int)(floor >> shift & 255);
        apart += (unsigned)(d < 0 ? -d : d);
    }
    EXPECT_GT(apart, 60u) << ScreenTestHex(body) << " " << ScreenTestHex(floor);
    EXPECT_FALSE(ScreenTestNear(body, CLEAR, 8));
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(
            ImageJudgeConvert(shot.file, "bmp", (std::string(PREGAME_SCREEN_DIR) + "/pregame-select.png").c_str()));
    }
}
