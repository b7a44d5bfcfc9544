// The portable compression functions are fully unrolled with the working
// variables renamed from round to round instead of moved. Both they and the
// SHA-extension ones read whole blocks straight from the caller's data; only
// a partial block waits in the context.
#include "base/crypt/cptsha.h"
#include "base/crypt/cptshatest.h"

#include <bit>
#include <cstring>

#include "base/os/win32/core/ederror.h"

namespace {

// memcpy lets p sit at any address, and the swap makes a native word from a big-endian one on a
// little-endian processor: bytes 61 62 63 80 load as 0x61626380.
inline unsigned LoadBe32(const uint8_t* p) {
    unsigned v;
    memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

inline void StoreBe32(uint8_t* p, unsigned v) {
    v = __builtin_bswap32(v);
    memcpy(p, &v, 4);
}

// Adds bytes to a 64-bit bit count kept as two words.
inline void AddBitCount(unsigned* lo, unsigned* hi, unsigned bytes) {
    // The shift loses the top three bits of bytes, which bytes >> 29 adds to the high word, and a
    // low word that wrapped shows as a sum below bits. 0x20000000 bytes give bits = 0 and add 1 to
    // hi.
    const unsigned bits = bytes << 3;
    *lo += bits;
    *hi += (bytes >> 29) + (*lo < bits);
}

// ---------------------------------------------------------------------------
// SHA-1

#define SHA1_EXPAND(i) \
    (w[(i) & 15] = std::rotl(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
// Bit by bit this picks c where b is 1 and d where b is 0.
#define SHA1_CH(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_PARITY(b, c, d) ((b) ^ (c) ^ (d))
#define SHA1_MAJ(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))
// f must see b before it is rotated, so the rotation comes last. The new leading word ends up in
// e, which the next round therefore passes first. x is evaluated once, which matters because it
// also stores into w.
#define SHA1_ROUND(a, b, c, d, e, f, k, x)             \
    do {                                               \
        e += std::rotl(a, 5) + f(b, c, d) + (x) + (k); \
        b = std::rotl(b, 30);                          \
    } while (0)
#define SHA1_LOAD(a, b, c, d, e, i) SHA1_ROUND(a, b, c, d, e, SHA1_CH, 0x5A827999u, w[i] = LoadBe32(block + 4 * (i)))
// Slot i & 15 still holds the word from sixteen rounds back, so it can be overwritten as it is
// used. Round 16 builds slot 0 from slots 13, 8, 2 and 0. The rounds must run in order, since
// later words are built from this one.
#define SHA1_F0(a, b, c, d, e, i) SHA1_ROUND(a, b, c, d, e, SHA1_CH, 0x5A827999u, SHA1_EXPAND(i))
#define SHA1_F1(a, b, c, d, e, i) SHA1_ROUND(a, b, c, d, e, SHA1_PARITY, 0x6ED9EBA1u, SHA1_EXPAND(i))
#define SHA1_F2(a, b, c, d, e, i) SHA1_ROUND(a, b, c, d, e, SHA1_MAJ, 0x8F1BBCDCu, SHA1_EXPAND(i))
#define SHA1_F3(a, b, c, d, e, i) SHA1_ROUND(a, b, c, d, e, SHA1_PARITY, 0xCA62C1D6u, SHA1_EXPAND(i))
// Five rounds bring the names back to where they started.
#define SHA1_FIVE(R, i)           \
    R(a, b, c, d, e, (i));        \
    R(e, a, b, c, d, (i) + 1);    \
    R(d, e, a, b, c, (i) + 2);    \
    R(c, d, e, a, b, (i) + 3);    \
    R(b, c, d, e, a, (i) + 4)

void Sha1CompressPortable(unsigned state[5], const uint8_t* block, unsigned blocks) {
    unsigned w[16];
    for (; blocks; --blocks, block += 64) {
        unsigned a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        SHA1_FIVE(SHA1_LOAD, 0);
        SHA1_FIVE(SHA1_LOAD, 5);
        SHA1_FIVE(SHA1_LOAD, 10);
        // The message runs out after word 15, in the middle of a five, so rounds 15 to 19 are
        // written singly, with the names shifted just as SHA1_FIVE would.
        SHA1_LOAD(a, b, c, d, e, 15);
        SHA1_F0(e, a, b, c, d, 16);
        SHA1_F0(d, e, a, b, c, 17);
        SHA1_F0(c, d, e, a, b, 18);
        SHA1_F0(b, c, d, e, a, 19);
        SHA1_FIVE(SHA1_F1, 20);
        SHA1_FIVE(SHA1_F1, 25);
        SHA1_FIVE(SHA1_F1, 30);
        SHA1_FIVE(SHA1_F1, 35);
        SHA1_FIVE(SHA1_F2, 40);
        SHA1_FIVE(SHA1_F2, 45);
        SHA1_FIVE(SHA1_F2, 50);
        SHA1_FIVE(SHA1_F2, 55);
        SHA1_FIVE(SHA1_F3, 60);
        SHA1_FIVE(SHA1_F3, 65);
        SHA1_FIVE(SHA1_F3, 70);
        SHA1_FIVE(SHA1_F3, 75);
        // Eighty rounds are sixteen fives, so each name is back at its own state word and can be
        // added without reordering.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

// ---------------------------------------------------------------------------
// SHA-256

const unsigned SHA256_K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

const unsigned SHA256_INIT[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

#define SHA256_S0(x) (std::rotr(x, 2) ^ std::rotr(x, 13) ^ std::rotr(x, 22))
#define SHA256_S1(x) (std::rotr(x, 6) ^ std::rotr(x, 11) ^ std::rotr(x, 25))
#define SHA256_G0(x) (std::rotr(x, 7) ^ std::rotr(x, 18) ^ ((x) >> 3))
#define SHA256_G1(x) (std::rotr(x, 17) ^ std::rotr(x, 19) ^ ((x) >> 10))
// The slot already holds the word from sixteen rounds back, so += brings in that term. For i = 0
// the others come from slots 14, 9 and 1.
#define SHA256_EXPAND(i)                                                                         \
    (w[(i) & 15] += SHA256_G1(w[((i) + 14) & 15]) + w[((i) + 9) & 15] + SHA256_G0(w[((i) + 1) & 15]))
// Only d and h change, and the next round passes h as its a. t is formed from the old h, so it has
// to be computed before h is overwritten.
#define SHA256_ROUND(a, b, c, d, e, f, g, h, k, x)                          \
    do {                                                                    \
        const unsigned t = h + SHA256_S1(e) + ((g) ^ ((e) & ((f) ^ (g)))) + (k) + (x); \
        d += t;                                                             \
        h = t + SHA256_S0(a) + (((a) & (b)) | ((c) & ((a) | (b))));         \
    } while (0)
// Sixteen rounds; X(i) yields message word i of the group.
#define SHA256_SIXTEEN(X, j)                                               \
    SHA256_ROUND(a, b, c, d, e, f, g, h, SHA256_K[(j) + 0], X(0));         \
    SHA256_ROUND(h, a, b, c, d, e, f, g, SHA256_K[(j) + 1], X(1));         \
    SHA256_ROUND(g, h, a, b, c, d, e, f, SHA256_K[(j) + 2], X(2));         \
    SHA256_ROUND(f, g, h, a, b, c, d, e, SHA256_K[(j) + 3], X(3));         \
    SHA256_ROUND(e, f, g, h, a, b, c, d, SHA256_K[(j) + 4], X(4));         \
    SHA256_ROUND(d, e, f, g, h, a, b, c, SHA256_K[(j) + 5], X(5));         \
    SHA256_ROUND(c, d, e, f, g, h, a, b, SHA256_K[(j) + 6], X(6));         \
    SHA256_ROUND(b, c, d, e, f, g, h, a, SHA256_K[(j) + 7], X(7));         \
    SHA256_ROUND(a, b, c, d, e, f, g, h, SHA256_K[(j) + 8], X(8));         \
    SHA256_ROUND(h, a, b, c, d, e, f, g, SHA256_K[(j) + 9], X(9));         \
    SHA256_ROUND(g, h, a, b, c, d, e, f, SHA256_K[(j) + 10], X(10));       \
    SHA256_ROUND(f, g, h, a, b, c, d, e, SHA256_K[(j) + 11], X(11));       \
    SHA256_ROUND(e, f, g, h, a, b, c, d, SHA256_K[(j) + 12], X(12));       \
    SHA256_ROUND(d, e, f, g, h, a, b, c, SHA256_K[(j) + 13], X(13));       \
    SHA256_ROUND(c, d, e, f, g, h, a, b, SHA256_K[(j) + 14], X(14));       \
    SHA256_ROUND(b, c, d, e, f, g, h, a, SHA256_K[(j) + 15], X(15))
#define SHA256_LOAD(i) (w[i] = LoadBe32(block + 4 * (i)))

void Sha256CompressPortable(unsigned state[8], const uint8_t* block, unsigned blocks) {
    unsigned w[16];
    for (; blocks; --blocks, block += 64) {
        unsigned a = state[0], b = state[1], c = state[2], d = state[3];
        unsigned e = state[4], f = state[5], g = state[6], h = state[7];
        SHA256_SIXTEEN(SHA256_LOAD, 0);
        // X gets 0 to 15 in every group because the ring repeats every sixteen words; j only
        // selects the constants. The names are home again after eight rounds, so each pass starts
        // like the one before.
        for (unsigned j = 16; j < 64; j += 16) {
            SHA256_SIXTEEN(SHA256_EXPAND, j);
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

// Read once at start-up; a hash run before that takes the portable rounds.
bool s_shaNi = ShaNiAvailable();

void Sha1Compress(unsigned state[5], const uint8_t* block, unsigned blocks) {
    // The update functions pass bytes >> 6, which is 0 when less than a block is left; the state
    // then stays as it is.
    if (!blocks)
        return;
    if (s_shaNi)
        Sha1CompressShaNi(state, block, blocks);
    else
        Sha1CompressPortable(state, block, blocks);
}

void Sha256Compress(unsigned state[8], const uint8_t* block, unsigned blocks) {
    if (!blocks)
        return;
    // Both paths draw on the one constant table and keep the state in the same word order, so
    // either can continue what the other began.
    if (s_shaNi)
        Sha256CompressShaNi(state, block, blocks, SHA256_K);
    else
        Sha256CompressPortable(state, block, blocks);
}

}  // namespace

void ShaTestForcePortable(bool force) {
    // Lifting the force asks the processor again, so false never switches on extensions it lacks.
    // The flag governs all hashing in the process until the next call.
    s_shaNi = !force && ShaNiAvailable();
}

// ---------------------------------------------------------------------------

void Sha1Init(ShaInfo* shsInfo, void* digest) {
    ASSERT(shsInfo);
    ASSERT(digest);
    static const unsigned init[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // From here on digest is working state, so the caller must keep the same 20 bytes through
    // Sha1Update and Sha1Final. data needs no clearing, as a zero count marks it empty.
    memcpy(digest, init, sizeof(init));
    shsInfo->countLo = 0;
    shsInfo->countHi = 0;
}

void Sha1Update(ShaInfo* shsInfo, void* digest, const void* buffer, unsigned bytes) {
    ASSERT(shsInfo);
    ASSERT(digest);
    ASSERT(buffer || !bytes);
    if (!bytes)
        return;
    const uint8_t* in = (const uint8_t*)buffer;
    // This must be read before AddBitCount changes the count. After 125 bytes countLo is 1000, and
    // (1000 >> 3) & 63 gives 61 bytes in data. The low word is enough, since it wraps at a whole
    // number of blocks.
    const unsigned waiting = (shsInfo->countLo >> 3) & 63;
    AddBitCount(&shsInfo->countLo, &shsInfo->countHi, bytes);

    unsigned state[5];
    memcpy(state, digest, sizeof(state));
    if (waiting) {
        const unsigned room = 64 - waiting;
        // No block is complete yet, so digest is still right and the local copy can be dropped.
        if (bytes < room) {
            memcpy(shsInfo->data + waiting, in, bytes);
            return;
        }
        // With 61 bytes waiting and 200 new ones, 3 fill this block, 192 go straight from the
        // caller's memory as three blocks, and 5 are kept. An exact fit is compressed at once, so
        // data is never left full.
        memcpy(shsInfo->data + waiting, in, room);
        Sha1Compress(state, shsInfo->data, 1);
        in += room;
        bytes -= room;
    }
    Sha1Compress(state, in, bytes >> 6);
    memcpy(shsInfo->data, in + (bytes & ~63u), bytes & 63);
    memcpy(digest, state, sizeof(state));
}

void Sha1Final(ShaInfo* shsInfo, void* digest) {
    ASSERT(shsInfo);
    ASSERT(digest);
    unsigned state[5];
    memcpy(state, digest, sizeof(state));
    unsigned used = (shsInfo->countLo >> 3) & 63;
    uint8_t* block = shsInfo->data;
    block[used++] = 0x80;
    // The length needs bytes 56 to 63. After 55 waiting bytes and the marker, used is 56 and one
    // block does; after 56 it is 57, so this block is filled with zeros and the length goes into
    // another.
    if (used > 56) {
        memset(block + used, 0, 64 - used);
        Sha1Compress(state, block, 1);
        used = 0;
    }
    memset(block + used, 0, 56 - used);
    // The high word comes first. The count covers the message alone, since padding is never added
    // to it.
    StoreBe32(block + 56, shsInfo->countHi);
    StoreBe32(block + 60, shsInfo->countLo);
    Sha1Compress(state, block, 1);
    // The words go out in native order, so on a little-endian processor the digest of "abc" begins
    // 36 3e 99 a9, not a9 99 3e 36.
    memcpy(digest, state, sizeof(state));
}

void Sha256Init(Sha256Context* context) {
    ASSERT(context);
    context->countLo = 0;
    context->countHi = 0;
    context->waiting = 0;
    memcpy(context->state, SHA256_INIT, sizeof(SHA256_INIT));
}

void Sha256Update(Sha256Context* context, const void* data, unsigned bytes) {
    ASSERT(context);
    ASSERT(data || !bytes);
    if (!bytes)
        return;
    const uint8_t* in = (const uint8_t*)data;
    AddBitCount(&context->countLo, &context->countHi, bytes);
    if (context->waiting) {
        const unsigned room = 64 - context->waiting;
        // The chaining state lives in the context and is compressed in place, so leaving early
        // needs no write-back.
        if (bytes < room) {
            memcpy(context->data + context->waiting, in, bytes);
            context->waiting += bytes;
            return;
        }
        memcpy(context->data + context->waiting, in, room);
        Sha256Compress(context->state, context->data, 1);
        in += room;
        bytes -= room;
    }
    Sha256Compress(context->state, in, bytes >> 6);
    // This is set even when no tail is left, which clears the old mark after a waiting block has
    // been completed.
    context->waiting = bytes & 63;
    memcpy(context->data, in + (bytes & ~63u), context->waiting);
}

void Sha256Final(Sha256Context* context, void* digest) {
    ASSERT(context);
    ASSERT(digest);
    unsigned used = context->waiting;
    uint8_t* block = context->data;
    block[used++] = 0x80;
    if (used > 56) {
        memset(block + used, 0, 64 - used);
        Sha256Compress(context->state, block, 1);
        used = 0;
    }
    memset(block + used, 0, 56 - used);
    StoreBe32(block + 56, context->countHi);
    StoreBe32(block + 60, context->countLo);
    Sha256Compress(context->state, block, 1);
    uint8_t* out = (uint8_t*)digest;
    // Unlike the SHA-1 digest, these words are stored big-endian, which is the standard byte
    // order.
    for (unsigned i = 0; i < 8; ++i)
        StoreBe32(out + 4 * i, context->state[i]);
    // The state and the counts keep their final values, so a new message needs Sha256Init first.
    context->waiting = 0;
}
