// The canvas on a driven clock: a click becomes a red ping and a one-knot
// stroke; a stroke is sampled every 25 ms and sent in batches every 250 ms,
// at most 16 knots a message (a longer queue is split); stroke numbers are
// reused; pings are at most 8 and live 3 s; the party's strokes replay at
// their pace; and the heroes' flags by the notifications that confirm them.
#include <vector>

#include "qm/ui/game/compass/compassint.h"
#include "qm/ui/game/compass/tests/compasstest.h"

namespace {

struct Batch {
    uint32_t stroke;
    std::vector<std::pair<int32_t, int32_t>> knots;
    bool operator==(const Batch&) const = default;
};
std::vector<Batch> s_sent;

void Record(uint32_t stroke, unsigned count, const int32_t knots[][2]) {
    EXPECT_LE(count, 16u);
    Batch b = {stroke, {}};
    for (unsigned i = 0; i < count; ++i)
        b.knots.push_back({knots[i][0], knots[i][1]});
    s_sent.push_back(b);
}

std::vector<std::pair<unsigned, bool>> s_worldFlags;  // flag, placed

void WorldFlag(unsigned flag, const AgentPoint* point) {
    s_worldFlags.push_back({flag, point != nullptr});
}

const CompassVec CENTRE = {0, 0}, NORTH = {0, 1};
const unsigned T0 = 100000;

class CompassCanvasTest : public CompassTest {
protected:
    void SetUp() override {
        CompassTest::SetUp();
        s_sent.clear();
        s_worldFlags.clear();
        m_canvas = CompassCanvasCreate(0, {0, 0, 256, 256}, T0);
        m_canvas->send = Record;
        m_canvas->worldFlag = WorldFlag;
    }
    void TearDown() override {
        CompassCanvasDestroy(m_canvas);
        CompassTest::TearDown();
    }
    void RenderAt(unsigned now) { CompassCanvasRender(m_canvas, CENTRE, NORTH, now); }
    unsigned Pending() const { return m_canvas->pendingKnots.Count() / 2; }

