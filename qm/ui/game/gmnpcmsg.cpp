// The conversation's messages on the game protocol: the NPC's line
// (0x240, this client's own number) and its buttons (0x7e) come in, the
// chosen answers (0x41, 0x59) go out; a line an agent says (0x241, our own
// number too) becomes a dialogue bubble.
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/text/text.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/ui/game/gmagentdialogue.h"
#include "qm/ui/game/gmagentstatus.h"
#include "qm/ui/game/gmnpc.h"

namespace {

// Translates between raw game messages and the interface's broadcasts. The handlers read fields by
// byte offset, check them and broadcast a struct whose text still points into the message; a
// message that fails a check is dropped, and the handler returns 1 all the same. In the other
// direction GmNpcSendAnswer picks the message by the speaker's kind. GmNpcChannelRegister joins
// the tables to the protocol, so it has to run before this traffic.
const unsigned PROTOCOL_GAME = 0;
enum : uint32_t {
    C_INTERACT_CHAR = 0x41,    // dialogue id
    C_INTERACT_GADGET = 0x59,  // dialogue id
    S_BUTTON = 0x7e,           // type, text, id, extra
    S_LINE = 0x240,            // kind, agent, text
    S_SAID = 0x241,            // agent, duration ms (0: the reading time), text
};
// The button's offsets follow from LABEL_CHARS: its text starts at 8 and takes 128 * 2 = 256
// bytes, so id is at 264 and extra at 268. This counts on the two-byte wchar_t of Windows.
const unsigned LINE_CHARS = 1024, LABEL_CHARS = 128;
using msgfield::V;
constexpr uint32_t Str(unsigned room) {
    return MsgField(MSG_FIELD_WSTRING, 1, room);
}

FGmNpcAnswer s_sink;

// Copied with memcpy, so the offset need not be aligned. The message number comes first, and the
// fields start at 4.
uint32_t WordAt(const void* msg, unsigned offset) {
    uint32_t word;
    memcpy(&word, (const uint8_t*)msg + offset, sizeof(word));
    return word;
}
const wchar_t* TextAt(const void* msg, unsigned offset) {
    return (const wchar_t*)((const uint8_t*)msg + offset);
}

int OnLine(const void* msg, uintptr_t) {
    const GmNpcLine line = {WordAt(msg, 4), WordAt(msg, 8), TextAt(msg, 12)};
    if (!GmAgentIdOk(line.agent, "GmNpc"))
        return 1;
    // Kinds above 1 stop here; the page sends no answer for them.
    if (line.kind > 1 || !TextValidateCoded(line.text)) {
        LogPrintf(LOG_WARNING, "GmNpc: line of agent %u dropped (speaker kind %u or its text)", line.agent, line.kind);
        return 1;
    }
    FrameBroadcast(GM_NPC_MSG_LINE, (void*)&line, sizeof(line));
    return 1;
}

int OnButton(const void* msg, uintptr_t) {
    const GmNpcButton button = {WordAt(msg, 4), TextAt(msg, 8), WordAt(msg, 8 + LABEL_CHARS * 2),
                                WordAt(msg, 12 + LABEL_CHARS * 2)};
    // Types 0 to 28 pass. The extra value is not checked here; the page compares it with URL_IDS
    // before it opens an address.
    if (button.type >= GM_NPC_BUTTON_TYPES || !TextValidateCoded(button.text)) {
        LogPrintf(LOG_WARNING, "GmNpc: button %u dropped (type %u or its text)", button.id, button.type);
        return 1;
    }
    FrameBroadcast(GM_NPC_MSG_BUTTON, (void*)&button, sizeof(button));
    return 1;
}

// A line an agent says, for the view's dialogue bubbles (the first queue).
int OnSaid(const void* msg, uintptr_t) {
    const uint32_t agent = WordAt(msg, 4), durationMs = WordAt(msg, 8);
    const wchar_t* text = TextAt(msg, 12);
    if (!GmAgentIdOk(agent, "GmNpc"))
        return 1;
    if (!TextValidateCoded(text)) {
        LogPrintf(LOG_WARNING, "GmNpc: said line of agent %u dropped (its text)", agent);
        return 1;
    }
    // An agent that fails AvValidate still gets its line broadcast, with a null name.
    const wchar_t* name = AvValidate(agent) ? CharCliAgentGetName(agent) : nullptr;
    const GmAgentDialogueNote note = {{agent, name, text, durationMs}, 1};
    LogPrintf(LOG_INFO, "GmNpc: agent %u says a line", agent);
    FrameBroadcast(GM_AGENT_DIALOGUE_NOTE, (void*)&note, sizeof(note));
    return 1;
}

// These layouts and the offsets in the handlers describe the same fields in the same order, so a
// change to one needs the other.
const uint32_t c41[] = {C_INTERACT_CHAR, V};
const uint32_t c59[] = {C_INTERACT_GADGET, V};
const uint32_t s7E[] = {S_BUTTON, V, Str(LABEL_CHARS), V, V};
const uint32_t s240[] = {S_LINE, V, V, Str(LINE_CHARS)};
const uint32_t s241[] = {S_SAID, V, V, Str(LINE_CHARS)};
const MsgSendDef s_sends[] = {{c41, (unsigned)std::size(c41)}, {c59, (unsigned)std::size(c59)}};
const MsgRecvDef s_recvs[] = {
    {s7E, (unsigned)std::size(s7E), OnButton},
    {s240, (unsigned)std::size(s240), OnLine},
    {s241, (unsigned)std::size(s241), OnSaid},
};

}  // namespace

void GmNpcChannelRegister() {
    MsgChannelRegister(PROTOCOL_GAME, 0, s_sends, (unsigned)std::size(s_sends), s_recvs,
                       (unsigned)std::size(s_recvs));
}

void GmNpcSetAnswerSink(FGmNpcAnswer sink) {
    s_sink = sink;
}

// The test for a dead character comes before the sink, so a sink does not see such an answer
// either. With no controlled character, or one that AvCharExists does not find, the test is passed
// over and the answer goes on.
void GmNpcSendAnswer(uint32_t kind, uint32_t dialogueId) {
    const uint32_t message = kind == 0 ? C_INTERACT_GADGET : C_INTERACT_CHAR;
    const AgentId own = CharCliAgentGetControlled();
    if (own && AvCharExists(own) && (AvCharGetFlags(own) & CHAR_STATUS_FLAG_DEAD)) {
        LogPrintf(LOG_INFO, "GmNpc: answer %u not sent: the character is dead", dialogueId);
        return;
    }
    if (s_sink) {
        s_sink(message, dialogueId);
        return;
    }
    MsgConn* conn = AgentGetConnection();
    if (!conn) {
        LogPrintf(LOG_INFO, "GmNpc: answer %u not sent: no game connection", dialogueId);
        return;
    }
    const uint32_t msg[2] = {message, dialogueId};
    MsgConnSend(conn, sizeof(msg), msg);
}
