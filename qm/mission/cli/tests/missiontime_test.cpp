// The server's clock: the local clock moved by the offset the server's time
// gave, either way.
#include <gtest/gtest.h>

#include "base/rtl/time.h"
#include "qm/mission/cli/missioncli.h"

TEST(MissionCliServerTime, LocalClockMovedByTheOffset) {
    const int64_t offsets[] = {0, 3600 * (int64_t)TIME_FILETIME_PER_SECOND, -90 * (int64_t)TIME_FILETIME_PER_SECOND};
    for (const int64_t offset : offsets) {
        MissionCliSetServerTimeOffset(offset);
        const uint64_t before = TimeGetFileTime();
        const uint64_t server = MissionCliGetServerTime();
        const uint64_t after = TimeGetFileTime();
        EXPECT_GE((int64_t)(server - before), offset) << offset;
        EXPECT_LE((int64_t)(server - after), offset) << offset;
    }
    MissionCliSetServerTimeOffset(0);
}
