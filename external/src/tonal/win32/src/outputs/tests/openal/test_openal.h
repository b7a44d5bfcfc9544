#pragma once

#include <guiddef.h>

#include <cstdint>

// A small OpenAL library for the output's tests ("openal32.dll"): devices,
// sources with buffer queues that play only when a test says so, and EAX
// property sets that keep what is set and refuse records of the wrong size.
// Every call is written to a log.

struct TestAlSource {
    uint32_t queue[64];
    int32_t queued;
    int32_t processed;  // the first `processed` queued buffers have played
    int32_t state;      // 0x1011 initial, 0x1012 playing, 0x1013 paused, 0x1014 stopped
    int32_t relative, looping;
    float gain, pitch, referenceDistance, maxDistance, rolloff;
    float position[3];
    uint8_t live;
};

struct TestAlBuffer {
    int32_t format;
    int32_t size;
    int32_t frequency;
    int16_t first;  // the first sample of the data
    uint8_t live;
    int16_t data[256];  // the data's first samples
};

struct TestAlEaxValue {
    GUID set;
    uint32_t property;
    uint32_t source;
    uint32_t size;
    uint8_t data[128];
};

struct TestAlState {
    char devices[256];  // names, each ended by a zero byte, the list by an empty name
    char broken[64];    // a device that cannot be opened
    char old[64];       // a device of version 1.0
    char extensions[256];
    int32_t maxSources;
    TestAlSource sources[160];  // name = index + 1
    TestAlBuffer buffers[4096];
    int32_t error;  // the pending OpenAL error
    int32_t openDevices;
    int32_t liveContexts;
    void* current;  // the current context
    float speedOfSound;
    float doppler;
    float listener[3][3];  // position, velocity, forward (up not kept)
    TestAlEaxValue eax[512];
    int32_t eaxCount;
    int32_t badEaxSizes;  // EAX calls refused for a record of the wrong size
    char log[65536];
};

using TestAlGetStateFn = TestAlState* (*)();
using TestAlPlayedFn = void (*)(uint32_t source, int32_t count);
