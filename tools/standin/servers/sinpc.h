// The stand-in game server's talking NPC, in a table of its own: the
// standing figure's line (0x240, the project's own number) with its answer
// buttons (0x7e, the character channel's dialogue button): a plain answer,
// one that opens a web address first (type 28), one for the window's
// bottom row (type 12). The player's answers (0x41 to a character, 0x59 to a
// gadget) are read and noted as steps "npc answer <message> <id>".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

void NpcClientDefs(Defs* defs);
void NpcServerDefs(Defs* defs);

MsgBuilder NpcLine(uint32_t kind, uint32_t agent, const std::wstring& coded);                        // 0x240
MsgBuilder NpcButton(uint32_t type, const std::wstring& coded, uint32_t id, uint32_t extra);        // 0x7e
const wchar_t NPC_LINE[] = L"Will you cross the bridge?";
const uint32_t NPC_ANSWER_YES = 11, NPC_ANSWER_URL = 12, NPC_ANSWER_BOTTOM = 13;
// The figure's line and its buttons.
std::vector<MsgBuilder> NpcWorld(uint32_t agent);
// The figure strikes the player with a skill, twice: the player's health
// maximum, then the two blows (siworldhit.h).
const uint32_t NPC_STRIKE_SKILL = 1;
std::vector<MsgBuilder> NpcStrike(uint32_t player, uint32_t figure);
// A line the figure says (0x241, the project's own number: agent, duration
// in ms, 0 for its reading time, text), shown by the client as a bubble.
const wchar_t NPC_SAID[] = L"The river is high today.";
const uint32_t NPC_SAID_MS = 20000;
MsgBuilder NpcSaid(uint32_t agent);
// Reads an answer of the client; false when the message is not one.
bool NpcAnswer(const Message& msg, const std::function<void(const std::string&)>& step);

}  // namespace standin
