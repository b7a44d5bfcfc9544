// New characters' appearance choices from the tables' file: counts and
// values in their fields, faces numbered through the races, and damaged
// tables refused whole with the earlier ones kept.
#include <gtest/gtest.h>

#include "qm/const/constappear.h"
#include "qm/const/constchar.h"
#include "qm/const/tests/consttest.h"

namespace {

// The loaded tables are shared by the whole process, so they are reset on both sides of a test:
// neither rows left by an earlier test nor this one's can change another's result.
class ConstAppear : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

// Both kinds of row open with three words, the key and two counts. The value fields after them
// have a fixed width, however many of them are in use.
const unsigned STYLE_ROW_WORDS = 3 + CONST_APPEARANCE_HAIR_STYLES_MAX;
const unsigned COLOR_ROW_WORDS = 3 + 2 * CONST_APPEARANCE_COLORS_MAX;

std::vector<uint32_t> StyleRow(unsigned race, unsigned sex, unsigned profession, unsigned faces,
                               std::vector<uint32_t> styles) {
    // The key runs through professions first, then sexes, then races: with 11 professions, race 1,
    // sex 1, profession 3 gives (1 * 2 + 1) * 11 + 3 = 36.
    std::vector<uint32_t> row = {(race * 2 + sex) * CHAR_PROFESSIONS + profession, faces, (uint32_t)styles.size()};
    row.insert(row.end(), styles.begin(), styles.end());
    // Pads a short list with zeros and cuts a long one to the row's width. The count word keeps
    // the list's real size, so an overlong list makes a row of the right length with a count that
    // is too high.
    row.resize(STYLE_ROW_WORDS);
    return row;
}

std::vector<uint32_t> ColorRow(unsigned race, unsigned profession, std::vector<uint32_t> hair,
                               std::vector<uint32_t> skin) {
    // Sex is no part of this key: race 2, profession 3 gives 2 * 11 + 3 = 25.
    std::vector<uint32_t> row = {race * CHAR_PROFESSIONS + profession, (uint32_t)hair.size(), (uint32_t)skin.size()};
    row.insert(row.end(), hair.begin(), hair.end());
    // The hair block is filled up before the skin values are added, because those must start at
    // the same word whatever the number of hair colours.
    row.resize(3 + CONST_APPEARANCE_COLORS_MAX);
    row.insert(row.end(), skin.begin(), skin.end());
    row.resize(COLOR_ROW_WORDS);
    return row;
}

bool LoadStyles(const std::vector<std::vector<uint32_t>>& rows) {
    return LoadGuarded(Container({{CONST_CHUNK_APPEARANCE_STYLES, Rows(rows)}}));
}

bool LoadColors(const std::vector<std::vector<uint32_t>>& rows) {
    return LoadGuarded(Container({{CONST_CHUNK_APPEARANCE_COLORS, Rows(rows)}}));
}

}  // namespace

