// The options dialog and its pages on the recording device: the pages the
// dialog offers in and out of the game and the page it remembers; General
// settings written at once; the Graphics page's display changes, the
// 15-second confirmation on the frame clock and its revert; the advanced
// panel's settings and gamma; key bindings captured, assigned, removed,
// restored and reverted; the Sound page driving the sound system.
#include "qm/ui/tests/uitest.h"
// After uitest.h, which brings the Windows headers in without their FrameRect.
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmint.h"
#include "engine/gr/grdevice.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sndmain.h"
#include "qm/const/constkey.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/dialog/dlgdev.h"
#include "qm/ui/dialog/dlgopt.h"

namespace {

// Creates the dialog and page procedures over a test device, acts on them as the player would, and
// checks the preferences, device and sound settings and controls that result. The fixture keeps
// one current page in m_page, and Child finds controls below it by code. Choose and Slide set a
// control's value and then raise the notification the page listens for, while Click and Press go
// through messages and key events. Some settings outlive a page, so SetUp puts several back and
// some tests restore what they changed.
class DlgOptTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The device is made before the mode calls below and before a test creates its frames.
        m_device = new UiCtlTestDevice;
        GrDeviceSetMode(nullptr, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FIT, 0);
        // The remembered page outlives a dialog. Setting it here gives each test the same start,
        // whatever ran before it.
        DlgOptionsSetLastPage(0);
        PostProcShutdown();  // what an earlier preset turned on
    }
    void TearDown() override {
        // Frames go first, while the device they were made on still exists.
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        UiTest::TearDown();
    }

    // A page frame of the given procedure, as the dialog makes it.
    FrameId Page(FrameProc proc) {
        // A child of the root with code 7 and no creation parameter. A later call replaces the
        // handle in m_page without destroying the earlier page, so tests that need several destroy
        // each one themselves.
        m_page = FrameCreate(0, 0, 7, proc, 0);
        FrameSetRect(m_page, {0, 0}, {600, 700});
        return m_page;
    }
    // With parent 0 the search is under m_page, so Page must have run first.
    FrameId Child(unsigned code, FrameId parent = 0) { return FrameGetChild(parent ? parent : m_page, code); }
    // What the player's choice in a list raises.
    void Choose(FrameId list, unsigned index) {
        CtlDropListSetSelection(list, index);
        FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTION, index, nullptr);
    }
    void Click(FrameId button) { FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    // A key pressed and let go, to the focus.
    static void Press(unsigned key) {
        FrameKeyOnDown({key, 0, 0});
        FrameKeyOnUp({key, 0, 0});
    }
    void Slide(FrameId slider, int value, unsigned code) {
        // The code tells whether the slider is moving or has been let go. Pages differ in which
        // one they act on, so the caller chooses.
        CtlSliderSetValue(slider, value);
        FrameNotify(slider, code, (uintptr_t)value, nullptr);
    }

    UiCtlTestDevice* m_device = nullptr;
    FrameId m_page = 0;
};

// --- the dialog

TEST_F(DlgOptTest, PagesInAndOutOfTheGame) {
    struct Case {
        unsigned styles;
        unsigned lastPage;
        bool keysEnabled;
        int shown;  // the selected page
    };
    const Case cases[] = {
        {0, 1, true, 1},                                     // the remembered page
        {0, 3, true, 3},                                     // Keys in the game
        {DLG_OPTIONS_STYLE_OUTSIDE_GAME, 3, false, 0},       // a disabled page is not selected
        {DLG_OPTIONS_STYLE_OUTSIDE_GAME, 2, false, 2},
    };
    for (const Case& c : cases) {
        // Set before the dialog is created, because the dialog picks its page at that moment.
        DlgOptionsSetLastPage(c.lastPage);
        const FrameId dialog = FrameCreate(0, c.styles, 0, DlgOptionsProc, 0, L"Options");
        const FrameId tabs = Child(DLG_OPTIONS_CHILD_TABS, dialog);
        EXPECT_EQ(CtlPageIsPageEnabled(tabs, DLG_OPTIONS_PAGE_KEYS) != 0, c.keysEnabled) << c.styles;
        EXPECT_EQ(CtlPageIsPageEnabled(tabs, DLG_OPTIONS_PAGE_GENERAL), 1u);
        EXPECT_EQ(FrameAsk<int>(tabs, CTL_PAGE_MSG_GET_CURRENT), c.shown) << c.styles << " " << c.lastPage;
        FrameDestroy(dialog);
    }
}

