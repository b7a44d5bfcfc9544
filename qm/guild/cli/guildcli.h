// The guild client: what the server says of the guilds whose members are on
// the map (each guild's name, tag, flags, standing, alliance entry and cape),
// the player's own guild with its roster, rank, message of the day and
// history, and the numbered guild requests (transactions) whose results come
// back as UI notifications. All of it lives by guild id in the guild slot of
// each context. The server's guild messages are this project's own
// (guildclimsg.h); their store (GuildCliSetGuild ...) is also the way in for
// tests. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

const unsigned GUILD_TAG_CHARS = 5;  // a tag with its terminator
const unsigned GUILD_CAPE_WORDS = 7;
const unsigned GUILD_STATUS_CAPE = 20;  // a guild shows its cape from this status on

// The guild's cape (tabard): emblem and colours, 28 bytes.
struct GuildCliCape {
    uint32_t words[GUILD_CAPE_WORDS];
};
// Its words: three packed guild colours (colour id << 4 | brightness), the
// pattern and its variant, the emblem, and a word carried over.
enum : unsigned {
    GUILD_CAPE_BACKGROUND_COLOR,
    GUILD_CAPE_PATTERN_COLOR,
    GUILD_CAPE_EMBLEM_COLOR,
    GUILD_CAPE_PATTERN,
    GUILD_CAPE_VARIANT,
    GUILD_CAPE_EMBLEM,
    GUILD_CAPE_CARRIED,
};

// Kinds of a guild's entry in the player's alliance.
enum : unsigned {
    GUILD_ALLIANCE_NONE = 0,
    GUILD_ALLIANCE_INVITED = 1,
    GUILD_ALLIANCE_MEMBER = 2,
    GUILD_ALLIANCE_LEADER = 3,
};

// What the channel says of one guild.
struct GuildCliGuild {
    const wchar_t* tag;  // null or empty: none; a longer tag is cut
    uint32_t flags;      // bit 0, bit 2
    unsigned status;
    unsigned allianceKind;  // GUILD_ALLIANCE_*
    GuildCliCape cape;
};
// Its name and standing, as the guild window shows them.
struct GuildCliStanding {
    const wchar_t* name;  // null: none; a longer name is cut
    uint32_t numbers[3];  // the status line's values A, B, C
    uint32_t territory;
    uint32_t factionSide;  // GUILD_FACTION_NONE ...
    uint32_t factionPoints;
};

// Guild 0 is the player's own guild (the guild GuildCliGetPlayerGuildId names).
// Without a standing the guild has no name, territory GUILD_TERRITORY_UNKNOWN and no side.
bool GuildCliSetGuild(unsigned guildId, const GuildCliGuild& guild, const GuildCliStanding* standing = nullptr);
// An id past the 16 bits guild ids travel in is refused with a log line and
// leaves the player unguilded (0).
bool GuildCliSetPlayerGuildId(unsigned guildId);
void GuildCliClear();

// The player's guild; 0 when unguilded.
unsigned GuildCliGetPlayerGuildId();
// The tag of a guild; null when the client knows none.
const wchar_t* GuildCliGetTag(unsigned guildId);
bool GuildCliIsFlag0(unsigned guildId);
unsigned GuildCliGetAllianceEntryKind(unsigned guildId);
// The cape record while the guild's status is at least GUILD_STATUS_CAPE, else
// null. It belongs to the guild client: callers copy what they keep.
const GuildCliCape* GuildCliGetCape(unsigned guildId);

const unsigned GUILD_NAME_CHARS = 32;         // a guild's name with its terminator
const unsigned GUILD_STATUS_HALL = 40;        // a guild has a hall from this status on
const unsigned GUILD_TERRITORY_UNKNOWN = 7;
const unsigned GUILD_FACTION_NONE = 4;
const unsigned GUILD_HALL_NONE = 877;

