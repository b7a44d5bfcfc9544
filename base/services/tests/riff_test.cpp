/*
 * Checks the chunk container: its header, its writer, its reader and the locks on its chunks.
 * Expected files are assembled byte by byte with Image, then compared with what RiffSerialize
 * appends or handed to RiffOpen. Chunks are written between RiffBeginChunk and RiffEndChunk, and
 * read between RiffGetChunk and RiffReleaseChunk; the helpers keep these pairs together. Damaged
 * input sits against an inaccessible page and its log lines are compared as well. The Riff fixture
 * compares handle counts before and after each test, so a container left open fails it.
 */
#include "base/services/riff.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "base/rtl/handletest.h"
#include "base/rtl/log.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Containers built by hand, byte by byte, so that the reader is tested
// against the format rather than against the writer.
struct Image {
    Bytes bytes;

    // Four signature bytes and the type make a header of 5 bytes, so the first chunk header is at
    // offset 5 and its data at 13.
    explicit Image(uint8_t type = 1) : bytes{'f', 'f', 'w', 'k', type} {}
    // Appends the low byte first: 0x44434241 becomes 'A', 'B', 'C', 'D'.
    Image& Word(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back((uint8_t)(value >> shift));
        return *this;
    }
    // Separate from Chunk so that a test can state a size that does not match the data that
    // follows.
    Image& Hdr(uint32_t id, uint32_t size) { return Word(id).Word(size); }
    Image& Raw(const Bytes& data) {
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    Image& Chunk(uint32_t id, const Bytes& data) { return Hdr(id, (uint32_t)data.size()).Raw(data); }
};

// Depends on the seed as well as the position, so chunks with different seeds can be told apart.
// Seed 1 and size 3 give 31, 38, 45.
Bytes Pattern(unsigned size, unsigned seed) {
    Bytes data(size);
    for (unsigned i = 0; i < size; ++i)
        data[i] = (uint8_t)(seed * 31 + i * 7);
    return data;
}

// The prefix is put into the array first, to show that RiffSerialize appends and does not replace.
Bytes Serialize(HRiff riff, const Bytes& prefix = {}) {
    TArray<uint8_t> array;
    array.Append(prefix.data(), (unsigned)prefix.size());
    RiffSerialize(riff, &array);
    return Bytes(array.begin(), array.end());
}

Bytes GetChunk(HRiff riff, uint32_t id) {
    // Starts with a value that is not zero, so the check below proves that RiffGetChunk sets the
    // size to 0 when it finds nothing.
    unsigned bytes = 12345;
    const uint8_t* data = (const uint8_t*)RiffGetChunk(riff, id, &bytes);
    // No chunk means no read lock, so there is nothing to release on this path.
    if (!data) {
        EXPECT_EQ(bytes, 0u) << id;
        return {};
    }
    // Copied while the read lock is held; after the release the chunk may be rewritten.
    Bytes copy(data, data + bytes);
    RiffReleaseChunk(riff, id);
    return copy;
}

void PutChunk(HRiff riff, uint32_t id, const Bytes& data) {
    // The array comes back empty even when the chunk already has data, so a rewrite replaces the
    // old bytes. The chunk stays locked for writing until RiffEndChunk.
    TArray<uint8_t>* array = RiffBeginChunk(riff, id);
    EXPECT_EQ(array->Count(), 0u);
    array->Append(data.data(), (unsigned)data.size());
    RiffEndChunk(riff, id);
}

// Every chunk of a well-formed container reads back from the open one.
void ExpectChunks(HRiff riff, const Bytes& expected) {
    // Walks the expected bytes by their own sizes, starting after the 5-byte header. The sizes are
    // not checked here, so the image has to be well formed.
    for (size_t at = sizeof(RiffHdr); at + sizeof(ChunkHdr) <= expected.size();) {
        auto word = [&](size_t i) {
            // The cast matters for the top byte: without it, a byte of 0x80 or more would be
            // shifted into the sign bit of an int.
            return expected[i] | expected[i + 1] << 8 | expected[i + 2] << 16 | (uint32_t)expected[i + 3] << 24;
        };
        uint32_t id = word(at), size = word(at + 4);
        at += sizeof(ChunkHdr);
        EXPECT_EQ(GetChunk(riff, id), Bytes(expected.begin() + at, expected.begin() + at + size)) << id;
        at += size;
    }
}

// Input placed right before an inaccessible page: a read past its end faults.
class CGuardedBuffer {
public:
    explicit CGuardedBuffer(const Bytes& data) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size_t page = info.dwPageSize;
        // Rounds up to whole pages. With pages of 4096 bytes, 5 bytes of data give a span of 4096
        // and start at offset 4091. Empty data gives a span of 0, so its pointer is the first byte
        // of the inaccessible page.
        size_t span = (data.size() + page - 1) / page * page;
        m_base = (uint8_t*)VirtualAlloc(nullptr, span + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old;
        VirtualProtect(m_base + span, page, PAGE_NOACCESS, &old);
        // Ends the data exactly at the page boundary, which means that its start can be unaligned.
        m_data = m_base + span - data.size();
        memcpy(m_data, data.data(), data.size());
    }
    // MEM_RELEASE requires a size of 0 and frees the whole reservation, the inaccessible page
    // included.
    ~CGuardedBuffer() { VirtualFree(m_base, 0, MEM_RELEASE); }
    const uint8_t* Ptr() const { return m_data; }

private:
    uint8_t* m_base;
    uint8_t* m_data;
};

std::vector<std::string> ReadLog(LogQueue* reader) {
    std::vector<std::string> lines;
    int severity;
    while (const wchar_t* text = LogQueueGet(reader, &severity))
        lines.push_back(std::string(text, text + wcslen(text)));
    return lines;
}

// A format with a single %u ignores the second number.
std::string Format(const char format[], unsigned a, unsigned b = 0) {
    char text[200];
    snprintf(text, sizeof(text), format, a, b);
    return text;
}

const char NOT_CONTAINER[] = "Riff: Not a chunk container (%u bytes)";
// The first number counts from the header of the damaged chunk to the end of the input; the second
// is that header's offset.
const char DAMAGED[] = "Riff: Ignoring %u bytes of a damaged chunk at offset %u";

// Chunk ids of every kind: zero, all ones, the top bit, text, the signature.
const uint32_t ID_A = 0x41414141;
// Stored as 'B', 0, 0, 0, which is how some raw byte lists below spell it.
const uint32_t ID_B = 'B';
// Zero is an ordinary id for a chunk. In the table of damaged inputs, though, a nestedId of 0
// means no nesting, so this id cannot name a nested case there.
const uint32_t ID_ZERO = 0;
const uint32_t ID_ONES = 0xFFFFFFFF;
const uint32_t ID_TOP = 0x80000000;

class Riff : public testing::Test {
protected:
    void SetUp() override { m_handles = HandleTestAllocCount(); }
    // Runs after the test body, so containers have to be closed by then. A duplicated handle needs
    // a close of its own.
    void TearDown() override { EXPECT_EQ(HandleTestAllocCount(), m_handles); }

