#include "external/src/tonal/src/tonal_string.h"

int TonalWideStrLen(const uint16_t* s) {
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

uint16_t* TonalWideStrCopyN(uint16_t* dst, const uint16_t* src, int count) {
    for (int i = 0; i < count; ++i)
        dst[i] = src[i];
    return dst;
}

uint16_t TonalWideCharLower(uint16_t c) {
    return c >= 'A' && c <= 'Z' ? uint16_t(c + 32) : c;
}

int TonalWideStrCmpNI(const uint16_t* a, const uint16_t* b, int n) {
    if (n <= 0)
        return 0;
    int i = 0;
    // Stops on the first unit that differs, on a's terminator or after n units.
    while (i < n - 1 && a[i] && TonalWideCharLower(a[i]) == TonalWideCharLower(b[i]))
        ++i;
    return int(TonalWideCharLower(a[i])) - int(TonalWideCharLower(b[i]));
}
