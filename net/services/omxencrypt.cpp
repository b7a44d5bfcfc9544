/*
 * Pads a text pair into a block as long as the modulus and raises it to the public exponent.
 * OmxKeyBytes screens the key, and the other entry points take their sizes from its result. The
 * block is built big-endian while the big numbers work on little-endian bytes, so it is reversed
 * on the way in and again on the way out.
 */
#include "net/services/omxencrypt.h"

#include "base/crypt/cptapi.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/services/bignum.h"
#include "net/gamelib/gamelib.h"

namespace {

// 2 * 20 + 2 = 42: the label hash and the seed, plus the leading 0 and the 0x01 before the text.
const unsigned PADDING_BYTES = 2 * OMX_HASH_BYTES + 2;

// SHA-1 of buffers in the standard byte order: the hash service hands its
// five state words out in memory order.
void Sha1(uint8_t digest[OMX_HASH_BYTES], unsigned count, const unsigned bytes[], const void* const data[]) {
    uint8_t words[OMX_HASH_BYTES];
    CryptHashBuffers(CRYPT_HASH_SHA1, words, count, bytes, data);
    // Reverses each word: 36 3E 99 A9 in memory becomes A9 99 3E 36.
    for (unsigned i = 0; i < OMX_HASH_BYTES; i += 4)
        BePut32(digest + i, LeGet32(words + i));
}

// dst ^= MGF1(seed), cut to dstBytes.
void Mgf1Xor(uint8_t* dst, unsigned dstBytes, const uint8_t* seed, unsigned seedBytes) {
    uint8_t digest[OMX_HASH_BYTES];
    // Each round yields 20 bytes and the last is cut: 235 bytes take 12 rounds, with 15 bytes used
    // from the twelfth.
    for (uint32_t counter = 0, done = 0; done < dstBytes; ++counter) {
        uint8_t counterBytes[4];
        BePut32(counterBytes, counter);
        const unsigned bytes[] = {seedBytes, sizeof(counterBytes)};
        const void* const data[] = {seed, counterBytes};
        Sha1(digest, 2, bytes, data);
        for (unsigned i = 0; i < OMX_HASH_BYTES && done < dstBytes; ++i)
            dst[done++] ^= digest[i];
    }
    MemWipe(digest, sizeof(digest));
}

}  // namespace

unsigned OmxKeyBytes(const OmxPublicKey& key) {
    if (!key.modulus)
        return 0;
    unsigned k = key.modulusBytes;
    while (k && !key.modulus[k - 1])
        --k;
    // The size test comes first, so modulus[0] is read only when there are bytes.
    const bool usable = k > PADDING_BYTES && k <= OMX_MAX_MODULUS_BYTES && (key.modulus[0] & 1) &&
                        key.exponent >= 3 && (key.exponent & 1);
    return usable ? k : 0;
}

unsigned OmxMaxTextBytes(const OmxPublicKey& key) {
    const unsigned k = OmxKeyBytes(key);
    // A usable key has k of at least 43 and gives at least 1, so 0 means an unusable key.
    return k ? k - PADDING_BYTES : 0;
}

unsigned OmxEncrypt(const OmxPublicKey& key, unsigned destBytes, void* dest, const wchar_t first[],
                    const wchar_t second[]) {
    ASSERT(dest && first && second);
    const unsigned k = OmxKeyBytes(key);
    if (!k)
        return 0;
    ASSERT(destBytes >= k);

    // M: the UTF-8 of "first:second"; each 16-bit unit takes at most 3 bytes.
    const unsigned firstBytes = StrUtf8Bytes(first) - 1;
    // StrUtf8Bytes counts the terminator: "a" and "b" give 1 + 1 + 2 - 1 = 3.
    const unsigned textBytes = firstBytes + 1 + StrUtf8Bytes(second) - 1;
    ASSERT(textBytes <= k - PADDING_BYTES);

    // EM = 0, seed, maskedDB with DB = lHash, zeros, 0x01, M.
    uint8_t em[OMX_MAX_MODULUS_BYTES + 1];  // + the terminator of the text's copy
    MemZero(em, k);
    uint8_t* seed = em + 1;
    uint8_t* db = em + 1 + OMX_HASH_BYTES;
    const unsigned dbBytes = k - 1 - OMX_HASH_BYTES;
    Sha1(db, 0, nullptr, nullptr);
    uint8_t* text = em + k - textBytes;
    text[-1] = 0x01;
    StrToUtf8((char*)text, first, firstBytes + 1);
    // Overwrites the terminator left by the first copy, so it must follow it.
    text[firstBytes] = ':';
    StrToUtf8((char*)text + firstBytes + 1, second, textBytes - firstBytes);
    GameEntropyFill(OMX_HASH_BYTES, seed);
    // The order is fixed: the plain seed masks db, then the masked db masks the seed.
    Mgf1Xor(db, dbBytes, seed, OMX_HASH_BYTES);
    Mgf1Xor(seed, OMX_HASH_BYTES, db, dbBytes);

    // c = EM^e mod n, EM read big-endian; c written big-endian over k bytes.
    uint8_t le[OMX_MAX_MODULUS_BYTES];
    // The leading 0 of em becomes the top byte, which keeps the number below the modulus.
    for (unsigned i = 0; i < k; ++i)
        le[i] = em[k - 1 - i];
    TBigNumStack<> message, modulus, exponent, cipher;
    message.SetBytes(k, le);
    modulus.SetBytes(k, key.modulus);
    exponent.Set(key.exponent);
    cipher.PowMod(message, exponent, modulus);
    unsigned cipherBytes;
    const uint8_t* c = (const uint8_t*)cipher.GetBytes(&cipherBytes);
    uint8_t* out = (uint8_t*)dest;
    // A result shorter than k bytes gets zeros in front.
    for (unsigned i = 0; i < k; ++i)
        out[k - 1 - i] = i < cipherBytes ? c[i] : 0;
    MemWipe(em, sizeof(em));
    MemWipe(le, sizeof(le));
    return k;
}
