// The effects monitor: the sort groups, the grid and its measure, the
// placement flags and tip anchors, the blinking of a timed effect, the
// instances' order and shown rank, the floater's tracks; and the monitor in a
// frame tree against the character client's buffs: one icon per skill in the
// groups' order, kept while one of its buffs is left, an upkeep icon's end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/controls/ctlprogress.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charclimission.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmeffect.h"
// Last: it brings the system's headers, whose FrameRect would hide the frames'.
#include "qm/const/tests/consttest.h"

namespace {

const AgentId AGENT = 5, OTHER = 6, SOURCE = 9;

// skill: type
const uint32_t SKILL_TYPES[][2] = {{1, 4}, {2, 6}, {3, 8}, {4, 10}, {5, 0}, {6, 30}, {7, 29}};

void LoadSkills() {
    std::vector<SkillRecordRow> rows;
    for (const auto& st : SKILL_TYPES) {
        SkillRecordRow row(st[0]);
        row.Word(12) = st[1];
        rows.push_back(row);
    }
    ASSERT_TRUE(LoadSkillRows(rows));
}

}  // namespace

TEST(GmEffect, SortGroupsFollowTheTableAndATypeWithoutOneIsLeftUnassigned) {
    LoadSkills();
    const struct {
        unsigned code, group;
    } cases[] = {
        {GM_EFFECT_CODE_MISSION, 0}, {GM_EFFECT_CODE_MORALE, 1}, {GM_EFFECT_CODE_COUNTER, 2},
        {GM_EFFECT_UPKEEP_FIRST + 7, 3}, {GM_EFFECT_UPKEEP_TERM - 1, 3},
        {GM_EFFECT_SKILL_FIRST + 3, 4},   // type 8
        {GM_EFFECT_SKILL_FIRST + 1, 5},   // type 4
        {GM_EFFECT_SKILL_FIRST + 4, 8},   // type 10
        {GM_EFFECT_SKILL_FIRST + 2, 12},  // type 6
        {GM_EFFECT_SKILL_FIRST + 7, 13},  // type 29
        {GM_EFFECT_SKILL_FIRST + 5, GM_EFFECT_GROUP_NONE},  // type 0
        {GM_EFFECT_SKILL_FIRST + 6, GM_EFFECT_GROUP_NONE},  // type 30
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmEffectGetSortGroup(c.code), c.group) << c.code;
    for (uint32_t type : {22u, 5u, 3u, 19u, 12u})
        EXPECT_LT(GmEffectGetSkillTypeGroup(type), 13u) << type;
    ConstTablesReset();
}

TEST(GmEffect, TheGridAndTheMeasureNeverDivideByNoLines) {
    const struct {
        float w, h, size;
        unsigned icons;
        bool horizontal;
        unsigned perLine, lines;
        float wantW, wantH;
    } cases[] = {
        {360, 52, 52, 4, true, 6, 1, 208, 52},     // one row
        {104, 156, 52, 5, false, 3, 2, 104, 156},  // a column of three, two lines: ceil(5 / 2) = 3 down
        {360, 52, 52, 0, true, 6, 1, 0, 0},        // empty: nothing across
        {0.5f, 0.5f, 52, 2, true, 0, 0, 1, 1},     // not one icon fits: one unit, no division by zero
    };
    for (const auto& c : cases) {
        const GmEffectGrid g = GmEffectGetGrid(c.w, c.h, c.size);
        EXPECT_EQ(g.horizontal, c.horizontal);
        EXPECT_EQ(g.perLine, c.perLine) << c.w << "x" << c.h;
        EXPECT_EQ(g.lines, c.lines) << c.w << "x" << c.h;
        const FrameVec2 m = GmEffectMeasure(c.w, c.h, c.size, c.icons);
        EXPECT_FLOAT_EQ(m.x, c.wantW) << c.w << "x" << c.h << " " << c.icons;
        EXPECT_FLOAT_EQ(m.y, c.wantH) << c.w << "x" << c.h << " " << c.icons;
    }
}

