// The mission's progress records as the mission client keeps them.
#include "qm/mission/cli/missionprogress.h"

#include <cmath>

#include "base/rtl/log.h"

namespace {

// Keeps the progress records in a fixed array whose first s_count slots are in use, in no lasting
// order. Storing overwrites the record with the same id or takes the next free slot, and removing
// fills the gap with the last record. A pointer from MissionCliGetProgress points at a slot, so
// after a removal it may show another record.
const uint32_t ID_MAX = 0xffff;

MissionCliProgress s_records[MISSION_PROGRESS_MAX];
unsigned s_count;

MissionCliProgress* Find(uint32_t id) {
    for (unsigned i = 0; i < s_count; ++i)
        if (s_records[i].id == id)
            return &s_records[i];
    return nullptr;
}

}  // namespace

MissionProgressStored MissionCliStoreProgress(const MissionCliProgress& record) {
    const char* fault = nullptr;
    if (!record.id || record.id > ID_MAX)
        fault = "its id is out of range";
    else if (!record.label[0])
        fault = "it has no label";
    else if (!std::isfinite(record.value) || !std::isfinite(record.rate))
        fault = "its value or rate is no number";
    MissionCliProgress* kept = fault ? nullptr : Find(record.id);
    // Only a new id is refused when the array is full; a change to a record already kept still
    // goes through.
    if (!fault && !kept && s_count == MISSION_PROGRESS_MAX)
        fault = "the mission keeps 16 already";
    if (fault) {
        LogPrintf(LOG_ERROR, "MissionCli: progress record %u dropped: %s", (unsigned)record.id, fault);
        return MISSION_PROGRESS_REFUSED;
    }
    const bool added = !kept;
    if (added)
        kept = &s_records[s_count++];
    *kept = record;
    // Ends both texts within their arrays even if the caller's copies had no terminator.
    kept->label[MISSION_PROGRESS_LABEL_ROOM - 1] = 0;
    kept->tip[MISSION_PROGRESS_TIP_ROOM - 1] = 0;
    // A value of 1.5 becomes 1 and -0.2 becomes 0. NaN would pass both comparisons unchanged,
    // which is why it is refused above.
    kept->value = record.value < 0 ? 0 : record.value > 1 ? 1 : record.value;
    return added ? MISSION_PROGRESS_ADDED : MISSION_PROGRESS_CHANGED;
}

// With five records and the id in slot 1, slot 4 is copied over slot 1 and the count becomes 4.
// Removing the last record copies it onto itself.
bool MissionCliRemoveProgress(uint32_t id) {
    MissionCliProgress* kept = Find(id);
    if (!kept) {
        LogPrintf(LOG_WARNING, "MissionCli: progress record %u is not kept: its removal is dropped", (unsigned)id);
        return false;
    }
    *kept = s_records[--s_count];
    return true;
}

const MissionCliProgress* MissionCliGetProgress(uint32_t id) {
    return Find(id);
}

unsigned MissionCliGetProgressCount() {
    return s_count;
}

// The slots keep their old contents, but Find stops at s_count and so no longer sees them.
void MissionCliClearProgress() {
    s_count = 0;
}

