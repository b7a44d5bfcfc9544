// The party client: the members of the player's own party (its players by
// player id, heroes and henchmen by agent), its state, its invitations and
// the party requests, kept in the party slot of each context. The requests'
// ids are the protocol's; the server's reports have no settled number, so
// the game server sends the own party whole and its other reports in this
// client's own messages, and tests store them directly. Game thread only.
#pragma once

#include <cstdint>

#include "net/msg/msgchannel.h"

const unsigned PARTY_OWN = 0;          // the party id that names the player's own party
const unsigned PARTY_MEMBERS_MAX = 64;  // of each kind

// The player's own party; counts above PARTY_MEMBERS_MAX are refused whole,
// and so is a party the UI could not show: a player id or hero agent of
// 0xFFFF or more, a henchman or team agent listed twice, more than
// PARTY_HEROES_PER_PLAYER heroes of one player. Each change against the
// party before is raised to the UI (the PARTY_MSG_* below), removals first.
struct PartyCliParty {
    unsigned playerCount, heroCount, henchmanCount;
    const uint32_t* players;    // player ids
    const uint32_t* heroes;     // agents
    const uint32_t* henchmen;   // agents
    const uint32_t* heroOwners = nullptr;  // player ids; none: the heroes are nobody's (0)
    const uint32_t* heroIds = nullptr;     // the account's hero ids; none: 0
    unsigned teamAgentCount = 0;
    const uint32_t* teamAgents = nullptr;  // pets and other allied agents
};
bool PartyCliSetOwnParty(const PartyCliParty& party);
void PartyCliSetOwnPartyId(unsigned partyId);
// Empties the party without raising anything (a new context's start).
void PartyCliClear();

const uint32_t PARTY_ID_LIMIT = 0xFFFF;  // player ids and hero agents stay below it
const unsigned PARTY_HEROES_PER_PLAYER = 7;

// The member records the party UI reads, handed out by index (null past the
// end, and for any party but the own).
struct PartyCliPlayer {
    uint32_t player;
    uint32_t calledTarget;  // agent, 0 none
    uint32_t flags;         // PARTY_PLAYER_*
};
const uint32_t PARTY_PLAYER_ACTIVE = 0x1, PARTY_PLAYER_READY = 0x2;
struct PartyCliHenchman {
    uint32_t agent;
    wchar_t name[20];
    uint32_t values[2];
};
struct PartyCliHeroEntry {
    uint32_t agent;
    uint32_t owner;  // player id
    uint32_t hero;   // the account's hero id
};
unsigned PartyCliGetPlayerCount(unsigned partyId);
const PartyCliPlayer* PartyCliGetPlayer(unsigned partyId, unsigned index);
unsigned PartyCliGetHenchmanEntryCount(unsigned partyId);
const PartyCliHenchman* PartyCliGetHenchmanEntry(unsigned partyId, unsigned index);
unsigned PartyCliGetHeroEntryCount(unsigned partyId);
const PartyCliHeroEntry* PartyCliGetHeroEntry(unsigned partyId, unsigned index);
unsigned PartyCliGetTeamAgentCount(unsigned partyId);
const uint32_t* PartyCliGetTeamAgent(unsigned partyId, unsigned index);
unsigned PartyCliGetExtraMemberCount(unsigned partyId);
// The own party's id as the match knows it (its team colour's party); 0
// while the player has no party.
unsigned PartyCliGetOwnPartyId();

