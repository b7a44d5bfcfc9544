// The catalogue's rows, their lookups and the clamp and mapping procedures.
#include "qm/pref/prefconst.h"

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/oslocale.h"
#include "qm/lang/lang.h"

namespace {

// As a row's maximum this leaves the range open at the top: no 32-bit unsigned value is greater,
// so the upper test in PrefClampValue cannot fail.
const unsigned ALL = 0xFFFFFFFF;

// Enumerated preferences: all local, stored as positions in their tables.
const int s_table3[] = {0, 1, 2};
const int s_table4[] = {0, 1, 2, 3};
const int s_table5[] = {0, 1, 2, 3, 4};
// The one table whose values differ from their positions: positions 0 to 3 stand for -1 to 2, so
// the UiScale row's default value 0 sits at position 1.
const int s_tableUiScale[] = {-1, 0, 1, 2};

// The table argument must be the array itself, since std::size takes the count from its type; a
// table that grows carries its new count into the row.
#define ENUM_ROW(name, table, key, kind, value) \
    {name, (unsigned)std::size(table), table, key, PREF_LOCATION_LOCAL, kind, value}

// A row's position is the preference's index, so inserting or moving a row renumbers the ones
// after it. The 0 in the PREF_DEFAULT_DEVICE rows is a filler: SetRowDefaults passes them over,
// and PrefSetLocalDefaults sets them from the graphics device's proposals.
const PrefEnumInfo s_enumInfo[] = {
    ENUM_ROW(L"CharSortOrder", s_table3, 7, PREF_DEFAULT_NONE, 0),
    ENUM_ROW(L"MultiSample", s_table5, 3, PREF_DEFAULT_FIXED, 0),
    ENUM_ROW(L"Reflections", s_table4, 0, PREF_DEFAULT_DEVICE, 0),
    ENUM_ROW(L"ShaderQuality", s_table4, 6, PREF_DEFAULT_FIXED, 3),
    ENUM_ROW(L"ShadowQuality", s_table5, 2, PREF_DEFAULT_DEVICE, 0),
    ENUM_ROW(L"TerrainQuality", s_table5, 1, PREF_DEFAULT_DEVICE, 0),
    ENUM_ROW(L"UiScale", s_tableUiScale, 5, PREF_DEFAULT_FIXED, 0),
    ENUM_ROW(L"FpsLimit", s_table4, 8, PREF_DEFAULT_FIXED, 0),
};
// The array takes its size from its rows, so a row added or dropped without changing PREF_ENUMS
// stops the build. Two rows swapped would still pass.
static_assert(std::size(s_enumInfo) == PREF_ENUMS);

#define ACCT(key, value) {nullptr, key, PREF_LOCATION_ACCT, PREF_DEFAULT_FIXED, value}
// The 0 only fills the field. SetRowDefaults skips PREF_DEFAULT_NONE, so setting the defaults
// again leaves such a flag as it was.
#define ACCT_KEPT(key) {nullptr, key, PREF_LOCATION_ACCT, PREF_DEFAULT_NONE, 0}
#define CHAR(key, value) {nullptr, key, PREF_LOCATION_CHAR, PREF_DEFAULT_FIXED, value}
#define LOCAL(name, key, value) {name, key, PREF_LOCATION_LOCAL, PREF_DEFAULT_FIXED, value}
#define LOCAL_KEPT(name, key) {name, key, PREF_LOCATION_LOCAL, PREF_DEFAULT_NONE, 0}

// Keys must be unique within this table across all locations, because the lookup by key ignores
// the location. Other kinds have their own key space: 7 is a key in the enumerated, flag, value
// and window tables alike. The highest key sets the mask size in the blob: account key 101 lies in
// word 3, so WriteFlags writes 16 bytes per mask, while character key 58 lies in word 1 and gives
// 8.
const PrefFlagInfo s_flagInfo[] = {
    ACCT(72, 0),
    ACCT(73, 0),
    ACCT(17, 0),  // text filter strict
    ACCT(16, 0),  // text filter off
    ACCT(31, 0),  // chat channels hidden: 0
    ACCT(35, 0),
    ACCT(18, 0),  // 6
    ACCT(19, 0),  // 9
    ACCT(20, 0),  // 3
    ACCT(21, 0),  // 1 and 11
    ACCT(22, 0),  // 12
    CHAR(36, 1),
    CHAR(58, 1),
    CHAR(10, 1),  // weapon sets 1-4
    CHAR(11, 1),
    CHAR(12, 1),
    CHAR(13, 1),
    ACCT_KEPT(48),
    ACCT(76, 1),
    LOCAL(L"LanguageAudioMatchText", 49, 1),
    LOCAL_KEPT(L"AutoHideUi", 40),
    ACCT(9, 1),
    ACCT(5, 0),
    ACCT(3, 1),
    ACCT(47, 1),
    ACCT_KEPT(38),
    ACCT_KEPT(37),
    ACCT_KEPT(63),
    ACCT_KEPT(64),
    ACCT_KEPT(65),
    ACCT_KEPT(66),
    ACCT_KEPT(67),
    ACCT_KEPT(68),
    ACCT_KEPT(69),
    ACCT_KEPT(70),
    ACCT_KEPT(71),
    ACCT(30, 0),
    ACCT(79, 0),
    ACCT(53, 0),  // party search categories 4, 0, 1, 2, 3
    ACCT(54, 0),
    ACCT(55, 0),
    ACCT(56, 0),
    ACCT(57, 0),
    ACCT(52, 0),
    {L"PostProcess", 1, PREF_LOCATION_LOCAL, PREF_DEFAULT_DEVICE, 0},
    LOCAL(L"EmailAddress", 15, 1),
    LOCAL(L"Windowed", 2, 1),
    ACCT(4, 1),
    CHAR(6, 1),
    CHAR(7, 0),
    ACCT(77, 1),
    ACCT(43, 0),
    ACCT(42, 0),
    ACCT(50, 0),
    LOCAL(L"SoundEax", 34, 0),
    LOCAL(L"SoundGlobalFocus", 39, 0),
    LOCAL(L"SoundHardware3d", 33, 0),
    ACCT(60, 1),
    ACCT(75, 1),
    ACCT(14, 1),
    ACCT(78, 0),
    ACCT(25, 1),
    ACCT(26, 1),
    ACCT(27, 1),
    ACCT(28, 1),
    LOCAL(L"VerticalSync", 29, 1),
    ACCT(8, 0),
    LOCAL(L"WarnOnUrlLaunchGeneric", 61, 1),
    LOCAL(L"WarnOnUrlLaunchWiki", 62, 1),
    ACCT_KEPT(41),
    ACCT(74, 1),
    LOCAL(L"MarketplaceDelistWarning", 80, 1),
    LOCAL(L"MarketplaceOverdraftWarning", 81, 1),
    LOCAL(L"SealedC0", 82, 1),
    LOCAL(L"SealedC1", 83, 1),
    LOCAL(L"SealedC2", 84, 1),
    LOCAL(L"SealedC3", 85, 1),
    LOCAL(L"SealedC4", 86, 1),
    LOCAL(L"SoundOptimizeStereo", 87, 0),
    ACCT(88, 1),
    LOCAL_KEPT(L"PortalAuth", 89),
    LOCAL_KEPT(L"DisablePortal", 90),
    LOCAL(L"PlayerResolution", 91, 0),
    LOCAL(L"WindowedFullscreen", 92, 0),
    LOCAL(L"NoLod", 93, 0),
    ACCT(94, 0),
    ACCT(95, 0),
    ACCT(96, 0),
    ACCT(97, 0),
    ACCT(98, 0),
    ACCT(99, 0),
    ACCT(100, 0),
    ACCT_KEPT(101),
};
static_assert(std::size(s_flagInfo) == PREF_FLAGS);

// WriteStrings puts neither key nor mask in the blob, just the texts in index order, so the order
// of the account rows is itself part of the format. SlotOrder is the one account row and no row is
// for the character, whose 's' section is therefore empty.
const PrefStringInfo s_stringInfo[] = {
    {L"Email", 0, nullptr, 0, PREF_LOCATION_LOCAL, PREF_DEFAULT_NONE},
    {L"SlotOrder", PREF_STRING_CASE_SENSITIVE, nullptr, 1, PREF_LOCATION_ACCT, PREF_DEFAULT_FIXED},
    {L"SecurityCharacterName", PREF_STRING_CASE_SENSITIVE, nullptr, 2, PREF_LOCATION_LOCAL, PREF_DEFAULT_NONE},
};
static_assert(std::size(s_stringInfo) == PREF_STRINGS);

// Mapping tables: {value, stored form}, the first pair the default.
const PrefValuePair s_mapPartySort[] = {{1, 0}, {0, 1}};
const PrefValuePair s_mapRarity[] = {{2, 2}, {0, 0}, {1, 1}};
// Value and stored form part ways from 3 on: 3 is stored as 7, and 4 to 7 as 3 to 6. The largest
// stored form, 7, needs 3 bits, so WriteValues gives it width code 0 and 4 bits.
const PrefValuePair s_mapSortMethod[] = {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};
const PrefValuePair s_mapViewMode[] = {{2, 2}, {0, 0}, {1, 1}};

struct Mapping {
    // The index in s_valueInfo, not the blob key: 16 is SkillListFilterRarity, whose key is 24.
    unsigned pref;
    const PrefValuePair* table;
    unsigned count;
};
#define MAPPING(pref, table) {pref, table, (unsigned)std::size(table)}
// These indexes are written by hand and must follow the ACCT_MAPPED rows. A row inserted at the
// head of s_valueInfo would turn 0, 16, 17 and 18 into 1, 17, 18 and 19, and the static_assert on
// the row count does not notice if they are left behind.
const Mapping s_mappings[] = {
    MAPPING(0, s_mapPartySort),
    MAPPING(16, s_mapRarity),
    MAPPING(17, s_mapSortMethod),
    MAPPING(18, s_mapViewMode),
};

const unsigned CHECK = PREF_VALUE_CHECK_ON_SET;
const FPrefGetMapping MAPPED = PrefConstGetValueMapping;

// Leaves the mapping procedure null; mapped rows go through ACCT_MAPPED instead.
#define VALUE(name, flags, key, location, clamp, minimum, maximum, kind, value) \
    {name, flags, key, location, clamp, nullptr, minimum, maximum, kind, value}
// A range of PrefClampValue; ALL accepts every value.
#define RANGE(name, flags, key, minimum, maximum, value) \
    VALUE(name, flags, key, PREF_LOCATION_LOCAL, PrefClampValue, minimum, maximum, PREF_DEFAULT_FIXED, value)
#define RANGE_KEPT(name, flags, key, minimum, maximum) \
    VALUE(name, flags, key, PREF_LOCATION_LOCAL, PrefClampValue, minimum, maximum, PREF_DEFAULT_NONE, 0)
// With CHECK, a volume of 150 is refused by PrefSetValue, because PrefClampValue would turn it
// into 0.
#define VOLUME(name, key) RANGE(name, CHECK, key, 0, 100, PREF_VOLUME_DEFAULT)
// No clamp procedure, so the bounds are there just to fill the row.
#define ACCT_VALUE(name, key, value) \
    VALUE(name, 0, key, PREF_LOCATION_ACCT, nullptr, 0, ALL, PREF_DEFAULT_FIXED, value)
// The default is not in the row: the final 0 is a filler, and the first pair of the table that
// MAPPED returns supplies it.
#define ACCT_MAPPED(name, key) {name, 0, key, PREF_LOCATION_ACCT, nullptr, MAPPED, 0, ALL, PREF_DEFAULT_MAPPED, 0}

// Names can repeat among account rows, as the District rows do; their keys tell them apart. Keys
// do not follow index order, which is why WriteValues first collects a mask and then walks it by
// key. The highest account key, 40, makes that mask two words, or 8 bytes; no row is for the
// character, so its mask has no bytes.
const PrefValueInfo s_valueInfo[] = {
    ACCT_MAPPED(L"AutoTournPartySort", 27),
    RANGE(L"ChatState", 0, 16, 0, ALL, 0),
    RANGE(L"ChatTab", 0, 14, 0, ALL, 0),
    // The last district visited (language, then territory), and the last one
    // that was not international; 18 and 7 stand for none.
    ACCT_VALUE(L"DistrictLastVisitedLanguage", 29, 18),
    ACCT_VALUE(L"DistrictLastVisitedLanguage", 30, 7),
    ACCT_VALUE(L"DistrictLastVisitedNonInternationalLanguage", 31, 18),
    ACCT_VALUE(L"DistrictLastVisitedNonInternationalLanguage", 32, 7),
    RANGE(L"FloaterScale", CHECK, 21, 0, 100, 50),
    RANGE(L"FullscreenGamma", 0, 15, 0, 0x38000, 0),
    RANGE(L"InventoryBag", CHECK, 12, 0, 5, 1),
    VALUE(L"Language", CHECK, 0, PREF_LOCATION_LOCAL, PrefClampLanguage, 0, ALL, PREF_DEFAULT_LANGUAGE, 0),
    VALUE(L"LanguageAudio", CHECK, 20, PREF_LOCATION_LOCAL, PrefClampAudioLanguage, 0, ALL, PREF_DEFAULT_LANGUAGE,
          0),
    RANGE_KEPT(L"LastDevice", CHECK, 13, 0, 0xFFFF),
    RANGE(L"Refresh", 0, 1, 0, ALL, 0),
    RANGE(L"ScreenSizeX", 0, 2, 640, ALL, 1024),
    RANGE(L"ScreenSizeY", 0, 3, 480, ALL, 768),
    ACCT_MAPPED(L"SkillListFilterRarity", 24),
    ACCT_MAPPED(L"SkillListSortMethod", 25),
    ACCT_MAPPED(L"SkillListViewMode", 26),
    RANGE(L"SoundQuality", CHECK, 17, 0, 4, 2),
    RANGE_KEPT(L"StorageBagPage", 0, 23, 0, 7),
    RANGE_KEPT(L"Territory", 0, 22, 0, 6),
    VALUE(L"TextureLod", 0, 4, PREF_LOCATION_LOCAL, PrefClampValue, 0, 2, PREF_DEFAULT_DEVICE, 0),
    RANGE(L"TexFilterMode", 0, 28, 0, ALL, 0),
    VOLUME(L"VolBackground", 9),
    VOLUME(L"VolDialog", 18),
    VOLUME(L"VolEffect", 10),
    VOLUME(L"VolMusic", 11),
    VOLUME(L"VolUi", 19),
    VALUE(L"Vote", 0, 33, PREF_LOCATION_ACCT, PrefClampValue, 0, ALL, PREF_DEFAULT_NONE, 0),
    RANGE(L"WindowPosX", 0, 5, 0, 0x7FFFFFFF, 0),
    RANGE(L"WindowPosY", 0, 6, 0, 0x7FFFFFFF, 0),
    RANGE(L"WindowSizeX", 0, 7, 20, ALL, 1024),
    RANGE(L"WindowSizeY", 0, 8, 20, ALL, 768),
    RANGE(L"SealedSeed", 0, 34, 0, ALL, 0),
    RANGE(L"SealedCount", 0, 35, 0, ALL, 0),
    RANGE(L"CameraFov", 0, 36, 50, 100, 75),
    RANGE(L"CameraRotationSpeed", 0, 37, 25, 175, 100),
    RANGE(L"ScreenBorderless", 0, 38, 0, ALL, 2),
    RANGE(L"VolMaster", CHECK, 39, 0, ALL, 100),
    VALUE(L"ClockMode", CHECK, 40, PREF_LOCATION_ACCT, PrefClampValue, 0, 2, PREF_DEFAULT_FIXED, 0),
};
static_assert(std::size(s_valueInfo) == PREF_VALUES);

// Windows 0-34 are the HUD's, 51 on the game view's floating dialogs.
#define SHOWN(key) {key, PREF_LOCATION_ACCT, PREF_WINDOW_VISIBLE_BY_DEFAULT}
#define HIDDEN(key) {key, PREF_LOCATION_ACCT, 0}

// Key 66, being local, enters neither blob, since WriteWindows walks the rows of one blob's
// location. Key 94 is the sole character row; when that window is written, its bit falls in word 2
// and the mask takes 12 bytes.
const PrefWindowInfo s_windowInfo[] = {
    SHOWN(49),  SHOWN(50),  SHOWN(55),  SHOWN(44),  SHOWN(3),   SHOWN(58),  SHOWN(103), SHOWN(0),   SHOWN(77),
    SHOWN(78),  SHOWN(7),   SHOWN(82),  SHOWN(5),   SHOWN(48),  SHOWN(56),  SHOWN(76),  SHOWN(54),  SHOWN(53),
    SHOWN(57),  SHOWN(59),  SHOWN(10),  SHOWN(6),   SHOWN(60),  SHOWN(4),   SHOWN(45),  SHOWN(61),  SHOWN(29),
    SHOWN(62),  SHOWN(11),  SHOWN(13),  SHOWN(12),  SHOWN(8),   SHOWN(63),  SHOWN(9),   SHOWN(1),   SHOWN(14),
    SHOWN(15),  SHOWN(28),  SHOWN(18),  SHOWN(19),  SHOWN(20),  SHOWN(90),  SHOWN(21),  SHOWN(22),  SHOWN(23),
    SHOWN(47),  SHOWN(24),  SHOWN(25),  SHOWN(80),  SHOWN(26),  SHOWN(27),  HIDDEN(68), HIDDEN(69), HIDDEN(70),
    HIDDEN(31), HIDDEN(17), HIDDEN(39), HIDDEN(81), HIDDEN(32), HIDDEN(33), HIDDEN(93), HIDDEN(89), HIDDEN(34),
    HIDDEN(42), HIDDEN(35), HIDDEN(46), HIDDEN(36), HIDDEN(91), HIDDEN(51), HIDDEN(65),
    {66, PREF_LOCATION_LOCAL, 0},  // lasts until the program ends: windows are not in the local file
    HIDDEN(85), HIDDEN(30), HIDDEN(16), HIDDEN(84), HIDDEN(86), HIDDEN(87), HIDDEN(88), HIDDEN(79), HIDDEN(37),
    HIDDEN(64), HIDDEN(38), HIDDEN(92), HIDDEN(52), HIDDEN(83), HIDDEN(71), HIDDEN(72), HIDDEN(73), HIDDEN(74),
    HIDDEN(75), HIDDEN(40), HIDDEN(67), HIDDEN(43),
    {94, PREF_LOCATION_CHAR, 0},  // the party's minions
    HIDDEN(95), HIDDEN(96), HIDDEN(97), HIDDEN(98), HIDDEN(99), HIDDEN(100), HIDDEN(101), HIDDEN(102),
};
static_assert(std::size(s_windowInfo) == PREF_WINDOWS);

// N is deduced from the array, so the bound follows the table. The caller passes the assertion
// text so that a failure names its own table rather than this template's parameter.
template <class Row, unsigned N>
const Row& At(const Row (&rows)[N], unsigned pref, const char text[]) {
    ASSERT_TEXT(pref < N, text);
    return rows[pref];
}

// A linear search over the whole table. On a miss *pref keeps its old value, so callers must test
// the result before using the index.
template <class Row, unsigned N>
const Row* FindByKey(const Row (&rows)[N], unsigned key, unsigned* pref) {
    ASSERT(pref);
    for (unsigned i = 0; i < N; ++i) {
        // The location is not compared: a key read from one blob can find a row of another
        // location, and a caller that cares must check row->location.
        if (rows[i].key == key) {
            *pref = i;
            return &rows[i];
        }
    }
    return nullptr;
}

// The search includes *pref itself, so a caller that does not step it gets the same row again. For
// account strings, a start at 0 finds SlotOrder at index 1, and the next start at 2 finds nothing.
// A start at or past N gives null without reading a row.
template <class Row, unsigned N>
const Row* Next(const Row (&rows)[N], unsigned location, unsigned* pref) {
    ASSERT(pref);
    for (unsigned i = *pref; i < N; ++i) {
        if (rows[i].location == location) {
            *pref = i;
            return &rows[i];
        }
    }
    return nullptr;
}

}  // namespace

