/*
 * Checks the Huffman coder in both directions against simple second implementations: the code
 * words and tables of cmptest, and a cost computed with a priority queue. Written collects what
 * CmpHuffBuild and the encoder put out; the bytes are compared with a stream assembled through
 * cmptest::Bits, or read back with CmpHuffReadTable and CmpHuffDecode. A table is a 16-bit symbol
 * count followed by (repeat, length) pairs from the highest symbol down, and the lengths alone fix
 * the code words.
 */
#include "base/compress/cmphuff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "cmpstream.h"

namespace {

// Returns the bytes that write produces, padded to whole words by Flush. The 64 KiB buffer is a
// limit: the writer drops words beyond it, with no sign other than the size.
std::vector<uint8_t> Written(const std::function<void(CmpBitWriter*)>& write) {
    std::vector<uint8_t> out(1 << 16);
    CmpBitWriter writer(out.data(), (unsigned)out.size());
    write(&writer);
    writer.Flush();
    out.resize(writer.Bytes());
    return out;
}

// The codes end at the last used symbol, so the result can be shorter than the frequency list.
// Length 0 stands for an unused symbol, or for the only one used.
std::vector<unsigned> Lengths(const CmpHuffEncoder& encoder) {
    std::vector<unsigned> lengths;
    for (unsigned s = 0; s < encoder.m_codes.Count(); ++s)
        lengths.push_back(encoder.m_codes.Ptr()[s].bitCount);
    return lengths;
}

// Kraft sum of the used lengths, scaled by 2^31.
uint64_t Kraft(const std::vector<unsigned>& lengths) {
    // A complete code gives exactly 2^31: lengths 1, 2, 2 add 2^30 + 2^29 + 2^29. Less leaves bit
    // patterns unused, more cannot be a prefix code.
    uint64_t sum = 0;
    for (unsigned len : lengths)
        sum += len ? (uint64_t)1 << (31 - len) : 0;
    return sum;
}

// Cost of an optimal prefix code, by the textbook priority-queue Huffman.
uint64_t OptimalCost(const std::vector<unsigned>& freq) {
    std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<uint64_t>> queue;
    for (unsigned f : freq) {
        if (f)
            queue.push(f);
    }
    uint64_t cost = 0;
    // Each merge puts one more bit on the symbols below it, so the merged weights add up to the
    // total bits. For 4, 4, 4: 4 + 4 = 8, then 4 + 8 = 12, cost 20, as lengths 1, 2, 2 give. With
    // fewer than two used symbols the cost is 0.
    while (queue.size() > 1) {
        uint64_t a = queue.top();
        queue.pop();
        uint64_t b = queue.top();
        queue.pop();
        cost += a + b;
        queue.push(a + b);
    }
    return cost;
}

// Builds the code, writes its table and then every symbol of message, reads
// the table back and decodes the message.
void ExpectRoundTrip(const std::vector<unsigned>& freq, const std::vector<unsigned>& message) {
    CmpHuffEncoder encoder;
    std::vector<uint8_t> data = Written([&](CmpBitWriter* writer) {
        CmpHuffBuild(&encoder, (unsigned)freq.size(), freq.data(), writer);
        for (unsigned s : message)
            encoder.Write(writer, s);
        // Comes back right at the end only if decoding took exactly the message's bits.
        writer->Write(0x5A5, 11);  // a marker behind the message
    });
    // The expected stream is built from the encoder's own lengths, so this comparison covers the
    // table format and the code words, not whether the lengths are optimal.
    std::vector<unsigned> lengths = Lengths(encoder);
    EXPECT_EQ(data, [&] {
        cmptest::Bits bits;
        cmptest::PutTable(bits, lengths);
        std::vector<cmptest::Code> codes = cmptest::Canonical(lengths);
        for (unsigned s : message)
            bits.Put(codes[s].value, codes[s].bits);
        bits.Put(0x5A5, 11);
        return bits.Bytes();
    }());

    CmpBitReader reader(data.data(), (unsigned)data.size());
    CmpHuffDecoder decoder;
    ASSERT_TRUE(CmpHuffReadTable(&reader, &decoder, CMP_HUFF_DECODER_SYMBOLS));
    for (unsigned s : message)
        ASSERT_EQ(CmpHuffDecode(decoder, &reader), s);
    EXPECT_EQ(reader.Read(11), 0x5A5u);
}

TEST(CmpHuff, PairCodeFollowsTheCanonicalRule) {
    std::vector<cmptest::Code> expected = cmptest::Canonical(cmptest::PairLengths());
    const CmpHuffCode* codes = CmpHuffPairCodes();
    // The index is repeat * 32 + length, with repeat one less than the number of symbols covered:
    // (7, 31) is entry 255.
    for (unsigned s = 0; s < 256; ++s) {
        EXPECT_EQ(codes[s].bitCount, expected[s].bits) << s;
        EXPECT_EQ(codes[s].value, expected[s].value) << s;
    }
    // (repeat, length): (0, 8) 111, (0, 9) 110, (0, 10) 101, (7, 31) sixteen zeros.
    EXPECT_EQ(codes[8].bitCount, 3u);
    EXPECT_EQ(codes[8].value, 7u);
    EXPECT_EQ(codes[9].value, 6u);
    EXPECT_EQ(codes[10].value, 5u);
    EXPECT_EQ(codes[7 * 32 + 31].bitCount, 16u);
    EXPECT_EQ(codes[7 * 32 + 31].value, 0u);
}

TEST(CmpHuff, TwoSymbolsGetOneBitEachSmallerSymbolWordOne) {
    unsigned freq[6] = {0, 0, 5, 0, 9, 0};
    CmpHuffEncoder encoder;
    std::vector<uint8_t> data = Written([&](CmpBitWriter* w) { CmpHuffBuild(&encoder, 6, freq, w); });
    ASSERT_EQ(encoder.m_codes.Count(), 5u);  // the used range ends at symbol 4
    EXPECT_EQ(encoder.m_codes[2].bitCount, 1u);
    EXPECT_EQ(encoder.m_codes[2].value, 1u);
    EXPECT_EQ(encoder.m_codes[4].bitCount, 1u);
    EXPECT_EQ(encoder.m_codes[4].value, 0u);

    cmptest::Bits bits;
    // Count 5, then the lengths from symbol 4 down to 0. The last pair, with repeat 1, covers both
    // symbols 1 and 0.
    bits.Put(5, 16);
    cmptest::PutPair(bits, 0, 1);  // symbol 4
    cmptest::PutPair(bits, 0, 0);  // 3
    cmptest::PutPair(bits, 0, 1);  // 2
    cmptest::PutPair(bits, 1, 0);  // 1, 0
    EXPECT_EQ(data, bits.Bytes());
}

TEST(CmpHuff, EmptyAlphabetIsACountOfZero) {
    unsigned freq[32] = {};
    CmpHuffEncoder encoder;
    std::vector<uint8_t> data = Written([&](CmpBitWriter* w) {
        CmpHuffBuild(&encoder, 32, freq, w);
        w->Write(0xFFFF, 16);
    });
    EXPECT_EQ(encoder.m_codes.Count(), 0u);
    EXPECT_EQ(data, (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x00}));

