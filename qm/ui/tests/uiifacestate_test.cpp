// The page sequence of multi-page screens: moving by next and back links and
// jumping to a page that takes the current page's place.
#include <gtest/gtest.h>

#include "qm/ui/uiifacestate.h"

namespace {

const unsigned NONE = CUiInterfaceState::NONE;

TEST(UiInterfaceState, StartsWithEveryLinkCleared) {
    // Six pages are numbered 0 to 5, so 6 is the first number ValidateState refuses. The second
    // argument is the starting page.
    CUiInterfaceState state(6, 1);
    EXPECT_EQ(state.GetState(), 1u);
    EXPECT_EQ(state.GetNextState(), NONE);
    EXPECT_EQ(state.GetBackState(), NONE);
    EXPECT_FALSE(state.ValidateState(6));
    CUiInterfaceState later;
    later.Init(3);
    EXPECT_EQ(later.GetState(), NONE);
}

TEST(UiInterfaceState, BackThenNextReturnsToThePageLeft) {
    CUiInterfaceState state(6, 1);
    state.SetNextState(2);
    // Page 2 gets its next link while page 1 is still current. No back link is set by hand in this
    // test: GoNext writes one into the page it reaches.
    state.SetNextStateOf(2, 4);
    EXPECT_EQ(state.GoNext(), 2u);
    EXPECT_EQ(state.GetBackState(), 1u);
    EXPECT_EQ(state.GoNext(), 4u);
    EXPECT_EQ(state.GoBack(), 2u);
    EXPECT_EQ(state.GoBack(), 1u);
    // Going back leaves the next links alone, so the route 1, 2, 4 can be walked again without
    // setting it up.
    EXPECT_EQ(state.GoNext(), 2u);
    EXPECT_EQ(state.GoNext(), 4u);
}

TEST(UiInterfaceState, GoToStateTakesTheCurrentPagesPlace) {
    CUiInterfaceState state(6, 1);
    state.SetNextState(2);
    state.GoNext();
    state.SetNextState(3);

    EXPECT_FALSE(state.GoToState(2));  // the current page: no link changes
    EXPECT_EQ(state.GetNextState(), 3u);
    EXPECT_EQ(state.GetBackState(), 1u);

    // Page 5 takes over page 2's back link, 1, and page 1's next link moves from 2 to 5. The
    // sequence becomes 1, 5 and page 2 drops out.
    EXPECT_TRUE(state.GoToState(5));
    EXPECT_EQ(state.GetState(), 5u);
    EXPECT_EQ(state.GetBackState(), 1u);
    EXPECT_EQ(state.GoBack(), 1u);
    EXPECT_EQ(state.GetNextState(), 5u);
    // The page left keeps its own links.
    state.SetState(2);
    EXPECT_EQ(state.GetNextState(), 3u);
    EXPECT_EQ(state.GetBackState(), 1u);
}

TEST(UiInterfaceState, GoToStateFromAPageWithoutBackLinkTouchesNoNextLink) {
    CUiInterfaceState state(4, 0);
    state.SetNextStateOf(1, 2);
    // Page 3 starts with a stale back link to 1. Page 0 has none to hand over, so the jump must
    // clear it and must not follow it to page 1, whose next link stays 2.
    state.SetBackStateOf(3, 1);
    EXPECT_TRUE(state.GoToState(3));
    EXPECT_EQ(state.GetBackState(), NONE);
    state.SetState(1);
    EXPECT_EQ(state.GetNextState(), 2u);
    state.SetState(0);
    EXPECT_EQ(state.GetNextState(), NONE);
}

TEST(UiInterfaceStateDeath, OutOfRangePagesAndSelfLinksAreAssertions) {
    // A death test runs the statement in a child process, so the assertion's exit does not end the
    // test run. The last argument is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(CUiInterfaceState(3, 3), testing::ExitedWithCode(1), "ValidateState\\(newState\\)");
    EXPECT_EXIT(
        {
            CUiInterfaceState state(3, 1);
            state.SetNextState(1);
        },
        testing::ExitedWithCode(1), "fromState != toState");
    EXPECT_EXIT(
        {
            CUiInterfaceState state;
            state.Init(3);
            state.GetNextState();
        },
        testing::ExitedWithCode(1), "ValidateState\\(fromState\\)");
}

}  // namespace
