// The store's text encryption, decrypted by the stand-in store (its own
// arithmetic and SHA-1) and by the host's openssl with the test key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/services/omxencrypt.h"
#include "tools/hostrun/hostfolder.h"
#include "tools/standin/sistore.h"
#include "testpaths.h"

namespace {

// The key points into the modulus vector beside it, so modulus must be declared first. A copied
// TestKey would still point into the original's vector.
struct TestKey {
    std::vector<uint8_t> modulus = standin::StoreKeyModulus();
    OmxPublicKey key = {modulus.data(), (unsigned)modulus.size(), standin::STORE_KEY_EXPONENT};
};

// A refused block yields a marker text instead of an empty string, so the failure is visible in
// the comparison.
std::string Decrypt(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> message;
    if (!standin::StoreDecrypt(block.data(), block.size(), &message))
        return "(padding refused)";
    return std::string(message.begin(), message.end());
}

// Holds keys of up to 256 bytes. The block is cut to the returned count, so a refused key gives an
// empty vector.
std::vector<uint8_t> Encrypt(const OmxPublicKey& key, const wchar_t* first, const wchar_t* second) {
    std::vector<uint8_t> block(256, 0xCC);
    const unsigned bytes = OmxEncrypt(key, (unsigned)block.size(), block.data(), first, second);
    block.resize(bytes);
    return block;
}

}  // namespace

TEST(OmxEncrypt, StandInSha1KnownAnswers) {
    // FIPS 180 examples.
    uint8_t digest[20];
    standin::Sha1("abc", 3, digest);
    EXPECT_EQ(memcmp(digest, "\xA9\x99\x3E\x36\x47\x06\x81\x6A\xBA\x3E\x25\x71\x78\x50\xC2\x6C\x9C\xD0\xD8\x9D", 20),
              0);
    const char* two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    standin::Sha1(two, strlen(two), digest);
    EXPECT_EQ(memcmp(digest, "\x84\x98\x3E\x44\x1C\x3B\xD2\x6E\xBA\xAE\x4A\xA1\xF9\x51\x29\xE5\xE5\x46\x70\xF1", 20),
              0);
}

TEST(OmxEncrypt, TheStoreReadsTheTextPair) {
    TestKey t;
    ASSERT_EQ(OmxKeyBytes(t.key), 256u);
    // The accented letters take two UTF-8 bytes each and the Chinese character three, so the last
    // text is 5 + 1 + 3 = 9 bytes. The empty pair still encrypts its colon.
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        const char* utf8;
    } cases[] = {
        {L"4111111111111111", L"123", "4111111111111111:123"},
        {L"", L"", ":"},
        {L"\x00e9t\x00e9", L"\x4e2d", "\xc3\xa9t\xc3\xa9:\xe4\xb8\xad"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> block = Encrypt(t.key, c.first, c.second);
        ASSERT_EQ(block.size(), 256u);
        EXPECT_EQ(Decrypt(block), c.utf8);
    }
    // A fresh seed each time: the same pair never gives the same block.
    EXPECT_NE(Encrypt(t.key, L"a", L"b"), Encrypt(t.key, L"a", L"b"));
}

// The standard's limit is k - 2 * 20 - 2 = 214 bytes for a 2048-bit key.
TEST(OmxEncrypt, LongestText) {
    TestKey t;
    EXPECT_EQ(OmxMaxTextBytes(t.key), 214u);
    // 212 + 1 + 1 = 214 bytes just fits; "yz" makes 215 and trips the assertion in OmxEncrypt.
    const std::wstring first(212, L'x');
    EXPECT_EQ(Decrypt(Encrypt(t.key, first.c_str(), L"y")), std::string(212, 'x') + ":y");
    // EXPECT_EXIT runs the call in a child process, so the failed assertion ends that process and
    // not the test run.
    EXPECT_EXIT(Encrypt(t.key, first.c_str(), L"yz"), testing::ExitedWithCode(1), "textBytes <= k - PADDING_BYTES");
}

// The key is a setting: one that cannot serve is refused, nothing is written.
TEST(OmxEncrypt, UnusableKeysAreRefused) {
    TestKey t;
    std::vector<uint8_t> even = t.modulus;
    // The modulus is little-endian, so its lowest bit is in byte 0.
    even[0] &= ~1;
    std::vector<uint8_t> padded = t.modulus;
    padded.resize(300, 0);  // zero bytes on top are no part of k
    const uint8_t tiny[] = {0xFB, 0xFF, 0xFF};
    // Each refused case breaks one rule: even modulus, exponent below 3, even exponent, no room
    // for text, no modulus. The length of 42 is the boundary, since the padding alone takes 42
    // bytes.
    struct Case {
        OmxPublicKey key;
        unsigned k;
    } cases[] = {
        {{t.modulus.data(), 256, 65537}, 256},
        {{padded.data(), (unsigned)padded.size(), 65537}, 256},
        {{even.data(), 256, 65537}, 0},
        {{t.modulus.data(), 256, 1}, 0},
        {{t.modulus.data(), 256, 65536}, 0},
        {{t.modulus.data(), 42, 65537}, 0},
        {{tiny, sizeof(tiny), 3}, 0},
        {{nullptr, 256, 65537}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OmxKeyBytes(c.key), c.k);
        uint8_t block[256];
        // A known fill makes a write to a refused key's block show; the first byte serves as the
        // sample.
        memset(block, 0xCC, sizeof(block));
        EXPECT_EQ(OmxEncrypt(c.key, sizeof(block), block, L"1", L"2"), c.k);
        if (!c.k) {
            EXPECT_EQ(block[0], 0xCC);
        }
    }
    // Zero bytes on top must leave the ciphertext readable as well, not just the computed length.
    EXPECT_EQ(Decrypt(Encrypt({padded.data(), (unsigned)padded.size(), 65537}, L"p", L"q")), "p:q");
}

// openssl, the host's own implementation of the standard, as the judge.
TEST(OmxEncrypt, OpensslDecrypts) {
    // A missing tool skips the test instead of failing it.
    if (!HostFolder::HaveTool("/usr/bin/openssl"))
        GTEST_SKIP() << "no openssl on this host";
    TestKey t;
    HostFolder folder("qm_omx");
    const std::vector<uint8_t> block = Encrypt(t.key, L"5500005555555559", L"7373");
    ASSERT_TRUE(folder.Write("card.bin", block.data(), block.size()));
    // Both the label hash and the mask hash are named as SHA-1, matching what OmxEncrypt uses; a
    // different choice for either would make the unpadding fail.
    ASSERT_TRUE(folder.Run("openssl pkeyutl -decrypt -inkey '" + std::string(STORE_TEST_KEY_PEM) + "'"
                           " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 -pkeyopt rsa_mgf1_md:sha1"
                           " -in '" + folder.Unix("card.bin") + "' -out '" + folder.Unix("text.bin") + "'"));
    const std::vector<uint8_t> text = folder.Read("text.bin");
    EXPECT_EQ(std::string(text.begin(), text.end()), "5500005555555559:7373");
}
