// The damage monitor: a HUD column of the skills that have just hurt the
// player, one entry a skill with its icon, its name and a hit counter; an
// entry fades 4.75 s after its last hit unless the mouse rests on its icon.
// It hears of the damage numbers the agent view shows over the player's
// character. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int GmDmgMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// An entry's children and what a test reads of it.
enum : unsigned { GM_DMG_CHILD_ICON, GM_DMG_CHILD_NAME, GM_DMG_CHILD_COUNTER };
struct GmDmgEntryInfo {
    uint32_t skill;  // 0: free
    uint32_t amount;
    unsigned count;
    float age;
};
const unsigned GM_DMG_MSG_INFO = 71;  // to an entry: p2 GmDmgEntryInfo*
const float GM_DMG_KEEP_SECONDS = 4.75f;
