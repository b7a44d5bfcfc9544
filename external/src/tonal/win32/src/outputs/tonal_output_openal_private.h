#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_feeder.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_openal_api.h"

namespace tonal {

class ChannelOpenAL;
class ChannelPool;

constexpr int OPENAL_MAX_DRIVERS = 32;
constexpr int32_t OPENAL_RATE = 44100;

// The EAX generation of the device, newest first.
enum OpenALEaxLevel : int32_t {
    OPENAL_EAX_NONE = 0,
    OPENAL_EAX5 = 1,
    OPENAL_EAX4 = 2,
    OPENAL_EAX3 = 3,
    OPENAL_EAX2 = 4,
};

struct OpenALSource {
    uint8_t inUse;
    uint32_t name;
    uint32_t* buffers;  // block count buffer names, 0 where none was made
};
static_assert(sizeof(void*) != 4 || sizeof(OpenALSource) == 12);

// Zero-filled by the registry; only the output base is constructed.
struct OpenALOutput : Output {
    OutputFeeder feeder;
    AlEntries al;
    uint8_t loaded;
    uint8_t enumerated;
    uint8_t initialised;
    AlDevice* device;
    AlContext* context;
    int32_t driverCount;
    char* drivers[OPENAL_MAX_DRIVERS];
    int32_t blockCount;
    uint32_t blockLength;  // samples
    uint32_t blockSize;    // bytes
    uint32_t writePosition;  // samples
    uint8_t* ring;
    int32_t hardwareChannels;
    ChannelOpenAL* channels;  // the voices of `pool`, in its order
    ChannelPool* pool;
    int32_t sourceCount;
    OpenALSource* sources;
    int32_t firstMixSource;
    int32_t mixFormat;  // the OpenAL format of the mix
    int32_t budget;
    int32_t outputChannels;
    int32_t eaxLevel;  // OpenALEaxLevel
    uint8_t mixReverbMuted;
    EaxSetFn eaxSet;
    EaxGetFn eaxGet;
    EaxSetBufferModeFn eaxSetBufferMode;
    EaxGetBufferModeFn eaxGetBufferMode;
};

inline OpenALOutput* OpenALOf(OutputState* state) { return static_cast<OpenALOutput*>(Output::FromState(state)); }

}  // namespace tonal