    unsigned m_handles = 0;
};

}  // namespace

TEST_F(Riff, GetTypeChecksLengthSignatureAndType) {
    struct Case {
        // Accepted inputs have the whole 5-byte header and a type from 1 to 8. Bytes after the
        // header do not matter.
        Bytes input;
        unsigned type;
    } cases[] = {
        {{}, 0},
        {{'f', 'f', 'w', 'k'}, 0},
        {{'f', 'f', 'w', 'k', 1}, 1},
        {{'f', 'f', 'w', 'k', 8, 0xFF}, 8},
        {{'f', 'f', 'w', 'k', 0}, 0},
        {{'f', 'f', 'w', 'k', 9}, 0},
        {{'f', 'f', 'w', 'k', 0xFF}, 0},
        {{'k', 'w', 'f', 'f', 1}, 0},
        {{'F', 'F', 'W', 'K', 1}, 0},
    };
    for (const Case& c : cases) {
        // Puts the short inputs right before the inaccessible page, so reading the type before
        // checking the length would fault.
        CGuardedBuffer buffer(c.input);
        EXPECT_EQ(RiffGetType((unsigned)c.input.size(), buffer.Ptr()), c.type) << c.input.size();
    }
    // The bytes 'f', 'f', 'w', 'k' are 66, 66, 77, 6B in hexadecimal, read with the lowest first.
    EXPECT_EQ(RIFF_SIGNATURE, 0x6B776666u);
}

