// What the agent views tell the UI, as broadcast notifications. A
// notification named "agent" passes the agent id as its parameter; the others
// pass a record that lives while the notification is delivered.
#pragma once

#include <cstdint>

const unsigned AV_MSG_CHAR_CREATED = 0x10000007;         // agent
const unsigned AV_MSG_CHAR_REMOVED = 0x10000008;         // agent
const unsigned AV_MSG_CHAR_STATUS = 0x10000009;          // agent, new flags & 0x80008892, changed flags
const unsigned AV_MSG_CHAR_TAG = 0x1000000a;             // agent, tag (0 cleared)
const unsigned AV_MSG_DAMAGE_NUMBER = 0x1000000b;        // agent, minus the amount, skill
const unsigned AV_MSG_FLOATING_TEXT = 0x1000000d;        // AvFloatingText
const unsigned AV_MSG_FLOATING_VALUE = 0x1000000f;       // AvFloatingValue
const unsigned AV_MSG_FLOATING_MESSAGE = 0x10000011;     // AvFloatingValue
const unsigned AV_MSG_CHAR_LEVEL = 0x10000014;           // agent, level
const unsigned AV_MSG_LABEL_SHOWN = 0x10000019;          // AvLabelMsg
const unsigned AV_MSG_LABEL_HIDDEN = 0x1000001a;         // agent
const unsigned AV_MSG_LABEL_UPDATED = 0x1000001b;        // AvLabelMsg
const unsigned AV_MSG_CHAR_PROFESSIONS = 0x1000001d;     // agent, primary, secondary
const unsigned AV_MSG_COLOR = 0x1000001f;                // colour, 1
const unsigned AV_MSG_SELECTION_CHANGED = 0x10000020;
const unsigned AV_MSG_FOCUS_AGENT = 0x10000022;          // agent
const unsigned AV_MSG_SKILL_RELEASED = 0x10000024;       // agent, skill
const unsigned AV_MSG_VISUAL_EVENT_48 = 0x10000025;      // agent, value
const unsigned AV_MSG_SKILL_INTERRUPTED = 0x10000026;    // agent, skill
const unsigned AV_MSG_SKILL_USED = 0x10000027;           // agent, skill, time, time
const unsigned AV_MSG_FOCUS_MARKER = 0x1000006f;         // AvFocusMarkerMsg
const unsigned AV_MSG_SCREEN_EFFECT = 0x10000072;        // 16.0, 0.25, agent
const unsigned AV_MSG_FOCUS_DIED = 0x1000008b;
const unsigned AV_MSG_FOCUS_RESURRECTED = 0x1000008c;
const unsigned AV_MSG_ITEM_PICKED_UP = 0x100000f4;       // item id

// A label shown or updated over an agent.
struct AvLabelMsg {
    uint32_t agent;
    uint32_t full;  // twice, as the UI reads both
    uint32_t full2;
    const wchar_t* text;  // coded text
    int32_t priority;     // -4 the target, -5 the manual target, -6 else
    uint32_t color;       // 0xAARRGGBB
    uint32_t extra;
    uint32_t target;  // AV_LABEL_TARGET when the agent is the highlighted target
    const wchar_t* secondaryText;  // null when none
    uint32_t secondaryColor;
    uint32_t secondaryExtra;
};
const uint32_t AV_LABEL_TARGET = 0x100;

struct AvFloatingText {
    uint32_t agent;
    uint32_t kind;
    const wchar_t* text;  // coded text
    uint32_t color;
    uint32_t a, b;
};

// A number or a message floating over an agent.
struct AvFloatingValue {
    uint32_t agent;
    uint32_t flag;  // a message's x
    const wchar_t* text;
    uint32_t color;
    uint32_t kind;
    uint32_t unused;
    uint32_t skill;
    uint32_t style;
    uint32_t source;
    int32_t amount;
};

// A skill was used: when its blow lands (or its cast ends) and how long its
// animation plays, seconds.
struct AvSkillUsedMsg {
    uint32_t agent;
    uint32_t skill;
    float hitTime;
    float length;
};

// The targets after a change, each with whether it changed.
struct AvSelectionMsg {
    uint32_t effective;  // the manual target, else the automatic one
    uint32_t effectiveChanged;
    uint32_t automatic;
    uint32_t automaticChanged;
    uint32_t manual;
    uint32_t manualChanged;
};

// The camera follows a map marker.
struct AvFocusMarkerMsg {
    uint32_t marker;
    float x, y;
    uint32_t plane;
    uint32_t extra;
};
