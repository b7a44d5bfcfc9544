// Blobs of older clients: each version's step, the whole chains with their
// known results, the windows that later versions reset, and damaged old blobs.
#include <algorithm>
#include <cstring>

#include "qm/pref/tests/preftest.h"

namespace {

using PrefUpgrade = PrefTest;

Bytes Upgrade(unsigned location, const Bytes& blob, unsigned* reached) {
    TArray<uint8_t> out;
    *reached = PrefDataUpgrade(location, (unsigned)blob.size(), blob.data(), &out);
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

void ReadAccount(const Bytes& blob) {
    PrefSetAccountData((unsigned)blob.size(), blob.data());
}

// The blobs of older versions that the tests read.
const Bytes ACCOUNT_V1 = {1, 0, 'f', 0x08, 0x00, 'k', 1, 5, 0x2A};
const Bytes ACCOUNT_V3 = {
    3, 0,
    's', 3, 'h', 0, 'i', 0, 0, 0,
    'w', 8, 0, 0, 0x01, 0, 0, 0x80, 0x02, 0,  // keys 16, 47 and 49: windows 73, 45 and 0
    0x61, 1, 2, 3, 4, 0x61, 1, 2, 3, 4, 0x61, 1, 2, 3, 4,
};
const Bytes CHARACTER_V2 = {2, 0, 7, 1, 2, 3, 4};
const Bytes CHARACTER_V4 = {
    4, 0, 'f', 0x01, 0x00, 0x01, 0x00,
    'k', 1, 5, 6,
    'w', 2, 94, 0x61, 1, 2, 3, 4, 10, 0x41, 0xE8, 0x03, 0, 0, 5, 6,
};

}  // namespace

TEST_F(PrefUpgrade, AccountVersionOneUpToDate) {
    unsigned reached;
    const Bytes expected = {8, 0, 'f', 5, 0, 2, 0x78, 0, 0x48, 0, 'k', 3, 0, 1, 5, 0x2A};
    EXPECT_EQ(Upgrade(PREF_LOCATION_ACCT, ACCOUNT_V1, &reached), expected);
    EXPECT_EQ(reached, 8u);
    // Key 3 set, 4 and 5 clear (flags 23, 47, 22); key 6 was stored inverted
    // and is a character flag, which the account leaves alone.
    PrefSetFlag(22, 1);
    ReadAccount(ACCOUNT_V1);
    EXPECT_EQ(PrefGetFlag(23), 1u);
    EXPECT_EQ(PrefGetFlag(47), 0u);
    EXPECT_EQ(PrefGetFlag(22), 0u);
    EXPECT_EQ(PrefGetFlag(48), 1u);
    EXPECT_EQ(PrefGetKeys()[5], 0x2Au);
}

TEST_F(PrefUpgrade, AccountVersionTwo) {
    unsigned reached;
    const Bytes v2 = {2, 0, 'f', 0x38, 0x00, 0x10, 0x00, 'k', 0};
    const Bytes expected = {8, 0, 'f', 5, 0, 2, 0x38, 0, 0x10, 0, 'k', 1, 0, 0};
    EXPECT_EQ(Upgrade(PREF_LOCATION_ACCT, v2, &reached), expected);
    ReadAccount(v2);
    EXPECT_EQ(PrefGetFlag(47), 1u);
    EXPECT_EQ(PrefGetFlag(23), 0u);
}

// Version 3 gains section lengths; its windows 44-72 arrive hidden.
TEST_F(PrefUpgrade, AccountVersionThree) {
    unsigned reached;
    const Bytes expected = {
        8, 0,
        's', 7, 0, 3, 'h', 0, 'i', 0, 0, 0,
        'w', 24, 0, 8, 0, 0, 0x01, 0, 0, 0x80, 0x02, 0,
        0x61, 1, 2, 3, 4, 0x60, 1, 2, 3, 4, 0x61, 1, 2, 3, 4,
    };
    EXPECT_EQ(Upgrade(PREF_LOCATION_ACCT, ACCOUNT_V3, &reached), expected);
    ReadAccount(ACCOUNT_V3);
    EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"hi");
    EXPECT_FALSE(PrefWindowIsVisible(45));
    EXPECT_TRUE(PrefWindowIsVisible(0));
    EXPECT_TRUE(PrefWindowIsVisible(73));
    PrefWindow window;
    PrefGetWindow(73, &window);
    EXPECT_TRUE(PrefWindowEqual(window, {PREF_WINDOW_VISIBLE, 1, 3, 1, 1}));
}

// Each of versions 4 to 7 moved windows; a blob written before resets those
// of its own version only, once every section was read.
TEST_F(PrefUpgrade, WindowsMovedByLaterVersions) {
    // Windows 7, 18, 55, 56 and 73 (keys 0, 57, 17, 39, 16), all placed away from their defaults.
    const Bytes windows = {'w', 34, 0, 8, 0x01, 0, 0x03, 0, 0x80, 0, 0, 0x02,
                           0x60, 9, 9, 9, 9, 0x60, 9, 9, 9, 9, 0x60, 9, 9, 9, 9, 0x60, 9, 9, 9, 9, 0x60, 9, 9, 9, 9};
    struct Case {
        unsigned version;
        std::vector<unsigned> reset;
    };
    const Case cases[] = {{4, {18, 56}}, {5, {7}}, {6, {73}}, {7, {55}}, {8, {}}};
    for (const Case& c : cases) {
        PrefResetAll();
        Bytes blob = {(uint8_t)c.version, 0};
        blob.insert(blob.end(), windows.begin(), windows.end());
        ReadAccount(blob);
        for (unsigned window : {7u, 18u, 55u, 56u, 73u}) {
            const bool reset = std::find(c.reset.begin(), c.reset.end(), window) != c.reset.end();
            EXPECT_EQ(PrefWindowIsDefault(window), reset) << c.version << " " << window;
        }
        // A damaged section after the windows: nothing is reset.
        PrefResetAll();
        blob.push_back('f');
        ReadAccount(blob);
        for (unsigned window : {7u, 18u, 55u, 56u, 73u})
            EXPECT_FALSE(PrefWindowIsDefault(window)) << c.version << " " << window;
    }
}

