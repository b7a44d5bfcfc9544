// Coded text: the one form in which user-visible text travels inside the
// client and between client and server. A zero-terminated array of 16-bit
// words: segments that name a localized string by id with parameters, and
// literal runs. Words 0 to 3 end and join segments, 10 to 255 are characters
// of literal runs, and from 256 up words carry value digits.
#pragma once

#include <cstdint>

static_assert(sizeof(wchar_t) == 2, "coded text words are the program's 16-bit characters");

const wchar_t TERM_FINAL = 0;         // ends the whole text; its last word
const wchar_t TERM_INTERMEDIATE = 1;  // ends a literal run and a nested parameter
const wchar_t CONCAT_CODED = 2;       // begins a coded segment joined to the one before
const wchar_t CONCAT_LITERAL = 3;     // begins a literal segment
const wchar_t STRING_CHAR_FIRST = 10;  // smallest character of a literal run
const unsigned WORD_VALUE_BASE = 0x100;
const unsigned WORD_BIT_MORE = 0x8000;  // on every word of a number but its last
const unsigned CODED_NUMBER_BASE = 0x7F00;
const unsigned CODED_DIGIT_MAX = CODED_NUMBER_BASE - 1;
const unsigned CODED_NUMBER_MAX_WORDS = 3;  // of a 32-bit value

// Parameter kinds, written as the word WORD_VALUE_BASE + kind.
const unsigned TEXT_PARAM_NUM1 = 1;      // 1-6: numbers, "%num1%" to "%num6%"
const unsigned TEXT_PARAM_STR1 = 7;      // 7-9: literal text, "%str1%" to "%str3%"
const unsigned TEXT_PARAM_SEGMENT1 = 10;  // 10-12: nested coded text, "%str1%" to "%str3%"
const unsigned TEXT_PARAM_PLAYER1 = 13;  // 13-15: player ids, made names by the receiver
const unsigned TEXT_PARAM_KINDS = 16;    // kinds are below this
const unsigned TEXT_PARAM_NUMS = 6;
const unsigned TEXT_PARAM_STRS = 3;

// Nested parameters open at most this many levels below the outer one; the
// format has no limit, but text from outside must not run the walks deep.
const unsigned CODED_MAX_DEPTH = 16;
// Text from outside stops this many levels short of the limit: room for the
// levels the client puts around it (a chat line holds the line in a
// parameter, the sanitiser a player's name in place of the id).
const unsigned CODED_CLIENT_DEPTH = 8;
const unsigned CODED_OUTSIDE_MAX_DEPTH = CODED_MAX_DEPTH - CODED_CLIENT_DEPTH;

inline bool IsParam(unsigned word) {
    return word >= WORD_VALUE_BASE + TEXT_PARAM_NUM1 && word < WORD_VALUE_BASE + TEXT_PARAM_KINDS;
}
inline bool IsParamSegment(unsigned word) {
    return word >= WORD_VALUE_BASE + TEXT_PARAM_SEGMENT1 && word < WORD_VALUE_BASE + TEXT_PARAM_PLAYER1;
}
inline bool IsParamLiteral(unsigned word) {
    return word >= WORD_VALUE_BASE + TEXT_PARAM_STR1 && word < WORD_VALUE_BASE + TEXT_PARAM_SEGMENT1;
}
inline bool IsParamNumeric(unsigned word) {
    return IsParam(word) && !IsParamSegment(word) && !IsParamLiteral(word);
}
// Whether a word carries a value digit, with or without WORD_BIT_MORE.
inline bool IsValueWord(unsigned word) {
    return (word & ~WORD_BIT_MORE) >= WORD_VALUE_BASE;
}

// The words of a 32-bit value, most significant first; returns their count.
unsigned CodedNumberWords(uint32_t value, wchar_t words[CODED_NUMBER_MAX_WORDS]);
