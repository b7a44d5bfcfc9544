#include "base/services/charclass.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(CharClass, ScriptRanges) {
    struct Case {
        wchar_t c;
        int script;
    };
    const Case cases[] = {
        {0x0000, 0},   {0x001F, 0},   {0x0020, 1},   {0x007E, 1},   {0x007F, -1},  {0x00A0, -1},
        {0x00A1, 2},   {0x017F, 2},   {0x0180, -1},  {0x0390, -1},  {0x0391, 3},   {0x045F, 3},
        {0x2010, 4},   {0x20B5, 4},   {0x20B6, -1},  {0x2100, 5},   {0x266A, 5},   {0x3000, 6},
        {0x301F, 6},   {0x3020, -1},  {0x3041, 7},   {0x3094, 7},   {0x30A1, 8},   {0x30FE, 8},
        {0x3105, 9},   {0x3129, 9},   {0x3131, 10},  {0x318E, 10},  {0x4E00, 11},  {0x9FA5, 11},
        {0x9FA6, -1},  {0xAC00, 12},  {0xD7A3, 12},  {0xD800, -1},  {0xF900, 13},  {0xFA6A, 13},
        {0xFF01, 14},  {0xFF64, 14},  {0xFF65, 15},  {0xFF9F, 15},  {0xFFA0, -1},  {0xFFE0, 16},
        {0xFFE6, 16},  {0xFFE7, -1},  {0xFFFF, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharGetScript(c.c), c.script) << std::hex << (unsigned)c.c;
}

// Every code unit against a plain scan of the ranges, so the search never
// drifts from the table.
TEST(CharClass, LettersAtEveryEdge) {
    const unsigned letters[][2] = {
        {0x41, 0x5A},     {0x61, 0x7A},     {0xC0, 0x17F},    {0x391, 0x45F},   {0x3041, 0x3094},
        {0x30A1, 0x30FE}, {0x3105, 0x3129}, {0x3131, 0x318E}, {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3},
        {0xF900, 0xFA6A}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
    };
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        int expected = 0;
        for (const auto& r : letters)
            expected |= c >= r[0] && c <= r[1];
        ASSERT_EQ(CharIsLetter((wchar_t)c), expected) << std::hex << c;
    }
    EXPECT_EQ(CharIsLetter(0x00D7), 1);
    EXPECT_EQ(CharIsLetter(0x00F7), 1);
    EXPECT_EQ(CharIsLetter(0x00BF), 0);
    EXPECT_EQ(CharIsLetter(0x0390), 0);
    EXPECT_EQ(CharIsLetter(0xFF20), 0);
}

TEST(CharClass, AsciiCaseOnly) {
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        const wchar_t ch = (wchar_t)c;
        const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
        ASSERT_EQ(CharToLowerAscii(ch), upper ? ch + 32 : ch);
        ASSERT_EQ(CharToUpperAscii(ch), lower ? ch - 32 : ch);
    }
    EXPECT_EQ(CharToLowerAscii(0x00C0), 0x00C0);
}

TEST(CharClass, CjkClassRowsAndTotals) {
    EXPECT_EQ(CharGetCjkClass(0x4E00), 0x55u);
    EXPECT_EQ(CharGetCjkClass(0x4E01), 0x55u);
    EXPECT_EQ(CharGetCjkClass(0x4E02), 0x80u);
    EXPECT_EQ(CharGetCjkClass(0x4E03), 0x55u);
    EXPECT_EQ(CharGetCjkClass(0x4E07), 0x55u);
    EXPECT_EQ(CharGetCjkClass(0x4E0C), 0x40u);
    EXPECT_EQ(CharGetCjkClass(0x4E0E), 0x54u);
    EXPECT_EQ(CharGetCjkClass(0x4E10), 0x58u);
    EXPECT_EQ(CharGetCjkClass(0x4DFF), 0u);
    EXPECT_EQ(CharGetCjkClass(0x9FA6), 0u);
    EXPECT_EQ(CharGetCjkClass(L'A'), 0u);

    std::map<unsigned, unsigned> counts;
    for (unsigned c = CHAR_CJK_FIRST; c <= CHAR_CJK_LAST; ++c) {
        const unsigned cls = CharGetCjkClass((wchar_t)c);
        ASSERT_EQ(((cls & 0x80) != 0) + ((cls & 0x40) != 0), 1) << std::hex << c;
        for (unsigned shift = 0; shift < 6; shift += 2)
            ASSERT_LE((cls >> shift) & 3, 2u) << std::hex << c;
        ++counts[cls];
    }
    EXPECT_EQ(counts[0x80], 9999u);
    EXPECT_EQ(counts[0x40], 2551u);
    EXPECT_EQ(counts[0x55], 1673u);
}

}  // namespace
