// What the screen tests draw on and read back: a windowed device of the
// Direct3D 9 back-end, and the captures its render passes write into the
// folder "Capture" once FrSysStartCapture was called (or, in a playback, by
// themselves): 24-bit bitmaps of the screen, rows from the bottom.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/grdevice.h"

// The default device, width x height in a window; null when it cannot be made.
inline HGrDevice ScreenTestCreateDevice(unsigned width, unsigned height) {
    W9xInstall();
    Dx9DdiInstall();
    if (!Dx9BindGetD3D())
        return nullptr;
    HGrDevice device = GrDeviceCreate(0, 0, nullptr);
    if (!device)
        return nullptr;
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
    if (GrDeviceValidate(device) != 1) {
        GrDeviceClose(device);
        return nullptr;
    }
    GrDeviceSetDefault(device);
    return device;
}

inline std::wstring ScreenTestCaptureName(unsigned index) {
    wchar_t name[32];
    swprintf(name, 32, L"Capture\\%08u.bmp", index);
    return name;
}

struct ScreenShot {
    std::vector<uint8_t> file;  // the bitmap as written
    unsigned width = 0, height = 0;

    bool IsComplete() const { return file.size() == 54 + (size_t)width * height * 3; }
    uint32_t Pixel(unsigned x, unsigned y) const {  // y from the top
        const uint8_t* p = &file[54 + ((height - 1 - y) * width + x) * 3];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
};

// Capture number index of a screen of width x height; a missing or short
// file fails the test and comes back incomplete.
inline ScreenShot ScreenTestReadCapture(unsigned index, unsigned width, unsigned height) {
    ScreenShot shot;
    shot.width = width;
    shot.height = height;
    FILE* in = _wfopen(ScreenTestCaptureName(index).c_str(), L"rb");
    EXPECT_NE(in, nullptr) << "capture " << index;
    if (!in)
        return shot;
    shot.file.resize(54 + (size_t)width * height * 3 + 1);
    shot.file.resize(fread(shot.file.data(), 1, shot.file.size(), in));
    fclose(in);
    EXPECT_TRUE(shot.IsComplete()) << "capture " << index << ": " << shot.file.size() << " bytes";
    return shot;
}

// Each channel within tolerance.
inline bool ScreenTestNear(uint32_t a, uint32_t b, int tolerance) {
    for (unsigned shift : {16u, 8u, 0u}) {
        if (std::abs((int)(a >> shift & 255) - (int)(b >> shift & 255)) > tolerance)
            return false;
    }
    return true;
}

inline std::string ScreenTestHex(uint32_t rgb) {
    char text[16];
    snprintf(text, sizeof(text), "%06x", rgb);
    return text;
}
