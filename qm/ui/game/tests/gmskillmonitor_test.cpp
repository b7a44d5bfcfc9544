// The skill monitor and the warm-up display: the progress widget's layout,
// the child codes' wrapping and places, the warm-up's threshold and height;
// and both windows in a frame tree fed by the character client's
// activations: an unselected agent's sub-monitor built unseen and faded in
// once selected, an instant use's full bar that fades by its timer, a
// second start that the end leaves to its timer, the warm-up display taking
// only the controlled character's long activations.
#include <gtest/gtest.h>

#include "base/rtl/tests/logcapture.h"
#include "engine/controls/ctlprogress.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmdrawi.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliactivity.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmskillmonitor.h"
// Last: it brings the system's headers, whose FrameRect would hide the frames'.
#include "qm/const/tests/consttest.h"

// Tests the skill monitor and the warm-up display, first their layout and code helpers as plain
// functions, then both windows live in a frame tree. The fixture makes two character agents, gives
// the player control of OWN, and creates the windows. Activations go in through the character
// client, whose notifications make the windows build or fade their widgets, while selection
// changes are broadcast by hand. Time has two separate clocks: FrameTimersAdvance runs the timers
// that start a fade, and FrContentTick runs the fade itself, so a test must move both to see a
// widget go.
TEST(GmSkillMonitor, TheProgressWidgetPutsItsBarBesideOrUnderTheIcon) {
    const struct {
        float w, h, bar;
        bool lower, icon;
        // The struct keyword is needed: the system's headers declare a function FrameRect, which
        // hides the type's plain name.
        struct FrameRect wantIcon, wantBar;
    } cases[] = {
        {300, 40, 16, false, true, {0, 0, 40, 40}, {40, 12, 300, 28}},   // wide: right of the icon, centred
        {48, 40, 16, false, true, {0, 0, 40, 40}, {40, 12, 48, 28}},     // 1.2 exactly is wide
        {300, 40, 60, false, true, {0, 0, 40, 40}, {40, 0, 300, 40}},    // a bar no higher than the widget
        {40, 60, 16, false, true, {0, 20, 40, 60}, {0, 4, 40, 20}},      // upper half: under the icon
        {40, 60, 16, true, true, {0, 20, 40, 60}, {0, 60, 40, 76}},      // lower half: over the widget
        {300, 24, 16, false, false, {0, 0, 0, 0}, {0, 4, 300, 20}},      // no icon: the whole width
    };
    for (const auto& c : cases) {
        // Rectangles have y growing upwards. The icon is a square with the widget's shorter side,
        // and a bar beside it is centred: (40 - 16) / 2 = 12, up to 28. Under the icon it ends
        // where the icon starts, 20 - 16 = 4; in the lower half it starts at the widget's top and
        // reaches past it, 60 to 76.
        const GmSkillProgressLayout l = GmSkillProgressGetLayout(c.w, c.h, c.bar, c.lower, c.icon);
        const struct FrameRect* got[] = {&l.icon, &l.bar};
        const struct FrameRect* want[] = {&c.wantIcon, &c.wantBar};
        for (unsigned i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(got[i]->x0, want[i]->x0) << c.w << "x" << c.h << " " << i;
            EXPECT_FLOAT_EQ(got[i]->y0, want[i]->y0) << c.w << "x" << c.h << " " << i;
            EXPECT_FLOAT_EQ(got[i]->x1, want[i]->x1) << c.w << "x" << c.h << " " << i;
            EXPECT_FLOAT_EQ(got[i]->y1, want[i]->y1) << c.w << "x" << c.h << " " << i;
        }
    }
    EXPECT_EQ(GmSkillProgressBarMax(1.5f), 1500u);
    // The bar counts milliseconds, rounded up: 1.1 becomes 2, so a short time is not cut.
    EXPECT_EQ(GmSkillProgressBarMax(0.0011f), 2u);
    EXPECT_EQ(GmSkillProgressBarMax(0), 0u);
}