TEST(GmEffect, PlacementFlagsAndTheTipAnchorsTheyGive) {
    const FrameVec2 root = {800, 600};
    // y up: 500 is the upper part.
    EXPECT_EQ(GmEffectGetPlacement({100, 500}, root, {300, 52}), 0u);
    EXPECT_EQ(GmEffectGetPlacement({400, 500}, root, {300, 52}), 1u);  // the middle counts as the right
    EXPECT_EQ(GmEffectGetPlacement({100, 100}, root, {52, 300}), 6u);
    const struct {
        unsigned placement, owner, tip;
    } cases[] = {
        // A row: the tip under (upper half) or over (lower half) the icon, its
        // left edge on the icon's left in the left half, its right on the right.
        {0, FRAME_TIP_LEFT | FRAME_TIP_BOTTOM, FRAME_TIP_LEFT | FRAME_TIP_TOP},
        {1, FRAME_TIP_RIGHT | FRAME_TIP_BOTTOM, FRAME_TIP_RIGHT | FRAME_TIP_TOP},
        {2, FRAME_TIP_LEFT | FRAME_TIP_TOP, FRAME_TIP_LEFT | FRAME_TIP_BOTTOM},
        {3, FRAME_TIP_RIGHT | FRAME_TIP_TOP, FRAME_TIP_RIGHT | FRAME_TIP_BOTTOM},
        // A column: beside the icon, toward the middle.
        {4, FRAME_TIP_RIGHT | FRAME_TIP_BOTTOM, FRAME_TIP_LEFT | FRAME_TIP_BOTTOM},
        {5, FRAME_TIP_LEFT | FRAME_TIP_BOTTOM, FRAME_TIP_RIGHT | FRAME_TIP_BOTTOM},
        {6, FRAME_TIP_RIGHT | FRAME_TIP_TOP, FRAME_TIP_LEFT | FRAME_TIP_TOP},
        {7, FRAME_TIP_LEFT | FRAME_TIP_TOP, FRAME_TIP_RIGHT | FRAME_TIP_TOP}};
    for (const auto& c : cases) {
        unsigned owner, tip;
        GmEffectGetTipAnchors(c.placement, &owner, &tip);
        EXPECT_EQ(owner, c.owner) << c.placement;
        EXPECT_EQ(tip, c.tip) << c.placement;
    }
}

TEST(GmEffect, ATimedEffectBlinksBeforeItsEndAndQuickensTowardIt) {
    const struct {
        float seconds, blinkAt;
    } cases[] = {{3, 1}, {1.5f, 0}, {60, 56}, {15, 12}};
    for (const auto& c : cases) {
        GmEffectTimer t;
        ASSERT_TRUE(t.Restart(c.seconds));
        EXPECT_FLOAT_EQ(t.blinkAt, c.blinkAt) << c.seconds;
    }
    GmEffectTimer t;
    t.Restart(3);
    EXPECT_FALSE(t.Step(0.9f));
    EXPECT_TRUE(t.Step(0.2f));  // past 1 s: dimmed
    EXPECT_TRUE(t.dim);
    EXPECT_FLOAT_EQ(t.blinkAt, 1 + 0.25f);  // (3 - 1) / 8
    // A shorter time than the one still running is ignored; a longer one restarts.
    EXPECT_FALSE(t.Restart(1));
    EXPECT_TRUE(t.Restart(10));
    EXPECT_FALSE(t.dim);
    EXPECT_FLOAT_EQ(t.longest, 10);
    // Its end dims the icon for good.
    EXPECT_TRUE(t.Step(8.05f));
    t.Step(2);
    EXPECT_FALSE(t.running);
    EXPECT_TRUE(t.dim);
    EXPECT_FALSE(t.Step(1));
}

