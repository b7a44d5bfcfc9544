// The district selector: a compact drop list of the districts of a map (the
// current one, its numbered districts, the other languages of its territory,
// another territory and an entry that opens the selection dialog), and the
// dialog that picks region, language and district number. District numbers
// come from the district counts, asked for when a list opens.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// {mission, territory, language, instance}: the payload of the selector's
// notifications 6, 70 and 72 and of UI_MSG_REQUEST_DISTRICT.
struct UiDistrict {
    uint32_t mission;    // UI_MISSIONS: none
    int32_t territory;   // 0-6, -2 international; UI_TERRITORIES: none
    uint32_t language;   // UI_DISTRICT_LANGUAGES: none
    uint32_t instance;   // 1 and up; 0 any; -1 none
    bool operator==(const UiDistrict&) const = default;
};
static_assert(sizeof(UiDistrict) == 16);

const unsigned UI_DISTRICT_LANGUAGES = 18;  // none
const unsigned UI_DISTRICT_INSTANCE_NONE = (unsigned)-1;
const unsigned UI_DISTRICT_REGIONS = 6;     // none

// Styles of the compact control.
const unsigned UI_DISTRICT_STYLE_FULL_WIDTH = 0x1000;
const unsigned UI_DISTRICT_STYLE_TRAVEL = 0x2000;  // a choice becomes a travel request after confirmation
// Style of the dialog: its OK button reads "travel" rather than "OK".
const unsigned UI_DISTRICT_DLG_STYLE_TRAVEL = 0x1000;

// Messages: the owner's current district (compact control); the district
// whose lists the dialog fills.
const unsigned UI_DISTRICT_MSG_SET = 70;  // p1: const UiDistrict*

// Notifications: the compact control's choice (not in travel mode); the
// dialog's OK, cancel and changed choice.
const unsigned UI_DISTRICT_NOTIFY_CHOSEN = 6;     // data: const UiDistrict*
const unsigned UI_DISTRICT_DLG_NOTIFY_OK = 70;      // data: const UiDistrict*
const unsigned UI_DISTRICT_DLG_NOTIFY_CANCEL = 71;
const unsigned UI_DISTRICT_DLG_NOTIFY_CHANGED = 72;  // data: const UiDistrict*

// The ends of a travel attempt, besides UI_MSG_REQUEST_CANCELED.
const unsigned UI_MSG_TRAVEL_FAILED = 0x10000117;
const unsigned UI_MSG_TRAVEL_RESULT = 0x1000012e;  // first payload word 0: it failed

enum : unsigned {
    UI_DISTRICT_CHILD_LIST = 0,
    UI_DISTRICT_CHILD_DIALOG = 1,
    UI_DISTRICT_CHILD_CONFIRM = 2,
};
enum : unsigned {
    UI_DISTRICT_DLG_CHILD_OK = 0,
    UI_DISTRICT_DLG_CHILD_CANCEL = 1,
    UI_DISTRICT_DLG_CHILD_INSTANCES = 2,
    UI_DISTRICT_DLG_CHILD_LANGUAGES = 3,
    UI_DISTRICT_DLG_CHILD_REGIONS = 4,
};

int UiCtlDistrictProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlDistrictDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The data word of a compact list entry, and back.
enum : unsigned {
    UI_DISTRICT_ENTRY_DISTRICT = 0,
    UI_DISTRICT_ENTRY_DISTRICT_DIALOG = 1,
    UI_DISTRICT_ENTRY_DIALOG = 2,
    UI_DISTRICT_ENTRY_INSTANCE = 3,
    UI_DISTRICT_ENTRY_NONE = 4,
};
struct UiDistrictEntry {
    unsigned kind;
    int territory;
    int language;
    unsigned instance;
    bool operator==(const UiDistrictEntry&) const = default;
};
uint32_t UiDistrictEntryEncode(const UiDistrictEntry& entry);
UiDistrictEntry UiDistrictEntryDecode(uint32_t data);