TEST_F(DlgOptTest, PageChoiceIsRememberedUnlessOpenedOnCustomize) {
    const FrameId dialog = FrameCreate(0, 0, 0, DlgOptionsProc, 0);
    const FrameId tabs = Child(DLG_OPTIONS_CHILD_TABS, dialog);
    // The message moves the tab control and the notification reports the choice to the dialog. The
    // remembered page is checked after both.
    FrameSendMsg(tabs, CTL_PAGE_MSG_SELECT, (void*)2, nullptr);
    FrameNotify(tabs, CTL_PAGE_NOTIFY_SELECTED, 2, nullptr);
    EXPECT_EQ(DlgOptionsGetLastPage(), 2u);
    FrameDestroy(dialog);

    // A dialog opened on Customize must leave the remembered page alone: page 1 is chosen in it,
    // yet 2 is still stored at the end.
    const FrameId custom = FrameCreate(0, DLG_OPTIONS_STYLE_CUSTOMIZE, 0, DlgOptionsProc, 0);
    const FrameId customTabs = Child(DLG_OPTIONS_CHILD_TABS, custom);
    EXPECT_EQ(FrameAsk<int>(customTabs, CTL_PAGE_MSG_GET_CURRENT), (int)DLG_OPTIONS_PAGE_CUSTOMIZE);
    FrameSendMsg(customTabs, CTL_PAGE_MSG_SELECT, (void*)1, nullptr);
    FrameNotify(customTabs, CTL_PAGE_NOTIFY_SELECTED, 1, nullptr);
    EXPECT_EQ(DlgOptionsGetLastPage(), 2u);
}

// The header line along the client's low edge, the tabs over the rest.
TEST_F(DlgOptTest, TheHeaderStandsUnderTheTabs) {
    const FrameId dialog = FrameCreate(0, 0, 0, DlgOptionsProc, 0);
    FrameSetRect(dialog, {100, 200}, {300, 400});
    FrameLayoutPass();
    FrameVec2 header, headerSize, tabs, tabsSize;
    FrameGetGeometry(Child(DLG_OPTIONS_CHILD_HEADER, dialog), &header, &headerSize, nullptr, nullptr);
    FrameGetGeometry(Child(DLG_OPTIONS_CHILD_TABS, dialog), &tabs, &tabsSize, nullptr, nullptr);
    // Heights count up from the lower edge. The header starts at 0, the tabs start where it ends,
    // and together they fill the client height of 400 with neither gap nor overlap.
    EXPECT_EQ(header.y, 0);
    EXPECT_EQ(tabs.y, header.y + headerSize.y);
    EXPECT_EQ(tabs.y + tabsSize.y, 400);
    FrameDestroy(dialog);
}

TEST_F(DlgOptTest, PlaceIsStoredFromTheTopAndRestored) {
    const FrameId dialog = FrameCreate(0, DLG_OPTIONS_STYLE_OUTSIDE_GAME, 0, DlgOptionsProc, 0);
    FrameSetRect(dialog, {100, 200}, {300, 400});
    FrameLayoutPass();
    DlgOptionsSaveWindow(dialog, 70);
    PrefWindow window;
    PrefGetWindow(70, &window);
    // The visible bit is masked out, as the comparison is about the remaining bits.
    EXPECT_EQ(window.flags & ~PREF_WINDOW_VISIBLE, 12u);
    // The frame counts from the bottom and the stored window from the top of a 768 high screen.
    // The upper edge is at 200 + 400 = 600, which gives y1 = 168; the lower edge at 200 gives y2 =
    // 568. Sideways nothing is turned round, so x2 is 100 + 300.
    EXPECT_EQ(window.x1, 100);
    EXPECT_EQ(window.y1, 768 - 600);  // the upper edge below the screen's top
    EXPECT_EQ(window.x2, 400);
    EXPECT_EQ(window.y2, 768 - 200);
    FrameDestroy(dialog);

    // The second dialog is given no rectangle, so the place checked below has to come from the
    // stored window.
    const FrameId again = FrameCreate(0, DLG_OPTIONS_STYLE_OUTSIDE_GAME, 0, DlgOptionsProc, 0);
    FrameLayoutPass();
    FrameVec2 position, size;
    FrameGetGeometry(again, &position, &size, nullptr, nullptr);
    EXPECT_EQ(position.x, 100);
    EXPECT_EQ(position.y, 200);
    EXPECT_EQ(size.x, 300);
    EXPECT_EQ(size.y, 400);
}

