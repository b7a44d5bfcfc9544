#include <bit>
#include <cstring>

#include "base/crypt/cptkey.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/mem.h"

// The key stream is gathered into words in memory order.
static_assert(std::endian::native == std::endian::little);

namespace {

class CCryptKey : public CHandleObject {
public:
    virtual void Process(unsigned reserved, uint8_t* output, unsigned bytes, const uint8_t* input) = 0;
    virtual void Unimplemented() = 0;
};

class CRc4Key : public CCryptKey {
public:
    CRc4Key(unsigned bytes, const uint8_t data[]) {
        ASSERT(bytes);
        ASSERT(data);
        for (unsigned k = 0; k < 256; ++k)
            m_s[k] = (uint8_t)k;
        uint8_t j = 0;
        for (unsigned k = 0; k < 256; ++k) {
            j = (uint8_t)(j + m_s[k] + data[k % bytes]);
            Swap(k, j);
        }
    }
    // The state is the key: none of it stays behind in freed memory.
    ~CRc4Key() override {
        MemWipe(m_s, sizeof(m_s));
        MemWipe(&m_i, sizeof(m_i));
        MemWipe(&m_j, sizeof(m_j));
    }

    void Process(unsigned, uint8_t* output, unsigned bytes, const uint8_t* input) override {
        if (bytes < WIDE_MIN_BYTES)
            ProcessBytes(output, bytes, input);
        else
            ProcessWide(output, bytes, input);
    }
    void Unimplemented() override { ASSERT(!"Unimplemented"); }

private:
    void Swap(unsigned a, unsigned b) {
        uint8_t t = m_s[a];
        m_s[a] = m_s[b];
        m_s[b] = t;
    }

    // The indices live in registers for the loop; the state in memory.
    void ProcessBytes(uint8_t* output, unsigned bytes, const uint8_t* input) {
        uint8_t i = (uint8_t)m_i;
        uint8_t j = (uint8_t)m_j;
        uint8_t* s = m_s;
        for (unsigned n = 0; n < bytes; ++n) {
            i = (uint8_t)(i + 1);
            const uint8_t si = s[i];
            j = (uint8_t)(j + si);
            const uint8_t sj = s[j];
            s[i] = sj;
            s[j] = si;
            output[n] = input[n] ^ s[(uint8_t)(si + sj)];
        }
        m_i = i;
        m_j = j;
    }

    // The same stream from a copy of the state widened to one word per entry:
    // a byte store followed by a load of its neighbour, as S[i] and S[i + 1]
    // are, makes the processor wait for the store to retire. The key stream is
    // gathered into a machine word and XORed with the input a word at a time.
    void ProcessWide(uint8_t* output, unsigned bytes, const uint8_t* input) {
        uintptr_t s[256];
        for (unsigned k = 0; k < 256; ++k)
            s[k] = m_s[k];
        uintptr_t i = m_i;
        uintptr_t j = m_j;
        auto next = [&]() {
            i = (i + 1) & 255;
            const uintptr_t si = s[i];
            j = (j + si) & 255;
            const uintptr_t sj = s[j];
            s[i] = sj;
            s[j] = si;
            return s[(si + sj) & 255];
        };
        unsigned n = 0;
        for (; bytes - n >= sizeof(uintptr_t); n += sizeof(uintptr_t)) {
            uintptr_t stream = 0;
#pragma GCC unroll 8
            for (unsigned b = 0; b < sizeof(uintptr_t); ++b)
                stream |= next() << (8 * b);
            uintptr_t word;
            memcpy(&word, input + n, sizeof(word));
            word ^= stream;
            memcpy(output + n, &word, sizeof(word));
        }
        for (; n < bytes; ++n)
            output[n] = (uint8_t)(input[n] ^ next());
        for (unsigned k = 0; k < 256; ++k)
            m_s[k] = (uint8_t)s[k];
        m_i = (uint32_t)i;
        m_j = (uint32_t)j;
        MemWipe(s, sizeof(s));
    }

