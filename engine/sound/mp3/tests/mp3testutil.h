// What the decoder tests share: a whole stream decoded through the public
// interface, and the comparison of PCM with a reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/mp3/mp3api.h"

namespace mp3test {

using Bytes = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;

struct Decoded {
    bool opened = false;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    unsigned calls = 0;          // calls of Mp3Decode, the last included
    unsigned frames = 0;         // calls that returned PCM
    unsigned framesNoPcm = 0;    // calls that read a frame but gave no PCM
    unsigned shortGranules = 0;  // granule-channels with short blocks
    unsigned mixedGranules = 0;
    Pcm pcm;
};

// Decodes until the end (or until `maxCalls` calls); `record` (optional) is the decoder.
Decoded DecodeAll(const uint8_t* data, size_t bytes, Mp3Decoder* record, unsigned maxCalls);
inline Decoded DecodeAll(const Bytes& stream, Mp3Decoder* record = nullptr, unsigned maxCalls = 1u << 20) {
    return DecodeAll(stream.data(), stream.size(), record, maxCalls);
}

// Decodes the stream twice in step, frame by frame, with the plain kernels
// and with those chosen for `features`; returns the largest difference of
// their samples (-1 when the two part in frames or results). Nothing is kept,
// so that long streams cost no memory.
int KernelsMaxDiff(const Bytes& stream, uint32_t features);

struct Comparison {
    size_t samples = 0;       // compared
    int maxDiff = 0;          // in 16-bit steps
    double serDb = 0;         // signal-to-error ratio; infinite when identical
    size_t lengthDiff = 0;    // |ours - reference| in samples
    long offset = 0;          // reference samples skipped (or, negative, ours)
};

// Compares ours with the reference from `offset` on (positive: the reference's
// first samples are skipped, negative: ours).
Comparison Compare(const Pcm& ours, const Pcm& ref, long offset = 0);
// The offset (a whole number of channels' samples within +-range) where the two agree best.
long BestOffset(const Pcm& ours, const Pcm& ref, unsigned channels, long range);

std::string Describe(const Comparison& c);

Pcm PcmFromBytes(const Bytes& bytes);

}  // namespace mp3test