// What the party client raises to the UI (FrameBroadcast), each a record of
// 32-bit words that begins with the party id (PARTY_OWN for the own party);
// an entry is a pointer to the record above, good while the broadcast runs.
const unsigned PARTY_MSG_HENCHMAN_ADD = 0x10000119;     // PartyCliAddNote
const unsigned PARTY_MSG_HENCHMAN_REMOVE = 0x1000011a;  // PartyCliRemoveNote {party, agent}
const unsigned PARTY_MSG_HENCHMAN_CLEAR = 0x1000011b;   // {party}
const unsigned PARTY_MSG_HERO_ADD = 0x1000011c;         // PartyCliAddNote
const unsigned PARTY_MSG_HERO_REMOVE = 0x1000011d;      // PartyCliRemoveNote {party, agent, owner}
const unsigned PARTY_MSG_PLAYER_ADD = 0x10000121;       // PartyCliAddNote
const unsigned PARTY_MSG_PLAYER_REMOVE = 0x10000126;    // PartyCliRemoveNote {party, player}
const unsigned PARTY_MSG_EXTRA_COUNT = 0x10000130;      // {party, count}
const unsigned PARTY_MSG_TEAM_AGENT_ADD = 0x10000139;   // PartyCliAddNote (the agent's word)
const unsigned PARTY_MSG_TEAM_AGENT_REMOVE = 0x1000013a;  // PartyCliRemoveNote {party, agent}
struct PartyCliAddNote {
    uint32_t partyId;
    const void* entry;
};
struct PartyCliRemoveNote {
    uint32_t partyId;
    uint32_t id;
    uint32_t owner;  // heroes only
};

// The own party as the game server's message carries it: the player count
// and PARTY_SENT_MAX player ids, then the heroes' and the henchmen's count
// and agents the same way. A count past PARTY_SENT_MAX refuses it whole
// with a log line.
const unsigned PARTY_SENT_MAX = 8;
const unsigned PARTY_SENT_FIELDS = 3 * (1 + PARTY_SENT_MAX);
bool PartyCliOnOwnParty(const uint32_t fields[PARTY_SENT_FIELDS]);
// The own party with its heroes' owners and its team agents, as this
// client's own message carries it: the party's id, the players' count and PARTY_SENT_MAX
// ids; the heroes' count and PARTY_SENT_MAX {agent, owner, hero id}; the
// henchmen's and the team agents' count and PARTY_SENT_MAX agents each.
const unsigned PARTY_SENT_RECORD_FIELDS = 1 + 3 * (1 + PARTY_SENT_MAX) + 1 + 3 * PARTY_SENT_MAX;
bool PartyCliOnOwnPartyRecords(const uint32_t fields[PARTY_SENT_RECORD_FIELDS]);

// Whether the member is in the party; *index (when given) gets its place.
// Only the own party is known: any other party id answers false.
bool PartyCliFindPlayer(unsigned partyId, uint32_t playerId, unsigned* index);
bool PartyCliFindHero(unsigned partyId, uint32_t agent, unsigned* index);
bool PartyCliFindHenchman(unsigned partyId, uint32_t agent, unsigned* index);

// The party's list in order: its players, then its heroes, then its
// henchmen (no invitations are known yet). A player's entry is in state 0
// with its player and that player's agent as the caller finds it; the
// others are in state 1 with their agent. False past the list's end.
struct PartyCliEntry {
    unsigned state;
    uint32_t player;
    uint32_t agent;
};
const unsigned PARTY_ENTRY_PLAYER = 0, PARTY_ENTRY_AGENT = 1;
unsigned PartyCliGetEntryCount(unsigned partyId);
bool PartyCliFindAgentParty(unsigned partyId, unsigned index, PartyCliEntry* entry);

// The party's state as the game server reports it (this client's own
// message): bit 0 a party is being built, bit 4 the party's mode, bit 6
// its start lock, bit 7 the player leads. Each change is raised
// (PARTY_MSG_MODE {mode}, PARTY_MSG_LOCK_STATE {1 or 0}, PARTY_MSG_LEADER
// without payload).
const uint32_t PARTY_STATE_BUILDING = 0x1, PARTY_STATE_MODE = 0x10, PARTY_STATE_LOCKED = 0x40,
               PARTY_STATE_LEADER = 0x80;
