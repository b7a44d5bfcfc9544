// The friend module: the player's friends (category 1) and ignored players
// (category 2), kept by the authentication service, and two further lists
// kept on this computer (categories 3 and 4, answered at once). Requests for
// the service's categories are fire-and-forget; the service's notices change
// the table, and every change is broadcast:
//   0x10000085 {FriendEntry} added, 0x10000086 a request failed (its error
//   text is posted to the chat), 0x10000087 {entry id} removed (no payload:
//   the id is the parameter), 0x10000088 {FriendRenameNote} a rename's
//   answer, 0x10000089 {FriendChangeNote} an entry changed (status,
//   category or alias).
// Game thread only.
#pragma once

#include <cstdint>

const unsigned FRIEND_CATEGORIES = 5;
const unsigned FRIEND_CATEGORY_NONE = 0;
const unsigned FRIEND_CATEGORY_FRIEND = 1;
const unsigned FRIEND_CATEGORY_IGNORED = 2;
const unsigned FRIEND_STATUSES = 4;  // 0 offline, 1 online, 2 away, 3 busy; 4 also counts as offline
const unsigned FRIEND_NAME_CHARS = 20;  // with the terminator
const unsigned FRIEND_KEY_BYTES = 16;
const unsigned FRIEND_MAX_FRIENDS = 100;
const unsigned FRIEND_MAX_IGNORED = 20;

const unsigned UI_MSG_FRIEND_ADDED = 0x10000085;
const unsigned UI_MSG_FRIEND_FAILED = 0x10000086;
const unsigned UI_MSG_FRIEND_REMOVED = 0x10000087;
const unsigned UI_MSG_FRIEND_RENAMED = 0x10000088;
const unsigned UI_MSG_FRIEND_CHANGED = 0x10000089;

struct FriendEntry {
    uint32_t id;        // unique while the program runs
    uint32_t category;  // 1..4
    uint32_t status;    // below FRIEND_STATUSES, or 4
    uint8_t key[FRIEND_KEY_BYTES];
    wchar_t alias[FRIEND_NAME_CHARS];
    wchar_t characterName[FRIEND_NAME_CHARS];
    uint32_t mapId;  // 0 none
};
struct FriendChangeNote {
    const FriendEntry* entry;  // its new state
    uint32_t oldStatus;
    uint32_t status;
};
struct FriendRenameNote {
    wchar_t name[FRIEND_NAME_CHARS];
    uint32_t error;  // 0 done
};

inline bool FriendIsOnline(uint32_t status) {
    return status != 0 && status != 4;
}

void FriendStartup();   // on the event context the network client posts to
void FriendShutdown();
void FriendTableClear();  // at login: every entry goes, nothing is broadcast

// characterName may be null (the alias is the name asked for).
void FriendAdd(const wchar_t characterName[], const wchar_t alias[], unsigned category);
void FriendRemove(uint32_t entryId);
void FriendMove(uint32_t entryId, unsigned category);
void FriendSetAlias(uint32_t entryId, const wchar_t alias[]);
void FriendSetMyStatus(unsigned status);
unsigned FriendGetMyStatus();

const FriendEntry* FriendGet(uint32_t entryId);
unsigned FriendGetCategoryCount(unsigned category);
// By character name or alias, letter case aside.
const FriendEntry* FriendFindByName(const wchar_t name[]);
const FriendEntry* FriendFindByUser(const uint8_t key[FRIEND_KEY_BYTES]);
// The entries in key order: the cursor starts at 0; null at the end.
const FriendEntry* FriendFindByKey(unsigned* cursor);

// The network client's posted results (codes 38, 39 and 44), as the event
// handler passes them; exposed for the tests that feed them.
void FriendOnPosted(unsigned code, const void* data, unsigned bytes);
