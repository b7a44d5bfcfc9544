/*
 * Does arithmetic on numbers held as 32-bit limbs, lowest first, and builds a Diffie-Hellman
 * exchange on it, next to a key mix and RC4. PowMod reduces bit by bit and PowModOdd uses
 * Montgomery products; for an odd modulus both give the same result. GroupBlock publishes the
 * prime, generator and public value, and SharedSecret raises a client's value to the same private
 * exponent, so both sides reach one secret. High zero limbs are trimmed because NotLess compares
 * lengths first.
 */
#include "tools/standin/sicrypt.h"

#include <cstring>

namespace standin {
namespace {

// openssl prime -generate -safe -bits 512 -hex
const char PRIME_HEX[] =
    "D8E2050D5C079CB876475D77CC690DFF3A35722CA13E506249E81E00107BC65A"
    "4C39FF6C3C71B23DB3F354FD04704A397729B1BA1C87010C12F21752A78C1F2B";
const uint32_t GENERATOR = 2;
// The stand-in's private value (any 512-bit number serves a test group).
const char SERVER_PRIVATE_HEX[] =
    "5EED0F57A9D1B0C0FFEE1234567890ABCDEF00112233445566778899AABBCCDD"
    "0123456789ABCDEF0F1E2D3C4B5A69788796A5B4C3D2E1F00102030405060708";

}  // namespace

Number NumberFromHex(const char* hex) {
    const size_t digits = strlen(hex);
    // Eight digits fill a limb, rounded up, so 128 digits make 16 limbs. Leading zeros may leave
    // high zero limbs here, which PowMod trims from its modulus.
    Number n((digits + 7) / 8, 0);
    for (size_t k = 0; k < digits; ++k) {
        const char c = hex[digits - 1 - k];
        // Setting bit 0x20 folds capitals to small letters: 'D' becomes 'd', which gives 13. The
        // input must hold hex digits only.
        const uint32_t v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        n[k / 8] |= v << (4 * (k % 8));
    }
    return n;
}

namespace {

// Zero ends up as an empty vector.
void Trim(Number* n) {
    while (!n->empty() && !n->back())
        n->pop_back();
}

// The position of the highest set bit plus one: 5 gives 3 and zero gives 0, so loops counting down
// from it skip zero entirely.
unsigned Bits(const Number& n) {
    for (size_t k = n.size(); k--;)
        if (n[k])
            for (unsigned b = 32; b--;)
                if (n[k] >> b & 1)
                    return (unsigned)(k * 32 + b + 1);
    return 0;
}

bool Bit(const Number& n, unsigned bit) {
    return bit / 32 < n.size() && (n[bit / 32] >> (bit % 32) & 1);
}

// a >= b, both trimmed.
bool NotLess(const Number& a, const Number& b) {
    if (a.size() != b.size())
        return a.size() > b.size();
    for (size_t k = a.size(); k--;)
        if (a[k] != b[k])
            return a[k] > b[k];
    return true;
}

// Needs a >= b, otherwise the last borrow is lost.
void Subtract(Number* a, const Number& b) {
    int64_t borrow = 0;
    for (size_t k = 0; k < a->size(); ++k) {
        int64_t d = (int64_t)(*a)[k] - (k < b.size() ? b[k] : 0) - borrow;
        // A negative difference borrows from the next limb, and the cast wraps it: 0 - 1 stores
        // 0xFFFFFFFF and carries a borrow of 1.
        borrow = d < 0;
        (*a)[k] = (uint32_t)d;
    }
    Trim(a);
}

// Remainder by shifting in one bit at a time: slow and plain.
Number Mod(const Number& a, const Number& m) {
    Number r;
    // The remainder is below m before each step, so after doubling and adding a bit it is below 2m
    // and one subtraction is enough. 13 mod 5 goes 1, 3, 6 - 5 = 1, 3.
    for (unsigned bit = Bits(a); bit--;) {
        uint32_t carry = Bit(a, bit);
        for (uint32_t& limb : r) {
            const uint32_t next = limb >> 31;
            limb = limb << 1 | carry;
            carry = next;
        }
        // The bit shifted out of the top limb needs a new one; this also creates the first limb.
        if (carry)
            r.push_back(carry);
        if (NotLess(r, m))
            Subtract(&r, m);
    }
    return r;
}

Number Multiply(const Number& a, const Number& b) {
    Number p(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < b.size(); ++j) {
            // Cannot overflow: the largest product plus two full limbs is exactly 2^64 - 1.
            const uint64_t t = (uint64_t)a[i] * b[j] + p[i + j] + carry;
            p[i + j] = (uint32_t)t;
            carry = t >> 32;
        }
        p[i + b.size()] = (uint32_t)carry;
    }
    Trim(&p);
    return p;
}

// n must lie between 1 and 31, since a shift by 32 is undefined.
uint32_t Rotl(uint32_t v, unsigned n) {
    return v << n | v >> (32 - n);
}

uint32_t Le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

void PutLe32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        p[k] = (uint8_t)(v >> (8 * k));
}

