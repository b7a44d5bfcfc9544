// The progress tracker: the file client's counters turned into one smooth
// value 0..4096 for the splash windows and the loading screen. The value
// grows with the bytes received against an estimate of the bytes still to
// come, a step of 1/4096 at a time, never faster than files are expanded;
// beside it a phase, a byte count, a transfer rate and the files left.
#pragma once

#include <cstdint>

#include "net/filecli/filecli.h"

const unsigned DN_TRACK_MAX = 4096;
const unsigned DN_TRACK_RATE_SAMPLES = 8;

// Phases.
enum : unsigned {
    DN_PHASE_CONNECTING = 0,
    DN_PHASE_DOWNLOADING = 2,
    DN_PHASE_EXPANDING = 3,
    DN_PHASE_LOADING = 4,
    DN_PHASE_FAILED = 5,
};

struct DnTrackOut {
    unsigned packed;    // changes whenever anything shown changes
    unsigned percent;   // 0..100
    unsigned value;     // 0..DN_TRACK_MAX
    unsigned phase;
    unsigned bytes;     // received since the start
    unsigned rate;      // bytes per second
    int filesLeft;      // -1 while unknown
};

struct DnTracker {
    unsigned flags;  // DN_TRACK_HOLD, DN_TRACK_LOADING_SCREEN
    FileCliProgress baseline;
    unsigned lastBloatIndex;
    unsigned lastBloatTime;
    unsigned extraFiles;  // expanded in bulk: out of the estimate
    uint64_t spentBytes;  // accounted for by the value
    unsigned value;
    unsigned lastCommit;
    struct Sample {
        unsigned bytes;
        unsigned time;
        bool used;
    } ring[DN_TRACK_RATE_SAMPLES];
    unsigned newest;  // index of the newest sample
    unsigned next;    // where the next sample goes
};

const unsigned DN_TRACK_HOLD = 0x1;
const unsigned DN_TRACK_LOADING_SCREEN = 0x2;

// The arithmetic, apart from the file client and the clock.
void DnTrackReset(DnTracker* track, unsigned flags, const FileCliProgress& baseline, unsigned now);
unsigned DnTrackAdvance(DnTracker* track, const FileCliProgress& progress, unsigned now);
unsigned DnTrackBytesSinceStart(const DnTracker& track, EFileCliState state, const FileCliProgress& progress);
void DnTrackCompute(DnTracker* track, bool enabled, EFileCliState state, const FileCliProgress& progress,
                    unsigned now, DnTrackOut* out);

// The download module's tracker, over the file client and the archive.
// Starting defers the archive's commits; stopping commits after each change again.
void ITrackStart(bool hold, bool loadingScreen);
void ITrackStop();
void ITrackReleaseHold();
bool ITrackIsLoadingScreenActive();
void ITrackGetProgress(bool enabled, EFileCliState state, const FileCliProgress& progress, DnTrackOut* out);
unsigned ITrackBytesSinceStart(EFileCliState state, const FileCliProgress& progress);
