// Location lists: the stored chunk's expansion, the loaded chunk's reading,
// and damaged chunks from buffers that end at a no-access page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/locations/locapi.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as the chunk reader expects: Put(out, 0x0102, 2) appends 02, then 01.
void Put(Bytes* out, uint32_t v, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

void PutFloat(Bytes* out, float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    Put(out, bits, 4);
}

Bytes Header() {
    Bytes out;
    Put(&out, 0x090923F8, 4);
    Put(&out, 0, 4);
    return out;
}

// StoredChunk writes the fields one by one because the struct is padded in memory, while a stored
// record is 11 bytes without gaps.
struct Stored {
    float x, y;
    uint8_t angle;
    uint16_t value;
};

// The stored form: one-byte section headers.
Bytes StoredChunk(const std::vector<std::pair<unsigned, std::vector<Stored>>>& sections, bool end = true) {
    Bytes out = Header();
    for (const auto& [tag, entries] : sections) {
        out.push_back((uint8_t)tag);
        Put(&out, (uint32_t)entries.size(), 2);
        for (const Stored& s : entries) {
            PutFloat(&out, s.x);
            PutFloat(&out, s.y);
            out.push_back(s.angle);
            Put(&out, s.value, 2);
        }
    }
    // Leaving the terminator out gives the "no end" case a chunk whose sections are whole but
    // which never finishes.
    if (end)
        out.push_back(255);
    return out;
}

Bytes Loaded(const TArray<uint8_t>& out) {
    return Bytes(out.Ptr(), out.Term());
}

TEST(Locations, BloatKnownAnswers) {
    const Bytes stored = StoredChunk({{0, {{10, 20, 64, 65535}, {-1.5f, 3, 0, 0}}}, {1, {{1, 2, 255, 1}}}});
    TArray<uint8_t> out;
    ASSERT_TRUE(LocBloat((unsigned)stored.size(), stored.data(), &out));
    Bytes expected = Header();
    expected.push_back(0);
    // The length covers the two count bytes and 16 bytes for each record, but not the tag or the
    // length itself.
    Put(&expected, 2 + 32, 4);
    Put(&expected, 2, 2);
    // Floats run x, y, value, angle, while the initialisers above run x, y, angle, value. So {10,
    // 20, 64, 65535} becomes 10, 20, about 65534 and a quarter turn.
    for (float f : {10.0f, 20.0f, 65535 * 0.99998474f, 1.5707964f, -1.5f, 3.0f, 0.0f, 0.0f})
        PutFloat(&expected, f);
    expected.push_back(1);
    Put(&expected, 2 + 16, 4);
    Put(&expected, 1, 2);
    for (float f : {1.0f, 2.0f, 0.99998474f, 255 * 0.024543693f})
        PutFloat(&expected, f);
    // In the loaded form the end tag also carries a four-byte length, which is 0.
    expected.push_back(255);
    Put(&expected, 0, 4);
    EXPECT_EQ(Loaded(out), expected);

    MapLocations* locations = LocImport(out.Count(), out.Ptr());
    ASSERT_TRUE(locations);
    ASSERT_EQ(locations->lists[0].Count(), 2u);
    ASSERT_EQ(locations->lists[1].Count(), 1u);
    EXPECT_EQ(locations->lists[0][0].angle, 1.5707964f);  // a quarter turn
    EXPECT_EQ(locations->lists[0][1].angle, 0.0f);
    EXPECT_EQ(locations->lists[0][0].value, 65535 * 0.99998474f);
    EXPECT_EQ(locations->lists[0][1].x, -1.5f);
    EXPECT_EQ(locations->lists[0].Alloc(), 2u);  // trimmed to its count
    LocDestroy(locations);
}

TEST(Locations, EndAloneGivesEmptyLists) {
    Bytes chunk = Header();
    chunk.push_back(255);
    Put(&chunk, 0, 4);
    MapLocations* locations = LocImport((unsigned)chunk.size(), chunk.data());
    ASSERT_TRUE(locations);
    EXPECT_EQ(locations->lists[0].Count() + locations->lists[1].Count(), 0u);
    LocDestroy(locations);
    MapLocations* created = LocCreateDefault();
    EXPECT_EQ(created->lists[0].Count() + created->lists[1].Count(), 0u);
    LocDestroy(created);
}

struct RefusedCase {
    const char* what;
    Bytes stored;
};

TEST(Locations, Refused) {
    Bytes badHeader = StoredChunk({});
    // Byte 4 is the low byte of the version, right after the four signature bytes.
    badHeader[4] = 1;
    const RefusedCase cases[] = {
        {"no end", StoredChunk({{0, {{1, 2, 3, 4}}}}, false)},
        {"tag 2", StoredChunk({{2, {}}})},
        {"version", badHeader},
        {"short", {0xF8, 0x23, 0x09, 0x09, 0, 0, 0}},
    };
    for (const RefusedCase& c : cases) {
        TArray<uint8_t> out;
        EXPECT_FALSE(LocBloat((unsigned)c.stored.size(), c.stored.data(), &out)) << c.what;
    }
    // A loaded chunk with a section of tag 2.
    Bytes loaded = Header();
    // The section is otherwise well formed, with length 2, count 0 and a proper end after it, so
    // the tag alone must cause the refusal.
    loaded.push_back(2);
    Put(&loaded, 2, 4);
    Put(&loaded, 0, 2);
    loaded.push_back(255);
    Put(&loaded, 0, 4);
    EXPECT_FALSE(LocImport((unsigned)loaded.size(), loaded.data()));
    EXPECT_FALSE(LocImport(0, nullptr));
    // A list section whose length is not its count's and records'.
    const Bytes stored = StoredChunk({{0, {{1, 2, 3, 4}}}});
    TArray<uint8_t> whole;
    ASSERT_TRUE(LocBloat((unsigned)stored.size(), stored.data(), &whole));
    Bytes longer = Loaded(whole);
    // Offset 9 is the length field, after the header and the tag. Four length bytes and 18 of
    // content lead to offset 31, where the real end tag stands. The five inserted bytes form
    // another end section there, so a length of 23 covers both and the next tag still lines up;
    // the mismatch with the count is then what has to be noticed.
    longer.insert(longer.begin() + 9 + 4 + 18, {0xFF, 0, 0, 0, 0});  // a section of tag 255 inside it
    for (const uint32_t length : {17u, 19u, 23u, 0u}) {
        Bytes damaged = length == 23 ? longer : Loaded(whole);
        // Proves that offset 9 really holds the length before it is overwritten.
        ASSERT_EQ(LeGet32(&damaged[9]), 18u);
        LePut32(&damaged[9], length);
        MapLocations* locations = LocImport((unsigned)damaged.size(), damaged.data());
        EXPECT_FALSE(locations) << length;
        if (locations)
            LocDestroy(locations);
    }
}

// Every cut of both forms from guarded buffers; hostile counts.
TEST(Locations, TruncatedAndHostile) {
    const Bytes stored = StoredChunk({{0, {{10, 20, 64, 65535}, {-1.5f, 3, 0, 0}}}, {1, {{1, 2, 255, 1}}}});
    TArray<uint8_t> whole;
    ASSERT_TRUE(LocBloat((unsigned)stored.size(), stored.data(), &whole));
    // The loop stops one byte short of the whole chunk, since the full one is valid. Any shorter
    // cut lacks at least part of the end section and must be refused, without a read beyond the
    // cut.
    for (size_t bytes = 0; bytes < stored.size(); ++bytes) {
        imgtest::CGuarded guarded(bytes);
        memcpy(guarded.Ptr(), stored.data(), bytes);
        TArray<uint8_t> out;
        EXPECT_FALSE(LocBloat((unsigned)bytes, guarded.Ptr(), &out)) << bytes;
    }
    for (size_t bytes = 0; bytes < whole.Count(); ++bytes) {
        imgtest::CGuarded guarded(bytes);
        memcpy(guarded.Ptr(), whole.Ptr(), bytes);
        EXPECT_FALSE(LocImport((unsigned)bytes, guarded.Ptr())) << bytes;
    }
    Bytes hostile(whole.Ptr(), whole.Term());
    // Offset 13 follows the header (8), the tag (1) and the length (4). The count becomes 65535,
    // which would need 1,048,562 bytes of content against a stated length of 34, so the import
    // must refuse it.
    hostile[13] = 0xFF;  // the first list's count
    hostile[14] = 0xFF;
    EXPECT_FALSE(LocImport((unsigned)hostile.size(), hostile.data()));
}

}  // namespace