    CmpBitReader reader(data.data(), (unsigned)data.size());
    CmpHuffDecoder decoder;
    EXPECT_TRUE(CmpHuffReadTable(&reader, &decoder, 32));
    EXPECT_EQ(CmpHuffDecode(decoder, &reader), 0u);
    EXPECT_EQ(reader.Read(16), 0xFFFFu);  // nothing consumed
}

TEST(CmpHuff, OneSymbolTravelsAsZeroLengthsAndCostsNoBits) {
    for (unsigned symbol : {0u, 5u, 12u}) {
        std::vector<unsigned> freq(20, 0);
        freq[symbol] = 3;
        CmpHuffEncoder encoder;
        std::vector<uint8_t> data = Written([&](CmpBitWriter* w) {
            CmpHuffBuild(&encoder, 20, freq.data(), w);
            encoder.Write(w, symbol);
            w->Write(0x3, 2);
        });
        EXPECT_EQ(encoder.m_codes.Count(), symbol + 1);
        EXPECT_EQ(encoder.m_codes[symbol].bitCount, 0u);

        cmptest::Bits bits;
        // All lengths are 0, so only the count tells the symbol: 13 zero lengths mean symbol 12.
        cmptest::PutTable(bits, std::vector<unsigned>(symbol + 1, 0));
        bits.Put(3, 2);
        EXPECT_EQ(data, bits.Bytes()) << symbol;

        CmpBitReader reader(data.data(), (unsigned)data.size());
        CmpHuffDecoder decoder;
        ASSERT_TRUE(CmpHuffReadTable(&reader, &decoder, 20));
        EXPECT_EQ(CmpHuffDecode(decoder, &reader), symbol);
        EXPECT_EQ(reader.Read(2), 3u);
    }
}

