/*
 * Runs whole streams through Mp3Open and Mp3Decode and measures how far two runs of 16-bit samples
 * lie apart. Decoding starts with Mp3Startup, then one open and a loop of decode calls that stops
 * at the first result at or below MP3_DECODE_END. The kernel comparison drives two decoders
 * through the same stream while switching a choice of kernels that both share. For PCM from
 * elsewhere, BestOffset finds the alignment that Compare then takes, and Describe turns the
 * outcome into text.
 */
#include "engine/sound/mp3/tests/mp3testutil.h"

#include <windows.h>
#include <mmreg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/sound/mp3/mp3int.h"

namespace mp3test {

Decoded DecodeAll(const uint8_t* data, size_t bytes, Mp3Decoder* record, unsigned maxCalls) {
    Mp3Startup();
    Decoded out;
    // Holds a decoder only when the caller passed none; a passed record keeps its state after the
    // return, so a stream can be left half decoded.
    std::vector<Mp3Decoder> own(record ? 0 : 1);
    Mp3Decoder* mp = record ? record : own.data();
    WAVEFORMATEX format = {};
    out.opened = Mp3Open(mp, data, (uint32_t)bytes, &format) == 1;
    if (!out.opened)
        return out;
    out.channels = format.nChannels;
    out.sampleRate = format.nSamplesPerSec;
    uint8_t frame[MP3_FRAME_PCM_BYTES];
    for (unsigned call = 0; call < maxCalls; ++call) {
        uint8_t* at = frame;
        uint32_t room = sizeof(frame);
        const int result = Mp3Decode(mp, &at, &room);
        ++out.calls;
        if (result <= MP3_DECODE_END)
            break;
        // The granule fields describe the frame just read, so they are counted before the next
        // call and also for a frame that gave no PCM.
        for (int gr = 0; gr < mp->granules; ++gr) {
            for (int ch = 0; ch < mp->channels; ++ch) {
                const Mp3Granule& g = mp->granule[gr][ch];
                if (g.windowSwitching && g.blockType == 2)
                    ++(g.mixedBlock ? out.mixedGranules : out.shortGranules);
            }
        }
        if (result == MP3_DECODE_NO_PCM) {
            ++out.framesNoPcm;
            continue;
        }
        ++out.frames;
        // `room` is now what is left of the buffer. 4608 bytes written make 2304 samples, both
        // channels counted.
        const size_t n = (sizeof(frame) - room) / 2;
        const size_t at0 = out.pcm.size();
        out.pcm.resize(at0 + n);
        memcpy(out.pcm.data() + at0, frame, n * 2);
    }
    return out;
}

int KernelsMaxDiff(const Bytes& stream, uint32_t features) {
    Mp3Startup();
    std::vector<Mp3Decoder> records(2);
    const uint32_t kernels[2] = {0, features};
    for (Mp3Decoder& mp : records)
        if (!Mp3Open(&mp, stream.data(), (uint32_t)stream.size(), nullptr))
            return -1;
    int maxDiff = 0;
    for (;;) {
        int16_t frame[2][MP3_FRAME_PCM_BYTES / 2];
        uint32_t room[2];
        int result[2];
        for (int k = 0; k < 2; ++k) {
            // The choice of kernels is not tied to a decoder, so it is made anew before each call.
            Mp3ChooseKernels(kernels[k]);
            uint8_t* at = (uint8_t*)frame[k];
            room[k] = sizeof(frame[k]);
            result[k] = Mp3Decode(&records[k], &at, &room[k]);
        }
        // Puts back the kernels for this CPU before any of the returns below, so that later tests
        // do not inherit the choice.
        Mp3ChooseKernels(Mp3CpuFeatures());
        if (result[0] != result[1] || room[0] != room[1])
            return -1;
        if (result[0] <= MP3_DECODE_END)
            return maxDiff;
        for (size_t i = 0; i < (sizeof(frame[0]) - room[0]) / 2; ++i)
            maxDiff = std::max(maxDiff, abs(frame[0][i] - frame[1][i]));
    }
}

Comparison Compare(const Pcm& ours, const Pcm& ref, long offset) {
    Comparison c;
    c.offset = offset;
    const size_t skipRef = offset > 0 ? (size_t)offset : 0;
    const size_t skipOurs = offset < 0 ? (size_t)-offset : 0;
    // The sizes are unsigned, so a skip past the end must give 0 rather than wrap. With offset 2,
    // 10 samples of ours and 15 of the reference, 10 are compared and the length difference is 3.
    const size_t oursLeft = ours.size() > skipOurs ? ours.size() - skipOurs : 0;
    const size_t refLeft = ref.size() > skipRef ? ref.size() - skipRef : 0;
    c.samples = oursLeft < refLeft ? oursLeft : refLeft;
    c.lengthDiff = oursLeft > refLeft ? oursLeft - refLeft : refLeft - oursLeft;
    double signal = 0, error = 0;
    for (size_t i = 0; i < c.samples; ++i) {
        const int r = ref[skipRef + i];
        const int d = ours[skipOurs + i] - r;
        c.maxDiff = abs(d) > c.maxDiff ? abs(d) : c.maxDiff;
        signal += (double)r * r;
        error += (double)d * d;
    }
    // No error, which includes no samples compared, gives infinity and avoids a division by zero.
    // A signal sum of 1000000 over an error sum of 100 gives 40 dB.
    c.serDb = error > 0 ? 10 * std::log10(signal / error) : INFINITY;
    return c;
}

long BestOffset(const Pcm& ours, const Pcm& ref, unsigned channels, long range) {
    long best = 0;
    double bestError = INFINITY;
    // Steps of one sample per channel keep left against left, provided `range` is a multiple of
    // `channels`; `channels` must not be 0, or the loop would not advance.
    for (long offset = -range; offset <= range; offset += (long)channels) {
        const size_t skipRef = offset > 0 ? (size_t)offset : 0;
        const size_t skipOurs = offset < 0 ? (size_t)-offset : 0;
        double error = 0;
        size_t n = 0;
        for (size_t i = 0; skipOurs + i < ours.size() && skipRef + i < ref.size() && n < 20000; ++i, ++n) {
            const double d = ours[skipOurs + i] - ref[skipRef + i];
            error += d * d;
        }
        // The mean is compared, not the sum, since a larger offset may leave fewer samples. On a
        // tie the lowest offset stays, and without any overlap the result is 0.
        if (n && error / (double)n < bestError) {
            bestError = error / (double)n;
            best = offset;
        }
    }
    return best;
}

std::string Describe(const Comparison& c) {
    char text[160];
    if (std::isinf(c.serDb))
        snprintf(text, sizeof(text), "max diff %d, SER identical, %zu samples, length diff %zu, offset %ld",
                 c.maxDiff, c.samples, c.lengthDiff, c.offset);
    else
        snprintf(text, sizeof(text), "max diff %d, SER %.1f dB, %zu samples, length diff %zu, offset %ld", c.maxDiff,
                 c.serDb, c.samples, c.lengthDiff, c.offset);
    return text;
}

Pcm PcmFromBytes(const Bytes& bytes) {
    Pcm pcm(bytes.size() / 2);
    // Low byte first: 0x34, 0x12 gives 0x1234. An odd last byte is dropped.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (int16_t)(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return pcm;
}

}  // namespace mp3test
