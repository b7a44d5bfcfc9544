// Little-endian fields appended to the byte array a map part's bloat writes.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/endian.h"
#include "base/rtl/rtlmath.h"

// Grows the array and returns the start of the new bytes. The pointer holds only until the array
// grows again, so the callers here write through it at once.
inline uint8_t* MsPutBytes(TArray<uint8_t>* out, unsigned bytes) {
    const unsigned at = out->Count();
    out->SetCount(at + bytes);
    return out->Ptr() + at;
}

inline void MsPut8(TArray<uint8_t>* out, uint32_t value) {
    *MsPutBytes(out, 1) = (uint8_t)value;
}

inline void MsPut16(TArray<uint8_t>* out, uint32_t value) {
    LePut16(MsPutBytes(out, 2), value);
}

inline void MsPut32(TArray<uint8_t>* out, uint32_t value) {
    LePut32(MsPutBytes(out, 4), value);
}

inline void MsPutF32(TArray<uint8_t>* out, float value) {
    // The float's bit pattern goes out unchanged, so MsGetF32 restores the exact value.
    MsPut32(out, MathFloatBits(value));
}

inline float MsGetF32(const uint8_t* p) {
    return MathBitsFloat(LeGet32(p));
}