const wchar_t* GuildCliGetName(unsigned guildId);  // null when the client knows none
unsigned GuildCliGetStatus(unsigned guildId);      // 0 when unknown
unsigned GuildCliGetStatusNumberA(unsigned guildId);
unsigned GuildCliGetStatusNumberB(unsigned guildId);
unsigned GuildCliGetStatusNumberC(unsigned guildId);
unsigned GuildCliGetTerritory(unsigned guildId);
bool GuildCliIsFlag2(unsigned guildId);
// Side (GUILD_FACTION_NONE when unknown) and points of a guild.
void GuildCliGetFaction(unsigned guildId, unsigned* side, unsigned* points);
// The alliance leader's side and the points of the alliance's guilds of that
// side; without an alliance, the own guild's.
void GuildCliGetAllianceFaction(unsigned* side, unsigned* points);

// --- the player's own guild

enum : unsigned {
    GUILD_RANK_INVITEE = 1,
    GUILD_RANK_GUEST = 2,
    GUILD_RANK_MEMBER = 3,
    GUILD_RANK_OFFICER = 4,
    GUILD_RANK_LEADER = 5,
    GUILD_RANKS = 6,
};
const unsigned GUILD_KEY_BYTES = 16;
const unsigned GUILD_MEMBER_NAME_CHARS = 20;
const unsigned GUILD_NOTE_WORDS = 64;  // a note's coded text with its terminator
const unsigned GUILD_MOTD_CHARS = 256;
const unsigned GUILD_HISTORY_CHARS = 256;

// A member of the own guild's roster (UI_MSG_GUILD_MEMBER_* carry it).
struct GuildCliMember {
    wchar_t name[GUILD_MEMBER_NAME_CHARS];         // the key; the operand of member requests
    wchar_t displayName[GUILD_MEMBER_NAME_CHARS];  // shown, whispered to
    wchar_t thirdName[GUILD_MEMBER_NAME_CHARS];
    wchar_t note[GUILD_NOTE_WORDS];  // coded text, empty when none
    uint32_t minutesOffline;         // 0: not reported
    uint32_t receiptMs;              // when the minutes came
    uint32_t date;                   // packed: days since 1900 low, minutes high
    uint32_t rank;                   // GUILD_RANK_*
    uint32_t status;                 // 0 offline, 1..3 online
    uint32_t memberId;
};
static_assert(offsetof(GuildCliMember, status) == 66 * 4);
// Seconds offline at nowMs; 0 when no time was reported.
uint32_t GuildCliMemberSecondsOffline(const GuildCliMember& member, uint32_t nowMs);

// What the server says of the player in the guild: the ready flag comes with it.
struct GuildCliPlayer {
    unsigned guildId;
    unsigned rank;  // GUILD_RANK_*
    const wchar_t* ownName;
    const uint8_t* key;  // GUILD_KEY_BYTES, or null
};
bool GuildCliSetPlayer(const GuildCliPlayer& player);
// Unguilded and without data: the window waits.
void GuildCliLeave();
bool GuildCliIsReady();
unsigned GuildCliGetPlayerRank();
const uint8_t* GuildCliGetPlayerGuildKey();
const wchar_t* GuildCliGetOwnName();  // null when none
// The members of ranks 3 to 5.
unsigned GuildCliGetRankCount();
bool GuildCliIsAllianceLeader();

// A member added or changed (by id); a rank or status outside the known ones,
// or a name without its terminator, is refused with a log line.
bool GuildCliStoreMember(const GuildCliMember& member);
void GuildCliRemoveMember(uint32_t memberId);
// From *cursor 0 on, the members one by one; null at the end.
const GuildCliMember* GuildCliEnumMember(unsigned* cursor);
const GuildCliMember* GuildCliFindMember(uint32_t memberId);

void GuildCliStoreMotd(const wchar_t* text, const wchar_t* author);
const wchar_t* GuildCliGetMotdText();    // never null
const wchar_t* GuildCliGetMotdAuthor();  // empty without a text
struct GuildCliHistoryEntry {
    uint32_t date;  // packed as a member's
    wchar_t text[GUILD_HISTORY_CHARS];  // coded
};
bool GuildCliStoreHistory(uint32_t date, const wchar_t* coded);
const GuildCliHistoryEntry* GuildCliGetHistoryAt(unsigned index);

