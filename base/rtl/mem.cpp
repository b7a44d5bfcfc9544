#include "base/rtl/mem.h"

#include <cstdint>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"

void* MemAlloc(size_t bytes) {
    return ExeHeapAlloc(bytes, 0, __FILE__, __LINE__);
}

void MemFree(void* block) {
    ExeHeapFree(block);
}

int MemCmp(const void* a, const void* b, size_t bytes) {
    ASSERT((a && b) || !bytes);
    const unsigned char* pa = (const unsigned char*)a;
    const unsigned char* pb = (const unsigned char*)b;
    // Equal words are passed over whole; the first differing word, and the
    // tail, are compared byte by byte in address order.
    for (; bytes >= 4; pa += 4, pb += 4, bytes -= 4) {
        uint32_t wa, wb;
        memcpy(&wa, pa, 4);
        memcpy(&wb, pb, 4);
        if (wa != wb)
            break;
    }
    for (; bytes; ++pa, ++pb, --bytes) {
        if (*pa != *pb)
            return *pa < *pb ? -1 : 1;
    }
    return 0;
}

void MemCopy(void* dst, const void* src, size_t bytes) {
    ASSERT((dst && src) || !bytes);
    const char* d = (const char*)dst;
    const char* s = (const char*)src;
    ASSERT(d + bytes <= s || s + bytes <= d);
    memcpy(dst, src, bytes);
}

void MemMove(void* dst, const void* src, size_t bytes) {
    ASSERT((dst && src) || !bytes);
    memmove(dst, src, bytes);
}

void MemSet(void* dst, unsigned char value, size_t bytes) {
    ASSERT(dst || !bytes);
    memset(dst, value, bytes);
}

void MemZero(void* dst, size_t bytes) {
    ASSERT(dst || !bytes);
    memset(dst, 0, bytes);
}

void MemWipe(void* dst, size_t bytes) {
    ASSERT(dst || !bytes);
    memset(dst, 0, bytes);
    // The compiler must assume the zeros are read here, so it keeps the stores
    // even into memory that is freed or goes out of scope next.
    __asm__ __volatile__("" : : "r"(dst) : "memory");
}
