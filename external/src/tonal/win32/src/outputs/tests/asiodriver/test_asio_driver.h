#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/outputs/tonal_output_asio_driver.h"

// A small ASIO driver for the output's tests: four classes whose class ids end
// in 0..3, each playing the driver a test describes, and recording the calls.

struct TestAsioDriver {
    char name[64];
    int32_t inputs;
    int32_t outputs;
    int32_t types[16];  // per channel, inputs first
    int32_t preferred;
    double rate;
    int32_t initSucceeds;
    int32_t outputReadyAnswer;
    char calls[2048];  // "init;getBufferSize;..."
    tonal::AsioCallbacks* callbacks;
    tonal::AsioBufferInfo* infos;
    int32_t infoCount;
    int32_t alive;  // driver objects not yet released
    int32_t bufferSize;
    // Misbehaviour: one more buffer switch while the buffers are disposed,
    // recording whether the host wrote into them then.
    int32_t switchOnDispose;
    int32_t servedAfterDispose;
    // Misbehaviour: once its buffers are made, every entry's channel number
    // becomes this (when rewriteChannels is set).
    int32_t rewriteChannels;
    int32_t rewrittenChannel;
};

struct TestAsioState {
    TestAsioDriver drivers[4];
};

// {5A1B0C00-1111-4222-8333-44445555660N}
inline CLSID TestAsioClass(int n) {
    return {0x5A1B0C00, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, uint8_t(n)}};
}

using TestAsioGetStateFn = TestAsioState* (*)();
