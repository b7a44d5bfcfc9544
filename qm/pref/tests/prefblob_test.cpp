// The account and character blobs: known bytes from the format's rules,
// round trips of every kind, and how the reader treats what it finds.
#include <algorithm>
#include <cstring>

#include "base/rtl/endian.h"
#include "qm/const/constkey.h"
#include "qm/pref/prefflushtest.h"
#include "qm/pref/tests/preftest.h"

namespace {

using PrefBlob = PrefTest;

Bytes Build(unsigned location) {
    TArray<uint8_t> blob;
    PrefDataBuild(location, &blob);
    return Bytes(blob.Ptr(), blob.Ptr() + blob.Count());
}

// The content of the first section with the tag, found by the lengths.
Bytes Section(const Bytes& blob, char tag) {
    for (size_t at = 2; at + 3 <= blob.size();) {
        const unsigned length = LeGet16(&blob[at + 1]);
        if (blob[at] == (uint8_t)tag)
            return Bytes(blob.begin() + at + 3, blob.begin() + at + 3 + length);
        at += 3 + length;
    }
    ADD_FAILURE() << "no section " << tag;
    return {};
}

// Fields of the given widths, least significant bit first, as the format packs them.
Bytes PackBits(const std::vector<std::pair<unsigned, uint32_t>>& fields) {
    Bytes out;
    unsigned bit = 0;
    for (const auto& [width, value] : fields) {
        for (unsigned i = 0; i < width; ++i, ++bit) {
            if (bit % 8 == 0)
                out.push_back(0);
            out.back() |= (uint8_t)((value >> i & 1) << bit % 8);
        }
    }
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Packed(const PrefWindow& window) {
    TArray<uint8_t> out;
    PrefPackWindow(window, &out);
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

// The edges of one axis of a placed window: its extent from the anchored edge
// is never negative.
void Edges(bool lowAnchored, bool highAnchored, float start, float extent, float* low, float* high) {
    if (!lowAnchored && highAnchored) {
        *high = start;
        *low = start + extent;
    } else {
        *low = start;
        *high = lowAnchored ? start + extent : extent - start;
    }
}

// A blob of the current account version from its sections.
Bytes AccountBlob(std::initializer_list<Bytes> sections) {
    return Cat({{8, 0}, Cat(sections)});
}

Bytes SectionOf(char tag, const Bytes& content, int length = -1) {
    const unsigned n = length < 0 ? (unsigned)content.size() : (unsigned)length;
    return Cat({{(uint8_t)tag, (uint8_t)n, (uint8_t)(n >> 8)}, content});
}

}  // namespace

// The character blob at its defaults, byte by byte.
TEST_F(PrefBlob, DefaultCharacterBlob) {
    const Bytes expected = {
        5, 0,  // version
        'f', 17, 0, 8, 0xC0, 0x3C, 0, 0, 0x10, 0, 0, 0x04, 0x40, 0x3C, 0, 0, 0x10, 0, 0, 0x04,
        's', 0, 0,                                              // no strings here
        'v', 1, 0, 0,                                           // nor values
        'w', 18, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40,  // window 93 (key 94), hidden:
        0x60, 0, 0, 0, 0,                                       // written, compact, at 0
    };
    EXPECT_EQ(Build(PREF_LOCATION_CHAR), expected);
}

TEST_F(PrefBlob, StringsCarryTheirTerminator) {
    EXPECT_EQ(Section(Build(PREF_LOCATION_ACCT), 's'), (Bytes{1, 0, 0}));
    PrefSetString(PREF_STRING_SLOT_ORDER, L"ab");
    EXPECT_EQ(Section(Build(PREF_LOCATION_ACCT), 's'), (Bytes{3, 'a', 0, 'b', 0, 0, 0}));
    // The longest a count byte allows.
    const std::wstring longText(400, L'z');
    PrefSetString(PREF_STRING_SLOT_ORDER, longText.c_str());
    const Bytes section = Section(Build(PREF_LOCATION_ACCT), 's');
    ASSERT_EQ(section.size(), 1u + 255 * 2);
    EXPECT_EQ(section[0], 255);
    EXPECT_EQ(section[1 + 253 * 2], 'z');
    EXPECT_EQ(section[1 + 254 * 2], 0);
}

TEST_F(PrefBlob, KeyBindingsThatDiffer) {
    EXPECT_EQ(Section(Build(PREF_LOCATION_ACCT), 'K'), (Bytes{0, 0}));
    unsigned keys[PREF_KEYS];
    memcpy(keys, ConstKeyGetDefaultBindings(), sizeof(keys));
    keys[5] = 300;
    keys[0] = 1;
    PrefSetKeys(PREF_KEYS, keys);
    EXPECT_EQ(Section(Build(PREF_LOCATION_ACCT), 'K'), (Bytes{2, 0, 0, 0, 1, 0, 5, 0, 0x2C, 0x01}));
}

// Values in 4, 8, 16 or 32 bits, one bit spare at each step, behind the keys
// of the account's values (24-27, 29-33 and 40).
TEST_F(PrefBlob, ValueWidths) {
    const Bytes mask = {8, 0, 0, 0, 0xEF, 0x03, 0x01, 0, 0};
    struct Case {
        uint32_t vote;
        unsigned code;
    };
    const Case cases[] = {{0, 0}, {7, 0}, {8, 1}, {127, 1}, {128, 2}, {0x7FFF, 2}, {0x8000, 3}, {0xFFFFFFFF, 3}};
    for (const Case& c : cases) {
        PrefSetValue(PREF_VALUE_VOTE, c.vote);
        // Stored forms at the defaults, in key order: 2, 0, 2, 0 (value 0 maps 1 to 0), 18, 7, 18, 7.
        const Bytes bits = PackBits({{2, 0}, {4, 2}, {2, 0}, {4, 0}, {2, 0}, {4, 2}, {2, 0}, {4, 0},
                                     {2, 1}, {8, 18}, {2, 0}, {4, 7}, {2, 1}, {8, 18}, {2, 0}, {4, 7},
                                     {2, c.code}, {4u << c.code, c.vote}, {2, 0}, {4, 0}});
        EXPECT_EQ(Section(Build(PREF_LOCATION_ACCT), 'v'), Cat({mask, bits})) << c.vote;
    }
}

TEST(PrefWindowPack, PairsAndTheirWidths) {
    const unsigned X1 = PREF_WINDOW_ANCHOR_X1, Y1 = PREF_WINDOW_ANCHOR_Y1;
    const unsigned X2 = PREF_WINDOW_ANCHOR_X2, Y2 = PREF_WINDOW_ANCHOR_Y2;
    struct Case {
        PrefWindow window;
        Bytes bytes;
    };
    const Case cases[] = {
        {{X1 | Y1, 10, 5, 200, 40}, {0x66, 10, 190, 5, 35}},
        {{X1 | Y1, 127, 5, 200, 40}, {0x46, 0x7F, 0, 73, 0, 5, 35}},
        {{X1 | Y1, -126, 5, 128, 259}, {0x66, 0x82, 254, 5, 254}},
        {{X1 | Y1, -127, 5, 127, 260}, {0x06, 0x81, 0xFF, 254, 0, 5, 0, 255, 0}},
        {{X2 | Y2 | PREF_WINDOW_VISIBLE, 300, 40.4f, 100, 10.6f}, {0x79, 100, 200, 11, 29}},
        {{0, -20, 3, 30, 4}, {0x60, 0xEC, 10, 3, 7}},                      // neither: first and sum
        {{X1 | PREF_WINDOW_PLACED, 50, 0, 10, 0}, {0x62, 50, 0, 0, 0}},   // a negative extent is 0
        {{X1, 1000, 0, 70000, 0}, {0x42, 0xE8, 0x03, 0x88, 0x0D, 0, 0}},  // edges kept to 16 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Packed(c.window), c.bytes) << c.window.x1 << " " << c.window.x2;
        CPrefBytes in(c.bytes.data(), (unsigned)c.bytes.size());
        PrefWindow back;
        ASSERT_TRUE(PrefUnpackWindow(&in, &back));
        EXPECT_EQ(in.Left(), 0u);
        EXPECT_EQ(back.flags, c.window.flags & ~PREF_WINDOW_PLACED);
    }
    // Reading inverts the pairs.
    const Bytes bytes = {0x66, 10, 190, 5, 35, 0x79, 100, 200, 11, 29, 0x60, 0xEC, 10, 3, 7};
    CPrefBytes in(bytes.data(), (unsigned)bytes.size());
    const PrefWindow expected[] = {{X1 | Y1, 10, 5, 200, 40}, {X2 | Y2 | PREF_WINDOW_VISIBLE, 300, 40, 100, 11},
                                   {0, -20, 3, 30, 4}};
    for (const PrefWindow& e : expected) {
        PrefWindow back;
        ASSERT_TRUE(PrefUnpackWindow(&in, &back));
        EXPECT_TRUE(PrefWindowEqual(back, e)) << back.x1 << " " << back.y1 << " " << back.x2 << " " << back.y2;
    }
}

// A window shown where its default places it is not written; a hidden one in
// its default record is, and comes back without the placement bit.
TEST_F(PrefBlob, WindowsInTheirDefaults) {
    const Bytes windows = Section(Build(PREF_LOCATION_ACCT), 'w');
    ASSERT_GE(windows.size(), 1u);
    const unsigned n = windows[0];
    EXPECT_EQ(n, 16u);  // up to key 102
    unsigned written = 0;
    for (unsigned key = 0; key < n * 8; ++key) {
        unsigned pref;
        const bool bit = windows[1 + key / 8] >> key % 8 & 1;
        written += bit;
        const bool expected = PrefConstFindWindowByKey(key, &pref) &&
                              PrefConstGetWindowInfo(pref).location == PREF_LOCATION_ACCT && pref >= 51;
        EXPECT_EQ(bit, expected) << key;
    }
    EXPECT_EQ(windows.size(), 1 + n + written * 5);
    PrefSetAccountData((unsigned)Build(PREF_LOCATION_ACCT).size(), Build(PREF_LOCATION_ACCT).data());
    PrefWindow window;
    PrefGetWindow(60, &window);
    EXPECT_EQ(window.flags, 0u);
    PrefGetWindow(10, &window);
    EXPECT_EQ(window.flags, PREF_WINDOW_VISIBLE | PREF_WINDOW_PLACED);
}

// Everything of the account and of the character, out and back in.
TEST_F(PrefBlob, RoundTrips) {
    for (unsigned i = 0; PrefConstNextFlag(PREF_LOCATION_ACCT, &i); ++i)
        PrefSetFlag(i, (i * 7 + 3) % 5 < 2);
    for (unsigned i = 0; PrefConstNextFlag(PREF_LOCATION_CHAR, &i); ++i)
        PrefSetFlag(i, i % 2);
    PrefSetValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT, 0);
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 4);
    PrefSetValue(PREF_VALUE_SKILL_LIST_FILTER_RARITY, 0);
    PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, 1);
    PrefSetValue(PREF_VALUE_DISTRICT_LAST_LANGUAGE, 5);
    PrefSetValue(PREF_VALUE_DISTRICT_LAST_TERRITORY, (unsigned)-2);
    PrefSetValue(PREF_VALUE_DISTRICT_LAST_NATIONAL_LANGUAGE, 200);
    PrefSetValue(PREF_VALUE_DISTRICT_LAST_NATIONAL_TERRITORY, 40000);
    PrefSetValue(PREF_VALUE_VOTE, 0x12345678);
    PrefSetValue(PREF_VALUE_CLOCK_MODE, 2);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"Zed,alpha,\x263A");
    unsigned keys[PREF_KEYS];
    for (unsigned slot = 0; slot < PREF_KEYS; ++slot)
        keys[slot] = slot % 3 ? ConstKeyGetDefaultBindings()[slot] : 0xFFFF - slot;
    PrefSetKeys(PREF_KEYS, keys);
    for (unsigned i = 0; PrefConstNextWindow(PREF_LOCATION_ACCT, &i); ++i) {
        PrefWindow window = {((i * 0x4) & 0x3C) | (i % 3 ? PREF_WINDOW_VISIBLE : 0u), 0, 0, 0, 0};
        Edges(window.flags & PREF_WINDOW_ANCHOR_X1, window.flags & PREF_WINDOW_ANCHOR_X2, (float)i - 50,
              (float)(i * 40), &window.x1, &window.x2);
        Edges(window.flags & PREF_WINDOW_ANCHOR_Y1, window.flags & PREF_WINDOW_ANCHOR_Y2, (float)(i * 3),
              (float)(i * 300 % 700), &window.y1, &window.y2);
        PrefSetWindow(i, window);
    }
    PrefSetWindow(93, {PREF_WINDOW_VISIBLE | PREF_WINDOW_ANCHOR_X2, 8000, 7, -3000, 12});
    const Bytes account = Build(PREF_LOCATION_ACCT);
    const Bytes character = Build(PREF_LOCATION_CHAR);

    // Every kind kept, read back into a fresh store.
    std::vector<unsigned> flags, values;
    for (unsigned i = 0; i < PREF_FLAGS; ++i)
        flags.push_back(PrefGetFlag(i));
    for (unsigned i = 0; i < PREF_VALUES; ++i)
        values.push_back(PrefGetValue(i));
    std::vector<PrefWindow> windows(PREF_WINDOWS);
    for (unsigned i = 0; i < PREF_WINDOWS; ++i)
        PrefGetWindow(i, &windows[i]);

    PrefResetAll();
    PrefSetAccountData((unsigned)account.size(), account.data());
    PrefSetCharacterData((unsigned)character.size(), character.data());
    for (unsigned i = 0; i < PREF_FLAGS; ++i)
        EXPECT_EQ(PrefGetFlag(i), flags[i]) << "flag " << i;
    for (unsigned i = 0; i < PREF_VALUES; ++i)
        EXPECT_EQ(PrefGetValue(i), values[i]) << "value " << i;
    EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"Zed,alpha,\x263A");
    EXPECT_EQ(memcmp(PrefGetKeys(), keys, sizeof(keys)), 0);
    unsigned remap[PREF_KEYS];
    FrameGetKeyRemapTable(PREF_KEYS, remap);
    EXPECT_EQ(memcmp(remap, keys, sizeof(keys)), 0);
    for (unsigned i = 0; i < PREF_WINDOWS; ++i) {
        PrefWindow window;
        PrefGetWindow(i, &window);
        windows[i].flags &= ~PREF_WINDOW_PLACED;
        EXPECT_TRUE(i == 70 || PrefWindowEqual(window, windows[i])) << "window " << i;
    }
    EXPECT_EQ(Build(PREF_LOCATION_ACCT), account);
    EXPECT_EQ(Build(PREF_LOCATION_CHAR), character);
}

