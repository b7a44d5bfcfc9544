// The friend table and its requests. The service's categories change only
// when the service says so (its notices); the local ones change at once.
// Names from the service are checked before they enter the table.
#include "qm/friend/friend.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/comm/commcli.h"
#include "qm/friend/friendint.h"
#include "qm/net/cli/netcliapi.h"

namespace {

// Keeps one table of entries, sorted by key, and turns calls from the game into either an
// immediate change or a request to the service. Requests for the service's categories leave its
// entries as they are; the answers arrive as posted events, pass size checks in OnEvent and
// FriendOnPosted, and there change the table. Listeners hear of additions, changes and removals by
// broadcast, after the table has changed. Pointers to entries point into a vector, so they hold
// only until the next insertion or removal.
const unsigned TEXT_FRIEND_ERROR = 499;  // "%str1%: the friends list refused the request (error %num1%)."

struct Table {
    // Insert keeps the order, and the key of an entry in the table is never rewritten, so updates
    // in place cannot break it.
    std::vector<FriendEntry> entries;  // in key order
    // Starts at 1 and rises with each new entry, local or from the service.
    uint32_t nextId = 1;
    unsigned myStatus = 1;
    bool started = false;
    // Set only if the event handler was registered, so that shutdown does not unregister one that
    // never was.
    bool handler = false;
};
Table s_table;

// Decides the route of a request: true means the table is changed here, false means the service is
// asked. It also keeps notices from writing into the local lists.
bool IsLocal(unsigned category) {
    return category == 3 || category == 4;
}

// Local entries have no key from the service: theirs is their id, marked.
void LocalKey(uint32_t id, uint8_t key[FRIEND_KEY_BYTES]) {
    memset(key, 0, FRIEND_KEY_BYTES);
    // Id 5 becomes ff 05 00 00 00 followed by eleven zeros. The id is stored low byte first, so
    // among local entries id 256 sorts before id 1.
    key[0] = 0xff;
    memcpy(key + 1, &id, sizeof(id));
}

FriendEntry* Find(uint32_t id) {
    for (FriendEntry& e : s_table.entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

FriendEntry* FindKey(const uint8_t key[FRIEND_KEY_BYTES]) {
    for (FriendEntry& e : s_table.entries)
        if (!memcmp(e.key, key, FRIEND_KEY_BYTES))
            return &e;
    return nullptr;
}

// Inserts before the first entry whose key is not smaller. This may move the whole vector, so
// pointers taken earlier are no longer valid; the returned one is.
FriendEntry* Insert(const FriendEntry& entry) {
    auto at = s_table.entries.begin();
    while (at != s_table.entries.end() && memcmp(at->key, entry.key, FRIEND_KEY_BYTES) < 0)
        ++at;
    return &*s_table.entries.insert(at, entry);
}

void BroadcastAdded(const FriendEntry& entry) {
    // Listeners get a copy, because the argument may lie in the table, and a listener that adds or
    // removes entries would move it during the broadcast.
    FriendEntry copy = entry;
    FrameBroadcast(UI_MSG_FRIEND_ADDED, &copy, sizeof(copy));
}

// The entry already has its new state. If only the category or alias changed, the caller passes
// the current status as the old one and both are equal.
void BroadcastChanged(const FriendEntry& entry, uint32_t oldStatus) {
    FriendEntry copy = entry;
    FriendChangeNote note = {&copy, oldStatus, entry.status};
    FrameBroadcast(UI_MSG_FRIEND_CHANGED, &note, sizeof(note));
}

// The id is taken by value, since callers pass the id field of the very entry that is erased here.
void EraseAndBroadcast(uint32_t id) {
    for (auto it = s_table.entries.begin(); it != s_table.entries.end(); ++it)
        if (it->id == id) {
            // Erased before the broadcast, so a listener that looks up the id finds nothing. The
            // iterator is invalid from here on, hence the return.
            s_table.entries.erase(it);
            FrameBroadcast(UI_MSG_FRIEND_REMOVED, (void*)(uintptr_t)id, 0);
            return;
        }
}

// Reports in two ways: a text in the chat with name and error number, and a broadcast without
// payload for the windows.
void Failed(const wchar_t name[], uint32_t error) {
    LogPrintf(LOG_INFO, "Friend: a request refused (error %u)", error);
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, name}, {TEXT_PARAM_NUM1, error}, {}};
    CommCliPostText(COMM_TYPE_NOTICE, TextEncodeParams(TEXT_FRIEND_ERROR, params));
    FrameBroadcast(UI_MSG_FRIEND_FAILED, nullptr, 0);
}

void OnEvent(const EventHdr* hdr, const void* data) {
    // This check must come first: without it the subtraction below could wrap round to a huge
    // number and let any length pass.
    if (hdr->bytes < sizeof(EventPostedData))
        return;
    EventPostedData posted;
    // Copied out and not cast, so the event data needs no particular alignment.
    memcpy(&posted, data, sizeof(posted));
    if (posted.bytes > hdr->bytes - sizeof(EventPostedData))
        return;
    FriendOnPosted(posted.code, (const uint8_t*)data + sizeof(posted), posted.bytes);
}

void SendRequest(const FriendEntry* entry, const wchar_t characterName[], const wchar_t alias[], unsigned operation) {
    // A service entry is named by its key. A local entry's key was made up here and means nothing
    // to the service, so that one is asked for by character name.
    if (entry && !IsLocal(entry->category))
        NetCliFriendAddById(entry->key, alias, operation);
    else
        NetCliFriendAdd(characterName, alias, operation);
}

}  // namespace

