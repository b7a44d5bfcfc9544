/*
 * Builds WAV files in memory, or loads them from fixture files, and checks how the codec opens,
 * reads and seeks in them. Most tests go through Open, which puts a new file under codec_, then
 * look at format() and collect the sound with ReadAll, which fails the test if reading never ends.
 * Damaged input is held to a narrow set of results. Tests that use the guarded pool hold the guard
 * in an inner scope, close the codec inside it and call Restore after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "external/src/tonal/src/tests/codec_fixture.h"
#include "external/src/tonal/src/tests/sound_fixture.h"
#include "external/src/tonal/src/tests/unmeasured_file.h"
#include "external/src/tonal/src/tests/wav_bytes.h"
#include "external/src/tonal/src/tonal_codec_wav.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "testpaths.h"

using namespace tonal;
using soundtest::GuardedPool;
using namespace wavbytes;

#define TONAL_SOURCE "wav_test"

namespace {

class WavCodecTest : public CodecFixture {
protected:
    // Tests call this many times in a row without closing in between; codec_ then stands for the
    // newest file.
    TonalResult Open(const Bytes& bytes) {
        MakeGuarded(CodecWavGetDescription(), bytes);
        return OpenCodec(0, nullptr);
    }

    // Meaningful only after an open that returned RESULT_OK. Take the reference afresh after each
    // Open instead of keeping it.
    const CodecWaveFormat& format() { return *codec_->state.waveFormat; }

    // Reads to the end of the data; the number of calls is bounded.
    Bytes ReadAll(uint32_t piece = 100) {
        // `piece` must not exceed the 4096 bytes of the buffer below, as it is passed on
        // unchecked. Small pieces make the codec carry its position over many calls.
        Bytes out;
        for (int calls = 0; calls < 100000; ++calls) {
            uint8_t buffer[4096];
            uint32_t got = 0;
            TonalResult result = CodecRead(codec_, buffer, piece, &got);
            out.insert(out.end(), buffer, buffer + got);
            if (result != RESULT_OK || got == 0)
                return out;
        }
        ADD_FAILURE() << "reading never ended";
        return out;
    }

};

}  // namespace

TEST_F(WavCodecTest, DirectFormatsOpenWithTheirLengths) {
    // Each row is 100 frames long: 600 bytes of 24-bit stereo are 600 / (2 * 3), and 2400 bytes of
    // six-channel float are 2400 / (6 * 4).
    struct Case {
        Bytes fmt;
        uint32_t dataBytes;
        int32_t format, channels;
        uint32_t lengthPcm, mask;
    } cases[] = {
        {Fmt(1, 1, 22050, 8), 100, SOUND_FORMAT_PCM8, 1, 100, 0},
        {Fmt(1, 2, 44100, 16), 400, SOUND_FORMAT_PCM16, 2, 100, 0},
        {Fmt(1, 2, 44100, 24), 600, SOUND_FORMAT_PCM24, 2, 100, 0},
        {Fmt(1, 1, 44100, 32), 400, SOUND_FORMAT_PCM32, 1, 100, 0},
        {Fmt(3, 2, 48000, 32), 800, SOUND_FORMAT_PCMFLOAT, 2, 100, 0},
        {Extensible(2, 24, 1, 3), 600, SOUND_FORMAT_PCM24, 2, 100, 3},
        {Extensible(6, 32, 3, 0x3F), 2400, SOUND_FORMAT_PCMFLOAT, 6, 100, 0x3F},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Open(Riff({c.fmt, Chunk("data", Bytes(c.dataBytes, 0x80))})), RESULT_OK) << c.format;
        EXPECT_EQ(codec_->type, CODEC_TYPE_WAV);
        EXPECT_EQ(format().format, c.format);
        EXPECT_EQ(format().channels, c.channels);
        EXPECT_EQ(format().lengthBytes, c.dataBytes);
        EXPECT_EQ(format().lengthPcm, c.lengthPcm);
        EXPECT_EQ(format().channelMask, c.mask);
        // 12 bytes of RIFF header, the whole format chunk, then the 8 bytes of the data chunk's
        // tag and size.
        EXPECT_EQ(codec_->dataOffset, 12u + c.fmt.size() + 8u);
        // 8-bit samples are stored unsigned but read signed, so the bytes in the file cannot be
        // handed out as they lie.
        EXPECT_EQ(codec_->description.canPlayInPlace(&codec_->state),
                  c.format == SOUND_FORMAT_PCM8 ? RESULT_MEMORY_CANT_POINT : RESULT_OK);
    }
}

TEST_F(WavCodecTest, UnusableFormatsAreRefused) {
    Bytes data = Chunk("data", Bytes(64, 0));
    // The entries pair a tag with a bit depth it does not go with, name a format that is not
    // taken, leave out a chunk, or give 8 bytes of format where the common fields need 16.
    const Bytes refused[] = {
        Riff({Fmt(1, 1, 8000, 12), data}),
        Riff({Fmt(3, 1, 8000, 16), data}),
        Riff({Fmt(80, 1, 8000, 16), data}),
        Riff({Fmt(85, 1, 8000, 16), data}),
        Riff({Extensible(2, 16, 2, 3), data}),
        Riff({Extensible(2, 16, 3, 3), data}),
        Riff({Fmt(1, 0, 8000, 16), data}),  // no channels: every length would divide by zero
        Riff({data}),
        Riff({Fmt(1, 1, 8000, 16)}),
        Riff({Chunk("fmt ", Bytes(8, 1)), data}),
    };
    for (size_t i = 0; i < std::size(refused); ++i)
        EXPECT_EQ(Open(refused[i]), RESULT_FORMAT) << i;
    Bytes notRiff = Riff({Fmt(1, 1, 8000, 16), data});
    // Byte 8 starts the form type and byte 0 the RIFF tag, so the second open sees both damaged.
    notRiff[8] = 'X';
    EXPECT_EQ(Open(notRiff), RESULT_FORMAT);
    notRiff[0] = 'X';
    EXPECT_EQ(Open(notRiff), RESULT_FORMAT);
}

TEST_F(WavCodecTest, SixteenBitReadsBackAndStopsAtTheDataEnd) {
    Bytes samples = Ramp16(300);
    // The junk bytes behind the data would show up in the comparison if reading ran on to the end
    // of the file.
    ASSERT_EQ(Open(Riff({Fmt(1, 2, 44100, 16), Chunk("data", samples), Chunk("junk", Bytes(40, 0xEE))})),
              RESULT_OK);
    EXPECT_EQ(ReadAll(), samples);

    // A frame is two channels of two bytes, so frame 100 starts at byte 400 of the 600. The seek
    // also has to work after the end was reached.
    EXPECT_EQ(CodecSetPosition(codec_, 0, 100, TIMEUNIT_PCM), RESULT_OK);
    Bytes tail = ReadAll();
    EXPECT_EQ(tail, Bytes(samples.begin() + 400, samples.end()));
}

TEST_F(WavCodecTest, EightBitDataReadsSigned) {
    // WAV keeps 8-bit sound unsigned around 0x80, and flipping the top bit makes it signed: 0x80
    // becomes 0, 0x00 becomes 0x80 (-128) and 0xFF becomes 0x7F (127).
    ASSERT_EQ(Open(Riff({Fmt(1, 1, 8000, 8), Chunk("data", {0x80, 0x00, 0xFF, 0x81})})), RESULT_OK);
    EXPECT_EQ(ReadAll(), (Bytes{0x00, 0x80, 0x7F, 0x01}));
}

TEST_F(WavCodecTest, OddChunksArePaddedAndListsAndLoopsAreRead) {
    // A sampler chunk is a 36-byte header, with the loop count at byte 28, and 24 bytes for each
    // loop. A loop's start and end lie 8 and 12 bytes into its record, hence 44 and 48, lowest
    // byte first: 0xE8 + 0x03 * 256 = 1000.
    Bytes smpl(60, 0);
    smpl[28] = 1;                      // one loop
    smpl[44] = 0xE8, smpl[45] = 0x03;  // 1000
    smpl[48] = 0x88, smpl[49] = 0x13;  // 5000
    Bytes cue;
    Put32(cue, 1);
    Bytes record(24, 0);
    record[0] = 7;
    record[20] = 42;
    cue.insert(cue.end(), record.begin(), record.end());
    Bytes label;
    // The label names its cue point by id, so this 7 has to match record[0].
    Put32(label, 7);
    for (char ch : std::string("intro"))
        label.push_back(uint8_t(ch));
    label.push_back(0);
    Bytes list = {'a', 'd', 't', 'l'};
    Bytes labl = Chunk("labl", label);
    list.insert(list.end(), labl.begin(), labl.end());
    // The first chunk has a 3-byte body, so the format is found only if the walk steps over the
    // pad byte that keeps chunks on even offsets.
    ASSERT_EQ(Open(Riff({Chunk("odd!", {1, 2, 3}), Fmt(1, 1, 8000, 16), Chunk("cue ", cue), Chunk("LIST", list),
                         Chunk("smpl", smpl), Chunk("data", Ramp16(8000))})),
              RESULT_OK);
    EXPECT_EQ(format().loopStart, 1000);
    EXPECT_EQ(format().loopEnd, 5000);
    EXPECT_EQ(format().mode, 2u);

    // The loop record still holds 1000 and 5000, but with a count of 0 it must not be taken.
    smpl[28] = 0;
    ASSERT_EQ(Open(Riff({Fmt(1, 1, 8000, 16), Chunk("smpl", smpl), Chunk("data", Ramp16(10))})), RESULT_OK);
    EXPECT_EQ(format().loopEnd, 0);
    EXPECT_EQ(format().mode, 0u);
}

TEST_F(WavCodecTest, HostileSizesAndCountsEndCleanly) {
    Bytes fmt = Fmt(1, 1, 8000, 16);
    Bytes data = Chunk("data", Ramp16(4));
    // A size of 4 GiB - 8 made a 32-bit step of 0: the walk stood still.
    EXPECT_EQ(Open(Riff({fmt, Chunk("junk", {}, 0xFFFFFFF8u), data})), RESULT_FORMAT);
    // With the format and data already found, a broken chunk behind them does not cost the file
    // its sound.
    EXPECT_EQ(Open(Riff({fmt, data, Chunk("junk", {}, 0xFFFFFFF8u)})), RESULT_OK);
    EXPECT_EQ(Open(Riff({fmt, data, Chunk("junk", {}, 0xFFFFFFFFu)})), RESULT_OK);
    EXPECT_EQ(Open(Riff({Chunk("fmt ", {}, 0xFFFFFFF0u), data})), RESULT_FORMAT);
    // A list with an impossible size differs from a junk chunk: the format and data behind it must
    // still be found.
    EXPECT_EQ(Open(Riff({Chunk("LIST", {'a', 'd', 't', 'l'}, 0xFFFFFFFFu), fmt, data})), RESULT_OK);

    Bytes cue;
    Put32(cue, 0x7FFFFFFF);  // far more records than the chunk holds
    EXPECT_EQ(Open(Riff({fmt, Chunk("cue ", cue), data})), RESULT_FORMAT);
    Bytes cueLies = cue;
    // Now two whole records follow the 4-byte count and the chunk claims nearly 2 GiB, yet even
    // that is too small for 0x7FFFFFFF records of 24 bytes.
    cueLies.resize(4 + 48);
    EXPECT_EQ(Open(Riff({fmt, Chunk("cue ", cueLies, 0x7FFFFFF0u), data})), RESULT_FORMAT);

    // A data size past the end of the file is cut to what there is.
    for (uint32_t claimed : {1000u, 0x7FFFFF00u, 0xFFFFFFFFu}) {
        ASSERT_EQ(Open(Riff({fmt, Chunk("data", Ramp16(4), claimed)})), RESULT_OK) << claimed;
        EXPECT_EQ(format().lengthBytes, 8u) << claimed;
        EXPECT_EQ(format().lengthPcm, 4u) << claimed;
        EXPECT_EQ(ReadAll(), Ramp16(4)) << claimed;
    }
}

// Cue counts whose array of records wraps 32 bits (in one build or the
// other) in a file of unknown length, where only the chunk bounds them.
TEST_F(WavCodecTest, ACueCountWhoseArrayWouldWrapIsRefused) {
    // The last count is the largest whose 24-byte records fit 32 bits: 178956970 * 24 =
    // 4294967280. With the 4 bytes of the count that makes 4294967284, so the chunk size below
    // does not wrap for any of the three.
    for (uint32_t count : {15790321u, 16025998u, 0xFFFFFFFFu / 24}) {
        SCOPED_TRACE(count);
        Bytes cue;
        Put32(cue, count);
        // The declared size agrees with the count, so comparing the two finds nothing wrong; the
        // refusal has to come from making room for the array.
        const Bytes head = Riff({Fmt(1, 1, 8000, 16), Chunk("cue ", cue, 4 + count * 24)});
        unmeasured::File::Serve(head, true);
        {
            soundtest::GuardedPool guard;
            void* memory = TonalMemAllocClear(sizeof(UserFile), TONAL_SOURCE, __LINE__, 0);
            auto* file = new (memory) UserFile(unmeasured::File::Routines());
            Make(CodecWavGetDescription(), file, "endless", 0);
            // With a known length the count could be refused against the end of the file instead,
            // which is not the case under test.
            EXPECT_EQ(file->length, FILE_NO_LENGTH);
            EXPECT_EQ(OpenCodec(0, nullptr), RESULT_MEMORY);
            // Closed while the guard still stands, because the codec and its file were made under
            // it; Restore follows once the guard is gone.
            Close();
        }
        GuardedPool::Restore();
    }
}

TEST_F(WavCodecTest, EveryTruncationOpensOrIsRefused) {
    Bytes cue;
    Put32(cue, 1);
    cue.resize(28, 0);
    Bytes smpl(60, 0);
    smpl[28] = 1;
    Bytes whole = Riff({Fmt(1, 2, 44100, 16), Chunk("cue ", cue), Chunk("smpl", smpl), Chunk("data", Ramp16(40))});
    for (size_t n = 0; n < whole.size(); ++n) {
        Bytes cut(whole.begin(), whole.begin() + long(n));
        TonalResult result = Open(cut);
        EXPECT_TRUE(result == RESULT_OK || result == RESULT_FORMAT) << n << " " << result;
        if (result == RESULT_OK) {
            // 16-bit PCM comes out as stored, so more than n bytes of sound would mean reading
            // past the cut.
            EXPECT_LE(ReadAll().size(), n);
        }
    }
}

TEST_F(WavCodecTest, ImaAdpcmDecodesThroughTheSystem) {
    Bytes extra;
    // A mono block of 256 bytes is a 4-byte header that holds the first sample, then 252 bytes of
    // two 4-bit samples each: 252 * 2 + 1 = 505.
    Put16(extra, 505);  // samples per block
    Bytes fmtBody;
    Put16(fmtBody, 0x11);
    Put16(fmtBody, 1);
    Put32(fmtBody, 8000);
    // Average bytes a second: 8000 * 256 / 505, rounded down.
    Put32(fmtBody, 4055);
    Put16(fmtBody, 256);
    Put16(fmtBody, 4);
    Put16(fmtBody, 2);
    fmtBody.insert(fmtBody.end(), extra.begin(), extra.end());
    Bytes block(256, 0);  // predictor 0, step index 0, all nibbles 0: silence
    TonalResult result = Open(Riff({Chunk("fmt ", fmtBody), Chunk("data", block)}));
    // The header is consistent, so a refusal is taken to mean that the system has no converter,
    // and the test is skipped.
    if (result == RESULT_FORMAT)
        GTEST_SKIP() << "no IMA ADPCM converter on this system";
    ASSERT_EQ(result, RESULT_OK);
    EXPECT_EQ(format().format, SOUND_FORMAT_PCM16);
    EXPECT_EQ(format().channels, 1);
    EXPECT_EQ(codec_->description.canPlayInPlace(&codec_->state), RESULT_MEMORY_CANT_POINT);
    EXPECT_EQ(ReadAll(4096), Bytes(505 * 2, 0));
}

namespace {

// A compressed format's "fmt " chunk: the common fields, then the extra
// bytes as given (their count first).
Bytes CompressedFmt(uint16_t tag, uint16_t channels, uint16_t blockAlign, uint16_t bits, const Bytes& extra) {
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, 8000);
    Put32(b, 4000);
    Put16(b, blockAlign);
    Put16(b, bits);
    // The size comes from the bytes really given, so a case damages the fields inside them and not
    // this count.
    Put16(b, uint16_t(extra.size()));
    b.insert(b.end(), extra.begin(), extra.end());
    return Chunk("fmt ", b);
}

Bytes PerBlock(uint16_t samples) {
    Bytes b;
    Put16(b, samples);
    return b;
}

// Samples per block and the seven standard coefficient pairs (`count` of them said).
Bytes MsAdpcmExtra(uint16_t samples, uint16_t count = 7, size_t given = 7) {
    static const int16_t kPairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    Bytes b = PerBlock(samples);
    Put16(b, count);
    // `count` is only written down, while `given` decides how many pairs follow, so a header can
    // claim more than it holds. The bound of 7 keeps the index inside the table.
    for (size_t i = 0; i < given && i < 7; ++i) {
        Put16(b, uint16_t(kPairs[i][0]));
        Put16(b, uint16_t(kPairs[i][1]));
    }
    return b;
}

}  // namespace

// The system's decoders divide by these headers' fields and decode as many
// samples as they claim from one block: a damaged header never reaches them.
// The codec's buffers end at inaccessible pages, so a decoder that ran past
// one would stop the program.
TEST_F(WavCodecTest, DamagedCompressedHeadersAreRefusedBeforeTheSystemSeesThem) {
    // Many rows keep the other fields consistent, so that one is at fault. Stereo MS ADPCM spends
    // 14 of 512 bytes on headers that hold two samples a channel: 498 + 2 = 500, so 501 is one too
    // many. An IMA block of 258 bytes would hold 254 * 2 + 1 = 509, which leaves only the size,
    // not whole 4-byte words, to refuse.
    struct Case {
        const char* what;
        Bytes fmt;
    } cases[] = {
        {"IMA, block align 0", CompressedFmt(0x11, 1, 0, 4, PerBlock(505))},
        {"IMA, no samples per block", CompressedFmt(0x11, 1, 256, 4, PerBlock(0))},
        {"IMA stereo, 8441 samples in 512 bytes", CompressedFmt(0x11, 2, 512, 4, PerBlock(8441))},
        {"IMA, one sample more than the block holds", CompressedFmt(0x11, 1, 256, 4, PerBlock(506))},
        {"IMA, block not whole words", CompressedFmt(0x11, 1, 258, 4, PerBlock(509))},
        {"IMA, block shorter than its headers", CompressedFmt(0x11, 2, 4, 4, PerBlock(1))},
        {"IMA, 8 bits", CompressedFmt(0x11, 1, 256, 8, PerBlock(253))},
        {"IMA, no channels", CompressedFmt(0x11, 0, 256, 4, PerBlock(505))},
        {"IMA, three channels", CompressedFmt(0x11, 3, 264, 4, PerBlock(33))},
        {"IMA, samples per block missing", CompressedFmt(0x11, 1, 256, 4, {})},
        {"MS ADPCM, block align 0", CompressedFmt(0x02, 2, 0, 4, MsAdpcmExtra(500))},
        {"MS ADPCM, no samples per block", CompressedFmt(0x02, 2, 512, 4, MsAdpcmExtra(0))},
        {"MS ADPCM, one sample more than the block holds", CompressedFmt(0x02, 2, 512, 4, MsAdpcmExtra(501))},
        {"MS ADPCM, block shorter than its headers", CompressedFmt(0x02, 2, 13, 4, MsAdpcmExtra(2))},
        {"MS ADPCM, fewer than seven coefficients", CompressedFmt(0x02, 1, 256, 4, MsAdpcmExtra(500, 6, 6))},
        {"MS ADPCM, coefficients cut off", CompressedFmt(0x02, 1, 256, 4, MsAdpcmExtra(500, 7, 3))},
        {"MS ADPCM, more coefficients said than given", CompressedFmt(0x02, 1, 256, 4, MsAdpcmExtra(500, 200))},
        {"a-law, block of two bytes for one channel", CompressedFmt(0x06, 1, 2, 8, {})},
        {"mu-law, 16 bits", CompressedFmt(0x07, 1, 1, 16, {})},
        {"GSM 6.10, block align 64", CompressedFmt(0x31, 1, 64, 0, PerBlock(320))},
        {"GSM 6.10, stereo", CompressedFmt(0x31, 2, 65, 0, PerBlock(320))},
        {"unknown format, block align 0", CompressedFmt(0x1234, 1, 0, 4, {})},
        {"unknown format, no rate", [] {
             // The chunk header, tag and channels take 8 + 2 + 2 bytes, so the rate starts at byte
             // 12.
             Bytes fmt = CompressedFmt(0x1234, 1, 16, 4, {});
             std::fill(fmt.begin() + 12, fmt.begin() + 16, 0);
             return fmt;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            GuardedPool guard;
            const TonalResult result = Open(Riff({c.fmt, Chunk("data", Bytes(1024, 0x5A))}));
            EXPECT_EQ(result, RESULT_FORMAT);
            // If a header is accepted after all, reading drives the decoder, so an overrun shows
            // as well.
            if (result == RESULT_OK)
                ReadAll(4096);
            Close();
        }
        GuardedPool::Restore();
    }
}

namespace {

// The fixtures beside this file (made by wav/make-files.sh).
Bytes Fixture(const std::string& name) {
    // No separator is put between the two, so the directory macro has to end in one.
    const std::string path = TONAL_TEST_WAV_DIR + name;
    Bytes bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    // A missing file and an empty one look the same here. The failure names the path, but the test
    // goes on with no bytes.
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

}  // namespace

TEST_F(WavCodecTest, SoxFilesDecodeToWhatSoxDecodes) {
    // The .raw partner of each file holds the expected output in the form the codec delivers, so
    // that of pcm8 is signed.
    struct Case {
        const char* name;
        int32_t format, channels;
        uint32_t mask;
        int tolerance;  // Wine's MS ADPCM decoder rounds its second channel its own way
    } cases[] = {
        {"pcm8", SOUND_FORMAT_PCM8, 1, 0, 0},      {"pcm16", SOUND_FORMAT_PCM16, 2, 0, 0},
        {"pcm24", SOUND_FORMAT_PCM24, 2, 3, 0},    {"pcm32", SOUND_FORMAT_PCM32, 1, 4, 0},
        {"float", SOUND_FORMAT_PCMFLOAT, 2, 0, 0}, {"ext16", SOUND_FORMAT_PCM16, 4, 0x33, 0},
        {"ima", SOUND_FORMAT_PCM16, 1, 0, 0},      {"msadpcm", SOUND_FORMAT_PCM16, 2, 0, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(Fixture(std::string(c.name) + ".wav")), RESULT_OK);
        EXPECT_EQ(format().format, c.format);
        EXPECT_EQ(format().channels, c.channels);
        EXPECT_EQ(format().frequency, 8000);
        EXPECT_EQ(format().channelMask, c.mask);
        Bytes expected = Fixture(std::string(c.name) + ".raw");
        Bytes got = ReadAll(4096);
        // An ASSERT, because the loop below indexes `expected` by the size of `got`.
        ASSERT_EQ(got.size(), expected.size());
        if (c.tolerance == 0) {
            EXPECT_EQ(got, expected);
            continue;
        }
        for (size_t i = 0; i + 1 < got.size(); i += 2) {
            // Joins two little-endian bytes; the cast brings back the sign, as 0xFF 0xFF is 65535
            // before it and -1 after.
            int ours = int16_t(got[i] | got[i + 1] << 8), theirs = int16_t(expected[i] | expected[i + 1] << 8);
            ASSERT_LE(std::abs(ours - theirs), c.tolerance) << "sample " << i / 2;
        }
    }
}

TEST_F(WavCodecTest, EveryTruncationOfTheSoxFilesOpensOrIsRefused) {
    for (const char* name : {"pcm24.wav", "ext16.wav", "ima.wav", "msadpcm.wav"}) {
        Bytes whole = Fixture(name);
        // Every cut inside the headers, then some inside the samples.
        size_t samples = size_t(std::search(whole.begin(), whole.end(), "data", "data" + 4) - whole.begin()) + 8;
        // Steps of 61 bytes make the cuts land at changing places inside a frame: with 6-byte
        // frames each one moves on by a byte.
        for (size_t n = 0; n < whole.size(); n += n < samples ? 1 : 61) {
            TonalResult result = Open(Bytes(whole.begin(), whole.begin() + long(n)));
            EXPECT_TRUE(result == RESULT_OK || result == RESULT_FORMAT) << name << " " << n << " " << result;
            // The size is not held against n, as ADPCM decodes to more bytes than it takes in the
            // file; a 256-byte IMA block gives 1010.
            if (result == RESULT_OK)
                ReadAll(4096);
        }
    }
}

// Files of every kind the codec reads, mutated with a fixed seed: each
// chunk's size, each 16-bit field of the format and each 32-bit field of the
// other headers set to boundary values, and bytes overwritten at random. Each
// opens or is refused; one that opens reads to its end, seeks and reads
// again, within the guarded pool.
TEST_F(WavCodecTest, MutatedFilesOpenOrAreRefusedAndReadToTheirEnd) {
    // 80 samples over two channels are 40 frames, the count that the fact chunk gives.
    const Bytes labelled =
        Riff({Fmt(1, 2, 8000, 16), Cue({{1, 3}, {2, 9}}), Labels({{1, "start"}, {2, "later"}}), Smpl(1, 2, 30),
              Chunk("fact", {40, 0, 0, 0}), Chunk("data", Ramp16(80))});
    const std::vector<std::pair<std::string, Bytes>> files = [&] {
        std::vector<std::pair<std::string, Bytes>> all = {{"labelled", labelled}};
        for (const char* name : {"pcm8", "pcm24", "float", "ext16", "ima", "msadpcm"})
            all.push_back({name, Fixture(std::string(name) + ".wav")});
        return all;
    }();
    std::vector<std::pair<std::string, Bytes>> variants;
    // Writes the low `bytes` bytes of `value`, lowest first, into a copy of the file. `at + bytes`
    // must lie within the file, which the callers below see to.
    auto put = [&](const std::string& name, const Bytes& whole, size_t at, unsigned bytes, uint32_t value) {
        Bytes file = whole;
        for (unsigned k = 0; k < bytes; ++k)
            file[at + k] = uint8_t(value >> (8 * k));
        variants.push_back({name + " at " + std::to_string(at) + " = " + std::to_string(value), file});
    };
    // The draws use % and not a library distribution, whose results may differ between systems.
    // All files share this generator, so adding a file or changing a count alters the random
    // variants that come after it.
    std::mt19937 rng(2526);
    for (const auto& [name, whole] : files) {
        for (uint32_t value : {0u, 1u, 0xffffffffu})
            put(name, whole, 4, 4, value);
        // How far random damage may reach: the whole file, unless the walk finds the data chunk
        // and stops it at the samples.
        size_t headers = whole.size();
        for (size_t at = 12; at + 8 <= whole.size();) {
            // The top byte is made unsigned first, as 0x80 or more shifted by 24 does not fit an
            // int.
            const uint32_t size = whole[at + 4] | whole[at + 5] << 8 | whole[at + 6] << 16 | uint32_t(whole[at + 7]) << 24;
            for (uint32_t value : {0u, 1u, 0x7fffffffu, 0xffffffffu, uint32_t(whole.size())})
                put(name, whole, at + 4, 4, value);
            const size_t body = at + 8, end = std::min<size_t>(body + size, whole.size());
            if (std::memcmp(&whole[at], "data", 4) == 0) {
                headers = body;
                break;
            }
            // The format's fields up to the count of the coefficient pairs; not the pairs.
            const bool fmt = std::memcmp(&whole[at], "fmt ", 4) == 0;
            // 16 bytes of common fields, then 2 each for the extra size, the samples per block and
            // the pair count, make 22.
            const size_t fields = fmt ? std::min<size_t>(end, body + 22) : end;
            for (size_t field = body; field + (fmt ? 2 : 4) <= fields; field += fmt ? 2 : 4) {
                // For a 16-bit field only the low half is written, so 0xffffffff becomes 0xffff.
                for (uint32_t value : {0u, 1u, 0xffffffffu})
                    put(name, whole, field, fmt ? 2 : 4, value);
            }
            at = body + size + (size & 1);
        }
        // The system's decoders are slow to open: fewer of theirs.
        const bool system = name == "ima" || name == "msadpcm";
        for (unsigned n = 0; n < (system ? 5u : 20u); ++n) {
            Bytes file = whole;
            for (unsigned k = 1 + rng() % 4; k--;) {
                const size_t at = rng() % headers;
                file[at] = uint8_t(rng());
            }
            variants.push_back({name + " random " + std::to_string(n), file});
        }
    }
    for (const auto& [why, file] : variants) {
        SCOPED_TRACE(why);
        {
            GuardedPool guard;
            const TonalResult result = Open(file);
            // Out of memory is accepted too, because a damaged count may ask for more than can be
            // given.
            EXPECT_TRUE(result == RESULT_OK || result == RESULT_FORMAT || result == RESULT_MEMORY) << result;
            if (result == RESULT_OK) {
                ReadAll(4096);
                // The seek results are ignored, since a damaged file may be too short for the
                // target; the reads must still end.
                CodecSetPosition(codec_, 0, 7, TIMEUNIT_PCM);
                ReadAll(4096);
                // At the undamaged rate of 8000 this is frame 24. The 1000-byte pieces after it
                // are no whole number of pcm24's 6-byte frames.
                CodecSetPosition(codec_, 0, 3, TIMEUNIT_MS);
                ReadAll(1000);
            }
            Close();
        }
        GuardedPool::Restore();
    }
}