TEST(GmEffect, InstancesKeepAscendingValuesAndTheLastGivesTheRank) {
    TArray<GmEffectInstance> instances;
    EXPECT_EQ(GmEffectShownRank(instances), 0);
    GmEffectInsertInstance(&instances, {1, 0, 103});
    GmEffectInsertInstance(&instances, {2, 0, 5});
    GmEffectInsertInstance(&instances, {3, 0, 5});  // before the equal one
    ASSERT_EQ(instances.Count(), 3u);
    EXPECT_EQ(instances[0].buffId, 3u);
    EXPECT_EQ(instances[1].buffId, 2u);
    EXPECT_EQ(instances[2].buffId, 1u);
    EXPECT_EQ(GmEffectShownRank(instances), 3);
    instances.RemoveAt(2);
    EXPECT_EQ(GmEffectShownRank(instances), 5);
}

TEST(GmEffect, TheFloatersTracksZoomInAndAStepHoldsItsPredecessor) {
    const GmFloaterKey fade[] = {{0, 0, 0}, {0.2f, 3, 1}};
    const GmFloaterKey zoom[] = {{0, 0, 0.25f}, {0.2f, 3, 4}, {0.3f, 2, 1}};
    CGmFloaterTrack opacity, scale;
    opacity.Load(fade, 2);
    scale.Load(zoom, 3);
    EXPECT_FLOAT_EQ(scale.Length(), 0.5f);
    EXPECT_NEAR(opacity.Evaluate(0.1f), 0.794f, 0.001f);
    EXPECT_NEAR(scale.Evaluate(0.1f), 3.226f, 0.002f);
    EXPECT_FLOAT_EQ(scale.Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(scale.Evaluate(9), 1);
    EXPECT_NEAR(scale.Evaluate(0.35f), 4 - 3 * 0.125f, 0.001f);  // ease-in: t = 0.5 cubed
    const GmFloaterKey step[] = {{5, 1, 2}, {1, 0, 7}};  // the first key's delay and curve ignored
    CGmFloaterTrack s;
    s.Load(step, 2);
    EXPECT_FLOAT_EQ(s.Length(), 1);
    EXPECT_FLOAT_EQ(s.Evaluate(0.99f), 2);
    EXPECT_FLOAT_EQ(s.Evaluate(1), 7);
    const GmFloaterKey one[] = {{3, 1, 0.5f}};
    CGmFloaterTrack single;
    single.Load(one, 1);
    EXPECT_FLOAT_EQ(single.Length(), 0);  // finishes on its first tick
    EXPECT_FLOAT_EQ(single.Evaluate(0), 0.5f);
}

namespace {

class GmEffectFrames : public testing::Test {
protected:
    void SetUp() override {
        LoadSkills();
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
        PrefInit();
        FrameCoreStart(800, 600);
        m_target = FrameCreate(0, GM_EFFECT_STYLE_FILL, 75, GmEffectProc, 0);
        m_upkeep = FrameCreate(0, GM_EFFECT_STYLE_UPKEEP, 103, GmEffectProc, 0);
        ASSERT_TRUE(m_target && m_upkeep);
    }
    void TearDown() override {
        FrameCoreStop();
        CharCliWorldLeave();
        ConstTablesReset();
    }
    static void Buff(SkillId skill, uint32_t buffId, int32_t value = 1, AgentId agent = AGENT) {
        ASSERT_TRUE(CharCliBuffAddTarget(agent, {skill, value, buffId, SOURCE, 0, 0}));
    }
    // The effect children's codes in their order.
    static std::vector<unsigned> Codes(FrameId monitor) {
        std::vector<unsigned> codes;
        for (FrameId c = FrameGetRelated(monitor, 1, 0); c; c = FrameGetRelated(monitor, 5, c))
            codes.push_back(FrameGetChildCode(c));
        return codes;
    }
    FrameId m_target = 0, m_upkeep = 0;
};

const unsigned S = GM_EFFECT_SKILL_FIRST;

}  // namespace

TEST_F(GmEffectFrames, IconsStandInTheGroupsOrderOnePerSkill) {
    Buff(1, 11);  // before the agent: the fill finds it
    FrameSendMsg(m_target, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{S + 1}));
    Buff(2, 12);
    Buff(3, 13);
    Buff(1, 14, 7);
    Buff(4, 15, 1, OTHER);  // another agent's
    // type 8 (group 4), type 4 (5), type 6 (12)
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{S + 3, S + 1, S + 2}));
    // The same agent again leaves it as it is; agent 0 empties it.
    FrameSendMsg(m_target, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    EXPECT_EQ(Codes(m_target).size(), 3u);
    ASSERT_TRUE(CharCliBuffRemoveTarget(AGENT, 11));
    EXPECT_TRUE(FrameGetChild(m_target, S + 1)) << "one of its two buffs left";
    ASSERT_TRUE(CharCliBuffRemoveTarget(AGENT, 14));
    EXPECT_FALSE(FrameGetChild(m_target, S + 1));
    FrameSendMsg(m_target, GM_EFFECT_MSG_SET_AGENT, nullptr, nullptr);
    EXPECT_TRUE(Codes(m_target).empty());
}

