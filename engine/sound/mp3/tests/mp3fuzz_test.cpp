// Hostile streams: cut, mutated and with side information at its extremes.
// The stream lies in memory that ends at a no-access page, and so does the
// decoder record, whose last field is the bit reservoir: a read past the
// stream or past the reservoir ends the test program at once. Every stream
// must end within as many calls as it has 4-byte headers.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <random>

#include "engine/sound/mp3/tests/mp3corpus.h"
#include "engine/sound/mp3/tests/mp3writer.h"

using namespace mp3test;

namespace {

// Room for up to `capacity` bytes that end where a no-access page begins.
class Guarded {
public:
    static constexpr size_t PAGE = 4096;
    explicit Guarded(size_t capacity) : capacity_(capacity) {
        const size_t pages = (capacity + PAGE - 1) / PAGE;
        base_ = (uint8_t*)VirtualAlloc(nullptr, (pages + 1) * PAGE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old;
        VirtualProtect(base_ + pages * PAGE, PAGE, PAGE_NOACCESS, &old);
        end_ = base_ + pages * PAGE;
    }
    ~Guarded() { VirtualFree(base_, 0, MEM_RELEASE); }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    // The last `bytes` before the page.
    uint8_t* Last(size_t bytes) const {
        EXPECT_LE(bytes, capacity_);
        return end_ - bytes;
    }

private:
    size_t capacity_;
    uint8_t* base_;
    uint8_t* end_;
};

// The record's end is a page end; its fields before the reservoir keep their alignment.
static_assert(sizeof(Mp3Decoder) % 8 == 0);

void DecodeGuarded(const Bytes& stream) {
    static Guarded data(1 << 20);
    static Guarded record(sizeof(Mp3Decoder));
    uint8_t* at = data.Last(stream.size());
    if (!stream.empty())
        memcpy(at, stream.data(), stream.size());
    const unsigned limit = (unsigned)(stream.size() / 4 + 2);
    const Decoded decoded = DecodeAll(at, stream.size(), (Mp3Decoder*)record.Last(sizeof(Mp3Decoder)), limit);
    EXPECT_LT(decoded.calls, limit) << "no end within " << limit << " calls";
}

std::vector<int> Lines(std::mt19937& rng, unsigned width) {
    std::vector<int> lines(width);
    for (int& v : lines)
        v = (int)(rng() % 3) - 1;
    return lines;
}

// Streams of every kind of frame the writer makes, packed with the reservoir.
std::vector<Bytes> WrittenStreams() {
    std::mt19937 rng(77);
    std::vector<Bytes> streams;
    const struct {
        int id, mpeg25, rate, bitrate, mode, extension, block, mixed;
    } kinds[] = {
        {1, 0, 0, 9, 1, 2, 0, 0}, {1, 0, 1, 11, 1, 1, 2, 0}, {1, 0, 2, 9, 0, 0, 2, 1}, {1, 0, 0, 5, 3, 0, 1, 0},
        {0, 0, 1, 8, 1, 3, 0, 0}, {0, 0, 0, 6, 1, 1, 2, 0}, {0, 1, 2, 4, 3, 0, 2, 1}, {0, 1, 0, 5, 0, 0, 3, 0},
    };
    for (const auto& k : kinds) {
        std::vector<FrameSpec> frames;
        for (int n = 0; n < 12; ++n) {
            FrameSpec f;
            f.id = k.id;
            f.mpeg25 = k.mpeg25;
            f.sampleRateIndex = k.rate;
            f.bitrateIndex = k.bitrate;
            f.mode = k.mode;
            f.modeExtension = k.extension;
            f.protection = n % 2;
            for (int gr = 0; gr < (k.id ? 2 : 1); ++gr) {
                for (int ch = 0; ch < (k.mode == 3 ? 1 : 2); ++ch) {
                    GranuleSpec& g = f.granule[gr][ch];
                    g.windowSwitching = k.block != 0;
                    g.blockType = k.block;
                    g.mixedBlock = k.mixed;
                    g.globalGain = 150 + (int)(rng() % 60);
                    g.lines = Lines(rng, 4 * (rng() % 40));
                }
            }
            frames.push_back(f);
        }
        streams.push_back(WriteStream(frames));
    }
    return streams;
}

}  // namespace

TEST(Mp3Fuzz, EveryPrefixOfAStream) {
    Mp3Startup();
    for (const Bytes& stream : WrittenStreams()) {
        const size_t end = stream.size() < 1500 ? stream.size() : 1500;
        for (size_t bytes = 0; bytes <= end; ++bytes)
            DecodeGuarded(Bytes(stream.begin(), stream.begin() + (long)bytes));
    }
}

// Side information at its extremes: every granule reads up to 4095 bits with
// up to 511 big values from any table, from as far back as the back pointer
// reaches, so that reads run past the frame's data and past the reservoir.
TEST(Mp3Fuzz, SideInformationAtItsExtremes) {
    Mp3Startup();
    std::mt19937 rng(4242);
    std::vector<Bytes> streams = WrittenStreams();
    if (const Corpus* corpus = Corpus::Get()) {
        for (const char* name : {"44k-joint-128", "22k-joint-vbr5", "8k-stereo-16", "44k-free-320"})
            streams.push_back(corpus->Stream(name));
    }
    for (const Bytes& original : streams) {
        for (int round = 0; round < 30; ++round) {
            Bytes stream = original;
            // Every header: the side information after it is set to ones or to noise.
            for (size_t at = 0; at + 40 < stream.size(); ++at) {
                if (stream[at] != 0xFF || (stream[at + 1] & 0xE0) != 0xE0 || (stream[at + 1] & 0x06) != 0x02)
                    continue;
                const size_t side = at + ((stream[at + 1] & 1) ? 4 : 6);
                for (size_t i = 0; i < 32; ++i)
                    stream[side + i] = round % 3 == 0 ? 0xFF : (uint8_t)rng();
                at = side + 31;
            }
            DecodeGuarded(stream);
        }
    }
}

TEST(Mp3Fuzz, MutatedStreams) {
    Mp3Startup();
    std::mt19937 rng(99);
    std::vector<Bytes> streams = WrittenStreams();
    if (const Corpus* corpus = Corpus::Get()) {
        for (const char* name : {"44k-stereo-128", "16k-joint-vbr3", "12k-mono-16", "44k-crc", "24k-free-96"})
            streams.push_back(corpus->Stream(name));
    }
    for (const Bytes& original : streams) {
        for (int round = 0; round < 40; ++round) {
            Bytes stream = original;
            const unsigned flips = 1 + rng() % 40;
            for (unsigned i = 0; i < flips; ++i) {
                const size_t at = rng() % stream.size();
                switch (rng() % 4) {
                case 0:
                    stream[at] ^= (uint8_t)(1 << (rng() % 8));
                    break;
                case 1:
                    stream[at] = (uint8_t)rng();
                    break;
                case 2:  // a header-like pair where there was none
                    stream[at] = 0xFF;
                    if (at + 1 < stream.size())
                        stream[at + 1] = (uint8_t)(0xE0 | rng());
                    break;
                default:
                    stream.resize(at + 1);
                    break;
                }
            }
            DecodeGuarded(stream);
        }
    }
    // Noise alone, and noise full of header-like pairs.
    for (int round = 0; round < 50; ++round) {
        Bytes noise(200 + rng() % 6000);
        for (uint8_t& b : noise)
            b = (uint8_t)rng();
        if (round % 2)
            for (size_t at = 0; at + 1 < noise.size(); at += 1 + rng() % 300)
                noise[at] = 0xFF, noise[at + 1] |= 0xE2;
        DecodeGuarded(noise);
    }
}
