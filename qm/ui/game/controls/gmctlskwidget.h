// The small skill widgets: the stat widget (a small icon and a number for one
// cost or time of a skill, with a tip naming it), the choice of a skill card's
// stats, the selection highlight of list entries, and the capture flash the
// skill icon control shows when a skill arrives on a bar.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "qm/const/constskill.h"

// Stat types.
enum : unsigned {
    GM_CTL_SKILL_STAT_ADRENALINE = 1,
    GM_CTL_SKILL_STAT_ENERGY = 3,
    GM_CTL_SKILL_STAT_SACRIFICE = 4,
    GM_CTL_SKILL_STAT_ACTIVATION = 5,
    GM_CTL_SKILL_STAT_RECHARGE = 6,
    GM_CTL_SKILL_STAT_UPKEEP = 7,
    GM_CTL_SKILL_STAT_COST = 9,
    GM_CTL_SKILL_STAT_TYPES = 10,
};
const unsigned GM_CTL_SKILL_STAT_NONE = 0;
const uint32_t GM_SKILL_UPKEEP_ENERGY = 0x20000;

// A stat's icon in the stat sheet and its tip's label text.
struct GmCtlSkillStatRow {
    unsigned icon;
    unsigned tipTextId;
};
GmCtlSkillStatRow GmCtlSkillStatGetRow(unsigned type);  // type below GM_CTL_SKILL_STAT_TYPES (asserted)
// The coded text of a skill's number for the stat.
const wchar_t* GmCtlSkillStatFormat(SkillId skill, unsigned type, TArray<wchar_t>* buffer);
// A value >= 0 (asserted) in quarters: its whole part and its quarter
// (0..3), and the coded text of both (the number, then the quarter's character).
struct GmSkillQuarters {
    uint32_t whole;
    unsigned quarter;
};
GmSkillQuarters GmSkillGetQuarters(float value);
const wchar_t* GmSkillFormatQuarters(float value, TArray<wchar_t>* buffer);
// The number adrenaline shows: strikes of 25, rounded up.
uint32_t GmCtlSkillStatAdrenalineStrikes(uint32_t adrenaline);

// A skill card's four stats (children 1..4), GM_CTL_SKILL_STAT_NONE where it
// has none: energy or adrenaline, activation, recharge, then upkeep,
// sacrifice or the cost byte. A record with both an energy and an adrenaline
// cost, or an upkeep and a sacrifice, is logged and shows the first of each.
const unsigned GM_CTL_SKILL_CARD_STATS = 4;
void GmCtlSkillCardStats(SkillId skill, unsigned types[GM_CTL_SKILL_CARD_STATS]);

// The stat widget: create parameter {skill, type} by pointer.
struct GmCtlSkillStatCreate {
    SkillId skill;
    uint32_t type;
};
int GmCtlSkillStatProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The selection highlight: 70 p1 highlighted, 71 p1 selected.
const unsigned GM_CTL_SELECTION_MSG_HIGHLIGHT = 70, GM_CTL_SELECTION_MSG_SELECT = 71;
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The capture flash: three star quads that grow and turn over 3 s, their
// brightness rising over the first tenth and falling over the last.
const float GM_SKILL_CAPTURE_SECONDS = 3;
struct GmSkillCaptureGroup {
    float scale;  // of the frame's mean side
    float angle;  // radians about the view axis
};
float GmCtlSkillCaptureBrightness(float elapsed);
void GmCtlSkillCaptureGroups(float elapsed, GmSkillCaptureGroup groups[3]);
int GmCtlSkillCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2);
