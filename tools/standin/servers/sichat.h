// The stand-in game server's side of the chat, in a table of its own: each
// typed line (0x6a) is read and noted as a step, and a line for a channel is
// said back to the player as the player's own (0x1fc), as a game server
// repeats a line to its speaker; asked, several other players speak, a line
// on every logged channel (0x1fa with a coded sender, 0x1fb with a name and
// a tag), among them names and lines that look like markup. The messages are
// the comm channel's (see qm/comm/commcli.h for the client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned CHAT_LINE_ROOM = 140;     // a typed line's room, terminator included
const unsigned CHAT_MESSAGE_ROOM = 256;  // the rooms of the server's lines
const unsigned CHAT_SENDER_ROOM = 64;
const unsigned CHAT_NAME_ROOM = 32;
const unsigned CHAT_TAG_ROOM = 8;

void ChatClientDefs(Defs* defs);
void ChatServerDefs(Defs* defs);

MsgBuilder ChatLineCoded(uint32_t commType, const std::wstring& coded, const std::wstring& codedSender);  // 0x1fa
MsgBuilder ChatLineNamed(uint32_t commType, const std::wstring& coded, const std::wstring& name,
                         const std::wstring& tag);                                                      // 0x1fb
MsgBuilder ChatLinePlayer(uint32_t commType, const std::wstring& coded, uint32_t player);               // 0x1fc

// The other players' lines, one a channel; the names and texts a test looks for.
struct ChatSpoken {
    uint32_t commType;
    const wchar_t* name;  // null: a coded sender
    const wchar_t* tag;
    const wchar_t* text;
};
extern const ChatSpoken CHAT_SPOKEN[];
extern const unsigned CHAT_SPOKEN_COUNT;
// Sends them all.
void ChatSpeak(Conn* conn);

// Answers a chat message of the client; false when it is not one. The step
// is "chat: " and the line as typed (blanks kept) with " -> " and the target.
bool ChatAnswer(Conn* conn, const Message& msg, uint32_t player, const std::function<void(const std::string&)>& step);

}  // namespace standin
