/*
 * Turns received chat messages into frame broadcasts, and typed lines into one outgoing message.
 * The receive table leads each server message to its handler, which passes it through Accept and
 * then broadcasts a small record whose text pointers lead into the received structure.
 * CommCliPostText makes similar checks on the client's own lines and broadcasts them without
 * touching the network. CommCliSendChat stores a line in a ring of recent lines before it looks
 * for a connection. CommCliChannelRegister has to run before the tables take effect.
 */
#include "qm/comm/commcli.h"

#include <cstring>
#include <iterator>
#include <string>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"

namespace {

const unsigned PROTOCOL_GAME = 0;
using msgfield::V;
constexpr uint32_t Str(unsigned room) {
    return MsgField(MSG_FIELD_WSTRING, 1, room);
}

// A ring: s_sentNext is the slot written next, which holds the oldest line once all are filled. An
// empty string marks an unused slot.
std::wstring s_sent[COMM_SENT_KEPT];
unsigned s_sentNext = 0;

// The unpacked structures: the id, the comm type, then the fields' rooms.
const unsigned AT_MESSAGE = 8;
// A text field takes its whole room however short the text is, so this offset is fixed: 8 + 256 *
// 2 = 520.
const unsigned AT_SECOND = AT_MESSAGE + COMM_MESSAGE_CHARS * 2;

const wchar_t* TextAt(const void* msg, unsigned offset) {
    return (const wchar_t*)((const uint8_t*)msg + offset);
}
uint32_t WordAt(const void* msg, unsigned offset) {
    uint32_t word;
    memcpy(&word, (const uint8_t*)msg + offset, sizeof(word));
    return word;
}

// A line the log cannot take is dropped, never the connection.
bool Accept(const void* msg, const char* what, const wchar_t* coded[], unsigned codedCount) {
    // The comm type is unsigned, so a value such as 0xFFFFFFFF fails the one comparison below too.
    const uint32_t channel = WordAt(msg, 4);
    if (channel >= COMM_TYPES) {
        LogPrintf(LOG_WARNING, "Comm: %s line on channel %u dropped", what, channel);
        return false;
    }
    for (unsigned i = 0; i < codedCount; ++i)
        if (!TextValidateCoded(coded[i])) {
            LogPrintf(LOG_WARNING, "Comm: %s line on channel %u dropped: its text is not coded text", what, channel);
            return false;
        }
    return true;
}

// All three handlers return 1 for a dropped line as well, which keeps the connection up.
int OnLineCoded(const void* msg, uintptr_t) {
    const wchar_t* coded[] = {TextAt(msg, AT_MESSAGE), TextAt(msg, AT_SECOND)};
    if (!Accept(msg, "a", coded, 2))
        return 1;
    // The message carries no speaker, so the last two fields are 0. The texts point into msg: a
    // listener that needs them later must copy them.
    CommCliSenderMsg line = {WordAt(msg, 4), coded[0], coded[1], 0, 0};
    FrameBroadcast(COMM_MSG_LINE_CODED_SENDER, &line, sizeof(line));
    return 1;
}

int OnLineNamed(const void* msg, uintptr_t) {
    const wchar_t* coded[] = {TextAt(msg, AT_MESSAGE)};
    if (!Accept(msg, "a named", coded, 1))
        return 1;
    // The name starts at 520 and the tag at 520 + 32 * 2 = 584. Both are plain text, so only the
    // message goes through the coded text check.
    CommCliNamedMsg line = {WordAt(msg, 4), coded[0], TextAt(msg, AT_SECOND),
                            TextAt(msg, AT_SECOND + COMM_NAME_CHARS * 2)};
    FrameBroadcast(COMM_MSG_LINE_NAMED, &line, sizeof(line));
    return 1;
}

int OnLinePlayer(const void* msg, uintptr_t) {
    const wchar_t* coded[] = {TextAt(msg, AT_MESSAGE)};
    if (!Accept(msg, "a player's", coded, 1))
        return 1;
    CommCliPlayerMsg line = {WordAt(msg, 4), coded[0], WordAt(msg, AT_SECOND)};
    FrameBroadcast(COMM_MSG_LINE_PLAYER, &line, sizeof(line));
    return 1;
}

const uint32_t c6A[] = {COMM_C_CHAT, Str(COMM_LINE_ROOM), V};
// The order and rooms of these fields fix the offsets the handlers read at; change both together.
const uint32_t s1F0[] = {COMM_S_LINE_CODED, V, Str(COMM_MESSAGE_CHARS), Str(COMM_SENDER_CHARS)};
const uint32_t s1F1[] = {COMM_S_LINE_NAMED, V, Str(COMM_MESSAGE_CHARS), Str(COMM_NAME_CHARS), Str(COMM_TAG_CHARS)};
const uint32_t s1F2[] = {COMM_S_LINE_PLAYER, V, Str(COMM_MESSAGE_CHARS), V};

const MsgSendDef s_sends[] = {{c6A, (unsigned)std::size(c6A)}};
const MsgRecvDef s_recvs[] = {
    {s1F0, (unsigned)std::size(s1F0), OnLineCoded},
    {s1F1, (unsigned)std::size(s1F1), OnLineNamed},
    {s1F2, (unsigned)std::size(s1F2), OnLinePlayer},
};

}  // namespace

bool CommCliPostText(unsigned channel, const wchar_t codedText[]) {
    if (channel >= COMM_TYPES || !codedText || !TextValidateCoded(codedText)) {
        LogPrintf(LOG_ERROR, L"Comm: local line on channel %u refused", channel);
        return false;
    }
    CommCliTextMsg msg = {channel, codedText};
    FrameBroadcast(COMM_MSG_LOCAL_TEXT, &msg, sizeof(msg));
    return true;
}

void CommCliChannelRegister() {
    MsgChannelRegister(PROTOCOL_GAME, 0, s_sends, (unsigned)std::size(s_sends), s_recvs,
                       (unsigned)std::size(s_recvs));
}

void CommCliSendChat(const wchar_t line[], uint32_t target) {
    wchar_t text[COMM_LINE_CHARS + 1];
    StrCopy(text, line ? line : L"", COMM_LINE_CHARS + 1);
    s_sent[s_sentNext] = text;
    s_sentNext = (s_sentNext + 1) % COMM_SENT_KEPT;
    MsgConn* conn = AgentGetConnection();
    if (!conn) {
        LogPrintf(LOG_INFO, L"Comm: chat line not sent: no game connection");
        return;
    }
    // The structure: the id, the line's room, the target.
    uint8_t msg[4 + COMM_LINE_ROOM * 2 + 4] = {};
    const uint32_t id = COMM_C_CHAT;
    memcpy(msg, &id, 4);
    // At most 139 characters, 278 bytes, go into the 280-byte field; the zeroed buffer supplies
    // the rest.
    memcpy(msg + 4, text, (StrLen(text) + 1) * 2);
    memcpy(msg + 4 + COMM_LINE_ROOM * 2, &target, 4);
    MsgConnSend(conn, sizeof(msg), msg);
}

const wchar_t* CommCliGetSent(unsigned index) {
    if (index >= COMM_SENT_KEPT)
        return nullptr;
    // Adding COMM_SENT_KEPT first keeps the unsigned sum from wrapping. With s_sentNext at 4,
    // index 0 gives (4 + 16 - 1) % 16 = 3, the slot written last.
    const std::wstring& line = s_sent[(s_sentNext + COMM_SENT_KEPT - 1 - index) % COMM_SENT_KEPT];
    return line.empty() ? nullptr : line.c_str();
}