bool FriendNameIsValid(const wchar_t name[], unsigned chars) {
    // wcsnlen gives chars when no terminator is found, so the last comparison refuses an
    // unterminated field. In a field of 20, 19 letters pass; 20 letters without an end give 20 and
    // fail.
    const size_t length = wcsnlen(name, chars);
    return length > 0 && length < FRIEND_NAME_CHARS && length < chars;
}

bool FriendUnpackNotice(uint32_t value, unsigned* category, unsigned* status) {
    *status = value & 0xff;
    *category = (value >> 8) & 0xff;
    // 0x0102 is category 1 with status 2 and passes; 0x0301 names a local category and 0x10102 has
    // a bit above the sixteenth, so both fail. The outputs are written even then and must not be
    // used.
    return *status <= FRIEND_STATUSES && *category < FRIEND_CATEGORIES && !IsLocal(*category) && !(value >> 16);
}

void FriendStartup() {
    ASSERT_TEXT(!s_table.started, "!s_friendStarted");
    s_table.started = true;
    s_table.myStatus = 1;
    // Without an active event context no handler is registered, and results get in only through
    // direct calls of FriendOnPosted.
    if (EventContextGetActive()) {
        EventRegisterHandler(EVENT_POSTED, OnEvent, 0);
        s_table.handler = true;
    }
}

void FriendShutdown() {
    if (!s_table.started)
        return;
    if (s_table.handler && EventContextGetActive())
        EventUnregisterHandler(EVENT_POSTED, OnEvent);
    // Also clears started, after which FriendOnPosted ignores what still arrives.
    s_table = Table{};
}

// The id counter runs on, so an id kept from before the clear finds nothing and cannot hit a new
// entry.
void FriendTableClear() {
    s_table.entries.clear();
}

void FriendAdd(const wchar_t characterName[], const wchar_t alias[], unsigned category) {
    ASSERT_TEXT(alias, "alias");
    ASSERT_TEXT(category && category < FRIEND_CATEGORIES, "category < FRIEND_CATEGORIES");
    const wchar_t* name = characterName && characterName[0] ? characterName : alias;
    // The bound of (unsigned)-1 stands for no field size, so both strings must be terminated. The
    // check runs before either branch, so local and service names obey the same limit of 19
    // characters.
    if (!FriendNameIsValid(name, (unsigned)-1) || !FriendNameIsValid(alias, (unsigned)-1)) {
        LogPrintf(LOG_WARNING, "Friend: a name of no or too many characters is not asked for");
        return Failed(alias, 0);
    }
    if (!IsLocal(category)) {
        LogPrintf(LOG_INFO, "Friend: add to category %u", category);
        // The table stays as it is; the entry appears when the service's notice arrives.
        return NetCliFriendAdd(name, alias, category);
    }
    FriendEntry entry = {};
    entry.id = s_table.nextId++;
    entry.category = category;
    LocalKey(entry.id, entry.key);
    StrCopy(entry.alias, alias, FRIEND_NAME_CHARS);
    StrCopy(entry.characterName, name, FRIEND_NAME_CHARS);
    BroadcastAdded(*Insert(entry));
}

