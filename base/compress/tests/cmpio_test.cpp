/*
 * Checks the bit writer and both bit readers against a bit string that cmptest::Bits builds
 * without them, so a mistake shared by writer and reader still shows. The writer tests compare
 * stored bytes; the reader tests take those bytes back field by field. The remaining cases pin
 * down the edges: a full output, an empty flush, reads past the end and a trailing partial word.
 */
#include "base/compress/cmpio.h"

#include <gtest/gtest.h>

#include <vector>

#include "cmpstream.h"

namespace {

// A value must fit in its bits, because reads are compared with it whole. In FIELDS the first
// three take 16 bits, so the 31-bit fourth puts 16 bits in word 0 and 15 in word 1.
struct Field {
    uint32_t value;
    unsigned bits;
};

// Fields of every width, several of them split across words.
const std::vector<Field> FIELDS = {
    {1, 1},          {0, 3},       {0xABC, 12},     {0x7FFFFFFF, 31}, {0, 0},  {5, 3},
    {0x12345, 17},   {0x1, 31},    {0x55555555, 31}, {3, 2},          {0, 31}, {0x6789ABCD, 31},
    {0x3FFFFFF, 26}, {0xFF, 8},    {1, 1},
};

TEST(CmpBits, WriterStoresWordsMostSignificantBitFirst) {
    cmptest::Bits expected;
    for (const Field& f : FIELDS)
        expected.Put(f.value, f.bits);
    std::vector<uint8_t> want = expected.Bytes();

    // FIELDS comes to 228 bits, which round up to 8 words or 32 bytes. The 8 spare bytes leave
    // room for a surplus word, which would overwrite the 0xEE checked below.
    std::vector<uint8_t> out(want.size() + 8, 0xEE);
    CmpBitWriter writer(out.data(), (unsigned)out.size());
    for (const Field& f : FIELDS)
        writer.Write(f.value, f.bits);
    writer.Flush();
    ASSERT_EQ(writer.Bytes(), want.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + want.size()), want);
    EXPECT_EQ(out[want.size()], 0xEE);
}

TEST(CmpBits, FirstBitIsBit31OfWordZero) {
    uint8_t out[4] = {};
    CmpBitWriter writer(out, sizeof(out));
    writer.Write(0x9, 4);  // 1001
    writer.Flush();
    EXPECT_EQ(writer.Bytes(), 4u);
    // The four bits land in bits 31 to 28, and little-endian storage puts that top byte last, at
    // out[3].
    EXPECT_EQ(LeGet32(out), 0x90000000u);
    EXPECT_EQ(out[3], 0x90);
}

TEST(CmpBits, WriterDropsWordsPastItsEnd) {
    // A 7-byte output holds one word: the limit is cut to a multiple of 4.
    uint8_t out[8];
    memset(out, 0xEE, sizeof(out));
    CmpBitWriter writer(out, 7);
    // 85 bits would need three words; only the first fits below the limit, and Bytes() counts
    // stored words alone.
    for (int i = 0; i < 5; ++i)
        writer.Write(0x1FFFF, 17);
    writer.Flush();
    EXPECT_EQ(writer.Bytes(), 4u);
    EXPECT_EQ(LeGet32(out), 0xFFFFFFFFu);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(out[i], 0xEE);
}

TEST(CmpBits, FlushOfAnEmptyWordStoresNothing) {
    uint8_t out[8] = {};
    CmpBitWriter writer(out, sizeof(out));
    writer.Flush();
    EXPECT_EQ(writer.Bytes(), 0u);
    // 28 + 4 = 32 bits end on the word boundary, so the second Flush must not append a word of
    // padding.
    writer.Write(0xFFFFFFF, 28);
    writer.Write(0xF, 4);  // exactly fills the word
    writer.Flush();
    EXPECT_EQ(writer.Bytes(), 4u);
}

TEST(CmpBits, ReaderReadsWhatTheWriterWrote) {
    cmptest::Bits bits;
    for (const Field& f : FIELDS)
        bits.Put(f.value, f.bits);
    std::vector<uint8_t> data = bits.Bytes();
    CmpBitReader reader(data.data(), (unsigned)data.size());
    for (const Field& f : FIELDS) {
        // A zero-width field would shift by 32, which is undefined in C++.
        if (f.bits) {
            EXPECT_EQ(reader.Peek() >> (32 - f.bits), f.value);
        }
        EXPECT_EQ(reader.Read(f.bits), f.value);
    }
    EXPECT_FALSE(reader.Overrun());
}

// The unchecked reader loads at most one word per read; it takes over from
// the checked one after every field in turn, reads while a word is left to
// load, and hands back: every field comes out as written, and the checked
// reader still notes the end exactly.
TEST(CmpBits, UncheckedReaderTakesOverAnywhere) {
    cmptest::Bits bits;
    std::vector<Field> fields;
    for (int copy = 0; copy < 3; ++copy)
        fields.insert(fields.end(), FIELDS.begin(), FIELDS.end());
    for (const Field& f : fields)
        bits.Put(f.value, f.bits);
    const std::vector<uint8_t> data = bits.Bytes();
    // The last pass hands over with no fields left, so the fast loop does nothing and only the
    // conversion back is tested.
    for (size_t from = 0; from <= fields.size(); ++from) {
        CmpBitReader reader(data.data(), (unsigned)data.size());
        size_t i = 0;
        for (; i < from; ++i)
            ASSERT_EQ(reader.Read(fields[i].bits), fields[i].value) << from << " " << i;
        CmpFastBitReader fast(reader);
        for (; i < fields.size() && fast.WordsLeft(); ++i) {
            if (fields[i].bits) {
                EXPECT_EQ(fast.Peek() >> (32 - fields[i].bits), fields[i].value) << from << " " << i;
            }
            ASSERT_EQ(fast.Read(fields[i].bits), fields[i].value) << from << " " << i;
        }
        reader = CmpBitReader(fast);
        for (; i < fields.size(); ++i)
            ASSERT_EQ(reader.Read(fields[i].bits), fields[i].value) << from << " " << i;
        EXPECT_FALSE(reader.Overrun()) << from;
        // Three copies make 684 bits in 22 words, leaving 20 bits of padding; these 33 bits must
        // run past it.
        reader.Read(31);
        reader.Read(2);
        EXPECT_TRUE(reader.Overrun()) << from;
    }
}

TEST(CmpBits, ReaderSuppliesZerosAndNotesTheOverrun) {
    uint8_t data[4] = {0x00, 0x00, 0x00, 0xC0};  // 11 then zeros
    CmpBitReader reader(data, sizeof(data));
    EXPECT_EQ(reader.Read(2), 3u);
    EXPECT_EQ(reader.Read(30), 0u);
    EXPECT_FALSE(reader.Overrun());  // exactly the data
    EXPECT_EQ(reader.Read(1), 0u);
    EXPECT_TRUE(reader.Overrun());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(reader.Read(31), 0u);
}

TEST(CmpBits, TrailingPartialWordIsIgnored) {
    uint8_t data[7] = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF};
    CmpBitReader reader(data, sizeof(data));
    EXPECT_EQ(reader.Read(16), 0x1234u);
    EXPECT_EQ(reader.Read(16), 0x5678u);
    // Peeking at the exact end gives zeros and is no overrun.
    EXPECT_EQ(reader.Peek(), 0u);
    EXPECT_FALSE(reader.Overrun());
}

}  // namespace
