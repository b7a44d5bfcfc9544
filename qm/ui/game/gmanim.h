// The animation monitor ("AnimMonitor", the game view's child 0): a game
// dialog with one row per agent whose animation state is reported, showing
// its id, name, current sequence and current animation in four columns
// under their headers. The view makes it when the first report arrives; it
// shows while it has rows, hides when the last goes, and a close hides it.
// The reports come from our own code, so a bad payload is an assertion; an
// agent's name is shown as plain text, never read as markup. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// UI messages. Report payload: const GmAnimReport*, living while it is
// delivered. Removal payload: const uint32_t* agent id.
const unsigned UI_MSG_ANIM_REPORT = 0x10000015;
const unsigned UI_MSG_ANIM_REMOVED = 0x10000016;

struct GmAnimReport {
    uint32_t agent;
    const wchar_t* name;       // coded text
    const wchar_t* sequence;   // coded text
    const wchar_t* animation;  // coded text
};

// Child codes of the monitor, and of a row.
enum : unsigned {
    GM_ANIM_CHILD_HEADER_AGENT = 0,  // ..3 the headers in column order
    GM_ANIM_CHILD_SEPARATOR = 4,
    GM_ANIM_CHILD_VIEW = 5,  // its page lists the rows, keyed by agent id
};
enum : unsigned {
    GM_ANIM_COLUMN_AGENT,
    GM_ANIM_COLUMN_NAME,
    GM_ANIM_COLUMN_SEQUENCE,
    GM_ANIM_COLUMN_ANIMATION,
    GM_ANIM_COLUMNS,
};  // also a row's child codes
const uint32_t GM_ANIM_HEADER_COLOR = 0xFF80FFFF;
const uint32_t GM_ANIM_ROW_COLOR = 0xFFFFFFFF;

// A column's left edge and width in a row of the width.
struct GmAnimColumn {
    float x;
    float width;
};
GmAnimColumn GmAnimGetColumn(unsigned column, float width);

int GmAnimMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Create parameter: the const GmAnimReport* of its first report.
int GmAnimMonitorRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The game view's part: a report makes the monitor as the view's child 0
// when there is none, places it by the view's form and hands it the report
// (later ones reach it directly). Returns the monitor.
FrameId GmAnimMonitorReport(FrameId view, const GmAnimReport* report);
// The rows' list of the monitor.
FrameId GmAnimMonitorGetList(FrameId monitor);
