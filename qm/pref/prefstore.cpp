// The store's enumerated, flag, string, value and key-binding preferences,
// its life cycle and the blobs arriving from the services.
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "qm/const/constkey.h"
#include "qm/param/param.h"
#include "qm/pref/prefint.h"

// The key table is copied whole from the default bindings and handed whole to the frame system, so
// the three counts must agree or a copy would run past a table.
static_assert(PREF_KEYS == KEYS && PREF_KEYS == CONST_KEY_BINDINGS);

namespace {

// A mapped value whose stored form differs from it.
struct StoredValue {
    unsigned key;  // the row's blob key
    unsigned stored;
};

bool s_initialized;
unsigned s_flags[PREF_FLAGS];
unsigned s_enums[PREF_ENUMS];  // positions in the value tables
unsigned s_values[PREF_VALUES];
wchar_t s_strings[PREF_STRINGS][PREF_STRING_CHARS];
unsigned s_keys[PREF_KEYS];
// An entry exists just while a mapped row's stored form differs from its value; a missing entry
// means the two are equal.
TSortArray<StoredValue> s_storedValues;

void AssertEnum(unsigned pref) {
    PrefAssertInitialized();
    ASSERT_TEXT(pref < PREF_ENUMS, "pref < PREF_ENUMS");
}

void AssertFlag(unsigned pref) {
    PrefAssertInitialized();
    ASSERT_TEXT(pref < PREF_FLAGS, "pref < PREF_FLAGS");
}

void AssertString(unsigned pref) {
    PrefAssertInitialized();
    ASSERT_TEXT(pref < PREF_STRINGS, "pref < PREF_STRINGS");
}

void AssertValue(unsigned pref) {
    PrefAssertInitialized();
    ASSERT_TEXT(pref < PREF_VALUES, "pref < PREF_VALUES");
}

// The mapping table of a mapped row, which must not be empty.
void GetMapping(const PrefValueInfo& info, unsigned pref, const PrefValuePair** table, unsigned* count) {
    ASSERT_TEXT(info.getMappingProc, "info.getMappingProc");
    info.getMappingProc(pref, table, count);
    ASSERT_TEXT(*table, "mappingPtr");
    ASSERT_TEXT(*count, "tableSize");
}

void AssertBlobData(unsigned bytes, const void* data) {
    // Bytes without a pointer would be read from nowhere.
    ASSERT_TEXT(data || !bytes, "data || !bytes");
}

}  // namespace

void PrefAssertInitialized() {
    ASSERT(s_initialized);
}

// The datum depends on the message: the table position for an enumerated preference, the new word
// for a flag, the clamped value for a value.
void PrefBroadcast(unsigned msgId, unsigned pref, uintptr_t datum) {
    PrefMsg msg = {pref, datum};
    FrameBroadcast(msgId, &msg, sizeof(msg));
}

// Writes the arrays directly, so nothing is marked dirty or broadcast. Zero is also a position, so
// each enumerated preference then stands at the first item of its table.
void PrefStoreReset() {
    memset(s_flags, 0, sizeof(s_flags));
    memset(s_enums, 0, sizeof(s_enums));
    memset(s_values, 0, sizeof(s_values));
    memset(s_strings, 0, sizeof(s_strings));
    memset(s_keys, 0, sizeof(s_keys));
    s_storedValues.Clear();
}

// ---------------------------------------------------------------------------
// Life cycle

void PrefInit() {
    if (s_initialized)
        return;
    // Set before anything is loaded, because reading the local file calls public getters that
    // assert it.
    s_initialized = true;
    PrefStoreReset();
    PrefFlushReset();
    PrefSetWindowDefaults();
    PrefSetAccountDefaults();
    PrefSetCharacterDefaults();
    PrefSetLocalDefaults();
    // The local file comes after the defaults, since the reader passes the current value as the
    // fallback for each key the file lacks.
    if (!ParamGetFlag(PARAM_FLAG_PREFRESETLOCAL))
        PrefLocalLoad();
}

