#include <cstdlib>
#include <cwchar>

#include "base/rtl/str.h"

// long is 32 bits on Windows, so the C library's conversions give exactly the
// ranges wanted, with their overflow rules.
static_assert(sizeof(long) == 4);

float StrToFloat(const wchar_t text[], const wchar_t** end) {
    return (float)wcstod(text, const_cast<wchar_t**>(end));
}

int StrToInt(const wchar_t text[], const wchar_t** end, int radix) {
    return (int)wcstol(text, const_cast<wchar_t**>(end), radix);
}
int StrToInt(const char text[], const char** end, int radix) {
    return (int)strtol(text, const_cast<char**>(end), radix);
}

unsigned StrToUnsigned(const wchar_t text[], const wchar_t** end, int radix) {
    return (unsigned)wcstoul(text, const_cast<wchar_t**>(end), radix);
}
unsigned StrToUnsigned(const char text[], const char** end, int radix) {
    return (unsigned)strtoul(text, const_cast<char**>(end), radix);
}
