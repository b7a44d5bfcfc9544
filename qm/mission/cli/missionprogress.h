// The mission's progress records: labelled bars the game server announces,
// changes and withdraws (this project's own 0x400 and 0x401), kept by id
// for the mission progress panel, which the stores announce to (0x100000ac
// added, 0x100000ae changed, 0x100000ad removed, each with the id). Game
// thread only.
#pragma once

#include <cstdint>

enum : uint32_t {
    // id, style, rate (float bits, a fraction per second), value (float bits,
    // 0..1), fill colour, border colour, label (coded), tip (plain)
    MISSION_S_PROGRESS = 0x400,
    MISSION_S_PROGRESS_REMOVE = 0x401,  // id
};
const unsigned MISSION_PROGRESS_LABEL_ROOM = 64, MISSION_PROGRESS_TIP_ROOM = 128;  // with the terminator
const unsigned MISSION_PROGRESS_MAX = 16;
const unsigned UI_MSG_PROGRESS_ADDED = 0x100000AC, UI_MSG_PROGRESS_REMOVED = 0x100000AD,
               UI_MSG_PROGRESS_CHANGED = 0x100000AE;

struct MissionCliProgress {
    uint32_t id;  // 1..0xffff
    uint32_t style;
    float rate, value;
    uint32_t fillColour, borderColour;
    wchar_t label[MISSION_PROGRESS_LABEL_ROOM];  // never empty
    wchar_t tip[MISSION_PROGRESS_TIP_ROOM];
};

// A record from the server: refused with a log line (id 0 or past 0xffff,
// no label, a value or rate that is no number, a seventeenth record), else
// kept; the value is clamped to 0..1. The answer says which notification is
// due.
enum MissionProgressStored { MISSION_PROGRESS_REFUSED, MISSION_PROGRESS_ADDED, MISSION_PROGRESS_CHANGED };
MissionProgressStored MissionCliStoreProgress(const MissionCliProgress& record);
// False when the id was not kept.
bool MissionCliRemoveProgress(uint32_t id);
// The record kept, or null.
const MissionCliProgress* MissionCliGetProgress(uint32_t id);
unsigned MissionCliGetProgressCount();
void MissionCliClearProgress();  // the map was left
void MissionCliProgressChannelRegister();