void PrefShutdown() {
    if (!s_initialized)
        return;
    // Pending changes must be written before the reset clears them, and the store must still count
    // as initialised, because saving the local file goes through the asserting getters.
    PrefFlushAll();
    PrefStoreReset();
    PrefFlushReset();
    s_initialized = false;
}

void PrefResetAll() {
    PrefAssertInitialized();
    // Cancelling first drops account and character changes still waiting for their timers. The
    // local preferences keep their values and any pending flush.
    PrefFlushCancel(PREF_LOCATION_ACCT);
    PrefFlushCancel(PREF_LOCATION_CHAR);
    PrefSetWindowDefaults();
    PrefSetAccountDefaults();
    PrefSetCharacterDefaults();
}

void PrefSetAccountData(unsigned bytes, const void* data) {
    PrefAssertInitialized();
    AssertBlobData(bytes, data);
    PrefDataRead(PREF_LOCATION_ACCT, bytes, data);
    // Handed over even when the blob brought no new bindings, a case in which PrefSetKeysInternal
    // returns before its own call.
    FrameSetKeyRemapTable(PREF_KEYS, s_keys);
}

void PrefSetCharacterData(unsigned bytes, const void* data) {
    PrefAssertInitialized();
    AssertBlobData(bytes, data);
    // A new character's minions start hidden.
    PrefHideWindowInternal(93);
    PrefDataRead(PREF_LOCATION_CHAR, bytes, data);
}

// ---------------------------------------------------------------------------
// Enumerated preferences

int PrefGetEnum(unsigned pref) {
    AssertEnum(pref);
    return PrefConstGetEnumInfo(pref).table[s_enums[pref]];
}

unsigned PrefGetEnumIndex(unsigned pref) {
    AssertEnum(pref);
    return s_enums[pref];
}

void PrefSetEnum(unsigned pref, int value) {
    AssertEnum(pref);
    PrefSetEnumInternal(pref, value, true);
}

void PrefSetEnumInternal(unsigned pref, int value, bool markDirty) {
    const PrefEnumInfo& info = PrefConstGetEnumInfo(pref);
    ASSERT_TEXT(info.tableCount, "tableCount");
    // A value that is not in the table falls back to position 0: with a table of 10, 20, 30, the
    // value 20 gives 1 and 25 gives 0.
    unsigned index = 0;
    while (index < info.tableCount && info.table[index] != value)
        ++index;
    PrefSetEnumIndex(pref, index < info.tableCount ? index : 0, markDirty);
}

void PrefSetEnumIndex(unsigned pref, unsigned index, bool markDirty) {
    const PrefEnumInfo& info = PrefConstGetEnumInfo(pref);
    // Positions from outside have to be checked before this call, as PrefLocalRead does.
    ASSERT(index < info.tableCount);
    // Setting the current position again costs no flush and no message.
    if (s_enums[pref] == index)
        return;
    s_enums[pref] = index;
    if (markDirty)
        PrefMarkDirty(info.location, PREF_VOLATILE);
    PrefBroadcast(PREF_MSG_ENUM_CHANGED, pref, index);
}

// ---------------------------------------------------------------------------
// Flags

unsigned PrefGetFlag(unsigned pref) {
    AssertFlag(pref);
    return s_flags[pref];
}

void PrefSetFlag(unsigned pref, unsigned word) {
    AssertFlag(pref);
    PrefSetFlagInternal(pref, word, true);
}

void PrefSetFlagInternal(unsigned pref, unsigned word, bool markDirty) {
    ASSERT_TEXT(pref < std::size(s_flags), "pref < arrsize(s_flags)");
    // Flags compare by truth, not by bits: with 1 stored, setting 4 changes nothing and the word
    // stays 1, while setting 4 over 0 stores 4.
    if (!word == !s_flags[pref])
        return;
    s_flags[pref] = word;
    if (markDirty)
        PrefMarkDirty(PrefConstGetFlagInfo(pref).location, PREF_VOLATILE);
    PrefBroadcast(PREF_MSG_FLAG_CHANGED, pref, word);
}

unsigned PrefGetFilterLevel() {
    PrefAssertInitialized();
    const unsigned territory = PrefGetAccountTerritory();
    // The territory overrides the player's flags, which stay stored but have no effect on the
    // level here.
    if (territory == 5 || territory == 6)
        return 3;
    if (s_flags[PREF_FLAG_FILTER_STRICT])
        return 2;
    return s_flags[PREF_FLAG_FILTER_OFF] ? 0 : 1;
}

