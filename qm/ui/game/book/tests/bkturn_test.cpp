// The page-turning book's turn: the page elements, the riffle of a jump, and
// the grab and release of a page by the mouse, with the sounds they ask for.
#include "qm/ui/game/book/bkturn.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives CBookTurn without a window: Book opens a turn at a page, Settle ticks it to rest, and the
// tests compare the front page, the fold position and the sounds asked for. The sound callback is
// a plain function pointer with no owner argument, so the sounds collect in one shared list that
// is cleared before each test and, where a test loops, before each case.
std::vector<unsigned> s_sounds;
void Sound(unsigned file) {
    s_sounds.push_back(file);
}

// Ticks of 50 ms until the book is at rest (a bound on the ticks keeps a fault from hanging).
void Settle(CBookTurn* turn) {
    for (unsigned tick = 0; tick < 1000 && !turn->AtRest(); ++tick)
        turn->Step(0.05f);
}

class BkTurn : public testing::Test {
protected:
    void SetUp() override { s_sounds.clear(); }
    CBookTurn Book(unsigned pages, unsigned open) {
        CBookTurn turn(Sound);
        turn.SetPageCount(pages);
        turn.Open(open);
        return turn;
    }
};

}  // namespace

TEST_F(BkTurn, ElementsAreTheFirstRectangleHoldingThePoint) {
    const struct {
        float x, y;
        unsigned element;
    } cases[] = {
        {0, 0, 0},     {63.9f, 63.9f, 0}, {64, 0, 4},     {448, 0, 1},   {511.9f, 10, 1}, {10, 386, 2},
        {500, 449, 3}, {255.9f, 200, 4},  {256, 200, 5},  {512, 10, 6},  {-1, 10, 6},     {100, 450, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BkPageElement(c.x, c.y), c.element) << c.x << ", " << c.y;
}

TEST_F(BkTurn, AJumpShowsAtMostThreeTurns) {
    const struct {
        unsigned from, to, turns, sound;
    } cases[] = {
        {1, 12, 3, BK_SOUND_RIFFLE}, {12, 1, 3, BK_SOUND_RIFFLE}, {1, 3, 2, BK_SOUND_TURN},
        {1, 4, 3, BK_SOUND_RIFFLE},  {5, 4, 1, BK_SOUND_TURN},
    };
    for (const auto& c : cases) {
        s_sounds.clear();
        CBookTurn turn = Book(13, c.from);
        turn.Jump(c.to);
        Settle(&turn);
        EXPECT_EQ(turn.Front(), c.to);
        EXPECT_EQ(turn.Turns(), c.turns) << c.from << " to " << c.to;
        ASSERT_FALSE(s_sounds.empty());
        EXPECT_EQ(s_sounds.front(), c.sound);
        EXPECT_EQ(turn.BackPage(), -1);
    }
}

TEST_F(BkTurn, AQuickCornerClickTurnsWithTheTurnSound) {
    CBookTurn turn = Book(5, 0);
    // x = 480 is not below 332.8, so only the corner rule can complete this turn; the 200 ms
    // between press and release select the turn sound.
    turn.Grab(480, 20, 1000);
    ASSERT_TRUE(turn.Grabbed());
    EXPECT_EQ(turn.Position(), BK_SPREAD_W);
    turn.Release(480, 20, 1200);
    Settle(&turn);
    EXPECT_EQ(turn.Front(), 1u);
    EXPECT_EQ(s_sounds, std::vector<unsigned>{BK_SOUND_TURN});
}

TEST_F(BkTurn, ASlowDragTurnsPastItsShareWithTheSettleSound) {
    const struct {
        float from, to;
        unsigned open, front;
    } cases[] = {
        {400, 330, 2, 3},  // forward, released below 332.8
        {400, 340, 2, 2},  // forward, not far enough: back to where it was
        {100, 180, 2, 1},  // back, released past 179.2
        {100, 170, 2, 2},
    };
    for (const auto& c : cases) {
        s_sounds.clear();
        CBookTurn turn = Book(5, c.open);
        // A height of 200 lies outside the corner bands, so the distance alone decides. The 5000
        // ms make it slow, which gives the settle sound even for a completed turn.
        turn.Grab(c.from, 200, 0);
        turn.Drag(c.to);
        turn.Release(c.to, 200, 5000);
        Settle(&turn);
        EXPECT_EQ(turn.Front(), c.front) << c.from << " to " << c.to;
        EXPECT_EQ(s_sounds, std::vector<unsigned>{BK_SOUND_SETTLE});
    }
}

TEST_F(BkTurn, TheEdgesOfTheBookDoNotTurn) {
    CBookTurn last = Book(2, 1);
    last.Grab(400, 200, 0);
    EXPECT_FALSE(last.Grabbed()) << "the right page of the last page";
    CBookTurn first = Book(2, 0);
    first.Grab(100, 200, 0);
    EXPECT_FALSE(first.Grabbed()) << "the left page of the contents";
    first.Jump(1);
    // Page 1 exists to the right of the contents, so the refusal comes from the pending jump: no
    // Step has run and the front page is still 0.
    first.Grab(400, 200, 0);
    EXPECT_FALSE(first.Grabbed()) << "while a turn is pending";
}

TEST_F(BkTurn, TheSpringSettlesOnTheTarget) {
    CBookTurn turn = Book(3, 0);
    turn.GoTo(1, false);
    EXPECT_EQ(turn.Position(), BK_SPREAD_W);
    turn.Step(0.05f);
    EXPECT_GT(turn.Position(), 0);
    EXPECT_LT(turn.Position(), BK_SPREAD_W);
    Settle(&turn);
    // Exact equality holds because Step snaps to the target within one unit.
    EXPECT_EQ(turn.Position(), 0);
    EXPECT_EQ(turn.Front(), 1u);
}
