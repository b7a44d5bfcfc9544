// Skills as they are used, in two HUD windows of stacked skill progress
// widgets: the skill monitor shows what the selected agent activates (one
// invisible sub-monitor per agent that used a skill, the selected one's
// faded in), and the warm-up display the controlled character's own
// activations of 1.5 seconds or more as a bar without an icon. Both take no
// mouse input and follow the character client's activation notifications.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/const/constskill.h"

// --- the skill progress widget: a skill's icon beside (or over) a bar that
// fills for the activation's seconds, its text the skill's name.
enum : unsigned {
    GM_CTL_SKILL_PROGRESS_MSG_END = 70,
    GM_CTL_SKILL_PROGRESS_MSG_END_FULL = 71,  // ended, the bar full
    GM_CTL_SKILL_PROGRESS_MSG_HALT = 72,
    GM_CTL_SKILL_PROGRESS_MSG_GET_SKILL = 73,  // p2: SkillId* (not null)
    GM_CTL_SKILL_PROGRESS_MSG_SET_SKILL = 74,  // p1: the skill
    GM_CTL_SKILL_PROGRESS_MSG_START = 75,      // p1: const float* seconds
};
const unsigned GM_CTL_SKILL_PROGRESS_STYLE_NO_ICON = 0x1000;
const unsigned GM_CTL_SKILL_PROGRESS_CHILD_ICON = 0, GM_CTL_SKILL_PROGRESS_CHILD_BAR = 4;
// What it tells its parent: its bar reached its end; a click on it (the click's parameters).
const unsigned GM_CTL_SKILL_PROGRESS_NOTIFY_DONE = 6, GM_CTL_SKILL_PROGRESS_NOTIFY_CLICK = 7;
int GmCtlSkillProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Its layout in w x h with a bar of measured height b: the icon a square of
// min(w, h) at the top left (none without one); from an aspect of 1.2 the
// bar right of it and centred, else as wide as the icon, under it in the
// upper half of the screen and above the widget in the lower half (y up).
struct GmSkillProgressLayout {
    FrameRect icon;  // empty without one
    FrameRect bar;
};
GmSkillProgressLayout GmSkillProgressGetLayout(float w, float h, float barHeight, bool lowerHalf, bool icon);
// The bar of an activation: its maximum in milliseconds, filling at 1000 a second.
unsigned GmSkillProgressBarMax(float seconds);

// --- the monitor's child codes: a sub-monitor per agent; in a sub-monitor
// the warm-up widgets and the instant ones' in ranges of their own, each
// wrapping to its first code after its last.
const unsigned GM_SKILL_MONITOR_CHILD_FIRST = 0x1000000, GM_SKILL_MONITOR_CHILD_TERM = 0x1FFFFFF;
const unsigned GM_SKILL_FAST_BOOST_FIRST = 0x1000000, GM_SKILL_FAST_BOOST_LAST = 0x1FFFFFE;
const unsigned GM_SKILL_WARMUP_FIRST = 0x2000000, GM_SKILL_WARMUP_LAST = 0x2FFFFFE;
unsigned GmSkillNextCode(unsigned code, unsigned first, unsigned last);
bool GmSkillIsWarmupCode(unsigned code);
bool GmSkillIsFastBoostCode(unsigned code);
// Where a sub-monitor's child lies in its w x h: a warm-up widget at the
// origin, an instant one half a square right and down (y up); false for
// any other code.
bool GmSkillSubMonitorOffset(unsigned code, float w, float h, FrameVec2* offset);

// The timing: a widget fades out this long after its start (seconds + it);
// the fades' lengths; the warm-up display takes activations from this long.
const float GM_SKILL_MONITOR_LINGER = 5, GM_SKILL_MONITOR_FADE = 0.1f, GM_SKILL_MONITOR_FADE_OUT = 1;
const float GM_SKILL_WARMUP_MIN_SECONDS = 1.5f, GM_SKILL_WARMUP_FADE = 1, GM_SKILL_WARMUP_HALT_FADE = 2;
bool GmSkillWarmupTakes(float seconds);
// The warm-up display's size for the offered one: the width, and 0.08 of it
// as the height, not above the offered height nor below 20.
FrameVec2 GmSkillWarmupMeasure(float width, float height);

// The words of the activation notification being delivered: its agent and
// skill, and a start's seconds (0 for the others); false, with a log line
// naming the window, when its payload lacks them or names no skill of the
// table.
struct GmSkillActivation {
    AgentId agent;
    SkillId skill;
    float seconds;
};
bool GmSkillReadActivation(unsigned msg, const void* payload, const char* window, GmSkillActivation* out);

int GmSkillMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmSkillSubMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // create parameter: the agent
int GmSkillWarmupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
