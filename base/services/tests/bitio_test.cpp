#include "base/services/bitio.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> Bytes(const TArray<uint8_t>& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}

using B = std::vector<uint8_t>;

TEST(BitWriter, PacksLowBitFirst) {
    TArray<uint8_t> out;
    CBitWriter writer(&out);
    writer.Write(5, 0x13);
    writer.Write(3, 0x5);
    EXPECT_EQ(Bytes(out), B({0xB3}));
    writer.Flush();
    EXPECT_EQ(Bytes(out), B({0xB3}));
}

TEST(BitWriter, FlushWritesPartialByteOnce) {
    TArray<uint8_t> out;
    CBitWriter writer(&out);
    writer.Write(3, 0x5);
    EXPECT_EQ(out.Count(), 0u);
    writer.Flush();
    EXPECT_EQ(Bytes(out), B({0x05}));
    writer.Flush();
    EXPECT_EQ(Bytes(out), B({0x05}));
}

TEST(BitWriter, WideFieldsComeOutLittleEndian) {
    TArray<uint8_t> out;
    CBitWriter writer(&out);
    writer.Write(16, 0x1234);
    EXPECT_EQ(Bytes(out), B({0x34, 0x12}));
    writer.Write(32, 0xA1B2C3D4);
    EXPECT_EQ(Bytes(out), B({0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}));
    writer.Write(4, 0xF);
    writer.Write(32, 0xFFFFFFFF);
    writer.Write(0, 0);
    writer.Flush();
    EXPECT_EQ(Bytes(out), B({0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
}

TEST(BitReader, ReadsThePackedExample) {
    const uint8_t data[] = {0xB3};
    CBitReader reader(data, 1);
    EXPECT_FALSE(reader.IsComplete());
    EXPECT_EQ(reader.Read(5), 0x13u);
    EXPECT_EQ(reader.GetBytesRead(), 1u);
    EXPECT_FALSE(reader.IsComplete());
    EXPECT_EQ(reader.Read(3), 0x5u);
    EXPECT_TRUE(reader.IsComplete());
    EXPECT_FALSE(reader.HasError());
}

TEST(BitReader, ZeroBitsNeverFail) {
    CBitReader reader(nullptr, 0);
    EXPECT_TRUE(reader.IsComplete());
    EXPECT_EQ(reader.Read(0), 0u);
    EXPECT_FALSE(reader.HasError());
    const uint8_t data[] = {0xFF};
    reader.Init(data, 1);
    EXPECT_EQ(reader.Read(8), 0xFFu);
    EXPECT_EQ(reader.Read(0), 0u);
    EXPECT_FALSE(reader.HasError());
}

TEST(BitReader, EmptyBufferFails) {
    TArray<uint8_t> empty;
    CBitReader reader(empty);
    EXPECT_TRUE(reader.IsComplete());
    EXPECT_EQ(reader.Read(8), 0u);
    EXPECT_TRUE(reader.HasError());
    EXPECT_TRUE(reader.IsComplete());
    EXPECT_EQ(reader.GetBytesRead(), 0u);
}

TEST(BitReader, ShortReadZeroFillsAndFails) {
    const uint8_t data[] = {0xAB};
    CBitReader reader(data, 1);
    EXPECT_EQ(reader.Read(12), 0x0ABu);
    EXPECT_TRUE(reader.HasError());
    EXPECT_TRUE(reader.IsComplete());
    EXPECT_EQ(reader.Read(32), 0u);
    EXPECT_EQ(reader.GetBytesRead(), 1u);
}

TEST(BitReader, PartialBitsThenPastEnd) {
    const uint8_t data[] = {0xC5};
    CBitReader reader(data, 1);
    EXPECT_EQ(reader.Read(6), 0x05u);
    EXPECT_FALSE(reader.IsComplete());
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(reader.Read(6), 0x3u);
    EXPECT_TRUE(reader.HasError());
    EXPECT_TRUE(reader.IsComplete());
}

// The reader never touches a byte past the end it was given: the guard bytes
// after it would show up in the value if it did.
TEST(BitReader, NeverReadsPastTheEnd) {
    const uint8_t data[] = {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (unsigned bytes = 0; bytes <= 3; ++bytes) {
        CBitReader reader(data, bytes);
        unsigned first = reader.Read(3);
        unsigned rest = reader.Read(32);
        EXPECT_EQ(rest << 3 | first, 0x563412u & ((1u << (8 * bytes)) - 1)) << bytes;
        EXPECT_EQ(reader.GetBytesRead(), bytes);
        EXPECT_TRUE(reader.HasError());
        EXPECT_TRUE(reader.IsComplete());
        EXPECT_EQ(reader.Read(32), 0u);
    }
}

// Every width at every bit offset: a lead-in field sets the offset, the
// field under test follows, and a marker after it shows the field's end.
TEST(BitIo, EveryWidthAtEveryOffsetRoundTrips) {
    for (unsigned offset = 0; offset < 8; ++offset) {
        for (unsigned width = 0; width <= 32; ++width) {
            const unsigned mask = width ? ~0u >> (32 - width) : 0;
            const unsigned values[] = {0, mask, 0x9E3779B9u & mask, 0x5A5A5A5Au & mask, mask & ~(mask >> 1)};
            for (unsigned value : values) {
                TArray<uint8_t> out;
                CBitWriter writer(&out);
                const unsigned lead = 0x55 & ((1u << offset) - 1);
                writer.Write(offset, lead);
                writer.Write(width, value);
                writer.Write(5, 0x1B);
                writer.Flush();
                EXPECT_EQ(out.Count(), (offset + width + 5 + 7) / 8);

                CBitReader reader(out);
                EXPECT_EQ(reader.Read(offset), lead);
                EXPECT_EQ(reader.Read(width), value) << "width " << width << " offset " << offset;
                EXPECT_EQ(reader.Read(5), 0x1Bu);
                EXPECT_EQ(reader.Read((8 - (offset + width + 5) % 8) % 8), 0u);
                EXPECT_TRUE(reader.IsComplete());
                EXPECT_FALSE(reader.HasError());
                EXPECT_EQ(reader.GetBytesRead(), out.Count());
            }
        }
    }
}

TEST(BitIoDeath, Misuse) {
    TArray<uint8_t> out;
    CBitWriter writer(&out);
    EXPECT_EXIT(writer.Write(3, 8), testing::ExitedWithCode(1), "value & ~MathBitMaskCreate\\(bitCount\\)");
    EXPECT_EXIT(writer.Write(33, 0), testing::ExitedWithCode(1), "count <= 8 \\* sizeof\\(unsigned\\)");
    CBitWriter cleared;
    EXPECT_EXIT(cleared.Write(1, 1), testing::ExitedWithCode(1), "m_targetArray");
    const uint8_t data[] = {0};
    CBitReader reader(data, 1);
    EXPECT_EXIT(reader.Read(33), testing::ExitedWithCode(1), "bitCount <= 32");
}

}  // namespace
