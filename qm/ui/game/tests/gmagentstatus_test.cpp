// The agent status: a bar's values from a status, the name's colour, the
// dot's icons and combo mark, and the target frame hidden without a target.
#include <gtest/gtest.h>

#include "base/rtl/tests/logcapture.h"
#include "qm/agentview/avmsg.h"
#include "qm/ui/game/gmagentstatus.h"

namespace {

TEST(GmAgentStatus, BarFillFromAStatus) {
    const struct {
        GmAgentBarStatus status;
        bool large;
        float scale;
        unsigned minimum;
        float divisor;
        unsigned fill, cap, number;
        int marks;
    } cases[] = {
        {{0.5f, 480, 0, 0.5f, 0}, true, 0, 1, 2, 1024, 1024, 240, 0},
        {{1, 480, 0, 1, 0x20}, false, 0.8f, 1, 2, 1638, 1638, 0, 0},      // scaled to 0.8
        {{0.5f, 480, 0, 0.5f, 0x1}, true, 0, 1, 2, 1024, 1024, 240, 0},   // its number still shown
        {{0.5f, 480, 0, 0.5f, 0x10}, true, 0, 1, 2, 1024, 1024, 0, 0},    // the number hidden
        {{0, 480, 0, 1, 0}, true, 0, 1, 2, 0, 2048, 1, 0},                // at least the minimum
        {{0.75f, 100, 0.1f, 0.5f, 0}, true, 0, 0, 2, 1024, 1024, 50, 5},  // the cap bounds the fill
        {{0.5f, 300, -0.01f, 1, 0}, true, 0, 0, 0.33f, 1024, 2048, 150, -9},
        {{0.5f, 300, 0.5f, 1, 0}, false, 0, 0, 2, 1024, 2048, 0, 0},      // small: no number, no marks
        {{7.0f, 300, 0, 3.0f, 0}, false, 0, 0, 2, 2048, 2048, 0, 0},      // the servers' fractions held to 1
        {{-1.0f, 300, 0, -2.0f, 0}, false, 0, 0, 2, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const GmAgentBarFill f = GmAgentStatusBarFill(c.status, c.large, c.scale, c.minimum, c.divisor);
        EXPECT_EQ(f.fill, c.fill) << c.status.current;
        EXPECT_EQ(f.cap, c.cap) << c.status.current;
        EXPECT_LE(f.fill, f.cap);
        EXPECT_EQ(f.numbered, c.large);
        EXPECT_EQ(f.number, c.number) << c.status.current;
        EXPECT_EQ(f.marks, c.marks) << c.status.current;
    }
}

TEST(GmAgentStatus, HealthSchemeAndNameColourFirstMatchWins) {
    EXPECT_EQ(GmAgentStatusHealthScheme(0x41), 7u);
    EXPECT_EQ(GmAgentStatusHealthScheme(0x401), 0u);
    EXPECT_EQ(GmAgentStatusHealthScheme(0x400), 1u);
    EXPECT_EQ(GmAgentStatusHealthScheme(0), 5u);
    EXPECT_EQ(GmAgentStatusNameColor(GM_AGENT_STATE_DISABLED | GM_AGENT_STATE_DEAD, true), 0xff808080u);
    EXPECT_EQ(GmAgentStatusNameColor(GM_AGENT_STATE_DEAD | GM_AGENT_STATE_NO_VIEW, true), 0xffa0a0a0u);
    EXPECT_EQ(GmAgentStatusNameColor(GM_AGENT_STATE_NO_VIEW | GM_AGENT_STATE_TARGET, true), 0xffc0c0c0u);
    EXPECT_EQ(GmAgentStatusNameColor(GM_AGENT_STATE_TARGET, true), 0xffffeb46u);
    EXPECT_EQ(GmAgentStatusNameColor(GM_AGENT_STATE_TARGET, false), 0xffffffffu);
}

TEST(GmAgentStatus, DotIconsAndClearButtonImages) {
    EXPECT_EQ(GmAgentStatusDotIcons(0x2 | 0x8000), 0x2u | 0x8u);  // images 1 and 3
    EXPECT_EQ(GmAgentStatusDotIcons(0x80 | 0x800 | 0x10), 0x1u | 0x4u);
    EXPECT_EQ(GmAgentStatusDotIcons(0), 0u);
    EXPECT_EQ(GmAgentSelectionClearImage(true, true), 2u);
    EXPECT_EQ(GmAgentSelectionClearImage(false, true), 1u);
    EXPECT_EQ(GmAgentSelectionClearImage(false, false), 0u);
}

class GmAgentFrames : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        m_root = FrameCreate(0, 0, 1, FrameDefProc, 0, nullptr);
    }
    void TearDown() override { FrameCoreStop(); }
    FrameId m_root = 0;
};

