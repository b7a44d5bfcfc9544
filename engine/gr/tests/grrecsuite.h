// A test suite whose tests draw on one device of the recording back-end, the
// default device while the suite runs.
#pragma once

#include <gtest/gtest.h>

#include "engine/gr/grdevice.h"
#include "engine/gr/tests/grrecorder.h"

class CRecorderSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_device = CreateQuietDevice();
        GrDeviceSetDefault(s_device);
    }
    static void TearDownTestSuite() {
        GrDeviceClose(s_device);
        Recorder::Reset();
    }
    static inline HGrDevice s_device;
};