// The exact bytes of the writer: header, then id, size and data of each
// non-empty chunk in the order ids were first added, unaligned, after
// whatever the array held.
TEST_F(Riff, WriterByteLayout) {
    HRiff riff = RiffCreate(2);
    PutChunk(riff, 0x44434241, {1, 2, 3});
    // Left empty for now, but it claims the second place. When it is filled below, it is written
    // ahead of the chunk added after it.
    PutChunk(riff, 7, {});
    PutChunk(riff, ID_ONES, {0xFF});
    PutChunk(riff, 7, {0x10, 0x20});
    const Bytes expected = {0xEE, 0xDD,                                         // already in the array
                            'f',  'f',  'w',  'k',  2,                          // header
                            'A',  'B',  'C',  'D',  3,    0,    0,    0,    1, 2, 3,
                            7,    0,    0,    0,    2,    0,    0,    0,    0x10, 0x20,
                            0xFF, 0xFF, 0xFF, 0xFF, 1,    0,    0,    0,    0xFF};
    EXPECT_EQ(Serialize(riff, {0xEE, 0xDD}), expected);
    RiffClose(riff);

    for (uint8_t type = 1; type < RIFF_TYPES; ++type) {
        riff = RiffCreate(type);
        // A container without chunks is just its header.
        EXPECT_EQ(Serialize(riff), Bytes({'f', 'f', 'w', 'k', type}));
        RiffClose(riff);
    }
}

TEST_F(Riff, WrittenFilesReadBackChunkByChunk) {
    // Enough ids to grow the table and span several record blocks.
    const unsigned COUNT = 600;
    // The multiplier is odd, so different i give different ids modulo 2^32, spread over the whole
    // range. For i = 0 the id is 0.
    auto idOf = [](unsigned i) { return i * 0x9E3779B9u; };
    HRiff writer = RiffCreate(5);
    // Sizes run from 1 to 37. The + 1 matters because an empty chunk would not be written.
    for (unsigned i = 0; i < COUNT; ++i)
        PutChunk(writer, idOf(i), Pattern(i % 37 + 1, i));
    Bytes file = Serialize(writer);
    RiffClose(writer);

    Image expected(5);
    for (unsigned i = 0; i < COUNT; ++i)
        expected.Chunk(idOf(i), Pattern(i % 37 + 1, i));
    // Stops here on a mismatch, since the reading below would then say nothing about the reader.
    ASSERT_EQ(file, expected.bytes);

    ASSERT_EQ(RiffGetType((unsigned)file.size(), file.data()), 5u);
    // Copied, in place, and in place but writable: reading and writing back have to give the same
    // result in all three.
    for (unsigned flags : {0u, RIFF_OPEN_NOCOPY, RIFF_OPEN_NOCOPY | RIFF_CREATE_WRITE}) {
        HRiff riff = RiffOpen(flags, (unsigned)file.size(), file.data());
        ASSERT_TRUE(riff);
        for (unsigned i = 0; i < COUNT; ++i)
            EXPECT_EQ(GetChunk(riff, idOf(i)), Pattern(i % 37 + 1, i)) << i;
        // An id that is not in the file gives no data and a size of 0.
        EXPECT_EQ(GetChunk(riff, 12345), Bytes());
        EXPECT_EQ(Serialize(riff), file);
        RiffClose(riff);
    }
}

TEST_F(Riff, NoCopyUsesTheBufferInPlaceAndCopyDoesNot) {
    Bytes file = Image(1).Chunk(ID_A, {1, 2, 3}).bytes;
    HRiff inPlace = RiffOpen(RIFF_OPEN_NOCOPY, (unsigned)file.size(), file.data());
    HRiff copied = RiffOpen(0, (unsigned)file.size(), file.data());
    unsigned bytes;
    // The data starts at 13: 5 bytes of container header, then 8 for the chunk's id and size.
    EXPECT_EQ(RiffGetChunk(inPlace, ID_A, &bytes), file.data() + 13);
    RiffReleaseChunk(inPlace, ID_A);
    // Changes the first data byte behind the containers' backs. The one opened in place sees the
    // 9, while the copy still has the 1.
    file[13] = 9;
    EXPECT_EQ(GetChunk(inPlace, ID_A), Bytes({9, 2, 3}));
    EXPECT_EQ(GetChunk(copied, ID_A), Bytes({1, 2, 3}));

    // Rewriting a chunk leaves the caller's buffer alone.
    HRiff writable = RiffOpen(RIFF_OPEN_NOCOPY | RIFF_CREATE_WRITE, (unsigned)file.size(), file.data());
    // The new bytes go into an array of the container's own, so the file keeps 9, 2, 3 while the
    // container now writes 4.
    PutChunk(writable, ID_A, {4});
    EXPECT_EQ(file, Image(1).Chunk(ID_A, {9, 2, 3}).bytes);
    EXPECT_EQ(Serialize(writable), Image(1).Chunk(ID_A, {4}).bytes);
    RiffClose(writable);
    RiffClose(inPlace);
    RiffClose(copied);
}