// The reference is to a constant static row, so it stays valid while the program runs.
const PrefEnumInfo& PrefConstGetEnumInfo(unsigned pref) {
    return At(s_enumInfo, pref, "pref < arrsize(s_enumInfo)");
}

const PrefFlagInfo& PrefConstGetFlagInfo(unsigned pref) {
    return At(s_flagInfo, pref, "pref < arrsize(s_flagInfo)");
}

const PrefStringInfo& PrefConstGetStringInfo(unsigned pref) {
    return At(s_stringInfo, pref, "pref < arrsize(s_stringInfo)");
}

const PrefValueInfo& PrefConstGetValueInfo(unsigned pref) {
    return At(s_valueInfo, pref, "pref < arrsize(s_valueInfo)");
}

const PrefWindowInfo& PrefConstGetWindowInfo(unsigned pref) {
    return At(s_windowInfo, pref, "pref < arrsize(s_windowInfo)");
}

const PrefFlagInfo* PrefConstFindFlagByKey(unsigned key, unsigned* pref) {
    return FindByKey(s_flagInfo, key, pref);
}

// WriteValues uses this to get back from a mask bit to the index under which the store holds the
// value.
const PrefValueInfo* PrefConstFindValueByKey(unsigned key, unsigned* pref) {
    return FindByKey(s_valueInfo, key, pref);
}

