// Streams no encoder at hand writes, written here field by field and judged
// by this host's reference decoders: intensity stereo of MPEG-1 and of the
// lower rates in long, short and mixed blocks, and mixed blocks (whose long
// part is alias-reduced: without it, MPEG-1's came out 358 steps off, at
// 21 dB; at the lower rates their long part ends at line 36).
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/sound/mp3/tests/mp3corpus.h"
#include "engine/sound/mp3/tests/mp3writer.h"

using namespace mp3test;

namespace {

// `width` lines (a multiple of 4) from `from` on, zero below it, half of them set.
std::vector<int> Dense(uint32_t seed, unsigned from, unsigned width) {
    std::vector<int> lines(width, 0);
    for (unsigned i = from; i < width; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const unsigned pick = seed >> 29;
        lines[i] = pick < 2 ? 1 : pick < 4 ? -1 : 0;
    }
    return lines;
}

enum Block { LONG, SHORT, MIXED };

void SetBlock(GranuleSpec* g, Block block) {
    g->windowSwitching = block != LONG;
    g->blockType = block == LONG ? 0 : 2;
    g->mixedBlock = block == MIXED;
}

// Intensity positions as right-channel scale factors, 0-7 (7 is no position
// in MPEG-1, and the limit of a 3-bit field at the lower rates).
unsigned Position(unsigned n, unsigned band, unsigned window) {
    return (n * 3 + band + 5 * window) % 8;
}

// Where the right channel's lines end: the intensity region begins above.
unsigned RightWidth(unsigned n) {
    const unsigned widths[6] = {0, 8, 36, 100, 200, 4};
    return widths[n % 6];
}

// MPEG-1 at 44.1 kHz, 320 kbit/s, joint stereo with intensity stereo (and mid/side with extension 3).
Bytes IntensityMpeg1(Block block, int extension) {
    Bytes stream;
    for (unsigned n = 0; n < 24; ++n) {
        FrameSpec f;
        f.mode = 1;
        f.modeExtension = extension;
        for (int gr = 0; gr < 2; ++gr) {
            GranuleSpec& left = f.granule[gr][0];
            GranuleSpec& right = f.granule[gr][1];
            SetBlock(&left, block);
            SetBlock(&right, block);
            left.globalGain = right.globalGain = 180;
            left.lines = Dense(n * 8 + (unsigned)gr, 0, 400);
            right.lines = Dense(n * 8 + 4 + (unsigned)gr, 0, RightWidth(n + (unsigned)gr));
            // slen1 4 bits, slen2 3 bits.
            right.scalefacCompress = 15;
            if (block == LONG) {
                for (unsigned b = 0; b < 21; ++b)
                    right.scalefactors.push_back({b < 11 ? 4u : 3u, Position(n, b, 0)});
            } else {
                // A mixed block: long bands 0-7, then short bands from 3.
                if (block == MIXED)
                    for (unsigned b = 0; b < 8; ++b)
                        right.scalefactors.push_back({4u, Position(n, b, 0)});
                for (unsigned b = block == MIXED ? 3 : 0; b < 12; ++b)
                    for (unsigned w = 0; w < 3; ++w)
                        right.scalefactors.push_back({b < 6 ? 4u : 3u, Position(n, b, w)});
            }
        }
        const Bytes frame = WriteFrame(f);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// The lower rates: 24 kHz at 160 kbit/s; the right channel's scale factors
// carry 3-bit positions (slen case 3), the intensity scale alternates.
Bytes IntensityLsf(Block block, int extension) {
    Bytes stream;
    for (unsigned n = 0; n < 24; ++n) {
        FrameSpec f;
        f.id = 0;
        f.sampleRateIndex = 1;
        f.mode = 1;
        f.modeExtension = extension;
        GranuleSpec& left = f.granule[0][0];
        GranuleSpec& right = f.granule[0][1];
        SetBlock(&left, block);
        SetBlock(&right, block);
        left.globalGain = right.globalGain = 180;
        left.lines = Dense(n * 8, 0, 400);
        right.lines = Dense(n * 8 + 4, 0, RightWidth(n));
        // scalefac_compress / 2 = 129: slen 3, 3, 3, 0; its low bit is the intensity scale.
        right.scalefacCompress = 2 * 129 + (int)(n & 1);
        // Long: 21 bands. Short: 12 bands of 3 windows. Mixed: long bands 0-5, then short bands from 3.
        const unsigned fields = block == LONG ? 21 : block == SHORT ? 36 : 33;
        const unsigned longFields = block == LONG ? 21 : block == SHORT ? 0 : 6;
        const unsigned firstShort = block == SHORT ? 0 : 3;
        for (unsigned i = 0; i < fields; ++i) {
            const unsigned j = i - longFields;
            right.scalefactors.push_back(
                {3u, i < longFields ? Position(n, i, 0) : Position(n, firstShort + j / 3, j % 3)});
        }
        const Bytes frame = WriteFrame(f);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// Mixed blocks in plain stereo: lines from `from` on (36: the short part
// alone). At the lower rates (24 kHz) with scale factors and subblock gains:
// their long part ends at line 36, inside long band 7.
Bytes Mixed(unsigned from, bool lsf = false) {
    Bytes stream;
    for (unsigned n = 0; n < 24; ++n) {
        FrameSpec f;
        if (lsf) {
            f.id = 0;
            f.sampleRateIndex = 1;
        }
        for (int gr = 0; gr < (lsf ? 1 : 2); ++gr) {
            for (int ch = 0; ch < 2; ++ch) {
                GranuleSpec& g = f.granule[gr][ch];
                SetBlock(&g, MIXED);
                g.globalGain = 180;
                g.lines = Dense(n * 8 + (unsigned)(gr * 2 + ch), from, 400);
                if (lsf) {
                    // slen 2, 2, 2, 2: 6 long bands, then 27 short band-windows.
                    g.scalefacCompress = 202;
                    for (unsigned i = 0; i < 33; ++i)
                        g.scalefactors.push_back({2u, (n + i * 5 + (unsigned)ch) % 4});
                    for (int w = 0; w < 3; ++w)
                        g.subblockGain[w] = w;
                }
            }
        }
        const Bytes frame = WriteFrame(f);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

}  // namespace

TEST(Mp3Judged, IntensityStereoAndMixedBlocksAgainstTheReferences) {
    const Corpus* corpus = Corpus::Get();
    if (!corpus)
        GTEST_SKIP() << "no lame, mpg123 or sox on this host";
    const struct {
        const char* name;
        Bytes stream;
        bool mpg123Judges = true;
    } cases[] = {
        {"MPEG-1 intensity, long blocks", IntensityMpeg1(LONG, 1)},
        {"MPEG-1 intensity and mid/side, long blocks", IntensityMpeg1(LONG, 3)},
        {"MPEG-1 intensity, short blocks", IntensityMpeg1(SHORT, 1)},
        {"24 kHz intensity, long blocks", IntensityLsf(LONG, 1)},
        {"24 kHz intensity and mid/side, long blocks", IntensityLsf(LONG, 3)},
        {"24 kHz intensity, short blocks", IntensityLsf(SHORT, 1)},
        {"mixed blocks, short part only", Mixed(36)},
        {"mixed blocks, long part too", Mixed(0)},
        {"24 kHz mixed blocks, scale factors", Mixed(0, true)},
        {"MPEG-1 intensity, mixed blocks", IntensityMpeg1(MIXED, 1)},
        // Here the references part: mpg123 comes out thousands of steps (7 dB)
        // from sox, whose library agrees with us within one step.
        {"24 kHz intensity, mixed blocks", IntensityLsf(MIXED, 1), false},
    };
    std::vector<Bytes> streams;
    for (const auto& c : cases)
        streams.push_back(c.stream);
    const std::vector<Corpus::Judged> judged = corpus->Judge(streams);
    ASSERT_EQ(judged.size(), streams.size());
    for (size_t i = 0; i < streams.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Decoded ours = DecodeAll(streams[i]);
        ASSERT_EQ(ours.frames, 24u);
        const Comparison mpg123 = Compare(ours.pcm, judged[i].mpg123);
        const Comparison sox = Compare(ours.pcm, judged[i].sox);
        EXPECT_EQ(mpg123.lengthDiff, 0u);
        EXPECT_GT(sox.samples, 0u);
        if (cases[i].mpg123Judges) {
            EXPECT_LE(mpg123.maxDiff, 1);
        }
        EXPECT_LE(sox.maxDiff, 1);
        printf("%-50s mpg123: max diff %5d, SER %5.1f dB | sox: max diff %5d, SER %5.1f dB\n", cases[i].name,
               mpg123.maxDiff, mpg123.serDb, sox.maxDiff, sox.serDb);
    }
}
