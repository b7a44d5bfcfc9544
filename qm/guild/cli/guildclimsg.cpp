// The guild channel's table on the game protocol: the numbered requests as
// they go out, after the checks the client makes itself, and the server's
// guild data and transaction results handed to the guild client.
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"
#include "net/msg/msgconn.h"
#include "qm/guild/cli/guildcliint.h"
#include "qm/guild/cli/guildclimsg.h"

namespace {

// Describes each guild message as a row of field types, pairs the incoming rows with handlers and
// registers both tables on the game protocol. An incoming message is read field by field and
// passed to the guild client's store functions, which check it and tell the windows. An outgoing
// request passes its local checks, is laid out by SendWith and leaves through Send, to the hook if
// one is set, else to the game connection. Server results and most local refusals meet in
// IGuildCliBroadcastResult, so a window handles both the same way.
const unsigned PROTOCOL_GAME = 0;
using msgfield::V;
// The room is part of the field's type, so a text's definition and the code that reads or writes
// it must use the same constant.
constexpr uint32_t Str(unsigned room) {
    return MsgField(MSG_FIELD_WSTRING, 1, room);
}

// While set, it receives the finished requests in place of the connection.
FGuildCliSend s_hook = nullptr;

int OnGuild(const void* msg, uintptr_t) {
    // Each read moves on to the next field, so the order of reads here must follow sGuild exactly;
    // swapping two reads of the same type would mix up values without an error.
    MsgFields f(msg);
    const unsigned id = f.U();
    GuildCliGuild guild = {};
    GuildCliStanding standing = {};
    guild.status = f.U();
    guild.flags = f.U();
    guild.allianceKind = f.U();
    for (uint32_t& number : standing.numbers)
        number = f.U();
    standing.territory = f.U();
    standing.factionSide = f.U();
    standing.factionPoints = f.U();
    standing.name = f.S(GUILD_S_NAME_ROOM);
    guild.tag = f.S(GUILD_S_TAG_ROOM);
    for (uint32_t& word : guild.cape.words)
        word = f.U();
    // GUILD_FACTION_NONE is the highest side accepted. A message beyond it is dropped before
    // anything is stored, and still counts as handled.
    if (standing.factionSide > GUILD_FACTION_NONE) {
        LogPrintf(LOG_ERROR, "GuildCli: guild %u with faction side %u dropped", id, standing.factionSide);
        return 1;
    }
    // Taken before the store, which replaces the status; read afterwards, the two would be equal
    // and no status change would be announced.
    const unsigned oldStatus = GuildCliGetStatus(id);
    // Windows are told only about a guild that was accepted: first that its data changed, then, if
    // it differs, the new status.
    if (GuildCliSetGuild(id, guild, &standing)) {
        uint32_t info[] = {id};
        FrameBroadcast(UI_MSG_GUILD_INFO, info, sizeof(info));
        if (oldStatus != guild.status) {
            uint32_t status[] = {id, guild.status};
            FrameBroadcast(UI_MSG_GUILD_STATUS, status, sizeof(status));
        }
    }
    return 1;
}

int OnPlayer(const void* msg, uintptr_t) {
    MsgFields f(msg);
    GuildCliPlayer player = {};
    player.guildId = f.U();
    player.rank = f.U();
    player.ownName = f.S(GUILD_S_MEMBER_ROOM);
    GuildCliSetPlayer(player);
    return 1;
}

int OnMember(const void* msg, uintptr_t) {
    MsgFields f(msg);
    GuildCliMember member = {};
    member.memberId = f.U();
    member.rank = f.U();
    member.status = f.U();
    member.minutesOffline = f.U();
    member.date = f.U();
    StrCopy(member.name, f.S(GUILD_S_MEMBER_ROOM), GUILD_MEMBER_NAME_CHARS);
    StrCopy(member.displayName, f.S(GUILD_S_MEMBER_ROOM), GUILD_MEMBER_NAME_CHARS);
    StrCopy(member.thirdName, f.S(GUILD_S_MEMBER_ROOM), GUILD_MEMBER_NAME_CHARS);
    // A note is held to its 64 words: a longer one would be cut mid-text, so it goes whole.
    const wchar_t* note = f.S(GUILD_S_NOTE_ROOM);
    StrCopy(member.note, note, GUILD_NOTE_WORDS);
    GuildCliStoreMember(member);
    return 1;
}

int OnMemberRemove(const void* msg, uintptr_t) {
    GuildCliRemoveMember(MsgFields(msg).U());
    return 1;
}

int OnTransaction(const void* msg, uintptr_t) {
    MsgFields f(msg);
    // Declarators in one declaration are evaluated left to right, so the transaction is read
    // before the code. As two arguments of one call their order would not be fixed.
    const uint32_t id = f.U(), code = f.U();
    IGuildCliBroadcastResult(id, code);
    return 1;
}

int OnMotd(const void* msg, uintptr_t) {
    MsgFields f(msg);
    // Read into a variable first because C++ does not fix the order in which arguments are
    // evaluated; with both reads inside the call, text and author could change places.
    const wchar_t* text = f.S(GUILD_S_TEXT_ROOM);
    GuildCliStoreMotd(text, f.S(GUILD_S_MEMBER_ROOM));
    return 1;
}

int OnHistory(const void* msg, uintptr_t) {
    MsgFields f(msg);
    // The date comes before the text in the message, so it is read in its own statement, ahead of
    // the call.
    const uint32_t date = f.U();
    GuildCliStoreHistory(date, f.S(GUILD_S_TEXT_ROOM));
    return 1;
}

void ReadKey(MsgFields* f, uint8_t* key) {
    // Four bytes per word: word 1 fills key bytes 4 to 7. The reader must already stand at the
    // first key word, and afterwards it stands just behind the key.
    for (unsigned i = 0; i < GUILD_KEY_BYTES / 4; ++i) {
        const uint32_t word = f->U();
        memcpy(key + 4 * i, &word, 4);
    }
}

int OnInvite(const void* msg, uintptr_t) {
    MsgFields f(msg);
    GuildCliInvitation invitation = {};
    invitation.kind = f.U();
    invitation.minutesElapsed = f.U();
    invitation.date = f.U();
    ReadKey(&f, invitation.key);
    // These three texts follow the key in the message. One read per statement keeps them in that
    // order.
    StrCopy(invitation.guildName, f.S(GUILD_S_NAME_ROOM), GUILD_NAME_CHARS);
    StrCopy(invitation.guildTag, f.S(GUILD_S_TAG_ROOM), GUILD_TAG_CHARS);
    StrCopy(invitation.inviter, f.S(GUILD_S_NAME_ROOM), GUILD_INVITER_CHARS);
    GuildCliStoreInvitation(invitation);
    return 1;
}

int OnInviteRemove(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const unsigned kind = f.U();
    uint8_t key[GUILD_KEY_BYTES];
    // The key has to be read after the kind; the two together name the invitation, as the client's
    // slot index is not known to the server.
    ReadKey(&f, key);
    GuildCliRemoveInvitation(kind, key);
    return 1;
}

int OnAlliance(const void* msg, uintptr_t) {
    MsgFields f(msg);
    GuildCliAllianceEntry entry = {};
    entry.guildId = f.U();
    entry.kind = f.U();
    entry.date = f.U();
    ReadKey(&f, entry.key);
    GuildCliStoreAllianceEntry(entry);
    return 1;
}

int OnAllianceRemove(const void* msg, uintptr_t) {
    GuildCliRemoveAllianceEntry(MsgFields(msg).U());
    return 1;
}

int OnLeft(const void*, uintptr_t) {
    GuildCliLeave();
    return 1;
}

// Five requests share one shape: the id, a word for the transaction and a member name. SendName
// fills this shape, so a row that changes here no longer fits it.
const uint32_t cMember[][3] = {{GUILD_C_BA, V, Str(GUILD_C_MEMBER_ROOM)}, {GUILD_C_BB, V, Str(GUILD_C_MEMBER_ROOM)},
                               {GUILD_C_BF, V, Str(GUILD_C_MEMBER_ROOM)}, {GUILD_C_C1, V, Str(GUILD_C_MEMBER_ROOM)},
                               {GUILD_C_C4, V, Str(GUILD_C_MEMBER_ROOM)}};
// The two words are the transaction and the mode, in the order SendMode writes them. The name has
// the larger room of 32, not the 20 of a member name.
const uint32_t cBC[] = {GUILD_C_BC, V, V, Str(GUILD_C_NAME_ROOM)};
const uint32_t cC6[] = {GUILD_C_C6, V, V, Str(GUILD_C_NAME_ROOM)};
// Six words: transaction, kind and the four words of the guild key, as SendInvitation lays them
// out.
const uint32_t cBD[] = {GUILD_C_BD, V, V, V, V, V, V};
const uint32_t cBE[] = {GUILD_C_BE, V, V, V, V, V, V};
const uint32_t cC0[] = {GUILD_C_C0, V, V};
const uint32_t cC2[] = {GUILD_C_C2, V};
const uint32_t cC3[] = {GUILD_C_C3, V};
const uint32_t cC5[] = {GUILD_C_C5, V, Str(GUILD_C_TEXT_ROOM)};

// Ten words, the name, the tag, then seven words of cape. The ten are the id, status, flags,
// alliance kind, three numbers, territory, side and points.
const uint32_t sGuild[] = {GUILD_S_GUILD, V, V, V, V, V, V, V, V, V, V, Str(GUILD_S_NAME_ROOM), Str(GUILD_S_TAG_ROOM),
                           V, V, V, V, V, V, V};
const uint32_t sPlayer[] = {GUILD_S_PLAYER, V, V, Str(GUILD_S_MEMBER_ROOM)};
const uint32_t sMember[] = {GUILD_S_MEMBER,           V, V, V, V, V, Str(GUILD_S_MEMBER_ROOM), Str(GUILD_S_MEMBER_ROOM),
                            Str(GUILD_S_MEMBER_ROOM), Str(GUILD_S_NOTE_ROOM)};
const uint32_t sMemberRemove[] = {GUILD_S_MEMBER_REMOVE, V};
const uint32_t sTransaction[] = {GUILD_S_TRANSACTION, V, V};
const uint32_t sMotd[] = {GUILD_S_MOTD, Str(GUILD_S_TEXT_ROOM), Str(GUILD_S_MEMBER_ROOM)};
const uint32_t sHistory[] = {GUILD_S_HISTORY, V, Str(GUILD_S_TEXT_ROOM)};
const uint32_t sLeft[] = {GUILD_S_LEFT};
const uint32_t sInvite[] = {GUILD_S_INVITE, V, V, V, V, V, V, V, Str(GUILD_S_NAME_ROOM), Str(GUILD_S_TAG_ROOM),
                            Str(GUILD_S_NAME_ROOM)};
const uint32_t sInviteRemove[] = {GUILD_S_INVITE_REMOVE, V, V, V, V, V};
const uint32_t sAlliance[] = {GUILD_S_ALLIANCE, V, V, V, V, V, V, V};
const uint32_t sAllianceRemove[] = {GUILD_S_ALLIANCE_REMOVE, V};

// The count includes the leading id, so cC2 counts 2. The argument must be the array itself, since
// std::size does not accept a pointer.
#define GUILD_SEND(def) {def, (unsigned)std::size(def)}
const MsgSendDef s_sends[] = {
    GUILD_SEND(cMember[0]), GUILD_SEND(cMember[1]), GUILD_SEND(cMember[2]), GUILD_SEND(cMember[3]),
    GUILD_SEND(cMember[4]), GUILD_SEND(cBC),        GUILD_SEND(cC6),        GUILD_SEND(cBD),
    GUILD_SEND(cBE),        GUILD_SEND(cC0),        GUILD_SEND(cC2),        GUILD_SEND(cC3),
    GUILD_SEND(cC5),
};
#undef GUILD_SEND
// Ties the row of fields to the handler that reads them; a change to one needs the same change in
// the other.
#define GUILD_RECV(def, handler) {def, (unsigned)std::size(def), handler}
const MsgRecvDef s_recvs[] = {
    GUILD_RECV(sGuild, OnGuild),         GUILD_RECV(sPlayer, OnPlayer), GUILD_RECV(sMember, OnMember),
    GUILD_RECV(sMemberRemove, OnMemberRemove), GUILD_RECV(sTransaction, OnTransaction),
    GUILD_RECV(sMotd, OnMotd),           GUILD_RECV(sHistory, OnHistory), GUILD_RECV(sLeft, OnLeft),
    GUILD_RECV(sInvite, OnInvite),       GUILD_RECV(sInviteRemove, OnInviteRemove),
    GUILD_RECV(sAlliance, OnAlliance),   GUILD_RECV(sAllianceRemove, OnAllianceRemove),
};
#undef GUILD_RECV

void Send(const void* msg, unsigned bytes) {
    uint32_t id;
    // The id is the first word of the message. It is copied out because the buffer is a plain byte
    // array, and here it serves the log lines.
    memcpy(&id, msg, sizeof(id));
    // The hook comes before the connection is looked up, so requests reach it without a game
    // connection too.
    if (s_hook) {
        s_hook(msg, bytes);
        return;
    }
    MsgConn* conn = AgentGetConnection();
    // Without a connection the request is logged and dropped; nothing is queued for a later
    // connection.
    if (!conn) {
        LogPrintf(LOG_INFO, "GuildCli: request 0x%x not sent: no game connection", id);
        return;
    }
    LogPrintf(LOG_INFO, "GuildCli: request 0x%x sent", id);
    MsgConnSend(conn, bytes, msg);
}

// The message in memory: id, transaction, then words, then one text room.
void SendWith(uint32_t id, uint32_t transaction, const uint32_t* words, unsigned count, const wchar_t* text,
              unsigned room) {
    // Space for eight words and the largest text room. Zeroing it keeps leftover stack bytes out
    // of the unused part of a text room, which is sent in full.
    uint8_t buffer[4 * 8 + GUILD_C_TEXT_ROOM * sizeof(wchar_t)] = {};
    // The id and transaction take two of the eight places, so count may be 6 at most. The longest
    // use is an invitation with 5 words, 7 in all.
    uint32_t head[8] = {id, transaction};
    for (unsigned i = 0; i < count; ++i)
        head[2 + i] = words[i];
    memcpy(buffer, head, 4 * (2 + count));
    unsigned bytes = 4 * (2 + count);
    // A text takes its whole room whatever its length: one extra word and a room of 32 make 12 +
    // 32 * 2 = 76 bytes where wchar_t has two bytes. A null text goes out as an empty one, and
    // room 0 means the message has no text.
    if (room) {
        StrCopy((wchar_t*)(buffer + bytes), text ? text : L"", room);
        bytes += room * (unsigned)sizeof(wchar_t);
    }
    Send(buffer, bytes);
}

// The checks the client makes before it sends: a refusal is the result.
bool RankAbove(unsigned least, uint32_t transaction) {
    // The rank must be strictly above the given one: with GUILD_RANK_OFFICER an officer is
    // refused. A player without a guild has rank 0 and never passes. The refusal is broadcast
    // under the caller's transaction, just as a server answer would be.
    if (GuildCliGetPlayerRank() > least)
        return true;
    IGuildCliBroadcastResult(transaction, GUILD_RESULT_RANK);
    return false;
}

void SendName(uint32_t id, unsigned least, const wchar_t* name, uint32_t transaction) {
    if (RankAbove(least, transaction))
        SendWith(id, transaction, nullptr, 0, name, GUILD_C_MEMBER_ROOM);
}

void SendMode(uint32_t id, unsigned least, uint32_t mode, const wchar_t* name, uint32_t transaction) {
    if (RankAbove(least, transaction))
        SendWith(id, transaction, &mode, 1, name, GUILD_C_NAME_ROOM);
}

// An invitation goes by its kind and guild key; an index the client holds none at is refused here.
void SendInvitation(uint32_t id, unsigned index, uint32_t transaction) {
    const GuildCliInvitation* invitation = GuildCliGetInvitation(index);
    if (!invitation) {
        LogPrintf(LOG_INFO, "GuildCli: no invitation %u", index);
        IGuildCliBroadcastResult(transaction, GUILD_RESULT_NO_INVITATION);
        return;
    }
    // The kind goes first and the key is copied behind it byte for byte, the reverse of ReadKey.
    // The slot index stays on the client.
    uint32_t words[1 + GUILD_KEY_BYTES / 4] = {invitation->kind};
    memcpy(words + 1, invitation->key, GUILD_KEY_BYTES);
    SendWith(id, transaction, words, (unsigned)std::size(words), nullptr, 0);
}

}  // namespace

