// The server's clock.
#include "base/rtl/time.h"
#include "qm/mission/cli/missioncliint.h"

uint64_t MissionCliGetServerTime() {
    // Wrapping arithmetic: a negative offset subtracts.
    return TimeGetFileTime() + (uint64_t)IMissionCliContext()->serverTimeOffset;
}

void MissionCliSetServerTimeOffset(int64_t offset) {
    IMissionCliContext()->serverTimeOffset = offset;
}
