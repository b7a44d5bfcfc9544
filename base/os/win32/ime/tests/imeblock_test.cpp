/*
 * Builds composition, candidate and reading blocks directly, without a window or an input method,
 * and checks them against their byte layout. The blocks start with a header of 32-bit words,
 * followed by the characters; ImeWord and ImeWideAt read them back at byte offsets. They come from
 * the program's own heap, so the tests ask ExeHeapSize for the size and release them with FREE.
 * The last two tests cover the clause attribute limit and the conversion of multibyte text.
 */
#include "base/os/win32/ime/imeblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/ime/imeint.h"
#include "base/os/win32/ime/tests/imefake.h"

// The 7 characters include the terminator and take 14 bytes after the 32-byte header. The clauses
// follow without padding at 46, which is no multiple of 4.
TEST(ImeBlock, CompositionLayout) {
    const ImeClause clauses[2] = {{3, 5, 1}, {5, 6, 2}};
    void* block = ImeBuildCompositionBlock({3, 6, 4, 1, 0}, L"ab\x65e5\x672c\x8a9e.", 7, clauses, 2);
    const uint32_t header[8] = {3, 6, 4, 1, 0, 2, 14, 24};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(ImeWord(block, i * 4), header[i]) << i;
    EXPECT_EQ(ImeWideAt(block, 32, 7), std::wstring(L"ab\x65e5\x672c\x8a9e.", 7));
    const uint32_t tail[6] = {3, 5, 1, 5, 6, 2};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(ImeWord(block, 46 + i * 4), tail[i]) << i;
    EXPECT_EQ(ExeHeapSize(block), 32u + 14 + 24);
    FREE(block);
}

TEST(ImeBlock, CandidateLayout) {
    std::wstring longOne(300, L'x');
    longOne[0] = L' ';
    const wchar_t unterminated[3] = {L'p', L'q', L'r'};
    const ImeCandString strings[4] = {
        {L"a b\tc", 100}, {longOne.c_str(), 1000}, {unterminated, 2}, {nullptr, 5},
    };
    void* block = ImeBuildCandidateBlock({1, 30, 1, -1, 18, 9}, strings, 4);
    // The size is fixed at room for ten full strings, 32 + 10 * 256 * 2, though only four are
    // given here.
    EXPECT_EQ(ExeHeapSize(block), 5152u);
    // The last word counts text bytes with terminators. The null string still takes one
    // terminator, the final 1 in the sum.
    const uint32_t header[8] = {1, 30, 1, 0xFFFFFFFF, 18, 9, 4, (4 + 255 + 1 + 3 + 1) * 2};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(ImeWord(block, i * 4), header[i]) << i;
    // Characters of value 32 or less are left out; a string keeps at most 255.
    EXPECT_EQ(ImeWideAt(block, 32, 4), std::wstring(L"abc\0", 4));
    EXPECT_EQ(ImeWideAt(block, 40, 256), std::wstring(255, L'x') + L'\0');
    EXPECT_EQ(ImeWideAt(block, 552, 4), std::wstring(L"pq\0\0", 4));
    FREE(block);
}

// Ten strings of two characters and a terminator make 10 * 3 * 2 = 60 bytes.
TEST(ImeBlock, CandidateAtMostTenStrings) {
    ImeCandString strings[12];
    for (ImeCandString& s : strings)
        s = {L"\x4e00\x4e01", 255};
    void* block = ImeBuildCandidateBlock({0, 12, 0, 3, 0, 10}, strings, 12);
    EXPECT_EQ(ImeWord(block, 24), 10u);
    EXPECT_EQ(ImeWord(block, 28), 60u);
    FREE(block);
}

TEST(ImeBlock, ReadingLayout) {
    void* block = ImeBuildReadingBlock(1, L"\x3105\x3106", 2, 1);
    // Reading characters take 32 bits each, so two of them after the 16-byte header make 24 bytes.
    const uint32_t words[6] = {1, 2, 1, 8, 0x3105, 0x3106};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(ImeWord(block, i * 4), words[i]) << i;
    EXPECT_EQ(ExeHeapSize(block), 24u);
    FREE(block);

    std::wstring many(500, L'z');
    block = ImeBuildReadingBlock(0, many.c_str(), 500, -1);
    EXPECT_EQ(ImeWord(block, 4), IME_READING_MAX);
    EXPECT_EQ(ImeWord(block, 8), 0xFFFFFFFFu);
    EXPECT_EQ(ImeWord(block, 12), IME_READING_MAX * 4);
    FREE(block);
}

TEST(ImeBlock, ClauseAttribute) {
    EXPECT_EQ(ImeClauseAttribute(0), 0u);
    EXPECT_EQ(ImeClauseAttribute(5), 5u);
    EXPECT_EQ(ImeClauseAttribute(-1), 6u);
    EXPECT_EQ(ImeClauseAttribute(6), 6u);
    EXPECT_EQ(ImeClauseAttribute(200), 6u);
}

TEST(ImeAnsi, CharacterByCharacter) {
    ImeCodePage cp = {936, {}};
    for (unsigned b = 0x81; b < 0xFF; ++b)
        cp.lead[b] = true;
    // The literal is split because a hex escape runs on through every hex digit: "\xE3b" would be
    // read as one escape.
    const char text[] = "a\xC4\xE3" "b\xC4";  // a, a Han character, b, a lead byte cut off
    wchar_t out[8] = {};
    unsigned offsets[8] = {};
    EXPECT_EQ(ImeAnsiToWide(cp, text, 5, out, 8, offsets), 4u);
    EXPECT_EQ(out[0], L'a');
    EXPECT_EQ(out[1], (wchar_t)0x4F60);
    EXPECT_EQ(out[2], L'b');
    // Byte offset where each character starts. The Han character covers bytes 1 and 2, so b is at
    // 3; the cut-off lead byte still counts as a character, at 4.
    const unsigned expected[4] = {0, 1, 3, 4};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(offsets[i], expected[i]) << i;
    EXPECT_EQ(ImeAnsiToWide(cp, text, 5, out, 2, nullptr), 2u);  // stops at the room given
}