const PrefWindowInfo* PrefConstFindWindowByKey(unsigned key, unsigned* pref) {
    return FindByKey(s_windowInfo, key, pref);
}

// Every enumerated row is local, so for the account and character locations this returns null at
// once.
const PrefEnumInfo* PrefConstNextEnum(unsigned location, unsigned* pref) {
    return Next(s_enumInfo, location, pref);
}

const PrefFlagInfo* PrefConstNextFlag(unsigned location, unsigned* pref) {
    return Next(s_flagInfo, location, pref);
}

const PrefStringInfo* PrefConstNextString(unsigned location, unsigned* pref) {
    return Next(s_stringInfo, location, pref);
}

const PrefValueInfo* PrefConstNextValue(unsigned location, unsigned* pref) {
    return Next(s_valueInfo, location, pref);
}

const PrefWindowInfo* PrefConstNextWindow(unsigned location, unsigned* pref) {
    return Next(s_windowInfo, location, pref);
}

// Needs a valid index, as the range comes from the row. The unsigned comparison also catches
// negative window positions: -8 arrives as 0xFFFFFFF8, exceeds the 0x7FFFFFFF of WindowPosX and
// becomes 0.
unsigned PrefClampValue(unsigned pref, unsigned value) {
    const PrefValueInfo& info = PrefConstGetValueInfo(pref);
    return value < info.minimum || value > info.maximum ? info.minimum : value;
}