TEST_F(GmEffectFrames, ASkillTypeWithoutAGroupIsLoggedAndSortsLast) {
    FrameSendMsg(m_target, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    CLogCapture log;
    Buff(5, 21);
    Buff(2, 22);
    // Tried at its creation and again when its first buff activates it.
    EXPECT_EQ(log.Count(L"Skill type 0 could not be assigned to a sort group. (Skill: 5)"), 2u);
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{S + 2, S + 5}));
}

TEST_F(GmEffectFrames, AnUpkeepIconComesAndGoesWithItsBuffOnly) {
    ASSERT_TRUE(CharCliBuffAddSource(AGENT, {4, 1, 31, OTHER}));
    FrameSendMsg(m_upkeep, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    ASSERT_TRUE(CharCliBuffAddSource(AGENT, {2, 1, 32, OTHER}));
    Buff(1, 33);  // a buff on the agent is not the upkeep monitor's
    EXPECT_EQ(Codes(m_upkeep), (std::vector<unsigned>{GM_EFFECT_UPKEEP_FIRST + 31, GM_EFFECT_UPKEEP_FIRST + 32}));
    ASSERT_TRUE(CharCliBuffRemoveSource(AGENT, 31));
    EXPECT_EQ(Codes(m_upkeep), (std::vector<unsigned>{GM_EFFECT_UPKEEP_FIRST + 32}));
}

TEST_F(GmEffectFrames, IconsLieFromTheCornerTheMonitorIsNearest) {
    FrameSendMsg(m_target, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    Buff(1, 11);
    Buff(2, 12);
    // In the upper right: from the right edge, along the top.
    FrameSetRect(m_target, {440, 500}, {360, 52});
    FrameLayoutPass();
    FrameVec2 first, second;
    FrameGetGeometry(FrameGetChild(m_target, S + 1), &first, nullptr, nullptr, nullptr);
    FrameGetGeometry(FrameGetChild(m_target, S + 2), &second, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(first.x, 360 - 52);
    EXPECT_FLOAT_EQ(second.x, 360 - 104);
    // Moved to the left half: mirrored, the order kept.
    FrameSetRect(m_target, {0, 500}, {360, 52});
    FrameLayoutPass();
    FrameGetGeometry(FrameGetChild(m_target, S + 1), &first, nullptr, nullptr, nullptr);
    FrameGetGeometry(FrameGetChild(m_target, S + 2), &second, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(first.x, 0);
    EXPECT_FLOAT_EQ(second.x, 52);
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{S + 1, S + 2}));
}

TEST_F(GmEffectFrames, TheCounterAndMoraleIconsStandWhileTheyAreNotNeutral) {
    FrameSendMsg(m_target, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    Buff(3, 11);
    // Never reported: neutral, no icon.
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{S + 3}));
    ASSERT_TRUE(CharCliAgentSetCounter(AGENT, 3));
    ASSERT_TRUE(CharCliAgentSetMorale(AGENT, 110));
    ASSERT_TRUE(CharCliAgentSetMorale(OTHER, 50));  // another agent's
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{GM_EFFECT_CODE_MORALE, GM_EFFECT_CODE_COUNTER, S + 3}));
    ASSERT_TRUE(CharCliAgentSetCounter(AGENT, 0));
    ASSERT_TRUE(CharCliAgentSetMorale(AGENT, CHAR_MORALE_NEUTRAL));
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{S + 3}));
    // A new counter brings its icon back; an agent given with one shows it at once.
    ASSERT_TRUE(CharCliAgentSetCounter(AGENT, 1));
    EXPECT_TRUE(FrameGetChild(m_target, GM_EFFECT_CODE_COUNTER));
    FrameSendMsg(m_target, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)OTHER, nullptr);
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{GM_EFFECT_CODE_MORALE}));
}

