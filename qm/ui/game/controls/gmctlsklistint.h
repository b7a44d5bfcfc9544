// What the skill list's frames say to one another: the group's and the
// entry's messages, notifications and create parameters.
#pragma once

#include <cstdint>

#include "engine/controls/ctlframelist.h"
#include "engine/frame/frame.h"
#include "qm/ui/game/controls/gmctlsklist.h"

// The groups' messages.
enum : unsigned {
    GM_SKLIST_GROUP_MSG_DESELECTED = 70,
    GM_SKLIST_GROUP_MSG_SELECTED = 71,
    GM_SKLIST_GROUP_MSG_ADD = 72,        // p1: const GmSkillListEntry*
    GM_SKLIST_GROUP_MSG_REMOVE = 73,     // p1: skill
    GM_SKLIST_GROUP_MSG_IS_EMPTY = 74,   // p2: uint32_t*
    GM_SKLIST_GROUP_MSG_GET_TEXT = 75,   // p2: TArray<wchar_t>*
    GM_SKLIST_GROUP_MSG_GET_SELECTION = 76,  // p2: GmSkillListEntry*
    GM_SKLIST_GROUP_MSG_GET_COPIES = 77,     // p1: skill, p2: uint32_t*
    GM_SKLIST_GROUP_MSG_GET_ENTRIES = 78,    // p2: TArray<GmSkillListEntry>*
    GM_SKLIST_GROUP_MSG_GET_SORT_CODE = 79,  // p2: uint32_t*
    GM_SKLIST_GROUP_MSG_SELECT_SKILL = 80,   // p1: skill
    GM_SKLIST_GROUP_MSG_SET_AGENT = 81,
    GM_SKLIST_GROUP_MSG_SET_VIEW = 82,
    GM_SKLIST_GROUP_MSG_SET_OPEN = 83,
};
// The groups' notifications to the list.
enum : unsigned {
    GM_SKLIST_GROUP_NOTIFY_SELECT_ME = 7,
    GM_SKLIST_GROUP_NOTIFY_CLEARED = 8,
    GM_SKLIST_GROUP_NOTIFY_DRAG_SIZE = 9,
    GM_SKLIST_GROUP_NOTIFY_DRAG_ALLOWED = 10,
    GM_SKLIST_GROUP_NOTIFY_TOGGLED = 11,
    GM_SKLIST_GROUP_NOTIFY_TEXT = 12,
    GM_SKLIST_GROUP_NOTIFY_SELECTED = 13,  // param: GmSkillListEntry*
};
struct GmSkillListGroupCreate {
    uint32_t sortCode;
    const wchar_t* title;  // coded; null or empty: no header
    CtlFrameListSortFunc compare;
};
const unsigned GM_SKLIST_GROUP_CHILD_HEADER = 0, GM_SKLIST_GROUP_CHILD_ENTRIES = 1;

// The entries' messages.
enum : unsigned {
    GM_SKLIST_ENTRY_MSG_DESELECT = 70,
    GM_SKLIST_ENTRY_MSG_SELECT = 71,
    GM_SKLIST_ENTRY_MSG_GET_NAME = 72,   // p2: TArray<wchar_t>*
    GM_SKLIST_ENTRY_MSG_GET_ENTRY = 73,  // p2: GmSkillListEntry*
    GM_SKLIST_ENTRY_MSG_SET_AGENT = 74,
    GM_SKLIST_ENTRY_MSG_SET_VIEW = 75,
};
// The entries' notifications to their group.
enum : unsigned {
    GM_SKLIST_ENTRY_NOTIFY_SELECT_ME = 7,
    GM_SKLIST_ENTRY_NOTIFY_DRAG_SIZE = 8,     // data: FrameVec2*
    GM_SKLIST_ENTRY_NOTIFY_DRAG_ALLOWED = 9,  // data: uint32_t*
    GM_SKLIST_ENTRY_NOTIFY_NAME = 10,
};
// The children of a detail row.
enum : unsigned {
    GM_SKLIST_ENTRY_CHILD_MARK = 0,
    GM_SKLIST_ENTRY_CHILD_ICON = 1,
    GM_SKLIST_ENTRY_CHILD_COST = 2,
    GM_SKLIST_ENTRY_CHILD_ACTIVATION = 3,
    GM_SKLIST_ENTRY_CHILD_RECHARGE = 4,
    GM_SKLIST_ENTRY_CHILD_EXTRA = 5,
    GM_SKLIST_ENTRY_CHILD_NAME = 6,
    GM_SKLIST_ENTRY_CHILD_STATUS = 7,
};
const unsigned GM_SKLIST_STYLE_NO_CARD = 0x1000;
const unsigned GM_SKLIST_VIEW_NONE = 3;

// An entry's child code: the skill and its copy index.
inline unsigned GmSkillListEntryCode(SkillId skill, unsigned copy) {
    return skill + (copy << 16);
}
// The size of an entry in a view.
FrameVec2 GmSkillListEntrySize(unsigned view, float offeredWidth);
// The grid the icon views lay their entries in.
struct GmSkillListGrid {
    unsigned columns;
    float left;  // the margin that centres the grid
};
GmSkillListGrid GmSkillListGetGrid(float width, float cellWidth);

int GmCtlSkillListGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmCtlSkillListEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
