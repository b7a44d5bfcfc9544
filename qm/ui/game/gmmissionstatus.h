// The mission status panel: up to three rows (the redirect, or the wait
// for the party leader; the party's wait; the mission clock), each with a
// clock, a message and up to three buttons, over the match's score box.
// Everything it shows comes from the mission, party and character
// notifications. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int GmMissionStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmMissionStatusRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The rows by child code.
enum : unsigned {
    GM_STATUS_HEADER = 0,
    GM_STATUS_REDIRECT = 1,
    GM_STATUS_PARTY_WAIT = 2,
    GM_STATUS_GAME_CLOCK = 3,
    GM_STATUS_CHILDREN = 4,
};
// Timer types of a row's clock.
enum : uint32_t {
    GM_TIMER_NONE = 0,
    GM_TIMER_COUNTDOWN = 1,  // from the row's seconds
    GM_TIMER_COUNT_UP = 2,
    GM_TIMER_MISSION = 3,  // the mission's countdown
};
// Row flags.
const uint32_t GM_ROW_TINTED = 0x01;  // with GM_ROW_BOXED
const uint32_t GM_ROW_BUTTON_0 = 0x02;
const uint32_t GM_ROW_BUTTON_0_URGENT = 0x04;  // the clock sets it in the last 30 seconds
const uint32_t GM_ROW_BUTTON_1 = 0x08;
const uint32_t GM_ROW_BOXED = 0x10;
const uint32_t GM_ROW_BUTTON_2 = 0x40;

// A row's data (message 70 to a row).
struct GmStatusRowData {
    uint32_t clockSeconds;
    uint32_t reserved;
    uint32_t flags;
    const wchar_t* text;  // coded; null or empty: none
    uint32_t timerType;
    uint32_t value;  // sent with the button broadcasts
};
const unsigned GM_STATUS_ROW_MSG_SET = 70;

// What the panel asks of the mission and party clients that they do not
// answer yet; a null entry counts as no countdown, not leading, no party
// being built, no leader.
struct GmMissionStatusSource {
    uint32_t (*countdownMs)();
    bool (*leadsParty)();
    bool (*buildingParty)();
    bool (*partyFlag6)();
    uint32_t (*partyLeader)();  // the player id of the party's first entry, 0 when none
    void (*requestJoin)();      // the party request of a row's second button
};
void GmMissionStatusSetSource(const GmMissionStatusSource* source);  // null removes it
const GmMissionStatusSource& GmMissionStatusGetSource();

// A clock's text: h:mm:ss from an hour on, else m:ss.
void GmStatusClockText(uint32_t seconds, wchar_t text[16]);

// Where the panel's rows and header go in a panel of this size (lower-left
// corners), for the rows present (a size of 0 x 0: missing). Side by side
// at the top when the header is wider than tall, else one below the other,
// centred; the header centred under them when shown. All three rows at
// once stand side by side in their order, or stacked, like the others.
struct GmStatusLayout {
    FrameVec2 row[GM_STATUS_CHILDREN];  // [0] the header
    FrameVec2 size;                     // what the panel measures
};
GmStatusLayout GmStatusLayOut(FrameVec2 panel, const FrameVec2 sizes[GM_STATUS_CHILDREN], bool headerShown);
