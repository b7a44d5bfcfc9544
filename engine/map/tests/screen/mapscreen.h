// The map's screen tests' device: Direct3D 9 under Wine at 256 x 192, and
// their pictures kept beside them as PNGs (by ImageMagick, when it is here).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/dx9/dx9.h"
#include "engine/frame/tests/screenshot.h"
#include "engine/gr/dx9/tests/dx9capture.h"
#include "engine/gr/grdevice.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace mapscreen {

const unsigned WIDTH = 256, HEIGHT = 192;

inline void Screenshot(const char name[], const std::vector<uint32_t>& pixels) {
    if (!HostFolder::HaveTool("/usr/bin/convert"))
        return;
    HostFolder dir("mapscreen");
    std::vector<uint8_t> rgba;
    for (uint32_t p : pixels)
        rgba.insert(rgba.end(), {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, 255});
    ASSERT_TRUE(dir.Write("shot.rgba", rgba.data(), rgba.size()));
    const std::string script = "/usr/bin/convert -size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) +
                               " -depth 8 rgba:" + dir.Unix("shot.rgba") + " -strip '" + std::string(MAP_SCREEN_DIR) +
                               "/" + name + "'";
    EXPECT_TRUE(dir.Run(script));
}

// The device, made once for the test program (the back-end is the process's).
class CScreenTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dev = ScreenTestCreateDevice(WIDTH, HEIGHT);
        ASSERT_TRUE(s_dev);
    }
    static void TearDownTestSuite() {
        GrDeviceClose(s_dev);
        s_dev = nullptr;
    }
    static inline HGrDevice s_dev;
};

}  // namespace mapscreen