// --- invitations that reached the player's character, each in a slot
// whose index names it until it goes
enum : unsigned {
    GUILD_INVITE_ALLIANCE = 0,  // the own guild into an alliance
    GUILD_INVITE_GUEST = 1,     // a visit to the inviting guild's hall
    GUILD_INVITE_MEMBER = 2,    // the player into the inviting guild
    GUILD_INVITE_KINDS = 3,
};
const unsigned GUILD_INVITER_CHARS = 32;
const unsigned GUILD_GUEST_MINUTES = 480;  // a guest invitation's life from its sending
const unsigned GUILD_INVITATIONS = 32;     // more pending ones are dropped
struct GuildCliInvitation {
    wchar_t guildName[GUILD_NAME_CHARS];
    wchar_t guildTag[GUILD_TAG_CHARS];
    wchar_t inviter[GUILD_INVITER_CHARS];
    uint32_t minutesElapsed;  // when it came
    uint32_t receiptMs;
    uint32_t date;  // packed as a member's
    uint32_t index;
    uint32_t kind;  // GUILD_INVITE_*
    uint8_t key[GUILD_KEY_BYTES];
};
// Stores an invitation (index and receipt are the client's); one of the same
// kind and guild key is replaced. A kind outside the known ones, a text
// without its terminator, an empty guild name or no free slot: refused.
bool GuildCliStoreInvitation(const GuildCliInvitation& invitation);
bool GuildCliRemoveInvitation(unsigned kind, const uint8_t* key);
const GuildCliInvitation* GuildCliGetInvitation(unsigned index);  // null when none
const uint8_t* GuildCliGetInvitationData(unsigned index);         // the guild key, null when none
// From *cursor 0 on, the pending invitations one by one; null at the end.
const GuildCliInvitation* GuildCliFindInvitationText(unsigned* cursor);
unsigned GuildCliGetInvitationCount(unsigned kind);
uint32_t GuildCliInvitationMinutes(const GuildCliInvitation& invitation, uint32_t nowMs);

// --- the alliance: the guilds with an alliance entry
// From *cursor 0 on, the ids of the alliance's guilds; 0 at the end.
unsigned GuildCliEnumAlliance(unsigned* cursor);
unsigned GuildCliGetAllianceLeaderId();  // 0 without an alliance
// A guild's entry in the alliance (UI_MSG_GUILD_ALLIANCE_ENTRY carries it).
struct GuildCliAllianceEntry {
    uint32_t guildId;
    uint32_t date;  // packed as a member's; 0 none
    uint32_t kind;  // GUILD_ALLIANCE_INVITED ... GUILD_ALLIANCE_LEADER
    uint8_t key[GUILD_KEY_BYTES];
};
// The guild must be known (GuildCliSetGuild) and the kind one of the three;
// else refused with a log line.
bool GuildCliStoreAllianceEntry(const GuildCliAllianceEntry& entry);
void GuildCliRemoveAllianceEntry(unsigned guildId);
bool GuildCliFindAllianceEntry(unsigned guildId, GuildCliAllianceEntry* entry);  // false without an entry

