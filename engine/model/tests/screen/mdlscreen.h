// Shared by the model screen tests: the Direct3D 9 device in the game window,
// a frame's capture and its picture kept next to the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/tests/dx9capture.h"
#include "engine/gr/grcombiner.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grrender.h"
#include "engine/model/mdlpriv.h"
#include "tools/hostrun/hostfolder.h"

namespace mdlscreen {

const unsigned WIDTH = 320, HEIGHT = 240;
const uint32_t BACKGROUND = 0x203040;

// The back-end installed and a windowed device of the picture's size; null on failure.
inline HGrDevice CreateDevice() {
    Dx9DdiInstall();
    if (!Dx9BindGetD3D())
        return nullptr;
    HGrDevice dev = GrDeviceCreate(0, 0, nullptr);
    if (!dev)
        return nullptr;
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
    return GrDeviceValidate(dev) == 1 ? dev : nullptr;
}

inline void Clear(HGrDevice dev) {
    const uint32_t clear = 0xFF000000 | BACKGROUND;
    GrDeviceClear(dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &clear);
}

// The instance's render model placed and drawn in the current pass.
inline void DrawModel(HGrDevice dev, HModel model) {
    ModelInstance* inst = ModelFromHandle(model);
    ModelLoadWorldTransform(inst);
    for (unsigned i = 0; i < IGrCombinerGetTransformCount(IGrModelFromHandle(inst->m_grModel)->m_combiner); ++i)
        GrModelSetWorldTransform(inst->m_grModel, i);
    GrModelSetCamera(inst->m_grModel);
    GrDeviceRender(dev, 1, &inst->m_grModel, 0);
}

// What was drawn since the clear, as 0xRRGGBB; the frame ends.
inline std::vector<uint32_t> Capture(HGrDevice dev) {
    return Dx9TestCapture(dev, WIDTH, HEIGHT);
}

// The picture as a PNG next to the tests (when ImageMagick is there).
inline void SavePng(const std::vector<uint32_t>& pixels, const std::string& name) {
    if (!HostFolder::HaveTool("/usr/bin/convert"))
        return;
    HostFolder dir("qm-model-screen");
    std::vector<uint8_t> rgba;
    for (uint32_t p : pixels)
        rgba.insert(rgba.end(), {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, 255});
    ASSERT_TRUE(dir.Write("shot.rgba", rgba.data(), rgba.size()));
    const std::string script = "/usr/bin/convert -size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) +
                               " -depth 8 rgba:" + dir.Unix("shot.rgba") + " -strip '" MODEL_SCREEN_DIR "/" +
                               name + "'";
    EXPECT_TRUE(dir.Run(script));
}

}  // namespace mdlscreen
