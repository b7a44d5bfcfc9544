/*
 * Runs CmpCompress and CmpDecompress as a pair on generated inputs whose compressibility is known
 * beforehand. The contract lies in the stored size: equal to the source size it means a raw copy,
 * smaller it means a stream of whole 32-bit words, and the decoder tells the two apart by the
 * sizes it is given. RoundTrip checks this rule and the restored bytes; the cases that need the
 * stream itself, a damaged one or rejected arguments call the two functions directly. Fixed seeds
 * let a failure be repeated.
 */
#include "base/compress/cmpapi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "cmpstream.h"

namespace {

using Bytes = std::vector<uint8_t>;
using cmptest::RandomBytes;

// Words of a made-up language with a skewed choice, spaces, punctuation and
// line breaks: compresses like ordinary text.
Bytes TextLike(size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
        std::string word;
        unsigned letters = 2 + rng() % 8;
        for (unsigned j = 0; j < letters; ++j)
            word += (char)('a' + rng() % 26);
        words.push_back(word);
    }
    Bytes text;
    text.reserve(count + 16);
    unsigned column = 0;
    while (text.size() < count) {
        // Squaring a uniform pick favours the first words.
        double u = (double)(rng() % 1000000) / 1000000.0;
        // u lies in [0, 1), so the index stays below 3000. The cube pulls it down: u = 0.5 gives
        // 0.125 and word 375, so half of the picks fall on the first 375 words.
        const std::string& word = words[(size_t)(u * u * u * words.size())];
        text.insert(text.end(), word.begin(), word.end());
        column += (unsigned)word.size() + 1;
        unsigned r = rng() % 16;
        text.push_back(r == 0 ? ',' : r == 1 ? '.' : ' ');
        if (column > 70) {
            text.push_back('\n');
            column = 0;
        }
    }
    // The last word can overshoot: from count - 1 bytes, 9 letters, a separator and a line break
    // reach count + 10, within the 16 spare bytes reserved above.
    text.resize(count);
    return text;
}

// Little-endian records of counters, small floats and flags.
Bytes Binary(size_t records) {
    Bytes data;
    for (size_t i = 0; i < records; ++i) {
        uint32_t id = 1000 + (uint32_t)i * 3;
        float x = (float)(i % 97) * 0.5f;
        uint32_t bits;
        memcpy(&bits, &x, 4);
        uint32_t words[4] = {id, bits, (uint32_t)(i % 7), 0xFFFF0000u | (uint32_t)(i & 0xFF)};
        for (uint32_t w : words) {
            for (int b = 0; b < 4; ++b)
                data.push_back((uint8_t)(w >> (8 * b)));
        }
    }
    return data;
}

// Compresses, checks the size rules and the round trip; returns the stored size.
unsigned RoundTrip(const Bytes& data, const Bytes* old = nullptr) {
    unsigned size = (unsigned)data.size();
    // One byte more than needed, so that data() is a real pointer for an empty source too.
    Bytes stored(size + 1);
    unsigned bytes = 0xDEADBEEF;
    CmpCompress(stored.data(), &bytes, data.data(), size, old ? old->data() : nullptr,
                old ? (unsigned)old->size() : 0);
    // Raw means exactly size bytes; a stream is whole words and at least 4 bytes shorter. For size
    // 10 a stored size of 4 passes, but 8 does not: it saves only 2.
    EXPECT_TRUE(bytes == size || (bytes % 4 == 0 && bytes + 4 <= size)) << bytes << " of " << size;
    if (bytes == size) {
        EXPECT_EQ(memcmp(stored.data(), data.data(), size), 0);
    }
    Bytes out(size + 8, 0xEE);
    EXPECT_TRUE(CmpDecompress(out.data(), size, stored.data(), bytes, old ? old->data() : nullptr,
                              old ? (unsigned)old->size() : 0));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + size), data);
    EXPECT_EQ(out[size], 0xEE);
    return bytes;
}

// shrinks is checked in both directions: false demands a raw copy, not merely a correct round
// trip.
struct Input {
    const char* name;
    Bytes data;
    bool shrinks;
};