void PartyCliOnState(uint32_t state);
bool PartyCliIsLeader();
bool PartyCliIsBuilding();
bool PartyCliIsFlag4();
bool PartyCliIsFlag6();
// A request refused: by the server (this client's own message, its notice code
// and coded text), or here before it went out (0 and no text). Raised as
// PARTY_MSG_REQUEST_FAILED {PartyCliRequestFailed}.
struct PartyCliRequestFailed {
    uint32_t code;
    const wchar_t* coded;  // null or empty: nothing to tell the player
};
void PartyCliOnRequestFailed(uint32_t code, const wchar_t coded[]);
// The UI holds the membership while a dialog of its own decides (a count);
// the first hold and the last release raise PARTY_MSG_MEMBERSHIP_LOCK {1 or 0}.
void PartyCliLockMembership();
void PartyCliUnlockMembership();
bool PartyCliIsMembershipLocked();
const unsigned PARTY_MSG_LOCK_STATE = 0x10000116;
const unsigned PARTY_MSG_REQUEST_FAILED = 0x10000117;
const unsigned PARTY_MSG_MODE = 0x10000118;
const unsigned PARTY_MSG_LEADER = 0x10000120;
const unsigned PARTY_MSG_PLAYER_READY = 0x10000127;  // PartyCliAddNote (the player's entry)
const unsigned PARTY_MSG_MEMBERSHIP_LOCK = 0x10000128;

// A player's ready flag as reported; a player not in the own party is
// dropped with a log line.
bool PartyCliOnPlayerReady(uint32_t playerId, bool ready);
// The player's ready flag; true when the party is not the own one.
bool PartyCliGetPlayerReady(unsigned partyId, uint32_t playerId);

// Invitations between the own party and others, by the other party's id:
// incoming (that party invited ours) and outgoing (ours invited it), each
// with its leader's name (literal text, never coded) and its size as the
// server reports them. A report with party id 0, an unknown direction, a
// size past PARTY_MEMBERS_MAX, without a name or with one past
// PARTY_NAME_CHARS is dropped with a log line, and so is a new one past
// PARTY_INVITES_MAX held in its direction;
// a second report of the same invitation updates it without a second raise.
const unsigned PARTY_INVITE_IN = 0, PARTY_INVITE_OUT = 1;
const unsigned PARTY_INVITES_MAX = 256;  // of each direction: far more than a district's parties
const unsigned PARTY_NAME_CHARS = 20;
const unsigned PARTY_NAME_ROOM = 22;  // the wire's room, even: PARTY_NAME_CHARS and the terminator fit
struct PartyCliInvite {
    uint32_t partyId;
    uint32_t direction;  // PARTY_INVITE_*
    uint32_t size;       // its members
    wchar_t leader[PARTY_NAME_CHARS + 1];
};
bool PartyCliOnInvite(uint32_t partyId, uint32_t direction, uint32_t size, const wchar_t leader[]);
// The invitation ended: kinds 0 and 2 end an incoming one, 1 and 3 an
// outgoing one; one not held is dropped with a log line.
const unsigned PARTY_INVITE_END_KINDS = 4;
bool PartyCliOnInviteEnd(uint32_t partyId, uint32_t kind);
const unsigned PARTY_MSG_INVITE_IN_ADD = 0x1000011e;   // {party id}
const unsigned PARTY_MSG_INVITE_OUT_ADD = 0x1000011f;  // {party id}
const unsigned PARTY_MSG_INVITE_REMOVE = 0x1000012f;   // {party id, kind}
// The parties of one direction, in their order of arrival.
unsigned PartyCliGetInviteCount(unsigned direction);
const PartyCliInvite* PartyCliGetInviteAt(unsigned direction, unsigned index);
const PartyCliInvite* PartyCliFindInvite(unsigned direction, uint32_t partyId);

// A notice of the server's for the leader: a word, a kind (8 is not shown)
// and coded text. Without text, or with text that is not coded text, it is
// dropped with a log line.
const unsigned PARTY_NOTICE_ROOM = 128;  // characters, the terminator's included
const unsigned PARTY_MSG_NOTICE = 0x10000138;  // PartyCliNotice
struct PartyCliNotice {
    uint32_t word, kind;
    const wchar_t* coded;
};
bool PartyCliOnNotice(uint32_t word, uint32_t kind, const wchar_t coded[]);

