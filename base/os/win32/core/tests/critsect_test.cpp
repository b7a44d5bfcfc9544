/*
 * Takes several locks on a single thread, so nothing here can really deadlock and what is tested
 * is the rank check itself. One test walks through permitted orders and must run to its end; the
 * other runs each forbidden order in a death-test child, which must print the matching report and
 * exit with code 1. Without QM_CHECKS there are no tests here.
 */
#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"

#include <gtest/gtest.h>

#ifdef QM_CHECKS

namespace {

// Inner and innerToo share one rank on purpose, and middle is the only lock set up as not
// re-enterable.
struct CRankedLocks {
    CritSect outer, middle, inner, innerToo, any;
    CRankedLocks() {
        CritSectInit(&outer, CRITSECT_RANK_EVENT_SCHED);
        CritSectInit(&middle, CRITSECT_RANK_EVENT_QUEUE, CRITSECT_NOT_REENTRANT);
        CritSectInit(&inner, CRITSECT_RANK_LOG);
        CritSectInit(&innerToo, CRITSECT_RANK_LOG);
        CritSectInit(&any, CRITSECT_RANK_ANY);
    }
};

}  // namespace

// Outer before inner, leaves in any order, a held lock entered again under a
// later one, unranked locks anywhere, a lock not to be re-entered taken again
// once left: none of these can deadlock.
TEST(CritSectRank, OrderedTakesPass) {
    CRankedLocks l;
    CritSectEnter(&l.any);
    CritSectEnter(&l.outer);
    CritSectEnter(&l.middle);
    CritSectLeave(&l.middle);
    // Middle may be entered again because the leave above ended its first hold; only a nested
    // enter is refused.
    CritSectEnter(&l.middle);
    CritSectLeave(&l.middle);
    CritSectEnter(&l.inner);
    // Outer ranks before inner, yet this passes because outer is still held from above; its count
    // goes from 1 to 2.
    CritSectEnter(&l.outer);
    CritSectEnter(&l.any);
    CritSectLeave(&l.outer);
    // Outer's count reaches 0 here while inner, taken after it, stays held.
    CritSectLeave(&l.outer);
    CritSectLeave(&l.any);
    CritSectLeave(&l.inner);
    CritSectLeave(&l.any);
    CritSectEnter(&l.inner);  // nothing held any more
    CritSectLeave(&l.inner);
}

TEST(CritSectRankDeath, OutOfOrderTakesStopBeforeTheWait) {
    static const struct {
        const char* name;
        void (*take)(CRankedLocks&);
        const char* report;
    } s_cases[] = {
        {"inner then outer",
         [](CRankedLocks& l) {
             CritSectEnter(&l.inner);
             CritSectEnter(&l.outer);
         },
         "Lock of rank \\d+ taken while one of rank \\d+ is held"},
        {"two locks of one rank",
         [](CRankedLocks& l) {
             CritSectEnter(&l.inner);
             CritSectEnter(&l.innerToo);
         },
         "Lock of rank \\d+ taken while one of rank \\d+ is held"},
        {"outer again after its leave, under the inner",
         [](CRankedLocks& l) {
             CritSectEnter(&l.outer);
             CritSectEnter(&l.inner);
             CritSectLeave(&l.outer);
             // The leave dropped outer's count to 0, so this is a fresh take under inner, not a
             // re-entry.
             CritSectEnter(&l.outer);
         },
         "Lock of rank \\d+ taken while one of rank \\d+ is held"},
        {"a lock not to be re-entered, entered again by its holder",
         [](CRankedLocks& l) {
             CritSectEnter(&l.middle);
             CritSectEnter(&l.middle);
         },
         "Lock of rank \\d+ entered again by its holder"},
        {"a leave without its enter",
         [](CRankedLocks& l) {
             CritSectEnter(&l.outer);
             CritSectLeave(&l.outer);
             CritSectLeave(&l.outer);
         },
         "Lock left that this thread never entered"},
    };
    for (const auto& c : s_cases) {
        SCOPED_TRACE(c.name);
        // Each case stops its own child process, so the next one starts with newly initialised
        // locks.
        EXPECT_EXIT(
            {
                CRankedLocks l;
                c.take(l);
            },
            testing::ExitedWithCode(1), c.report);
    }
}

#endif
