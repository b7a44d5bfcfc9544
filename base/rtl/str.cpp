/*
 * Implements the string functions as templates over the character type, with thin wide and narrow
 * wrappers at the end of the file. Case-insensitive and lower-casing variants pass FoldAscii as a
 * template argument where exact ones pass Same, so both run the same loop. Sizes given to the
 * copying functions count the whole destination buffer in characters, terminator included.
 */
#include "base/rtl/str.h"

#include "base/os/win32/core/exeheap.h"

// One template serves both widths. Units compare as the width's own integer:
// wide text as unsigned 16-bit, narrow text as signed 8-bit.
static inline unsigned Unit(wchar_t ch) {
    return (unsigned short)ch;
}
// Narrow bytes from 0x80 up become negative and so sort before ASCII: 0xE9 compares as -23.
static inline int Unit(char ch) {
    return (signed char)ch;
}

template <class T>
static inline T FoldAscii(T ch) {
    // Folding goes to lower case, which affects order as well as equality: '_' (0x5F) sorts after
    // 'Z' in StrCmp but before it in StrCmpI, where 'Z' counts as 0x7A.
    return (ch >= 'A' && ch <= 'Z') ? (T)(ch + ('a' - 'A')) : ch;
}

template <class T>
static inline T Same(T ch) {
    return ch;
}

template <class T>
static unsigned Len(const T str[]) {
    const T* end = str;
    while (*end)
        ++end;
    return (unsigned)(end - str);
}

template <class T, T (*FOLD)(T)>
static int Compare(const T a[], const T b[], unsigned chars) {
    for (; chars; --chars, ++a, ++b) {
        auto ua = Unit(FOLD(*a));
        auto ub = Unit(FOLD(*b));
        if (ua != ub)
            return ua < ub ? -1 : 1;
        // The units are equal here, so a zero means both strings ended together. Running out of
        // chars also counts as equal, and a limit of 0 reads nothing.
        if (!ua)
            break;
    }
    return 0;
}

template <class T, T (*FOLD)(T)>
static unsigned Copy(T dest[], const T source[], unsigned chars) {
    if (!chars)
        return 0;
    unsigned i = 0;
    // Keeps one place for the terminator: copying "hello" with chars 4 stores "hel" and returns 3.
    // Writing the test as i + 1 < chars avoids a subtraction.
    for (; i + 1 < chars && source[i]; ++i)
        dest[i] = FOLD(source[i]);
    dest[i] = 0;
    return i;
}

template <class T>
static void Cat(T dest[], const T source[], unsigned chars) {
    if (!chars)
        return;
    unsigned len = 0;
    // Stops at the last place even if dest has no terminator within chars; Copy then gets a size
    // of 1 and writes just a terminator there. Appending "xyz" to "ab" with chars 5 leaves 3
    // places and gives "abxy".
    while (len + 1 < chars && dest[len])
        ++len;
    Copy<T, Same<T>>(dest + len, source, chars - len);
}

template <class T>
static T* Dup(const T str[]) {
    // The extra unit carries the terminator into the duplicate.
    size_t bytes = (Len(str) + 1) * sizeof(T);
    return (T*)ExeHeapDup(str, bytes, 0, __FILE__, __LINE__);
}

template <class T>
static const T* Chr(const T str[], T ch, unsigned chars) {
    for (; chars; --chars, ++str) {
        // The match is tested before the end, so searching for 0 finds the terminator if it lies
        // within chars. ChrR stops at the terminator first and returns null for 0.
        if (*str == ch)
            return str;
        if (!*str)
            break;
    }
    return nullptr;
}

template <class T>
static const T* ChrR(const T str[], T ch) {
    const T* found = nullptr;
    for (; *str; ++str) {
        if (*str == ch)
            found = str;
    }
    return found;
}

template <class T, T (*FOLD)(T)>
static const T* Find(const T haystack[], const T needle[]) {
    for (;; ++haystack) {
        unsigned i = 0;
        // Cannot run past the haystack: its terminator differs from any non-zero needle unit,
        // which ends the loop.
        while (needle[i] && FOLD(haystack[i]) == FOLD(needle[i]))
            ++i;
        // Tested before the haystack's end, so an empty needle matches at once, even in an empty
        // haystack.
        if (!needle[i])
            return haystack;
        if (!*haystack)
            return nullptr;
    }
}