TEST_F(ConstAppear, NoneUntilTheFileNamesThem) {
    // Starts at a value other than 0, so the check below proves that the call writes the count
    // even when it returns null.
    unsigned count = 7;
    for (unsigned property : {0u, 1u, 2u, 7u})
        EXPECT_EQ(ConstCharGetAppearanceCount(property, 1, 3, 0), 0u);
    EXPECT_EQ(ConstColorHairGet(1, 0, 3, &count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(ConstAppear, ChoicesAndValues) {
    // The higher key comes first, so rows need not be sorted. The faces of the two races add up to
    // 32, which still fits the field.
    ASSERT_TRUE(LoadStyles({StyleRow(1, 1, 3, 4, {8, 63, 2}), StyleRow(0, 1, 3, 28, {})}));
    // This load brings colours only; the style checks below rely on the styles of the load before
    // it staying in place. The first hair word comes back as value 5 with its random flag set.
    ASSERT_TRUE(LoadColors({ColorRow(2, 3, {5 | 0x100, 31}, {0x17})}));
    EXPECT_EQ(ConstCharGetAppearanceCount(CONST_APPEARANCE_FACE, 1, 3, 1), 4u);
    EXPECT_EQ(ConstCharGetAppearanceCount(CONST_APPEARANCE_HAIR_STYLE, 1, 3, 1), 3u);
    EXPECT_EQ(ConstCharGetAppearanceCount(CONST_APPEARANCE_FACE, 1, 3, 0), 0u);
    EXPECT_EQ(ConstCharGetHairStyle(1, 1, 3, 1), 63u);
    // Colours are the race's and profession's, whichever the sex.
    for (unsigned sex : {0u, 1u}) {
        unsigned count = 0;
        const ConstColorEntry* hair = ConstColorHairGet(2, sex, 3, &count);
        ASSERT_EQ(count, 2u);
        EXPECT_EQ(hair[0].value, 5u);
        EXPECT_EQ(ConstColorHairGetFlags(hair[0]), CONST_COLOR_FLAG_RANDOM);
        EXPECT_EQ(ConstColorHairGetFlags(hair[1]), 0u);
        EXPECT_EQ(ConstCharGetAppearanceCount(CONST_APPEARANCE_SKIN_COLOR, 2, 3, sex), 1u);
    }
    EXPECT_EQ(ConstCharGetHairColor(1, 2, 3), 31u);
    EXPECT_EQ(ConstCharGetSkinColor(0, 2, 3), 0x17u);
    // Past the tables there is nothing to choose.
    EXPECT_EQ(ConstCharGetAppearanceCount(CONST_APPEARANCE_FACE, 3, 3, 1), 0u);
    EXPECT_EQ(ConstCharGetAppearanceCount(CONST_APPEARANCE_FACE, 1, CHAR_PROFESSIONS, 1), 0u);
    EXPECT_EQ(ConstCharGetAppearanceCount(CONST_APPEARANCE_FACE, 1, 3, 2), 0u);
    EXPECT_EQ(ConstCharGetAppearanceCount(5, 1, 3, 1), 0u);
    // The row has three styles, so index 3 is the first one past them.
    EXPECT_DEATH(ConstCharGetHairStyle(3, 1, 3, 1), "index < styles.styleCount");
}

TEST_F(ConstAppear, DamagedTablesKeepTheEarlierOnes) {
    ASSERT_TRUE(LoadStyles({StyleRow(1, 0, 2, 3, {1})}));
    ASSERT_TRUE(LoadColors({ColorRow(1, 2, {4}, {})}));
    struct Case {
        bool styles;
        std::vector<std::vector<uint32_t>> rows;
    };
    const Case cases[] = {
        {true, {StyleRow(0, 0, 1, CONST_APPEARANCE_FACES_MAX + 1, {})}},
        {true, {StyleRow(0, 0, 1, 1, std::vector<uint32_t>(CONST_APPEARANCE_HAIR_STYLES_MAX + 1, 1))}},
        {true, {StyleRow(0, 0, 1, 1, {CONST_APPEARANCE_HAIR_STYLES_MAX})}},
        // 20 + 12 faces fit the field; one more does not.
        {true, {StyleRow(0, 1, 4, 20, {}), StyleRow(1, 1, 4, 6, {}), StyleRow(2, 1, 4, 7, {})}},
        {false, {ColorRow(0, 1, {CONST_APPEARANCE_COLORS_MAX}, {})}},
        {false, {ColorRow(0, 1, {}, {0x10000})}},
        {false, {ColorRow(0, 1, std::vector<uint32_t>(CONST_APPEARANCE_COLORS_MAX + 1, 1), {})}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.styles ? LoadStyles(c.rows) : LoadColors(c.rows));
        // None of the refused rows has this key. A load that cleared the tables before it had
        // checked everything would show up here as a count of 0.
        EXPECT_EQ(ConstCharGetAppearanceCount(CONST_APPEARANCE_FACE, 1, 2, 0), 3u);
        EXPECT_EQ(ConstCharGetHairColor(0, 1, 2), 4u);
    }
    // The same three rows as in the refused case with one face fewer, 20 + 6 + 6 = 32, which shows
    // that the sum alone was at fault there.
    EXPECT_TRUE(LoadStyles({StyleRow(0, 1, 4, 20, {}), StyleRow(1, 1, 4, 6, {}), StyleRow(2, 1, 4, 6, {})}));
}
