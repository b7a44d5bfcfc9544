/*
 * Checks both hashes through CryptHash and CryptHashBuffers against known digests, and checks that
 * cutting a message into several buffers changes nothing. CryptHashBackEnd picks the back end
 * before each of its tests and restores it afterwards, and two instantiations run those tests once
 * per setting. SHA-1 results come back in their stored form, so standard SHA-1 digests pass
 * through ReverseGroups before the comparison, while SHA-256 ones are compared directly.
 */
#include "base/crypt/cptapi.h"
#include "base/crypt/cptsha.h"
#include "base/crypt/cptshatest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string DigestHex(const uint8_t* p, unsigned bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < bytes; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string Sha1(const std::string& m) {
    uint8_t digest[CRYPT_SHA1_DIGEST_BYTES];
    CryptHash(CRYPT_HASH_SHA1, digest, (unsigned)m.size(), m.data());
    return DigestHex(digest, sizeof(digest));
}

std::string Sha256(const std::string& m) {
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    CryptHash(CRYPT_HASH_SHA256, digest, (unsigned)m.size(), m.data());
    return DigestHex(digest, sizeof(digest));
}

// The stored SHA-1 digest holds each 4-byte group of the standard digest reversed.
std::string ReverseGroups(const std::string& hex) {
    std::string s;
    // Eight digits make one word: a9993e36 becomes 363e99a9. The length of hex must be a multiple
    // of 8, and i has to be signed because the loop ends when it reaches -2.
    for (size_t g = 0; g < hex.size(); g += 8)
        for (int i = 6; i >= 0; i -= 2)
            s += hex.substr(g + i, 2);
    return s;
}

// Every digest test runs on the portable rounds and, where the processor has
// them, on the SHA extensions.
class CryptHashBackEnd : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { ShaTestForcePortable(GetParam()); }
    // The choice is one global flag, so without this a forced portable run would carry over into
    // later tests.
    void TearDown() override { ShaTestForcePortable(false); }
};

INSTANTIATE_TEST_SUITE_P(Portable, CryptHashBackEnd, testing::Values(true));
// On a processor without the extensions this runs the portable rounds a second time.
INSTANTIATE_TEST_SUITE_P(Native, CryptHashBackEnd, testing::Values(false));

// 56 characters are 448 bits, the shortest message whose padding spills into a second block.
const char MSG448[] = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

TEST_P(CryptHashBackEnd, Sha1AbcIsStoredGroupReversed) {
    uint8_t digest[20];
    CryptHash(CRYPT_HASH_SHA1, digest, 3, "abc");
    // The first word is checked byte by byte against literals, so the stored order is pinned
    // without relying on ReverseGroups.
    EXPECT_EQ(digest[0], 0x36);
    EXPECT_EQ(digest[1], 0x3E);
    EXPECT_EQ(digest[2], 0x99);
    EXPECT_EQ(digest[3], 0xA9);
    EXPECT_EQ(DigestHex(digest, 20), "363e99a96a81064771253eba6cc250789dd8d09c");
}

// The published examples and messages around the block and padding edges;
// the edge digests were computed with Python's hashlib, e.g.
//   hashlib.sha1(b'a' * 55).hexdigest()
struct Vector {
    std::string message;
    const char* sha1;
    const char* sha256;
};

TEST_P(CryptHashBackEnd, KnownAnswers) {
    // A million letters are exactly 15625 blocks, so the padding gets a block of its own, as it
    // does for 64. Lengths 119 and 120 repeat the edge of 55 and 56 after one full block.
    const Vector vectors[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {MSG448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 bytes take the length in the same block, 56 need one more.
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a",
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699",
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5",
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d",
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b",
         "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56",
         "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6",
         "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(Sha1(v.message), ReverseGroups(v.sha1)) << v.message.size();
        EXPECT_EQ(Sha256(v.message), v.sha256) << v.message.size();
    }
}

TEST_P(CryptHashBackEnd, BuffersEqualOneBuffer) {
    const void* letters[] = {"a", "b", "c"};
    const unsigned ones[] = {1, 1, 1};
    for (unsigned algorithm : {CRYPT_HASH_SHA1, CRYPT_HASH_SHA256}) {
        uint8_t split[32], whole[32];
        CryptHashBuffers(algorithm, split, 3, ones, letters);
        CryptHash(algorithm, whole, 3, "abc");
        // The length is 20 when algorithm is 0, which stands for SHA-1 here, and 32 otherwise. A
        // SHA-1 digest does not fill the last 12 bytes, so they must stay out of the comparison.
        EXPECT_EQ(DigestHex(split, 32 - 12 * !algorithm), DigestHex(whole, 32 - 12 * !algorithm));
    }
}

// Splits of a message that spans several blocks into three parts and an
// empty null one, so the part boundaries meet every buffer fill level.
TEST_P(CryptHashBackEnd, EverySplitEqualsOneBuffer) {
    // 200 bytes are three blocks and 8 more. As 7 is odd, the 200 values filled in below all
    // differ, so a byte lost, doubled or moved changes the message.
    std::vector<uint8_t> m(200);
    for (unsigned i = 0; i < m.size(); ++i)
        m[i] = (uint8_t)(i * 7 + 3);
    const unsigned n = (unsigned)m.size();
    for (unsigned algorithm : {CRYPT_HASH_SHA1, CRYPT_HASH_SHA256}) {
        const unsigned size = algorithm ? 32 : 20;
        uint8_t whole[32];
        CryptHash(algorithm, whole, n, m.data());
        // 3 shares no factor with 64, so by 189 the first boundary has fallen on all 64 positions
        // within a block.
        for (unsigned i = 0; i <= n; i += 3) {
            for (unsigned j = i; j <= n; j += 5) {
                // The null part comes with length 0. When i equals j the second part is empty as
                // well, but has a real pointer.
                const void* parts[] = {m.data(), m.data() + i, m.data() + j, nullptr};
                const unsigned bytes[] = {i, j - i, n - j, 0};
                uint8_t split[32];
                CryptHashBuffers(algorithm, split, 4, bytes, parts);
                ASSERT_EQ(DigestHex(split, size), DigestHex(whole, size)) << i << " " << j;
            }
        }
    }
}

TEST(CryptHashDeath, UnknownAlgorithm) {
    uint8_t digest[32];
    EXPECT_EXIT(CryptHash(2, digest, 3, "abc"), testing::ExitedWithCode(1),
                "No valid case for switch variable 'algorithm'");
    // A null buffer is refused because 3 bytes are claimed; with length 0 it is accepted above.
    // The two dots match the || of the message, which in a regular expression would separate
    // alternatives.
    EXPECT_EXIT(CryptHash(CRYPT_HASH_SHA1, digest, 3, nullptr), testing::ExitedWithCode(1), "buffer .. !bytes");
}

}  // namespace
