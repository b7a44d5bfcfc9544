#include "base/compress/cmpdict.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "cmpstream.h"

namespace {

using cmptest::BuildStream;
using cmptest::Op;
using cmptest::RandomBytes;
using Bytes = std::vector<uint8_t>;

Op L(unsigned byte) {
    return {cmptest::LIT, byte, 0};
}
Op W(unsigned length, int64_t value) {
    return {cmptest::WIN, length, value};
}
Op D(unsigned length, int64_t d) {
    return {cmptest::DELTA, length, d};
}

std::vector<Op> Literals(const Bytes& bytes) {
    std::vector<Op> ops;
    for (uint8_t b : bytes)
        ops.push_back(L(b));
    return ops;
}

Bytes Text(const char* text) {
    return Bytes(text, text + strlen(text));
}

// Splits a symbol list into blocks of exactly 4096 symbols and a rest.
std::vector<std::vector<Op>> Blocks(const std::vector<Op>& ops) {
    std::vector<std::vector<Op>> blocks;
    for (size_t i = 0; i < ops.size(); i += 4096)
        blocks.emplace_back(ops.begin() + i, ops.begin() + std::min(ops.size(), i + 4096));
    return blocks;
}

const size_t GUARD = 16;

// Decodes a whole stream (mode included) into outputBytes, checking that
// nothing is written past them.
bool Decode(const Bytes& stream, unsigned outputBytes, Bytes* out, const Bytes* old = nullptr) {
    Bytes buffer(outputBytes + GUARD, 0xEE);
    CmpBitReader reader(stream.data(), (unsigned)stream.size());
    unsigned mode = reader.Read(CMP_MODE_BITS);
    bool valid = mode == CMP_MODE_WINDOW
                     ? CmpDictDecodeWindow(buffer.data(), outputBytes, &reader)
                     : CmpDictDecodeDelta(buffer.data(), outputBytes, &reader, old ? old->data() : nullptr,
                                          old ? (unsigned)old->size() : 0);
    for (size_t i = outputBytes; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xEE) << "written past the output at " << i;
    buffer.resize(outputBytes);
    *out = buffer;
    return valid;
}

struct StreamCase {
    const char* name;
    bool delta;
    std::vector<std::vector<Op>> blocks;
    Bytes expected;
};

// Old data for the delta cases.
const Bytes OLD = RandomBytes(1000, 3);

Bytes OldRange(unsigned from, unsigned count) {
    return Bytes(OLD.begin() + from, OLD.begin() + from + count);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(CmpDict, HandBuiltStreamsDecode) {
    Bytes far = RandomBytes(33000, 5);
    std::vector<Op> farOps = Literals(far);
    farOps.push_back(W(258, 32767));
    Bytes farExpected = far;
    for (unsigned i = 0; i < 258; ++i)
        farExpected.push_back(farExpected[farExpected.size() - 32768]);

    const StreamCase cases[] = {
        {"literals only", false, {Literals(Text("hello"))}, Text("hello")},
        {"a match", false, {{L('a'), L('b'), L('c'), W(6, 2)}}, Text("abcabcabc")},
        {"an overlapping run", false, {{L('x'), W(10, 0), L('y')}}, Text("xxxxxxxxxxxy")},
        {"every length code", false,
         {{L('q'), W(3, 0), W(4, 0), W(10, 0), W(11, 0), W(34, 0), W(130, 0), W(257, 0), W(258, 0)}},
         Bytes(1 + 3 + 4 + 10 + 11 + 34 + 130 + 257 + 258, 'q')},
        {"the farthest distance across blocks", false, Blocks(farOps), farExpected},
        {"a block of 4096 then a short one", false, Blocks(Literals(RandomBytes(4099, 6))), RandomBytes(4099, 6)},
        {"a delta reference", true,
         {{L('X'), D(8, 4), D(6, -13), D(6, 0)}},
         // After the first copy the cursor re-synchronises behind it (13),
         // after the second (from 0, close to 5) behind that one (6).
         Concat({Text("X"), OldRange(5, 8), OldRange(0, 6), OldRange(6, 6)})},
        {"a far delta copy leaves the cursor running", true,
         {{D(10, 600), D(6, 0)}},
         // 600 is more than 261 from the previous source (0): cursor 0 + 10.
         Concat({OldRange(600, 10), OldRange(10, 6)})},
        {"window and delta matches together", true,
         {{L('a'), L('b'), W(4, 1), D(261, 300), W(3, 2), D(7, -5)}},
         // Cursor: 6 after the literals and the window match; source 306
         // jumps far from 0, so 6 + 261 = 267, then 3 more = 270; the last
         // copy reads 265, close to 306, and re-synchronises.
         Concat({Text("ababab"), OldRange(306, 261), OldRange(306 + 258, 3), OldRange(265, 7)})},
    };
    for (const StreamCase& c : cases) {
        Bytes stream = BuildStream(c.delta, c.blocks);
        Bytes out;
        EXPECT_TRUE(Decode(stream, (unsigned)c.expected.size(), &out, &OLD)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(CmpDict, CorruptStreamsFail) {
    const StreamCase cases[] = {
        {"distance before the output's start", false, {{L('a'), L('b'), W(3, 2)}}, Bytes(5)},
        {"match past the output's end", false, {{L('a'), L('b'), W(5, 0)}}, Bytes(6)},
        {"window distance code 30", false, {{L('a'), W(3, 32768)}}, Bytes(4)},
        {"delta length code in the window mode", false, {{L('a'), D(6, 0)}}, Bytes(7)},
        {"delta source before the old data", true, {{L('a'), D(6, -2)}}, Bytes(7)},
        {"delta copy past the old data", true, {{D(6, 995)}}, Bytes(6)},
        {"empty literal/length code", false, {{}}, Bytes(3)},
    };
    for (const StreamCase& c : cases) {
        Bytes stream = BuildStream(c.delta, c.blocks);
        Bytes out;
        EXPECT_FALSE(Decode(stream, (unsigned)c.expected.size(), &out, &OLD)) << c.name;
    }

    // A delta stream without its old data fails at its first copy.
    Bytes out;
    EXPECT_FALSE(Decode(BuildStream(true, {{D(6, 0)}}), 6, &out, nullptr));
    // All-zero input: an empty literal code.
    EXPECT_FALSE(Decode(Bytes(64), 10, &out));
    // A stream that needs more bits than it has.
    Bytes cut = BuildStream(false, {Literals(RandomBytes(100, 9))});
    cut.resize(cut.size() - 8);
    EXPECT_FALSE(Decode(cut, 100, &out));
}

TEST(CmpDict, EmptyOutputNeedsOnlyTheHeader) {
    uint8_t header[4] = {0x00, 0x00, 0x00, 0x02 << 4};  // mode 0, never read here, then 2
    CmpBitReader reader(header, 4);
    reader.Read(CMP_MODE_BITS);
    EXPECT_TRUE(CmpDictDecodeWindow(nullptr, 0, &reader));
}

// The encoder's choices for two inputs whose best coding is plain to see:
// its output equals the stream built by hand, bit for bit.
TEST(CmpDict, EncoderKnownAnswers) {
    // A run: one literal, then one overlapping match of distance value 0.
    Bytes run(100, 'a');
    Bytes out(run.size());
    unsigned bytes = 0;
    CmpCompress(out.data(), &bytes, run.data(), (unsigned)run.size(), nullptr, 0);
    out.resize(bytes);
    EXPECT_EQ(out, BuildStream(false, {{L('a'), W(99, 0)}}));

    // Equal old and new data without repeats: copies of 261 bytes with d = 0,
    // and literals for the last bytes, too few for a copy.
    Bytes data = RandomBytes(2 * 261 + 3, 11);
    std::set<std::string> seen;
    for (size_t i = 0; i + 3 <= data.size(); ++i)
        ASSERT_TRUE(seen.insert(std::string(data.begin() + i, data.begin() + i + 3)).second);
    out.assign(data.size(), 0);
    CmpCompress(out.data(), &bytes, data.data(), (unsigned)data.size(), data.data(), (unsigned)data.size());
    out.resize(bytes);
    EXPECT_EQ(out, BuildStream(true, {{D(261, 0), D(261, 0), L(data[522]), L(data[523]), L(data[524])}}));
}

}  // namespace