    CompassCanvas* m_canvas = nullptr;
};

TEST_F(CompassCanvasTest, AClickIsARedPingAndOneKnotSent) {
    CompassCanvasBeginStroke(m_canvas, {960, -192}, T0 + 10);
    CompassCanvasEndStroke(m_canvas, {960, -192}, T0 + 20);
    ASSERT_EQ(m_canvas->pings.Count(), 1u);
    EXPECT_EQ(m_canvas->pings[0].colour, COMPASS_PING_RED);
    EXPECT_EQ(m_canvas->strokes.Count(), 0u) << "the click's stroke goes at once";
    EXPECT_EQ(Pending(), 1u);
    RenderAt(T0 + 249);
    EXPECT_TRUE(s_sent.empty()) << "batches wait 250 ms";
    RenderAt(T0 + 250);
    EXPECT_EQ(s_sent, (std::vector<Batch>{{7, {{10, -2}}}}));
    EXPECT_EQ(Pending(), 0u);
    // The number came back: the next stroke takes 7 again.
    CompassCanvasBeginStroke(m_canvas, {0, 0}, T0 + 300);
    EXPECT_EQ(m_canvas->stroke, 7);
}

TEST_F(CompassCanvasTest, KnotsAreSampledEvery25Ms) {
    CompassCanvasBeginStroke(m_canvas, {0, 0}, T0);
    const struct {
        unsigned at;
        float x;
        unsigned knots, pending;
    } steps[] = {
        {10, 96, 2, 0},    // too soon: the last knot follows the mouse
        {25, 192, 2, 0},   // still not more than 25 ms
        {26, 288, 3, 2},   // a knot: the first goes with it
        {40, 384, 3, 2},
        {52, 480, 4, 3},
    };
    for (const auto& s : steps) {
        CompassCanvasContinueStroke(m_canvas, {s.x, 0}, T0 + s.at);
        const CompassStroke* stroke = CompassCanvasFindStroke(m_canvas, 0, m_canvas->stroke);
        ASSERT_TRUE(stroke);
        EXPECT_EQ(stroke->knots.Count(), s.knots) << s.at;
        EXPECT_EQ(Pending(), s.pending) << s.at;
        EXPECT_EQ(stroke->knots[stroke->knots.Count() - 1].p.x, s.x) << s.at;
    }
    CompassCanvasEndStroke(m_canvas, {576, 0}, T0 + 60);
    RenderAt(T0 + 250);
    EXPECT_EQ(s_sent, (std::vector<Batch>{{7, {{0, 0}, {3, 0}, {5, 0}, {6, 0}}}}));
    EXPECT_EQ(m_canvas->pings.Count(), 0u) << "a stroke is no click";
}

// A queue past a message's room (a slow frame) goes as several messages.
TEST_F(CompassCanvasTest, ALongQueueIsSplitIntoMessagesOf16) {
    CompassCanvasBeginStroke(m_canvas, {0, 0}, T0);
    for (unsigned i = 1; i <= 39; ++i)
        CompassCanvasContinueStroke(m_canvas, {96.0f * i, 0}, T0 + 26 * i);
    EXPECT_EQ(Pending(), 40u);
    RenderAt(T0 + 2000);
    ASSERT_EQ(s_sent.size(), 3u);
    EXPECT_EQ(s_sent[0].knots.size(), 16u);
    EXPECT_EQ(s_sent[1].knots.size(), 16u);
    EXPECT_EQ(s_sent[2].knots.size(), 8u);
    EXPECT_EQ(s_sent[2].knots.back(), (std::pair<int32_t, int32_t>{39, 0}));
    EXPECT_EQ(Pending(), 0u);
    // The late frame's wait starts over: no batch sooner than a whole one.
    CompassCanvasEndStroke(m_canvas, {0, 0}, T0 + 2001);
    RenderAt(T0 + 2001);
    EXPECT_EQ(s_sent.size(), 4u);
    CompassCanvasBeginStroke(m_canvas, {0, 0}, T0 + 2002);
    CompassCanvasEndStroke(m_canvas, {0, 0}, T0 + 2003);
    RenderAt(T0 + 2200);
    EXPECT_EQ(s_sent.size(), 4u);
    RenderAt(T0 + 2251);
    EXPECT_EQ(s_sent.size(), 5u);
}

TEST_F(CompassCanvasTest, ANewStrokeWaitsForTheLastBatch) {
    CompassCanvasBeginStroke(m_canvas, {0, 0}, T0);
    CompassCanvasEndStroke(m_canvas, {0, 0}, T0 + 1);
    CompassCanvasBeginStroke(m_canvas, {96, 0}, T0 + 2);
    EXPECT_FALSE(m_canvas->drawing);
}

TEST_F(CompassCanvasTest, StrokeNumbersFrom7Down_Then8Up) {
    std::vector<int32_t> numbers;
    for (unsigned i = 0; i < 10; ++i) {
        CompassCanvasBeginStroke(m_canvas, {0, 0}, T0 + 100 * i);
        numbers.push_back(m_canvas->stroke);
        CompassCanvasContinueStroke(m_canvas, {960, 0}, T0 + 100 * i + 30);
        CompassCanvasEndStroke(m_canvas, {960, 0}, T0 + 100 * i + 40);
        m_canvas->pendingKnots.Clear();
    }
    EXPECT_EQ(numbers, (std::vector<int32_t>{7, 6, 5, 4, 3, 2, 1, 0, 8, 9}));
    // Faded after 5 s, each returns its number.
    RenderAt(T0 + 7000);
    EXPECT_EQ(m_canvas->strokes.Count(), 0u);
    EXPECT_EQ(m_canvas->freeStrokes.Count(), 10u);
}

TEST_F(CompassCanvasTest, AtMostEightPingsForThreeSeconds) {
    for (unsigned i = 0; i < 10; ++i)
        CompassCanvasAddPing(m_canvas, {96.0f * i, 0}, 0x80FFFFFF);
    ASSERT_EQ(m_canvas->pings.Count(), 8u);
    const struct {
        unsigned at;
        uint32_t ringAlpha, markerAlpha;
    } steps[] = {
        {500, 96, 128},    // pulse 1 - 0.25: floor(128 * 0.75)
        {1500, 96, 128},   // every second again
        {2500, 96, 96},    // the marker fades in the third second
        {3000, 128, 128},  // 3 s is still the last moment: fmod(3, 1) = 0, a whole pulse
    };
    for (const auto& s : steps) {
        RenderAt(T0 + s.at);
        ASSERT_EQ(m_canvas->pings.Count(), 8u) << s.at;
        EXPECT_EQ(m_canvas->pings[0].ringColour >> 24, s.ringAlpha) << s.at;
        EXPECT_EQ(m_canvas->pings[0].markerAlpha, s.markerAlpha) << s.at;
    }
    RenderAt(T0 + 3001);
    EXPECT_EQ(m_canvas->pings.Count(), 0u);
}

TEST_F(CompassCanvasTest, APingOnAnAgentWithoutAViewEndsAtOnce) {
    CompassCanvasPingAgent(m_canvas, 77);
    ASSERT_EQ(m_canvas->pings.Count(), 1u);
    RenderAt(T0 + 16);
    EXPECT_EQ(m_canvas->pings.Count(), 0u);
}

TEST_F(CompassCanvasTest, ThePartysStrokesReplayAtTheirPace) {
    const int32_t one[1][2] = {{5, 6}};
    CompassCanvasAddStroke(m_canvas, {42, 3, 1, one}, T0);
    ASSERT_EQ(m_canvas->pings.Count(), 1u) << "one knot of a new stroke is a ping";
    EXPECT_EQ(m_canvas->pings[0].p.x, 480);
    const int32_t three[3][2] = {{0, 0}, {1, 0}, {2, 0}};
    CompassCanvasAddStroke(m_canvas, {42, 4, 3, three}, T0);
    const CompassStroke* stroke = CompassCanvasFindStroke(m_canvas, 42, 4);
    ASSERT_TRUE(stroke);
    ASSERT_EQ(stroke->knots.Count(), 3u);
    EXPECT_EQ(stroke->knots[0].due, T0 + 25);
    EXPECT_EQ(stroke->knots[2].due, T0 + 75);
    EXPECT_EQ(stroke->knots[2].p.x, 192);
    RenderAt(T0 + 1);
    EXPECT_EQ(m_canvas->visibleKnots, 3u);
    // Gone 5 s after they came; the party's numbers are not ours to reuse.
    RenderAt(T0 + 5200);
    EXPECT_EQ(CompassCanvasFindStroke(m_canvas, 42, 4), nullptr);
    EXPECT_EQ(m_canvas->freeStrokes.Count(), 8u);
}

TEST_F(CompassCanvasTest, APathReplacesTheLastOne) {
    const float points[2][4] = {{0, 0, 0, 0}, {500, 0, 0, 0}};
    CompassCanvasShowPath(m_canvas, 2, points);
    CompassCanvasShowPath(m_canvas, 2, points);
    ASSERT_EQ(m_canvas->strokes.Count(), 1u);
    EXPECT_EQ(m_canvas->strokes[0]->colour, 0xFFFFFF20u);
}

TEST_F(CompassCanvasTest, FlagsByTheNotificationsThatConfirmThem) {
    SetHeroes({101, 102, 103});
    CompassCanvasShowFlag(m_canvas, 102, {100, 200, 0, 0}, false);
    EXPECT_TRUE(m_canvas->flagShown[2]);
    EXPECT_EQ(m_canvas->flagPoints[2].y, 200);
    CompassCanvasShowFlag(m_canvas, 0, {1, 2, 0, 0}, false);
    EXPECT_TRUE(m_canvas->flagShown[0]);
    CompassCanvasShowFlag(m_canvas, 102, {INFINITY, INFINITY, 0, 0}, false);
    EXPECT_FALSE(m_canvas->flagShown[2]);
    // The server's notification for an agent that is no active hero.
    CompassCanvasShowFlag(m_canvas, 999, {1, 2, 0, 0}, false);
    EXPECT_TRUE(Logged(L"no active hero"));
    for (unsigned f = 1; f < COMPASS_FLAGS; ++f)
        EXPECT_FALSE(m_canvas->flagShown[f]) << f;
    EXPECT_EQ(s_worldFlags, (std::vector<std::pair<unsigned, bool>>{{2, true}, {0, true}, {2, false}}));
}

TEST_F(CompassCanvasTest, TheHeroesFlagsAreSetByTheirPoints) {
    SetHeroes({101, 102});
    EXPECT_EQ(CompassIntGetHeroAgent(2), 102u);
    EXPECT_EQ(CompassIntGetHeroAgent(3), 0u);
    EXPECT_FALSE(CompassIsFlagSet(0));
    EXPECT_FALSE(CompassIsFlagSet(1));
    EXPECT_TRUE(CharCliHeroSetFlag(101, {5, 6, 0, 0}));
    EXPECT_TRUE(CompassIsFlagSet(1));
    EXPECT_FALSE(CompassIsFlagSet(5)) << "a flag without its hero";
    CharCliSetMarkedPoint({INFINITY, 7, 0, 0});
    EXPECT_TRUE(CompassIsFlagSet(0));
    EXPECT_FALSE(CharCliHeroSetFlag(555, {5, 6, 0, 0}));
    EXPECT_TRUE(Logged(L"no active hero"));
}

}  // namespace