void PrefSetFilterLevel(unsigned level) {
    PrefAssertInitialized();
    ASSERT(level <= 3);
    // Each flag marks and broadcasts for itself. Going from 0 to 2, strict is set first and
    // outranks off, so the level already reads 2 between the calls; going from 2 to 0 it reads 1
    // there. Levels 1 and 3 both clear the two flags, so 3 reads back only where the territory
    // gives it.
    PrefSetFlagInternal(PREF_FLAG_FILTER_STRICT, level == 2, true);
    PrefSetFlagInternal(PREF_FLAG_FILTER_OFF, level == 0, true);
}

// ---------------------------------------------------------------------------
// Strings

const wchar_t* PrefGetString(unsigned pref) {
    AssertString(pref);
    return s_strings[pref];
}

void PrefSetString(unsigned pref, const wchar_t text[]) {
    AssertString(pref);
    ASSERT_TEXT(text, "string");
    PrefSetStringInternal(pref, text, true);
}

void PrefSetStringInternal(unsigned pref, const wchar_t text[], bool markDirty) {
    const PrefStringInfo& info = PrefConstGetStringInfo(pref);
    ASSERT(text);
    // The filter's result may lie in this buffer, so it has to live until the text is copied into
    // cut.
    wchar_t scratch[PREF_STRING_CHARS];
    if (info.filter)
        text = info.filter(text, PREF_STRING_CHARS, scratch);
    // A blob counts a string's characters with its terminator in one byte.
    wchar_t cut[PREF_STRING_CHARS];
    // Cutting comes before the comparison; otherwise an overlong text would differ from its own
    // shortened copy each time it is set and mark the location dirty again.
    StrCopy(cut, text, info.location == PREF_LOCATION_LOCAL ? PREF_STRING_CHARS : PREF_BLOB_STRING_CHARS + 1);
    // Without the case-sensitive flag a change of case alone is ignored: "BOB" over "Bob" keeps
    // "Bob".
    const bool same = info.flags & PREF_STRING_CASE_SENSITIVE ? !StrCmp(cut, s_strings[pref])
                                                              : !StrCmpI(cut, s_strings[pref]);
    if (same)
        return;
    StrCopy(s_strings[pref], cut, PREF_STRING_CHARS);
    if (markDirty)
        PrefMarkDirty(info.location, PREF_VOLATILE);
}

// ---------------------------------------------------------------------------
// Values

unsigned PrefGetValue(unsigned pref) {
    AssertValue(pref);
    return s_values[pref];
}

void PrefSetValue(unsigned pref, unsigned value) {
    AssertValue(pref);
    const PrefValueInfo& info = PrefConstGetValueInfo(pref);
    if (info.flags & PREF_VALUE_CHECK_ON_SET) {
        ASSERT_TEXT(info.clampProc, "info.clampProc");
        // This check reports a caller's bad value; the clamping that takes effect happens in
        // PrefSetValueInternal.
        const unsigned clamped = info.clampProc(pref, value);
        if (clamped != value) {
            LogPrintf(LOG_ERROR, L"Pref: Client value out of range (pref: %u, value: %u, clamped: %u)", pref, value,
                      clamped);
            ASSERT_TEXT(clamped == value, "clampedValue == clientValue");
        }
    }
    PrefSetValueInternal(pref, value, true);
    // Sent even when the value did not change, and with what was really stored: 120 against a
    // clamp limit of 100 is announced as 100. The internal setter sends nothing, so loading the
    // local file raises no value messages.
    PrefBroadcast(PREF_MSG_VALUE_SET, pref, s_values[pref]);
}

