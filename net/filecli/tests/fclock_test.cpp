// The file client's locks: the request lock, then the server lock, then the
// writer's, then the dependency table's, none entered again by its holder.
// Test builds stop at a lock taken out of that order and at a re-entry; the
// client's own paths keep to it (the other tests of the client run under the
// same check, a second bad copy dropping the server among them).
#include <gtest/gtest.h>

#include "net/filecli/fcarchiveint.h"
#include "net/filecli/fcreqint.h"
#include "net/filecli/fcsrvint.h"

#ifdef QM_CHECKS

namespace {

TEST(FcLock, TheOrderOfTheRanksPasses) {
    CCritSectLock requests(&FcReq().lock);
    CCritSectLock servers(&FcSrv().lock);
    CCritSectLock archive(&FcArc().lock);
    // The dependency table is looked at under any of them.
    FcDepCount();
}

TEST(FcLockDeath, ATakeOutOfOrderOrAReentryStops) {
    static const struct {
        const char* name;
        void (*take)();
        const char* report;
    } s_cases[] = {
        {"the request lock under the server lock",
         [] {
             CritSectEnter(&FcSrv().lock);
             CritSectEnter(&FcReq().lock);
         },
         "Lock of rank \\d+ taken while one of rank \\d+ is held"},
        {"the server lock under the writer's",
         [] {
             CritSectEnter(&FcArc().lock);
             CritSectEnter(&FcSrv().lock);
         },
         "Lock of rank \\d+ taken while one of rank \\d+ is held"},
        // What dropping a server for a bad copy did: the server side told the
        // request layer of the loss while the request layer held its lock.
        {"the request layer told of a lost server under its own lock",
         [] {
             CritSectEnter(&FcReq().lock);
             FcReqServerInfo(0, 0, 0);
         },
         "Lock of rank \\d+ entered again by its holder"},
        {"the server lock entered again",
         [] {
             CritSectEnter(&FcSrv().lock);
             CritSectEnter(&FcSrv().lock);
         },
         "Lock of rank \\d+ entered again by its holder"},
    };
    for (const auto& c : s_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(c.take(), testing::ExitedWithCode(1), c.report);
    }
}

}  // namespace

#endif
