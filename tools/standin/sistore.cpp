#include "tools/standin/sistore.h"

#include <cstring>

#include "tools/standin/sicrypt.h"

namespace standin {
namespace {

uint32_t Rotl(uint32_t v, unsigned n) {
    return v << n | v >> (32 - n);
}

// MGF1 over SHA-1, cut to bytes.
std::vector<uint8_t> Mgf1(const uint8_t* seed, size_t seedBytes, size_t bytes) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> input(seed, seed + seedBytes);
    input.resize(seedBytes + 4);
    for (uint32_t counter = 0; out.size() < bytes; ++counter) {
        for (int k = 0; k < 4; ++k)
            input[seedBytes + k] = (uint8_t)(counter >> (24 - 8 * k));
        uint8_t digest[20];
        Sha1(input.data(), input.size(), digest);
        out.insert(out.end(), digest, digest + 20);
    }
    out.resize(bytes);
    return out;
}

}  // namespace

std::vector<uint8_t> StoreKeyModulus() {
    std::vector<uint8_t> bytes = NumberToBytes(NumberFromHex(STORE_KEY_MODULUS_HEX));
    bytes.resize(STORE_KEY_BYTES);
    return bytes;
}

void Sha1(const void* data, size_t bytes, uint8_t digest[20]) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::vector<uint8_t> m((const uint8_t*)data, (const uint8_t*)data + bytes);
    m.push_back(0x80);
    while (m.size() % 64 != 56)
        m.push_back(0);
    const uint64_t bits = (uint64_t)bytes * 8;
    for (int k = 7; k >= 0; --k)
        m.push_back((uint8_t)(bits >> (8 * k)));
    for (size_t block = 0; block < m.size(); block += 64) {
        uint32_t w[80];
        for (int t = 0; t < 16; ++t) {
            const uint8_t* p = &m[block + 4 * t];
            w[t] = (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
        }
        for (int t = 16; t < 80; ++t)
            w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int t = 0; t < 80; ++t) {
            uint32_t f, k;
            if (t < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (t < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (t < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const uint32_t temp = Rotl(a, 5) + f + e + k + w[t];
            e = d;
            d = c;
            c = Rotl(b, 30);
            b = a;
            a = temp;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    for (int k = 0; k < 20; ++k)
        digest[k] = (uint8_t)(h[k / 4] >> (24 - 8 * (k % 4)));
}

bool StoreDecrypt(const uint8_t* block, size_t bytes, std::vector<uint8_t>* message) {
    const size_t k = STORE_KEY_BYTES;
    if (bytes != k)
        return false;
    std::vector<uint8_t> le(block, block + bytes);
    for (size_t i = 0; i < k / 2; ++i)
        std::swap(le[i], le[k - 1 - i]);
    const Number n = NumberFromHex(STORE_KEY_MODULUS_HEX);
    const Number c = NumberFromBytes(le.data(), le.size());
    if (NumberToBytes(c).size() > k)
        return false;
    std::vector<uint8_t> m = NumberToBytes(PowModOdd(c, NumberFromHex(STORE_KEY_PRIVATE_HEX), n));
    m.resize(k);
    std::vector<uint8_t> em(m.rbegin(), m.rend());
    if (em[0])
        return false;
    uint8_t* seed = &em[1];
    uint8_t* db = &em[21];
    const size_t dbBytes = k - 21;
    const std::vector<uint8_t> seedMask = Mgf1(db, dbBytes, 20);
    for (size_t i = 0; i < 20; ++i)
        seed[i] ^= seedMask[i];
    const std::vector<uint8_t> dbMask = Mgf1(seed, 20, dbBytes);
    for (size_t i = 0; i < dbBytes; ++i)
        db[i] ^= dbMask[i];
    uint8_t lHash[20];
    Sha1("", 0, lHash);
    if (memcmp(db, lHash, 20))
        return false;
    size_t at = 20;
    while (at < dbBytes && !db[at])
        ++at;
    if (at == dbBytes || db[at] != 1)
        return false;
    message->assign(db + at + 1, db + dbBytes);
    return true;
}

}  // namespace standin
