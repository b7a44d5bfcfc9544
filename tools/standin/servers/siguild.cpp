/*
 * Plays a guild's server side from fixed tables. GuildHall::Send delivers the whole picture once:
 * guild and alliance records, invitations, member rows, message of the day, history and the
 * player's own rank, or just two invitations and a left message for an unguilded player.
 * GuildHall::Answer handles requests 0xba to 0xc6, each answered with a result under its
 * transaction number and, where something changed, a message that says so. Promotions and removals
 * work on m_members, the copy that Send makes of GuildMemberRows. The Defs functions hold the
 * field layouts that the builders and readers have to follow.
 */
#include "tools/standin/servers/siguild.h"

#include <algorithm>

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

// Both runs count up by one from their first value, so an inserted name shifts the later ids of
// its run. Answer also relies on C_BA and C_C6 being the ends of the request range.
enum : uint32_t {
    C_BA = 0xba, C_BB, C_BC, C_BD, C_BE, C_BF, C_C0, C_C1, C_C2, C_C3, C_C4, C_C5, C_C6,
    S_GUILD = 0x2c0,   // guild id, status, flags, alliance kind, A, B, C, territory, side, points, name, tag, cape (7)
    S_PLAYER,          // guild id, rank, own name
    S_MEMBER,          // id, rank, status, minutes offline, date, name, displayed, third, note
    S_MEMBER_REMOVE,   // id
    S_TRANSACTION,     // transaction, code
    S_MOTD,            // text, author
    S_HISTORY,         // date, coded text
    S_LEFT,
    S_INVITE,         // kind, minutes elapsed, date, guild key (4), guild name, tag, inviter
    S_INVITE_REMOVE,  // kind, guild key (4)
    S_ALLIANCE,         // guild id, kind, date, guild key (4)
    S_ALLIANCE_REMOVE,  // guild id
};
const uint32_t v = MSG_FIELD_U32;
const unsigned MEMBER_ROOM = 20, NAME_ROOM = 32, TAG_ROOM = 6, NOTE_ROOM = 64, TEXT_ROOM = 256;
const uint32_t RANK_LEADER = 5, RANK_OFFICER = 4;
const uint32_t STATUS_HALL = 45, FACTION_SIDE = 1, TERRITORY = 0;
const uint32_t NUMBER_A = 1250, NUMBER_B = 3, NUMBER_C = 0;
// Packed dates: days since 1900 in the low half, minutes of the day in the high.
const uint32_t DATE_JOINED = 44000u | 600u << 16, DATE_HISTORY[] = {45000u | 480u << 16, 45100u | 1200u << 16};
const wchar_t MOTD[] = L"Muster at the harbour gate at dusk.";
const wchar_t MOTD_AUTHOR[] = L"Brannoc Vale";
const wchar_t* const HISTORY[] = {L"The hall was raised.", L"Brannoc Vale became an officer."};

// The one name fills all three name fields. A null or empty note is sent as empty text and not
// passed through CodedLiteral.
MsgBuilder Member(const GuildMemberRow& row) {
    return MsgBuilder(S_MEMBER)
        .V(row.id)
        .V(row.rank)
        .V(row.status)
        .V(row.minutesOffline)
        .V(DATE_JOINED)
        .S(row.name, MEMBER_ROOM)
        .S(row.name, MEMBER_ROOM)
        .S(row.name, MEMBER_ROOM)
        .S(row.note && row.note[0] ? CodedLiteral(row.note) : std::wstring(), NOTE_ROOM);
}

// The alliance the guild leads: its members and a guild it invited.
struct AllyRow {
    uint32_t id, status, kind, points;
    const wchar_t* name;
    const wchar_t* tag;
};
const AllyRow ALLIES[] = {
    {0x22, 45, 2, 310, L"Harbour Watch", L"HW"},
    {0x23, 25, 2, 120, L"Salt Road Company", L"SRC"},
    {0x24, 10, 1, 0, L"Quiet Oaks", L"QO"},
};
const uint32_t ALLIANCE_LEADER = 3;
// The invitations that reach the player: a visit to another guild's hall
// with 61 minutes left, and another alliance's offer to the guild.
struct InviteRow {
    uint32_t kind, minutes;
    uint32_t key[4];
    const wchar_t* guild;
    const wchar_t* tag;
    const wchar_t* inviter;
};
// The minutes are time already elapsed: 419 gone with 61 left makes a span of 480.
const InviteRow INVITES[] = {
    {1, 419, {0x45430001, 2, 3, 4}, L"Ember Court", L"EC", L"Sela <i>Dun</i>"},
    {0, 0, {0x54500001, 6, 7, 8}, L"Thornfield Pact", L"TP", L"Garrow Thorn"},
};
// The same key as INVITES[0] under another kind, so a removal has to name the kind as well as the
// key.
const InviteRow JOIN = {2, 0, {0x45430001, 2, 3, 4}, L"Ember Court", L"EC", L"Sela <i>Dun</i>"};