// --- General

TEST_F(DlgOptTest, GeneralBoxesAndSlidersWriteTheirPreferences) {
    Page(DlgOptGeneralProc);
    struct Case {
        unsigned child;
        unsigned code;
        unsigned flag;
        unsigned want;
    };
    // Boxes 7 and 8 get both codes in turn, so the second row has to undo the first and the result
    // cannot be a value that was there already. Box 22 writes 1 when cleared, as box 7 does.
    const Case cases[] = {
        {7, CTL_BTN_NOTIFY_UNCHECKED, 23, 1},  // inverted: cleared writes 1
        {7, CTL_BTN_NOTIFY_CHECKED, 23, 0},
        {8, CTL_BTN_NOTIFY_CHECKED, 22, 1},
        {8, CTL_BTN_NOTIFY_UNCHECKED, 22, 0},
        {22, CTL_BTN_NOTIFY_UNCHECKED, 60, 1},
        {12, CTL_BTN_NOTIFY_CHECKED, 86, 1},
    };
    for (const Case& c : cases) {
        FrameNotify(Child(c.child), c.code, 0, nullptr);
        EXPECT_EQ(PrefGetFlag(c.flag), c.want) << c.child;
    }
    // A slider writes when it is released, not while it moves.
    const unsigned fov = PrefGetValue(PREF_VALUE_CAMERA_FOV);
    // The same position is sent twice, first as a change and then as a release, so the code alone
    // makes the difference between the old value and 77.
    Slide(Child(34), 77, CTL_SLIDER_NOTIFY_CHANGED);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), fov);
    Slide(Child(34), 77, CTL_SLIDER_NOTIFY_RELEASED);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 77u);
    Choose(Child(4), 2);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_CLOCK_MODE), 2u);
    EXPECT_FALSE(Child(9)) << "the Korean ratings box outside territory 1";
}

// --- Graphics

TEST_F(DlgOptTest, ResolutionListHasTheWindowStylesAndEachSizeOnce) {
    Page(DlgOptGrProc);
    const FrameId list = Child(11);
    // The recorder offers 800 x 600 at 60 Hz twice: one entry, rates 0, 60, 60.
    ASSERT_EQ(CtlDropListGetCount(list), 4u);
    EXPECT_EQ(CtlDropListGetSelection(list), 0u);
    EXPECT_FALSE(FrameIsEnabled(Child(12))) << "no refresh rates for a window";
    Choose(list, 3);
    EXPECT_EQ(CtlDropListGetCount(Child(12)), 3u);
    EXPECT_EQ(CtlDropListGetItemData(Child(12), 1), 60u);
    EXPECT_TRUE(FrameIsEnabled(Child(12)));
}

TEST_F(DlgOptTest, WindowStyleAppliesWithoutConfirmation) {
    Page(DlgOptGrProc);
    // Entry 1 is a window style and needs no trial period, so child 8, the time-out dialog, must
    // not appear.
    Choose(Child(11), 1);
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FIT), 1);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS), 1u);
    EXPECT_FALSE(Child(8));
    EXPECT_EQ(FrameGetUserData(Child(11)), 1u) << "remembered at once";
}

