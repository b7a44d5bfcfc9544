#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/hash.h"

namespace {

struct CrcCase {
    const char* text;
    unsigned crc;
};

// Long enough for the folding path, and short ones for the tables.
TEST(Crc32, KnownAnswersOnBothPaths) {
    static const CrcCase cases[] = {
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {"The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog.", 0x9AE90AA7u},
    };
    for (const CrcCase& c : cases) {
        unsigned n = (unsigned)strlen(c.text);
        EXPECT_EQ(Crc32(0, c.text, n), c.crc) << c.text;
        EXPECT_EQ(Crc32Portable(0, c.text, n), c.crc) << c.text;
    }
    // 4096 zero bytes and 4096 bytes of 0xFF.
    std::vector<unsigned char> zeros(4096, 0), ones(4096, 0xFF);
    EXPECT_EQ(Crc32(0, zeros.data(), 4096), 0xC71C0011u);
    EXPECT_EQ(Crc32(0, ones.data(), 4096), 0xF154670Au);
}

TEST(Crc32, FoldingMatchesTablesOnRandomLengthsAndAlignments) {
    if (!Crc32UsesClmul())
        GTEST_SKIP() << "no carry-less multiplication on this processor";
    std::vector<unsigned char> data(4096 + 64);
    unsigned x = 0x9E3779B9;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (unsigned char& b : data)
        b = (unsigned char)next();
    for (unsigned n = 0; n <= 4096; n += n < 300 ? 1 : 61) {
        unsigned start = next() % 64;
        unsigned seed = next();
        ASSERT_EQ(Crc32(seed, data.data() + start, n), Crc32Portable(seed, data.data() + start, n))
            << n << " at " << start;
    }
    for (unsigned round = 0; round < 2000; ++round) {
        unsigned n = next() % 4097;
        unsigned start = next() % 64;
        unsigned seed = next();
        ASSERT_EQ(Crc32(seed, data.data() + start, n), Crc32Portable(seed, data.data() + start, n))
            << n << " at " << start;
    }
}

}  // namespace