TEST_F(GmEffectFrames, TheMissionIconStandsFirstWhileItsBuffIsCarriedAndBarsTheCounters) {
    FrameSendMsg(m_target, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    Buff(3, 11);
    Buff(GM_EFFECT_SKILL_MISSION, 12);
    Buff(GM_EFFECT_SKILL_MISSION, 13);
    // No skill icon of its own; before the others.
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{GM_EFFECT_CODE_MISSION, S + 3}));
    const FrameId icon = FrameGetChild(m_target, GM_EFFECT_CODE_MISSION);
    const FrameId bar = FrameGetChild(icon, 2), number = FrameGetChild(icon, 3);
    auto barAt = [&] {
        unsigned current = 0, max = 0;
        FrameSendMsg(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
        FrameSendMsg(bar, CTL_PROGRESS_MSG_GET_MAX, nullptr, &max);
        return std::vector<unsigned>{current, max};
    };
    // Both counters 0: no bar and no number.
    EXPECT_FALSE(FrameIsShown(bar));
    EXPECT_FALSE(FrameIsShown(number));
    CharCliMissionCounterSet(3, 0);
    EXPECT_TRUE(FrameIsShown(bar));
    EXPECT_EQ(barAt(), (std::vector<unsigned>{3, 3}));
    EXPECT_FALSE(FrameIsShown(number));
    CharCliMissionCounterSet(3, 2);
    EXPECT_EQ(barAt(), (std::vector<unsigned>{3, 5}));
    EXPECT_TRUE(FrameIsShown(number));
    // It goes with the last of its buffs.
    ASSERT_TRUE(CharCliBuffRemoveTarget(AGENT, 12));
    EXPECT_TRUE(FrameGetChild(m_target, GM_EFFECT_CODE_MISSION));
    ASSERT_TRUE(CharCliBuffRemoveTarget(AGENT, 13));
    EXPECT_EQ(Codes(m_target), (std::vector<unsigned>{S + 3}));
}

