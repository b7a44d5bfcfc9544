/*
 * Opens an outpost where two invitations wait for a player who leads a party of one, and answers
 * the requests to start or travel, all of which it refuses. A start is also offered a redirect,
 * and taking that leads to a choice of missions and a called target. PartyGathering keeps no party
 * of its own: later changes are PartyForming's work, started with AskAnswers so that its lists
 * match the party sent here. It has to see each message before PartyForming does, since that one
 * takes every decline.
 */
#include "tools/standin/servers/sipartyform2.h"

#include "tools/standin/simsgsend.h"
#include "tools/standin/servers/siparty.h"
#include "tools/standin/servers/sipartyform.h"
#include "tools/standin/servers/siselect.h"
#include "tools/standin/servers/sitags.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"

namespace standin {
namespace {

const uint32_t S_REQUEST_FAILED = 0x257, S_REDIRECT = 0x370, S_MISSION_CHOICE = 0x3e0, S_CALLED_TARGET = 0x3e1;
// The mission choice's rooms: missions, then options of three words.
const unsigned CHOICE_MISSIONS = 16, CHOICE_FOES = 4, CHOICE_WORDS = 1 + CHOICE_MISSIONS + 1 + 3 * CHOICE_FOES;
const uint32_t C_DECLINE = 0xa5, C_START_LOCKED = 0x9f, C_START_UNLOCK = 0xa0, C_START_SELECT = 0xa1,
               C_START_BUILT = 0xaa, C_START = 0xac, C_START_VALUE = 0xb5, C_REDIRECT = 0xae,
               C_TRAVEL = 0xad;
const uint32_t v = MSG_FIELD_U32, byte = 4 | 1 << 8;
const uint32_t STATE_LEADER = 0x80, INVITE_IN = 0, DECLINED = 2;

}  // namespace

MsgBuilder PartyRequestFailed(uint32_t code, const std::wstring& coded) {
    return MsgBuilder(S_REQUEST_FAILED).V(code).S(coded, PARTY_NOTICE_ROOM);
}

void PartyForm2ServerDefs(Defs* defs) {
    // The redirect has no fields, so its row is the id alone and the message is sent as a bare
    // MsgBuilder.
    const uint32_t failed[] = {S_REQUEST_FAILED, v, MsgFieldText(PARTY_NOTICE_ROOM)}, redirect[] = {S_REDIRECT};
    defs->Add(failed, 3);
    defs->Add(redirect, 1);
    // 31 words: the id, the mission count, 16 missions, the option count and 4 options of 3 words.
    // PartyMissionChoice has to write the same 30 after the id.
    uint32_t choice[1 + CHOICE_WORDS] = {S_MISSION_CHOICE};
    for (unsigned i = 1; i <= CHOICE_WORDS; ++i)
        choice[i] = v;
    defs->Add(choice, 1 + CHOICE_WORDS);
    const uint32_t called[] = {S_CALLED_TARGET, v, v};
    defs->Add(called, 3);
}

MsgBuilder PartyCalledTarget(uint32_t player, uint32_t target) {
    return MsgBuilder(S_CALLED_TARGET).V(player).V(target);
}

// Takes the options as a flat list, three words each, and pads both lists with zeros. Two missions
// and three foe words go as 2, two ids, 14 zeros, 1, the three words and nine zeros. The caller
// keeps to 16 missions and to whole options, at most 4.
MsgBuilder PartyMissionChoice(const std::vector<uint32_t>& missions, const std::vector<uint32_t>& foeWords) {
    MsgBuilder msg(S_MISSION_CHOICE);
    msg.V((uint32_t)missions.size());
    for (unsigned i = 0; i < CHOICE_MISSIONS; ++i)
        msg.V(i < missions.size() ? missions[i] : 0);
    msg.V((uint32_t)(foeWords.size() / 3));
    for (unsigned i = 0; i < 3 * CHOICE_FOES; ++i)
        msg.V(i < foeWords.size() ? foeWords[i] : 0);
    return msg;
}

void PartyForm2ClientDefs(Defs* defs) {
    for (uint32_t id : {C_START_LOCKED, C_START_UNLOCK, C_START_SELECT, C_START_BUILT, C_REDIRECT}) {
        const uint32_t def[] = {id};
        defs->Add(def, 1);
    }
    const uint32_t start[] = {C_START, byte}, value[] = {C_START_VALUE, v}, travel[] = {C_TRAVEL, v, v, byte};
    defs->Add(start, 2);
    defs->Add(value, 2);
    defs->Add(travel, 4);
}

void PartyGathering::Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step) {
    if (!m_asked || m_sent || !entered)
        return;
    m_sent = true;
    Send(conn, WorldAgentName(WORLD_AGENT_PLAYER, CodedLiteral(L"Rook Ashford")));
    // Names as players typed them: shown as they are, never read as markup.
    Send(conn, TagsPlayer(FORM_ODO_PLAYERS[0], 2, L"Odo <Fenn>"));
    Send(conn, TagsPlayer(FORM_ODO_PLAYERS[1], 2, L"Wren [b]"));
    Send(conn, TagsPlayer(FORM_MIRA_PLAYER, 1, L"Mira Vale"));
    // The leader state and the party of one are what PartyForming::AskAnswers assumes; a change
    // here needs the same change there.
    Send(conn, PartyState(STATE_LEADER));
    Send(conn, WorldPartyRecords(FORM_PARTY_ID, {WORLD_PLAYER}, {}, {}, {}));
    Send(conn, PartyInvite(FORM_ODO_PARTY, INVITE_IN, 2, L"Odo <Fenn>"));
    Send(conn, PartyInvite(FORM2_YSOLDE_PARTY, INVITE_IN, 1, L"Ysolde"));
    // Dropped by the client with a log line.
    Send(conn, PartyNotice(0, 1, L""));
    step("gathering");
}

