#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_soundi.h"

namespace tonal {

constexpr int32_t SAMPLE_MAX_SUBSAMPLES = 16;
constexpr uint32_t SAMPLE_STAGING_BYTES = 16384;

// A sound whose data lies in output memory. A sample the output cannot hold
// in one piece keeps one single-channel sub-sample per channel and is locked
// through the system's shared staging buffer, interleaved.
class Sample : public SoundI {
public:
    explicit Sample(SystemI* system);

    TonalResult release(bool freeThis) override;
    // A lock of a split sample hands out at most the staging buffer, cut to
    // whole frames: the first length says how much was locked.
    TonalResult lock(uint32_t offset, uint32_t length, void** first, void** second, uint32_t* firstLength,
                     uint32_t* secondLength) override;
    TonalResult unlock(void* first, void* second, uint32_t firstLength, uint32_t secondLength) override;
    TonalResult setDefaults(float frequency, float volume, float pan, int32_t priority) override;
    TonalResult setVariations(float frequency, float volume, float pan) override;
    TonalResult set3DMinMaxDistance(float minimum, float maximum) override;
    TonalResult set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume) override;
    TonalResult setMode(uint32_t bits) override;
    TonalResult setLoopCount(int32_t count) override;
    TonalResult setLoopPoints(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) override;

    // The memory of the concrete kinds.
    virtual TonalResult lockOwn(uint32_t offset, uint32_t length, void** first, void** second, uint32_t* firstLength,
                                uint32_t* secondLength);
    virtual TonalResult unlockOwn(void* first, void* second, uint32_t firstLength, uint32_t secondLength);
    // Points the sample at the caller's memory; only software samples can.
    virtual TonalResult setData(void* data);

    // Takes a reference to the system's staging buffer and the sub-samples.
    TonalResult split(Sample* const* parts, int32_t count);

    int32_t numSubsamples = 0;
    Sample* subsamples[SAMPLE_MAX_SUBSAMPLES] = {};
    uint8_t enabled = 1;
    uint8_t locked = 0;  // a split lock holds the staging lock until unlock
    uint8_t* staging = nullptr;
    uint32_t lockOffset = 0;
    uint32_t lockLength = 0;

private:
    template <typename Call>
    TonalResult andParts(TonalResult result, Call call);
};

}  // namespace tonal
