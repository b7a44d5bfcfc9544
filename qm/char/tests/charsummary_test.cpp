#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "qm/char/charsummary.h"

namespace {

using Bytes = std::vector<uint8_t>;

CharSummaryFields Sample(unsigned count) {
    CharSummaryFields f = {};
    f.appearance = 0x89abcdef;
    f.chapter = 15;
    f.guildKey[0] = 0x11111111;
    f.guildKey[1] = 0x22222222;
    f.guildKey[2] = 0x33333333;
    f.guildKey[3] = 0x44444444;
    f.itemCount = count;
    for (unsigned i = 0; i < count; ++i) {
        f.itemIds[i] = 0xfff0 + i;
        f.itemColors[i] = 0x8000 | i;
        f.itemThirds[i] = 0xf0 + i;
    }
    f.level = 31;
    f.mapId = 876;
    f.mapValue = 0x6e657762;
    f.isPvp = 1;
    f.profSecondary = 10;
    f.visibilityFlag = 1;
    return f;
}

Bytes Pack(const CharSummaryFields& f) {
    TArray<uint8_t> out;
    CharSummaryPack(f, &out);
    return Bytes(out.begin(), out.end());
}

// Unpacks from memory that ends at a no-access page.
bool UnpackGuarded(const Bytes& bytes, CharSummaryFields* f, unsigned* error) {
    imgtest::CGuarded buffer(bytes.size());
    if (!bytes.empty())
        memcpy(buffer.Ptr(), bytes.data(), bytes.size());
    return CharSummaryUnpack((unsigned)bytes.size(), buffer.Ptr(), f, error);
}

}  // namespace

// The record's bytes, field by field as the services lay them out.
TEST(CharSummary, PackWritesTheVersion6Layout) {
    const Bytes bytes = Pack(Sample(2));
    const Bytes expected = {
        6,    0,    0x6c, 0x03, 0x62, 0x77, 0x65, 0x6e,  // version, map id 876, map value "bwen"
        0xef, 0xcd, 0xab, 0x89,                          // appearance
        0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22,  // guild key
        0x33, 0x33, 0x33, 0x33, 0x44, 0x44, 0x44, 0x44,  //
        0xff, 0x6b, 0x00, 0x00,                          // chapter 15, level 31, PvP, secondary 10, visible
        2,    0,    0,    0,    0,                       // item count, reserved
        0xf0, 0xff, 0x00, 0x80, 0xf0,                    // items
        0xf1, 0xff, 0x01, 0x80, 0xf1,
    };
    EXPECT_EQ(bytes, expected);
}

TEST(CharSummary, RoundTripsEveryItemCount) {
    for (unsigned count = 0; count <= CHAR_SUMMARY_ITEMS; ++count) {
        const CharSummaryFields in = Sample(count);
        const Bytes bytes = Pack(in);
        ASSERT_EQ(bytes.size(), CHAR_SUMMARY_HEADER_BYTES + CHAR_SUMMARY_ITEM_BYTES * count);
        CharSummaryFields out;
        memset(&out, 0xcc, sizeof(out));
        unsigned error = 99;
        ASSERT_TRUE(UnpackGuarded(bytes, &out, &error)) << count;
        EXPECT_EQ(error, CHAR_SUMMARY_ERROR_NONE);
        EXPECT_EQ(memcmp(&in, &out, sizeof(in)), 0) << count;  // unused item words come back 0
    }
}

TEST(CharSummary, PackAppendsToWhatTheArrayHolds) {
    TArray<uint8_t> out;
    out.Add(0xaa);
    CharSummaryPack(Sample(0), &out);
    ASSERT_EQ(out.Count(), 1 + CHAR_SUMMARY_HEADER_BYTES);
    EXPECT_EQ(out[0], 0xaa);
    EXPECT_EQ(out[1], CHAR_SUMMARY_VERSION);
}