// The index is unused; the signature is that of FPrefClamp.
unsigned PrefClampLanguage(unsigned, unsigned value) {
    if (value != 17 && value > 10)
        value = (unsigned)OsGetUserLanguage();
    // Must come after the system language is taken, so that a system language of 7 also ends as 0.
    // A 7 passed in gets through the test above, being no more than 10, and is changed here.
    return value == 7 ? 0 : value;
}

// The system language may itself lack voice-over, hence the second step through
// LangGetValidAudioLanguage instead of using it directly.
unsigned PrefClampAudioLanguage(unsigned, unsigned value) {
    return LangIsAudioLanguage(value) ? value : LangGetValidAudioLanguage((unsigned)OsGetUserLanguage());
}

// The outputs are cleared before the search, so an index without a mapping leaves them null and 0:
// 17 yields s_mapSortMethod and 8, while 1 yields null and 0. The table is static and the caller
// must not free it.
void PrefConstGetValueMapping(unsigned pref, const PrefValuePair** table, unsigned* count) {
    ASSERT(table);
    ASSERT(count);
    *table = nullptr;
    *count = 0;
    // The loop runs to the end instead of stopping at a match, so the indexes in s_mappings must
    // stay distinct; with a repeated one the last entry would win.
    for (const Mapping& mapping : s_mappings) {
        if (mapping.pref == pref) {
            *table = mapping.table;
            *count = mapping.count;
        }
    }
}