MsgBuilder Invite(const InviteRow& row) {
    MsgBuilder invite = MsgBuilder(S_INVITE).V(row.kind).V(row.minutes).V(DATE_JOINED);
    for (uint32_t word : row.key)
        invite.V(word);
    invite.S(row.guild, NAME_ROOM).S(row.tag, TAG_ROOM).S(row.inviter, NAME_ROOM);
    return invite;
}

// Numbers A and B are filled for GUILD_ID only and are 0 for allies. Two cape colours derive from
// the id, so the allies differ: for 0x22, which is 34, the background hue is (10 + 34) % 16 = 12,
// packed as 0xc9, and the pattern hue is (2 + 102) % 16 = 8, packed as 0x8d.
MsgBuilder Guild(uint32_t id, uint32_t status, uint32_t kind, uint32_t points, const wchar_t* name, const wchar_t* tag) {
    return MsgBuilder(S_GUILD)
        .V(id)
        .V(status)
        .V(0)
        .V(kind)
        .V(id == GUILD_ID ? NUMBER_A : 0)
        .V(id == GUILD_ID ? NUMBER_B : 0)
        .V(NUMBER_C)
        .V(TERRITORY)
        .V(FACTION_SIDE)
        .V(points)
        .S(name, NAME_ROOM)
        .S(tag, TAG_ROOM)
        // The cape: background, pattern and emblem colours (hue << 4 | brightness) by guild, then
        // pattern, variant, emblem and the carried word.
        .V((10 + id) % 16 << 4 | 9)
        .V((2 + 3 * id) % 16 << 4 | 13)
        .V(15)
        .V(1)
        .V(0)
        .V(1)
        .V(0);
}

// A guild's entry in the alliance: joined (or invited) on a day of its own, its key from its id.
MsgBuilder Alliance(uint32_t id, uint32_t kind) {
    // Adding the id moves the day in the low half and leaves the minutes alone while that half
    // stays below 65536: id 0x22 gives day 44034 at minute 600. The first word of its key is
    // 0x4c570022.
    return MsgBuilder(S_ALLIANCE).V(id).V(kind).V(DATE_JOINED + id).V(0x4c570000 | id).V(id).V(0).V(0);
}

MsgBuilder Result(uint32_t transaction, uint32_t code) {
    return MsgBuilder(S_TRANSACTION).V(transaction).V(code);
}

}  // namespace

// Built once and shared as a constant, so a hall's changes go to its own copy. Row 1 is the
// player, whose rank 5 agrees with the RANK_LEADER sent in S_PLAYER.
const std::vector<GuildMemberRow>& GuildMemberRows() {
    static const std::vector<GuildMemberRow> s_rows = {
        {1, 5, 1, 0, GUILD_PLAYER_NAME, L"Founder"},
        {2, 4, 1, 0, L"Brannoc Vale", L""},
        {3, 4, 0, 180, L"Isolde Marr", L"Keeps the ledger"},
        {4, 3, 2, 0, L"Tobin Reed", L""},
        {5, 3, 0, 0, L"Wenna Flint", L""},
        {6, 3, 0, 4000, L"<b>Corwin</b> Ash", L""},  // markup in a name is only text
        {7, 1, 0, 0, L"Mira Fenwick", L""},
        {8, 2, 0, 0, L"Alder Finch", L""},
    };
    return s_rows;
}

void GuildClientDefs(Defs* defs) {
    const uint32_t member = MsgFieldText(MEMBER_ROOM), name = MsgFieldText(NAME_ROOM);
    // Requests are grouped by shape. The first field is the transaction number throughout, which
    // lets Answer read it before telling the requests apart; the count given to Add includes the
    // id.
    for (uint32_t id : {C_BA, C_BB, C_BF, C_C1, C_C4}) {
        const uint32_t row[] = {id, v, member};
        defs->Add(row, 3);
    }
    for (uint32_t id : {C_BC, C_C6}) {
        const uint32_t row[] = {id, v, v, name};
        defs->Add(row, 4);
    }
    for (uint32_t id : {C_BD, C_BE}) {
        const uint32_t row[] = {id, v, v, v, v, v, v};
        defs->Add(row, 7);
    }
    const uint32_t c0[] = {C_C0, v, v}, c2[] = {C_C2, v}, c3[] = {C_C3, v}, c5[] = {C_C5, v, MsgFieldText(TEXT_ROOM)};
    defs->Add(c0, 3);
    defs->Add(c2, 2);
    defs->Add(c3, 2);
    defs->Add(c5, 3);
}