void FriendRemove(uint32_t entryId) {
    const FriendEntry* entry = Find(entryId);
    if (!entry)
        return;
    // A local entry goes at once. One of the service's stays until a notice with category 0 comes
    // back for its key.
    if (IsLocal(entry->category))
        return EraseAndBroadcast(entryId);
    LogPrintf(LOG_INFO, "Friend: remove from category %u", entry->category);
    NetCliFriendAddById(entry->key, entry->alias, FRIEND_CATEGORY_NONE);
}

void FriendMove(uint32_t entryId, unsigned category) {
    ASSERT_TEXT(category && category < FRIEND_CATEGORIES, "category < FRIEND_CATEGORIES");
    FriendEntry* entry = Find(entryId);
    if (!entry || entry->category == category)
        return;
    // Between the two local lists only the category changes; id, key and place in the table stay.
    if (IsLocal(category) && IsLocal(entry->category)) {
        entry->category = category;
        return BroadcastChanged(*entry, entry->status);
    }
    if (IsLocal(category)) {
        // Out of the service's list and into a local one.
        const FriendEntry old = *entry;
        // The copy is needed because FriendAdd inserts into the table, which may move the entry
        // whose names are being passed.
        NetCliFriendAddById(old.key, old.alias, FRIEND_CATEGORY_NONE);
        return FriendAdd(old.characterName, old.alias, category);
    }
    LogPrintf(LOG_INFO, "Friend: move to category %u", category);
    const FriendEntry old = *entry;
    SendRequest(&old, old.characterName, old.alias, category);
    if (IsLocal(old.category))
        EraseAndBroadcast(old.id);  // the service's notice brings it back in its new list
}

void FriendSetAlias(uint32_t entryId, const wchar_t alias[]) {
    ASSERT_TEXT(alias, "alias");
    FriendEntry* entry = Find(entryId);
    if (!entry)
        return;
    FriendRenameNote note = {};
    // Filled in before the check, so a refusal also tells listeners which name it was about.
    StrCopy(note.name, alias, FRIEND_NAME_CHARS);
    if (!FriendNameIsValid(alias, (unsigned)-1)) {
        note.error = 1;
        return FrameBroadcast(UI_MSG_FRIEND_RENAMED, &note, sizeof(note));
    }
    // Nothing is broadcast yet: the service's answer reaches FriendOnPosted, which changes the
    // alias and sends the rename note.
    if (!IsLocal(entry->category))
        return NetCliFriendSetAlias(entry->key, alias);
    StrCopy(entry->alias, alias, FRIEND_NAME_CHARS);
    BroadcastChanged(*entry, entry->status);
    FrameBroadcast(UI_MSG_FRIEND_RENAMED, &note, sizeof(note));
}

void FriendSetMyStatus(unsigned status) {
    ASSERT_TEXT(status < FRIEND_STATUSES, "status < FRIEND_STATUSES");
    s_table.myStatus = status;
    NetCliSetOnlineStatus(status);
}

unsigned FriendGetMyStatus() {
    return s_table.myStatus;
}

const FriendEntry* FriendGet(uint32_t entryId) {
    return Find(entryId);
}

unsigned FriendGetCategoryCount(unsigned category) {
    unsigned count = 0;
    for (const FriendEntry& e : s_table.entries)
        count += e.category == category;
    return count;
}

// Entries are tried in key order and the first whose character name or alias matches wins.
const FriendEntry* FriendFindByName(const wchar_t name[]) {
    ASSERT_TEXT(name, "name");
    for (const FriendEntry& e : s_table.entries)
        if (!StrCmpI(e.characterName, name) || !StrCmpI(e.alias, name))
            return &e;
    return nullptr;
}

const FriendEntry* FriendFindByUser(const uint8_t key[FRIEND_KEY_BYTES]) {
    ASSERT_TEXT(key, "key");
    return FindKey(key);
}

// The cursor is a plain index into the table. An insertion or removal during the walk shifts the
// entries behind it, so one could be skipped or returned twice.
const FriendEntry* FriendFindByKey(unsigned* cursor) {
    ASSERT_TEXT(cursor, "cursor");
    if (*cursor >= s_table.entries.size())
        return nullptr;
    return &s_table.entries[(*cursor)++];
}