// The party requests, each one message on the game connection (dropped with
// a log line while there is none); their results come back as the reports
// above and the own party's records.
void PartyCliRequestA2(unsigned mode);        // 0 or 1: the party's mode
void PartyCliRequestA3(uint32_t partyId);     // accept that party's invitation
void PartyCliRequestA4(uint32_t partyId);     // withdraw the own invitation of it
void PartyCliRequestA5(uint32_t partyId);     // decline that party's invitation
void PartyCliRequestA6(uint32_t agent);       // add a henchman, or invite that agent's party
void PartyCliRequestA7(uint32_t playerId);    // invite that player
// Invites by name: false (nothing sent) for an empty name or one longer
// than PARTY_NAME_CHARS.
bool PartyCliInviteByName(const wchar_t name[]);
// Leaves the party; false (nothing sent) in a party of fewer than two members.
bool PartyCliLeave();
void PartyCliRequestKickHenchman(uint32_t agent);
void PartyCliRequestKickPlayer(uint32_t playerId);
void PartyCliRequestB6(bool ready);
// The start requests of the party's leader. 0x9f goes out only while the
// party is not locked and 0xa0 only while it is, each only from the leader:
// otherwise nothing is sent, with a log line, and PARTY_MSG_REQUEST_FAILED
// is raised (the start button waits for an answer).
void PartyCliRequest9F();
void PartyCliRequestA0();
void PartyCliRequestA1();
void PartyCliRequestAA();
void PartyCliRequestAC(bool confirmed);
void PartyCliRequestB5(uint32_t value);
// A player of the own party called a target for the party, or withdrew
// the call with target 0 (this client's own message {player, target}): kept
// in the player's entry, the callers in the order of their calls. Raised as
// PARTY_MSG_CALLED_TARGET {player, target, 0} for a call, and for a
// withdrawal {the latest caller still calling or 0, its target, the player
// who withdrew}. A player not in the own party is dropped with a log line.
const unsigned PARTY_MSG_CALLED_TARGET = 0x10000113;
struct PartyCliCalledTarget {
    uint32_t player, target, cleared;
};
bool PartyCliOnCalledTarget(uint32_t playerId, uint32_t target);
// The n-th most recent caller still calling (0 the latest), null past the end.
const PartyCliPlayer* PartyCliGetTargetCaller(unsigned n);

// The missions the party may choose from, with the options of the forces
// it meets (this client's own message): held and raised as
// PARTY_MSG_MISSION_SELECT with the record. One without missions or
// without options, with a list past its room or a mission past the table
// is dropped with a log line. The choice is held until the leader travels:
// a select request (0xa1) while one is held raises it again, unsent.
const unsigned PARTY_CHOICE_MISSIONS_MAX = 16, PARTY_CHOICE_FOES_MAX = 4;
struct PartyCliFoeOption {
    uint32_t value;  // what the leader's choice sends back
    uint32_t nameText, descriptionText;
};
struct PartyCliMissionChoice {
    uint32_t missionCount;
    uint32_t missions[PARTY_CHOICE_MISSIONS_MAX];
    uint32_t foeCount;
    PartyCliFoeOption foes[PARTY_CHOICE_FOES_MAX];
};
bool PartyCliOnMissionChoice(const PartyCliMissionChoice& choice);
const PartyCliMissionChoice* PartyCliGetMissionChoice();  // null while none is held
const unsigned PARTY_MSG_MISSION_SELECT = 0x1000012c;  // PartyCliMissionChoice
// The leader's choice: the mission (below MISSION_NONE, asserted), the
// option's value and a flag byte (0xad).
void PartyCliRequestTravel(uint32_t mission, uint32_t value, bool flag);
// The leader takes the party through the redirect the server offered.
void PartyCliRequestAE();
// Travel to a district of a mission (0xb8: mission, territory as its low
// byte, district, language, whether the party travels along), to a guild's
// hall by its 16-byte key (0xb7) and out of the hall (0xb9). The mission must
// lie below 65536 and the district below 65536 (asserted).
void PartyCliSendB8(uint32_t mission, int32_t territory, uint32_t district, uint32_t language, uint32_t party);
void PartyCliSendB7(const uint8_t key[16], uint32_t party);
void PartyCliSendB9(uint32_t party);
// The server offers the party a redirect (this client's own message, no
// fields): raised as PARTY_MSG_REDIRECT without payload.
void PartyCliOnRedirect();
const unsigned PARTY_MSG_REDIRECT = 0x1000012d;