TEST_F(DlgOptTest, FullScreenChangeRevertsAfterFifteenSecondsUnlessKept) {
    // Each pass builds a new page. The first lets the time run out and the second answers yes.
    for (bool keep : {false, true}) {
        Page(DlgOptGrProc);
        Choose(Child(11), 3);
        ASSERT_TRUE(Child(8)) << "the time-out dialog";
        EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH), 800);
        EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT), 600);
        // The list's user data holds the last accepted entry. It stays 0 while the dialog waits,
        // although the device already has the new size and the list shows entry 3.
        EXPECT_EQ(FrameGetUserData(Child(11)), 0u) << "the window entry stays the one to return to";
        if (keep) {
            // The answer is raised as the dialog's own notification; after it, entry 3 becomes the
            // accepted one.
            FrameNotify(Child(8), DLG_MSG_NOTIFY_YES, 0, nullptr);
            EXPECT_EQ(FrameGetUserData(Child(11)), 3u);
            EXPECT_EQ(CtlDropListGetSelection(Child(11)), 3u);
        } else {
            // The frame clock driven a second at a time.
            for (unsigned second = 0; second < 14; ++second)
                FrameTimersAdvance(1.0f);
            ASSERT_TRUE(Child(8)) << "still waiting after 14 s";
            EXPECT_EQ(CtlDropListGetSelection(Child(11)), 3u);
            // This is the 15th second. Checking on both sides of it pins the limit to one step of
            // the clock.
            FrameTimersAdvance(1.0f);
            EXPECT_FALSE(Child(8)) << "closed after 15 s";
            EXPECT_EQ(CtlDropListGetSelection(Child(11)), 0u) << "back to the window";
            EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FIT), 0);
        }
        // The next pass has to start in a window with entry 0 selected, so the page is destroyed
        // and the mode set back.
        FrameDestroy(m_page);
        GrDeviceSetMode(nullptr, GR_MODE_WINDOWED);
    }
}

TEST_F(DlgOptTest, QualityPresetsReadBackAsThemselves) {
    Page(DlgOptGrProc);
    for (int position : {3, 0, 1, 2}) {
        Slide(Child(14), position, CTL_SLIDER_NOTIFY_CHANGED);
        // The page is made anew, so the slider's position must be worked out from the settings the
        // preset wrote and cannot be left over from the slide.
        FrameDestroy(m_page);
        Page(DlgOptGrProc);
        // One exception is allowed for: while post-processing is enabled, positions 0 and 1 read
        // back as 2.
        EXPECT_EQ(CtlSliderGetValue(Child(14)), PostProcIsEnabled() && position < 2 ? 2 : position) << position;
    }
}

// --- the advanced panel

TEST_F(DlgOptTest, GammaRoundTripsThroughTheDevice) {
    // The metric is fixed point with 65536 as 1.0, and the slider's 1000 steps cover 0.5 to 3.5,
    // so one step is 0.003. Gamma 1.0 lies 0.5 / 0.003 = 166.7 steps up and rounds to 167, whereas
    // the unset metric 0 gives 166.
    EXPECT_EQ(DlgOptGammaToMetric(0), 32768);    // 0.5
    EXPECT_EQ(DlgOptGammaToMetric(1000), 229376);  // 3.5
    EXPECT_EQ(DlgOptGammaFromMetric(0), 166u);     // unset: 1.0
    EXPECT_EQ(DlgOptGammaFromMetric(65536), 167u);
    // Metrics beyond the range clamp to the slider's ends. 1 is far below 0.5 and gives 0,
    // although 0 itself counts as unset.
    EXPECT_EQ(DlgOptGammaFromMetric(1), 0u);
    EXPECT_EQ(DlgOptGammaFromMetric(0x7fffffff), 1000u);
    // One step is 196608 / 1000, about 196.6 metric units, so neighbouring positions never share a
    // metric and each can come back exactly.
    for (unsigned slider = 0; slider <= DLG_GAMMA_SLIDER_MAX; ++slider)
        ASSERT_EQ(DlgOptGammaFromMetric(DlgOptGammaToMetric(slider)), slider);
}

TEST_F(DlgOptTest, TerrainChangeLeavesTheUnchangedSettingsAlone) {
    const FrameId panel = Page(DlgOptGrAdvProc);
    // Set after the panel was made, so its controls were not filled from these values. If a
    // terrain change wrote out every control, 12345 and 1 would be lost.
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA, 12345);
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_DETAIL, 1);
    const unsigned vsync = PrefGetFlag(PREF_FLAG_VERTICAL_SYNC);
    // Entry 0 is stored as 1, so the list's index is not the preference's value.
    Choose(Child(15, panel), 0);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_TERRAIN_QUALITY), 1);
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA), 12345);
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_DETAIL), 1);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_VERTICAL_SYNC), vsync);
    // The gamma slider writes its own setting.
    Slide(Child(21, panel), 0, CTL_SLIDER_NOTIFY_CHANGED);
    // Position 0 is gamma 0.5, or 32768. It must reach the device and the preference alike.
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA), 32768);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_FULLSCREEN_GAMMA), 32768u);
}

