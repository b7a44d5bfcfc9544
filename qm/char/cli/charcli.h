// The character client: what the game server tells this client about the
// account and the players on the map, kept in the character slot of each
// context. What the character channel receives is stored through the setters.
#pragma once

#include <cstdint>

const unsigned CHAR_NAME_CHARS = 20;  // a character's name with its terminator
const unsigned CHAR_ACCOUNT_VALUES = 6;

// The account record: its name (which may be empty) and six numbers.
struct CharCliAccountName {
    const wchar_t* name;
    uint32_t values[CHAR_ACCOUNT_VALUES];
};

// The account record, or null until the server sent it.
const CharCliAccountName* CharCliAccountNameGet();
// What the character channel stores when the record arrives; null clears it.
void CharCliAccountNameSet(const wchar_t name[], const uint32_t values[CHAR_ACCOUNT_VALUES]);

// A player's character name on the map, or null for a player the server has
// not named. The friend and ignore lists match players by this name.
const wchar_t* CharCliPlayerGetName(uint32_t playerId);
const wchar_t* CharCliPlayerGetListName2(uint32_t playerId);
// What the character channel stores when a player joins or leaves the map
// (a null name forgets the player); a name longer than CHAR_NAME_CHARS - 1 is cut.
void CharCliPlayerSetName(uint32_t playerId, const wchar_t name[]);
// The players the client holds at once: the server names players by ids of
// its own, and one past these is not kept (a log line).
const unsigned CHAR_PLAYERS_MAX = 1024;
// Every player is forgotten (the map was left).
void CharCliPlayerClearAll();
// A player's agent on the map; 0 while the server has named none.
uint32_t CharCliPlayerGetAgent(uint32_t playerId);
// What the character channel stores when the server names a player's agent.
void CharCliPlayerSetAgent(uint32_t playerId, uint32_t agent);

// A player's record (76 bytes) as the server sends it; zeros for a player the
// client does not hold. Words the views read by their place:
const unsigned CHAR_PLAYER_RECORD_WORDS = 19;
const unsigned CHAR_PLAYER_WORD_RANK = 1;        // below 2 the player is shown in the newcomers' colour
const unsigned CHAR_PLAYER_WORD_FLAGS = 3;        // the player's flags
const unsigned CHAR_PLAYER_WORD_TITLE_TIER = 12;  // the displayed title tier (byte 48)
const uint32_t CHAR_PLAYER_FLAG_PVP = 0x800;      // a PvP character
struct CharCliPlayerRecord {
    uint32_t words[CHAR_PLAYER_RECORD_WORDS];
};
const CharCliPlayerRecord& CharCliPlayerGetRecord(uint32_t playerId);
uint32_t CharCliPlayerGetValue48(uint32_t playerId);
void CharCliPlayerSetRecord(uint32_t playerId, const CharCliPlayerRecord& record);
// The project's own message 0x1db: a player's name and party size (the
// record's second word). False, with a log line, for player 0 or a name that
// is empty or does not end within CHAR_NAME_CHARS.
bool CharCliPlayerSetNameAndSize(uint32_t player, const wchar_t name[], uint32_t partySize);
// The project's own message 0x3b0: a player's flags word; player 0 is
// dropped with a log line.
bool CharCliPlayerSetFlags(uint32_t player, uint32_t flags);
void CharCliPlayerChannelRegister();
// Whether the controlled character is a PvP character: the PvP flag of the
// flags of this client's player.
bool CharCliControlledIsPvp();

// Map markers: points on the map the server names by id.
struct CharCliMarker {
    uint32_t markerId;
    float x, y;  // the marker's map point
    uint32_t plane;
    uint32_t extra;
    uint32_t words[4];
};
// True with the marker's record; false with a record of zeros when there is none.
bool CharCliMarkerGet(uint32_t markerId, CharCliMarker* marker);
// What the character channel stores when a marker arrives: a marker of id 0
// or at a point that is not finite is refused with a log line.
bool CharCliMarkerSet(const CharCliMarker& marker);
void CharCliMarkerRemove(uint32_t markerId);
// The words of a marker: its team colour id (0 none), flags, icon image
// (archive file) and tip (a text id, 0 none).
enum : unsigned { CHAR_MARKER_WORD_COLOUR, CHAR_MARKER_WORD_FLAGS, CHAR_MARKER_WORD_ICON, CHAR_MARKER_WORD_TIP };
const uint32_t CHAR_MARKER_FLAG_ALWAYS = 0x1;  // shown without exploration
// A marker placed, changed or taken away: {marker id}.
const unsigned UI_MSG_MAP_MARKER = 0x1000008f;
// The markers' table on the game connection (this client's own ids): a marker
// {id, x, y (float bits), the four words}, and a marker taken away {id}.
enum : uint32_t {
    CHAR_S_MAP_MARKER = 0x2a2,
    CHAR_S_MAP_MARKER_GONE = 0x2a3,
};
// Larger marker ids are dropped where they arrive, with a log line.
const uint32_t CHAR_MARKER_ID_MAX = 0xFFFF;
void CharCliMarkerChannelRegister();

