/*
 * Tests a counting semaphore that also reports how many units are available and how many threads
 * wait. The tests read those counts to learn when their threads are really blocked, so that a
 * release is known to meet waiters, and afterwards to check that no unit was lost or left over.
 * Waits answer 0 or WAIT_TIMEOUT, while creation and release answer null or 0 on failure.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "external/src/tonal/win32/src/MeteredSection.h"

namespace {

MeteredSectionCounts Counts(MeteredSection* section) {
    MeteredSectionCounts counts;
    MeteredSectionGetCounts(section, &counts);
    return counts;
}

// Waits until `waiters` threads are counted as waiting on the section.
void AwaitWaiters(MeteredSection* section, int waiters) {
    // Polls for about ten seconds at least, since a started thread reaches its wait at no fixed
    // moment.
    for (int i = 0; i < 10000 && Counts(section).waiting != waiters; ++i)
        Sleep(1);
    ASSERT_EQ(Counts(section).waiting, waiters);
}

}  // namespace

TEST(MeteredSection, CreateRejectsBadCounts) {
    struct Case {
        int initial, maximum;
    } cases[] = {{0, 0}, {2, 1}, {-1, 5}};
    // A maximum of zero, an initial count above the maximum and a negative initial count are
    // refused. The last error is cleared each time so that an earlier case cannot pass for this
    // one.
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(MeteredSectionCreate(c.initial, c.maximum), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

TEST(MeteredSection, WaitTakesAnAvailableUnitAtOnce) {
    MeteredSection* section = MeteredSectionCreate(1, 4);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(MeteredSectionWait(section, 0), 0u);
    EXPECT_EQ(Counts(section).available, 0);
    // The only unit is taken, and a zero timeout reports that at once instead of blocking.
    EXPECT_EQ(MeteredSectionWait(section, 0), DWORD(WAIT_TIMEOUT));
    MeteredSectionClose(section);
    MeteredSectionClose(nullptr);
}

TEST(MeteredSection, ReleaseBeyondTheMaximumChangesNothing) {
    MeteredSection* section = MeteredSectionCreate(2, 2);
    int32_t previous = -1;
    SetLastError(0);
    // Two units of two are available, so one more is refused, yet the previous count is still
    // written.
    EXPECT_EQ(MeteredSectionRelease(section, 1, &previous), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(previous, 2);
    EXPECT_EQ(MeteredSectionRelease(section, -1, nullptr), 0);
    EXPECT_EQ(Counts(section).available, 2);
    MeteredSectionClose(section);
}

TEST(MeteredSection, ReleaseWakesOneWaiterAndTheOtherStaysBlocked) {
    MeteredSection* section = MeteredSectionCreate(0, 10);
    std::atomic<int> woken{0};
    auto waiter = [&] {
        // The 30-second limit lets the threads end, and the joins return, even if a wake-up is
        // lost.
        if (MeteredSectionWait(section, 30000) == 0)
            ++woken;
    };
    std::thread a(waiter), b(waiter);
    AwaitWaiters(section, 2);
    ASSERT_EQ(MeteredSectionRelease(section, 1, nullptr), 1);
    // One waiter takes the unit; the other is counted as waiting again.
    for (int i = 0; i < 10000 && woken != 1; ++i)
        Sleep(1);
    // Together with woken at 1, this shows that the second thread is blocked again and did not
    // leave with an error.
    AwaitWaiters(section, 1);
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(Counts(section).available, 0);
    ASSERT_EQ(MeteredSectionRelease(section, 1, nullptr), 1);
    a.join();
    b.join();
    EXPECT_EQ(woken, 2);
    MeteredSectionClose(section);
}

TEST(MeteredSection, OneReleaseOfTwoWakesBothWaiters) {
    MeteredSection* section = MeteredSectionCreate(0, 10);
    std::atomic<int> woken{0};
    auto waiter = [&] {
        if (MeteredSectionWait(section, 30000) == 0)
            ++woken;
    };
    std::thread a(waiter), b(waiter);
    AwaitWaiters(section, 2);
    // Both threads are already waiting, so a release that woke only one would leave woken at 1.
    ASSERT_EQ(MeteredSectionRelease(section, 2, nullptr), 1);
    a.join();
    b.join();
    EXPECT_EQ(woken, 2);
    EXPECT_EQ(Counts(section).available, 0);
    MeteredSectionClose(section);
}

TEST(MeteredSection, TimedOutWaiterIsUncounted) {
    MeteredSection* section = MeteredSectionCreate(0, 10);
    EXPECT_EQ(MeteredSectionWait(section, 1), DWORD(WAIT_TIMEOUT));
    // A waiter still counted after its timeout could make the next release hand its unit to
    // nobody.
    EXPECT_EQ(Counts(section).waiting, 0);
    // A later release keeps its unit for the next taker.
    ASSERT_EQ(MeteredSectionRelease(section, 1, nullptr), 1);
    EXPECT_EQ(Counts(section).available, 1);
    EXPECT_EQ(MeteredSectionWait(section, 0), 0u);
    MeteredSectionClose(section);
}
