// The NPC interaction window: the speaker's name, its line and a column of
// answer buttons the server sends one by one; the player's choice goes back
// once per line. The messages of a conversation live in a table of their own
// on the game protocol (GmNpcChannelRegister). Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// The line (the view opens the window with it) and a button of it.
const unsigned GM_NPC_MSG_LINE = 0x100000a4;    // GmNpcLine
const unsigned GM_NPC_MSG_BUTTON = 0x100000a1;  // GmNpcButton
struct GmNpcLine {
    uint32_t kind;  // 0 a gadget, 1 a character
    uint32_t agent;
    const wchar_t* text;  // coded
};
const unsigned GM_NPC_BUTTON_TYPES = 29;
const unsigned GM_NPC_TYPE_BOTTOM = 12;  // shown along the window's bottom
const unsigned GM_NPC_TYPE_URL = 28;     // extra is a web address's id, opened through the address prompt
const uint32_t GM_NPC_ID_CLOSE = 128;    // closes the window and sends nothing
struct GmNpcButton {
    uint32_t type;
    const wchar_t* text;  // coded
    uint32_t id;
    uint32_t extra;
};

// The window's procedure (the create parameter: a pointer to a GmNpcLine).
int GmNpcInteractProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The answers (character messages 0x41 for a character, 0x59 for a gadget),
// sent while the controlled character lives; and a seam for tests that sees
// each answer instead of the connection.
void GmNpcChannelRegister();
void GmNpcSendAnswer(uint32_t kind, uint32_t dialogueId);
using FGmNpcAnswer = void (*)(uint32_t message, uint32_t dialogueId);
void GmNpcSetAnswerSink(FGmNpcAnswer sink);
