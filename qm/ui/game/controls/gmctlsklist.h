// The skill list: the control every window that offers skills to choose
// from is built on. Its owner adds entries; the list sorts them into
// collapsible groups by one of eight sort methods, shows them in one of
// three views, keeps one selection and lets entries be dragged. The sort
// method and the view are the account's, shared by every list.
// Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/const/constskill.h"
#include "qm/ui/game/controls/gmctlsklistcontext.h"

// An entry: a skill (never 0, below 65536) and its flags. Bit 0 greys it;
// bits 1 and 2 are status marks the detail row names; the rest pass through.
struct GmSkillListEntry {
    uint32_t skillId;
    uint32_t flags;
};
const uint32_t GM_SKILL_LIST_ENTRY_UNAVAILABLE = 0x1;
const uint32_t GM_SKILL_LIST_ENTRY_MARK_A = 0x2;
const uint32_t GM_SKILL_LIST_ENTRY_MARK_B = 0x4;

const unsigned SKILL_LIST_VIEW_MODES = 3;  // 0 large icons, 1 small icons, 2 detail rows
enum : unsigned {
    SKILL_LIST_SORT_CAMPAIGN = 1,
    SKILL_LIST_SORT_COST = 2,
    SKILL_LIST_SORT_ELITE = 3,
    SKILL_LIST_SORT_PROFESSION = 4,
    SKILL_LIST_SORT_RECHARGE = 5,
    SKILL_LIST_SORT_TYPE = 6,
    SKILL_LIST_SORT_ACTIVATION = 7,
};

// What the list asks of the game view above it; until it installs them,
// every skill is allowed and the names of types, attributes and titles are
// empty texts.
struct GmCtlSkillListHooks {
    bool (*isAllowedHere)(SkillId skill);
    unsigned (*typeTextId)(SkillId skill);          // the plain type's text
    unsigned (*attributeTextId)(unsigned attribute);  // below CHAR_ATTRIBS
    unsigned (*titleTextId)(unsigned title);          // below TITLES
    void (*setTip)(FrameId owner, SkillId skill, AgentId user);  // the skill's tip on an entry
};
void GmCtlSkillListSetHooks(const GmCtlSkillListHooks* hooks);  // null: the defaults
const GmCtlSkillListHooks& GmCtlSkillListGetHooks();

// The group of a skill under a sort method: its code (the group's child code
// and the key of its remembered state) and its sort code (groups go by
// ascending sort code). The user matters for the profession grouping. A
// record the method cannot place is logged and goes with the skills that
// have none of its value.
struct GmSkillListGroupKey {
    uint32_t code;
    uint32_t sortCode;
};
GmSkillListGroupKey GmCtlSkillListGroupOf(unsigned sortMethod, SkillId skill, AgentId user);
// The group's coded title.
const wchar_t* GmCtlSkillListGroupTitle(unsigned sortMethod, SkillId skill, AgentId user,
                                        TArray<wchar_t>* buffer);
// The orders, as the lists' sort handlers ask them: true when a goes after b.
// Groups by sort code, then by the ordinal order of their decoded headers;
// entries by the ordinal order of their decoded names.
bool GmCtlSkillListGroupAfter(uint32_t sortCodeA, const wchar_t* headerA, uint32_t sortCodeB, const wchar_t* headerB);
bool GmCtlSkillListEntryAfter(const wchar_t* nameA, const wchar_t* nameB);

// The menus of the list's buttons: sort method (mode 3), view (4), sealed
// deck (5). The entry a value shows, and the values in the order the menu
// offers them.
enum : unsigned { SKILL_LIST_MENU_SORT = 3, SKILL_LIST_MENU_VIEW = 4, SKILL_LIST_MENU_SEALED = 5 };
struct GmSkillListMenuEntry {
    uint32_t icon;
    uint32_t labelTextId;
    uint32_t tipTextId;
};
const GmSkillListMenuEntry GM_SKILL_LIST_MENU_NONE = {17, 100298, 100298};
GmSkillListMenuEntry GmCtlSkillListMenuGetEntry(unsigned mode, unsigned value);  // asserted in range
unsigned GmCtlSkillListMenuGetValues(unsigned mode, const unsigned** values);
// The icon painter's image for a fill request 4 or 5 of an icon; an icon
// that has no disabled image answers false when disabled.
bool GmCtlSkillListMenuIconImage(unsigned icon, unsigned request, bool enabled, unsigned* image);

// The list's messages (p1, p2 as noted).
enum : unsigned {
    GM_CTL_SKILL_LIST_MSG_CLEAR = 70,
    GM_CTL_SKILL_LIST_MSG_ADD_ENTRY = 71,        // p1: const GmSkillListEntry*
    GM_CTL_SKILL_LIST_MSG_REMOVE_ENTRY = 72,     // p1: skill; its last copy
    GM_CTL_SKILL_LIST_MSG_IS_EMPTY = 73,         // p2: uint32_t*
    GM_CTL_SKILL_LIST_MSG_GET_SELECTION = 74,    // p2: GmSkillListEntry*, zero when none
    GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT = 75,   // p1: skill, p2: uint32_t*
    GM_CTL_SKILL_LIST_MSG_SELECT_SKILL = 76,     // p1: skill; its first copy
    GM_CTL_SKILL_LIST_MSG_SET_AGENT = 77,        // p1: agent, 0 none
    GM_CTL_SKILL_LIST_MSG_SET_OPTIONS = 78,      // p1: option bits
    GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE = 79,    // p1: 0..5
    GM_CTL_SKILL_LIST_MSG_SET_CAPTION = 80,      // p1: coded text
};
// What the list raises to its parent: 6 the drag image's size (data:
// FrameVec2*, 56 x 56 on entry), 7 whether a drag may start (data: uint32_t*,
// 0 on entry), 8 the selection changed (param: GmSkillListEntry*, all zero
// when cleared).
const unsigned GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE = 6;
const unsigned GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOWED = 7;
const unsigned GM_CTL_SKILL_LIST_NOTIFY_SELECTION = 8;
// Style: no skill card; the groups and entries show no selection mark.
const unsigned GM_CTL_SKILL_LIST_STYLE_NO_CARD = 0x1000;
// The children.
enum : unsigned {
    GM_CTL_SKILL_LIST_CHILD_GROUPS = 0,
    GM_CTL_SKILL_LIST_CHILD_CAPTION = 5,
};
int GmCtlSkillListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