// --- notifications (FrameBroadcast; records live while they are delivered)
enum : unsigned {
    UI_MSG_GUILD_INVITE_ADD = 0x100000c4,     // const GuildCliInvitation*
    UI_MSG_GUILD_INVITE_REMOVE = 0x100000c5,  // value: the index
    UI_MSG_GUILD_ALLIANCE_ENTRY = 0x100000c6,   // const GuildCliAllianceEntry*
    UI_MSG_GUILD_ALLIANCE_REMOVE = 0x100000c7,  // {guild id}
    UI_MSG_GUILD_ALLIANCE_CLEAR = 0x100000c8,
    UI_MSG_GUILD_JOINED = 0x100000c9,
    UI_MSG_GUILD_LEFT = 0x100000ca,
    UI_MSG_GUILD_READY = 0x100000cc,
    UI_MSG_GUILD_RANK = 0x100000cd,           // value: the new rank
    UI_MSG_GUILD_INFO = 0x100000ce,           // {guild id}
    UI_MSG_GUILD_INFO_BRIEF = 0x100000cf,     // {guild id}
    UI_MSG_GUILD_FACTION = 0x100000d2,        // {side, points}
    UI_MSG_GUILD_HISTORY = 0x100000d1,        // const GuildCliHistoryEntry*
    UI_MSG_GUILD_STATUS = 0x100000d5,         // {guild id, status}
    UI_MSG_GUILD_MEMBER_ADD = 0x100000d6,     // const GuildCliMember*
    UI_MSG_GUILD_MEMBER_REMOVE = 0x100000d7,  // value: member id
    UI_MSG_GUILD_MEMBER_UPDATE = 0x100000d8,  // GuildCliMemberUpdate
    UI_MSG_GUILD_MOTD = 0x100000da,           // GuildCliMotd
    UI_MSG_GUILD_TRANSACTION = 0x100000dd,    // GuildCliTransactionResult
    UI_MSG_GUILD_REFRESH = 0x100000de,
};
struct GuildCliMemberUpdate {
    const GuildCliMember* member;
    uint32_t w1;
    uint32_t status;  // the new status
};
struct GuildCliMotd {
    const wchar_t* text;
    const wchar_t* author;
};
struct GuildCliTransactionResult {
    uint32_t transactionId;
    uint32_t code;  // 0 success, else the guild service's code
};
// Codes the client itself gives instead of sending.
const uint32_t GUILD_RESULT_NO_INVITATION = 17;
const uint32_t GUILD_RESULT_RANK = 25;

// --- requests: each takes the transaction id last and is answered by
// UI_MSG_GUILD_TRANSACTION with it; a request the player's rank does not
// allow is answered at once with GUILD_RESULT_RANK, without sending.
void GuildCliTransactBA(const wchar_t* memberName, uint32_t transaction);     // rank above 4
void GuildCliTransactBB(const wchar_t* memberName, uint32_t transaction);     // rank 5
void GuildCliTransactBC(const wchar_t* playerName, uint32_t transaction);     // mode 1, rank above 3
void GuildCliTransactBCMode0(const wchar_t* guildName, uint32_t transaction); // rank above 4
void GuildCliTransactBCMode2(const wchar_t* playerName, uint32_t transaction);  // rank above 3
void GuildCliTransactBD(unsigned invitation, uint32_t transaction);  // a pending invitation at the index
void GuildCliTransactBE(unsigned invitation, uint32_t transaction);
void GuildCliTransactBF(const wchar_t* memberName, uint32_t transaction);  // rank above 3
void GuildCliTransactC0(unsigned guildId, uint32_t transaction);           // rank above 4
void GuildCliTransactC1(const wchar_t* memberName, uint32_t transaction);  // rank above 3
void GuildCliTransactC2(uint32_t transaction);
void GuildCliTransactC3(uint32_t transaction);  // nothing sent when the own guild leads the alliance
void GuildCliTransactC4(const wchar_t* memberName, uint32_t transaction);  // rank above 3
void GuildCliSetAnnouncement(const wchar_t* text, uint32_t transaction);   // rank above 3
void GuildCliTransactC6(const wchar_t* memberName, uint32_t transaction);  // mode 2, rank above 3
void GuildCliTransactC6Mode0(const wchar_t* guildName, uint32_t transaction);  // rank above 3

// The guild channel's tables on the game connection (guildclimsg.cpp).
void GuildCliChannelRegister();
// Tests: the requests go here in place of the connection.
using FGuildCliSend = void (*)(const void* msg, unsigned bytes);
void GuildCliSetSendHook(FGuildCliSend hook);
