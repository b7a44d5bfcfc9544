// The decoder against this host's reference decoders (mpg123, and sox over
// its MP3 library), stream by stream: per stream the largest difference and
// the signal-to-error ratio are printed as a table.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/tests/mp3corpus.h"

using namespace mp3test;

TEST(Mp3Corpus, EveryStreamWithinOneStepOfTheReferences) {
    const Corpus* corpus = Corpus::Get();
    if (!corpus)
        GTEST_SKIP() << "no lame, mpg123 or sox on this host";
    printf("%-18s %6s %6s %5s %5s | %-29s | %-29s\n", "stream", "bytes", "frames", "short", "nopcm",
           "mpg123: max diff, SER", "sox: max diff, SER");
    unsigned shortGranules = 0;
    for (unsigned i = 0; i < CORPUS_COUNT; ++i) {
        const CorpusEntry& e = CORPUS[i];
        SCOPED_TRACE(e.name);
        const Bytes stream = corpus->Stream(e.name);
        ASSERT_FALSE(stream.empty());
        const Decoded ours = DecodeAll(stream);
        if (e.flags & CORPUS_OPEN_FAILS) {
            // The tag in front is longer than the frame search looks.
            EXPECT_FALSE(ours.opened);
            printf("%-18s %6zu not opened: a tag of more than 4096 bytes in front\n", e.name, stream.size());
            continue;
        }
        ASSERT_TRUE(ours.opened);
        EXPECT_EQ(ours.sampleRate, e.rate);
        EXPECT_EQ(ours.channels, e.channels);
        EXPECT_EQ(ours.framesNoPcm, 0u);
        shortGranules += ours.shortGranules;

        // The encoder's information frame decodes as a frame of silence, which mpg123 leaves out.
        const long infoFrame = e.flags & CORPUS_INFO_FRAME ? -(long)(1152 * e.channels) : 0;
        for (long s = 0; s < -infoFrame && s < (long)ours.pcm.size(); ++s)
            ASSERT_EQ(ours.pcm[(size_t)s], 0) << s;
        const Comparison mpg123 = Compare(ours.pcm, corpus->Mpg123(e.name), infoFrame);
        EXPECT_EQ(mpg123.lengthDiff, 0u);
        EXPECT_LE(mpg123.maxDiff, 1);
        // sox's library leaves out the last frame or two.
        const Comparison sox = Compare(ours.pcm, corpus->Sox(e.name));
        EXPECT_GT(sox.samples, 0u);
        EXPECT_LE(sox.maxDiff, 1);
        // The plain kernels give the same samples as the chosen ones.
        EXPECT_EQ(KernelsMaxDiff(stream, Mp3CpuFeatures()), 0);
        printf("%-18s %6zu %6u %5u %5u | %4d %21.1f dB | %4d %21.1f dB\n", e.name, stream.size(), ours.frames,
               ours.shortGranules, ours.framesNoPcm, mpg123.maxDiff, mpg123.serDb, sox.maxDiff, sox.serDb);
    }
    // The encoder switched to short blocks at the noise bursts of the inputs.
    EXPECT_GT(shortGranules, 0u);
}
