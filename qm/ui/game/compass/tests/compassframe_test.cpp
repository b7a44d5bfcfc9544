// The compass frame on the character channel: a hero key chooses flag 0
// after the double-press wait and a drop on the disc orders every hero there
// (0x1f); a flag without its hero is no key's; a click on the disc goes out
// as a one-knot stroke (0x31) that the stand-in game server passes back as
// the party's, and the compass shows it as a ping.
#include <cstring>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frmdraw.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/ui/game/compass/compassint.h"
#include "qm/ui/game/compass/tests/compasstest.h"
#include "tools/standin/servers/sicompass.h"
#include "tools/standin/servers/siworld.h"

namespace {

using Words = std::vector<uint32_t>;

class CompassFrame : public CompassTest {
protected:
    void SetUp() override {
        CompassTest::SetUp();
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
        FrameCoreStart(800, 600);
        SetHeroes({101});
        m_frame = FrameCreate(0, 0, 13, CompassProc, 0, L"Compass");
        ASSERT_TRUE(m_frame);
        Send(FRAME_MSG_BUILD_CONTENT, &m_build);
    }
    void TearDown() override {
        FrameCoreStop();
        AgentSetConnection(nullptr);
        CompassTest::TearDown();
    }
    // Frame messages as the frame system hands them to the procedure.
    void Send(unsigned msg, void* p1) {
        const FrameMsgHdr hdr = {m_frame, msg, nullptr, 0, 0, 0};
        CompassProc(&hdr, p1, nullptr);
    }
    int32_t Placing() {
        int32_t answer = -1;
        FrameSendMsg(m_frame, COMPASS_MSG_GET_PLACING, nullptr, &answer);
        return answer;
    }

    CCharChannel m_channel;
    FrameId m_frame = 0;
    // A compass of side 256 over its strip of buttons: y0 = 25.6.
    FrameMsgBuildContent m_build = {FRAME_LAYERS_ALL, 256, 281.6f, {0, 0, 256, 281.6f}, {0, 0, 256, 281.6f}, 0, 0};
};

TEST_F(CompassFrame, AHeroKeyThenADropOnTheDiscOrdersEveryHero) {
    FrameSendMsg(m_frame, COMPASS_MSG_FLAG_KEY, (void*)(uintptr_t)0, nullptr);
    EXPECT_EQ(Placing(), (int32_t)COMPASS_FLAG_NONE) << "the double-press wait first";
    FrameTimersAdvance(0.25f);
    EXPECT_EQ(Placing(), 0);
    // A tenth of the side above the middle: facing east without a focus, 1107.7 units east.
    FrameMsgDrag drop = {};
    drop.x = 128, drop.y = 25.6f + 128 + 25.6f;
    Send(FRAME_MSG_DROP, &drop);
    EXPECT_EQ(Placing(), (int32_t)COMPASS_FLAG_NONE);
    const auto sent = m_channel.Sent(standin::WorldClientDefs());
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 5u);
    EXPECT_EQ(sent[0][0], 0x1fu);
    float x, y;
    memcpy(&x, &sent[0][1], 4);
    memcpy(&y, &sent[0][2], 4);
    EXPECT_NEAR(x, 1107.69f, 0.05f);
    EXPECT_NEAR(y, 0, 0.05f);
}

TEST_F(CompassFrame, AFlagWithoutItsHeroIsNoKeys) {
    FrameSendMsg(m_frame, COMPASS_MSG_FLAG_KEY, (void*)(uintptr_t)2, nullptr);
    FrameTimersAdvance(0.25f);
    EXPECT_EQ(Placing(), (int32_t)COMPASS_FLAG_NONE);
    // Hero 1's flag, dropped outside the disc, orders nothing.
    FrameSendMsg(m_frame, COMPASS_MSG_FLAG_KEY, (void*)(uintptr_t)1, nullptr);
    FrameTimersAdvance(0.25f);
    EXPECT_EQ(Placing(), 1);
    FrameMsgDrag drop = {};
    drop.x = 2, drop.y = 25.6f + 2;
    Send(FRAME_MSG_DROP, &drop);
    EXPECT_EQ(Placing(), (int32_t)COMPASS_FLAG_NONE);
    EXPECT_TRUE(m_channel.Sent(standin::WorldClientDefs()).empty());
}

