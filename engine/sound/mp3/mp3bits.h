// Bit reading from a bounded buffer, most significant bit first. Bits past the
// buffer read as zeros and the position still advances, so that no loop over
// bad data reads outside the buffer or stops advancing.
#pragma once

#include <cstdint>

#include "base/rtl/endian.h"

struct Mp3Bits {
    const uint8_t* data;
    uint32_t bytes;  // readable bytes
    uint32_t pos;    // bit position
};

// The next 32 bits from the position, of which at least the top 25 are valid.
inline uint32_t Mp3PeekBits32(const Mp3Bits* bits) {
    const uint32_t at = bits->pos >> 3;
    uint32_t word;
    if (at < bits->bytes && bits->bytes - at >= 4) {
        word = BeGet32(bits->data + at);
    } else {
        word = 0;
        for (uint32_t i = 0; i < 4 && at + i < bits->bytes; ++i)
            word |= (uint32_t)bits->data[at + i] << (24 - 8 * i);
    }
    return word << (bits->pos & 7);
}

// n bits (1-25), most significant first; advances the position.
inline uint32_t Mp3GetBits(Mp3Bits* bits, unsigned n) {
    const uint32_t value = Mp3PeekBits32(bits) >> (32 - n);
    bits->pos += n;
    return value;
}

// The next 8 bits without advancing.
inline uint32_t Mp3PeekBits8(const Mp3Bits* bits) {
    return Mp3PeekBits32(bits) >> 24;
}