TEST(CmpApi, EveryInputRoundTrips) {
    Bytes alternating(5000);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = i % 2 ? 0x55 : 0xAA;
    const Input inputs[] = {
        {"empty", {}, false},
        {"one byte", {0x42}, false},
        {"seven bytes", Bytes(7, 0), false},
        {"eight zero bytes", Bytes(8, 0), false},  // no stream is this short
        {"64 zero bytes", Bytes(64, 0), true},
        {"zeros", Bytes(1 << 20, 0), true},
        {"alternating", alternating, true},
        {"text", TextLike(100000, 1), true},
        {"binary", Binary(20000), true},
        {"random", RandomBytes(1 << 16, 2), false},
        {"text after noise", [] {
             // Noise first: data that cannot shrink must not keep the compressor from gaining on
             // the text behind it.
             Bytes d = RandomBytes(40000, 4);
             Bytes t = TextLike(60000, 5);
             d.insert(d.end(), t.begin(), t.end());
             return d;
         }(), true},
        // Blocks turn over where the statistics change, mid-stream and in
        // the last, partial block.
        {"text, noise, records, text", [] {
             Bytes d = TextLike(70000, 6);
             for (const Bytes& part : {RandomBytes(30000, 7), Binary(5000), TextLike(45001, 8)})
                 d.insert(d.end(), part.begin(), part.end());
             return d;
         }(), true},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        unsigned bytes = RoundTrip(input.data);
        EXPECT_EQ(bytes < input.data.size(), input.shrinks);
    }
}

// The last positions of a source are searched byte by byte.
TEST(CmpApi, EveryShortLengthRoundTrips) {
    for (unsigned size = 8; size <= 100; ++size) {
        SCOPED_TRACE(size);
        RoundTrip(TextLike(size, size));
        RoundTrip(Bytes(size, 'x'));
    }
}

TEST(CmpApi, ShortSourcesAreStoredRaw) {
    for (unsigned size = 0; size < 8; ++size) {
        Bytes data(size, 'z');
        Bytes stored(size + 1);
        unsigned bytes = 0xDEADBEEF;
        CmpCompress(stored.data(), &bytes, data.data(), size, nullptr, 0);
        EXPECT_EQ(bytes, size);
    }
    EXPECT_TRUE(CmpDecompress(nullptr, 0, nullptr, 0));
}

// A stream must save a whole word: one of exactly size - 4 is kept, and a
// size that is 3 more than a multiple of 4 can only save 7 or more.
TEST(CmpApi, CompressedStreamsSaveAtLeastFourBytes) {
    for (unsigned size : {4096u, 4099u}) {
        bool sawSmallestSaving = false;
        // A longer zero prefix shortens the stream bit by bit, so the loop passes from sources
        // kept raw through the smallest saving to larger ones.
        for (unsigned zeros = 0; zeros < 400; zeros += 2) {
            Bytes data = RandomBytes(size, 8);
            memset(data.data(), 0, zeros);
            Bytes stored(size);
            unsigned bytes;
            CmpCompress(stored.data(), &bytes, data.data(), size, nullptr, 0);
            if (bytes == size)
                continue;
            EXPECT_EQ(bytes % 4, 0u);
            EXPECT_LE(bytes + 4, size);
            sawSmallestSaving |= bytes + 4 == size;
            Bytes out(size);
            EXPECT_TRUE(CmpDecompress(out.data(), size, stored.data(), bytes));
            EXPECT_EQ(out, data);
        }
        // For 4096 a stream of 4092 bytes must turn up. For 4099 the value size - 4 is 4095, no
        // multiple of 4; the longest stream allowed is 4092, which saves 7.
        EXPECT_EQ(sawSmallestSaving, size % 4 == 0) << size;
    }
}

// Returns the mode of a stored stream. The first bits written go to the top of the first word,
// which is little-endian, so they are the upper half of stored[3]: 0x12 there means mode 1. A raw
// copy has no mode, hence the size check first.
unsigned StoredMode(const Bytes& data, const Bytes& old) {
    Bytes stored(data.size());
    unsigned bytes;
    CmpCompress(stored.data(), &bytes, data.data(), (unsigned)data.size(), old.data(), (unsigned)old.size());
    EXPECT_LT(bytes, data.size());
    return stored[3] >> 4;
}

TEST(CmpApi, DeltaModeNeedsSizesWithinAFactorOfTwo) {
    // old has 100 bytes. A source of 200 is still coded against it, one of 201 is not, and neither
    // is a source of 100 against 201 old bytes.
    Bytes old;
    for (int i = 0; i < 25; ++i)
        old.insert(old.end(), {'w', 'o', 'r', 'd'});
    Bytes twice = old;
    twice.insert(twice.end(), old.begin(), old.end());
    EXPECT_EQ(StoredMode(twice, old), 1u);
    twice.push_back('!');
    EXPECT_EQ(StoredMode(twice, old), 0u);
    EXPECT_EQ(StoredMode(old, twice), 0u);  // old is more than twice the source
}