TEST(GmSkillMonitor, CodesWrapInTheirRangesAndLieByTheirKind) {
    // Both ends of a range belong to it, and the last code wraps to the first. A code outside the
    // range, such as 0 before any use, also yields the first.
    const struct {
        unsigned code, first, last, next;
    } codes[] = {
        {GM_SKILL_WARMUP_FIRST, GM_SKILL_WARMUP_FIRST, GM_SKILL_WARMUP_LAST, GM_SKILL_WARMUP_FIRST + 1},
        {GM_SKILL_WARMUP_LAST - 1, GM_SKILL_WARMUP_FIRST, GM_SKILL_WARMUP_LAST, GM_SKILL_WARMUP_LAST},
        {GM_SKILL_WARMUP_LAST, GM_SKILL_WARMUP_FIRST, GM_SKILL_WARMUP_LAST, GM_SKILL_WARMUP_FIRST},
        {GM_SKILL_FAST_BOOST_LAST, GM_SKILL_FAST_BOOST_FIRST, GM_SKILL_FAST_BOOST_LAST, GM_SKILL_FAST_BOOST_FIRST},
        {0, GM_SKILL_FAST_BOOST_FIRST, GM_SKILL_FAST_BOOST_LAST, GM_SKILL_FAST_BOOST_FIRST},
    };
    for (const auto& c : codes)
        EXPECT_EQ(GmSkillNextCode(c.code, c.first, c.last), c.next) << std::hex << c.code;
    // The shift is half the shorter side: 40 / 2 = 20, and for 30 x 60 it is 15. The last two
    // codes lie just outside the two ranges and are refused.
    const struct {
        unsigned code;
        float w, h;
        bool known;
        FrameVec2 offset;
    } places[] = {
        {GM_SKILL_WARMUP_FIRST, 200, 40, true, {0, 0}},
        {GM_SKILL_WARMUP_LAST, 200, 40, true, {0, 0}},
        {GM_SKILL_FAST_BOOST_FIRST, 200, 40, true, {20, -20}},  // half a square right and down
        {GM_SKILL_FAST_BOOST_LAST, 30, 60, true, {15, -15}},
        {GM_SKILL_WARMUP_LAST + 1, 200, 40, false, {}},
        {GM_SKILL_FAST_BOOST_FIRST - 1, 200, 40, false, {}},
    };
    for (const auto& p : places) {
        // Starting from -1 shows that a place of {0, 0} was really written.
        FrameVec2 offset = {-1, -1};
        EXPECT_EQ(GmSkillSubMonitorOffset(p.code, p.w, p.h, &offset), p.known) << std::hex << p.code;
        if (p.known) {
            EXPECT_FLOAT_EQ(offset.x, p.offset.x) << std::hex << p.code;
            EXPECT_FLOAT_EQ(offset.y, p.offset.y) << std::hex << p.code;
        }
    }
}

TEST(GmSkillMonitor, TheWarmupTakesOneAndAHalfSecondsAndIsAtLeastTwentyHigh) {
    EXPECT_FALSE(GmSkillWarmupTakes(1.4f));
    EXPECT_TRUE(GmSkillWarmupTakes(1.5f));
    EXPECT_FALSE(GmSkillWarmupTakes(0));
    // The height is 0.08 of the width, held to the height on offer and then raised to at least 20:
    // 300 gives 24, 1000 gives 80 and is cut to 50. The minimum comes last, so a width of 100 with
    // only 10 on offer still gets 20.
    const struct {
        float width, height, want;
    } sizes[] = {{100, 100, 20}, {250, 100, 20}, {300, 100, 24}, {1000, 50, 50}, {100, 10, 20}, {0, 0, 20}};
    for (const auto& s : sizes) {
        const FrameVec2 size = GmSkillWarmupMeasure(s.width, s.height);
        EXPECT_FLOAT_EQ(size.x, s.width);
        EXPECT_FLOAT_EQ(size.y, s.want) << s.width << " in " << s.height;
    }
}

