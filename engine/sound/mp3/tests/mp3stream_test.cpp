// The frame reader through the public interface, on streams written frame by
// frame: the search window, tags, skipped headers, the delivery of PCM and
// its results, CRC words, cut streams, the reservoir, channel changes and
// reopening.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmreg.h>

#include <algorithm>
#include <cstring>

#include "base/os/win32/tests/stackskew.h"
#include "engine/sound/mp3/mp3api.h"
#include "engine/sound/mp3/tests/mp3testutil.h"
#include "engine/sound/mp3/tests/mp3writer.h"

using namespace mp3test;

namespace {

// `width` lines (a multiple of 4), of which a half are set, signs at random.
std::vector<int> SomeLines(uint32_t seed, unsigned width) {
    std::vector<int> lines(width, 0);
    for (unsigned i = 0; i < width; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const unsigned pick = seed >> 29;
        lines[i] = pick < 2 ? 1 : pick < 4 ? -1 : 0;
    }
    return lines;
}

// 44.1 kHz at 320 kbit/s (or 22.05 kHz at 160 kbit/s for the lower rates),
// long blocks, no scale factor fields, a spectrum from the seed (or silence for seed 0).
FrameSpec Frame(uint32_t seed, int mode = 0, int id = 1) {
    FrameSpec f;
    f.id = id;
    f.mode = mode;
    for (int gr = 0; gr < 2; ++gr)
        for (int ch = 0; ch < 2; ++ch)
            f.granule[gr][ch].lines = seed ? SomeLines(seed * 4 + (uint32_t)(gr * 2 + ch), 160) : std::vector<int>();
    return f;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Pcm Slice(const Pcm& pcm, size_t from, size_t count) {
    return Pcm(pcm.begin() + (long)from, pcm.begin() + (long)(from + count));
}

class Mp3Stream : public testing::Test {
protected:
    void SetUp() override { Mp3Startup(); }
    Mp3Decoder mp_;
};

}  // namespace

TEST_F(Mp3Stream, FramesAreFoundWithinTheFirst4096Bytes) {
    const Bytes frame = WriteFrame(Frame(1));
    const struct {
        size_t junk;
        bool found;
    } cases[] = {{0, true}, {1, true}, {100, true}, {4092, true}, {4093, false}, {6000, false}};
    for (const auto& c : cases) {
        Bytes data(c.junk, 0x55);
        data.insert(data.end(), frame.begin(), frame.end());
        EXPECT_EQ(Mp3Open(&mp_, data.data(), (uint32_t)data.size(), nullptr), c.found ? 1 : 0) << c.junk;
    }
    const Bytes nothing(4097, 0);
    EXPECT_EQ(Mp3Open(&mp_, nothing.data(), (uint32_t)nothing.size(), nullptr), 0);
    EXPECT_EQ(Mp3Open(&mp_, frame.data(), 3, nullptr), 0);
    EXPECT_EQ(Mp3Open(&mp_, nullptr, 0, nullptr), 0);
}

TEST_F(Mp3Stream, OpenFillsTheFormatOfTheFirstFrame) {
    const struct {
        FrameSpec frame;
        WORD channels;
        DWORD rate;
    } cases[] = {{Frame(1), 2, 44100}, {Frame(1, 3), 1, 44100}, {Frame(1, 1, 0), 2, 22050}};
    for (const auto& c : cases) {
        const Bytes data = WriteFrame(c.frame);
        WAVEFORMATEX format;
        memset(&format, 0xCC, sizeof(format));
        ASSERT_EQ(Mp3Open(&mp_, data.data(), (uint32_t)data.size(), &format), 1);
        EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(format.nChannels, c.channels);
        EXPECT_EQ(format.nSamplesPerSec, c.rate);
        EXPECT_EQ(format.nAvgBytesPerSec, c.rate * c.channels * 2);
        EXPECT_EQ(format.nBlockAlign, c.channels * 2);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(format.cbSize, 0);
    }
}

// A short tag in front is skipped byte by byte; a header-like pattern inside
// one is taken for the first frame and becomes the reference, so that frames
// of another sample rate after it are skipped.
TEST_F(Mp3Stream, TagsInFront) {
    const Bytes frames = Join({WriteFrame(Frame(1)), WriteFrame(Frame(2))});
    const Decoded plain = DecodeAll(frames);
    ASSERT_EQ(plain.frames, 2u);
    Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 100};
    tagged.resize(110, 0);
    tagged.insert(tagged.end(), frames.begin(), frames.end());
    EXPECT_EQ(DecodeAll(tagged).pcm, plain.pcm);