// Cases that leave the switch by break share the refusal at the end; those with an answer of their
// own return before it. False passes the message on to other handlers.
bool PartyGathering::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (!m_asked)
        return false;
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_DECLINE: {
        // Ysolde's is this outpost's; Odo's is the forming's (sipartyform.h).
        const uint32_t party = r.V();
        // Has to return before the step is noted, or a decline of Odo's party would be noted here
        // and again by PartyForming.
        if (party != FORM2_YSOLDE_PARTY)
            return false;
        step("decline " + std::to_string(party));
        Send(conn, PartyInviteEnd(party, DECLINED));
        return true;
    }
    case C_START:
        // Sends its own refusal and returns, because the redirect has to follow it; the shared
        // refusal below would come as a second one.
        step("start " + std::to_string(r.V()));
        // No mission to go to: refused, and a redirect offered instead.
        Send(conn, PartyRequestFailed());
        Send(conn, MsgBuilder(S_REDIRECT));
        return true;
    case C_REDIRECT:
        step("redirect");
        // Past the redirect the party chooses where to go: two missions,
        // one option of the forces met (value 7, the ford's raiders).
        Send(conn, PartyMissionChoice({FORM2_CHOICE_MISSIONS[0], FORM2_CHOICE_MISSIONS[1]},
                                      {FORM2_CHOICE_FOE_VALUE, FORM2_CHOICE_FOE_TEXTS[0], FORM2_CHOICE_FOE_TEXTS[1]}));
        // Odo calls the standing figure as the party's target.
        Send(conn, PartyCalledTarget(FORM_ODO_PLAYERS[0], WORLD_AGENT_STANDING));
        return true;
    case C_START_VALUE: step("start value " + std::to_string(r.V())); break;
    case C_TRAVEL: {
        // The leader's choice of the missions named: refused as the starts are.
        const uint32_t mission = r.V(), value = r.V();
        // The travel row ends with a byte field that is neither read nor noted.
        step("travel " + std::to_string(mission) + " " + std::to_string(value));
        break;
    }
    case C_START_LOCKED: step("start locked"); break;
    case C_START_UNLOCK: step("start unlock"); break;
    case C_START_SELECT: step("start select"); break;
    case C_START_BUILT: step("start built"); break;
    default: return false;
    }
    // Reached by the start variants and by travel: each is noted under its own step, then refused
    // with the same message.
    Send(conn, PartyRequestFailed());
    return true;
}

}  // namespace standin