TEST_F(PrefUpgrade, CharacterVersionsUpToDate) {
    unsigned reached;
    EXPECT_EQ(Upgrade(PREF_LOCATION_CHAR, CHARACTER_V2, &reached), (Bytes{5, 0, 'f', 5, 0, 2, 0x38, 0, 0x38, 0}));
    EXPECT_EQ(reached, 5u);
    // Without pairs no key section comes in between.
    EXPECT_EQ(Upgrade(PREF_LOCATION_CHAR, (Bytes{2, 0, 5}), &reached), (Bytes{5, 0, 'f', 5, 0, 2, 0x28, 0, 0x28, 0}));
    const Bytes v3 = {3, 0, 'f', 0x40, 0x00, 'k', 1, 1, 2};
    EXPECT_EQ(Upgrade(PREF_LOCATION_CHAR, v3, &reached), (Bytes{5, 0, 'f', 5, 0, 2, 0x40, 0, 0x40, 0}));
    // Version 4's key bindings and windows are dropped.
    EXPECT_EQ(Upgrade(PREF_LOCATION_CHAR, CHARACTER_V4, &reached), (Bytes{5, 0, 'f', 5, 0, 2, 1, 0, 1, 0}));
    EXPECT_EQ(reached, 5u);
    // Key 6: flag 48 set; the windows did not come through.
    PrefSetFlag(48, 0);
    PrefSetCharacterData((unsigned)v3.size(), v3.data());
    EXPECT_EQ(PrefGetFlag(48), 1u);
    PrefSetCharacterData((unsigned)CHARACTER_V4.size(), CHARACTER_V4.data());
    EXPECT_TRUE(PrefWindowIsDefault(93));
}

TEST_F(PrefUpgrade, BlobsWithoutAPathAreIgnored) {
    struct Case {
        unsigned location;
        Bytes blob;
    };
    const Case cases[] = {
        {PREF_LOCATION_ACCT, {0, 0, 'f', 1, 8, 0}},
        {PREF_LOCATION_ACCT, {1, 0, 'f', 0, 0, 'x'}},                       // a tag version 1 did not know
        {PREF_LOCATION_ACCT, {1, 0, 'f', 0}},                               // cut inside
        {PREF_LOCATION_ACCT, {3, 0, 'v', 0}},                               // nor version 3
        {PREF_LOCATION_ACCT, {3, 0, 'w', 1, 0x01, 0x61, 1, 2, 3}},          // a record cut short
        {PREF_LOCATION_CHAR, {0, 0}},
        {PREF_LOCATION_CHAR, {1, 0, 'f', 0, 0}},
        {PREF_LOCATION_CHAR, {2, 0}},                                       // no flag byte
        {PREF_LOCATION_CHAR, {2, 0, 1, 2, 3, 4}},                           // half a pair
        {PREF_LOCATION_CHAR, {4, 0, 'w', 1, 94, 0x01, 1, 2, 3, 4, 5, 6, 7}}, // a record cut short
        {PREF_LOCATION_CHAR, {4, 0, 's', 0}},
    };
    PrefLog log;
    for (const Case& c : cases) {
        EXPECT_FALSE(PrefDataRead(c.location, (unsigned)c.blob.size(), c.blob.data())) << c.blob[0];
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    // Too many pairs for the count byte of version 3.
    Bytes many = {2, 0, 0};
    many.resize(3 + 256 * 2, 1);
    EXPECT_FALSE(PrefDataRead(PREF_LOCATION_CHAR, (unsigned)many.size(), many.data()));
    many.resize(3 + 255 * 2);
    EXPECT_TRUE(PrefDataRead(PREF_LOCATION_CHAR, (unsigned)many.size(), many.data()));
}

// Every cut of every old blob, ending at a no-access page.
TEST_F(PrefUpgrade, EveryTruncationOfOldBlobs) {
    const struct {
        unsigned location;
        const Bytes& blob;
    } blobs[] = {
        {PREF_LOCATION_ACCT, ACCOUNT_V1},
        {PREF_LOCATION_ACCT, ACCOUNT_V3},
        {PREF_LOCATION_CHAR, CHARACTER_V2},
        {PREF_LOCATION_CHAR, CHARACTER_V4},
    };
    for (const auto& b : blobs) {
        for (size_t cut = 0; cut <= b.blob.size(); ++cut) {
            imgtest::CGuarded buffer(cut);
            memcpy(buffer.Ptr(), b.blob.data(), cut);
            PrefDataRead(b.location, (unsigned)cut, buffer.Ptr());
            for (uint8_t flip : {0x01, 0x80, 0xFF}) {
                if (cut < 3)
                    continue;
                buffer.Ptr()[cut - 1] ^= flip;
                PrefDataRead(b.location, (unsigned)cut, buffer.Ptr());
                buffer.Ptr()[cut - 1] ^= flip;
            }
        }
        EXPECT_TRUE(PrefDataRead(b.location, (unsigned)b.blob.size(), b.blob.data()));
    }
}