TEST(GmEffect, TheMissionStateFollowsTheTypeTheWorldAndTheProgress) {
    const struct {
        uint32_t type, world;
        unsigned progress;
        bool known, can, medals, complete;
    } cases[] = {
        {0, 0, 3, true, false, false, false},  {5, 0, 2, true, true, false, false},
        {5, 0, 3, true, true, false, true},    {6, 2, 1, true, true, true, false},
        {6, 6, 3, true, true, true, true},     {5, 4, 3, true, true, true, true},
        {5, 1, 3, false, false, false, false}, {6, 7, 3, false, false, false, false},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        GmEffectMissionState state;
        EXPECT_EQ(GmEffectGetMissionState(c.type, c.world, c.progress, &state), c.known) << c.type << " " << c.world;
        EXPECT_EQ(state.canBeCompleted, c.can) << c.type << " " << c.world;
        EXPECT_EQ(state.usesMedals, c.medals) << c.type << " " << c.world;
        EXPECT_EQ(state.isComplete, c.complete) << c.type << " " << c.world;
        EXPECT_EQ(log.Count(L"has no completion rule"), c.known ? 0u : 1u);
    }
    // Finished: complete or not completable, unless a counting mission's second counter runs.
    const GmEffectMissionState open = {true, true, false}, done = {true, true, true}, none = {};
    EXPECT_FALSE(GmEffectMissionFinished(open, 0, 0));
    EXPECT_TRUE(GmEffectMissionFinished(done, 0, 0));
    EXPECT_TRUE(GmEffectMissionFinished(none, 0, 2));
    EXPECT_FALSE(GmEffectMissionFinished(done, GM_EFFECT_MISSION_FLAG_COUNTED, 2));
    EXPECT_TRUE(GmEffectMissionFinished(done, GM_EFFECT_MISSION_FLAG_COUNTED, 0));
    const struct {
        GmEffectMissionState state;
        uint32_t flags, second;
        unsigned text;
        bool number;
    } tips[] = {
        {done, GM_EFFECT_MISSION_FLAG_COUNTED, 0, 64879, true}, {open, GM_EFFECT_MISSION_FLAG_COUNTED, 1, 64880, true},
        {done, 0, 0, 64875, false}, {open, 0, 0, 64876, false}, {{true, false, false}, 0, 0, 64877, false},
        {none, 0, 0, 64878, false},
    };
    for (const auto& t : tips) {
        const GmEffectSpecialTip tip = GmEffectGetMissionTip(t.state, t.flags, 7, t.second);
        EXPECT_EQ(tip.text, t.text);
        EXPECT_EQ(tip.withNumber, t.number);
        EXPECT_EQ(tip.number, t.number ? 7u : 0u);
    }
}

TEST(GmEffect, TheCounterAndMoraleTipsNameAnotherAgent) {
    const struct {
        bool morale, controlled;
        uint32_t value;
        unsigned text;
        bool number, name;
    } cases[] = {
        {false, true, 3, 50499, true, false}, {false, false, 3, 50498, true, true},
        {true, true, 110, 50501, false, false}, {true, true, 85, 50503, false, false},
        {true, false, 110, 50500, false, true}, {true, false, 100, 50502, false, true},
    };
    for (const auto& c : cases) {
        const GmEffectSpecialTip tip = GmEffectGetSpecialTip(c.morale, c.controlled, c.value);
        EXPECT_EQ(tip.text, c.text) << c.value;
        EXPECT_EQ(tip.withNumber, c.number);
        EXPECT_EQ(tip.withName, c.name);
    }
}

TEST(GmEffect, MoraleShowsAsASignedPercentageFromNeutral) {
    const struct {
        int32_t morale;
        const wchar_t* shown;
    } cases[] = {{110, L"+10%"}, {85, L"-15%"}, {0, L"-100%"}, {-900, L"-1000"}};  // cut to five characters
    for (const auto& c : cases) {
        wchar_t out[GM_EFFECT_MORALE_CHARS];
        EXPECT_STREQ(GmEffectFormatMorale(c.morale, out), c.shown) << c.morale;
    }
}

TEST(GmEffect, TheUpkeepTipNamesATargetThatIsNoCharacterByItsText) {
    LoadSkills();
    TArray<wchar_t> buffer;
    const std::wstring tip = GmUpkeepInfoText(4, 99, &buffer);  // agent 99 has no view: no character
    EXPECT_NE(tip.find(TextEncodeId(704)), std::wstring::npos);
    EXPECT_NE(tip.find(TextEncodeId(1114)), std::wstring::npos);
    ConstTablesReset();
}
