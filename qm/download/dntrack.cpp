// The progress tracker.
#include "qm/download/dntrack.h"

#include <windows.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "qm/download/dnarchive.h"
#include "qm/download/dnfcint.h"

namespace {

// Turns the file client's running counters into a progress value that only rises between resets. A
// reset stores the counters as a baseline, and later figures are measured against it.
// DnTrackCompute lets DnTrackAdvance move the value, then derives phase, rate and files left. The
// ITrack functions apply this arithmetic to the single s_track and also pace the archive's
// commits, which happen only as often as progress is asked for. The value stops at LAST_STEP until
// every file is expanded.
const unsigned LAST_STEP = DN_TRACK_MAX - 1;
const int64_t DEFAULT_FILE_BYTES = 15360;
const unsigned BLEND_FILES = 32;
const uint64_t FILE_OVERHEAD_BYTES = 0x20000;
const unsigned EXPAND_MS_PER_FILE = 10;
const unsigned COMMIT_MS = 5000;

DnTracker s_track;

// Average bytes per second over the last eight samples. A sample is stored only when the byte
// count has grown, so calls during a pause don't push out older ones.
unsigned Rate(DnTracker* track, unsigned bytes, unsigned now) {
    DnTracker::Sample& newest = track->ring[track->newest];
    if (bytes > newest.bytes) {
        track->ring[track->next] = {bytes, now, true};
        track->newest = track->next;
        track->next = (track->next + 1) % DN_TRACK_RATE_SAMPLES;
    }
    // Oldest to newest: the slot after the newest is the oldest.
    uint64_t t = 0, u = 0;
    unsigned n = 0;
    const DnTracker::Sample* previous = nullptr;
    for (unsigned i = 1; i <= DN_TRACK_RATE_SAMPLES; ++i) {
        const DnTracker::Sample& sample = track->ring[(track->newest + i) % DN_TRACK_RATE_SAMPLES];
        // A ring that isn't full yet has unused slots before the first sample; clearing previous
        // keeps them from forming an interval.
        if (!sample.used) {
            previous = nullptr;
            continue;
        }
        if (previous) {
            t += sample.time - previous->time;
            u += sample.bytes - previous->bytes;
            ++n;
        }
        previous = &sample;
    }
    // One sample alone makes no interval, so the rate stays 0 until the second arrives.
    if (!n)
        return 0;
    // A transfer that has fallen silent slows the rate down.
    const uint64_t quiet = now - track->ring[track->newest].time;
    // Silence up to twice the average interval is normal; only the excess is added. Samples at 0,
    // 100 and 200 ms spanning 10000 bytes give 50000 per second, but after 500 ms of silence t
    // becomes 500 and the rate 20000.
    const uint64_t typical = 2 * t / n;
    if (quiet > typical)
        t += quiet - typical;
    return t ? (unsigned)((u * 1000 + t / 2) / t) : 0;
}

}  // namespace

void DnTrackReset(DnTracker* track, unsigned flags, const FileCliProgress& baseline, unsigned now) {
    memset(track, 0, sizeof(*track));
    track->flags = flags;
    track->baseline = baseline;
    track->lastBloatIndex = baseline.bloatIndex;
    track->lastBloatTime = now;
    track->lastCommit = now;
    // Makes slot 0 the one after the newest, as Rate expects. The cleared newest slot holds 0
    // bytes, so the first byte received makes the first sample.
    track->newest = DN_TRACK_RATE_SAMPLES - 1;
    track->next = 0;
}

