/*
 * Checks how a character's summary is compared with the character in play, brought up to date,
 * packed into bytes and parsed back. Play holds one set of arguments for the comparison, so a test
 * changes a field or two and compares again. The comparison also updates: on a difference it
 * returns true and stores the new values, which is how the tests fill a default summary in the
 * first place. Whole summaries are checked through their packed bytes. The location rules read the
 * mission table, so the fixture loads one before each test and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qm/char/charsummary.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/const/tests/consttest.h"
#include "qm/ui/char/uichsummary.h"

namespace {

const uint32_t KEY[4] = {1, 2, 3, 4};
const uint32_t NO_KEY[4] = {};
const unsigned NO_RETURN_MISSION = 40;
// Five entries each, so a Play's itemCount may go up to 5; the comparison is handed bare pointers
// and has only that count to stop at.
const uint32_t IDS[5] = {100, 101, 102, 103, 104}, COLORS[5] = {2, 3, 4, 5, 6}, THIRDS[5] = {7, 8, 9, 10, 11};

// The character in play as the Game frame describes it.
struct Play {
    uint32_t isPvp = 0;
    // When false, the map, map value and guild key are left out of both the comparison and the
    // update, and guildKey may be null.
    bool setLocation = true;
    uint32_t mapId = 12;
    uint32_t mapValue = 0x1234;
    const uint32_t* guildKey = KEY;
    uint32_t appearance = 0xabcdef;
    // Not the default of 1, so a summary put back to its defaults can be told from one that kept
    // its values.
    uint32_t chapter = 2;
    uint32_t itemCount = 3;
    uint32_t profSecondary = 5;
    uint32_t level = 20;
    uint32_t visibilityFlag = 0;

    // Const for the Play only: the summary is changed whenever this returns true. A second call
    // with the same values then returns false.
    bool CompareWith(UiCharSummary* s) const {
        return UiCharSummaryCompare(s, isPvp, setLocation, mapId, mapValue, guildKey, appearance, chapter, itemCount,
                                    IDS, COLORS, THIRDS, profSecondary, level, visibilityFlag);
    }
};

std::vector<uint8_t> Pack(const UiCharSummary& s) {
    TArray<uint8_t> out(256);
    UiCharSummaryPack(s, &out);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// The error may be left out. When given, it is 0 after a record that could be read and nonzero
// after one that could not.
bool Parse(UiCharSummary* s, const std::vector<uint8_t>& bytes, unsigned* error = nullptr) {
    return UiCharSummaryParse(s, (unsigned)bytes.size(), bytes.data(), error);
}

// Covers what a record stores, and nothing a summary might hold beyond that.
void ExpectSame(const UiCharSummary& a, const UiCharSummary& b) {
    EXPECT_EQ(Pack(a), Pack(b));
}

class UiCharSummaryTest : public testing::Test {
protected:
    void SetUp() override {
        ConstTablesReset();
        // Mission 40 is the one row given flags here: a character standing in it keeps the
        // location stored before.
        const MissionRow noReturn = {NO_RETURN_MISSION, {{CONST_MISSION_WORD_FLAGS, CONST_MISSION_FLAG_NO_RETURN}}};
        ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({noReturn})}})));
    }
    void TearDown() override { ConstTablesReset(); }
};

}  // namespace

TEST_F(UiCharSummaryTest, ConstructedWithItsDefaults) {
    const UiCharSummary s;
    EXPECT_EQ(s.m_appearance, 0u);
    EXPECT_EQ(s.m_chapter, 1u);
    EXPECT_FALSE(UiCharSummaryHasGuildKey(s));
    EXPECT_EQ(s.m_items.Count(), 0u);
    EXPECT_EQ(s.m_items.Step(), UI_CHAR_SUMMARY_ITEM_STEP);
    EXPECT_EQ(s.m_mapValue, 0x6e657762u);
    // The lowest byte, 0x62 or 'b', comes first in memory on a little-endian machine, so the
    // number reads \"bwen\" as bytes.
    EXPECT_EQ(memcmp(&s.m_mapValue, "bwen", 4), 0);
}

// A whole record, packed and parsed back, gives the same summary.
TEST_F(UiCharSummaryTest, PackAndParseRoundTrip) {
    UiCharSummary played;
    Play play;
    play.itemCount = 5;
    play.visibilityFlag = 1;
    ASSERT_TRUE(play.CompareWith(&played));
    const std::vector<uint8_t> bytes = Pack(played);
    // 37 bytes besides the items and 5 for each item: 37 + 5 * 5 = 62.
    ASSERT_EQ(bytes.size(), 37u + 5 * 5);

    UiCharSummary parsed;
    // Starts at 99, so the 0 below must have been written by the parse.
    unsigned error = 99;
    ASSERT_TRUE(Parse(&parsed, bytes, &error));
    EXPECT_EQ(error, 0u);
    ExpectSame(parsed, played);
    EXPECT_EQ(parsed.m_mapId, 12u);
    EXPECT_EQ(parsed.m_visibilityFlag, 1u);
    uint32_t id, color, third;
    ASSERT_TRUE(UiCharSummaryGetItem(parsed, 4, &id, &color, &third));
    EXPECT_EQ(id, 104u);
    EXPECT_EQ(color, 6u);
    // The comparison would return true if any compared field had been lost or cut short in the
    // record.
    EXPECT_EQ(third, 11u);
    // Comparing the parsed summary with the character it came from finds no change.
    EXPECT_FALSE(play.CompareWith(&parsed));
}

// The oldest record carries the appearance alone: the location goes back to
// its defaults, the rest stays as it was.
TEST_F(UiCharSummaryTest, OldestRecordSetsTheAppearanceAndTheLocationDefaults) {
    UiCharSummary s;
    ASSERT_TRUE(Play().CompareWith(&s));
    // The first four bytes, lowest first, are the appearance 0x12345678. The 0xff bytes after them
    // must not turn up in any field.
    const std::vector<uint8_t> oldest = {0x78, 0x56, 0x34, 0x12, 0xff, 0xff, 0xff, 0xff};
    ASSERT_TRUE(Parse(&s, oldest));
    EXPECT_EQ(s.m_appearance, 0x12345678u);
    EXPECT_FALSE(UiCharSummaryHasGuildKey(s));
    EXPECT_EQ(s.m_mapId, 0u);
    EXPECT_EQ(s.m_mapValue, UI_CHAR_SUMMARY_MAP_VALUE);
    EXPECT_EQ(s.m_chapter, 2u);
    EXPECT_EQ(s.m_level, 20u);
    EXPECT_EQ(s.m_items.Count(), 3u);

    // A single zero byte can be read: it clears the appearance and leaves the level alone, unlike
    // the unreadable records of the next test, which clear both.
    ASSERT_TRUE(Parse(&s, {0}));  // no summary
    EXPECT_EQ(s.m_appearance, 0u);
    EXPECT_EQ(s.m_level, 20u);
}

// A record that cannot be read leaves a valid default summary; the PvP and
// visibility flags and the items keep their values.
TEST_F(UiCharSummaryTest, UnreadableRecordsLeaveTheDefaults) {
    UiCharSummary good;
    Play play;
    play.isPvp = 1;
    play.chapter = 3;
    play.visibilityFlag = 1;
    ASSERT_TRUE(play.CompareWith(&good));
    const std::vector<uint8_t> record = Pack(good);
    std::vector<uint8_t> tooMany = record;
    // The record keeps its length of 37 + 3 * 5 = 52 bytes, so this one byte is all that makes it
    // unreadable.
    tooMany[32] = 6;
    // In turn: no bytes, one nonzero byte, two bytes, the good record cut from 52 bytes to 51, and
    // the record with the changed byte.
    const std::vector<uint8_t> bad[] = {{}, {1}, {6, 0}, std::vector<uint8_t>(record.begin(), record.end() - 1), tooMany};
    for (const std::vector<uint8_t>& bytes : bad) {
        UiCharSummary s;
        // Filled before the bad parse, so the checks can tell a field that was reset from one that
        // kept its value.
        ASSERT_TRUE(play.CompareWith(&s));
        unsigned error = 0;
        EXPECT_FALSE(Parse(&s, bytes, &error)) << bytes.size();
        EXPECT_NE(error, 0u) << bytes.size();
        EXPECT_EQ(s.m_appearance, 0u);
        EXPECT_EQ(s.m_chapter, 1u);
        EXPECT_EQ(s.m_level, 0u);
        EXPECT_EQ(s.m_profSecondary, 0u);
        EXPECT_FALSE(UiCharSummaryHasGuildKey(s));
        EXPECT_EQ(s.m_mapId, 0u);
        EXPECT_EQ(s.m_mapValue, UI_CHAR_SUMMARY_MAP_VALUE);
        EXPECT_EQ(s.m_isPvp, 1u);
        EXPECT_EQ(s.m_visibilityFlag, 1u);
        EXPECT_EQ(s.m_items.Count(), 3u);
    }
}

TEST_F(UiCharSummaryTest, CompareFindsEachDifference) {
    const Play base;
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*change)(Play*);
    };
    const Case cases[] = {
        {"PvP", [](Play* p) { p->isPvp = 1; }},
        {"appearance", [](Play* p) { p->appearance ^= 1; }},
        {"level", [](Play* p) { p->level = 21; }},
        {"chapter", [](Play* p) { p->chapter = 3; }},
        {"secondary profession", [](Play* p) { p->profSecondary = 6; }},
        {"item count", [](Play* p) { p->itemCount = 2; }},
        {"map", [](Play* p) { p->mapId = 13; }},
        {"map value", [](Play* p) { p->mapValue = 0; }},
        {"guild key", [](Play* p) { p->guildKey = NO_KEY; }},
    };
    for (const Case& c : cases) {
        UiCharSummary s;
        ASSERT_TRUE(base.CompareWith(&s));
        const std::vector<uint8_t> before = Pack(s);
        EXPECT_FALSE(base.CompareWith(&s)) << c.what;  // the same values change nothing
        EXPECT_EQ(Pack(s), before) << c.what;
        // Each case starts from a fresh copy of the base, so exactly one field differs from the
        // stored summary.
        Play changed = base;
        c.change(&changed);
        EXPECT_TRUE(changed.CompareWith(&s)) << c.what;
        // The same values a second time find nothing: the first call stored the difference it
        // reported.
        EXPECT_FALSE(changed.CompareWith(&s)) << c.what;  // and is applied
        EXPECT_NE(Pack(s), before) << c.what;
    }
}

TEST_F(UiCharSummaryTest, CompareFindsADifferentItem) {
    UiCharSummary s;
    ASSERT_TRUE(Play().CompareWith(&s));
    // Only the last id differs from what is stored, 999 for 102, so a comparison that stopped
    // after the first item or two would miss it.
    const uint32_t ids[3] = {100, 101, 999}, colors[3] = {2, 3, 4}, thirds[3] = {7, 8, 9};
    const uint32_t thirds2[3] = {7, 8, 0};
    const Play p;
    EXPECT_TRUE(UiCharSummaryCompare(&s, 0, true, p.mapId, p.mapValue, KEY, p.appearance, p.chapter, 3, ids, colors,
                                     thirds, p.profSecondary, p.level, 0));
    // The ids and colours now match what the call before stored, which leaves the third value, 0
    // for 9, as the only difference.
    EXPECT_TRUE(UiCharSummaryCompare(&s, 0, true, p.mapId, p.mapValue, KEY, p.appearance, p.chapter, 3, ids, colors,
                                     thirds2, p.profSecondary, p.level, 0));
    uint32_t id, color, third;
    ASSERT_TRUE(UiCharSummaryGetItem(s, 2, &id, &color, &third));
    EXPECT_EQ(id, 999u);
    EXPECT_EQ(third, 0u);
}

// The visibility flag is stored with a change but never makes one.
TEST_F(UiCharSummaryTest, VisibilityAloneIsNoChange) {
    UiCharSummary s;
    ASSERT_TRUE(Play().CompareWith(&s));
    Play visible;
    visible.visibilityFlag = 1;
    EXPECT_FALSE(visible.CompareWith(&s));
    // When nothing else differs nothing is written, the flag included. It goes in with the level
    // change below.
    EXPECT_EQ(s.m_visibilityFlag, 0u);
    visible.level = 30;
    EXPECT_TRUE(visible.CompareWith(&s));
    EXPECT_EQ(s.m_visibilityFlag, 1u);
}

// A PvP character of chapter 1 is stored with chapter 0, and the same
// character compared again is no change (it would be sent again each time).
TEST_F(UiCharSummaryTest, PvpChapterOneIsStoredAsZero) {
    UiCharSummary s;
    Play pvp;
    pvp.isPvp = 1;
    pvp.chapter = 1;
    ASSERT_TRUE(pvp.CompareWith(&s));
    EXPECT_EQ(s.m_chapter, 0u);
    // The chapter has to be turned from 1 to 0 before it is compared; set against the stored 0 as
    // it is, it would differ on each call.
    EXPECT_FALSE(pvp.CompareWith(&s));
    // Leaving PvP is itself a change, and the chapter is then stored as 1 again.
    pvp.isPvp = 0;
    EXPECT_TRUE(pvp.CompareWith(&s));
    EXPECT_EQ(s.m_chapter, 1u);
}

// Without setLocation the location is neither compared nor changed.
TEST_F(UiCharSummaryTest, LocationOnlyWithSetLocation) {
    UiCharSummary s;
    ASSERT_TRUE(Play().CompareWith(&s));
    Play elsewhere;
    elsewhere.setLocation = false;
    elsewhere.mapId = 99;
    elsewhere.mapValue = 1;
    // No key is needed, since the location is not looked at.
    elsewhere.guildKey = nullptr;
    EXPECT_FALSE(elsewhere.CompareWith(&s));
    elsewhere.level = 30;
    EXPECT_TRUE(elsewhere.CompareWith(&s));
    // The level change is stored, while the location is still that of the first comparison: map 12
    // and value 0x1234.
    EXPECT_EQ(s.m_mapId, 12u);
    EXPECT_EQ(s.m_mapValue, 0x1234u);
    EXPECT_TRUE(UiCharSummaryHasGuildKey(s));
    EXPECT_EQ(s.m_level, 30u);
}

// A mission whose record says so is not remembered; a map id past the
// missions is. A location that would not be kept makes no change either.
TEST_F(UiCharSummaryTest, MissionsThatAreNotRemembered) {
    UiCharSummary s;
    ASSERT_TRUE(Play().CompareWith(&s));
    Play noReturn;
    noReturn.mapId = NO_RETURN_MISSION;
    noReturn.guildKey = NO_KEY;
    // The map differs, 40 against 12, but a location that would not be stored must not count, or
    // each later comparison would report it again.
    EXPECT_FALSE(noReturn.CompareWith(&s));
    noReturn.level = 30;
    EXPECT_TRUE(noReturn.CompareWith(&s));
    // The location is kept or replaced as a whole: the guild key stays along with the map.
    EXPECT_EQ(s.m_mapId, 12u);
    EXPECT_TRUE(UiCharSummaryHasGuildKey(s));
    EXPECT_EQ(s.m_level, 30u);

    Play past;
    // The first id past the table has no record to forbid it, so it is remembered. The level also
    // goes from 30 back to 20 here, so it is the stored map id that shows the location was taken.
    past.mapId = MISSIONS;
    EXPECT_TRUE(past.CompareWith(&s));
    EXPECT_EQ(s.m_mapId, MISSIONS);
}

TEST_F(UiCharSummaryTest, ItemsAndProfession) {
    UiCharSummary s;
    Play play;
    // The face puts other bits into the appearance, so the profession has to be picked out of
    // them.
    play.appearance = CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, 9) | CharCliAppearanceEncode(CHAR_APPEARANCE_FACE, 4);
    ASSERT_TRUE(play.CompareWith(&s));
    EXPECT_EQ(UiCharSummaryGetProfession(s), 9u);

    uint32_t id = 5, color = 5, third = 5;
    // Three items have indexes 0 to 2. Past them the call returns false and sets its outputs to
    // zero, replacing the fives.
    EXPECT_FALSE(UiCharSummaryGetItem(s, 3, &id, &color, &third));
    EXPECT_EQ(id + color + third, 0u);
    // The third value may be left out; the id and the colour may not, as the two faults below
    // show.
    EXPECT_TRUE(UiCharSummaryGetItem(s, 0, &id, &color, nullptr));
    EXPECT_EQ(id, 100u);
    EXPECT_DEATH(UiCharSummaryGetItem(s, 0, nullptr, &color, nullptr), "compositeId");
    EXPECT_DEATH(UiCharSummaryGetItem(s, 0, &id, nullptr, nullptr), "color");
}