TEST_F(CompassFrame, AClickGoesOutAsOneKnotAndComesBackAsAPing) {
    CompassCanvas* canvas = CompassIntGetCanvas(m_frame);
    ASSERT_TRUE(canvas);
    FrameMsgMouse m = {};
    m.x = 128, m.y = 25.6f + 128 + 25.6f;
    Send(FRAME_MSG_MOUSE_DOWN, &m);
    Send(FRAME_MSG_MOUSE_UP, &m);
    ASSERT_EQ(canvas->pings.Count(), 1u);
    CompassCanvasRender(canvas, {0, 0}, {1, 0}, canvas->lastRender + 250);
    const auto sent = m_channel.Sent(standin::WorldClientDefs());
    ASSERT_EQ(sent.size(), 1u);
    Words expected(19, 0);
    expected[0] = 0x31, expected[1] = 7, expected[2] = 1, expected[3] = 12;  // tile (12, 0)
    EXPECT_EQ(sent[0], expected);
    // The party's stroke of one knot, which no stroke of theirs holds yet.
    const uint32_t knots[standin::COMPASS_KNOTS] = {0xFFFEu << 16 | 5};  // tile (5, -2)
    ASSERT_TRUE(m_channel.Send(standin::CompassStroke(standin::WORLD_PLAYER, 7, 1, knots)));
    ASSERT_EQ(canvas->pings.Count(), 2u);
    EXPECT_EQ(canvas->pings[1].p.x, 480);
    EXPECT_EQ(canvas->pings[1].p.y, -192);
    EXPECT_EQ(canvas->pings[1].colour, COMPASS_PING_RED);
}

TEST_F(CompassFrame, AStrokeOfMoreKnotsThanAMessageHoldsIsDropped) {
    const uint32_t knots[standin::COMPASS_KNOTS] = {};
    ASSERT_TRUE(m_channel.Send(standin::CompassStroke(9, 1, 17, knots)));
    EXPECT_TRUE(Logged(L"minimap stroke of 17 knots is dropped"));
    EXPECT_EQ(CompassIntGetCanvas(m_frame)->strokes.Count(), 0u);
}

}  // namespace

namespace {

struct QuestLocation {
    int32_t challenge;
    float x, y;
};
const unsigned QUEST_LOCATED = 0x10000149, QUEST_MOVED = 0x1000014f, QUEST_ABANDONED = 0x1000014b,
               QUEST_REMOVED = 0x1000014d;

void Locate(unsigned msg, int32_t challenge, float x, float y) {
    QuestLocation q = {challenge, x, y};
    FrameBroadcast(msg, &q, sizeof q);
}
FrameId Effect(FrameId compass) {
    return FrameGetChild(compass, COMPASS_QUEST_EFFECT_CHILD);
}

// The frame system's render, to the compass and its effect frame.
class CompassQuest : public CompassFrame {
protected:
    void Render(float seconds) {
        Send(FRAME_MSG_RENDER, &seconds);
        if (const FrameId effect = Effect(m_frame)) {
            const FrameMsgHdr hdr = {effect, FRAME_MSG_RENDER, nullptr, 0, 0, 0};
            CompassQuestEffectProc(&hdr, &seconds, nullptr);
        }
    }
};

}  // namespace