TEST_F(DlgOptTest, PostProcessingBoxKeepsAwayFromADeviceWithoutIt) {
    ASSERT_FALSE(PostProcIsSupported()) << "the recorder offers no post-processing";
    const FrameId panel = Page(DlgOptGrAdvProc);
    // Starting from off makes the click an attempt to turn the effect on, which has to leave both
    // the preference and the effect off.
    PrefSetFlag(PREF_FLAG_POST_PROCESS, 0);
    Click(Child(9, panel));  // the player checks it
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_POST_PROCESS), 0u);
    EXPECT_EQ(PostProcIsEnabled(), 0u);
    // Sent to the panel by hand. Afterwards the box must show the real state, unchecked, whatever
    // the click did to it.
    FrameSendMsg(panel, FRAME_MSG_EX, nullptr, nullptr);
    EXPECT_EQ(FrameAsk<unsigned>(Child(9, panel), CTL_BTN_MSG_GET_CHECKED), 0u);
}

// --- Keys

const unsigned ACTION_A = 128, ACTION_B = 129;

unsigned KeyOf(unsigned action) {
    // The table is indexed by key and holds the action bound to it. The lowest matching key is
    // returned; PREF_KEYS, one past the last index, means that no key has the action.
    for (unsigned key = 0; key < PREF_KEYS; ++key)
        if (PrefGetKeys()[key] == action)
            return key;
    return PREF_KEYS;
}

TEST_F(DlgOptTest, KeyCapturedAndBoundLeavesItsOldAction) {
    const FrameId page = Page(DlgKeyProc);
    // The key already belongs to the second action, so binding it to the first has to take it away
    // from the second. A key without a binding would not show that.
    const unsigned key = KeyOf(ACTION_B);
    ASSERT_LT(key, PREF_KEYS) << "a default binding of the second action";
    EXPECT_FALSE(FrameIsEnabled(Child(9))) << "nothing captured";
    // Press delivers keys to the focus, so the capture box must have it first.
    FrameSetFocus(Child(8));
    Press(key);
    EXPECT_TRUE(FrameIsEnabled(Child(9)));
    Click(Child(9));  // assign to the selected action, the first
    EXPECT_EQ(PrefGetKeys()[key], ACTION_A);
    EXPECT_FALSE(FrameIsEnabled(Child(9))) << "the box is empty again";
    EXPECT_TRUE(FrameIsEnabled(Child(11))) << "away from the defaults";
    EXPECT_TRUE(FrameIsEnabled(Child(12))) << "away from the opening table";
    // Counted after the binding, so it includes the new key. The removal below takes that entry as
    // the last one, keys - 1, and must bring the count down by one.
    const unsigned keys = FrameAsk<unsigned>(Child(5), CTL_LIST_MSG_GET_COUNT);

    // Key 116 is never offered.
    Press(116);
    EXPECT_FALSE(FrameIsEnabled(Child(9)));

    // Remove the key just bound: its entry becomes its own slot.
    FrameSendMsg(Child(5), CTL_LIST_MSG_SELECT, (void*)(uintptr_t)(keys - 1), nullptr);
    FrameNotify(Child(5), CTL_LIST_NOTIFY_SELECTION, keys - 1, nullptr);
    Click(Child(10));
    EXPECT_EQ(PrefGetKeys()[key], key);
    EXPECT_EQ(FrameAsk<unsigned>(Child(5), CTL_LIST_MSG_GET_COUNT), keys - 1);

    // Revert goes back to the table as it was when the page opened, where the key still belonged
    // to ACTION_B, and then has nothing left to undo.
    Click(Child(12));  // revert
    EXPECT_EQ(PrefGetKeys()[key], ACTION_B);
    EXPECT_FALSE(FrameIsEnabled(Child(12)));
    Click(Child(11));  // defaults
    // The whole table is compared, not just the key used here. memcmp counts bytes, hence the
    // factor for the size of an entry.
    EXPECT_EQ(memcmp(PrefGetKeys(), ConstKeyGetDefaultBindings(), PREF_KEYS * sizeof(unsigned)), 0);
    EXPECT_FALSE(FrameIsEnabled(Child(11)));
    FrameDestroy(page);
}

// --- Customize