    FrameSpec other = Frame(0);
    other.sampleRateIndex = 1;  // 48 kHz
    Bytes fooled = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4};
    const Bytes header = WriteHeader(other);
    fooled.insert(fooled.end(), header.begin(), header.end());
    fooled.resize(fooled.size() + 40, 0);
    fooled.insert(fooled.end(), frames.begin(), frames.end());
    const Decoded taken = DecodeAll(fooled);
    EXPECT_EQ(taken.sampleRate, 48000u);
    EXPECT_EQ(taken.frames, 1u);
}

TEST_F(Mp3Stream, AFrameWithoutAudioIsOneFrameOfSilence) {
    const Decoded silent = DecodeAll(WriteFrame(Frame(0)));
    EXPECT_EQ(silent.frames, 1u);
    EXPECT_EQ(silent.pcm, Pcm(2304, 0));
}

TEST_F(Mp3Stream, FramesDeliverTheirWholePcm) {
    const struct {
        FrameSpec frame;
        size_t bytes;
    } cases[] = {{Frame(1), 4608}, {Frame(1, 3), 2304}, {Frame(1, 0, 0), 2304}, {Frame(1, 3, 0), 1152}};
    for (const auto& c : cases) {
        const Bytes data = WriteFrame(c.frame);
        ASSERT_EQ(Mp3Open(&mp_, data.data(), (uint32_t)data.size(), nullptr), 1);
        uint8_t out[MP3_FRAME_PCM_BYTES + 8];
        uint8_t* at = out;
        uint32_t room = sizeof(out);
        EXPECT_EQ(Mp3Decode(&mp_, &at, &room), MP3_DECODE_PCM);
        EXPECT_EQ((size_t)(at - out), c.bytes);
        EXPECT_EQ(room, sizeof(out) - c.bytes);
        EXPECT_EQ(Mp3Decode(&mp_, &at, &room), MP3_DECODE_END);
    }
}

