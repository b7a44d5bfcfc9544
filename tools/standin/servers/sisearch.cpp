/*
 * Plays the server's side of a party search as a small state machine. Once asked for, Tick sends
 * the opening state a single time after the player has entered, and Answer then turns the client's
 * messages into replies and step texts. The flags for an own listing and for a merge, kept between
 * calls, decide which replies go out. A message that neither the heroes' member object nor the
 * cases here recognise returns false.
 */
#include "tools/standin/servers/sisearch.h"

#include "tools/standin/servers/siparty.h"
#include "tools/standin/servers/sipartyform.h"
#include "tools/standin/servers/siselect.h"
#include "tools/standin/servers/sitags.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/servers/siworld.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    // Names without a value count on from the one before: C_MODE is 0xb5 and S_RESET 0x2b3. A name
    // inserted in the middle shifts the ids after it.
    C_POST = 0xb1, C_REMOVE, C_JOIN, C_CANCEL, C_MODE,
    C_VOTE = 0x2b4,  // reason, name: this client's own
    S_LISTING = 0x2b0,  // id, own, category, flags, district, language, size, second, order, primary, secondary, level, text, leader
    S_REMOVE,           // id
    S_REQUEST,          // id, kind
    S_RESET,
};
const uint32_t v = MSG_FIELD_U32;
const unsigned TEXT_ROOM = 34, NAME_ROOM = 22;
const uint32_t STATE_LEADER = 0x80, REQUEST_IN = 0, REQUEST_END = 1, REQUEST_OUT = 2, SEEKING = 1;
const uint32_t BRANNOC_PLAYERS[] = {20, 21, 22};

struct Row {
    uint32_t id, category, flags, size, level, language;
    const wchar_t* text;
    const wchar_t* leader;
};
// Names and words as players typed them: shown as they are, never read as markup.
const Row ROWS[] = {
    {SEARCH_ODO, 1, 0, 2, 20, WORLD_DISTRICT_LANGUAGE, L"Vale run, need a healer", L"Odo <Fenn>"},
    {SEARCH_YSOLDE, 2, SEEKING, 3, 18, WORLD_DISTRICT_LANGUAGE, L"", L"Ysolde"},
    {SEARCH_MIRA, 7, 0, 1, 12, SEARCH_MIRA_LANGUAGE, L"<b>loud</b> [i]", L"Mira [b]"},
    {SEARCH_BRANNOC, 4, 0, 3, 20, WORLD_DISTRICT_LANGUAGE, L"Harbour gate", L"Brannoc"},
};

// Fills the fields in the order of the listing row in SearchServerDefs, 14 after the message id.
// The listing's id goes in twice, first and again as the order field.
MsgBuilder Listing(const Row& row, bool own) {
    return MsgBuilder(S_LISTING)
        .V(row.id)
        .V(own ? 1 : 0)
        .V(row.category)
        .V(row.flags)
        .V((uint32_t)WORLD_DISTRICT)
        .V(row.language)
        .V(row.size)
        .V(0)
        .V(row.id)
        .V(1)
        .V(0)
        .V(row.level)
        .S(row.text, TEXT_ROOM)
        .S(row.leader, NAME_ROOM);
}
MsgBuilder Request(uint32_t id, uint32_t kind) {
    return MsgBuilder(S_REQUEST).V(id).V(kind);
}

}  // namespace

void SearchServerDefs(Defs* defs) {
    const uint32_t listing[] = {S_LISTING, v, v, v, v, v, v, v, v, v, v, v, v, MsgFieldText(TEXT_ROOM),
                                MsgFieldText(NAME_ROOM)};
    const uint32_t remove[] = {S_REMOVE, v}, request[] = {S_REQUEST, v, v}, reset[] = {S_RESET};
    // The count covers the message id too: one id, twelve words and two texts make 15.
    defs->Add(listing, 15);
    defs->Add(remove, 2);
    defs->Add(request, 3);
    defs->Add(reset, 1);
    SearchHeroesServerDefs(defs);
}

void SearchClientDefs(Defs* defs) {
    const uint32_t post[] = {C_POST, v, MsgFieldText(TEXT_ROOM), v}, remove[] = {C_REMOVE}, join[] = {C_JOIN, v},
                   cancel[] = {C_CANCEL, v};
    defs->Add(post, 4);
    defs->Add(remove, 1);
    defs->Add(join, 2);
    defs->Add(cancel, 2);
    const uint32_t vote[] = {C_VOTE, v, MsgFieldText(NAME_ROOM)};
    defs->Add(vote, 3);
}

