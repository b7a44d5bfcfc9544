/*
 * Builds the messages of a talking figure and reads the player's answers to it. The builders send
 * nothing: NpcWorld and NpcStrike return their messages in the order they are to go out and leave
 * the sending to the caller. NpcAnswer sends no reply either and reports what it read through the
 * step callback.
 */
#include "tools/standin/servers/sinpc.h"

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworldhit.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_INTERACT_CHAR = 0x41,    // dialogue id
    C_INTERACT_GADGET = 0x59,  // dialogue id
    S_BUTTON = 0x7e,           // type, text (128), id, extra
    S_LINE = 0x240,            // kind, agent, text (1024)
    S_SAID = 0x241,            // agent, duration ms, text (1024)
};
// The definitions and the builders share these limits; a length changed in one place alone would
// make a text field and its definition disagree.
const unsigned LINE_CHARS = 1024, LABEL_CHARS = 128;
const uint32_t v = MSG_FIELD_U32;
const uint32_t URL_ID = 1;

}  // namespace

void NpcClientDefs(Defs* defs) {
    const uint32_t character[] = {C_INTERACT_CHAR, v};
    const uint32_t gadget[] = {C_INTERACT_GADGET, v};
    defs->Add(character, 2);
    defs->Add(gadget, 2);
}

void NpcServerDefs(Defs* defs) {
    const uint32_t button[] = {S_BUTTON, v, MsgFieldText(LABEL_CHARS), v, v};
    const uint32_t line[] = {S_LINE, v, v, MsgFieldText(LINE_CHARS)};
    const uint32_t said[] = {S_SAID, v, v, MsgFieldText(LINE_CHARS)};
    defs->Add(button, 5);
    defs->Add(line, 4);
    defs->Add(said, 4);
}

MsgBuilder NpcLine(uint32_t kind, uint32_t agent, const std::wstring& coded) {
    return MsgBuilder(S_LINE).V(kind).V(agent).S(coded, LINE_CHARS);
}

MsgBuilder NpcButton(uint32_t type, const std::wstring& coded, uint32_t id, uint32_t extra) {
    return MsgBuilder(S_BUTTON).V(type).S(coded, LABEL_CHARS).V(id).V(extra);
}

std::vector<MsgBuilder> NpcWorld(uint32_t agent) {
    // The line goes before its buttons. Only the type 28 button carries an extra value, URL_ID;
    // the others pass 0.
    return {NpcLine(1, agent, CodedLiteral(NPC_LINE)), NpcButton(0, CodedLiteral(L"Yes, lead on"), NPC_ANSWER_YES, 0),
            NpcButton(28, CodedLiteral(L"Read the notice"), NPC_ANSWER_URL, URL_ID),
            NpcButton(12, CodedLiteral(L"Farewell"), NPC_ANSWER_BOTTOM, 0)};
}

MsgBuilder NpcSaid(uint32_t agent) {
    return MsgBuilder(S_SAID).V(agent).V(NPC_SAID_MS).S(CodedLiteral(NPC_SAID), LINE_CHARS);
}

std::vector<MsgBuilder> NpcStrike(uint32_t player, uint32_t figure) {
    const float BLOW = -0.1f;
    // The health maximum comes first, so the client has it when the two equal blows arrive.
    return {WorldHealthMaximum(player, WORLD_HIT_HEALTH), WorldHit(player, figure, BLOW, NPC_STRIKE_SKILL),
            WorldHit(player, figure, BLOW, NPC_STRIKE_SKILL)};
}

bool NpcAnswer(const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_INTERACT_CHAR && msg.id != C_INTERACT_GADGET)
        return false;
    MsgReader r(msg.memory);
    // Both numbers are written in decimal: NPC_ANSWER_YES to a character (0x41) gives "npc answer
    // 65 11".
    step("npc answer " + std::to_string(msg.id) + " " + std::to_string(r.V()));
    return true;
}

}  // namespace standin