// The whole stream's PCM, counted from its frames without decoding them: what
// each frame gives in the stream's channels, nothing for a frame that borrows
// from before the stream, a cut last frame whole, a header without its side
// information not at all.
TEST_F(Mp3Stream, ThePcmOfAWholeStreamIsCountedWithoutDecoding) {
    FrameSpec borrowing = Frame(1);
    borrowing.mainDataBegin = 30;
    const Bytes cut = WriteFrame(Frame(3));
    const struct {
        const char* what;
        Bytes data;
        uint64_t bytes;
    } cases[] = {
        {"three stereo frames", Join({WriteFrame(Frame(1)), WriteFrame(Frame(2)), WriteFrame(Frame(3))}), 3 * 4608},
        {"mono", Join({WriteFrame(Frame(1, 3)), WriteFrame(Frame(2, 3))}), 2 * 2304},
        {"the lower rates' one granule", Join({WriteFrame(Frame(1, 0, 0)), WriteFrame(Frame(2, 0, 0))}), 2 * 2304},
        {"a mono frame in a stereo stream", Join({WriteFrame(Frame(1)), WriteFrame(Frame(2, 3))}), 2 * 4608},
        {"a borrowing frame first", Join({WriteFrame(borrowing), WriteFrame(Frame(2))}), 4608},
        {"a cut last frame", Join({WriteFrame(Frame(1)), Bytes(cut.begin(), cut.begin() + (long)cut.size() / 2)}),
         2 * 4608},
        {"a header without side information", Join({WriteFrame(Frame(1)), Bytes(cut.begin(), cut.begin() + 20)}),
         4608},
        {"no frame", Bytes(5000, 0x55), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mp3CountPcmBytes(&mp_, c.data.data(), (uint32_t)c.data.size()), c.bytes) << c.what;
    EXPECT_EQ(Mp3CountPcmBytes(&mp_, nullptr, 0), 0u);
}

TEST(Mp3Api, FrameBytes) {
    Mp3Startup();
    const struct {
        uint32_t rate, channels, bytes;
    } cases[] = {{22050, 2, 2304}, {32000, 1, 2304}, {44100, 2, 4608}, {48000, 1, 2304}, {8000, 1, 1152},
                 {31999, 2, 2304}};
    for (const auto& c : cases)
        EXPECT_EQ(Mp3GetFrameBytes(c.rate, c.channels, 2), c.bytes) << c.rate << " " << c.channels;
    EXPECT_DEATH(Mp3GetFrameBytes(44100, 3, 2), "Assertion failed: channels==1 \\|\\| channels==2 \\(");
    EXPECT_DEATH(Mp3GetFrameBytes(44100, 0, 2), "Assertion failed: channels==1 \\|\\| channels==2 \\(");
    EXPECT_DEATH(Mp3GetFrameBytes(44100, 2, 1), "Assertion failed: bytesPerSample == 2 \\(");
}

TEST(Mp3Api, MisuseIsAnAssertion) {
    Mp3Decoder mp;
    uint8_t out[16];
    uint8_t* at = out;
    uint32_t room = sizeof(out);
    Mp3Startup();
    EXPECT_DEATH(Mp3Decode(nullptr, &at, &room), "Assertion failed: mp \\(");
    EXPECT_DEATH(Mp3Decode(&mp, nullptr, &room), "Assertion failed: dstPtr \\(");
    EXPECT_DEATH(Mp3Decode(&mp, &at, nullptr), "Assertion failed: dstBytes \\(");
    EXPECT_DEATH(
        {
            Mp3Shutdown();
            Mp3Open(&mp, out, sizeof(out), nullptr);
        },
        "Assertion failed: s_mp3Started \\(");
}

// After Mp3Open the first Mp3Decode returns the first frame, not the second.
TEST_F(Mp3Stream, TheFirstDecodeReturnsTheFirstFrame) {
    const Decoded first = DecodeAll(WriteFrame(Frame(7)));
    const Decoded both = DecodeAll(Join({WriteFrame(Frame(7)), WriteFrame(Frame(8))}));
    ASSERT_EQ(both.frames, 2u);
    EXPECT_EQ(Slice(both.pcm, 0, 2304), first.pcm);
}

// A destination too small for the frame: -2, nothing copied, and the next
// call goes on with the following frame.
TEST_F(Mp3Stream, ADestinationTooSmallDropsTheFrame) {
    const Bytes data = Join({WriteFrame(Frame(1)), WriteFrame(Frame(2)), WriteFrame(Frame(3))});
    const Decoded all = DecodeAll(data);
    ASSERT_EQ(all.frames, 3u);
    ASSERT_EQ(Mp3Open(&mp_, data.data(), (uint32_t)data.size(), nullptr), 1);
    uint8_t out[MP3_FRAME_PCM_BYTES];
    uint8_t* at = out;
    uint32_t room = MP3_FRAME_PCM_BYTES - 1;
    EXPECT_EQ(Mp3Decode(&mp_, &at, &room), MP3_DECODE_TOO_SMALL);
    EXPECT_EQ(at, out);
    EXPECT_EQ(room, MP3_FRAME_PCM_BYTES - 1);
    room = MP3_FRAME_PCM_BYTES;
    EXPECT_EQ(Mp3Decode(&mp_, &at, &room), MP3_DECODE_PCM);
    EXPECT_EQ(room, 0u);
    // The dropped frame still fed the overlap and the synthesis of the one after it.
    Pcm second(2304);
    memcpy(second.data(), out, MP3_FRAME_PCM_BYTES);
    EXPECT_EQ(second, Slice(all.pcm, 2304, 2304));
}

// Layer II, bit-rate index 15, sample-rate index 3 and (after the first
// frame) another sample rate are skipped byte by byte.
TEST_F(Mp3Stream, HeadersThatAreNotAcceptedAreSkipped) {
    FrameSpec layer2 = Frame(0), badRate = Frame(0), badFrequency = Frame(0), otherRate = Frame(5);
    layer2.layer = 2;
    badRate.bitrateIndex = 15;
    badFrequency.sampleRateIndex = 3;
    otherRate.sampleRateIndex = 2;
    Bytes junk = Join({WriteHeader(layer2), Bytes(20, 0), WriteHeader(badRate), Bytes(20, 0),
                       WriteHeader(badFrequency), Bytes(20, 0), WriteFrame(otherRate)});
    const Bytes a = WriteFrame(Frame(1)), b = WriteFrame(Frame(2));
    const Decoded clean = DecodeAll(Join({a, b}));
    const Decoded skipped = DecodeAll(Join({a, junk, b}));
    EXPECT_EQ(skipped.frames, 2u);
    EXPECT_EQ(skipped.pcm, clean.pcm);
}

TEST_F(Mp3Stream, ACrcWordIsReadPastButNotChecked) {
    FrameSpec f = Frame(3);
    const Decoded unprotected = DecodeAll(WriteFrame(f));
    f.protection = 0;
    for (uint16_t crc : {0x0000, 0x1234, 0xFFFF}) {
        f.crc = crc;
        EXPECT_EQ(DecodeAll(WriteFrame(f)).pcm, unprotected.pcm) << crc;
    }
}

// The last frame cut short in its main data decodes with zeros in place of
// the missing bytes; then the stream ends.
TEST_F(Mp3Stream, ACutLastFrameDecodesWithZeros) {
    const Bytes a = WriteFrame(Frame(1));
    Bytes b = WriteFrame(Frame(2));
    for (size_t cut : {b.size() - 1, b.size() / 2, (size_t)4 + 32 + 5}) {
        SCOPED_TRACE(cut);
        const Decoded decoded = DecodeAll(Join({a, Bytes(b.begin(), b.begin() + (long)cut)}));
        Bytes zeroed = b;
        memset(zeroed.data() + cut, 0, b.size() - cut);
        const Decoded whole = DecodeAll(Join({a, zeroed}));
        EXPECT_EQ(decoded.frames, 2u);
        EXPECT_EQ(decoded.pcm, whole.pcm);
    }
    // A header without its side information is no frame.
    EXPECT_EQ(DecodeAll(Join({a, Bytes(b.begin(), b.begin() + 20)})).frames, 1u);
    // Nor is one whose CRC word is cut off.
    FrameSpec protectedFrame = Frame(2);
    protectedFrame.protection = 0;
    const Bytes crc = WriteFrame(protectedFrame);
    EXPECT_EQ(DecodeAll(Join({a, Bytes(crc.begin(), crc.begin() + 5)})).frames, 1u);
}

// A frame whose main data begins before the stream gives no PCM; decoding
// goes on. (Such a frame used to end the stream: a stream cut in the middle
// played nothing.)
TEST_F(Mp3Stream, AFrameBorrowingFromBeforeTheStreamGivesNoPcmAndDecodingGoesOn) {
    FrameSpec borrowing = Frame(1);
    borrowing.mainDataBegin = 30;
    const Bytes data = Join({WriteFrame(borrowing), WriteFrame(Frame(2)), WriteFrame(Frame(3))});
    ASSERT_EQ(Mp3Open(&mp_, data.data(), (uint32_t)data.size(), nullptr), 1);
    uint8_t out[MP3_FRAME_PCM_BYTES];
    uint8_t* at = out;
    uint32_t room = sizeof(out);
    EXPECT_EQ(Mp3Decode(&mp_, &at, &room), MP3_DECODE_NO_PCM);
    EXPECT_EQ(at, out);
    const Decoded decoded = DecodeAll(data);
    EXPECT_EQ(decoded.framesNoPcm, 1u);
    EXPECT_EQ(decoded.frames, 2u);
}

// A frame of another channel count than the stream's is converted to the
// stream's format: one channel doubled, two averaged. (It used to hand over
// its own layout, which the caller read as the stream's.)
TEST_F(Mp3Stream, AChannelChangeIsConvertedToTheStreamsFormat) {
    // Silent frames in front keep both channels' history silent, so that the
    // changed frame decodes as it would alone.
    const Decoded mono = DecodeAll(WriteFrame(Frame(4, 3)));
    const Decoded monoInStereo = DecodeAll(Join({WriteFrame(Frame(0)), WriteFrame(Frame(4, 3))}));
    EXPECT_EQ(monoInStereo.channels, 2u);
    ASSERT_EQ(monoInStereo.pcm.size(), 2u * 2304);
    for (size_t i = 0; i < 1152; ++i) {
        ASSERT_EQ(monoInStereo.pcm[2304 + 2 * i], mono.pcm[i]) << i;
        ASSERT_EQ(monoInStereo.pcm[2304 + 2 * i + 1], mono.pcm[i]) << i;
    }

    const Decoded stereo = DecodeAll(WriteFrame(Frame(5)));
    const Decoded stereoInMono = DecodeAll(Join({WriteFrame(Frame(0, 3)), WriteFrame(Frame(5))}));
    EXPECT_EQ(stereoInMono.channels, 1u);
    ASSERT_EQ(stereoInMono.pcm.size(), 2u * 1152);
    for (size_t i = 0; i < 1152; ++i)
        ASSERT_EQ(stereoInMono.pcm[1152 + i], (stereo.pcm[2 * i] + stereo.pcm[2 * i + 1]) >> 1) << i;
}

// The reserved version code (first version bit 0 with ID 1) is read as MPEG-1.
TEST_F(Mp3Stream, TheReservedVersionCodeDecodesAsMpeg1) {
    FrameSpec f = Frame(6);
    const Decoded mpeg1 = DecodeAll(WriteFrame(f));
    f.mpeg25 = 1;
    const Decoded reserved = DecodeAll(WriteFrame(f));
    EXPECT_EQ(reserved.sampleRate, 44100u);
    EXPECT_EQ(reserved.pcm, mpeg1.pcm);
}

// Silence after a loud frame still sounds for a granule (the overlaps) and
// the synthesis history of 16 time slots; then it is silent.
TEST_F(Mp3Stream, SilenceAfterSoundFadesOut) {
    const Decoded decoded = DecodeAll(Join({WriteFrame(Frame(9)), WriteFrame(Frame(0)), WriteFrame(Frame(0))}));
    ASSERT_EQ(decoded.frames, 3u);
    auto loudest = [&](size_t from, size_t count) {
        int most = 0;
        for (size_t i = from; i < from + count; ++i)
            most = std::max(most, abs(decoded.pcm[i]));
        return most;
    };
    EXPECT_GT(loudest(2304, 1152), 100);   // the first silent granule: the last overlaps
    EXPECT_GT(loudest(3456, 64), 0);       // the next one's first time slot: the history
    EXPECT_EQ(loudest(3456 + 32 * 2 * 16, 1152 - 32 * 2 * 16), 0);
    EXPECT_EQ(loudest(4608, 2304), 0);
}

// Main data packed into the room earlier frames left decodes as it does from
// self-contained frames, also across the moves of the reservoir's upper half.
TEST_F(Mp3Stream, TheReservoirIsSeamless) {
    std::vector<FrameSpec> packed;
    Bytes alone;
    for (uint32_t n = 1; n <= 80; ++n) {
        // Dense frames need more than their own room at 112 kbit/s, sparse ones leave most of it.
        FrameSpec f = Frame(n);
        for (int gr = 0; gr < 2; ++gr)
            for (int ch = 0; ch < 2; ++ch)
                f.granule[gr][ch].lines = SomeLines(n * 4 + (uint32_t)(gr * 2 + ch), n % 2 ? 40 : 576);
        const Bytes frame = WriteFrame(f);
        alone.insert(alone.end(), frame.begin(), frame.end());
        f.bitrateIndex = 8;
        packed.push_back(f);
    }
    const Bytes stream = WriteStream(packed);
    ASSERT_GT(stream.size(), 3u * MP3_RESERVOIR_BYTES);
    const Decoded expected = DecodeAll(alone);
    ASSERT_EQ(expected.frames, 80u);

    ASSERT_EQ(Mp3Open(&mp_, stream.data(), (uint32_t)stream.size(), nullptr), 1);
    Pcm pcm;
    unsigned borrowed = 0;
    for (;;) {
        int16_t frame[2304];
        uint8_t* at = (uint8_t*)frame;
        uint32_t room = sizeof(frame);
        if (Mp3Decode(&mp_, &at, &room) != MP3_DECODE_PCM)
            break;
        borrowed += mp_.mainDataBegin > 0;
        pcm.insert(pcm.end(), frame, frame + 2304);
    }
    EXPECT_GE(borrowed, 30u);
    EXPECT_EQ(pcm, expected.pcm);
}

TEST_F(Mp3Stream, OpeningAgainStartsOverWithSilentHistory) {
    Bytes data;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const Bytes frame = WriteFrame(Frame(seed));
        data.insert(data.end(), frame.begin(), frame.end());
    }
    const Decoded fresh = DecodeAll(data);
    ASSERT_EQ(fresh.frames, 6u);
    DecodeAll(data, &mp_, 4);  // into the middle
    EXPECT_EQ(DecodeAll(data, &mp_).pcm, fresh.pcm);
}