// With everything at its largest, the blobs stay within what the services take.
TEST_F(PrefBlob, LargestBlobsFitTheServices) {
    for (unsigned i = 0; i < PREF_FLAGS; ++i)
        PrefSetFlag(i, 1);
    for (unsigned i = 0; i < PREF_VALUES; ++i)
        if (!PrefConstGetValueInfo(i).getMappingProc && !(PrefConstGetValueInfo(i).flags & PREF_VALUE_CHECK_ON_SET))
            PrefSetValue(i, 0xFFFFFFFF);
    const std::wstring longText(400, L'\xFFFF');
    PrefSetString(PREF_STRING_SLOT_ORDER, longText.c_str());
    unsigned keys[PREF_KEYS];
    for (unsigned slot = 0; slot < PREF_KEYS; ++slot)
        keys[slot] = ConstKeyGetDefaultBindings()[slot] + 1;
    PrefSetKeys(PREF_KEYS, keys);
    for (unsigned i = 0; i < PREF_WINDOWS; ++i)
        PrefSetWindow(i, {0x3C, -30000, 30000, 30000, -30000});
    EXPECT_LE(Build(PREF_LOCATION_ACCT).size(), PREF_ACCOUNT_BLOB_MAX);
    EXPECT_LE(Build(PREF_LOCATION_CHAR).size(), PREF_CHARACTER_BLOB_MAX);
}