namespace {

const uint32_t PLAYER = 7;
const AgentId OWN = 3, OTHER = 5;
const unsigned MONITOR_CODE = 102, WARMUP_CODE = 104;

class GmSkillMonitorFrames : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadSkillRows({SkillRecordRow(1), SkillRecordRow(2)}));
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);  // the skill tips read the preferences
        PrefInit();
        FrameCoreStart(800, 600);
        // The agents must exist before an activation names them; a notification for an agent that
        // is not there is dropped, as the last test shows.
        for (AgentId agent : {OWN, OTHER}) {
            AgentState s = {};
            s.id = agent;
            s.def = QM_AGENTDEF_CHAR;
            ASSERT_TRUE(AgentSync(s));
        }
        MissionCliSetPlayerId(PLAYER);
        // This link makes OWN the controlled character, the one whose activations the warm-up
        // display takes.
        CharCliPlayerSetAgent(PLAYER, OWN);
        m_monitor = FrameCreate(0, 0, MONITOR_CODE, GmSkillMonitorProc, 0, nullptr);
        m_warmup = FrameCreate(0, 0, WARMUP_CODE, GmSkillWarmupProc, 0, nullptr);
        ASSERT_TRUE(m_monitor && m_warmup);
        FrameSetRect(m_monitor, {300, 400}, {200, 40});
        FrameSetRect(m_warmup, {250, 100}, {300, 24});
    }
    void TearDown() override {
        // The frames stop first, so the windows are gone before the player, agents and skills they
        // read are taken away.
        FrameCoreStop();
        CharCliPlayerSetAgent(PLAYER, 0);
        MissionCliSetPlayerId(0);
        AgentDestroyAll(0);
        CharCliWorldLeave();
        ConstTablesReset();
    }
    static void Select(AgentId agent) {
        AvSelectionMsg msg = {agent, 1, 0, 0, agent, 1};
        FrameBroadcast(AV_MSG_SELECTION_CHANGED, &msg, sizeof(msg));
    }
    // Frame time past a fade: its end destroys the frame one tick later.
    static void TickPast(float seconds) {
        FrContentTick(seconds);
        FrContentTick(0.016f);
    }
    // A sub-monitor's code is the first one plus the agent's id, so an agent has at most one and
    // can be looked up directly.
    FrameId Sub(AgentId agent) const { return FrameGetChild(m_monitor, GM_SKILL_MONITOR_CHILD_FIRST + agent); }
    static unsigned BarValue(FrameId widget, unsigned msg) {
        // The start value is no wanted result, so a message that nobody answers fails the
        // comparison instead of passing as 0.
        unsigned value = ~0u;
        FrameSendMsg(FrameGetChild(widget, GM_CTL_SKILL_PROGRESS_CHILD_BAR), msg, nullptr, &value);
        return value;
    }
    FrameId m_monitor = 0, m_warmup = 0;
};

}  // namespace

TEST_F(GmSkillMonitorFrames, AnUnselectedAgentsActivationsAreBuiltUnseenAndFadeInOnceSelected) {
    ASSERT_TRUE(CharCliActivationStart(OTHER, 1, 3));
    const FrameId sub = Sub(OTHER);
    ASSERT_TRUE(sub);
    EXPECT_FLOAT_EQ(FrameGetOpacity(sub), 0);
    const FrameId widget = FrameGetChild(sub, GM_SKILL_WARMUP_FIRST);
    ASSERT_TRUE(widget) << "the notification reached the new sub-monitor";
    EXPECT_FALSE(FrameGetChild(sub, GM_SKILL_WARMUP_FIRST + 1)) << "and only once";
    EXPECT_EQ(BarValue(widget, CTL_PROGRESS_MSG_GET_MAX), 3000u);
    SkillId skill = 0;
    FrameSendMsg(widget, GM_CTL_SKILL_PROGRESS_MSG_GET_SKILL, nullptr, &skill);
    EXPECT_EQ(skill, 1u);
    Select(OTHER);
    // Half the fade's time gives about half the opacity; the next full length runs past the end,
    // where it stays at 1.
    FrContentTick(GM_SKILL_MONITOR_FADE / 2);
    EXPECT_NEAR(FrameGetOpacity(sub), 0.5f, 0.05f);
    FrContentTick(GM_SKILL_MONITOR_FADE);
    EXPECT_FLOAT_EQ(FrameGetOpacity(sub), 1);
    // Another target: it fades out, kept with its widget.
    Select(OWN);
    FrContentTick(GM_SKILL_MONITOR_FADE * 1.5f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(sub), 0);
    EXPECT_TRUE(FrameGetChild(sub, GM_SKILL_WARMUP_FIRST));
    // The agent leaves the world: its sub-monitor goes.
    FrameBroadcast(AV_MSG_CHAR_REMOVED, (void*)(uintptr_t)OTHER, 0);
    EXPECT_FALSE(Sub(OTHER));
}