void PartySearch::Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step) {
    if (!m_asked || m_sent || !entered)
        return;
    m_sent = true;
    Send(conn, WorldAgentName(WORLD_AGENT_PLAYER, CodedLiteral(L"Rook Ashford")));
    Send(conn, PartyState(STATE_LEADER));
    Send(conn, WorldPartyRecords(FORM_PARTY_ID, {WORLD_PLAYER}, {}, {}, {}));
    for (const Row& row : ROWS)
        Send(conn, Listing(row, false));
    Send(conn, Request(SEARCH_BRANNOC, REQUEST_IN));
    m_heroes.Send(conn);
    step("search listed");
}

std::vector<uint32_t> PartySearch::Players() const {
    // Before a merge the party is the player alone; after it there are four members, which is why
    // an own listing then gives size 4.
    if (!m_merged)
        return {WORLD_PLAYER};
    return {WORLD_PLAYER, BRANNOC_PLAYERS[0], BRANNOC_PLAYERS[1], BRANNOC_PLAYERS[2]};
}

bool PartySearch::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (!m_asked)
        return false;
    // The heroes get the message first, with the current members; the cases below see only what
    // they turn down.
    if (m_heroes.Answer(conn, msg, Players(), step))
        return true;
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_POST: {
        m_ownCategory = r.V();
        m_ownText = r.S(TEXT_ROOM);
        const uint32_t target = r.V();
        m_own = true;
        // The row borrows m_ownText's buffer, so the member must not change while the row is in
        // use.
        const Row own = {SEARCH_OWN, m_ownCategory, 0, m_merged ? 4u : 1u, 20, WORLD_DISTRICT_LANGUAGE, m_ownText.c_str(), L"Rook Ashford"};
        Send(conn, Listing(own, true));
        if (target)
            Send(conn, Request(target, REQUEST_OUT));
        step("search post " + std::to_string(m_ownCategory) + " " + std::string(m_ownText.begin(), m_ownText.end()));
        return true;
    }
    case C_MODE: {
        // A category can change only on a posted listing. The kept text is sent again with it,
        // since the message carries the whole row.
        if (!m_own)
            return false;
        m_ownCategory = r.V();
        const Row own = {SEARCH_OWN, m_ownCategory, 0, m_merged ? 4u : 1u, 20, WORLD_DISTRICT_LANGUAGE, m_ownText.c_str(), L"Rook Ashford"};
        Send(conn, Listing(own, true));
        step("search category " + std::to_string(m_ownCategory));
        return true;
    }
    case C_REMOVE:
        if (m_own)
            Send(conn, MsgBuilder(S_REMOVE).V(SEARCH_OWN));
        m_own = false;
        // The district's table renewed: Ysolde's alone stays.
        Send(conn, MsgBuilder(S_RESET));
        // Index 1 depends on the order of ROWS; reordering the table changes which listing stays.
        Send(conn, Listing(ROWS[1], false));
        step("search withdraw");
        return true;
    case C_JOIN: {
        const uint32_t id = r.V();
        // Only the first join of this listing merges. A repeat finds m_merged set and is answered
        // as an outgoing request, like joins of the other ids.
        if (id == SEARCH_BRANNOC && !m_merged) {
            // Brannoc asked first: the parties merge and the listing goes.
            m_merged = true;
            Send(conn, MsgBuilder(S_REMOVE).V(SEARCH_BRANNOC));
            for (uint32_t player : BRANNOC_PLAYERS)
                Send(conn, TagsPlayer(player, 4, player == BRANNOC_PLAYERS[0] ? L"Brannoc" : L"Harbour Hand"));
            // m_merged is already set here, so Players() includes the three newcomers; with the
            // flag set later the records would list only the player.
            Send(conn, WorldPartyRecords(FORM_PARTY_ID, Players(), m_heroes.Heroes(), m_heroes.Henchmen(), {}));
            step("search merge " + std::to_string(id));
        } else {
            Send(conn, Request(id, REQUEST_OUT));
            step("search request " + std::to_string(id));
        }
        return true;
    }
    case C_CANCEL: {
        const uint32_t id = r.V();
        Send(conn, Request(id, REQUEST_END));
        step("search cancel " + std::to_string(id));
        return true;
    }
    case C_VOTE: {
        const uint32_t reason = r.V();
        const std::wstring name = r.S(NAME_ROOM);
        step("vote " + std::to_string(reason) + " " + std::string(name.begin(), name.end()));
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
