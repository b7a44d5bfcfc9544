// The stand-in server's own arithmetic and cipher, written apart from the
// client's so that each can catch the other's mistakes: 512-bit modular
// powers, the cipher key mix and RC4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace standin {

// Little-endian 32-bit limbs.
using Number = std::vector<uint32_t>;

Number NumberFromBytes(const uint8_t* bytes, size_t count);
// Little-endian bytes without leading zero limbs, as the protocol carries them.
std::vector<uint8_t> NumberToBytes(const Number& n);
Number NumberFromHex(const char* hex);  // big-endian hex digits
Number PowMod(const Number& base, const Number& exponent, const Number& modulus);
// The same by Montgomery products, for an odd modulus: fast enough for 2048 bits.
Number PowModOdd(const Number& base, const Number& exponent, const Number& modulus);

void KeyMix(const uint8_t key[20], uint8_t out[20]);

class Rc4 {
public:
    Rc4() = default;
    explicit Rc4(const uint8_t key[20]);
    void Process(uint8_t* data, size_t bytes);

private:
    uint8_t m_s[256] = {};
    uint8_t m_i = 0;
    uint8_t m_j = 0;
};

// The test group (generator 2 and a safe 512-bit prime) with the stand-in's
// public value; its private value never leaves the stand-in.
const uint8_t* GroupBlock();  // 136 bytes
// The first 20 bytes of the shared value for a client's public value.
void SharedSecret(const uint8_t* clientPublic, size_t bytes, uint8_t secret[20]);
// What a client with this private value sends as its public value.
std::vector<uint8_t> PublicValue(const uint8_t* privateValue, size_t bytes);

}  // namespace standin
