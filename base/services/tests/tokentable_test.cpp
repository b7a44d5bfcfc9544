/*
 * Checks the token table through small fixed lists: whole-word lookup, matching at a text cursor,
 * the way back from a value to its token, and the assertions on bad lists. Each test fills its own
 * table with Init first, and the pair arrays stay alive beside it because the table keeps the
 * token pointers. Several checks turn on the hashed length, which is that of the shortest token in
 * the list.
 */
#include "base/services/tokentable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The shortest token has two characters, so both tokens hash as "ab" and share one probe chain
// with "ab" in front.
TEST(TokenTable, ParseTakesTheFirstPlacedNotTheLongest) {
    const TokenPair pairs[] = {{L"ab", 1}, {L"abc", 2}};
    CTokenTable table;
    table.Init(2, pairs);
    const wchar_t text[] = L"abcd";
    const wchar_t* cursor = text;
    int value = 0;
    EXPECT_TRUE(table.Parse(&cursor, &value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(cursor, text + 2);
    // Whole words still tell them apart.
    EXPECT_TRUE(table.Find(L"ABC", &value));
    EXPECT_EQ(value, 2);
}

TEST(TokenTable, FindMatchesWholeWordsIgnoringAsciiCase) {
    const TokenPair pairs[] = {{L"ab", 1}, {L"Color", 2}, {L"\u00e9t\u00e9", 3}};
    CTokenTable table;
    table.Init(3, pairs);
    int value = 0;
    EXPECT_TRUE(table.Find(L"AB", &value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(table.Find(L"cOLOR", &value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(table.Find(L"\u00e9t\u00e9", &value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(table.Find(L"\u00c9T\u00c9", &value));  // only A-Z fold
    EXPECT_EQ(value, -1);
    // Reset so that the -1 below can only come from the next call.
    value = 0;
    EXPECT_FALSE(table.Find(L"abx", &value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(table.Find(L"a", &value));
    EXPECT_FALSE(table.Find(L"", &value));
}

TEST(TokenTable, ParseMissLeavesTheCursor) {
    const TokenPair pairs[] = {{L"abc", 1}, {L"abcdef", 2}, {L"xyz", 3}};
    CTokenTable table;
    table.Init(3, pairs);
    for (const wchar_t* text : {L"ab", L"", L"xy", L"abd", L"q"}) {
        const wchar_t* cursor = text;
        int value = 0;
        EXPECT_FALSE(table.Parse(&cursor, &value));
        EXPECT_EQ(value, -1);
        EXPECT_EQ(cursor, text);
    }
    // Parse asks for no word break after a token: the match ends by length alone, here before the
    // plus sign.
    const wchar_t text[] = L"XYZ+abc";
    const wchar_t* cursor = text;
    int value = 0;
    EXPECT_TRUE(table.Parse(&cursor, &value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(cursor, text + 3);
}

// Many tokens with long shared prefixes crowd the probe chains.
TEST(TokenTable, ManyTokensWithSharedPrefixes) {
    // All names exist before a pointer to one is taken, since a growing vector moves its strings
    // and would leave the pairs dangling.
    std::vector<std::wstring> names;
    for (int i = 0; i < 300; ++i)
        names.push_back(L"tok" + std::to_wstring(i));
    // Four characters are hashed, so "tok1", "tok10" to "tok19" and "tok100" to "tok199" are 111
    // tokens with one hash.
    std::vector<TokenPair> pairs;
    for (int i = 0; i < 300; ++i)
        pairs.push_back({names[i].c_str(), 1000 + i});
    CTokenTable table;
    table.Init((unsigned)pairs.size(), pairs.data());
    for (int i = 0; i < 300; ++i) {
        std::wstring upper = L"TOK" + std::to_wstring(i);
        int value = 0;
        ASSERT_TRUE(table.Find(upper.c_str(), &value)) << i;
        EXPECT_EQ(value, 1000 + i);
        EXPECT_STREQ(table.GetToken(1000 + i), names[i].c_str());
    }
    int value = 0;
    EXPECT_FALSE(table.Find(L"tok300", &value));
    EXPECT_EQ(table.GetToken(999), nullptr);
    // "tok1" is listed before "tok15" and shares the hashed prefix.
    const wchar_t text[] = L"tok15 rest";
    const wchar_t* cursor = text;
    EXPECT_TRUE(table.Parse(&cursor, &value));
    EXPECT_EQ(value, 1001);
    EXPECT_EQ(cursor, text + 4);
}

// Four pairs make eight slots: "yes" goes to slot 1, "true" moves on to slot 2, and -1 wraps to
// slot 7. Asking for 2 starts at "true", sees another value and stops at the empty slot 3.
TEST(TokenTable, GetTokenOfSharedValueIsTheFirstPlaced) {
    const TokenPair pairs[] = {{L"yes", 1}, {L"true", 1}, {L"no", 0}, {L"minus", -1}};
    CTokenTable table;
    table.Init(4, pairs);
    EXPECT_STREQ(table.GetToken(1), L"yes");
    EXPECT_STREQ(table.GetToken(0), L"no");
    EXPECT_STREQ(table.GetToken(-1), L"minus");
    EXPECT_EQ(table.GetToken(2), nullptr);
}

// The empty token brings the shortest length down to 0, which trips the second assertion.
TEST(TokenTableDeath, BadLists) {
    const TokenPair pairs[] = {{L"ab", 1}, {L"", 2}};
    CTokenTable table;
    EXPECT_EXIT(table.Init(0, pairs), testing::ExitedWithCode(1), "failed: count");
    EXPECT_EXIT(table.Init(2, pairs), testing::ExitedWithCode(1), "failed: m_hashLength");
}

}  // namespace