// Every damaged input opens to exactly the chunks that lie wholly inside it
// (or to nothing when the header fails), says so in the log, and never reads
// a byte past its end: each input ends right before an inaccessible page.
TEST_F(Riff, DamagedInputs) {
    // One input with everything that can be observed from opening it: the chunks that are left,
    // written out as a container, and the exact log lines in order.
    struct Case {
        std::string name;
        Bytes input;
        Bytes expected;  // what the container writes back; empty: RiffOpen gives no handle
        std::vector<std::string> log;
        uint32_t nestedId;  // when set, the case is the container inside this chunk of the input
    };
    // The numbers in the messages follow from the layout. A header of 5 and a chunk with one data
    // byte (8 + 1) put the next chunk at 14. If that one has its 8-byte header and 3 bytes of
    // data, 11 bytes are ignored at offset 14. Sizes near 2^32 are there because adding them to an
    // offset in 32 bits would wrap to a position inside the input and pass a plain comparison with
    // the end.
    std::vector<Case> cases = {
        {"a bare header", Image(3).bytes, Image(3).bytes, {}, 0},
        {"another signature", {'f', 'f', 'w', 'K', 1}, {}, {Format(NOT_CONTAINER, 5)}, 0},
        {"type 0", Image(0).Chunk(ID_A, {1}).bytes, {}, {Format(NOT_CONTAINER, 14)}, 0},
        {"type 9", Image(9).bytes, {}, {Format(NOT_CONTAINER, 5)}, 0},
        {"type 255", Image(255).bytes, {}, {Format(NOT_CONTAINER, 5)}, 0},
        {"size one past the end", Image().Chunk(ID_A, {1}).Hdr(ID_B, 4).Raw({1, 2, 3}).bytes,
         Image().Chunk(ID_A, {1}).bytes, {Format(DAMAGED, 11, 14)}, 0},
        {"size 2^31", Image().Chunk(ID_A, {1}).Hdr(ID_B, 0x80000000).Raw({1, 2, 3}).bytes,
         Image().Chunk(ID_A, {1}).bytes, {Format(DAMAGED, 11, 14)}, 0},
        {"size 2^32 - 1", Image().Chunk(ID_A, {1}).Hdr(ID_B, 0xFFFFFFFF).Raw({1}).bytes,
         Image().Chunk(ID_A, {1}).bytes, {Format(DAMAGED, 9, 14)}, 0},
        // 14 + 8 + size wraps to 14: the same chunk again, for ever.
        {"size wrapping onto itself", Image().Chunk(ID_A, {1}).Hdr(ID_B, 0xFFFFFFF8).Raw({1, 2}).bytes,
         Image().Chunk(ID_A, {1}).bytes, {Format(DAMAGED, 10, 14)}, 0},
        // 14 + 8 + size wraps to 5, the first chunk.
        {"size wrapping to the first chunk", Image().Chunk(ID_A, {1}).Hdr(ID_B, 0xFFFFFFEF).bytes,
         Image().Chunk(ID_A, {1}).bytes, {Format(DAMAGED, 8, 14)}, 0},
        {"size wrapping onto the header", Image().Hdr(ID_A, 0xFFFFFFF3).Raw({1, 2, 3, 4, 5, 6, 7, 8}).bytes,
         Image().bytes, {Format(DAMAGED, 16, 5)}, 0},
        {"a cut chunk header", Image().Chunk(ID_A, {1}).Raw({'B', 0, 0, 0, 1, 0, 0}).bytes,
         Image().Chunk(ID_A, {1}).bytes, {Format(DAMAGED, 7, 14)}, 0},
        {"a damaged chunk hides the rest", Image().Hdr(ID_A, 20).Chunk(ID_B, {1}).bytes, Image().bytes,
         {Format(DAMAGED, 17, 5)}, 0},
        // Chunks cannot overlap: a size that reaches over the next chunk takes it as data.
        {"a size that swallows the next chunk", Image().Hdr(ID_A, 9).Chunk(ID_B, {1}).bytes,
         Image().Chunk(ID_A, {'B', 0, 0, 0, 1, 0, 0, 0, 1}).bytes, {}, 0},
        {"zero-size chunks are dropped", Image().Chunk(ID_A, {1}).Hdr(7, 0).Chunk(ID_B, {2}).Hdr(8, 0).bytes,
         Image().Chunk(ID_A, {1}).Chunk(ID_B, {2}).bytes,
         {"Riff: Discarding zero byte chunk 7", "Riff: Discarding zero byte chunk 8"}, 0},
        {"a repeated id replaces the first in its place",
         Image().Chunk(ID_A, {1}).Chunk(ID_B, {2}).Chunk(ID_A, {3, 4}).bytes,
         Image().Chunk(ID_A, {3, 4}).Chunk(ID_B, {2}).bytes, {}, 0},
        {"ids of every kind",
         Image()
             .Chunk(ID_ZERO, {0})
             .Chunk(ID_ONES, {1})
             .Chunk(ID_TOP, {2})
             .Chunk(RIFF_SIGNATURE, Image(2).Chunk(ID_B, {3}).bytes)
             .Chunk(ID_A, {4})
             .bytes,
         Image()
             .Chunk(ID_ZERO, {0})
             .Chunk(ID_ONES, {1})
             .Chunk(ID_TOP, {2})
             .Chunk(RIFF_SIGNATURE, Image(2).Chunk(ID_B, {3}).bytes)
             .Chunk(ID_A, {4})
             .bytes,
         {}, 0},
        // A container inside a chunk ends where its parent chunk ends, even
        // when what follows the parent would satisfy the inner sizes.
        {"a nested chunk larger than its parent",
         Image().Chunk(ID_A, Image(2).Hdr(ID_B, 100).Raw({1, 2, 3}).bytes).Chunk(ID_TOP, Pattern(200, 1)).bytes,
         Image(2).bytes, {Format(DAMAGED, 11, 5)}, ID_A},
        {"a nested chunk one byte larger than its parent",
         Image().Chunk(ID_A, Image(2).Chunk(ID_B, {1}).Hdr(ID_B, 3).Raw({1, 2}).bytes).Chunk(ID_TOP, {9}).bytes,
         Image(2).Chunk(ID_B, {1}).bytes, {Format(DAMAGED, 10, 14)}, ID_A},
        {"a nested chunk filling its parent",
         Image().Chunk(ID_A, Image(2).Chunk(ID_B, {1, 2}).bytes).Chunk(ID_TOP, {9}).bytes,
         Image(2).Chunk(ID_B, {1, 2}).bytes, {}, ID_A},
        {"a nested header cut by its parent", Image().Chunk(ID_A, {'f', 'f', 'w'}).Chunk(ID_B, {'k', 1}).bytes, {},
         {Format(NOT_CONTAINER, 3)}, ID_A},
    };

    // Every truncation of a small file: chunks that end inside survive.
    const Bytes full = Image(4).Chunk(ID_A, {1, 2, 3}).Chunk(ID_ZERO, {4}).Chunk(ID_ONES, {5, 6, 7, 8, 9}).bytes;
    // Offsets at which a cut leaves whole chunks: the header ends at 5, then 5 + 8 + 3 = 16, 16 +
    // 8 + 1 = 25 and 25 + 8 + 5 = 38.
    const unsigned ends[] = {5, 16, 25, 38};
    ASSERT_EQ(full.size(), 38u);
    // Both extremes are included: length 0 is an empty input and length 38 the whole file.
    for (unsigned length = 0; length <= full.size(); ++length) {
        Case c = {"cut to " + std::to_string(length), Bytes(full.begin(), full.begin() + length), {}, {}, 0};
        // With less than a header there is no container at all, so expected stays empty and the
        // log names the length.
        if (length < sizeof(RiffHdr)) {
            c.log = {Format(NOT_CONTAINER, length)};
        } else {
            unsigned end = 0;
            // Picks the last boundary not beyond the cut. A cut to 20 gives 16: the first chunk
            // survives and 4 bytes are reported as damaged at offset 16.
            for (unsigned e : ends)
                end = e <= length ? e : end;
            c.expected.assign(full.begin(), full.begin() + end);
            // A cut exactly on a boundary is a valid shorter file and logs nothing.
            if (end != length)
                c.log = {Format(DAMAGED, length - end, end)};
        }
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened in place and copied, each with a buffer of its own, since the checks on length
        // have to hold for both.
        for (unsigned flags : {RIFF_OPEN_NOCOPY, 0u}) {
            CGuardedBuffer buffer(c.input);
            // Created before RiffOpen so that its messages are caught. It is read before the
            // checks below, so what they log is not counted.
            LogQueue* log = LogQueueCreate(0);
            HRiff outer = nullptr;
            HRiff riff = RiffOpen(flags, (unsigned)c.input.size(), buffer.Ptr());
            if (c.nestedId) {
                outer = riff;
                // The outer container of a nested case has to open; its own chunks are intact and
                // add no lines to the log.
                ASSERT_TRUE(outer);
                unsigned bytes;
                const void* data = RiffGetChunk(outer, c.nestedId, &bytes);
                ASSERT_TRUE(data);
                // Opened in place over the parent's data, with the chunk's size as the limit. The
                // read lock on the parent chunk is held as long as the inner container is in use.
                riff = RiffOpen(RIFF_OPEN_NOCOPY, bytes, data);
            }
            std::vector<std::string> lines = ReadLog(log);
            LogQueueDestroy(log);
            EXPECT_EQ(lines, c.log);
            // An empty expected image means that RiffOpen returned no handle, so there is nothing
            // to close.
            if (c.expected.empty()) {
                EXPECT_FALSE(riff);
            } else if (riff) {
                EXPECT_EQ(Serialize(riff), c.expected);
                // Looks up each chunk by its id as well, which writing the container out does not
                // exercise.
                ExpectChunks(riff, c.expected);
                RiffClose(riff);
            } else {
                ADD_FAILURE() << "no container";
            }
            if (outer) {
                // Comes after the inner container is closed, because that one points into this
                // chunk's data.
                RiffReleaseChunk(outer, c.nestedId);
                RiffClose(outer);
            }
        }
    }
}

