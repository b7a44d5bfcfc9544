// The device a test suite shares: creating Direct3D costs most of a second
// here. Chosen by probing, with its Direct3D objects wrapped by the proxy.
#pragma once

#include <gtest/gtest.h>

#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "engine/gr/grdevice.h"

inline HGrDevice Dx9TestOpenDevice(unsigned width, unsigned height) {
    Dx9DdiInstall();
    IDirect3D9* d3d = Dx9BindGetD3D();
    EXPECT_TRUE(d3d);
    if (!d3d)
        return nullptr;
    Dx9Proxy::WrapD3D(d3d);
    HGrDevice dev = GrDeviceCreate(0, 0, nullptr);
    EXPECT_TRUE(dev);
    if (dev) {
        GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, (int)width);
        GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, (int)height);
    }
    return dev;
}

inline void Dx9TestCloseDevice(HGrDevice* dev) {
    GrDeviceClose(*dev);
    *dev = nullptr;
    Dx9Proxy::UnwrapAll();
}
