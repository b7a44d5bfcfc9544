// The catalogue: keys that name preferences in blobs, the rows of each
// location, the clamp procedures and the mapping tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "base/os/win32/oslocale.h"
#include "qm/lang/lang.h"
#include "qm/pref/prefconst.h"

namespace {

// Collects the rows of a location in the order the iterator gives them. The iterator moves i to
// the row it found and returns null at the end, so ++i steps past that row before the next call.
template <class Row>
std::vector<unsigned> Visit(const Row* (*next)(unsigned, unsigned*), unsigned location) {
    std::vector<unsigned> found;
    for (unsigned i = 0; next(location, &i); ++i)
        found.push_back(i);
    return found;
}

// Both ends are included: Range(1, 2) gives 1 and 2.
std::vector<unsigned> Range(unsigned first, unsigned last) {
    std::vector<unsigned> out;
    for (unsigned i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

// Keeps the order of the parts and sorts nothing. The comparisons with Visit depend on order, so
// callers list the parts in ascending order.
std::vector<unsigned> Join(std::initializer_list<std::vector<unsigned>> parts) {
    std::vector<unsigned> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace

TEST(PrefConst, KeysFindTheirRows) {
    // 99 is none of the expected rows, so a finder that returns true without setting pref fails
    // the first check.
    unsigned pref = 99;
    ASSERT_TRUE(PrefConstFindFlagByKey(72, &pref));
    EXPECT_EQ(pref, 0u);
    ASSERT_TRUE(PrefConstFindValueByKey(25, &pref));
    EXPECT_EQ(pref, 17u);
    ASSERT_TRUE(PrefConstFindWindowByKey(94, &pref));
    EXPECT_EQ(pref, 93u);
    // Keys no row has: entries of blobs under them are skipped.
    for (unsigned key : {0u, 23u, 24u, 32u, 44u, 45u, 46u, 51u, 59u, 102u})
        EXPECT_FALSE(PrefConstFindFlagByKey(key, &pref)) << key;
    // Each kind has its own keys: 41 is missing among the windows and, below, among the values,
    // and has to be checked for each separately.
    for (unsigned key : {2u, 41u, 104u})
        EXPECT_FALSE(PrefConstFindWindowByKey(key, &pref)) << key;
    EXPECT_FALSE(PrefConstFindValueByKey(41, &pref));
}

// A key names one preference of its kind, or blobs would be ambiguous; and
// every key fits the largest mask a blob can carry.
TEST(PrefConst, KeysAreUniqueWithinEachKind) {
    // One set for each kind, since the same key may serve in several kinds. insert().second is
    // false when the key was already there, which points at the second row using it.
    std::set<unsigned> flags, values, windows, enums;
    for (unsigned i = 0; i < PREF_FLAGS; ++i)
        EXPECT_TRUE(flags.insert(PrefConstGetFlagInfo(i).key).second) << i;
    for (unsigned i = 0; i < PREF_VALUES; ++i)
        EXPECT_TRUE(values.insert(PrefConstGetValueInfo(i).key).second) << i;
    for (unsigned i = 0; i < PREF_WINDOWS; ++i)
        EXPECT_TRUE(windows.insert(PrefConstGetWindowInfo(i).key).second) << i;
    for (unsigned i = 0; i < PREF_ENUMS; ++i)
        EXPECT_TRUE(enums.insert(PrefConstGetEnumInfo(i).key).second) << i;
    // The sets are sorted, so rbegin is the largest key. A mask of 252 bytes holds keys 0 to 2015;
    // key 2015 would be the top bit of byte 251.
    EXPECT_LT(*flags.rbegin(), 252u * 8);
    EXPECT_LT(*windows.rbegin(), 252u * 8);
    EXPECT_EQ(enums.count(4), 0u);
}

// The value rows 0 to 40 are split between the local and account lists with no overlap. A row that
// changes its location moves from one blob or file to another, so these lists must change with the
// catalogue.
TEST(PrefConst, RowsOfEachLocation) {
    EXPECT_EQ(Visit(PrefConstNextValue, PREF_LOCATION_LOCAL),
              Join({Range(1, 2), Range(7, 15), Range(19, 28), Range(30, 39)}));
    EXPECT_EQ(Visit(PrefConstNextValue, PREF_LOCATION_ACCT), Join({{0}, Range(3, 6), Range(16, 18), {29, 40}}));
    EXPECT_TRUE(Visit(PrefConstNextValue, PREF_LOCATION_CHAR).empty());
    EXPECT_TRUE(Visit(PrefConstNextString, PREF_LOCATION_CHAR).empty());
    EXPECT_EQ(Visit(PrefConstNextFlag, PREF_LOCATION_CHAR), Join({Range(11, 16), {48, 49}}));
    // The braces make a list of the single row 93, not 93 elements.
    EXPECT_EQ(Visit(PrefConstNextWindow, PREF_LOCATION_CHAR), std::vector<unsigned>{93});
    EXPECT_EQ(Visit(PrefConstNextWindow, PREF_LOCATION_LOCAL), std::vector<unsigned>{70});
    EXPECT_EQ(Visit(PrefConstNextString, PREF_LOCATION_ACCT), std::vector<unsigned>{1});
    EXPECT_EQ(Visit(PrefConstNextEnum, PREF_LOCATION_LOCAL), Range(0, 7));
    // An index already at the end must give null instead of a row past the table.
    unsigned past = PREF_FLAGS;
    EXPECT_FALSE(PrefConstNextFlag(PREF_LOCATION_ACCT, &past));
}

// Local rows are keys of the profile file: each needs a name of its own.
TEST(PrefConst, LocalRowsHaveDistinctNames) {
    // A single set serves all four kinds, so a flag and a string with the same name collide as
    // well.
    std::set<std::wstring> names;
    auto add = [&](const wchar_t* name) {
        // A null name leaves the lambda here, before a std::wstring is made from it. The loop then
        // goes on with the next row.
        ASSERT_TRUE(name);
        EXPECT_TRUE(names.insert(name).second) << std::wstring(name);
    };
    for (unsigned i = 0; const PrefFlagInfo* row = PrefConstNextFlag(PREF_LOCATION_LOCAL, &i); ++i)
        add(row->name);
    for (unsigned i = 0; const PrefEnumInfo* row = PrefConstNextEnum(PREF_LOCATION_LOCAL, &i); ++i)
        add(row->name);
    for (unsigned i = 0; const PrefValueInfo* row = PrefConstNextValue(PREF_LOCATION_LOCAL, &i); ++i)
        add(row->name);
    for (unsigned i = 0; const PrefStringInfo* row = PrefConstNextString(PREF_LOCATION_LOCAL, &i); ++i)
        add(row->name);
}

TEST(PrefConst, RowsThatCheckOnSetHaveAClamp) {
    for (unsigned i = 0; i < PREF_VALUES; ++i) {
        const PrefValueInfo& row = PrefConstGetValueInfo(i);
        if (row.flags & PREF_VALUE_CHECK_ON_SET) {
            EXPECT_TRUE(row.clampProc) << i;
        }
        // A fixed default must pass its own clamp unchanged. Rows with another kind of default are
        // left out.
        if (row.defaultKind == PREF_DEFAULT_FIXED && row.clampProc) {
            EXPECT_EQ(row.clampProc(i, row.defaultValue), row.defaultValue) << i;
        }
    }
    for (unsigned i = 0; i < PREF_ENUMS; ++i) {
        const PrefEnumInfo& row = PrefConstGetEnumInfo(i);
        // std::find returns the end of the table when the default is not among the enum's choices.
        EXPECT_NE(std::find(row.table, row.table + row.tableCount, row.defaultValue), row.table + row.tableCount);
    }
}

// A value outside the range gives the minimum, not the nearest bound: for row 36, with range 50 to
// 100, 101 becomes 50. The cases sit on both sides of a bound where one exists. Values are
// unsigned, so 0xFFFFFFFF is a very large number: row 14 accepts it, having only a lower bound,
// while row 7 turns it into 0.
TEST(PrefConst, FixedRangesGiveTheirMinimum) {
    struct Case {
        unsigned pref;
        unsigned value;
        unsigned expected;
    };
    const Case cases[] = {
        {36, 49, 50},  {36, 101, 50},        {36, 50, 50},         {36, 100, 100},  // CameraFov
        {28, 150, 0},  {28, 100, 100},                                            // VolUi
        {7, 0xFFFFFFFF, 0},                                                       // FloaterScale
        {14, 639, 640}, {14, 0xFFFFFFFF, 0xFFFFFFFF},                             // ScreenSizeX
        {37, 24, 25},  {37, 176, 25},        {37, 175, 175},                      // CameraRotationSpeed
        {30, 0x80000000, 0}, {30, 0x7FFFFFFF, 0x7FFFFFFF},                        // WindowPosX
        {8, 0x38001, 0},                                                          // FullscreenGamma
        {39, 0xFFFFFFFF, 0xFFFFFFFF},                                             // VolMaster: any
        {40, 3, 0},                                                               // ClockMode
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrefClampValue(c.pref, c.value), c.expected) << c.pref << " " << c.value;
}

TEST(PrefConst, LanguageClamps) {
    const unsigned system = (unsigned)OsGetUserLanguage();
    // What a rejected language becomes depends on the machine running the test, so the expectation
    // is computed. Language 7 is not accepted for text and gives 0, whether it is passed in or is
    // the system's own. With system language 10, a rejected 12 gives 10; with system language 7 it
    // gives 0.
    const unsigned systemText = system == 7 ? 0 : system;
    EXPECT_EQ(PrefClampLanguage(10, 17), 17u);
    EXPECT_EQ(PrefClampLanguage(10, 7), 0u);
    EXPECT_EQ(PrefClampLanguage(10, 12), systemText);
    EXPECT_EQ(PrefClampLanguage(10, 0xFFFFFFFF), systemText);
    for (unsigned language : {0u, 1u, 6u, 8u, 10u})
        EXPECT_EQ(PrefClampLanguage(10, language), language);

    // Voices accept a different set from text: 7 is kept here but not above, while 6, 8 and 17 are
    // kept above but not here. Rejected ones take the voice language that
    // LangGetValidAudioLanguage finds for the system.
    const unsigned systemVoice = LangGetValidAudioLanguage(system);
    for (unsigned language : {0u, 5u, 7u})
        EXPECT_EQ(PrefClampAudioLanguage(11, language), language);
    for (unsigned language : {6u, 8u, 17u, 18u})
        EXPECT_EQ(PrefClampAudioLanguage(11, language), systemVoice);
}

TEST(PrefConst, MappingTables) {
    const PrefValuePair* table;
    unsigned count;
    PrefConstGetValueMapping(17, &table, &count);
    // Stops the test on a wrong count, because entry 3 is read next.
    ASSERT_EQ(count, 8u);
    EXPECT_EQ(table[3].value, 3u);
    EXPECT_EQ(table[3].stored, 7u);
    EXPECT_EQ(table[0].value, 0u);
    for (unsigned pref = 0; pref < PREF_VALUES; ++pref) {
        // The same two variables are reused for every row, so for an unmapped row the call must
        // overwrite them with null and 0 instead of leaving the previous row's table.
        PrefConstGetValueMapping(pref, &table, &count);
        // Rows 0, 16, 17 and 18 have tables, of 2, 3, 8 and 3 pairs.
        const bool mapped = pref == 0 || (pref >= 16 && pref <= 18);
        EXPECT_EQ(table != nullptr, mapped) << pref;
        EXPECT_EQ(count, mapped ? (pref == 0 ? 2u : pref == 17 ? 8u : 3u) : 0u) << pref;
        EXPECT_EQ(PrefConstGetValueInfo(pref).getMappingProc != nullptr, mapped) << pref;
    }
    // A mapping is one to one both ways.
    for (unsigned pref : {0u, 16u, 17u, 18u}) {
        PrefConstGetValueMapping(pref, &table, &count);
        std::set<unsigned> values, stored;
        for (unsigned i = 0; i < count; ++i) {
            // If two values shared a stored form, reading it back could not tell them apart; if a
            // value appeared twice, its stored form would depend on which pair is found first.
            EXPECT_TRUE(values.insert(table[i].value).second);
            EXPECT_TRUE(stored.insert(table[i].stored).second);
        }
    }
}