#if defined(__i386__)
namespace {

struct SkewedJob {
    const Bytes* stream;
    Decoded decoded;
};

DWORD WINAPI DecodeJob(void* param) {
    SkewedJob* job = (SkewedJob*)param;
    job->decoded = DecodeAll(*job->stream);
    return 0;
}

}  // namespace

// The decode thread may be entered on a stack aligned to 4 bytes only: the
// kernels' SSE data on the stack stays aligned from any entry.
TEST_F(Mp3Stream, DecodingFromAStackAlignedTo4Bytes) {
    Bytes stream;
    for (uint32_t n = 1; n <= 4; ++n) {
        FrameSpec f = Frame(n);
        for (int gr = 0; gr < 2; ++gr) {
            for (int ch = 0; ch < 2; ++ch) {
                GranuleSpec& g = f.granule[gr][ch];
                g.windowSwitching = n > 1;
                g.blockType = n > 1 ? 2 : 0;
                g.mixedBlock = n == 3;
            }
        }
        const Bytes frame = WriteFrame(f);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    const Decoded expected = DecodeAll(stream);
    ASSERT_EQ(expected.frames, 4u);
    for (unsigned skew : {0u, 4u, 8u, 12u}) {
        SkewedJob job = {&stream, {}};
        CallSkewed(DecodeJob, &job, skew);
        EXPECT_EQ(job.decoded.pcm, expected.pcm) << skew;
    }
}
#endif