TEST_F(Riff, RewritingKeepsPlacesAndEmptyChunksAreAbsent) {
    Bytes file = Image(4).Chunk(1, {1}).Chunk(2, {2, 2}).Chunk(3, {3}).bytes;
    // Writable but not in place, so existing chunks can be replaced and new ones added.
    HRiff riff = RiffOpen(RIFF_CREATE_WRITE, (unsigned)file.size(), file.data());
    PutChunk(riff, 2, {9, 9, 9, 9});
    PutChunk(riff, 4, {4});
    // Writing nothing to an existing chunk makes it absent for readers and for the writer.
    PutChunk(riff, 1, {});
    // Any value but 0 will do; it shows that the call below sets the size.
    unsigned bytes = 77;
    EXPECT_EQ(RiffGetChunk(riff, 1, &bytes), nullptr);
    EXPECT_EQ(bytes, 0u);
    // Chunk 2 keeps its place although it grew from 2 to 4 bytes, and the new chunk 4 goes to the
    // end.
    EXPECT_EQ(Serialize(riff), Image(4).Chunk(2, {9, 9, 9, 9}).Chunk(3, {3}).Chunk(4, {4}).bytes);

    // The emptied chunk kept its record, and with it the first place.
    PutChunk(riff, 1, {7, 7});
    EXPECT_EQ(Serialize(riff), Image(4).Chunk(1, {7, 7}).Chunk(2, {9, 9, 9, 9}).Chunk(3, {3}).Chunk(4, {4}).bytes);

    // Read locks are counted; once all are given back the chunk may be rewritten.
    RiffGetChunk(riff, 3, &bytes);
    // The second read lock on the same chunk needs a release of its own; with one still held,
    // RiffBeginChunk would stop on its assertion.
    RiffGetChunk(riff, 3, &bytes);
    RiffReleaseChunk(riff, 3);
    RiffReleaseChunk(riff, 3);
    PutChunk(riff, 3, {8});
    EXPECT_EQ(GetChunk(riff, 3), Bytes({8}));
    RiffClose(riff);
}