void PrefSetValueInternal(unsigned pref, unsigned value, bool markDirty) {
    const PrefValueInfo& info = PrefConstGetValueInfo(pref);
    // Clamping precedes the comparison, so an out-of-range value that clamps to the current one
    // marks nothing dirty.
    if (info.clampProc)
        value = info.clampProc(pref, value);
    if (s_values[pref] == value)
        return;
    s_values[pref] = value;
    if (info.getMappingProc) {
        const PrefValuePair* table;
        unsigned count;
        GetMapping(info, pref, &table, &count);
        const PrefValuePair* pair = table;
        while (pair != table + count && pair->value != value)
            ++pair;
        // A mapped row's table must list every value its clamp procedure can let through.
        ASSERT_TEXT(pair != table + count, "mappingPtr != mappingTerm");
        unsigned at;
        // On a miss, at is the place where the new entry is inserted, which keeps the array sorted
        // by key.
        StoredValue* entry = s_storedValues.Find(info.key, &at);
        // Keeps the side table in step with the value. A pair of value 3 and stored 7 leaves an
        // entry of 7; moving on to a pair of 4 and 4 removes it again.
        if (pair->stored == value) {
            if (entry)
                s_storedValues.RemoveAt(at);
        } else {
            if (!entry)
                entry = s_storedValues.InsertKey(at, info.key);
            entry->stored = pair->stored;
        }
    }
    if (markDirty)
        PrefMarkDirty(info.location, PREF_VOLATILE);
}

unsigned PrefGetValueStored(unsigned pref) {
    const PrefValueInfo& info = PrefConstGetValueInfo(pref);
    if (info.getMappingProc) {
        unsigned at;
        if (const StoredValue* entry = s_storedValues.Find(info.key, &at))
            return entry->stored;
    }
    return s_values[pref];
}

// The reverse of the mapping. With pairs 1 stored as 5 and 2 stored as 9, a stored 9 gives 2,
// while an unknown 6 gives 1, the value of the first pair. When several pairs share a stored form,
// the first one wins.
void PrefSetValueStored(unsigned pref, unsigned stored, bool markDirty) {
    const PrefValueInfo& info = PrefConstGetValueInfo(pref);
    unsigned value = stored;
    if (info.getMappingProc) {
        const PrefValuePair* table;
        unsigned count;
        GetMapping(info, pref, &table, &count);
        value = table[0].value;
        for (unsigned i = 0; i < count; ++i) {
            if (table[i].stored == stored) {
                value = table[i].value;
                break;
            }
        }
    }
    PrefSetValueInternal(pref, value, markDirty);
}

void PrefSetValueMappedDefault(unsigned pref, bool markDirty) {
    const PrefValueInfo& info = PrefConstGetValueInfo(pref);
    const PrefValuePair* table;
    unsigned count;
    GetMapping(info, pref, &table, &count);
    // The first pair of the mapping table is the row's default, so the order of that table
    // matters.
    PrefSetValueInternal(pref, table[0].value, markDirty);
}

// ---------------------------------------------------------------------------
// Key bindings

const unsigned* PrefGetKeys() {
    PrefAssertInitialized();
    // Points at the live table of PREF_KEYS entries, so its contents change with later key
    // setters; a caller who needs the old bindings must copy them.
    return s_keys;
}

void PrefSetKeys(unsigned count, const unsigned table[]) {
    PrefAssertInitialized();
    PrefSetKeysInternal(count, table, true);
}

void PrefSetKeysInternal(unsigned count, const unsigned table[], bool markDirty) {
    // The comparison and the copy below take the size of s_keys, not count, so a shorter table
    // would be read past its end.
    ASSERT_TEXT(count == PREF_KEYS, "count == KEYS");
    ASSERT(table);
    if (!memcmp(s_keys, table, sizeof(s_keys)))
        return;
    memcpy(s_keys, table, sizeof(s_keys));
    // Key bindings have no row to name a location; they belong to the account.
    if (markDirty)
        PrefMarkDirty(PREF_LOCATION_ACCT, PREF_VOLATILE);
    FrameSetKeyRemapTable(PREF_KEYS, s_keys);
}

void PrefSetDefaultKeys() {
    // Copies without comparing and marks nothing dirty, so falling back to the defaults does not
    // by itself cause an account flush.
    memcpy(s_keys, ConstKeyGetDefaultBindings(), sizeof(s_keys));
    FrameSetKeyRemapTable(PREF_KEYS, s_keys);
}
