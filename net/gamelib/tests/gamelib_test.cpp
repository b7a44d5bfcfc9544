/*
 * Checks the entropy fill, the credential and challenge hashes and the territory tables through
 * their public functions. The digest tests go through Credential and Hex, so that a mismatch
 * prints as readable text. Random output has no fixed answer, so the entropy tests check only that
 * bytes change or repeat.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/gamelib/gamelib.h"

namespace {

std::string Hex(const uint8_t* bytes, unsigned count) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < count; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

std::string Credential(const wchar_t* name, const wchar_t* password) {
    uint8_t digest[GAME_HASH_BYTES];
    GameCredentialHash(name, password, digest);
    return Hex(digest, sizeof(digest));
}

}  // namespace

TEST(GameEntropy, RepeatedFillsDiffer) {
    uint8_t a[4] = {}, b[4] = {};
    // Both arrays start as zeros, so a fill that wrote nothing would leave them equal and fail
    // here as well.
    GameEntropyFill4(a);
    GameEntropyFill4(b);
    EXPECT_NE(memcmp(a, b, 4), 0);
}

// One digest per fill: a buffer longer than the digest repeats it.
TEST(GameEntropy, LongFillUsesEachDigestByteTwice) {
    uint8_t buffer[40] = {};
    GameEntropyFill(sizeof(buffer), buffer);
    EXPECT_EQ(memcmp(buffer, buffer + 20, 20), 0);
    // An untouched buffer would also have two equal halves; comparing with zeros rules that out.
    uint8_t zero[20] = {};
    EXPECT_NE(memcmp(buffer, zero, 20), 0);
}

TEST(GameEntropy, OneByteFill) {
    uint8_t seen = 0;
    // One random byte may rightly be 0, so the test ORs 64 of them together and fails only if
    // every one was 0.
    for (int i = 0; i < 64; ++i) {
        uint8_t byte = 0;
        GameEntropyFill(1, &byte);
        seen |= byte;
    }
    EXPECT_NE(seen, 0);
}

// Known answers: SHA-1 in the crypto layer's word order, computed by a second
// implementation of the rule (tools/standin/known_answers.py).
TEST(GameCredential, KnownAnswers) {
    EXPECT_EQ(Credential(L"Quill.Tester", L"hunter22"), "a2187f6644d4d2faf29de84d912f878bc7684881");
    uint8_t credential[GAME_HASH_BYTES];
    // The lower-case name gives the same credential as the mixed-case one above, and the challenge
    // proof is then built on it.
    GameCredentialHash(L"quill.tester", L"hunter22", credential);
    uint8_t proof[GAME_HASH_BYTES];
    GameChallengeHash(0x01020304, 0xdeadbeef, credential, proof);
    EXPECT_EQ(Hex(proof, sizeof(proof)), "89573c4f3748316ba25c46de8cc5f008d298509c");
}

TEST(GameCredential, NameFoldsAndLengthsAreCut) {
    EXPECT_EQ(Credential(L"SOMEONE", L"pw"), Credential(L"someone", L"pw"));
    EXPECT_NE(Credential(L"someone", L"PW"), Credential(L"someone", L"pw"));
    // Only A-Z fold.
    EXPECT_NE(Credential(L"\u00c9", L"pw"), Credential(L"\u00e9", L"pw"));

    std::wstring longPassword(100, L'p');
    EXPECT_EQ(Credential(L"a", (longPassword + L"extra").c_str()), Credential(L"a", longPassword.c_str()));
    std::wstring longName(63, L'n');
    EXPECT_EQ(Credential((longName + L"x").c_str(), L"pw"), Credential(longName.c_str(), L"pw"));
    // 62 letters and an x: the x is the 63rd character and still counts, which puts the cut at
    // exactly 63.
    EXPECT_NE(Credential((longName.substr(1) + L"x").c_str(), L"pw"), Credential(longName.c_str(), L"pw"));
}

// Equal numbers are not enough: 5 matches itself but 7 does not, while 0 and -2 belong together.
TEST(GameTerritory, SameGroup) {
    struct Case {
        int a, b;
        bool same;
    } cases[] = {
        {3, 4, true}, {4, 5, false}, {5, 5, true}, {6, -2, false}, {7, 7, false}, {0, -2, true},
        {0, 7, false}, {5, 6, false}, {-1, 0, false}, {2, -3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameTerritoryIsSameGroup(c.a, c.b), c.same) << c.a << ", " << c.b;
}

TEST(GameTerritory, DistrictLanguages) {
    unsigned count = 0;
    const unsigned* languages = GameTerritoryGetDistrictLanguages(2, &count);
    // Stops the test on a wrong count, since the memcmp below reads seven entries.
    ASSERT_EQ(count, 7u);
    const unsigned expected[] = {0, 2, 3, 4, 5, 9, 10};
    EXPECT_EQ(memcmp(languages, expected, sizeof(expected)), 0);
    languages = GameTerritoryGetDistrictLanguages(0, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(languages[0], 0u);

    EXPECT_EQ(GameTerritoryValidateDistrictLanguage(2, 9), 9u);
    // A language outside the district's list falls back to 0; list 2 holds 9 but not 1.
    EXPECT_EQ(GameTerritoryValidateDistrictLanguage(2, 1), 0u);
    EXPECT_EQ(GameTerritoryValidateDistrictLanguage(0, 0), 0u);
    EXPECT_EQ(GameTerritoryValidateDistrictLanguage(1, 2), 0u);
}