TEST_F(PrefBlob, BlobsTooShortOrTooNewChangeNothing) {
    const Bytes blob = AccountBlob({SectionOf('f', {1, 0x08, 0x00})});  // flag 23 (key 3) cleared
    Bytes newer = blob;
    newer[0] = 9;
    PrefLog log;
    const struct {
        Bytes bytes;
        bool logged;
    } cases[] = {{{}, false}, {{8}, true}, {newer, true}, {{0, 0}, true}};
    for (const auto& c : cases) {
        EXPECT_FALSE(PrefDataRead(PREF_LOCATION_ACCT, (unsigned)c.bytes.size(), c.bytes.data()));
        EXPECT_EQ(PrefGetFlag(23), 1u);
        EXPECT_EQ(log.Lines().size(), c.logged ? 1u : 0u);
    }
    EXPECT_TRUE(PrefDataRead(PREF_LOCATION_ACCT, (unsigned)blob.size(), blob.data()));
    EXPECT_EQ(PrefGetFlag(23), 0u);
    EXPECT_EQ(TakeSeen().size(), 1u);
    EXPECT_EQ(PrefGetDirtyLocations(), 0u);  // reading marks nothing
}

// A slot past the table stops the reading after the entries before it.
TEST_F(PrefBlob, AKeySlotPastTheTableStopsTheReading) {
    const Bytes blob = AccountBlob({
        SectionOf('K', {3, 0, 1, 0, 50, 0, 117, 0, 3, 0, 2, 0, 60, 0}),
        SectionOf('f', {1, 0x08, 0x00}),
    });
    EXPECT_FALSE(PrefDataRead(PREF_LOCATION_ACCT, (unsigned)blob.size(), blob.data()));
    EXPECT_EQ(PrefGetKeys()[1], 50u);
    EXPECT_EQ(PrefGetKeys()[2], ConstKeyGetDefaultBindings()[2]);
    EXPECT_EQ(PrefGetFlag(23), 1u);  // the next section was not read
}

