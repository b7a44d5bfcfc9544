/*
 * Implements the byte-string and memory helpers with plain loops and int counts. The four string
 * comparisons share one template, while appending, bounded copying and duplicating build on the
 * length and copy loops. None of the functions checks its pointers for null, so callers must pass
 * real buffers.
 */
#include "external/src/tonal/src/tonal_string.h"

#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_string"

int TonalStrLen(const char* s) {
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

char* TonalStrCopy(char* dst, const char* src) {
    char* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

char* TonalStrCopyN(char* dst, const char* src, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = src[i];
        if (!src[i])
            break;
    }
    return dst;
}

char* TonalStrCopyBounded(char* dst, const char* src, int size) {
    if (size <= 0)
        return dst;
    TonalStrCopyN(dst, src, size - 1);
    // Written even when the source was shorter, so dst must really hold size bytes. With size 4
    // and "abcdef", the copy stores "abc" and this puts the zero at dst[3].
    dst[size - 1] = 0;
    return dst;
}

char* TonalStrCat(char* dst, const char* src) {
    TonalStrCopy(dst + TonalStrLen(dst), src);
    return dst;
}

// n limits the appended bytes, not the buffer: dst needs room for its current length plus n plus
// the terminator.
char* TonalStrCatN(char* dst, const char* src, int n) {
    if (n <= 0)
        return dst;
    char* d = dst + TonalStrLen(dst);
    int i = 0;
    for (; i < n && src[i]; ++i)
        d[i] = src[i];
    d[i] = 0;
    return dst;
}

char TonalCharLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

namespace {

// Bytes compare as signed, so 0xE9 becomes -23 and sorts before 'a', unlike the standard strcmp.
// Folding covers only A to Z, and n of zero or less compares equal.
template <bool kFold>
int Compare(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        auto x = static_cast<signed char>(kFold ? TonalCharLower(a[i]) : a[i]);
        auto y = static_cast<signed char>(kFold ? TonalCharLower(b[i]) : b[i]);
        if (x != y)
            return x - y;
        if (!x)
            break;
    }
    return 0;
}

}  // namespace

int TonalStrCmp(const char* a, const char* b) {
    return Compare<false>(a, b, INT32_MAX);
}

int TonalStrCmpN(const char* a, const char* b, int n) {
    return Compare<false>(a, b, n);
}

int TonalStrCmpI(const char* a, const char* b) {
    return Compare<true>(a, b, INT32_MAX);
}

int TonalStrCmpNI(const char* a, const char* b, int n) {
    return Compare<true>(a, b, n);
}

const char* TonalStrStr(const char* s, const char* sub) {
    int length = TonalStrLen(sub);
    for (; *s; ++s)
        if (TonalStrCmpN(s, sub, length) == 0)
            return s;
    // Reached with an empty sub only when s is empty too; otherwise the first zero-length
    // comparison has already matched.
    return length == 0 ? s : nullptr;
}

int TonalMemCmp(const void* a, const void* b, int n) {
    auto* x = static_cast<const unsigned char*>(a);
    auto* y = static_cast<const unsigned char*>(b);
    for (int i = 0; i < n; ++i)
        if (x[i] != y[i])
            return x[i] - y[i];
    return 0;
}

void* TonalMemMove(void* dst, const void* src, int n) {
    auto* d = static_cast<unsigned char*>(dst);
    auto* s = static_cast<const unsigned char*>(src);
    // When the source lies below the destination, copying from the end keeps overlapping bytes
    // from being overwritten before they are read.
    if (s < d) {
        while (n-- > 0)
            d[n] = s[n];
    } else {
        for (int i = 0; i < n; ++i)
            d[i] = s[i];
    }
    return dst;
}

char* TonalStrDup(const char* s) {
    int length = TonalStrLen(s);
    auto* copy = static_cast<char*>(TONAL_ALLOC(uint32_t(length) + 1));
    return copy ? TonalStrCopy(copy, s) : nullptr;
}

const char* TonalSkipSpace(const char* s) {
    while (*s == '\t' || *s == '\n' || *s == ' ')
        ++s;
    return s;
}
