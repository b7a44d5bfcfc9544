// What the HUD shows of an agent: the status control (health and energy
// bars, the agent's name and its status dot), the status dot (condition
// icons and the combo mark) and the HUD's target frame (the selected agent's
// health with a button that clears the target). Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"

// Styles of the status control.
const unsigned AGENT_STATUS_STYLE_NO_DOT = 0x1000;
const unsigned AGENT_STATUS_STYLE_THIN = 0x2000;
const unsigned AGENT_STATUS_STYLE_ACTION_MENU = 0x4000;  // the action menu button at the left
const unsigned AGENT_STATUS_STYLE_HIGHLIGHT = 0x8000;
const unsigned AGENT_STATUS_STYLE_SHOW_ENERGY = 0x10000;
const unsigned AGENT_STATUS_STYLE_SHOW_HEALTH = 0x20000;
const unsigned AGENT_STATUS_STYLE_TRACK_VIEW = 0x40000;
const unsigned AGENT_STATUS_STYLE_LARGE = 0x80000;
const unsigned AGENT_STATUS_STYLE_APPEARANCE_COLOR = 0x100000;
const unsigned AGENT_STATUS_STYLE_DIM = 0x200000;
const unsigned AGENT_STATUS_STYLE_ASSUME_CHARACTER = 0x400000;

// Children of the status control.
enum : unsigned {
    GM_AGENT_STATUS_CHILD_MENU,
    GM_AGENT_STATUS_CHILD_PARTY_MARKER,
    GM_AGENT_STATUS_CHILD_NAME,
    GM_AGENT_STATUS_CHILD_HEALTH,
    GM_AGENT_STATUS_CHILD_ENERGY,
    GM_AGENT_STATUS_CHILD_DOT,
};
// Control messages of the status control and of the dot.
const unsigned GM_AGENT_STATUS_MSG_SET_AGENT = 70;   // p1: agent id
const unsigned GM_AGENT_STATUS_MSG_ENABLE = 71;      // p1: flag
const unsigned GM_AGENT_STATUS_MSG_SET_TARGET = 73;  // p1: flag
const unsigned GM_AGENT_STATUS_MSG_NAME = 74;        // p1: coded text

// Agent ids the widgets take: 0 (none) or below GM_AGENT_ID_TERM; a larger
// one is refused with a log line naming the widget.
const uint32_t GM_AGENT_ID_TERM = 0x1000000;
bool GmAgentIdOk(uint32_t agent, const char* widget);

// The control's create parameter: a pointer to the first agent id, or null.
int GmAgentStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The status control's state bits and the name colour they give.
enum : unsigned {
    GM_AGENT_STATE_DEAD = 0x1,
    GM_AGENT_STATE_DISABLED = 0x2,
    GM_AGENT_STATE_MOUSE_OVER = 0x4,
    GM_AGENT_STATE_NO_VIEW = 0x8,
    GM_AGENT_STATE_TARGET = 0x10,
};
uint32_t GmAgentStatusNameColor(unsigned state, bool highlightStyle);

// A bar's values from a status (current, maximum, rate, cap, flags; scale 0
// for none): fill and cap of 2048, and for large bars the number and the
// regeneration marks. A cap below the current fill is held to the fill.
struct GmAgentBarStatus {
    float current;
    uint32_t maximum;
    float rate;
    float cap;
    uint32_t flags;
};
struct GmAgentBarFill {
    unsigned fill, cap;
    bool numbered;  // large bars carry the number as text
    unsigned number;
    int marks;
};
const unsigned GM_AGENT_BAR_RANGE = 2048;
GmAgentBarFill GmAgentStatusBarFill(const GmAgentBarStatus& status, bool large, float scale, unsigned minimum,
                                    float rateDivisor);
// The health bar's colour scheme from the status flags.
unsigned GmAgentStatusHealthScheme(uint32_t statusFlags);

// --- the status dot: message 70 sets its agent.
int GmAgentStatusDotProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned GM_AGENT_COMBO_STATES = 4;
const unsigned GM_AGENT_DOT_ICONS = 4;
// Which condition icons (bit i: icon i + 1, showing dot image i) the flags show.
unsigned GmAgentStatusDotIcons(uint32_t charFlags);

// --- the target frame: the HUD's "Target".
enum : unsigned { GM_AGENT_TARGET_CHILD_STATUS, GM_AGENT_TARGET_CHILD_BACK, GM_AGENT_TARGET_CHILD_CLEAR };
int GmAgentSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The clear button's image: 2 pressed, 1 under the mouse, else 0.
unsigned GmAgentSelectionClearImage(bool pressed, bool mouseOver);
