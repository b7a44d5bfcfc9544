/*
 * Checks which terrain preference values are accepted or refused, and that reading an unknown id
 * stops the program. The settings outlive a single test, so the fixture saves both beforehand and
 * writes them back afterwards.
 */
#include <gtest/gtest.h>

#include "engine/map/terrain/trnprefs.h"

namespace {

class TrnPrefsTest : public testing::Test {
protected:
    void SetUp() override {
        reflections = TrnPrefsGet(TRN_PREF_REFLECTIONS);
        quality = TrnPrefsGet(TRN_PREF_TEX_QUALITY);
    }
    void TearDown() override {
        TrnPrefsSet(TRN_PREF_REFLECTIONS, reflections);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, quality);
    }
    unsigned reflections = 0;
    unsigned quality = 0;
};

// Values past the ranges were stored and then stopped the program; they are
// refused and the old value kept.
TEST_F(TrnPrefsTest, SetKeepsValuesInRangeAndRefusesTheRest) {
    ASSERT_TRUE(TrnPrefsSet(TRN_PREF_REFLECTIONS, 1));
    ASSERT_TRUE(TrnPrefsSet(TRN_PREF_TEX_QUALITY, 2));
    struct Case {
        unsigned id;
        unsigned value;
        bool accepted;
        unsigned reflections;
        unsigned quality;
    };
    // Rows run in order and build on each other, starting from 1 and 2: {1, 3} raises reflections
    // to 3, so the refused {1, 4} must still read 3. Setting ids 0 and 3 reports success yet
    // changes neither value.
    const Case cases[] = {
        {2, 4, true, 1, 4},  {1, 3, true, 3, 4},  {2, 5, false, 3, 4}, {1, 4, false, 3, 4},
        {2, 0xFFFFFFFF, false, 3, 4}, {0, 7, true, 3, 4}, {3, 0, true, 3, 4}, {2, 0, true, 3, 0},
        {1, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrnPrefsSet(c.id, c.value), c.accepted) << c.id << " " << c.value;
        EXPECT_EQ(TrnPrefsGet(TRN_PREF_REFLECTIONS), c.reflections) << c.id << " " << c.value;
        EXPECT_EQ(TrnPrefsGet(TRN_PREF_TEX_QUALITY), c.quality) << c.id << " " << c.value;
    }
}

TEST_F(TrnPrefsTest, GetOfAnUnknownIdIsAnAssertion) {
    // Each death happens in a child process, so the second check still runs.
    EXPECT_DEATH(TrnPrefsGet(0), "No valid case for switch variable '\"Invalid pref\"'");
    EXPECT_DEATH(TrnPrefsGet(3), "Invalid pref");
}

}  // namespace
