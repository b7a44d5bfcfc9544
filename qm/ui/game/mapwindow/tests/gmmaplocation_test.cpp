// The world view's location rules: what a location's type shows and allows,
// a hidden, locked or placeless location's tag, and the unlocked maps as the
// services send them (a word past the missions' refused).
#include <gtest/gtest.h>

#include <vector>

#include "qm/char/cli/charclimapunlock.h"
#include "qm/const/constint.h"
#include "qm/const/constmission.h"
#include "qm/ui/game/mapwindow/gmmaplocation.h"
#include "qm/ui/game/mapwindow/gmmapworld.h"

namespace {

// Builds a small missions table in memory, loads it as raw bytes and checks what the map functions
// answer for each kind of location. Load turns the short records into the chunk, and the unlocked
// maps are set beside it, because a location's answer depends on both. Table and unlocked words
// outlive a single test, so the fixture clears them afterwards. The label test uses neither and
// checks plain size arithmetic.
const unsigned WORD_POINT_X = 16, WORD_POINT_Y = 17;

struct Record {
    unsigned mission;
    uint32_t type, flags, x, y;
};

// The chunk is a count, then for each record its mission id and CONST_MISSION_WORDS words, 0 where
// the record has no field for them. A failed ASSERT only leaves this helper, so the caller wraps
// it in ASSERT_NO_FATAL_FAILURE to stop as well.
void Load(const std::vector<Record>& records) {
    std::vector<uint8_t> chunk;
    const auto word = [&](uint32_t w) {
        // Low byte first whatever the host's order: 200 goes out as C8 00 00 00.
        for (unsigned i = 0; i < 4; ++i)
            chunk.push_back((uint8_t)(w >> 8 * i));
    };
    word((uint32_t)records.size());
    for (const Record& r : records) {
        word(r.mission);
        for (unsigned i = 0; i < CONST_MISSION_WORDS; ++i)
            word(i == CONST_MISSION_WORD_TYPE    ? r.type
                 : i == CONST_MISSION_WORD_FLAGS ? r.flags
                 : i == WORD_POINT_X             ? r.x
                 : i == WORD_POINT_Y             ? r.y
                                                 : 0);
    }
    ASSERT_TRUE(IConstMissionsLoad(chunk.data(), (unsigned)chunk.size()));
}

class GmMapLocation : public testing::Test {
protected:
    // Only unlocked word 0 is cleared here; a test that sets another word has to clear it itself.
    void TearDown() override {
        IConstMissionsReset();
        CharCliMapSetUnlockedWord(0, 0);
    }
};

}  // namespace

TEST_F(GmMapLocation, TypesHiddenLockedAndPlacelessLocations) {
    const uint32_t T = GM_MAP_LOCATION_TRAVEL, G = GM_MAP_LOCATION_TAG, N = GM_MAP_LOCATION_NAME;
    const struct Case {
        const char* what;
        Record record;
        bool unlocked;
        uint32_t flags;
        bool locked;
    } cases[] = {
        {"an outpost", {1, 0, 0, 100, 200}, true, T | G | N, false},
        {"type 2: its name only", {2, 2, 0, 100, 200}, true, N, false},
        {"type 14: nothing", {3, 14, 0, 100, 200}, true, 0, false},
        {"type 17: a tag only", {4, 17, 0, 100, 200}, true, G, false},
        {"type 18: a tag only", {5, 18, 0, 100, 200}, true, G, false},
        {"hidden", {6, 0, GM_MAP_MISSION_HIDDEN, 100, 200}, true, 0, false},
        {"locked", {7, 0, 0, 100, 200}, false, 0, true},
        {"a port is never locked", {8, 0, GM_MAP_MISSION_PORT, 100, 200}, false, T | G | N, false},
        {"no place: hidden", {9, 0, 0, 0, 0}, true, 0, false},
        {"type 2 without a place keeps its name", {10, 2, 0, 0, 0}, true, N, false},
    };
    std::vector<Record> records;
    uint32_t bits = 0;
    for (const Case& c : cases) {
        records.push_back(c.record);
        // One word holds all the cases because their missions stay below 32. Missions 7 and 8
        // leave their bits clear, which gives 0x67E.
        bits |= c.unlocked ? 1u << c.record.mission : 0;
    }
    ASSERT_NO_FATAL_FAILURE(Load(records));
    ASSERT_TRUE(CharCliMapSetUnlockedWord(0, bits));
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that never writes it fails the
        // check.
        bool locked = !c.locked;
        EXPECT_EQ(GmMapGetLocationFlags(c.record.mission, &locked), c.flags) << c.what;
        EXPECT_EQ(locked, c.locked) << c.what;
    }
    const GmMapPoint p = GmMapGetLocationPosition(1);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 200);
}

TEST_F(GmMapLocation, UnlockedMapsAreBoundByTheMissions) {
    EXPECT_TRUE(CharCliMapSetUnlockedWord(CHAR_MAP_UNLOCKED_WORDS - 1, 1u << 12));
    // A map's number is 32 times its word plus its bit.
    EXPECT_TRUE(CharCliMapIsUnlocked(32 * (CHAR_MAP_UNLOCKED_WORDS - 1) + 12));
    EXPECT_FALSE(CharCliMapSetUnlockedWord(CHAR_MAP_UNLOCKED_WORDS, ~0u)) << "past the missions";
    EXPECT_FALSE(CharCliMapSetUnlockedWord(0xFFFFFFFF, ~0u)) << "a word asking for gigabytes";
    EXPECT_FALSE(CharCliMapIsUnlocked(100000)) << "past the stored words: not set";
    CharCliMapSetUnlockedWord(CHAR_MAP_UNLOCKED_WORDS - 1, 0);
}

// The label centres its tag on the location: the tag's height and twice the name's.
TEST(GmMapLabel, MeasuresTheTagAndTwiceTheName) {
    // First case: the width is the larger of 48 and 90, the height 60 + 2 * 14 = 88. Without a tag
    // the name counts once.
    const struct {
        FrameVec2 tag, name;
        bool hasTag;
        FrameVec2 size;
    } cases[] = {
        {{48, 60}, {90, 14}, true, {90, 88}},
        {{64, 64}, {40, 14}, true, {64, 92}},
        {{0, 0}, {90, 14}, false, {90, 14}},
        {{48, 60}, {0, 0}, true, {48, 60}},
    };
    for (const auto& c : cases) {
        const FrameVec2 s = GmMapLabelSize(c.tag, c.name, c.hasTag);
        EXPECT_EQ(s.x, c.size.x);
        EXPECT_EQ(s.y, c.size.y);
    }
}