void Combo(uint32_t agent, uint32_t state) {
    uint32_t words[2] = {agent, state};
    FrameBroadcast(AV_MSG_CHAR_TAG, words, sizeof(words));
}

}  // namespace

TEST_F(GmAgentFrames, ComboMarkFollowsItsAgentAndRefusesUnknownStates) {
    CLogCapture log;
    const FrameId dot = FrameCreate(m_root, 0x100, 5, GmAgentStatusDotProc, 0, nullptr);
    ASSERT_TRUE(dot);
    FrameSendMsg(dot, GM_AGENT_STATUS_MSG_SET_AGENT, (void*)(uintptr_t)7, nullptr);
    const FrameId mark = FrameGetChild(dot, 0);
    ASSERT_TRUE(mark);
    EXPECT_FALSE(FrameIsShown(mark));
    Combo(7, 2);
    EXPECT_TRUE(FrameIsShown(mark));
    Combo(7, 4);  // no such state: refused, the mark as it was
    EXPECT_TRUE(FrameIsShown(mark));
    EXPECT_EQ(log.Count(L"GmAgentStatusDot: combo state 4 of agent 7 refused"), 1u);
    Combo(8, 1);  // another agent's report hides this agent's mark
    EXPECT_FALSE(FrameIsShown(mark));
    Combo(7, 3);
    Combo(7, 0);
    EXPECT_FALSE(FrameIsShown(mark));
    // The icons stay hidden for an agent without flags; the dot measures nothing.
    for (unsigned code = 1; code <= GM_AGENT_DOT_ICONS; ++code)
        EXPECT_FALSE(FrameIsShown(FrameGetChild(dot, code))) << code;
    EXPECT_EQ(FrameMeasure(dot, {100, 20}).x, 0);
    Combo(7, 1);
    EXPECT_EQ(FrameMeasure(dot, {100, 20}).x, 16);
    EXPECT_EQ(FrameMeasure(dot, {100, 10}).x, 10);  // the icons square in a lower row
}

TEST_F(GmAgentFrames, TheTargetFrameWithoutATargetShowsNothing) {
    const FrameId frame = FrameCreate(m_root, 0, 111, GmAgentSelectionProc, 0, nullptr);
    ASSERT_TRUE(frame);
    for (unsigned code : {GM_AGENT_TARGET_CHILD_STATUS, GM_AGENT_TARGET_CHILD_BACK, GM_AGENT_TARGET_CHILD_CLEAR}) {
        ASSERT_TRUE(FrameGetChild(frame, code)) << code;
        EXPECT_FALSE(FrameIsShown(FrameGetChild(frame, code))) << code;
    }
    const FrameVec2 size = FrameMeasure(frame, {200, 100});
    EXPECT_EQ(size.x, 200);
    EXPECT_EQ(size.y, 40 + 3);  // a fifth of the width, and the margins 1 and 2
    EXPECT_EQ(FrameMeasure(frame, {200, 30}).y, 30);  // at most the given height
    // The status child: a health bar, a dot and a name; no energy bar.
    const FrameId status = FrameGetChild(frame, GM_AGENT_TARGET_CHILD_STATUS);
    EXPECT_TRUE(FrameGetChild(status, GM_AGENT_STATUS_CHILD_HEALTH));
    EXPECT_FALSE(FrameGetChild(status, GM_AGENT_STATUS_CHILD_ENERGY));
    EXPECT_TRUE(FrameGetChild(status, GM_AGENT_STATUS_CHILD_DOT));
    EXPECT_TRUE(FrameGetChild(status, GM_AGENT_STATUS_CHILD_NAME));
}

// An agent id of 0x1000000 or more is refused with a log line: the dot keeps
// its agent, whose combo reports it still shows.
TEST_F(GmAgentFrames, AgentIdsPastTheRangeAreRefused) {
    CLogCapture log;
    const struct {
        uint32_t agent;
        bool ok;
    } cases[] = {{0, true}, {7, true}, {0xffffff, true}, {0x1000000, false}, {0xffffffff, false}};
    for (const auto& c : cases)
        EXPECT_EQ(GmAgentIdOk(c.agent, "Test"), c.ok) << c.agent;
    EXPECT_EQ(log.Count(L"Test: agent id 16777216 refused"), 1u);
    const FrameId dot = FrameCreate(m_root, 0x100, 5, GmAgentStatusDotProc, 0, nullptr);
    ASSERT_TRUE(dot);
    FrameSendMsg(dot, GM_AGENT_STATUS_MSG_SET_AGENT, (void*)(uintptr_t)7, nullptr);
    FrameSendMsg(dot, GM_AGENT_STATUS_MSG_SET_AGENT, (void*)(uintptr_t)0x1000000, nullptr);
    EXPECT_EQ(log.Count(L"GmAgentStatusDot: agent id 16777216 refused"), 1u);
    Combo(7, 2);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(dot, 0)));
}