// Reached both from OnTransaction and from the local checks. The latter call it before the request
// function returns, so a caller must be ready for the result of its transaction by the time it
// makes the request.
void IGuildCliBroadcastResult(uint32_t transaction, uint32_t code) {
    LogPrintf(LOG_INFO, "GuildCli: transaction %u ended with %u", transaction, code);
    GuildCliTransactionResult result = {transaction, code};
    FrameBroadcast(UI_MSG_GUILD_TRANSACTION, &result, sizeof(result));
}

void GuildCliChannelRegister() {
    // Passes the two tables with their row counts; a new message needs its row in one of them
    // before it can be sent or received.
    MsgChannelRegister(PROTOCOL_GAME, 0, s_sends, (unsigned)std::size(s_sends), s_recvs,
                       (unsigned)std::size(s_recvs));
}

void GuildCliSetSendHook(FGuildCliSend hook) {
    s_hook = hook;
}

void GuildCliTransactBA(const wchar_t* memberName, uint32_t transaction) {
    SendName(GUILD_C_BA, GUILD_RANK_OFFICER, memberName, transaction);
}
void GuildCliTransactBB(const wchar_t* memberName, uint32_t transaction) {
    SendName(GUILD_C_BB, GUILD_RANK_OFFICER, memberName, transaction);
}
void GuildCliTransactBC(const wchar_t* playerName, uint32_t transaction) {
    SendMode(GUILD_C_BC, GUILD_RANK_MEMBER, 1, playerName, transaction);
}
// Mode 0 carries a guild name and needs a rank above officer; modes 1 and 2 of the same request
// carry a player name and need a rank above member.
void GuildCliTransactBCMode0(const wchar_t* guildName, uint32_t transaction) {
    SendMode(GUILD_C_BC, GUILD_RANK_OFFICER, 0, guildName, transaction);
}
void GuildCliTransactBCMode2(const wchar_t* playerName, uint32_t transaction) {
    SendMode(GUILD_C_BC, GUILD_RANK_MEMBER, 2, playerName, transaction);
}
void GuildCliTransactBD(unsigned invitation, uint32_t transaction) {
    SendInvitation(GUILD_C_BD, invitation, transaction);
}
void GuildCliTransactBE(unsigned invitation, uint32_t transaction) {
    SendInvitation(GUILD_C_BE, invitation, transaction);
}
void GuildCliTransactBF(const wchar_t* memberName, uint32_t transaction) {
    SendName(GUILD_C_BF, GUILD_RANK_MEMBER, memberName, transaction);
}
void GuildCliTransactC0(unsigned guildId, uint32_t transaction) {
    // Only the low 16 bits are sent: 0x10005 would go out as 5.
    const uint32_t id = guildId & 0xffff;
    if (RankAbove(GUILD_RANK_OFFICER, transaction))
        SendWith(GUILD_C_C0, transaction, &id, 1, nullptr, 0);
}
void GuildCliTransactC1(const wchar_t* memberName, uint32_t transaction) {
    SendName(GUILD_C_C1, GUILD_RANK_MEMBER, memberName, transaction);
}
// No rank is checked here, so the request goes out whatever the player's rank.
void GuildCliTransactC2(uint32_t transaction) {
    SendWith(GUILD_C_C2, transaction, nullptr, 0, nullptr, 0);
}
void GuildCliTransactC3(uint32_t transaction) {
    // Entry 0 stands for the player's own guild. A guild that leads its alliance does not send
    // this request.
    if (GuildCliGetAllianceEntryKind(0) == GUILD_ALLIANCE_LEADER) {
        LogPrintf(LOG_INFO, "GuildCli: the own guild leads the alliance; 0x%x not sent", GUILD_C_C3);
        return;
    }
    SendWith(GUILD_C_C3, transaction, nullptr, 0, nullptr, 0);
}
void GuildCliTransactC4(const wchar_t* memberName, uint32_t transaction) {
    SendName(GUILD_C_C4, GUILD_RANK_MEMBER, memberName, transaction);
}
void GuildCliSetAnnouncement(const wchar_t* text, uint32_t transaction) {
    // The text may be null, which SendWith turns into an empty announcement.
    if (RankAbove(GUILD_RANK_MEMBER, transaction))
        SendWith(GUILD_C_C5, transaction, nullptr, 0, text, GUILD_C_TEXT_ROOM);
}
void GuildCliTransactC6(const wchar_t* memberName, uint32_t transaction) {
    SendMode(GUILD_C_C6, GUILD_RANK_MEMBER, 2, memberName, transaction);
}
void GuildCliTransactC6Mode0(const wchar_t* guildName, uint32_t transaction) {
    SendMode(GUILD_C_C6, GUILD_RANK_MEMBER, 0, guildName, transaction);
}