// Sections are read by their content; their length only skips unknown ones.
// Keys without a row, and rows of the other location, are skipped.
TEST_F(PrefBlob, SectionsAndKeysTheReaderSkips) {
    const Bytes blob = AccountBlob({
        SectionOf('z', {1, 2, 3, 4, 5}),
        SectionOf('f', {1, 0xFF, 0x00}, 999),  // keys 0-7: 3, 5 and 6, 7 (character rows) and 0 (none)
        SectionOf('s', {0}),                    // unchanged
        SectionOf('f', {8, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0),  // key 36 (character)
    });
    PrefSetString(PREF_STRING_SLOT_ORDER, L"kept");
    EXPECT_TRUE(PrefDataRead(PREF_LOCATION_ACCT, (unsigned)blob.size(), blob.data()));
    EXPECT_EQ(PrefGetFlag(23), 0u);  // key 3
    EXPECT_EQ(PrefGetFlag(22), 0u);  // key 5
    EXPECT_EQ(PrefGetFlag(48), 1u);  // key 6: a character flag
    EXPECT_EQ(PrefGetFlag(49), 0u);  // key 7: a character flag
    EXPECT_EQ(PrefGetFlag(11), 1u);  // key 36
    EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"kept");

    // A string without its terminator ends all the same.
    const Bytes text = AccountBlob({SectionOf('s', {3, 'a', 0, 'b', 0, 'c', 0})});
    EXPECT_TRUE(PrefDataRead(PREF_LOCATION_ACCT, (unsigned)text.size(), text.data()));
    EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"abc");
}

