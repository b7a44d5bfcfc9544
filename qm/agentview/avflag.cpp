/*
 * Keeps one ghost per map flag in an array indexed by flag number, where null means not planted.
 * Planting removes the flag's old ghost, grows the array as needed, puts a new ghost on the ground
 * and registers OnClosing. That callback clears the slot when the ghost ends, so AvFlagGetGhost
 * does not hand out a dead pointer.
 */
#include "qm/agentview/avflag.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avfootprint.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avmanager.h"

namespace {

const uint32_t FLAG_SEQUENCE = 0;

TArray<AvGhost*> s_flagGhostArray;

void Empty(unsigned flag) {
    if (flag < s_flagGhostArray.Count())
        s_flagGhostArray[flag] = nullptr;
}

// The ghost ends by other means than AvFlagRemove: its slot forgets it.
void OnClosing(AvGhost* ghost) {
    const unsigned count = s_flagGhostArray.Count();
    // The callback gets only the ghost, so its slot is searched for; a ghost that is in no slot is
    // an error.
    unsigned index = 0;
    while (index < count && s_flagGhostArray[index] != ghost)
        ++index;
    ASSERT_TEXT(index != count, "index != count");
    s_flagGhostArray[index] = nullptr;
}

}  // namespace

unsigned AvFlagFile(unsigned flag) {
    switch (flag) {
        case 0: return AvFileId(AV_FILE_FLAGS, 0);
        case 2: return AvFileId(AV_FILE_FLAGS, 2);
        case 3: return AvFileId(AV_FILE_FLAGS, 3);
        default: return AvFileId(AV_FILE_FLAGS, 1);
    }
}

void AvFlagSetPosition(unsigned flag, const AgentPoint& point) {
    ASSERT_TEXT(flag < AV_FLAGS, "flag < AV_FLAGS");
    // Done before the manager check: with no active manager the old flag still goes and no new one
    // comes.
    AvFlagRemove(flag);
    if (!ManagerIsActive())
        return;
    if (flag >= s_flagGhostArray.Count()) {
        const unsigned count = s_flagGhostArray.Count();
        s_flagGhostArray.SetCount(flag + 1);
        // The new slots must be null, as the other functions take anything else for a live ghost.
        // Planting flag 5 with two slots grows the array to six and clears four, 2 to 5.
        s_flagGhostArray.ClearRange(count, flag + 1 - count);
    }
    const float at[2] = {point.x, point.y};
    Coord3f ground;
    AvGroundPoint(&ground, at, point.plane);
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(AvFlagFile(flag), path, FILE_PSEUDO_PATH_CHARS);
    AvGhost* ghost = AvGhostCreateFromFile(path, FLAG_SEQUENCE, GHOST_FOREVER, ground, GHOST_FLAG_NO_PRELOAD);
    ASSERT_TEXT(ghost, "s_flagGhostArray[flag]");
    s_flagGhostArray[flag] = ghost;
    // Set only after the slot holds the ghost, because OnClosing asserts that it finds it there.
    AvGhostSetClosingCallback(ghost, OnClosing);
}

void AvFlagRemove(unsigned flag) {
    AvGhost* ghost = AvFlagGetGhost(flag);
    if (!ghost)
        return;
    AvGhostRelease(ghost);
    Empty(flag);
}

AvGhost* AvFlagGetGhost(unsigned flag) {
    return flag < s_flagGhostArray.Count() ? s_flagGhostArray[flag] : nullptr;
}

void AvFlagDestroyAll() {
    s_flagGhostArray.Clear();
}