// Writes a fixed width: short numbers are padded with zeros at the high end, long ones keep only
// their low bytes.
void PutNumber(uint8_t* p, const Number& n, size_t bytes) {
    memset(p, 0, bytes);
    const std::vector<uint8_t> b = NumberToBytes(n);
    memcpy(p, b.data(), b.size() < bytes ? b.size() : bytes);
}

// The block is four bytes holding 1, four for the generator, then 64 each for the prime and the
// public value: 136 in all.
struct Group {
    uint8_t block[136];
    Group() {
        PutLe32(block, 1);
        PutLe32(block + 4, GENERATOR);
        PutNumber(block + 8, NumberFromHex(PRIME_HEX), 64);
        PutNumber(block + 72, PowMod(Number{GENERATOR}, NumberFromHex(SERVER_PRIVATE_HEX), NumberFromHex(PRIME_HEX)), 64);
    }
};

}  // namespace

Number NumberFromBytes(const uint8_t* bytes, size_t count) {
    Number n((count + 3) / 4, 0);
    for (size_t k = 0; k < count; ++k)
        n[k / 4] |= (uint32_t)bytes[k] << (8 * (k % 4));
    Trim(&n);
    return n;
}

std::vector<uint8_t> NumberToBytes(const Number& n) {
    Number t = n;
    Trim(&t);
    // Whole limbs only, so the length is a multiple of 4 and zero gives no bytes.
    std::vector<uint8_t> bytes(t.size() * 4);
    for (size_t k = 0; k < t.size(); ++k)
        PutLe32(bytes.data() + 4 * k, t[k]);
    return bytes;
}

Number PowMod(const Number& base, const Number& exponent, const Number& modulus) {
    Number m = modulus;
    Trim(&m);
    Number result = Mod(Number{1}, m);
    Number b = Mod(base, m);
    // Square for every exponent bit from the top, and multiply where it is set. Exponent 5, binary
    // 101, runs through b, b^2 and b^4 * b.
    for (unsigned bit = Bits(exponent); bit--;) {
        result = Mod(Multiply(result, result), m);
        if (Bit(exponent, bit))
            result = Mod(Multiply(result, b), m);
    }
    return result;
}

namespace {

// a * b / R mod n with R = 2^(32 * limbs of n); a and b below n, n odd;
// nInv = -1 / n mod 2^32.
Number MontMul(const Number& a, const Number& b, const Number& n, uint32_t nInv) {
    const size_t limbs = n.size();
    // Two limbs more than n hold the carries of a round.
    std::vector<uint32_t> t(limbs + 2, 0);
    for (size_t i = 0; i < limbs; ++i) {
        const uint64_t ai = i < a.size() ? a[i] : 0;
        uint64_t carry = 0;
        for (size_t j = 0; j < limbs; ++j) {
            const uint64_t s = t[j] + ai * (j < b.size() ? b[j] : 0) + carry;
            t[j] = (uint32_t)s;
            carry = s >> 32;
        }
        uint64_t s = t[limbs] + carry;
        t[limbs] = (uint32_t)s;
        t[limbs + 1] = (uint32_t)(s >> 32);
        // m is chosen so that adding m * n clears the lowest limb, which can then be dropped. That
        // divides by 2^32 once per round, and by R after all of them.
        const uint64_t m = (uint32_t)(t[0] * nInv);
        carry = (t[0] + m * n[0]) >> 32;
        for (size_t j = 1; j < limbs; ++j) {
            s = t[j] + m * n[j] + carry;
            t[j - 1] = (uint32_t)s;
            carry = s >> 32;
        }
        s = t[limbs] + carry;
        t[limbs - 1] = (uint32_t)s;
        t[limbs] = t[limbs + 1] + (uint32_t)(s >> 32);
        t[limbs + 1] = 0;
    }
    Number r(t.begin(), t.begin() + (ptrdiff_t)limbs + 1);
    Trim(&r);
    // The sum stays below 2n, so one subtraction brings it into range.
    if (NotLess(r, n))
        Subtract(&r, n);
    return r;
}

}  // namespace

