// Classes of single UTF-16 code units (no surrogate pairs), independent of
// the locale: scripts, letters, ASCII case and the class byte of CJK ideographs.
#pragma once

#include <cstdint>

const unsigned CHAR_SCRIPTS = 17;
const wchar_t CHAR_CJK_FIRST = 0x4E00;
const wchar_t CHAR_CJK_LAST = 0x9FA5;
const unsigned CHAR_CJK_COUNT = CHAR_CJK_LAST - CHAR_CJK_FIRST + 1;

// The ideograph class byte: exactly one of the two kind bits, and three 2-bit
// fields (0, 1 or 2) that the name rules test per language.
const unsigned CHAR_CJK_KIND_A = 0x80;
const unsigned CHAR_CJK_KIND_B = 0x40;

// Index 0 to 16 of the script range holding c, or -1.
int CharGetScript(wchar_t c);
// 1 for a letter of a supported script (the Latin-1 and Extended-A block is
// taken whole), else 0.
int CharIsLetter(wchar_t c);
// A-Z and a-z only; every other value is returned unchanged.
inline wchar_t CharToLowerAscii(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? (wchar_t)(c + 32) : c;
}
inline wchar_t CharToUpperAscii(wchar_t c) {
    return c >= L'a' && c <= L'z' ? (wchar_t)(c - 32) : c;
}
// The class byte of an ideograph U+4E00 to U+9FA5, 0 for any other value.
unsigned CharGetCjkClass(wchar_t c);
