// The back buffer of a test frame, read before the present.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/gr/grdevice.h"

// What was drawn since the clear, as 0xRRGGBB; the frame ends.
inline std::vector<uint32_t> Dx9TestCapture(HGrDevice dev, unsigned width, unsigned height) {
    GrDeviceFlush(dev);
    std::vector<uint32_t> pixels(width * height, 0xDEADBEEF);
    const unsigned size[2] = {width, height};
    EXPECT_EQ(GrDeviceCapture(dev, GR_FORMAT_ARGB8888, size, pixels.data()), 1u);
    GrDeviceEndFrame(dev);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}
