// The cinematic overlay on a view of the tests' own, fed by the cinematic
// client as the server's messages would: the bars' heights by screen, what a
// new and a resumed cinematic show and what their end leaves, a second begin
// and an end without a begin, the skip count, and the skip button's click.
#include "qm/ui/tests/uitest.h"

#include "engine/controls/ctlbtn.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmdrawi.h"
#include "engine/text/text.h"
#include "qm/cinematic/cli/cinematiccli.h"
#include "qm/ui/game/gmcine.h"

namespace {

class GmCine : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        FrameSetScreenSize(800, 600);
        m_overlay = FrameCreate(0, 0, 1, GmCinematicEffectsProc, 0);
        const unsigned FILL = FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP;
        FrameSetPosition(m_overlay, {FILL, 0, 0, 0, 0});
    }
    void TearDown() override {
        CinematicCliEnd();
        FrameDestroy(m_overlay);
        UiTest::TearDown();
    }
    FrameId Child(unsigned code) { return FrameGetChild(m_overlay, code); }
    static void Pass(float seconds) {
        FrameTimersAdvance(seconds);
        FrContentTick(seconds);
    }
    FrameId m_overlay = 0;
};

}  // namespace

// Within 1/16 and 1/4 of the height the bars leave a picture of 1.85:1.
TEST_F(GmCine, BarHeights) {
    const struct {
        float w, h, bar;
    } SCREENS[] = {
        {1600, 1200, 167.57f},  // (1200 - 1600 / 1.85) / 2
        {1920, 1080, 67.5f},    // 1080 - 1038 is below 1080 / 8
        {800, 600, 83.78f},
        {1280, 1024, 166.05f},
        {1000, 2000, 500},      // a quarter at most
        {2000, 500, 31.25f},    // an eighth in all at least
    };
    for (const auto& s : SCREENS)
        EXPECT_NEAR(GmCinematicBarHeight(s.w, s.h), s.bar, 0.01f) << s.w << " x " << s.h;
    FrameSetScreenSize(1600, 1200);
    float margins[4];
    GmCinematicGetBarMargins(margins);
    EXPECT_EQ(margins[0], 0);
    EXPECT_NEAR(margins[1], 167.57f, 0.01f);
    EXPECT_EQ(margins[2], 0);
    EXPECT_NEAR(margins[3], 167.57f, 0.01f);
}

TEST_F(GmCine, ANewCinematicShowsBarsSkipBlackAndTitleAndItsEndTakesThem) {
    ASSERT_TRUE(CinematicCliBegin(0));
    EXPECT_TRUE(CinematicCliIsRunning());
    for (unsigned code : {GMCINE_CHILD_BUTTON_SKIP, GMCINE_CHILD_IMAGE_BAR_BOTTOM, GMCINE_CHILD_IMAGE_BAR_TOP,
                          GMCINE_CHILD_IMAGE_FADE, GMCINE_CHILD_LABEL, GMCINE_CHILD_TEXT_SKIP_COUNT})
        EXPECT_TRUE(Child(code)) << code;
    EXPECT_EQ(FrameGetOpacity(Child(GMCINE_CHILD_IMAGE_FADE)), 1.0f) << "black at once";
    EXPECT_FALSE(FrameIsShown(Child(GMCINE_CHILD_TEXT_SKIP_COUNT))) << "no count yet";

    // The bars along the bottom and top, the button in the bottom bar's right end.
    FrameLayoutPass();
    // The root in its own units (the interface's scale): its bars.
    const FrameVec2 root = FrameGetRootSize();
    const FrameVec2 BAR = {root.x, GmCinematicBarHeight(root.x, root.y)};
    const struct {
        unsigned code;
        FrameVec2 at, size;
    } PLACES[] = {
        {GMCINE_CHILD_IMAGE_BAR_BOTTOM, {0, 0}, BAR},
        {GMCINE_CHILD_IMAGE_BAR_TOP, {0, root.y - BAR.y}, BAR},
        {GMCINE_CHILD_IMAGE_FADE, {0, 0}, root},
    };
    for (const auto& p : PLACES) {
        FrameVec2 at, size;
        FrameGetGeometry(Child(p.code), &at, &size, nullptr, nullptr);
        EXPECT_NEAR(at.x, p.at.x, 0.5f) << p.code;
        EXPECT_NEAR(at.y, p.at.y, 0.5f) << p.code;
        EXPECT_NEAR(size.x, p.size.x, 0.5f) << p.code;
        EXPECT_NEAR(size.y, p.size.y, 0.5f) << p.code;
    }
    FrameVec2 at, size;
    FrameGetGeometry(Child(GMCINE_CHILD_BUTTON_SKIP), &at, &size, nullptr, nullptr);
    EXPECT_NEAR(at.x + size.x, root.x, 0.5f) << "the button at the bottom bar's right end";
    EXPECT_NEAR(at.y, 0, 0.5f);

    ASSERT_TRUE(CinematicCliEnd());
    EXPECT_FALSE(CinematicCliIsRunning());
    for (unsigned code : {GMCINE_CHILD_BUTTON_SKIP, GMCINE_CHILD_IMAGE_BAR_BOTTOM, GMCINE_CHILD_IMAGE_BAR_TOP,
                          GMCINE_CHILD_LABEL, GMCINE_CHILD_TEXT_SKIP_COUNT})
        EXPECT_FALSE(Child(code)) << code;
    EXPECT_TRUE(Child(GMCINE_CHILD_IMAGE_FADE)) << "the fade image stays, fading out";
}