// The game view's answer: two windows, the second without a frame.
const uint32_t WINDOW_CODES[] = {40, 41};
// The arrays run in parallel: frame code 40 goes with preference window 5 and code 41 with window
// 6.
const uint32_t WINDOW_FLAGS[] = {0, 0};
const uint32_t WINDOW_PREFS[] = {5, 6};
FrameId s_gameView;
// Plays the game view: it fills in the request with itself as the parent frame, two windows, and
// 100 as the base code, from which the placement frames become children 100 and 101. Other
// messages get the default treatment.
int GameViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_CUSTOMIZE_REQUEST) {
        DlgCustomizeRequest* request = (DlgCustomizeRequest*)p1;
        *request = {hdr->frameId, 2, WINDOW_CODES, WINDOW_FLAGS, WINDOW_PREFS, 100};
        return 0;
    }
    return FrameDefProc(hdr, p1, p2);
}

TEST_F(DlgOptTest, CustomizeResetThenRevertRestoresEveryWindow) {
    // Made and registered before the page, since the page asks for the windows by this broadcast
    // and needs an answer by the time its own controls are checked.
    s_gameView = FrameCreate(0, 0, 3, GameViewProc, 0);
    FrameRegisterBroadcast(s_gameView, UI_MSG_CUSTOMIZE_REQUEST);
    FrameCreate(s_gameView, 0, WINDOW_CODES[0], FrameDefProc, 0);
    PrefWindow moved;
    PrefGetWindow(5, &moved);
    // Both edges move by 40, so the window keeps its width but leaves its default place. It is
    // hidden as well, which gives the revert two things to bring back.
    moved.x1 += 40;
    moved.x2 += 40;
    moved.flags &= ~PREF_WINDOW_VISIBLE;
    PrefSetWindow(5, moved);
    // Window 6 is put at its default, so window 5 alone accounts for the enabled reset button
    // below.
    PrefResetWindow(6);

    const FrameId page = Page(DlgCustomizeProc);
    EXPECT_TRUE(FrameGetChild(s_gameView, 100)) << "a placement frame over each window";
    EXPECT_TRUE(FrameGetChild(s_gameView, 101));
    // The boxes are on the page inside the view, and their codes are the preference windows 5 and
    // 6, not the frame codes 40 and 41.
    const FrameId list = CtlViewGetPage(Child(5));
    EXPECT_TRUE(FrameGetChild(list, 5)) << "a box for the window that exists";
    EXPECT_FALSE(FrameGetChild(list, 6));
    EXPECT_TRUE(FrameIsEnabled(Child(0))) << "a window is away from its default";
    EXPECT_FALSE(FrameIsEnabled(Child(1)));

    Click(Child(0));
    EXPECT_TRUE(PrefWindowIsDefault(5));
    EXPECT_FALSE(FrameIsEnabled(Child(0)));
    EXPECT_TRUE(FrameIsEnabled(Child(1))) << "a window changed";
    // Revert restores what was stored when the page opened. That is the shifted, hidden window and
    // not the default, so reset becomes available again.
    Click(Child(1));
    PrefWindow now;
    PrefGetWindow(5, &now);
    EXPECT_TRUE(PrefWindowEqual(now, moved));
    EXPECT_FALSE(FrameIsEnabled(Child(1)));
    EXPECT_TRUE(FrameIsEnabled(Child(0)));
    EXPECT_EQ(FrameAsk<unsigned>(FrameGetChild(list, 5), CTL_BTN_MSG_GET_CHECKED), 0u) << "hidden, its box cleared";

    // The box shows the window again.
    Click(FrameGetChild(list, 5));
    EXPECT_TRUE(PrefWindowIsVisible(5));
    FrameDestroy(page);
    EXPECT_FALSE(FrameGetChild(s_gameView, 100)) << "the placement frames go with the page";
}

// --- Sound

