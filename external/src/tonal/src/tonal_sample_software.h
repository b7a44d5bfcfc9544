#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_sample.h"

namespace tonal {

struct CodecWaveFormat;

// A sample of the software mixer: its data in ordinary memory, in its own
// format, with four frames of room on either side. While the sample loops,
// the four frames after the loop end hold what follows in the loop (the loop
// guard), so that interpolating readers never test for the loop point.
class SampleSoftware : public Sample {
public:
    explicit SampleSoftware(SystemI* system);

    // Makes the sample (or fills the one given) and its memory for a wave format.
    static TonalResult Create(SystemI* system, uint32_t mode, const CodecWaveFormat* wave, Sample** sample);

    TonalResult release(bool freeThis) override;
    TonalResult lockOwn(uint32_t offset, uint32_t length, void** first, void** second, uint32_t* firstLength,
                        uint32_t* secondLength) override;
    TonalResult unlockOwn(void* first, void* second, uint32_t firstLength, uint32_t secondLength) override;
    TonalResult setMode(uint32_t bits) override;
    TonalResult setLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) override;
    TonalResult setData(void* memory) override;

    void placeGuard() override { applyGuard(); }
    // Written while the sample loops, unless its parent's sentence plays its frames.
    void applyGuard();
    void removeGuard();

    uint8_t* data = nullptr;        // frame 0
    void* allocation = nullptr;     // null when the caller supplied the memory
    uint8_t* guardSave = nullptr;   // four frames
    uint8_t guardInline[8] = {};
    uint8_t guardApplied = 0;
    uint32_t guardBytes = 0;
    uint32_t guardOffset = 0;  // where the applied guard lies
    uint32_t size = 0;         // data bytes
};

}  // namespace tonal