// Moves the value as far as received bytes and expanded files allow, and returns it. While held or
// waiting nothing changes, so bytes that come in then are still unspent afterwards.
unsigned DnTrackAdvance(DnTracker* track, const FileCliProgress& p, unsigned now) {
    const FileCliProgress& b = track->baseline;
    if ((track->flags & DN_TRACK_HOLD) || p.waiting)
        return track->value;
    // The only way to DN_TRACK_MAX: all files expanded, which also holds when none were requested.
    // Once there, the value stays until the next reset.
    if (p.totalFileCount == p.bloatIndex || track->value == DN_TRACK_MAX) {
        track->value = DN_TRACK_MAX;
        return track->value;
    }

    // Bytes a file takes on average, blended toward a default while few came.
    const int64_t downloaded = (int64_t)p.downloadIndex + b.skippedCount - p.skippedCount - b.downloadIndex;
    int64_t fileBytes = DEFAULT_FILE_BYTES;
    if (downloaded) {
        // Leaves out the bytes of the file under way, as it isn't among the downloaded ones. Below
        // 32 files the average counts by n/32: 8 files averaging 19456 bytes give 15360 + 4096 / 4
        // = 16384.
        fileBytes = ((int64_t)p.totalBytes - b.totalBytes - p.fileBytes) / downloaded;
        if (downloaded < BLEND_FILES)
            fileBytes = (downloaded * (fileBytes - DEFAULT_FILE_BYTES) + DEFAULT_FILE_BYTES * BLEND_FILES) >> 5;
    }
    const unsigned downloading = p.totalFileCount != p.downloadIndex && p.fileCompressedBytes ? 1 : 0;
    ASSERT_TEXT(p.downloadIndex + downloading <= p.totalFileCount,
                "progress.downloadIndex + downloadingFile <= progress.totalFileCount");

    // Files expanded faster than one per 10 ms are taken out of the estimate.
    const unsigned grown = p.bloatIndex - track->lastBloatIndex;
    // With 50 files expanded in 200 ms, 20 are allowed and 30 become extra. Time is taken from the
    // previous call that got here, so calls less than 10 ms apart allow none.
    const unsigned allowed = (now - track->lastBloatTime) / EXPAND_MS_PER_FILE;
    if (grown > allowed)
        track->extraFiles += grown - allowed;
    track->lastBloatIndex = p.bloatIndex;
    track->lastBloatTime = now;

    const int64_t left = (int64_t)p.totalFileCount - track->extraFiles - b.bloatIndex;
    int64_t cap = DN_TRACK_MAX;
    // Share of files expanded, counting the next one as done, rounded to the nearest step. With 24
    // of 100 expanded and no extras or baseline, the cap is 25 * 4096 / 100 = 1024.
    if (left > 0)
        cap = (((int64_t)p.bloatIndex - track->extraFiles - b.bloatIndex + 1) * DN_TRACK_MAX + left / 2) / left;

    if (track->value == LAST_STEP)
        return track->value;
    const uint64_t filesAfter = p.totalFileCount - p.downloadIndex - downloading;
    int64_t remaining = (int64_t)filesAfter * (fileBytes > 0 ? fileBytes : 0);
    if (filesAfter)
        remaining += FILE_OVERHEAD_BYTES;
    if (p.fileCompressedBytes > p.fileBytes)
        remaining += p.fileCompressedBytes - p.fileBytes;
    const int64_t received = (int64_t)p.totalBytes - b.totalBytes;
    while ((int64_t)track->value < cap && track->value < LAST_STEP) {
        // Each step costs an equal share, rounded up, of unspent plus expected bytes. With 10
        // steps to go, 1000 unspent and 9000 expected, a step costs 1000: one is taken, and the
        // next finds nothing to spend. A changed estimate alters only the price of later steps, so
        // the value never falls back.
        const int64_t unspent = received - (int64_t)track->spentBytes;
        const int64_t steps = LAST_STEP - track->value;
        const int64_t cost = (unspent + remaining + steps - 1) / steps;
        if (unspent < cost)
            break;
        ++track->value;
        track->spentBytes += (uint64_t)cost;
    }
    return track->value;
}

unsigned DnTrackBytesSinceStart(const DnTracker& track, EFileCliState state, const FileCliProgress& progress) {
    if (state != FILECLI_STATE_CONNECTED && state != FILECLI_STATE_COMPLETE)
        return 0;
    return progress.totalBytes - track.baseline.totalBytes;
}

