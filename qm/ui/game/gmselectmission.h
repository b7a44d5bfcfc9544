// The mission selection dialog (floating dialog 42): the leader picks one
// mission of those the server named for the party, or a random one of them,
// and the forces met, an option of the server's or a random one. The choice
// and the dialog's end are raised to the game view, which hands them to the
// party window.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Create parameter: a pointer to a pointer to the PartyCliMissionChoice
// (at least one mission, each below MISSIONS, and one option; asserted).
int GmSelectMissionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Raised to the game view when the player confirms: param the choice.
const unsigned GM_SELECT_MISSION_NOTIFY_CHOSEN = 6;
struct GmSelectMissionChoice {
    uint32_t mission;   // never 0: a random pick is made of the list
    uint32_t foeValue;  // the option's value
};
enum : unsigned {
    GM_SELECT_MISSION_CHILD_OK = 0,
    GM_SELECT_MISSION_CHILD_CANCEL = 1,
    GM_SELECT_MISSION_CHILD_LIST = 2,  // a view whose page is the selecting list of rows
    GM_SELECT_MISSION_CHILD_FOES = 3,
};
// The row standing for a random pick of the list.
const unsigned GM_SELECT_MISSION_RANDOM = 0;

// The forces' panel. Create parameter: a pointer to a pointer to the
// PartyCliMissionChoice, whose options it copies.
int GmSelectMissionFoePanelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    GM_SELECT_MISSION_FOE_MSG_VALUE = 70,    // p1: uint32_t*, the chosen option's value
    GM_SELECT_MISSION_FOE_MSG_MISSION = 71,  // p1: the mission id whose name it shows
};
enum : unsigned {
    GM_SELECT_MISSION_FOE_CHILD_LIST = 0,  // the drop list: random, then the options
    GM_SELECT_MISSION_FOE_CHILD_DESC = 1,
    GM_SELECT_MISSION_FOE_CHILD_LABEL = 2,
    GM_SELECT_MISSION_FOE_CHILD_NAME = 3,
};

// A row of the list. Create parameter: the mission id by pointer.
int GmSelectMissionRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    GM_SELECT_MISSION_ROW_CHILD_SELECTION = 0,
    GM_SELECT_MISSION_ROW_CHILD_DESC = 1,
    GM_SELECT_MISSION_ROW_CHILD_NAME = 2,
    GM_SELECT_MISSION_ROW_CHILD_PICTURE = 3,
};
const unsigned GM_SELECT_MISSION_ROW_NOTIFY_ACTIVATED = 8;  // a double click
const float GM_SELECT_MISSION_ROW_HEIGHT = 100, GM_SELECT_MISSION_FOE_HEIGHT = 160;
