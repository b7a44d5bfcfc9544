// The WAV writer's mix read back frame by frame: what the playback and
// stream tests compare against their sources.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/hostrun/hostfolder.h"

namespace mixtest {

constexpr uint32_t BLOCK = 1024;  // the mixer's block
constexpr uint32_t RAMP = 64;     // frames of a channel's first level ramp

struct Frame {
    int16_t left, right;
};

// The stereo 16-bit frames after the writer's 68-byte header.
inline std::vector<Frame> ReadMix(const HostFolder& folder) {
    const std::vector<uint8_t> bytes = folder.Read("mix.wav");
    std::vector<Frame> frames;
    for (size_t at = 68; at + 4 <= bytes.size(); at += 4)
        frames.push_back({int16_t(bytes[at] | bytes[at + 1] << 8), int16_t(bytes[at + 2] | bytes[at + 3] << 8)});
    return frames;
}

// Where the sound starts: the block of the first frame that is not silent
// (the first ramp starts from silence).
inline size_t FirstSound(const std::vector<Frame>& frames) {
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].left || frames[i].right)
            return i - i % BLOCK;
    return frames.size();
}

}  // namespace mixtest