void DnTrackCompute(DnTracker* track, bool enabled, EFileCliState state, const FileCliProgress& progress,
                    unsigned now, DnTrackOut* out) {
    memset(out, 0, sizeof(*out));
    if (!enabled) {
        out->phase = DN_PHASE_LOADING;
        // With downloads disabled there is nothing to wait for, so the bar is full at once, unless
        // a hold keeps it at zero.
        if (!(track->flags & DN_TRACK_HOLD)) {
            out->percent = 100;
            out->value = DN_TRACK_MAX;
            out->packed = 100;
        }
        return;
    }
    out->value = DnTrackAdvance(track, progress, now);
    out->percent = (out->value * 100) >> 12;
    switch (state) {
        case FILECLI_STATE_CONNECTED:
        case FILECLI_STATE_COMPLETE:
            out->bytes = DnTrackBytesSinceStart(*track, state, progress);
            out->rate = Rate(track, out->bytes, now);
            if (progress.downloadIndex < progress.totalFileCount)
                out->phase = DN_PHASE_DOWNLOADING;
            else if (progress.bloatIndex < progress.totalFileCount)
                out->phase = DN_PHASE_EXPANDING;
            else
                out->phase = out->value == DN_TRACK_MAX ? DN_PHASE_LOADING : DN_PHASE_CONNECTING;
            out->filesLeft = (track->flags & DN_TRACK_HOLD) || progress.waiting
                                 ? -1
                                 : (int)(progress.totalFileCount - progress.bloatIndex);
            break;
        case FILECLI_STATE_CONNECT_FAILURE:
            out->phase = DN_PHASE_FAILED;
            break;
        case FILECLI_STATE_LOOKUP:
        case FILECLI_STATE_CONNECTING:
            out->phase = DN_PHASE_CONNECTING;
            break;
        default:
            ASSERT_SWITCH_UNREACHED(state);
    }
    // The product masked to its top seven bits is the percentage times 2^25: a value of 2048 gives
    // 50 there. The other figures are added below it.
    out->packed = out->phase * 0x400000u + ((out->value * 819200u) & 0xFE000000u) + out->bytes + out->rate +
                  (unsigned)out->filesLeft;
}

// The module's tracker.

void ITrackStart(bool hold, bool loadingScreen) {
    if (DnArchiveGet())
        DnArchiveSetAutoCommit(false);
    DnFc().archiveStep();
    FileCliProgress baseline;
    DnFc().getProgress(&baseline);
    // The reset also restarts the commit clock, so the first timed commit comes 5 seconds from
    // here at the earliest.
    DnTrackReset(&s_track, (hold ? DN_TRACK_HOLD : 0) | (loadingScreen ? DN_TRACK_LOADING_SCREEN : 0), baseline,
                 GetTickCount());
}

void ITrackStop() {
    if (DnArchiveGet())
        DnArchiveSetAutoCommit(true);
    // Only the flags go; value and baseline remain readable until the next start.
    s_track.flags = 0;
}

void ITrackReleaseHold() {
    s_track.flags &= ~DN_TRACK_HOLD;
}

bool ITrackIsLoadingScreenActive() {
    return (s_track.flags & DN_TRACK_LOADING_SCREEN) != 0;
}

void ITrackGetProgress(bool enabled, EFileCliState state, const FileCliProgress& progress, DnTrackOut* out) {
    const unsigned now = GetTickCount();
    if (enabled && now - s_track.lastCommit >= COMMIT_MS && DnArchiveGet()) {
        // The deferral stays: this commits what is pending and turns it back off.
        DnArchiveSetAutoCommit(false);
        s_track.lastCommit = now;
    }
    DnTrackCompute(&s_track, enabled, state, progress, now, out);
}

unsigned ITrackBytesSinceStart(EFileCliState state, const FileCliProgress& progress) {
    return DnTrackBytesSinceStart(s_track, state, progress);
}