// The bulleted texts: short coded texts the server lists for the player, some
// of them headings. An item with CHAR_BULLET_NEW_LIST starts a new list (the
// old items go). Each new item is broadcast as UI_MSG_BULLET_TEXT_ADDED (a
// CharCliBulletText by pointer), an emptied list as UI_MSG_BULLET_TEXTS_CLEARED.
const uint32_t CHAR_BULLET_HEADING = 0x1;
const uint32_t CHAR_BULLET_NEW_LIST = 0x2;
const unsigned CHAR_BULLET_TEXT_CHARS = 256;  // the terminator included
const unsigned CHAR_BULLET_TEXTS_MAX = 64;    // items past this are dropped with a log line
const unsigned UI_MSG_BULLET_TEXT_ADDED = 0x10000147;
const unsigned UI_MSG_BULLET_TEXTS_CLEARED = 0x10000148;
struct CharCliBulletText {
    uint32_t flags;
    const wchar_t* text;  // coded text
};
// The items held, in order: start with *cursor = 0; true with the next item
// while items remain.
bool CharCliBulletTextEnum(unsigned* cursor, CharCliBulletText* item);
// What the character channel stores: text that is empty, too long or not
// coded text, and an item past the cap, are refused with a log line.
bool CharCliBulletTextAdd(uint32_t flags, const wchar_t codedText[]);
void CharCliBulletTextClear();

// An announcement from the services: its coded text is broadcast as
// UI_MSG_ANNOUNCEMENT (the text by pointer) for the game view to show; empty
// text or text that is not coded text is refused with a log line.
const unsigned UI_MSG_ANNOUNCEMENT = 0x10000028;
const unsigned CHAR_ANNOUNCEMENT_CHARS = 256;  // the terminator included: a field of the channel holds 512 bytes
bool CharCliAnnounce(const wchar_t codedText[]);

// A screen effect on the player's view: its kind (below CHAR_SCREEN_EFFECTS)
// and strength, 0 (ends the effects) to 1 (the effect's full row), broadcast
// as UI_MSG_SCREEN_EFFECT {kind, strength (f32)}; another kind, or a strength
// outside 0..1 (the view scales its zoom and tint by it, squared for some
// kinds), is refused with a log line.
const unsigned UI_MSG_SCREEN_EFFECT = 0x10000034;
const unsigned CHAR_SCREEN_EFFECTS = 4;
bool CharCliScreenEffect(uint32_t kind, float strength);

// An agent's line of speech, broadcast as UI_MSG_SPEECH {agent, coded text,
// 0, 0} for the bubble over it; and the mission clock's row, broadcast as
// UI_MSG_MISSION_CLOCK {boxed, no clock, coded text}. An agent id of 0 or
// 0x1000000 and above, or text that is not coded text, is refused with a log
// line.
const unsigned UI_MSG_SPEECH = 0x10000017;
const unsigned UI_MSG_MISSION_CLOCK = 0x10000092;
bool CharCliSpeech(uint32_t agent, const wchar_t codedText[]);
bool CharCliMissionClock(uint32_t boxed, uint32_t noClock, const wchar_t codedText[]);

// The character's experience and level, with the experience at which its
// level starts and the next begins (0xFFFFFFFF: no further level), as the
// server last told them; each change is broadcast as UI_MSG_STAT_CHANGED
// with the statistic as its value (0 the experience, 9 the level). False
// before the server told them.
const unsigned UI_MSG_STAT_CHANGED = 0x10000066;
const unsigned CHAR_STAT_EXPERIENCE = 0, CHAR_STAT_LEVEL = 9;
struct CharCliExperience {
    uint32_t experience, level, levelStart, levelEnd;
};
void CharCliSetExperience(const CharCliExperience& experience);
bool CharCliGetExperience(CharCliExperience* out);

// Character creation's session on the game connection: what the server says
// of the character being made is raised to the creation screens. The
// session stands (CHAR_MSG_CREATE_READY, no payload), its temporary
// character being the player's and that player's agent; a profession the
// server confirmed for it (CHAR_MSG_CREATE_PROFESSION {agent, profession});
// the character created (CHAR_MSG_CREATED, a CharCliCreatedRecord) or the
// creation refused (CHAR_MSG_CREATE_FAILED {error}); the ids are the UI's.
// Player 0 or an id past the agents' limit is refused with a log line.
const unsigned CHAR_MSG_CREATE_READY = 0x10000093;
const unsigned CHAR_MSG_CREATE_PROFESSION = 0x1000004e;
const unsigned CHAR_MSG_CREATED = 0x10000094;
const unsigned CHAR_MSG_CREATE_FAILED = 0x10000095;
const unsigned CHAR_CREATED_NAME_CHARS = 20;
const unsigned CHAR_CREATED_SUMMARY_BYTES = 64;
struct CharCliCreatedRecord {
    uint32_t values[4];
    const wchar_t* name;
    uint32_t value5;
    uint32_t summaryBytes;  // as the server said: the screens check it against the summary's room
    const uint8_t* summary;  // CHAR_CREATED_SUMMARY_BYTES
};
bool CharCliCreateReady(uint32_t playerId, uint32_t agent);
void CharCliCreateProfession(uint32_t agent, uint32_t profession);
void CharCliCreated(const CharCliCreatedRecord& created);
void CharCliCreateFailed(uint32_t error);
// An item the server equipped on the temporary character: the item client
// learns it and its equipment slot, and the UI is told {item id}: an item
// new in the slot is added (CHAR_MSG_ITEM_ADDED, after CHAR_MSG_ITEM_REMOVED
// for the one it displaces), the slot's own item named again is replaced
// (CHAR_MSG_ITEM_REPLACED). Item 0, a slot, type or dye past the item
// client's ranges is refused with a log line.
const unsigned CHAR_MSG_ITEM_REPLACED = 0x100000f5;
const unsigned CHAR_MSG_ITEM_ADDED = 0x100000f6;
const unsigned CHAR_MSG_ITEM_REMOVED = 0x100000f7;
bool CharCliCreateItem(uint32_t item, uint32_t slot, uint32_t type, uint32_t dye);