TEST_F(GmSkillMonitorFrames, AnInstantUseShowsAFullBarAndFadesAfterFiveSeconds) {
    // With the agent selected beforehand, its sub-monitor is opaque from the start and no fade in
    // has to be ticked.
    Select(OTHER);
    ASSERT_TRUE(CharCliActivationInstant(OTHER, 2));
    ASSERT_TRUE(Sub(OTHER));
    EXPECT_FLOAT_EQ(FrameGetOpacity(Sub(OTHER)), 1);
    const FrameId widget = FrameGetChild(Sub(OTHER), GM_SKILL_FAST_BOOST_FIRST);
    ASSERT_TRUE(widget);
    // An instant use has no duration to count, so its bar is full at 1 of 1.
    EXPECT_EQ(BarValue(widget, CTL_PROGRESS_MSG_GET_MAX), 1u);
    EXPECT_EQ(BarValue(widget, CTL_PROGRESS_MSG_GET_CURRENT), 1u);
    // The next instant use takes the next code.
    ASSERT_TRUE(CharCliActivationInstant(OTHER, 1));
    EXPECT_TRUE(FrameGetChild(Sub(OTHER), GM_SKILL_FAST_BOOST_FIRST + 1));
    FrameTimersAdvance(GM_SKILL_MONITOR_LINGER - 0.1f);
    // This is longer than the whole fade, so a fade already begun would have removed the widget.
    // It does not move the timers, which still stand 0.1 s short.
    FrContentTick(GM_SKILL_MONITOR_FADE_OUT + 0.1f);
    EXPECT_TRUE(FrameGetChild(Sub(OTHER), GM_SKILL_FAST_BOOST_FIRST)) << "not before its five seconds";
    // The timers pass the five seconds by 0.1 s and start the fade, which then needs content ticks
    // of its own.
    FrameTimersAdvance(0.2f);
    FrContentTick(GM_SKILL_MONITOR_FADE_OUT / 2);
    EXPECT_TRUE(FrameGetChild(Sub(OTHER), GM_SKILL_FAST_BOOST_FIRST)) << "fading";
    TickPast(GM_SKILL_MONITOR_FADE_OUT);
    EXPECT_FALSE(FrameGetChild(Sub(OTHER), GM_SKILL_FAST_BOOST_FIRST));
}

TEST_F(GmSkillMonitorFrames, ASecondStartTakesTheNextCodeSoTheEndLeavesTheFirstToItsTimer) {
    Select(OTHER);
    ASSERT_TRUE(CharCliActivationStart(OTHER, 1, 10));
    ASSERT_TRUE(CharCliActivationStart(OTHER, 2, 1));
    const FrameId first = FrameGetChild(Sub(OTHER), GM_SKILL_WARMUP_FIRST);
    const FrameId second = FrameGetChild(Sub(OTHER), GM_SKILL_WARMUP_FIRST + 1);
    ASSERT_TRUE(first && second);
    // The end goes to the newest code, here the second start's. The first widget gets no flash and
    // keeps running although its skill is no longer the latest.
    ASSERT_TRUE(CharCliActivationEnd(OTHER, 2));
    EXPECT_TRUE(FrameGetChild(second, 1)) << "the end's flash over the newer one's icon";
    EXPECT_FALSE(FrameGetChild(first, 1));
    // The flash fades in, then out, and goes.
    FrContentTick(0.2f);
    FrameTimersAdvance(0.2f);
    TickPast(1.1f);
    EXPECT_FALSE(FrameGetChild(second, 1));
    ASSERT_TRUE(CharCliActivationStart(OTHER, 2, 1));
    EXPECT_TRUE(FrameGetChild(Sub(OTHER), GM_SKILL_WARMUP_FIRST + 2)) << "the end moved the code on";
    // The second's timer (1 + 5 s) takes it; the first stays until its own (10 + 5 s).
    FrameTimersAdvance(6.1f);
    TickPast(GM_SKILL_MONITOR_FADE_OUT + 0.1f);
    EXPECT_FALSE(FrameGetChild(Sub(OTHER), GM_SKILL_WARMUP_FIRST + 1));
    EXPECT_TRUE(FrameGetChild(Sub(OTHER), GM_SKILL_WARMUP_FIRST));
    // This brings them to 15.3 s, past the first's 10 + 5.
    FrameTimersAdvance(9);
    TickPast(GM_SKILL_MONITOR_FADE_OUT + 0.1f);
    EXPECT_FALSE(FrameGetChild(Sub(OTHER), GM_SKILL_WARMUP_FIRST));
}