TEST_F(DlgOptTest, SoundSlidersDriveTheSoundSystem) {
    Page(DlgOptSoundProc);
    struct Case {
        unsigned slider;
        unsigned type;
        unsigned pref;
    };
    const Case cases[] = {{4, SND_TYPE_MUSIC, PREF_VALUE_VOL_MUSIC},
                          {6, SND_TYPE_BACKGROUND, PREF_VALUE_VOL_BACKGROUND},
                          {8, SND_TYPE_EFFECT, PREF_VALUE_VOL_EFFECT},
                          {10, SND_TYPE_DIALOG, PREF_VALUE_VOL_DIALOG},
                          {12, SND_TYPE_UI, PREF_VALUE_VOL_UI}};
    for (const Case& c : cases) {
        // 50 becomes 0.5 in the sound system, compared with a tolerance because it is a float,
        // while the preference keeps exactly 50.
        Slide(Child(c.slider), 50, CTL_SLIDER_NOTIFY_CHANGED);  // while moving
        EXPECT_NEAR(SndGetTypeVolume(c.type), 0.5f, 0.01f) << c.slider;
        EXPECT_EQ(PrefGetValue(c.pref), 50u);
    }
    // Hardware mixing cleared: EAX cleared and disabled too.
    FrameNotify(Child(20), CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
    EXPECT_FALSE(FrameIsEnabled(Child(21)));
    EXPECT_EQ(SndGetHardwareMix(), 0u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_SOUND_HARDWARE_3D), 0u);

    // The volumes are all at 50 here, so the reset has something to change, and the controls, the
    // preferences and the sound system must agree afterwards.
    Click(Child(22));  // reset
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MASTER), 100u);
    EXPECT_EQ(CtlSliderGetValue(Child(2)), 100);
    for (const Case& c : cases) {
        // Cut down to a whole percent as the page does it, so a default volume that falls between
        // two percentages still matches.
        const int want = (int)(SndGetTypeVolume(c.type) * 100);
        EXPECT_EQ(CtlSliderGetValue(Child(c.slider)), want) << c.slider;
        EXPECT_EQ(PrefGetValue(c.pref), (unsigned)want);
    }
    EXPECT_EQ(SndGetQuality(), SND_QUALITY_DEFAULT);
}

// --- the developer dialogs

TEST_F(DlgOptTest, DeveloperTextListsEachStyleAndEachColourTag) {
    const FrameId dialog = FrameCreate(0, 0, 1, DlgDevTextProc, 0);
    const FrameId list = CtlViewGetPage(FrameGetChild(dialog, 0));
    // A sample and a description per style, then the 15 colour tags.
    EXPECT_TRUE(FrameGetChild(list, 2 * 15 + 14));
    EXPECT_FALSE(FrameGetChild(list, 2 * 15 + 15));
    EXPECT_TRUE(FrameHasClass(dialog, UiCtlDlgProc));
    FrameDestroy(dialog);
}


std::wstring TextOf(FrameId text) {
    TArray<wchar_t> shown;
    CtlTextGetText(text, &shown);
    // An empty array gives an empty string without its pointer being used.
    return shown.Count() ? shown.Ptr() : L"";
}

TEST_F(DlgOptTest, DeveloperListenerDistances) {
    const FrameId dialog = Page(DlgDevSoundProc);
    EXPECT_EQ(TextOf(Child(DLG_DEV_SOUND_MIN_TEXT)), L"DefMinDist: 27.00'");
    EXPECT_EQ(TextOf(Child(DLG_DEV_SOUND_MAX_TEXT)), L"DefMaxDist: 1080.00'");
    EXPECT_EQ(TextOf(Child(2)), L"1.00");
    Slide(Child(4), 50, CTL_SLIDER_NOTIFY_CHANGED);  // MinDist
    // Position 50 gives 45.00, so one step is 0.9. The closing slide to 30 therefore gives 30 *
    // 0.9 = 27.00, the distance seen at the start.
    EXPECT_EQ(TextOf(Child(DLG_DEV_SOUND_MIN_TEXT)), L"DefMinDist: 45.00'");
    EXPECT_EQ(TextOf(Child(5)), L"50%");
    Slide(Child(DLG_DEV_SOUND_CATEGORY_FIRST + 1), -1200, CTL_SLIDER_NOTIFY_CHANGED);
    // A category row has its slider at one code and its value text at the next. The value is shown
    // as it stands, with its sign and no percent.
    EXPECT_EQ(TextOf(Child(DLG_DEV_SOUND_CATEGORY_FIRST + 2)), L"-1200");
    Slide(Child(4), 30, CTL_SLIDER_NOTIFY_CHANGED);  // the run's setting back
    FrameDestroy(dialog);
}

}  // namespace
