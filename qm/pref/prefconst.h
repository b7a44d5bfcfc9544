// The preference catalogue: the constant description of every preference the
// store holds, one row per preference of each kind, indexed as the store is.
// A row gives the profile key name (local rows), the blob key that names the
// preference inside the account and character blobs, the storage location,
// the default and the procedures that check or translate values. The index
// to key assignment is part of the blob format.
#pragma once

#include <cstdint>

enum EPrefLocation : unsigned {
    PREF_LOCATION_ACCT,   // the account blob, kept by the authentication service
    PREF_LOCATION_CHAR,   // the character blob, kept by the game service
    PREF_LOCATION_LOCAL,  // the "Prefs" section of the profile in archive file 3
    PREF_LOCATION_COUNT,
};

const unsigned PREF_ENUMS = 8;
const unsigned PREF_FLAGS = 93;
const unsigned PREF_STRINGS = 3;
const unsigned PREF_VALUES = 41;
const unsigned PREF_WINDOWS = 102;

// Where a row's default comes from.
enum EPrefDefault : uint8_t {
    PREF_DEFAULT_FIXED,     // the row's default value
    PREF_DEFAULT_NONE,      // none: 0 at start, kept through resets
    PREF_DEFAULT_DEVICE,    // proposed by the graphics device
    PREF_DEFAULT_LANGUAGE,  // the user's system language
    PREF_DEFAULT_MAPPED,    // the first pair of the row's mapping table
};

// Every volume starts here, in percent: the sound system's own start and reset
// level (0.8) and the volume preferences' default are one number.
const unsigned PREF_VOLUME_DEFAULT = 80;

struct PrefEnumInfo {
    const wchar_t* name;
    unsigned tableCount;
    const int* table;  // the values the positions stand for
    unsigned key;
    unsigned location;
    EPrefDefault defaultKind;
    int defaultValue;  // a value of the table
};

struct PrefFlagInfo {
    const wchar_t* name;  // null for rows kept in blobs only
    unsigned key;
    unsigned location;
    EPrefDefault defaultKind;
    unsigned defaultValue;
};

// Strings pass through a row's filter, if any, before they are stored; the
// result is the text to store (text itself or scratch).
using FPrefStringFilter = const wchar_t* (*)(const wchar_t text[], unsigned chars, wchar_t scratch[]);
const unsigned PREF_STRING_CASE_SENSITIVE = 0x1;

struct PrefStringInfo {
    const wchar_t* name;
    unsigned flags;
    FPrefStringFilter filter;
    unsigned key;
    unsigned location;
    EPrefDefault defaultKind;  // fixed: empty
};

// A value as the store holds it and its stored form in blobs and the file.
struct PrefValuePair {
    unsigned value;
    unsigned stored;
};
using FPrefClamp = unsigned (*)(unsigned pref, unsigned value);
using FPrefGetMapping = void (*)(unsigned pref, const PrefValuePair** table, unsigned* count);
// PrefSetValue refuses a value that the clamp procedure would change.
const unsigned PREF_VALUE_CHECK_ON_SET = 0x1;

struct PrefValueInfo {
    const wchar_t* name;
    unsigned flags;
    unsigned key;
    unsigned location;
    FPrefClamp clampProc;
    FPrefGetMapping getMappingProc;
    unsigned minimum;  // the range of PrefClampValue
    unsigned maximum;
    EPrefDefault defaultKind;
    unsigned defaultValue;
};

const unsigned PREF_WINDOW_VISIBLE_BY_DEFAULT = 0x1;

struct PrefWindowInfo {
    unsigned key;
    unsigned location;
    unsigned flags;
};

const PrefEnumInfo& PrefConstGetEnumInfo(unsigned pref);
const PrefFlagInfo& PrefConstGetFlagInfo(unsigned pref);
const PrefStringInfo& PrefConstGetStringInfo(unsigned pref);
const PrefValueInfo& PrefConstGetValueInfo(unsigned pref);
const PrefWindowInfo& PrefConstGetWindowInfo(unsigned pref);

// The first row with the blob key, in index order; null when no row has it.
const PrefFlagInfo* PrefConstFindFlagByKey(unsigned key, unsigned* pref);
const PrefValueInfo* PrefConstFindValueByKey(unsigned key, unsigned* pref);
const PrefWindowInfo* PrefConstFindWindowByKey(unsigned key, unsigned* pref);

// The next row of the location at or after *pref, which receives its index;
// null when none is left. Step *pref by one after each row:
//     for (unsigned i = 0; const PrefFlagInfo* row = PrefConstNextFlag(location, &i); ++i)
const PrefEnumInfo* PrefConstNextEnum(unsigned location, unsigned* pref);
const PrefFlagInfo* PrefConstNextFlag(unsigned location, unsigned* pref);
const PrefStringInfo* PrefConstNextString(unsigned location, unsigned* pref);
const PrefValueInfo* PrefConstNextValue(unsigned location, unsigned* pref);
const PrefWindowInfo* PrefConstNextWindow(unsigned location, unsigned* pref);

// Clamp procedures. A fixed range: a value outside it (compared unsigned)
// gives the minimum, not the nearer bound.
unsigned PrefClampValue(unsigned pref, unsigned value);
// The text language: 0-10 and 17 stay, others become the system language;
// then Simplified Chinese (7) becomes English.
unsigned PrefClampLanguage(unsigned pref, unsigned value);
// The voice-over language: one with voice-over stays, others become the
// system language's voice-over language.
unsigned PrefClampAudioLanguage(unsigned pref, unsigned value);

// The mapping procedure of the mapped rows; other rows get a null table and 0.
void PrefConstGetValueMapping(unsigned pref, const PrefValuePair** table, unsigned* count);