unsigned StrLen(const wchar_t str[]) {
    return Len(str);
}
unsigned StrLen(const char str[]) {
    return Len(str);
}

// Size in bytes with the terminator: L"ab" takes 6 with 16-bit units.
unsigned StrBytes(const wchar_t str[]) {
    return (Len(str) + 1) * sizeof(wchar_t);
}
unsigned StrBytes(const char str[]) {
    return Len(str) + 1;
}

int StrCmp(const wchar_t a[], const wchar_t b[], unsigned chars) {
    return Compare<wchar_t, Same<wchar_t>>(a, b, chars);
}
int StrCmp(const char a[], const char b[], unsigned chars) {
    return Compare<char, Same<char>>(a, b, chars);
}
// Folds A to Z alone, so accented capitals and their small letters stay different, unlike in
// CharToLower.
int StrCmpI(const wchar_t a[], const wchar_t b[], unsigned chars) {
    return Compare<wchar_t, FoldAscii<wchar_t>>(a, b, chars);
}
int StrCmpI(const char a[], const char b[], unsigned chars) {
    return Compare<char, FoldAscii<char>>(a, b, chars);
}

void StrCopy(wchar_t dest[], const wchar_t source[], unsigned chars) {
    Copy<wchar_t, Same<wchar_t>>(dest, source, chars);
}
void StrCopy(char dest[], const char source[], unsigned chars) {
    Copy<char, Same<char>>(dest, source, chars);
}
// A result of chars - 1 can mean an exact fit or a cut string; the count alone does not tell them
// apart.
unsigned StrCopyCount(wchar_t dest[], const wchar_t source[], unsigned chars) {
    return Copy<wchar_t, Same<wchar_t>>(dest, source, chars);
}
void StrCopyLower(wchar_t dest[], const wchar_t source[], unsigned chars) {
    Copy<wchar_t, FoldAscii<wchar_t>>(dest, source, chars);
}

void StrCat(wchar_t dest[], const wchar_t source[], unsigned chars) {
    Cat(dest, source, chars);
}
void StrCat(char dest[], const char source[], unsigned chars) {
    Cat(dest, source, chars);
}

wchar_t* StrDup(const wchar_t str[]) {
    return Dup(str);
}
char* StrDup(const char str[]) {
    return Dup(str);
}

void StrLower(wchar_t str[], unsigned chars) {
    // chars is a buffer size: the last place is the terminator's.
    for (; chars > 1 && *str; --chars, ++str)
        *str = FoldAscii(*str);
}

wchar_t CharToLower(wchar_t ch) {
    // Latin-1 capitals, minus the multiplication sign (D7), O with stroke (D8) and thorn (DE).
    if ((ch >= 0x41 && ch <= 0x5A) || (ch >= 0xC0 && ch <= 0xD6) || (ch >= 0xD9 && ch <= 0xDD))
        return (wchar_t)(ch + 0x20);
    return ch;
}

char StrHexDigit(unsigned value) {
    // Uses the low four bits only, so 0x1F gives 'F'.
    return "0123456789ABCDEF"[value & 0xF];
}

int StrHexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

const wchar_t* StrChr(const wchar_t str[], wchar_t ch, unsigned chars) {
    return Chr(str, ch, chars);
}
const char* StrChr(const char str[], char ch, unsigned chars) {
    return Chr(str, ch, chars);
}
const wchar_t* StrChrR(const wchar_t str[], wchar_t ch) {
    return ChrR(str, ch);
}
const char* StrChrR(const char str[], char ch) {
    return ChrR(str, ch);
}

const wchar_t* StrStr(const wchar_t haystack[], const wchar_t needle[]) {
    return Find<wchar_t, Same<wchar_t>>(haystack, needle);
}
const char* StrStr(const char haystack[], const char needle[]) {
    return Find<char, Same<char>>(haystack, needle);
}
const wchar_t* StrStrI(const wchar_t haystack[], const wchar_t needle[]) {
    return Find<wchar_t, FoldAscii<wchar_t>>(haystack, needle);
}
const char* StrStrI(const char haystack[], const char needle[]) {
    return Find<char, FoldAscii<char>>(haystack, needle);
}
