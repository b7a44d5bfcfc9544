/*
 * Zero-pads the key to 20 bytes, reads it as five little-endian words, stirs them with additions,
 * rotations and bit operations modulo 2^32, and writes them back little-endian.
 */
#include "net/msg/msgutil.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/mem.h"

namespace {

uint32_t Rotl(uint32_t v, unsigned n) {
    return v << n | v >> (32 - n);
}

}  // namespace

void MsgCipherKeyMix(unsigned keyBytes, const uint8_t key[], uint8_t out[20]) {
    // A null key is accepted only with a length of zero.
    ASSERT(key || !keyBytes);
    ASSERT_TEXT(keyBytes <= 20, "init");
    uint8_t z[20] = {};
    for (unsigned i = 0; i < keyBytes && i < 20; ++i)
        z[i] ^= key[i];
    uint32_t w[5];
    for (unsigned k = 0; k < 5; ++k)
        w[k] = LeGet32(z + 4 * k);

    const uint32_t a = w[0] + 0x9FB498B3;
    w[0] += 0x16745230;
    const uint32_t b = w[1] + 0x66B0CD0D + Rotl(a, 5);
    w[1] -= 0x61032548;
    const uint32_t c = w[2] + Rotl(b, 5) + (~(a & 0x22222222) & 0x0AA23BF9) + 0xF33D5697;
    w[2] += c;
    const uint32_t d = Rotl(a, 30) + 0xD34049EA + w[3] + (b ^ c ^ 0x0AA23BF9);
    // Must run before w[4] changes, since it adds the unmixed w[4].
    w[3] = w[3] + Rotl(d, 5) + w[4] + (c ^ 0xB10B3827) + 0x6ED9EBA1 + b;
    w[4] += d;

    for (unsigned k = 0; k < 5; ++k)
        LePut32(out + 4 * k, w[k]);
    MemWipe(z, sizeof(z));
}
