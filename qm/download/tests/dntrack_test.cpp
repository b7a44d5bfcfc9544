// The progress tracker's arithmetic: values, caps, the rate and the phases.
#include <gtest/gtest.h>

#include "qm/download/dntrack.h"

namespace {

FileCliProgress Progress(unsigned downloadIndex, unsigned bloatIndex, unsigned total, unsigned totalBytes,
                         unsigned fileBytes = 0, unsigned fileCompressed = 0) {
    FileCliProgress p = {};
    p.downloadIndex = downloadIndex;
    p.bloatIndex = bloatIndex;
    p.totalFileCount = total;
    p.totalBytes = totalBytes;
    p.fileBytes = fileBytes;
    p.fileCompressedBytes = fileCompressed;
    return p;
}

TEST(DnTrack, NothingToDownloadIsCompleteAtOnce) {
    DnTracker track;
    const FileCliProgress baseline = Progress(5, 5, 5, 1000);
    DnTrackReset(&track, 0, baseline, 0);
    EXPECT_EQ(DnTrackAdvance(&track, baseline, 10), DN_TRACK_MAX);
    // And stays there.
    EXPECT_EQ(DnTrackAdvance(&track, Progress(5, 5, 9, 1000), 20), DN_TRACK_MAX);
}

TEST(DnTrack, TheValueFollowsTheBytesAgainstTheEstimate) {
    DnTracker track;
    DnTrackReset(&track, 0, Progress(0, 0, 0, 0), 0);
    // One of two files in: 20000 bytes against an estimate blended toward 15360 a file.
    EXPECT_EQ(DnTrackAdvance(&track, Progress(1, 1, 2, 20000), 1000), 487u);
    // Half of the second file's 10000 bytes: nothing after it is estimated.
    EXPECT_EQ(DnTrackAdvance(&track, Progress(1, 1, 2, 25000, 5000, 10000), 2000), 2164u);
    // Waiting for the server holds the value.
    FileCliProgress waiting = Progress(1, 1, 2, 26000, 6000, 10000);
    waiting.waiting = 1;
    EXPECT_EQ(DnTrackAdvance(&track, waiting, 2500), 2164u);
}

TEST(DnTrack, HoldKeepsTheValueUntilReleased) {
    DnTracker track;
    DnTrackReset(&track, DN_TRACK_HOLD, Progress(0, 0, 0, 0), 0);
    EXPECT_EQ(DnTrackAdvance(&track, Progress(1, 1, 2, 20000), 1000), 0u);
    track.flags &= ~DN_TRACK_HOLD;
    EXPECT_EQ(DnTrackAdvance(&track, Progress(1, 1, 2, 20000), 1000), 487u);
}

TEST(DnTrack, FilesExpandedInBulkDoNotMakeTheValueJump) {
    DnTracker track;
    DnTrackReset(&track, 0, Progress(0, 0, 0, 0), 0);
    // Everything arrived; 50 files expanded within 5 ms leave the estimate,
    // so the cap is 1 of the remaining 50 files: (4096 + 25) / 50.
    EXPECT_EQ(DnTrackAdvance(&track, Progress(100, 50, 100, 1500000), 5), 82u);
    // At one file per 10 ms the expansion counts again.
    EXPECT_EQ(DnTrackAdvance(&track, Progress(100, 60, 100, 1500000), 105), 901u);
}

TEST(DnTrack, RateOverTheSamplesSlowsWhenTheTransferFallsSilent) {
    DnTracker track;
    DnTrackReset(&track, 0, Progress(0, 0, 0, 0), 0);
    DnTrackOut out;
    DnTrackCompute(&track, true, FILECLI_STATE_CONNECTED, Progress(0, 0, 10, 1000), 1000, &out);
    EXPECT_EQ(out.rate, 0u);  // one sample
    DnTrackCompute(&track, true, FILECLI_STATE_CONNECTED, Progress(0, 0, 10, 3000), 2000, &out);
    EXPECT_EQ(out.rate, 2000u);
    DnTrackCompute(&track, true, FILECLI_STATE_CONNECTED, Progress(1, 0, 10, 6000), 3000, &out);
    EXPECT_EQ(out.rate, 2500u);
    EXPECT_EQ(out.bytes, 6000u);
    // Six silent seconds: the quiet time beyond twice the typical gap counts.
    DnTrackCompute(&track, true, FILECLI_STATE_CONNECTED, Progress(1, 0, 10, 6000), 9000, &out);
    EXPECT_EQ(out.rate, 833u);
}

TEST(DnTrack, PhasesCountsAndPackedValue) {
    struct Case {
        bool enabled;
        unsigned flags;
        EFileCliState state;
        FileCliProgress progress;
        unsigned phase;
        int filesLeft;
        unsigned percent;
    };
    FileCliProgress waiting = Progress(0, 0, 4, 0);
    waiting.waiting = 1;
    const Case cases[] = {
        {false, 0, FILECLI_STATE_CONNECTED, Progress(0, 0, 4, 0), DN_PHASE_LOADING, 0, 100},
        {false, DN_TRACK_HOLD, FILECLI_STATE_CONNECTED, Progress(0, 0, 4, 0), DN_PHASE_LOADING, 0, 0},
        {true, 0, FILECLI_STATE_LOOKUP, Progress(0, 0, 4, 0), DN_PHASE_CONNECTING, 0, 0},
        {true, 0, FILECLI_STATE_CONNECTING, Progress(0, 0, 4, 0), DN_PHASE_CONNECTING, 0, 0},
        {true, 0, FILECLI_STATE_CONNECTED, Progress(1, 0, 4, 100), DN_PHASE_DOWNLOADING, 4, 0},
        {true, 0, FILECLI_STATE_CONNECTED, waiting, DN_PHASE_DOWNLOADING, -1, 0},
        // All in, half expanded: the value runs to the expansion's cap.
        {true, 0, FILECLI_STATE_COMPLETE, Progress(4, 2, 4, 100), DN_PHASE_EXPANDING, 2, 75},
        {true, 0, FILECLI_STATE_COMPLETE, Progress(4, 4, 4, 100), DN_PHASE_LOADING, 0, 100},
        {true, 0, FILECLI_STATE_CONNECT_FAILURE, Progress(0, 0, 4, 0), DN_PHASE_FAILED, 0, 0},
    };
    for (const Case& c : cases) {
        DnTracker track;
        DnTrackReset(&track, c.flags, Progress(0, 0, 0, 0), 0);
        DnTrackOut out;
        DnTrackCompute(&track, c.enabled, c.state, c.progress, 100, &out);
        EXPECT_EQ(out.phase, c.phase) << c.state;
        EXPECT_EQ(out.filesLeft, c.filesLeft) << c.state;
        EXPECT_EQ(out.percent, c.percent) << c.state;
    }
    // Disabled: the packed value is the percentage.
    DnTracker track;
    DnTrackReset(&track, 0, Progress(0, 0, 0, 0), 0);
    DnTrackOut out;
    DnTrackCompute(&track, false, FILECLI_STATE_CONNECTED, Progress(0, 0, 0, 0), 0, &out);
    EXPECT_EQ(out.packed, 100u);
    // Complete: phase 4, the value's top bits, bytes, no rate yet, no files left.
    DnTrackCompute(&track, true, FILECLI_STATE_COMPLETE, Progress(4, 4, 4, 700), 100, &out);
    EXPECT_EQ(out.packed, 4u * 0x400000u + 0xC8000000u + 700u);
}

TEST(DnTrackDeath, AStateBeyondFailureStops) {
    EXPECT_EXIT(
        {
            DnTracker track;
            DnTrackReset(&track, 0, Progress(0, 0, 0, 0), 0);
            DnTrackOut out;
            DnTrackCompute(&track, true, (EFileCliState)5, Progress(0, 0, 1, 0), 0, &out);
        },
        testing::ExitedWithCode(1), "No valid case for switch variable 'state'");
}

}  // namespace