TEST(CmpHuff, EightEqualLengthsAreOnePairTheNinthStartsAnother) {
    // 16 equal frequencies: all of length 4.
    std::vector<unsigned> freq(16, 7);
    CmpHuffEncoder encoder;
    std::vector<uint8_t> data = Written([&](CmpBitWriter* w) { CmpHuffBuild(&encoder, 16, freq.data(), w); });
    cmptest::Bits bits;
    bits.Put(16, 16);
    cmptest::PutPair(bits, 7, 4);
    cmptest::PutPair(bits, 7, 4);
    EXPECT_EQ(data, bits.Bytes());

    // A run of 9: one pair of 8 and one of 1.
    std::vector<unsigned> lengths = {2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5};
    cmptest::Bits nine;
    cmptest::PutTable(nine, lengths);
    // Symbols 11 and 10 form the first pair, 9 to 2 the full one of eight, and 1 is left over.
    // This checks cmptest::PutTable itself, on which other comparisons here rest.
    cmptest::Bits expected;
    expected.Put(12, 16);
    cmptest::PutPair(expected, 1, 5);
    cmptest::PutPair(expected, 7, 4);
    cmptest::PutPair(expected, 0, 4);
    cmptest::PutPair(expected, 0, 2);
    EXPECT_EQ(nine.Bytes(), expected.Bytes());
    std::vector<uint8_t> table = nine.Bytes();
    CmpBitReader reader(table.data(), (unsigned)table.size());
    CmpHuffDecoder decoder;
    ASSERT_TRUE(CmpHuffReadTable(&reader, &decoder, 12));
    std::vector<cmptest::Code> codes = cmptest::Canonical(lengths);
    for (unsigned s = 0; s < lengths.size(); ++s) {
        uint8_t word[4];
        // The reader starts at bit 31, so the code is moved to the top of the word. The lengths
        // here are 2 to 5, which keeps the shift below 32.
        LePut32(word, codes[s].value << (32 - codes[s].bits));
        CmpBitReader one(word, 4);
        EXPECT_EQ(CmpHuffDecode(decoder, &one), s);
    }
}

TEST(CmpHuff, CodesAreOptimalCanonicalAndDecode) {
    std::mt19937 rng(7);
    for (unsigned round = 0; round < 20; ++round) {
        unsigned symbols = 2 + rng() % 313;
        std::vector<unsigned> freq(symbols);
        for (unsigned& f : freq)
            f = rng() % 4 ? rng() % (1u << (rng() % 16)) : 0;
        // Makes sure that some symbol is used. Both picks can hit the same one, so a message of a
        // single symbol remains possible; its length is 0, and the Kraft and cost checks leave it
        // out.
        freq[rng() % symbols] += 1;
        freq[rng() % symbols] += 1;
        std::vector<unsigned> message;
        for (unsigned s = 0; s < symbols; ++s) {
            if (freq[s])
                message.push_back(s);
        }
        CmpHuffEncoder encoder;
        Written([&](CmpBitWriter* w) { CmpHuffBuild(&encoder, symbols, freq.data(), w); });
        std::vector<unsigned> lengths = Lengths(encoder);
        if (message.size() > 1) {
            EXPECT_EQ(Kraft(lengths), (uint64_t)1 << 31);
            uint64_t cost = 0;
            for (unsigned s = 0; s < lengths.size(); ++s)
                cost += (uint64_t)freq[s] * lengths[s];
            // Costs are compared, not lengths: ties allow different trees that are equally good.
            EXPECT_EQ(cost, OptimalCost(freq));
        }
        std::vector<cmptest::Code> canonical = cmptest::Canonical(lengths);
        for (unsigned s = 0; s < lengths.size(); ++s)
            EXPECT_EQ(encoder.m_codes[s].value, canonical[s].value);
        ExpectRoundTrip(freq, message);
    }
}

