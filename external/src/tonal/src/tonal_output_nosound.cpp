#include "external/src/tonal/src/tonal_output_nosound.h"

#include <cstring>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_os.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_output_nosound"

namespace tonal {
namespace {

// Zero-filled by the registry; only the output base is constructed.
struct NoSoundOutput : Output {
    uint32_t bytes;  // the ring, or one block
    uint8_t* buffer;
    uint32_t blockLength;
    uint32_t ringSamples;
    OutputNoSoundClock clock;  // read on the mixer thread only
};

NoSoundOutput* NoSoundOf(OutputState* state) { return static_cast<NoSoundOutput*>(Output::FromState(state)); }

TonalResult DriverName(OutputState*, int32_t, char* name, int32_t length) {
    return OutputCopyDriverName("NoSound Driver", name, length);
}

TonalResult Allocate(NoSoundOutput* out, uint32_t samples, int32_t channels, int32_t format) {
    TonalResult result = TonalSamplesToBytes(samples, &out->bytes, uint32_t(channels), format);
    if (result != RESULT_OK)
        return result;
    out->buffer = static_cast<uint8_t*>(TONAL_CALLOC(out->bytes));
    return out->buffer ? RESULT_OK : RESULT_MEMORY;
}

TonalResult Close(OutputState* state) {
    NoSoundOutput* out = NoSoundOf(state);
    TONAL_FREE(out->buffer);
    out->buffer = nullptr;
    return RESULT_OK;
}

TonalResult RingInit(OutputState* state, int32_t, uint32_t, int32_t*, int32_t channels, int32_t* format,
                     int32_t blockLength, int32_t blockCount, void*) {
    if (blockLength <= 0 || blockCount <= 0)
        return RESULT_INVALID_PARAM;
    NoSoundOutput* out = NoSoundOf(state);
    out->ringSamples = uint32_t(blockLength) * uint32_t(blockCount);
    out->clock = {};
    return Allocate(out, out->ringSamples, channels, *format);
}

TonalResult RingPosition(OutputState* state, uint32_t* position) {
    int32_t rate = 0, format = 0, channels = 0;
    NoSoundOf(state)->system->getSoftwareFormat(&rate, &format, &channels, nullptr, nullptr, nullptr);
    NoSoundOutput* out = NoSoundOf(state);
    uint32_t ms = 0;
    TonalTimeGetMs(&ms);
    *position = OutputNoSoundClockPosition(rate, OutputNoSoundClockAdvance(&out->clock, ms), out->ringSamples);
    return RESULT_OK;
}

TonalResult RingLock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                     uint32_t* firstLength, uint32_t* secondLength) {
    NoSoundOutput* out = NoSoundOf(state);
    if (out->bytes == 0 || length > out->bytes)
        return RESULT_INVALID_PARAM;
    offset %= out->bytes;
    *first = out->buffer + offset;
    if (uint64_t(offset) + length > out->bytes) {
        *second = out->buffer;
        *firstLength = out->bytes - offset;
        *secondLength = offset + length - out->bytes;
    } else {
        *second = nullptr;
        *firstLength = length;
        *secondLength = 0;
    }
    return RESULT_OK;
}

TonalResult BlockInit(OutputState* state, int32_t, uint32_t, int32_t*, int32_t, int32_t*, int32_t blockLength,
                      int32_t, void*) {
    NoSoundOutput* out = NoSoundOf(state);
    int32_t rate = 0, format = 0, channels = 0;
    out->system->getSoftwareFormat(&rate, &format, &channels, nullptr, nullptr, nullptr);
    if (blockLength <= 0)
        return RESULT_INVALID_PARAM;
    out->blockLength = uint32_t(blockLength);
    return Allocate(out, out->blockLength, channels, format);
}

TonalResult BlockUpdate(OutputState* state) {
    NoSoundOutput* out = NoSoundOf(state);
    if (state->readFromMixer)
        state->readFromMixer(state, out->buffer, out->blockLength);
    return RESULT_OK;
}

OutputDescription Describe(const char* name, int32_t polling, int32_t type) {
    OutputDescription d = {};
    d.name = name;
    d.version = OUTPUT_VERSION;
    d.polling = polling;
    d.getNumDrivers = OutputOneDriver;
    d.getDriverName = DriverName;
    d.getDriverCaps = OutputAllFormatsCaps;
    d.close = Close;
    d.type = type;
    d.instanceSize = sizeof(NoSoundOutput);
    return d;
}

}  // namespace

uint64_t OutputNoSoundClockAdvance(OutputNoSoundClock* clock, uint32_t now) {
    clock->ms = clock->started ? clock->ms + uint32_t(now - clock->last) : now;
    clock->last = now;
    clock->started = 1;
    return clock->ms;
}

uint32_t OutputNoSoundClockPosition(int32_t rate, uint64_t ms, uint32_t ringSamples) {
    const uint64_t samples = TonalMsToSamples64(ms, uint32_t(rate));
    return ringSamples ? uint32_t(samples % ringSamples) : uint32_t(samples);
}

OutputDescription* OutputNoSoundGetDescription() {
    static OutputDescription s_description = [] {
        OutputDescription d = Describe("Tonal NoSound Output", 1, 2);
        d.init = RingInit;
        d.getPosition = RingPosition;
        d.lock = RingLock;
        return d;
    }();
    return &s_description;
}

OutputDescription* OutputNoSoundNrtGetDescription() {
    static OutputDescription s_description = [] {
        OutputDescription d = Describe("Tonal NoSound Output - Non real-time", 0, 4);
        d.init = BlockInit;
        d.update = BlockUpdate;
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