void GuildServerDefs(Defs* defs) {
    const uint32_t member = MsgFieldText(MEMBER_ROOM);
    // Twenty elements: the id, ten numbers, name, tag and the seven cape values, in the order
    // Guild appends them.
    const uint32_t guild[] = {S_GUILD, v, v, v, v, v, v, v, v, v, v, MsgFieldText(NAME_ROOM), MsgFieldText(TAG_ROOM),
                              v, v, v, v, v, v, v};
    const uint32_t player[] = {S_PLAYER, v, v, member};
    const uint32_t memberRow[] = {S_MEMBER, v, v, v, v, v, member, member, member, MsgFieldText(NOTE_ROOM)};
    const uint32_t remove[] = {S_MEMBER_REMOVE, v}, result[] = {S_TRANSACTION, v, v}, left[] = {S_LEFT};
    const uint32_t motd[] = {S_MOTD, MsgFieldText(TEXT_ROOM), member}, history[] = {S_HISTORY, v, MsgFieldText(TEXT_ROOM)};
    const uint32_t invite[] = {S_INVITE, v, v, v, v, v, v, v, MsgFieldText(NAME_ROOM), MsgFieldText(TAG_ROOM),
                               MsgFieldText(NAME_ROOM)};
    const uint32_t inviteRemove[] = {S_INVITE_REMOVE, v, v, v, v, v};
    const uint32_t alliance[] = {S_ALLIANCE, v, v, v, v, v, v, v}, allianceRemove[] = {S_ALLIANCE_REMOVE, v};
    defs->Add(alliance, 8);
    defs->Add(allianceRemove, 2);
    defs->Add(invite, 11);
    defs->Add(inviteRemove, 6);
    defs->Add(guild, 20);
    defs->Add(player, 4);
    defs->Add(memberRow, 10);
    defs->Add(remove, 2);
    defs->Add(result, 3);
    defs->Add(motd, 3);
    defs->Add(history, 3);
    defs->Add(left, 1);
}

void GuildHall::Send(Conn* conn, const std::function<void(const std::string&)>& step) {
    if (!m_asked || m_sent)
        return;
    m_sent = true;
    if (m_unguilded) {
        // The qualified name is needed because the member function Send hides the free one.
        // m_members is not filled on this path.
        standin::Send(conn, Invite(INVITES[0]));
        standin::Send(conn, Invite(JOIN));
        standin::Send(conn, MsgBuilder(S_LEFT));
        step("guild unguilded");
        return;
    }
    m_members = GuildMemberRows();
    standin::Send(conn, Guild(GUILD_ID, STATUS_HALL, ALLIANCE_LEADER, 0, GUILD_NAME, GUILD_TAG));
    standin::Send(conn, Alliance(GUILD_ID, ALLIANCE_LEADER));
    for (const AllyRow& ally : ALLIES) {
        standin::Send(conn, Guild(ally.id, ally.status, ally.kind, ally.points, ally.name, ally.tag));
        standin::Send(conn, Alliance(ally.id, ally.kind));
    }
    for (const InviteRow& row : INVITES)
        standin::Send(conn, Invite(row));
    for (const GuildMemberRow& row : m_members)
        standin::Send(conn, Member(row));
    standin::Send(conn, MsgBuilder(S_MOTD).S(MOTD, TEXT_ROOM).S(MOTD_AUTHOR, MEMBER_ROOM));
    for (unsigned i = 0; i < 2; ++i)
        standin::Send(conn, MsgBuilder(S_HISTORY).V(DATE_HISTORY[i]).S(CodedLiteral(HISTORY[i]), TEXT_ROOM));
    standin::Send(conn, MsgBuilder(S_PLAYER).V(GUILD_ID).V(RANK_LEADER).S(GUILD_PLAYER_NAME, MEMBER_ROOM));
    step("guild");
}