TEST_F(Riff, AppendModeAddsNewIds) {
    Bytes file = Image(7).Chunk(1, {1}).bytes;
    HRiff riff = RiffOpen(RIFF_OPEN_NOCOPY | RIFF_CREATE_APPEND, (unsigned)file.size(), file.data());
    // A new id is accepted although the container was not opened with RIFF_CREATE_WRITE.
    PutChunk(riff, 2, {2});
    EXPECT_EQ(Serialize(riff), Image(7).Chunk(1, {1}).Chunk(2, {2}).bytes);
    // An id that is already there cannot be rewritten in this mode. The call runs in a child
    // process, so the container here stays usable and is closed below.
    EXPECT_EXIT(RiffBeginChunk(riff, 1), testing::ExitedWithCode(1), "!\\(riff->flags & RIFF_CREATE_APPEND\\)");
    RiffClose(riff);
}

TEST_F(Riff, DuplicatedHandleKeepsTheContainer) {
    HRiff riff = RiffCreate(1);
    PutChunk(riff, 1, {1});
    // The duplicate is a handle in its own right, so the container lives until both are closed.
    HRiff second = HandleFromRec<HRiff>(HandleDuplicate(HandleToRec(riff)));
    RiffClose(riff);
    EXPECT_EQ(GetChunk(second, 1), Bytes({1}));
    RiffClose(second);
}