void FriendOnNotice(const NetCliFriendNotice& notice) {
    unsigned category = 0, status = 0;
    if (!FriendUnpackNotice(notice.value, &category, &status)) {
        LogPrintf(LOG_WARNING, "Friend: a notice of category or status out of range (0x%x) dropped", notice.value);
        return;
    }
    if (!FriendNameIsValid(notice.name1, NETCLI_NAME_CHARS) ||
        (notice.name2[0] && !FriendNameIsValid(notice.name2, NETCLI_NAME_CHARS))) {
        LogPrintf(LOG_WARNING, "Friend: a notice without a name of 1 to 19 characters dropped");
        return;
    }
    FriendEntry* entry = FindKey(notice.guid);
    if (category == FRIEND_CATEGORY_NONE) {
        if (entry)
            EraseAndBroadcast(entry->id);
        return;
    }
    // An empty second name means no alias was given, and the character name serves as both.
    const wchar_t* alias = notice.name2[0] ? notice.name2 : notice.name1;
    // A service that keeps naming new people fills a list to its size, no further.
    const unsigned most = category == FRIEND_CATEGORY_IGNORED ? FRIEND_MAX_IGNORED : FRIEND_MAX_FRIENDS;
    // With 100 friends in the list, a notice for an unknown key in category 1 finds 100 >= 100 and
    // is dropped. An entry already in the table is still updated.
    if (!entry && FriendGetCategoryCount(category) >= most) {
        LogPrintf(LOG_WARNING, "Friend: a notice of a new entry past the list's %u dropped", most);
        return;
    }
    if (!entry) {
        // A name the local lists hold now lives in the service's list.
        if (const FriendEntry* local = FriendFindByName(notice.name1))
            if (IsLocal(local->category))
                EraseAndBroadcast(local->id);
        FriendEntry fresh = {};
        fresh.id = s_table.nextId++;
        fresh.category = category;
        fresh.status = status;
        memcpy(fresh.key, notice.guid, FRIEND_KEY_BYTES);
        StrCopy(fresh.alias, alias, FRIEND_NAME_CHARS);
        StrCopy(fresh.characterName, notice.name1, FRIEND_NAME_CHARS);
        return BroadcastAdded(*Insert(fresh));
    }
    // Read before the overwrite below, as listeners compare it with the new status.
    const uint32_t oldStatus = entry->status;
    entry->category = category;
    entry->status = status;
    StrCopy(entry->alias, alias, FRIEND_NAME_CHARS);
    StrCopy(entry->characterName, notice.name1, FRIEND_NAME_CHARS);
    BroadcastChanged(*entry, oldStatus);
}

void FriendOnPosted(unsigned code, const void* data, unsigned bytes) {
    if (!s_table.started)
        return;
    // Data shorter than its structure is ignored, whichever code it carries; longer data is
    // accepted and the rest unread.
    if (code == NETCLI_RESULT_FRIEND_NOTICE && bytes >= sizeof(NetCliFriendNotice)) {
        NetCliFriendNotice notice;
        memcpy(&notice, data, sizeof(notice));
        FriendOnNotice(notice);
    } else if (code == NETCLI_RESULT_FRIEND && bytes >= sizeof(NetCliFriendResult)) {
        NetCliFriendResult result;
        memcpy(&result, data, sizeof(result));
        // Ends the name by force, because Failed passes it on as a terminated string.
        result.friendName[FRIEND_NAME_CHARS - 1] = 0;
        if (result.error)
            Failed(result.friendName, result.error);
    } else if (code == NETCLI_RESULT_FRIEND_ALIAS && bytes >= sizeof(NetCliAliasResult)) {
        NetCliAliasResult result;
        memcpy(&result, data, sizeof(result));
        FriendRenameNote note = {};
        StrCopy(note.name, result.name, FRIEND_NAME_CHARS);
        note.error = result.error;
        FriendEntry* entry = FindKey(result.guid);
        // The table changes only on success, for a known key and a usable name. The rename note
        // below goes out in any case, so whoever asked learns of a refusal too.
        if (!result.error && entry && FriendNameIsValid(note.name, FRIEND_NAME_CHARS)) {
            StrCopy(entry->alias, note.name, FRIEND_NAME_CHARS);
            BroadcastChanged(*entry, entry->status);
        }
        FrameBroadcast(UI_MSG_FRIEND_RENAMED, &note, sizeof(note));
    }
}
