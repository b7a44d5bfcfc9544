#include "external/src/tonal/win32/src/tonal_output_dsound_channel.h"

#include <cmath>

#include "external/src/tonal/src/tonal_format.h"

namespace tonal {
namespace {

constexpr float kFloor = 0.00001f;  // -100 dB

// NaN falls to the floor as well.
int32_t Hundredths(float gain) {
    return int32_t(2000.0f * std::log10(gain > kFloor ? gain : kFloor));
}

}  // namespace

int32_t DSoundVolume(float volume, bool floatSample) {
    if (volume == 1.0f)
        return 0;
    if (volume == 0.0f)
        return floatSample ? -8000 : -10000;
    return Hundredths(volume);
}

int32_t DSoundPan(float pan) {
    float a = (pan + 1.0f) * 0.5f;
    return a < 0.5f ? Hundredths(2.0f * a) : -Hundredths(2.0f * (1.0f - a));
}

int32_t DSoundConeOutsideVolume(float volume) {
    if (!(volume >= kFloor))
        return -10000;
    return volume > 0.9999f ? 0 : Hundredths(volume);
}

TonalResult DSoundPositionToBytes(uint32_t position, uint32_t unit, float frequency, uint32_t frameBytes,
                                  uint32_t* bytes) {
    switch (unit) {
    case TIMEUNIT_MS:
        *bytes = uint32_t(float(position) * frequency * 0.001f) * frameBytes;
        return RESULT_OK;
    case TIMEUNIT_PCM:
        *bytes = position * frameBytes;
        return RESULT_OK;
    case TIMEUNIT_PCMBYTES:
        *bytes = position;
        return RESULT_OK;
    default:
        return RESULT_FORMAT;
    }
}

TonalResult DSoundBytesToPosition(uint32_t bytes, uint32_t unit, float frequency, uint32_t frameBytes,
                                  uint32_t* position) {
    if (frameBytes == 0)
        return RESULT_INVALID_PARAM;
    switch (unit) {
    case TIMEUNIT_MS:
        *position = frequency > 0.0f ? uint32_t(float(bytes / frameBytes) / frequency * 1000.0f) : 0;
        return RESULT_OK;
    case TIMEUNIT_PCM:
        *position = bytes / frameBytes;
        return RESULT_OK;
    case TIMEUNIT_PCMBYTES:
        *position = bytes;
        return RESULT_OK;
    default:
        return RESULT_FORMAT;
    }
}

}  // namespace tonal