TEST_F(GmSkillMonitorFrames, TheWarmupTakesTheControlledCharactersLongActivationsOnly) {
    Select(OWN);
    // At 1.4 s the activation is under the threshold of 1.5, so the two windows part here: the
    // monitor shows it and the warm-up display does not.
    ASSERT_TRUE(CharCliActivationStart(OWN, 1, 1.4f));
    EXPECT_FALSE(FrameGetChild(m_warmup, GM_SKILL_FAST_BOOST_FIRST));
    EXPECT_TRUE(FrameGetChild(Sub(OWN), GM_SKILL_WARMUP_FIRST)) << "the monitor shows it, the player selected";
    // Long enough, but by an agent the player does not control.
    ASSERT_TRUE(CharCliActivationStart(OTHER, 1, 3));
    EXPECT_FALSE(FrameGetChild(m_warmup, GM_SKILL_FAST_BOOST_FIRST));
    ASSERT_TRUE(CharCliActivationStart(OWN, 2, 1.5f));
    const FrameId bar = FrameGetChild(m_warmup, GM_SKILL_FAST_BOOST_FIRST);
    ASSERT_TRUE(bar);
    EXPECT_FALSE(FrameGetChild(bar, GM_CTL_SKILL_PROGRESS_CHILD_ICON)) << "a bar without an icon";
    EXPECT_EQ(BarValue(bar, CTL_PROGRESS_MSG_GET_MAX), 1500u);
    // Its end fades it out over a second; the next start takes the next code.
    ASSERT_TRUE(CharCliActivationEnd(OWN, 2));
    FrContentTick(GM_SKILL_WARMUP_FADE / 2);
    EXPECT_TRUE(FrameGetChild(m_warmup, GM_SKILL_FAST_BOOST_FIRST));
    TickPast(GM_SKILL_WARMUP_FADE);
    EXPECT_FALSE(FrameGetChild(m_warmup, GM_SKILL_FAST_BOOST_FIRST));
    ASSERT_TRUE(CharCliActivationStart(OWN, 2, 4));
    // The bar lies two codes past the first after one start and one end. The monitor's own
    // sub-monitor is at its third code as well, having also shown the 1.4 s start.
    EXPECT_TRUE(FrameGetChild(m_warmup, GM_SKILL_FAST_BOOST_FIRST + 2));
    // A halt fades over two seconds.
    ASSERT_TRUE(CharCliActivationHalt(OWN, 2));
    EXPECT_FALSE(FrameGetChild(FrameGetChild(m_warmup, GM_SKILL_FAST_BOOST_FIRST + 2), 2)) << "no flash without an icon";
    // A halt adds children 2 and 3 to the widget, where an end adds child 1.
    EXPECT_TRUE(FrameGetChild(FrameGetChild(Sub(OWN), GM_SKILL_WARMUP_FIRST + 2), 2)) << "the monitor's halt flashes";
    EXPECT_TRUE(FrameGetChild(FrameGetChild(Sub(OWN), GM_SKILL_WARMUP_FIRST + 2), 3));
    FrContentTick(GM_SKILL_WARMUP_HALT_FADE * 0.75f);
    EXPECT_TRUE(FrameGetChild(m_warmup, GM_SKILL_FAST_BOOST_FIRST + 2));
    // Together with the tick before, 1.25 of the fade's length have passed.
    TickPast(GM_SKILL_WARMUP_HALT_FADE / 2);
    EXPECT_FALSE(FrameGetChild(m_warmup, GM_SKILL_FAST_BOOST_FIRST + 2));
}

TEST_F(GmSkillMonitorFrames, NotificationsOfBadAgentsOrShortPayloadsAreDropped) {
    CLogCapture log;
    // Two agents that cannot be shown, one unknown and one 0, give one log line each. The warm-up
    // display adds none.
    CharCliActivation bad = {0xFFFFFF, 1, 2, 2};
    FrameBroadcast(UI_MSG_ACTIVATION_STARTED, &bad, sizeof(bad));
    bad.agent = 0;
    // Eight bytes hold the agent and the skill, which is enough for an instant use; only its agent
    // is wrong here.
    FrameBroadcast(UI_MSG_ACTIVATION_INSTANT, &bad, 8);
    EXPECT_EQ(log.Count(L"GmSkillMonitor: skill 1 of agent"), 2u);
    CharCliActivation shortStart = {OWN, 1, 2, 2};
    // A start also needs its seconds, so the same eight bytes are too short. Both windows check
    // the size and each logs it, hence the count of 2.
    FrameBroadcast(UI_MSG_ACTIVATION_STARTED, &shortStart, 8);  // no seconds
    EXPECT_EQ(log.Count(L"without its agent and skill dropped"), 2u) << "the monitor's and the warm-up's";
    // The agent is good this time and the size is enough, so the skill's number alone causes the
    // drop.
    CharCliActivation pastSkills = {OWN, 5000, 2, 2};
    FrameBroadcast(UI_MSG_ACTIVATION_INSTANT, &pastSkills, 8);
    EXPECT_EQ(log.Count(L"of skill 5000, past the skills, dropped"), 1u);
    // None of the four notifications may leave anything behind in either window, which the log
    // lines alone would not show.
    EXPECT_FALSE(FrameGetRelated(m_monitor, 1, 0));
    EXPECT_FALSE(FrameGetRelated(m_warmup, 1, 0));
}