TEST(CmpApi, DeltaAgainstAnOlderVersion) {
    Bytes old = RandomBytes(300000, 7);  // incompressible alone
    Bytes now = old;
    std::mt19937 rng(8);
    for (int edit = 0; edit < 50; ++edit) {
        // Keeps edits away from the last 1000 bytes, so that the longest one, an erase of 499
        // bytes, stays inside the buffer. Fifty erases remove at most 24950 of 300000 bytes, so
        // the modulus stays positive.
        size_t at = rng() % (now.size() - 1000);
        switch (rng() % 3) {
            case 0:
                now.erase(now.begin() + at, now.begin() + at + rng() % 500);
                break;
            case 1: {
                Bytes insert = RandomBytes(rng() % 300, edit);
                now.insert(now.begin() + at, insert.begin(), insert.end());
                break;
            }
            default:
                for (int i = 0; i < 20; ++i)
                    now[at + i] ^= 0x5A;
                break;
        }
    }
    unsigned bytes = RoundTrip(now, &old);
    EXPECT_LT(bytes, now.size() / 10);
    EXPECT_EQ(RoundTrip(now), now.size());  // without the old version: raw

    // Decoding without the old data fails at the first copy.
    Bytes stored(now.size());
    CmpCompress(stored.data(), &bytes, now.data(), (unsigned)now.size(), old.data(), (unsigned)old.size());
    Bytes out(now.size());
    EXPECT_FALSE(CmpDecompress(out.data(), (unsigned)out.size(), stored.data(), bytes));
    EXPECT_TRUE(CmpDecompress(out.data(), (unsigned)out.size(), stored.data(), bytes, old.data(),
                              (unsigned)old.size()));
    EXPECT_EQ(out, now);

    // Sizes: an older version half as large, or twice as large, or empty.
    Bytes half(now.begin(), now.begin() + now.size() / 2);
    // Only the round trip is asked for, not a mode: if the size is odd, now is one byte longer
    // than twice half.
    RoundTrip(now, &half);
    RoundTrip(half, &now);
    Bytes none;
    RoundTrip(Bytes(), &none);
}

TEST(CmpApi, RawBuffersAreCopied) {
    Bytes text = TextLike(5000, 9);
    Bytes stored(text.size());
    unsigned bytes;
    CmpCompress(stored.data(), &bytes, text.data(), (unsigned)text.size(), nullptr, 0);
    ASSERT_LT(bytes, text.size());
    stored.resize(bytes);
    // The same bytes, declared as uncompressed: a copy, not a decode.
    Bytes out(bytes);
    EXPECT_TRUE(CmpDecompress(out.data(), bytes, stored.data(), bytes));
    EXPECT_EQ(out, stored);
}

TEST(CmpApi, UnknownModesAreCorrupt) {
    LogQueue* log = LogQueueCreate(0);
    for (unsigned mode = 2; mode < 16; ++mode) {
        // The mode goes into the upper half of byte 3, the top of the first word: mode 5 gives
        // 0x52. The 8 bytes are fewer than the 100 of the output, so they count as a stream, not
        // as a raw copy.
        uint8_t stream[8] = {0, 0, 0, (uint8_t)(mode << 4 | 2), 0, 0, 0, 0};
        uint8_t out[100];
        EXPECT_FALSE(CmpDecompress(out, sizeof(out), stream, sizeof(stream))) << mode;
    }
    int severity;
    const wchar_t* text = LogQueueGet(log, &severity);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text, L"CmpDecompress(): corrupt data");
    EXPECT_EQ(severity, LOG_ERROR);
    LogQueueDestroy(log);
}

