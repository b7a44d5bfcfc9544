#pragma once

#include <unknwn.h>

#include <cstdint>

namespace tonal {

// What an ASIO driver speaks: a COM object whose class id is also its interface
// id, with plain C++ virtual calls after IUnknown. Answers are 0 for success
// except init, which answers nonzero when it succeeded.

enum AsioSampleType : int32_t {
    ASIO_INT16_MSB = 0,
    ASIO_INT24_MSB = 1,
    ASIO_INT32_MSB = 2,
    ASIO_FLOAT32_MSB = 3,
    ASIO_FLOAT64_MSB = 4,
    ASIO_INT32_MSB16 = 8,  // 8..11: 32-bit words carrying 16, 18, 20 or 24 bits
    ASIO_INT32_MSB24 = 11,
    ASIO_INT16_LSB = 16,
    ASIO_INT24_LSB = 17,
    ASIO_INT32_LSB = 18,
    ASIO_FLOAT32_LSB = 19,
    ASIO_FLOAT64_LSB = 20,
    ASIO_INT32_LSB16 = 24,  // 24..27 as 8..11
    ASIO_INT32_LSB24 = 27,
};

struct AsioSamples {
    uint32_t high, low;
};

struct AsioChannelInfo {
    int32_t channel;
    int32_t isInput;
    int32_t isActive;
    int32_t channelGroup;
    int32_t type;  // AsioSampleType
    char name[32];
};
static_assert(sizeof(AsioChannelInfo) == 52);

struct AsioBufferInfo {
    int32_t isInput;
    int32_t channel;
    void* buffers[2];
};
static_assert(sizeof(void*) != 4 || sizeof(AsioBufferInfo) == 16);

// The time record of a buffer switch with time information.
#pragma pack(push, 4)
struct AsioTime {
    int32_t reserved[4];
    double speed;
    AsioSamples systemTime;
    AsioSamples samplePosition;
    double sampleRate;
    uint32_t flags;  // 1 system time valid, 2 sample position valid
    uint8_t reserved2[12];
    double timeCodeSpeed;
    AsioSamples timeCodeSamples;
    uint32_t timeCodeFlags;
    uint8_t future[64];
};
#pragma pack(pop)
static_assert(sizeof(AsioTime) == 148);

struct AsioCallbacks {
    void (*bufferSwitch)(int32_t index, int32_t directProcess);
    void (*sampleRateDidChange)(double rate);
    int32_t (*message)(int32_t selector, int32_t value, void* message, double* opt);
    AsioTime* (*bufferSwitchTimeInfo)(AsioTime* time, int32_t index, int32_t directProcess);
};

struct IAsioDriver : IUnknown {
    virtual int32_t init(void* systemReference) = 0;
    virtual void getDriverName(char* name) = 0;  // 32 bytes
    virtual int32_t getDriverVersion() = 0;
    virtual void getErrorMessage(char* text) = 0;  // 124 bytes
    virtual int32_t start() = 0;
    virtual int32_t stop() = 0;
    virtual int32_t getChannels(int32_t* inputs, int32_t* outputs) = 0;
    virtual int32_t getLatencies(int32_t* input, int32_t* output) = 0;
    virtual int32_t getBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity) = 0;
    virtual int32_t canSampleRate(double rate) = 0;
    virtual int32_t getSampleRate(double* rate) = 0;
    virtual int32_t setSampleRate(double rate) = 0;
    virtual int32_t getClockSources(void* clocks, int32_t* count) = 0;
    virtual int32_t setClockSource(int32_t reference) = 0;
    virtual int32_t getSamplePosition(AsioSamples* position, AsioSamples* timeStamp) = 0;
    virtual int32_t getChannelInfo(AsioChannelInfo* info) = 0;
    virtual int32_t createBuffers(AsioBufferInfo* infos, int32_t count, int32_t size, AsioCallbacks* callbacks) = 0;
    virtual int32_t disposeBuffers() = 0;
    virtual int32_t controlPanel() = 0;
    virtual int32_t future(int32_t selector, void* option) = 0;
    virtual int32_t outputReady() = 0;
};

}  // namespace tonal
