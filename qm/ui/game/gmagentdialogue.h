// The agent dialogue bubble: an agent's spoken line (its name above its
// text) in one of the view's "NpcDialogue" frame queues, faded in when its
// queue gives it its turn, kept for the line's reading time and faded out.
// Each shown line also goes to the chat log. The portrait beside the text
// waits for the character doll, which is not in the program: the bubble
// shows its text alone, as for an agent without a model. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Create parameter: a pointer to this record.
struct GmAgentDialogueLine {
    uint32_t agent;
    const wchar_t* first;   // coded, the speaker's name
    const wchar_t* second;  // coded, the line
    uint32_t durationMs;    // 0: the reading time of the line
};
// The notification that asks the view for a bubble, and its record.
const unsigned GM_AGENT_DIALOGUE_NOTE = 0x1000000c;
struct GmAgentDialogueNote {
    GmAgentDialogueLine line;
    uint32_t firstWindow;  // non-zero: the view's first dialogue queue
};
// Style: the portrait at the right.
const unsigned GM_AGENT_DIALOGUE_STYLE_PORTRAIT_RIGHT = 0x1000;
enum : unsigned { GM_AGENT_DIALOGUE_CHILD_FIRST, GM_AGENT_DIALOGUE_CHILD_SECOND, GM_AGENT_DIALOGUE_CHILD_PORTRAIT };
// Messages from the queue.
enum : unsigned {
    GM_AGENT_DIALOGUE_MSG_START = 70,
    GM_AGENT_DIALOGUE_MSG_END = 71,    // p2: uint32_t* result, set to 0
    GM_AGENT_DIALOGUE_MSG_HURRY = 72,
};
int GmAgentDialogueProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The rules of the bubble's time: how long a line shows once started (with
// more lines waiting, at most the hurried time; else a second more), and
// what a hurry leaves of it after some seconds shown (negative: end now).
const float GM_AGENT_DIALOGUE_HURRIED_SECONDS = 4;
float GmAgentDialogueShowSeconds(float duration, bool moreWaiting);
float GmAgentDialogueHurrySeconds(float duration, float shown, bool ourTurn);

// The view's two dialogue queues' procedure (the view's HUD rows).
int GmAgentDialogueQueueProc(const FrameMsgHdr* hdr, void* p1, void* p2);