// Damaged streams fail or decode to something, but never read or write out
// of bounds, assert or hang.
TEST(CmpApi, TruncatedAndFlippedStreamsAreSafe) {
    Bytes old = TextLike(600, 10);
    Bytes now = old;
    now.insert(now.begin() + 200, {'n', 'e', 'w', ' ', 't', 'e', 'x', 't'});
    now.erase(now.begin() + 400, now.begin() + 420);
    struct Case {
        const char* name;
        Bytes data;
        const Bytes* old;
    };
    const Case cases[] = {{"window", TextLike(700, 11), nullptr}, {"delta", now, &old}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned size = (unsigned)c.data.size();
        const uint8_t* oldData = c.old ? c.old->data() : nullptr;
        unsigned oldBytes = c.old ? (unsigned)c.old->size() : 0;
        Bytes stored(size);
        unsigned bytes;
        CmpCompress(stored.data(), &bytes, c.data.data(), size, oldData, oldBytes);
        ASSERT_LT(bytes, size);
        stored.resize(bytes);

        Bytes out(size + 16);
        // Decodes into the shared buffer and returns the decoder's verdict. The refill makes the
        // guard bytes, and the output left behind for the caller, belong to this call alone.
        auto decode = [&](const Bytes& stream, unsigned streamBytes) {
            memset(out.data(), 0xEE, out.size());
            bool valid = CmpDecompress(out.data(), size, stream.data(), streamBytes, oldData, oldBytes);
            for (unsigned i = size; i < out.size(); ++i)
                EXPECT_EQ(out[i], 0xEE);
            return valid;
        };
        // Every truncation: a copy of exactly that many bytes, so reading
        // past it would be reading past the allocation.
        unsigned failed = 0;
        // cut stays below bytes, which is below size, so no shortened stream has the output's
        // length and passes as a raw copy.
        for (unsigned cut = 0; cut < bytes; ++cut) {
            Bytes part(stored.begin(), stored.begin() + cut);
            failed += !decode(part, cut);
        }
        EXPECT_GE(failed, bytes - 3) << "truncations accepted";
        // Every byte inverted, every bit flipped.
        unsigned damaged = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            Bytes flipped = stored;
            flipped[i] ^= 0xFF;
            // Damage counts as noticed if decoding fails or yields other bytes. The single-bit
            // flips below are not counted; they are decoded for the guard check only.
            damaged += !decode(flipped, bytes) || Bytes(out.begin(), out.begin() + size) != c.data;
            for (unsigned bit = 0; bit < 8; ++bit) {
                flipped = stored;
                flipped[i] ^= (uint8_t)(1 << bit);
                decode(flipped, bytes);
            }
        }
        // Not every inverted byte has to show: the zero bits that pad the last word carry no
        // symbol.
        EXPECT_GT(damaged, bytes * 3 / 4);
        EXPECT_TRUE(decode(stored, bytes));
    }
}

TEST(CmpApi, LargeTextRoundTripsQuickly) {
    const size_t size = (16 << 20) + 3;
    Bytes text = TextLike(size, 12);
    Bytes stored(size);
    unsigned bytes;
    auto t0 = std::chrono::steady_clock::now();
    CmpCompress(stored.data(), &bytes, text.data(), (unsigned)size, nullptr, 0);
    auto t1 = std::chrono::steady_clock::now();
    Bytes out(size);
    EXPECT_TRUE(CmpDecompress(out.data(), (unsigned)size, stored.data(), bytes));
    auto t2 = std::chrono::steady_clock::now();
    // Compared after t2, so the check does not count as decoding time. The speeds are only
    // printed; the size is what must stay below half.
    EXPECT_TRUE(out == text);
    EXPECT_LT(bytes, size / 2);
    double mb = size / 1048576.0;
    double compress = std::chrono::duration<double>(t1 - t0).count();
    double decompress = std::chrono::duration<double>(t2 - t1).count();
    printf("16 MiB text: %.1f%% stored; compress %.0f MB/s, decompress %.0f MB/s\n", 100.0 * bytes / size,
           mb / compress, mb / decompress);
}

TEST(CmpApi, LargeRunRoundTrips) {
    Bytes zeros(17 << 20, 0);
    unsigned bytes = RoundTrip(zeros);
    EXPECT_LT(bytes, zeros.size() / 100);
}

// Each call runs in a child process that must exit with code 1 and print an error matching the
// pattern. The second call overlaps: a + 8 lies inside the 32 source bytes. The dots in the last
// pattern match any character, which spares escaping those special to a regular expression.
TEST(CmpApiDeath, ArgumentRules) {
    uint8_t a[64] = {};
    uint8_t b[64] = {};
    unsigned bytes;
    EXPECT_EXIT(CmpCompress(b, &bytes, a, 32, nullptr, 0, 1), testing::ExitedWithCode(1), "flags");
    EXPECT_EXIT(CmpCompress(a + 8, &bytes, a, 32, nullptr, 0), testing::ExitedWithCode(1), "Disjoint");
    EXPECT_EXIT(CmpDecompress(b, 16, a, 32), testing::ExitedWithCode(1), "compressedBytes <= outputBytes");
    EXPECT_EXIT(CmpDecompress(b, 32, a, 16, nullptr, 10), testing::ExitedWithCode(1), "oldSource .. .oldBytes");
}

}  // namespace