    // Widening the state costs about as much as a few hundred bytes of stream.
    static const unsigned WIDE_MIN_BYTES = 1024;

    uint32_t m_i = 0;
    uint32_t m_j = 0;
    uint8_t m_s[256];
};

CCryptKey* GetKey(HCryptKey key) {
    ASSERT(key);
    return static_cast<CCryptKey*>(HandleGetObject(HandleToRec(key), HANDLE_KEY_CRYPTKEY));
}

void CheckAlgorithm(unsigned algorithm) {
    if (algorithm != CRYPT_KEY_RC4)
        ASSERT_SWITCH_UNREACHED(algorithm);
}

uint32_t Rotl(uint32_t v, unsigned n) {
    return (v << n) | (v >> (32 - n));
}

}  // namespace

HCryptKey CryptKeyCreate(unsigned algorithm, unsigned bytes, const void* data) {
    CheckAlgorithm(algorithm);
    CRc4Key* key = new CRc4Key(bytes, (const uint8_t*)data);
    return HandleFromRec<HCryptKey>(HandleCreate(key, "HCryptKey", HANDLE_KEY_CRYPTKEY, nullptr, nullptr));
}

void CryptKeyClose(HCryptKey key) {
    GetKey(key);  // checks the access key
    HandleClose(HandleToRec(key));
}

void CryptProcess(HCryptKey key, TArray<uint8_t>* output, unsigned bytes, const void* input) {
    ASSERT(output);
    ASSERT(input || !bytes);
    CCryptKey* object = GetKey(key);
    output->SetCount(bytes);
    object->Process(0, output->Ptr(), bytes, (const uint8_t*)input);
}

void CryptProcessInPlace(HCryptKey key, unsigned bytes, void* data) {
    ASSERT(data || !bytes);
    GetKey(key)->Process(0, (uint8_t*)data, bytes, (const uint8_t*)data);
}

void CryptKeyDerive(unsigned algorithm, unsigned, unsigned bytes, const void* data, TArray<uint8_t>* output) {
    CheckAlgorithm(algorithm);
    ASSERT(bytes);
    ASSERT(data);
    ASSERT(output);
    const uint8_t* in = (const uint8_t*)data;
    uint8_t mixed[CRYPT_DERIVED_BYTES];
    for (unsigned n = 0; n < CRYPT_DERIVED_BYTES; ++n)
        mixed[n] = in[n % bytes];
    for (unsigned n = CRYPT_DERIVED_BYTES; n < bytes; ++n)
        mixed[n % CRYPT_DERIVED_BYTES] ^= in[n];

    uint32_t w[5];
    for (unsigned k = 0; k < 5; ++k)
        w[k] = (uint32_t)mixed[4 * k] | (uint32_t)mixed[4 * k + 1] << 8 | (uint32_t)mixed[4 * k + 2] << 16 |
               (uint32_t)mixed[4 * k + 3] << 24;
    // The first five rounds of the SHA-1 compression, then the feed-forward.
    uint32_t a = 0x67452301, b = 0xEFCDAB89, c = 0x98BADCFE, d = 0x10325476, e = 0xC3D2E1F0;
    for (unsigned t = 0; t < 5; ++t) {
        const uint32_t temp = Rotl(a, 5) + ((b & c) | (~b & d)) + e + 0x5A827999 + w[t];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = temp;
    }
    const uint32_t add[5] = {a, b, c, d, e};
    output->SetCount(CRYPT_DERIVED_BYTES);
    uint8_t* out = output->Ptr();
    for (unsigned k = 0; k < 5; ++k) {
        const uint32_t v = w[k] + add[k];
        out[4 * k] = (uint8_t)v;
        out[4 * k + 1] = (uint8_t)(v >> 8);
        out[4 * k + 2] = (uint8_t)(v >> 16);
        out[4 * k + 3] = (uint8_t)(v >> 24);
    }
    MemWipe(mixed, sizeof(mixed));
    MemWipe(w, sizeof(w));
}