// A located quest: its sign, and the effect that fades in over 0.1 s, is
// largest about half a second in, fades out over the last 0.1 s and is gone
// after a second.
TEST_F(CompassQuest, AQuestLocationShowsItsSignWithTheEffect) {
    Locate(QUEST_LOCATED, 7, 1000, 0);
    CompassTarget* target = CompassIntGetTarget(m_frame);
    ASSERT_TRUE(target);
    EXPECT_EQ(CompassTargetGetId(target), 7);
    const FrameId effect = Effect(m_frame);
    ASSERT_TRUE(effect);
    float size = 0, largest = 0, largestAt = 0;
    uint32_t colour = 0;
    Render(0.05f);
    ASSERT_TRUE(CompassQuestEffectGetLook(effect, &size, &colour));
    EXPECT_EQ(colour, (uint32_t)std::floor(0.5f * 0.85f * 255) << 24 | 0xFF8019u);
    EXPECT_TRUE(target->questShown);
    for (float t = 0.1f; t < 0.95f; t += 0.05f) {
        Render(0.05f);
        ASSERT_TRUE(CompassQuestEffectGetLook(effect, &size, &colour));
        if (size > largest) {
            largest = size;
            largestAt = t;
        }
        if (t > 0.15f && t < 0.85f) {
            EXPECT_EQ(colour >> 24, 216u) << t;
        }
    }
    EXPECT_NEAR(largestAt, 0.5f, 0.11f);
    Render(0.1f);
    Render(0.05f);
    EXPECT_FALSE(Effect(m_frame)) << "gone after a second";
    EXPECT_EQ(CompassTargetGetId(target), 7) << "the sign stays";
}

// The sign: in range where the point lies (no focus: the compass faces east),
// fading near the middle; out of range pinned to the rim.
TEST_F(CompassQuest, TheQuestSignInRangeAndOnTheRim) {
    CompassTarget* target = CompassIntGetTarget(m_frame);
    ASSERT_TRUE(target);
    const float s = CompassSide(target->rect), y0 = target->rect.y0;
    const struct {
        float x, y;
        float distance;  // from the middle, in sides
    } cases[] = {{1000, 0, 1000 * COMPASS_SCALE}, {-2000, 0, 2000 * COMPASS_SCALE}, {20000, 0, COMPASS_RADIUS},
                 {0, -90000, COMPASS_RADIUS}};
    for (const auto& c : cases) {
        Locate(QUEST_MOVED, 3, c.x, c.y);
        Render(0.01f);
        const float dx = target->questAt.x - s / 2, dy = target->questAt.y - y0 - s / 2;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), c.distance * s, 0.01f) << c.x << ", " << c.y;
    }
}

// Setting the target again restarts the effect; (+inf, +inf), an abandon or
// the removal of its challenge clears it, another challenge's removal does
// not; a short record or a point that is no number is dropped with a log line.
TEST_F(CompassQuest, TheQuestTargetClearedAndBadLocationsDropped) {
    CompassTarget* target = CompassIntGetTarget(m_frame);
    ASSERT_TRUE(target);
    Locate(QUEST_LOCATED, 7, 1000, 0);
    const FrameId first = Effect(m_frame);
    Render(0.3f);
    Locate(QUEST_LOCATED, 7, 1000, 0);
    ASSERT_TRUE(Effect(m_frame));
    float size = 1;
    uint32_t colour;
    ASSERT_TRUE(CompassQuestEffectGetLook(Effect(m_frame), &size, &colour));
    EXPECT_LT(size, 0.01f) << "a new effect, not the one " << first << " 0.3 s in";
    Locate(QUEST_LOCATED, 7, INFINITY, INFINITY);
    EXPECT_FALSE(Effect(m_frame));
    Render(0.01f);
    EXPECT_FALSE(target->questShown);

    Locate(QUEST_LOCATED, 8, 500, 500);
    int32_t other = 9;
    FrameBroadcast(QUEST_REMOVED, &other, sizeof other);
    EXPECT_TRUE(std::isfinite(target->questPoint.x));
    int32_t its = 8;
    FrameBroadcast(QUEST_REMOVED, &its, sizeof its);
    EXPECT_FALSE(std::isfinite(target->questPoint.x));
    Locate(QUEST_LOCATED, 8, 500, 500);
    FrameBroadcast(QUEST_ABANDONED, nullptr, 0);
    EXPECT_FALSE(std::isfinite(target->questPoint.x));

    Locate(QUEST_LOCATED, 4, NAN, 0);
    EXPECT_TRUE(Logged(L"is no point"));
    EXPECT_FALSE(std::isfinite(target->questPoint.x));
    const int32_t shortRecord[2] = {4, 0};
    FrameBroadcast(QUEST_LOCATED, (void*)shortRecord, sizeof shortRecord);
    EXPECT_TRUE(Logged(L"of 8 bytes dropped"));
    EXPECT_EQ(CompassTargetGetId(target), 8);
}