TEST(CmpHuff, DeepTreesAreLimitedTo31Bits) {
    // Fibonacci frequencies make a tree one level deeper per symbol.
    std::vector<unsigned> freq(44);
    freq[0] = freq[1] = 1;
    for (unsigned s = 2; s < freq.size(); ++s)
        freq[s] = freq[s - 1] + freq[s - 2];
    // Without a limit the 44 symbols would reach depth 43. With 31 as the longest length, each
    // code fits one call of CmpBitWriter::Write and of the reader's Consume. The frequencies add
    // up to 1836311902, which still fits 32 bits.
    CmpHuffEncoder encoder;
    Written([&](CmpBitWriter* w) { CmpHuffBuild(&encoder, (unsigned)freq.size(), freq.data(), w); });
    std::vector<unsigned> lengths = Lengths(encoder);
    unsigned longest = 0;
    for (unsigned len : lengths)
        longest = std::max(longest, len);
    EXPECT_EQ(longest, 31u);
    EXPECT_EQ(Kraft(lengths), (uint64_t)1 << 31);

    std::vector<unsigned> message;
    for (unsigned s = 0; s < freq.size(); ++s)
        message.push_back(s);
    ExpectRoundTrip(freq, message);
}

TEST(CmpHuff, TieKeepsTheSmallerSymbolFirst) {
    // Three equal frequencies: the first in order gets the short code.
    unsigned freq[3] = {4, 4, 4};
    CmpHuffEncoder encoder;
    Written([&](CmpBitWriter* w) { CmpHuffBuild(&encoder, 3, freq, w); });
    // Any of the three could take the short code at the same cost of 20 bits; the fixed order
    // makes the output bytes predictable.
    EXPECT_EQ(Lengths(encoder), (std::vector<unsigned>{1, 2, 2}));
}

struct BadTable {
    const char* name;
    std::function<void(cmptest::Bits&)> build;
    unsigned maxSymbols;
};

TEST(CmpHuff, InvalidTablesLeaveAnEmptyDecoder) {
    // In turn: a repeat of 3 covers four symbols where the count allows three; three codes of
    // length 1 need 3/2 of the code space; 11 symbols exceed the limit of 10.
    const BadTable cases[] = {
        {"run below symbol 0", [](cmptest::Bits& b) { b.Put(3, 16), cmptest::PutPair(b, 3, 1); }, 10},
        {"over-full lengths", [](cmptest::Bits& b) { b.Put(3, 16), cmptest::PutPair(b, 2, 1); }, 10},
        {"more symbols than the alphabet", [](cmptest::Bits& b) { b.Put(11, 16), cmptest::PutPair(b, 7, 4); }, 10},
    };
    for (const BadTable& c : cases) {
        cmptest::Bits bits;
        c.build(bits);
        bits.Put(0xFFFFFFF, 28);
        std::vector<uint8_t> data = bits.Bytes();
        CmpBitReader reader(data.data(), (unsigned)data.size());
        CmpHuffDecoder decoder;
        EXPECT_FALSE(CmpHuffReadTable(&reader, &decoder, c.maxSymbols)) << c.name;
        // Taken after the failed read, whose final position is not checked. The decoder must then
        // act like an empty one: it gives symbol 0 and consumes nothing.
        uint32_t peek = reader.Peek();
        EXPECT_EQ(CmpHuffDecode(decoder, &reader), 0u) << c.name;
        EXPECT_EQ(reader.Peek(), peek) << c.name;
    }
}

TEST(CmpHuff, PatternsOutsideAnIncompleteCodeAreNoSymbol) {
    // Lengths 1 and 10: words 1 and 0111111111; the rest of the space is unused.
    std::vector<unsigned> lengths = {1, 0, 10};
    cmptest::Bits bits;
    cmptest::PutTable(bits, lengths);
    std::vector<uint8_t> data = bits.Bytes();
    CmpBitReader reader(data.data(), (unsigned)data.size());
    CmpHuffDecoder decoder;
    // Incomplete is not invalid: the table loads, and an unused pattern is reported only when it
    // is decoded.
    ASSERT_TRUE(CmpHuffReadTable(&reader, &decoder, 3));

    struct Probe {
        uint32_t word;
        unsigned symbol;
    };
    const Probe probes[] = {
        {0x80000000, 0},                   // 1
        {0x7FC00000, 2},                    // 0111111111
        {0x00000000, CMP_HUFF_BAD_SYMBOL},  // shares no direct entry with a code
        {0x7F800000, CMP_HUFF_BAD_SYMBOL},  // 0111111110: beside the long code
    };
    for (const Probe& p : probes) {
        uint8_t word[4];
        LePut32(word, p.word);
        CmpBitReader one(word, 4);
        EXPECT_EQ(CmpHuffDecode(decoder, &one), p.symbol) << std::hex << p.word;
    }
}

}  // namespace