TEST_F(GmCine, AResumedCinematicHasNoBlackNorTitleAndItsEndLeavesATitleAlone) {
    ASSERT_TRUE(CinematicCliBegin(1));
    EXPECT_TRUE(Child(GMCINE_CHILD_BUTTON_SKIP));
    EXPECT_TRUE(Child(GMCINE_CHILD_IMAGE_BAR_BOTTOM));
    EXPECT_FALSE(Child(GMCINE_CHILD_IMAGE_FADE));
    EXPECT_FALSE(Child(GMCINE_CHILD_LABEL));
    struct {
        const wchar_t* title;
        const wchar_t* subtitle;
        uint32_t ms;
    } title = {TextEncodeLiteral(L"Chapter"), TextEncodeLiteral(L"One"), 60000};
    FrameBroadcast(CINEMATIC_MSG_TITLE, &title, sizeof(title));
    ASSERT_TRUE(CinematicCliEnd());
    EXPECT_TRUE(Child(GMCINE_CHILD_LABEL)) << "a resumed cinematic's end keeps the title";
    EXPECT_FALSE(Child(GMCINE_CHILD_BUTTON_SKIP));
}

// The server's begin and end are checked: the overlay sees one begin and one end.
TEST_F(GmCine, ASecondBeginIsTakenAsOneAndAnEndWithoutBeginIsIgnored) {
    EXPECT_FALSE(CinematicCliEnd()) << "no cinematic runs";
    EXPECT_FALSE(CinematicCliBegin(2)) << "no such resume flag";
    EXPECT_FALSE(Child(GMCINE_CHILD_BUTTON_SKIP));
    ASSERT_TRUE(CinematicCliBegin(0));
    EXPECT_FALSE(CinematicCliBegin(0));
    EXPECT_FALSE(CinematicCliBegin(1));
    EXPECT_TRUE(Child(GMCINE_CHILD_BUTTON_SKIP));
    EXPECT_TRUE(CinematicCliEnd());
    EXPECT_FALSE(CinematicCliEnd());
    EXPECT_FALSE(Child(GMCINE_CHILD_BUTTON_SKIP));
}

TEST_F(GmCine, TheSkipCountShowsWhenNotZeroAndTheButtonSkipsOnce) {
    ASSERT_TRUE(CinematicCliBegin(0));
    const FrameId count = Child(GMCINE_CHILD_TEXT_SKIP_COUNT);
    EXPECT_TRUE(CinematicCliSkipCount(1, 4));
    EXPECT_TRUE(FrameIsShown(count));
    EXPECT_TRUE(CinematicCliSkipCount(0, 4));
    EXPECT_FALSE(FrameIsShown(count)) << "0 hides it";
    EXPECT_FALSE(CinematicCliSkipCount(5, 4)) << "more than all";

    const FrameId skip = Child(GMCINE_CHILD_BUTTON_SKIP);
    EXPECT_TRUE(FrameIsEnabled(skip));
    FrameSendMsg(skip, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_FALSE(FrameIsEnabled(skip)) << "asked once";
}

TEST_F(GmCine, ASubtitleLastsItsTime) {
    ASSERT_TRUE(CinematicCliBegin(1));
    struct {
        const wchar_t* text;
        uint32_t ms;
    } line = {TextEncodeLiteral(L"Hello"), 1500};
    FrameBroadcast(CINEMATIC_MSG_SUBTITLE, &line, sizeof(line));
    EXPECT_TRUE(Child(GMCINE_CHILD_TEXT_SUBTITLE));
    Pass(1);
    EXPECT_TRUE(Child(GMCINE_CHILD_TEXT_SUBTITLE));
    Pass(0.75f);
    EXPECT_FALSE(Child(GMCINE_CHILD_TEXT_SUBTITLE));
}