TEST(RiffDeath, Misuse) {
    Bytes file = Image(1).Chunk(1, {1}).bytes;
    HRiff readOnly = RiffOpen(RIFF_OPEN_NOCOPY, (unsigned)file.size(), file.data());
    unsigned bytes;
    // The patterns are the text of the failed assertions, with regular expression characters
    // escaped. Rewording a condition in the container code means changing its pattern here too.
    EXPECT_EXIT(RiffBeginChunk(readOnly, 2), testing::ExitedWithCode(1),
                "riff->flags & \\(RIFF_CREATE_WRITE \\| RIFF_CREATE_APPEND\\)");
    EXPECT_EXIT(RiffGetChunk(readOnly, 1, nullptr), testing::ExitedWithCode(1), "bytes");
    EXPECT_EXIT(RiffGetChunk(nullptr, 1, &bytes), testing::ExitedWithCode(1), "riff");
    // No read lock is held, so the count cannot go down.
    EXPECT_EXIT(RiffReleaseChunk(readOnly, 1), testing::ExitedWithCode(1), "chunk->readLock");
    EXPECT_EXIT(RiffGetType(1, nullptr), testing::ExitedWithCode(1), "data");
    // RIFF_TYPES is one past the last valid type.
    EXPECT_EXIT(RiffCreate(RIFF_TYPES), testing::ExitedWithCode(1), "type < RIFF_TYPES");
    RiffClose(readOnly);

    HRiff riff = RiffCreate(1);
    PutChunk(riff, 1, {1});
    // Leaves a read lock in place on purpose, so that the attempt to write below is refused.
    RiffGetChunk(riff, 1, &bytes);
    EXPECT_EXIT(RiffBeginChunk(riff, 1), testing::ExitedWithCode(1), "!chunk->readLock");
    RiffReleaseChunk(riff, 1);
    // The chunk exists but was not begun, so there is no write lock to end.
    EXPECT_EXIT(RiffEndChunk(riff, 1), testing::ExitedWithCode(1), "chunk->flags & CHUNK_FLAG_WRITE_LOCK");
    // From here until RiffEndChunk the chunk is locked for writing. Reading it, beginning it again
    // and serializing the container are each refused.
    RiffBeginChunk(riff, 1);
    EXPECT_EXIT(RiffGetChunk(riff, 1, &bytes), testing::ExitedWithCode(1),
                "!\\(chunk->flags & CHUNK_FLAG_WRITE_LOCK\\)");
    EXPECT_EXIT(RiffBeginChunk(riff, 1), testing::ExitedWithCode(1), "!\\(chunk->flags & CHUNK_FLAG_WRITE_LOCK\\)");
    TArray<uint8_t> out;
    EXPECT_EXIT(RiffSerialize(riff, &out), testing::ExitedWithCode(1), "!\\(chunk->flags & CHUNK_FLAG_WRITE_LOCK\\)");
    RiffEndChunk(riff, 1);
    RiffClose(riff);
}