// The party search table: the listings of the district's parties by search
// id, the player's own listing's id (0 none) and the listings our party has
// asked to merge with (out) or that asked ours (in). A listing is literal
// text throughout. One with search id 0, a party size past PARTY_MEMBERS_MAX
// or its texts past their room is dropped with a log line; a category
// outside 0..PARTY_SEARCH_CATEGORIES-1 is held as category 0 with a log line
// (the UI has groups for those five only). A new listing past
// PARTY_SEARCH_MAX is dropped with a log line.
const unsigned PARTY_SEARCH_CATEGORIES = 5;
const unsigned PARTY_SEARCH_MAX = 512;
const unsigned PARTY_SEARCH_TEXT_CHARS = 32;
const unsigned PARTY_SEARCH_TEXT_ROOM = 34;  // the wire's room, even
struct PartyCliSearchListing {
    uint32_t searchId;
    uint32_t category;
    uint32_t flags;  // bit 0: the listing seeks players
    uint32_t district, language;
    uint32_t partySize, secondCount;
    uint32_t orderKey;
    uint32_t primary, secondary, level;  // the leader's professions and level
    wchar_t description[PARTY_SEARCH_TEXT_CHARS + 1];
    wchar_t leader[PARTY_NAME_CHARS + 1];
};
// A listing added, or one held changed (raised with the bits of what
// changed: PARTY_SEARCH_CHANGE_*); own: it is the player's own listing.
bool PartyCliOnSearchListing(const PartyCliSearchListing& listing, bool own);
// Its request marks are cleared (raised first) before the listing goes.
bool PartyCliOnSearchRemove(uint32_t searchId);
// A request between our party and the listing: PARTY_SEARCH_REQUEST_*.
const unsigned PARTY_SEARCH_REQUEST_IN = 0, PARTY_SEARCH_REQUEST_END = 1, PARTY_SEARCH_REQUEST_OUT = 2;
bool PartyCliOnSearchRequest(uint32_t searchId, uint32_t kind);
// The table emptied (a new district): raised with the own id, now 0.
void PartyCliOnSearchReset();
const PartyCliSearchListing* PartyCliSearchGet(uint32_t searchId);
// The listings in their order of arrival: *cursor starts at 0; null at the end.
const PartyCliSearchListing* PartyCliSearchFind(unsigned* cursor);
uint32_t PartyCliSearchGetOwnId();
bool PartyCliSearchHasRequestIn(uint32_t searchId);
bool PartyCliSearchHasRequestOut(uint32_t searchId);
const uint32_t PARTY_SEARCH_CHANGE_SIZE = 0x1, PARTY_SEARCH_CHANGE_FLAGS = 0x2, PARTY_SEARCH_CHANGE_CATEGORY = 0x4;
const unsigned PARTY_MSG_SEARCH_ADD = 0x10000131;      // the listing
const unsigned PARTY_MSG_SEARCH_RESET = 0x10000132;    // {own search id}
const unsigned PARTY_MSG_SEARCH_REMOVE = 0x10000133;   // {search id}
const unsigned PARTY_MSG_SEARCH_CHANGE = 0x10000134;   // PartyCliSearchChange
const unsigned PARTY_MSG_SEARCH_REQUEST_IN = 0x10000135;   // {search id}
const unsigned PARTY_MSG_SEARCH_REQUEST_END = 0x10000136;  // {search id}
const unsigned PARTY_MSG_SEARCH_REQUEST_OUT = 0x10000137;  // {search id}
struct PartyCliSearchChange {
    const PartyCliSearchListing* listing;
    uint32_t bits;
};
// The search requests. The post and the removal go out only while the
// player leads, the category change only while an own listing exists; the
// post's description is cut to PARTY_SEARCH_TEXT_CHARS, and its target is
// sent as 0 unless the table holds it.
void PartyCliSearchPost(uint32_t category, const wchar_t description[], uint32_t target);
void PartyCliSearchSetMode(uint32_t category);
void PartyCliRequestB2();
void PartyCliSearchRequestJoin(uint32_t searchId);
void PartyCliSearchRequestCancel(uint32_t searchId);