// Values wider than their fields are cut to the field, not spilled into the next.
TEST(CharSummary, PackCutsValuesToTheirFields) {
    CharSummaryFields f = Sample(1);
    f.chapter = 16 + 3;
    f.level = 32 + 7;
    f.profSecondary = 16 + 2;
    f.mapId = 0x10000 + 5;
    f.itemIds[0] = 0x12345;
    f.itemThirds[0] = 0x1ff;
    CharSummaryFields out;
    ASSERT_TRUE(CharSummaryUnpack((unsigned)Pack(f).size(), Pack(f).data(), &out, nullptr));
    EXPECT_EQ(out.chapter, 3u);
    EXPECT_EQ(out.level, 7u);
    EXPECT_EQ(out.profSecondary, 2u);
    EXPECT_EQ(out.mapId, 5u);
    EXPECT_EQ(out.itemIds[0], 0x2345u);
    EXPECT_EQ(out.itemThirds[0], 0xffu);
    EXPECT_EQ(out.isPvp, 1u);
    EXPECT_EQ(out.visibilityFlag, 1u);
}

TEST(CharSummary, PackAssertsTheItemCount) {
    EXPECT_DEATH(Pack(Sample(CHAR_SUMMARY_ITEMS + 1)), "itemCount <= CHAR_SUMMARY_ITEMS");
}

// Records from the services that are not whole version-6 records are refused
// without reading a byte past their end.
TEST(CharSummary, HostileRecordsAreRefused) {
    const Bytes good = Pack(Sample(3));
    auto with = [&](unsigned offset, uint8_t value) {
        Bytes b = good;
        b[offset] = value;
        return b;
    };
    auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + size); };
    struct Case {
        const char* what;
        Bytes bytes;
        unsigned error;
    };
    const Case cases[] = {
        {"empty", {}, CHAR_SUMMARY_ERROR_SIZE},
        {"one byte", {6}, CHAR_SUMMARY_ERROR_SIZE},
        {"version alone", {6, 0}, CHAR_SUMMARY_ERROR_SIZE},
        {"header cut", cut(CHAR_SUMMARY_HEADER_BYTES - 1), CHAR_SUMMARY_ERROR_SIZE},
        {"last item cut", cut(good.size() - 1), CHAR_SUMMARY_ERROR_SIZE},
        {"items missing", cut(CHAR_SUMMARY_HEADER_BYTES), CHAR_SUMMARY_ERROR_SIZE},
        {"count 6", with(32, 6), CHAR_SUMMARY_ERROR_COUNT},
        {"count 255", with(32, 255), CHAR_SUMMARY_ERROR_COUNT},
        {"version 7", with(0, 7), CHAR_SUMMARY_ERROR_VERSION},
        {"version 5", with(0, 5), CHAR_SUMMARY_ERROR_VERSION},
        {"version 0x106", with(1, 1), CHAR_SUMMARY_ERROR_VERSION},
    };
    for (const Case& c : cases) {
        CharSummaryFields out = {};
        out.appearance = 42;
        unsigned error = 0;
        EXPECT_FALSE(UnpackGuarded(c.bytes, &out, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(out.appearance, 42u) << c.what;  // a refused record writes nothing
    }
}

// Extra bytes after the items and the reserved bytes are not part of the
// fields; the bits above the visibility flag are ignored.
TEST(CharSummary, UnpackIgnoresWhatTheFieldsDoNotHold) {
    Bytes bytes = Pack(Sample(1));
    bytes[33] = bytes[34] = bytes[35] = bytes[36] = 0xee;
    LePut32(&bytes[28], LeGet32(&bytes[28]) | 0xffff8000u);
    bytes.push_back(0x55);
    CharSummaryFields out;
    ASSERT_TRUE(UnpackGuarded(bytes, &out, nullptr));
    const CharSummaryFields in = Sample(1);
    EXPECT_EQ(memcmp(&in, &out, sizeof(in)), 0);
}

// Every cut of a whole record is refused, none is read past its end.
TEST(CharSummary, EveryCutIsRefused) {
    const Bytes whole = Pack(Sample(CHAR_SUMMARY_ITEMS));
    for (size_t size = 0; size < whole.size(); ++size) {
        CharSummaryFields out;
        unsigned error = 0;
        EXPECT_FALSE(UnpackGuarded(Bytes(whole.begin(), whole.begin() + size), &out, &error)) << size;
        EXPECT_EQ(error, CHAR_SUMMARY_ERROR_SIZE) << size;
    }
}