bool GuildHall::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id < C_BA || msg.id > C_C6)
        return false;
    MsgReader r(msg.memory);
    const uint32_t transaction = r.V();
    std::wstring name;
    if (msg.id == C_BD || msg.id == C_BE) {
        // An answer to an invitation: taken back after its success.
        const uint32_t kind = r.V();
        uint32_t key[4];
        for (uint32_t& word : key)
            word = r.V();
        step(std::string(msg.id == C_BD ? "guild 0xbd " : "guild 0xbe ") + std::to_string(transaction) + " kind " +
             std::to_string(kind));
        // Both requests are treated alike: the kind and key are echoed in the removal without a
        // lookup in INVITES.
        standin::Send(conn, Result(transaction, 0));
        MsgBuilder remove = MsgBuilder(S_INVITE_REMOVE).V(kind);
        for (uint32_t word : key)
            remove.V(word);
        standin::Send(conn, remove);
        return true;
    }
    if (msg.id == C_C5) {
        const std::wstring text = r.S(TEXT_ROOM);
        // The new text goes back to the client with the player as author and is not stored; MOTD
        // stays as it was.
        step("guild 0xc5 " + Narrow(text));
        standin::Send(conn, Result(transaction, 0));
        standin::Send(conn, MsgBuilder(S_MOTD).S(text, TEXT_ROOM).S(GUILD_PLAYER_NAME, MEMBER_ROOM));
        return true;
    }
    // A second reader looks at the operand without moving r, which the code below reads from the
    // same place. 0xc6 concerns an allied guild when the operand is 0 and is handled as a plain
    // named request otherwise; for 0xc0 the second read is skipped.
    MsgReader peek(msg.memory);
    peek.V();
    if (msg.id == C_C0 || (msg.id == C_C6 && peek.V() == 0)) {
        // An ally removed, or the invitation of a guild withdrawn: the guild leaves the alliance.
        const uint32_t operand = r.V();
        const AllyRow* ally = nullptr;
        // 0xc0 names the ally by id, 0xc6 by guild name. With no match ally stays null: the step
        // shows a question mark, the result is GUILD_REFUSED_CODE and no removal follows.
        if (msg.id == C_C0) {
            for (const AllyRow& row : ALLIES)
                ally = row.id == operand ? &row : ally;
        } else {
            const std::wstring guild = r.S(NAME_ROOM);
            for (const AllyRow& row : ALLIES)
                ally = guild == row.name ? &row : ally;
        }
        char id[8];
        snprintf(id, sizeof(id), "0x%x", msg.id);
        step("guild " + std::string(id) + " " + std::to_string(transaction) + " " + (ally ? Narrow(ally->name) : "?"));
        standin::Send(conn, Result(transaction, ally ? 0 : GUILD_REFUSED_CODE));
        if (ally)
            standin::Send(conn, MsgBuilder(S_ALLIANCE_REMOVE).V(ally->id));
        return true;
    }
    switch (msg.id) {
    case C_BA:
    case C_BB:
    case C_BF:
    case C_C1:
    case C_C4: name = r.S(MEMBER_ROOM); break;
    case C_BC:
    case C_C6:
        r.V();
        name = r.S(NAME_ROOM);
        break;
    // 0xc2 and 0xc3 carry no name, so name stays empty and no member matches.
    default: break;
    }
    char id[8];
    snprintf(id, sizeof(id), "0x%x", msg.id);
    step("guild " + std::string(id) + " " + std::to_string(transaction) + (name.empty() ? "" : " " + Narrow(name)));
    auto member = std::find_if(m_members.begin(), m_members.end(), [&](const GuildMemberRow& m) { return m.name == name; });
    // 0xbf is refused whoever is named, before a change can be made.
    if (msg.id == C_BF) {
        standin::Send(conn, Result(transaction, GUILD_REFUSED_CODE));
        return true;
    }
    standin::Send(conn, Result(transaction, 0));
    // A name outside the list has already had its success result; it merely changes nothing.
    if (member == m_members.end())
        return true;
    // Sets officer whatever the rank was: Mira Fenwick goes from 1 to 4, and the whole row is sent
    // again.
    if (msg.id == C_C4) {
        member->rank = RANK_OFFICER;
        standin::Send(conn, Member(*member));
    } else if (msg.id == C_C1) {
        // The id is read first because erase invalidates member.
        standin::Send(conn, MsgBuilder(S_MEMBER_REMOVE).V(member->id));
        m_members.erase(member);
    }
    return true;
}

}  // namespace standin