// The party channel's table on the game protocol (this client's own server
// messages, the requests' ids are the protocol's).
enum : uint32_t {
    PARTY_C_MODE = 0xa2,           // mode (byte)
    PARTY_C_ACCEPT = 0xa3,         // party id
    PARTY_C_CANCEL_INVITE = 0xa4,  // party id
    PARTY_C_DECLINE = 0xa5,        // party id
    PARTY_C_INVITE_AGENT = 0xa6,   // agent
    PARTY_C_INVITE_PLAYER = 0xa7,  // player id
    PARTY_C_INVITE_NAME = 0xa8,    // name (PARTY_NAME_ROOM)
    PARTY_C_LEAVE = 0xa9,
    PARTY_C_KICK_HENCHMAN = 0xaf,  // agent
    PARTY_C_KICK_PLAYER = 0xb0,    // player id
    PARTY_C_READY = 0xb6,          // ready (byte)
    PARTY_C_START_LOCKED = 0x9f,
    PARTY_C_START_UNLOCK = 0xa0,
    PARTY_C_START_SELECT = 0xa1,
    PARTY_C_START_BUILT = 0xaa,
    PARTY_C_START = 0xac,          // confirmed (byte)
    PARTY_C_START_VALUE = 0xb5,    // value
    PARTY_C_REDIRECT = 0xae,
    PARTY_C_TRAVEL_HALL = 0xb7,   // guild key (16 bytes), party (byte)
    PARTY_C_TRAVEL = 0xb8,        // mission (u16), territory (byte), district (u16), language (byte), party (byte)
    PARTY_C_LEAVE_HALL = 0xb9,    // party (byte)
    PARTY_S_REDIRECT = 0x370,
    PARTY_C_MISSION_TRAVEL = 0xad,  // mission, value, flag (byte)
    // mission count, PARTY_CHOICE_MISSIONS_MAX missions, option count,
    // PARTY_CHOICE_FOES_MAX options of three words
    PARTY_S_MISSION_CHOICE = 0x3e0,
    PARTY_S_CALLED_TARGET = 0x3e1,  // player id, target agent (0 withdrawn)
    PARTY_S_INVITE = 0x252,        // party id, direction, size, leader's name (PARTY_NAME_ROOM)
    PARTY_S_INVITE_END = 0x253,    // party id, kind
    PARTY_S_STATE = 0x254,         // state bits
    PARTY_S_PLAYER_READY = 0x255,  // player id, ready
    PARTY_S_NOTICE = 0x256,        // word, kind, coded text (PARTY_NOTICE_ROOM)
    PARTY_S_REQUEST_FAILED = 0x257,
    PARTY_C_SEARCH_POST = 0xb1,    // category, description (PARTY_SEARCH_TEXT_ROOM), target
    PARTY_C_SEARCH_REMOVE = 0xb2,
    PARTY_C_SEARCH_JOIN = 0xb3,    // search id
    PARTY_C_SEARCH_CANCEL = 0xb4,  // search id
    PARTY_C_SEARCH_MODE = PARTY_C_START_VALUE,  // category: the one message 0xb5
    // search id, own, category, flags, district, language, size, second count,
    // order key, primary, secondary, level, description, leader (PARTY_NAME_ROOM)
    PARTY_S_SEARCH_LISTING = 0x2b0,
    PARTY_S_SEARCH_REMOVE = 0x2b1,   // search id
    PARTY_S_SEARCH_REQUEST = 0x2b2,  // search id, PARTY_SEARCH_REQUEST_*
    PARTY_S_SEARCH_RESET = 0x2b3,
};
void PartyCliChannelRegister();
const MsgRecvDef* PartyCliChannelGetRecvDefs(unsigned* count);
// Tests take what would be sent (the message as the connection takes it);
// null gives the requests back to the connection.
using FPartyCliSend = void (*)(const void* msg, unsigned bytes);
void PartyCliSetSendHook(FPartyCliSend hook);
