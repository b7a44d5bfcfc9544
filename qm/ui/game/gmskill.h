// The skills in the game view: the skill bar of one agent's eight hot keys
// (the HUD's "SkillBar" for the controlled character), the use of a hot key
// by the key commands and the bar, and whether a skill may be used on the
// current map.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/const/constskill.h"

// The bar's styles; the first three pass on to its slots.
const unsigned SKILL_SLOT_STYLE_ALWAYS_TIP = 0x1000;
const unsigned SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON = 0x2000;
const unsigned SKILL_SLOT_STYLE_USABLE = 0x4000;
const unsigned SKILL_BAR_STYLE_BORDER = 0x8000;
const unsigned SKILL_BAR_STYLE_SINGLE_ROW = 0x10000;

// Messages of the bar and of its slots.
const unsigned SKILL_BAR_MSG_GET_SLOT_SIZE = 70;  // p2: FrameVec2 out
const unsigned SKILL_BAR_MSG_SET_AGENT = 71;      // p1: agent
const unsigned SKILL_SLOT_MSG_SET_AGENT = 70;     // p1: agent
const unsigned SKILL_SLOT_MSG_SET_MODE = 71;      // p1: GmSkillBarMode
const unsigned SKILL_SLOT_CHILD_ICON = 2;
const unsigned SKILL_BAR_MODE_EDGES = 4, SKILL_BAR_MODE_TYPES = 2;
struct GmSkillBarMode {
    uint32_t edge;  // 0 bottom, 1 left, 2 right, 3 top
    uint32_t type;  // 0 locked, 1 unlocked (an outpost's)
};

// A skill drag's data (code MOUSE_OP_DRAG_SKILL); hot key 8 when it did not
// start on a bar.
const unsigned MOUSE_OP_DRAG_SKILL = 8;
struct GmSkillDrag {
    SkillId skill;
    AgentId agent;
    uint32_t hotKey;
};

int GmSkillBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmSkillSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The grid of a bar of width x height: 8 x 1, 4 x 2, 2 x 4 or 1 x 8 square
// slots, the columns those whose square over 8 is nearest the bar's aspect.
struct GmSkillBarGrid {
    unsigned columns, rows;
    float size;
};
GmSkillBarGrid GmSkillBarGetGrid(float width, float height, bool singleRow);
// The edge a bar docks to from its place in its parent.
unsigned GmSkillBarEdge(FrameVec2 position, FrameVec2 size, FrameVec2 parentSize);

// The controlled character uses a hot key (the key commands 164..171 and a
// click on a usable slot).
void GmSkillUseHotkey(AgentId agent, unsigned hotKey);
// Skill 0 counts as allowed.
bool GmSkillIsAllowedHere(SkillId skill);

// The description of a skill: its type, its text with the three scaled
// values (a value that grows with the rank in colour, a range of ranks as a
// range of numbers) and its attribute's line. The ranks a description spans
// whole: 0..12 for an attribute's skill, 0..15 for a title's.
const unsigned GM_SKILL_ATTRIBUTE_RANK_MAX = 12, GM_SKILL_TITLE_RANK_MAX = 15;
unsigned GmSkillGetDescriptionRankMax(SkillId skill);
const wchar_t* GmSkillBuildDescription(SkillId skill, unsigned lowRank, unsigned highRank, bool concise,
                                       TArray<wchar_t>* buffer);
const wchar_t* GmSkillGetDescriptionText(SkillId skill, TArray<wchar_t>* buffer);
const wchar_t* GmSkillGetDescriptionAtRank(SkillId skill, unsigned rank, TArray<wchar_t>* buffer);
// A scaled value over ranks: its numbers at the low and high rank, and
// whether it grows with the rank (its two ends differ).
struct GmSkillScaled {
    uint32_t low, high;
    bool grows;
};
GmSkillScaled GmSkillGetScaledValue(const uint32_t values[2], unsigned lowRank, unsigned highRank);
// The text id of a skill's type (1: none; 3: the type has no text, logged);
// plain leaves out the elite, touch and half-range forms.
const unsigned GM_SKILL_TYPE_TEXT_NONE = 1, GM_SKILL_TYPE_TEXT_MISSING = 3;
unsigned GmSkillGetTypeTextId(SkillId skill, bool plain);
