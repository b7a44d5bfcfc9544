// The string library: zero-terminated UTF-16 text, with narrow overloads.
// Sizes are in characters and include the terminator; every sized write
// terminates and cuts rather than overflow. A count of (unsigned)-1 means
// no limit. All functions are stateless and may be called from any thread.
#pragma once

#include <cstdarg>

template <class T>
class TArray;

// Length and size.
unsigned StrLen(const wchar_t str[]);
unsigned StrLen(const char str[]);
unsigned StrBytes(const wchar_t str[]);  // with the terminator
unsigned StrBytes(const char str[]);

// Comparison: -1, 0 or 1, over at most chars characters. Wide units compare
// unsigned, narrow units signed. The I forms fold only A-Z to a-z.
int StrCmp(const wchar_t a[], const wchar_t b[], unsigned chars = (unsigned)-1);
int StrCmp(const char a[], const char b[], unsigned chars = (unsigned)-1);
int StrCmpI(const wchar_t a[], const wchar_t b[], unsigned chars = (unsigned)-1);
int StrCmpI(const char a[], const char b[], unsigned chars = (unsigned)-1);

// Sized copies: at most chars - 1 characters and a terminator; chars 0 writes nothing.
void StrCopy(wchar_t dest[], const wchar_t source[], unsigned chars);
void StrCopy(char dest[], const char source[], unsigned chars);
unsigned StrCopyCount(wchar_t dest[], const wchar_t source[], unsigned chars);
void StrCopyLower(wchar_t dest[], const wchar_t source[], unsigned chars);
void StrCat(wchar_t dest[], const wchar_t source[], unsigned chars);
void StrCat(char dest[], const char source[], unsigned chars);

// A heap copy, freed with ExeHeapFree.
wchar_t* StrDup(const wchar_t str[]);
char* StrDup(const char str[]);

// Case. StrLower folds in place over at most chars - 1 characters.
void StrLower(wchar_t str[], unsigned chars = (unsigned)-1);
wchar_t CharToLower(wchar_t ch);  // A-Z and the Latin-1 capitals except U+00D7, U+00D8, U+00DE
char StrHexDigit(unsigned value);  // upper-case digit of the low 4 bits
int StrHexValue(wchar_t c);        // value of a hexadecimal digit of either case, -1 for any other character

// Search. StrChr looks at most chars characters far and can find the terminator;
// StrChrR never finds it. An empty needle matches at the start of the haystack.
const wchar_t* StrChr(const wchar_t str[], wchar_t ch, unsigned chars = (unsigned)-1);
const char* StrChr(const char str[], char ch, unsigned chars = (unsigned)-1);
const wchar_t* StrChrR(const wchar_t str[], wchar_t ch);
const char* StrChrR(const char str[], char ch);
const wchar_t* StrStr(const wchar_t haystack[], const wchar_t needle[]);
const char* StrStr(const char haystack[], const char needle[]);
const wchar_t* StrStrI(const wchar_t haystack[], const wchar_t needle[]);
const char* StrStrI(const char haystack[], const char needle[]);

inline wchar_t* StrChr(wchar_t str[], wchar_t ch, unsigned chars = (unsigned)-1) {
    return const_cast<wchar_t*>(StrChr(const_cast<const wchar_t*>(str), ch, chars));
}
inline char* StrChr(char str[], char ch, unsigned chars = (unsigned)-1) {
    return const_cast<char*>(StrChr(const_cast<const char*>(str), ch, chars));
}
inline wchar_t* StrChrR(wchar_t str[], wchar_t ch) {
    return const_cast<wchar_t*>(StrChrR(const_cast<const wchar_t*>(str), ch));
}
inline char* StrChrR(char str[], char ch) {
    return const_cast<char*>(StrChrR(const_cast<const char*>(str), ch));
}
inline wchar_t* StrStr(wchar_t haystack[], const wchar_t needle[]) {
    return const_cast<wchar_t*>(StrStr(const_cast<const wchar_t*>(haystack), needle));
}
inline char* StrStr(char haystack[], const char needle[]) {
    return const_cast<char*>(StrStr(const_cast<const char*>(haystack), needle));
}
inline wchar_t* StrStrI(wchar_t haystack[], const wchar_t needle[]) {
    return const_cast<wchar_t*>(StrStrI(const_cast<const wchar_t*>(haystack), needle));
}
inline char* StrStrI(char haystack[], const char needle[]) {
    return const_cast<char*>(StrStrI(const_cast<const char*>(haystack), needle));
}

// Formatting. In a wide format %s takes a wide string and %S a narrow one; in a
// narrow format %s takes a narrow string and %S a wide one. The buffer is always
// terminated (when chars > 0); the result is the length it holds, and chars - 1
// may mean the text was cut.
int StrPrintf(wchar_t buffer[], unsigned chars, const wchar_t format[], ...);
int StrPrintf(char buffer[], unsigned chars, const char format[], ...)
    __attribute__((format(ms_printf, 3, 4)));
int StrPrintfV(wchar_t buffer[], unsigned chars, const wchar_t format[], va_list args);
int StrPrintfV(char buffer[], unsigned chars, const char format[], va_list args)
    __attribute__((format(ms_printf, 3, 0)));

// Appends to a growable string, which keeps its terminator counted.
void StrAppendPrintf(TArray<wchar_t>* dest, const wchar_t format[], ...);
void StrAppendPrintf(TArray<char>* dest, const char format[], ...) __attribute__((format(ms_printf, 2, 3)));
void StrAppendPrintfV(TArray<wchar_t>* dest, const wchar_t format[], va_list args);
void StrAppendPrintfV(TArray<char>* dest, const char format[], va_list args) __attribute__((format(ms_printf, 2, 0)));

// Numbers, by the rules of the C library's conversions. The end tells where parsing stopped.
float StrToFloat(const wchar_t text[], const wchar_t** end);
int StrToInt(const wchar_t text[], const wchar_t** end, int radix);
int StrToInt(const char text[], const char** end, int radix);
unsigned StrToUnsigned(const wchar_t text[], const wchar_t** end, int radix);
unsigned StrToUnsigned(const char text[], const char** end, int radix);

// UTF-8. Each 16-bit unit is one character (surrogates are not paired); 4-byte
// sequences are dropped when reading. Both stop where the next character would
// not fit with its terminator and return the units written without it.
unsigned StrToUtf8(char dest[], const wchar_t source[], unsigned destBytes);
unsigned StrUtf8Bytes(const wchar_t str[], unsigned chars = (unsigned)-1);  // with the terminator
unsigned StrFromUtf8(wchar_t dest[], const char source[], unsigned destChars);

// Tokens: skips leading delimiters, then reads up to the next delimiter, which
// is left for the next call. A double quote in the delimiter set quotes a token
// that may hold the other delimiters. True when a token was read (an empty
// pair of quotes is a token). Characters beyond the buffer are passed over.
bool StrGetToken(const wchar_t** cursor, TArray<wchar_t>* dest, const wchar_t delimiters[]);  // dest empty
bool StrGetToken(const wchar_t** cursor, wchar_t dest[], unsigned chars, const wchar_t delimiters[]);