// Every cut of a full blob, ending at a no-access page: what comes before the
// cut's section applies, nothing is read past the end, and the reading fails
// unless the cut falls between sections.
TEST_F(PrefBlob, EveryTruncation) {
    for (unsigned i = 0; PrefConstNextFlag(PREF_LOCATION_ACCT, &i); ++i)
        PrefSetFlag(i, i % 2);
    unsigned keys[PREF_KEYS];
    for (unsigned slot = 0; slot < PREF_KEYS; ++slot)
        keys[slot] = slot;
    PrefSetKeys(PREF_KEYS, keys);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"order");
    PrefSetValue(PREF_VALUE_VOTE, 1234567);
    for (unsigned i = 51; i < 60; ++i)
        PrefSetWindow(i, {PREF_WINDOW_VISIBLE, (float)i, 1, 500, 2});
    for (unsigned location : {PREF_LOCATION_ACCT, PREF_LOCATION_CHAR}) {
        const Bytes blob = Build(location);
        std::vector<size_t> boundaries = {2};
        for (size_t at = 2; at < blob.size(); at += 3 + LeGet16(&blob[at + 1]))
            boundaries.push_back(at + 3 + LeGet16(&blob[at + 1]));
        for (size_t cut = 0; cut <= blob.size(); ++cut) {
            PrefResetAll();
            imgtest::CGuarded buffer(cut);
            memcpy(buffer.Ptr(), blob.data(), cut);
            const bool atBoundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
            EXPECT_EQ(PrefDataRead(location, (unsigned)cut, buffer.Ptr()), atBoundary && cut >= 2) << cut;
        }
        PrefResetAll();
        EXPECT_TRUE(PrefDataRead(location, (unsigned)blob.size(), blob.data()));
        EXPECT_EQ(Build(location), blob);
    }
}

// Any byte of a blob damaged: the reader neither crashes nor reads past the end.
TEST_F(PrefBlob, EveryByteDamaged) {
    for (unsigned i = 51; i < 55; ++i)
        PrefSetWindow(i, {PREF_WINDOW_VISIBLE, (float)i, 1, 500, 2});
    const Bytes blob = Build(PREF_LOCATION_ACCT);
    imgtest::CGuarded buffer(blob.size());
    for (size_t at = 0; at < blob.size(); ++at) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            memcpy(buffer.Ptr(), blob.data(), blob.size());
            buffer.Ptr()[at] ^= flip;
            PrefDataRead(PREF_LOCATION_ACCT, (unsigned)blob.size(), buffer.Ptr());
        }
    }
}
