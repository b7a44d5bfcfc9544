// Creation items and countries: the program's own dyes, the starter items
// and countries from the tables' file, answered for any chapter, profession
// or index a summary or a list may bring.
#include <gtest/gtest.h>

#include "qm/const/constchar.h"
#include "qm/const/constcountry.h"
#include "qm/const/constitem.h"
#include "qm/const/tests/consttest.h"

namespace {

// A loaded table outlives the test that loaded it, so each test resets before and after itself;
// TearDown also runs when an ASSERT has ended the body early.
class ConstItem : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

// Flattens the three keys into the row index the chunk uses, with the type varying fastest, then
// the profession, then the chapter. Chapter 1, profession 3, type 2 becomes (CHAR_PROFESSIONS + 3)
// * CONST_STARTER_TYPES + 2.
unsigned StarterIndex(unsigned chapter, unsigned profession, unsigned type) {
    return (chapter * CHAR_PROFESSIONS + profession) * CONST_STARTER_TYPES + type;
}

// Packs a country code with its first letter in the low byte: 'C' (0x43) and 'A' (0x41) give
// 0x4143.
uint32_t Code(char a, char b) {
    return (uint32_t)a | (uint32_t)b << 8;
}

}  // namespace

TEST_F(ConstItem, DyesOfferedAtCreation) {
    const unsigned expected[] = {9, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(ConstDyeGetColor(i), expected[i]) << i;
    EXPECT_EQ(ConstDyeGetColor(~0u), 0u);
}

TEST_F(ConstItem, StarterItems) {
    // Starts non-zero so that the check for 0 below proves the call writes the second item even
    // when there is none.
    uint32_t second = 7;
    EXPECT_EQ(ConstItemGetStarter(1, 1, 0, &second), 0u);
    EXPECT_EQ(second, 0u);
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_STARTERS, Rows({
                                                                  {StarterIndex(1, 3, 2), 0x4321, 5},
                                                                  {StarterIndex(5, 10, 3), 99, 0},
                                                              })}})));
    EXPECT_EQ(ConstItemGetStarter(1, 3, 2, &second), 0x4321u);
    EXPECT_EQ(second, 5u);
    EXPECT_EQ(ConstItemGetStarter(5, 10, 3, &second), 99u);
    EXPECT_EQ(ConstItemGetStarter(1, 3, 1, &second), 0u);
    // Chapters and professions past the tables have no starter items.
    for (unsigned chapter : {CONST_CHAPTERS, 15u, ~0u})
        EXPECT_EQ(ConstItemGetStarter(chapter, 3, 2, &second), 0u);
    EXPECT_EQ(ConstItemGetStarter(1, CHAR_PROFESSIONS, 2, &second), 0u);
    // Unlike chapter and profession, the starter type is a precondition: a value out of range
    // stops on an assertion instead of answering 0.
    EXPECT_DEATH(ConstItemGetStarter(1, 3, CONST_STARTER_TYPES, &second), "starterType < CONST_STARTER_TYPES");

    // The first index after the last valid one, so this catches a bound that is off by one.
    const unsigned past = CONST_CHAPTERS * CHAR_PROFESSIONS * CONST_STARTER_TYPES;
    EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_STARTERS, Rows({{past, 1, 1}})}})));
    EXPECT_EQ(ConstItemGetStarter(1, 3, 2, &second), 0x4321u);
}

TEST_F(ConstItem, Countries) {
    // Runs one step past the last country on purpose: that index must answer like an unnamed
    // country.
    for (unsigned i = 0; i <= CONST_COUNTRIES; ++i) {
        EXPECT_EQ(ConstCountryGetName(i), CONST_TEXT_NONE);
        EXPECT_STREQ(ConstCountryGetCode(i), L"");
    }
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_COUNTRIES, Rows({
                                                                   {0, 3000, Code('C', 'A')},
                                                                   {CONST_COUNTRIES - 1, 3195, Code('Z', 'W')},
                                                               })}})));
    EXPECT_EQ(ConstCountryGetName(0), 3000u);
    EXPECT_STREQ(ConstCountryGetCode(0), L"CA");
    EXPECT_STREQ(ConstCountryGetCode(CONST_COUNTRIES - 1), L"ZW");
    EXPECT_EQ(ConstCountryGetName(CONST_COUNTRIES), CONST_TEXT_NONE);
    EXPECT_STREQ(ConstCountryGetCode(CONST_COUNTRIES), L"");

    // A code must be two capital letters and nothing else: these are lower case, a single letter,
    // a bit set above the two bytes, and characters that are not letters.
    for (uint32_t bad : {Code('c', 'a'), Code('C', 0), Code('C', 'A') | 0x10000u, Code('%', 's')})
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_COUNTRIES, Rows({{1, 3001, bad}})}})));
    EXPECT_STREQ(ConstCountryGetCode(0), L"CA");
}