Number PowModOdd(const Number& base, const Number& exponent, const Number& modulus) {
    // The modulus must be odd: an even one has no inverse mod 2^32, and zero would leave no limb
    // to read.
    Number n = modulus;
    Trim(&n);
    uint32_t inv = n[0];  // Newton's steps double the correct low bits: 2, 4, ... 32
    for (int k = 0; k < 5; ++k)
        inv *= 2 - n[0] * inv;
    const uint32_t nInv = 0u - inv;
    Number rr(2 * n.size() + 1, 0);
    rr.back() = 1;
    rr = Mod(rr, n);  // R^2 mod n
    // Multiplying by R^2 and dividing by R leaves base * R, the form in which products keep their
    // factor R. The next line does the same for 1.
    const Number b = MontMul(Mod(base, n), rr, n, nInv);
    Number x = MontMul(Number{1}, rr, n, nInv);
    for (unsigned bit = Bits(exponent); bit--;) {
        x = MontMul(x, x, n, nInv);
        if (Bit(exponent, bit))
            x = MontMul(x, b, n, nInv);
    }
    // A product with plain 1 takes the factor R out again.
    return MontMul(x, Number{1}, n, nInv);
}

void KeyMix(const uint8_t key[20], uint8_t out[20]) {
    // All five words are loaded before any output, so out may be the same buffer as key. Sums wrap
    // mod 2^32, and several words are read before their own update and others after it, so the
    // order of the statements is part of the result.
    uint32_t w0 = Le32(key), w1 = Le32(key + 4), w2 = Le32(key + 8), w3 = Le32(key + 12), w4 = Le32(key + 16);
    const uint32_t a = w0 + 0x9FB498B3;
    w0 = w0 + 0x16745230;
    const uint32_t b = w1 + 0x66B0CD0D + Rotl(a, 5);
    w1 = w1 - 0x61032548;
    const uint32_t c = w2 + Rotl(b, 5) + ((~(a & 0x22222222)) & 0x0AA23BF9) + 0xF33D5697;
    w2 = w2 + c;
    const uint32_t d = Rotl(a, 30) + 0xD34049EA + w3 + (b ^ c ^ 0x0AA23BF9);
    w3 = w3 + Rotl(d, 5) + w4 + (c ^ 0xB10B3827) + 0x6ED9EBA1 + b;
    w4 = w4 + d;
    PutLe32(out, w0);
    PutLe32(out + 4, w1);
    PutLe32(out + 8, w2);
    PutLe32(out + 12, w3);
    PutLe32(out + 16, w4);
}

Rc4::Rc4(const uint8_t key[20]) {
    for (int n = 0; n < 256; ++n)
        m_s[n] = (uint8_t)n;
    uint8_t j = 0;
    for (int n = 0; n < 256; ++n) {
        // The 20 key bytes repeat over the 256 steps.
        j = (uint8_t)(j + key[n % 20] + m_s[n]);
        const uint8_t t = m_s[n];
        m_s[n] = m_s[j];
        m_s[j] = t;
    }
}

// The same call enciphers and deciphers. The state moves on with every byte, so each direction
// needs its own object and must pass its bytes in stream order; how they are cut into calls does
// not matter.
void Rc4::Process(uint8_t* data, size_t bytes) {
    for (size_t k = 0; k < bytes; ++k) {
        m_i = (uint8_t)(m_i + 1);
        const uint8_t t = m_s[m_i];
        m_j = (uint8_t)(m_j + t);
        m_s[m_i] = m_s[m_j];
        m_s[m_j] = t;
        data[k] ^= m_s[(uint8_t)(t + m_s[m_i])];
    }
}

const uint8_t* GroupBlock() {
    // Built on the first call and kept until the program ends, so the pointer stays valid.
    static const Group s_group;
    return s_group.block;
}

void SharedSecret(const uint8_t* clientPublic, size_t bytes, uint8_t secret[20]) {
    const Number shared =
        PowMod(NumberFromBytes(clientPublic, bytes), NumberFromHex(SERVER_PRIVATE_HEX), NumberFromHex(PRIME_HEX));
    // Only the low 20 bytes are kept.
    PutNumber(secret, shared, 20);
}

std::vector<uint8_t> PublicValue(const uint8_t* privateValue, size_t bytes) {
    return NumberToBytes(PowMod(Number{GENERATOR}, NumberFromBytes(privateValue, bytes), NumberFromHex(PRIME_HEX)));
}

}  // namespace standin
