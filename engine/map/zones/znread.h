// Little-endian fields of a zone chunk read within its end: a read that does
// not fit fails and leaves the cursor where it was.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/rtl/endian.h"
#include "base/rtl/rtlmath.h"

struct ZnReader {
    const uint8_t* at;
    const uint8_t* end;

    uint64_t Left() const { return (uint64_t)(end - at); }
    const uint8_t* Take(uint64_t bytes) {
        if (bytes > Left())
            return nullptr;
        const uint8_t* p = at;
        at += bytes;
        return p;
    }
    bool U8(uint8_t* v) {
        const uint8_t* p = Take(1);
        return p && (*v = *p, true);
    }
    bool U16(uint32_t* v) {
        const uint8_t* p = Take(2);
        return p && (*v = LeGet16(p), true);
    }
    bool U32(uint32_t* v) {
        const uint8_t* p = Take(4);
        return p && (*v = LeGet32(p), true);
    }
    // Only finite values are taken.
    bool F32(float* v) {
        const uint8_t* p = Take(4);
        return p && (*v = MathBitsFloat(LeGet32(p)), std::isfinite(*v));
    }
};

inline float ZnGetF32(const uint8_t* p) {
    return MathBitsFloat(LeGet32(p));
}
