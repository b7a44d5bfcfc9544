// Shared by the model screen tests: the Direct3D 9 device in the game window,
// a frame's capture and its picture kept next to the tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/tests/dx9capture.h"
#include "engine/gr/grcombiner.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlpriv.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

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

// The view from the eye to the target (up -z) in the picture's frustum, the
// model system's view point, and one white directional light along `light`.
// The view and projection start afresh: the transform calls multiply onto
// what is there, so a second view would otherwise look through the first.
inline HGrLight LookFrom(Coord3f eye, Coord3f target, Coord3f facing, Coord3f light) {
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, {0, 0, -1});
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-480, -360, 480, 360}, 1000);
    ModelSetViewPoint(eye, facing);
    const uint32_t white = 0xFFFFFFFF;
    HGrLight sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &white, 1);
    GrLightSetDirection(sun, light, false);
    return sun;
}

// The render list drawn and captured; the list is emptied.
inline std::vector<uint32_t> DrawList(HGrDevice dev, TArray<HGrModel>* list) {
    Clear(dev);
    for (HGrModel m : *list)
        GrModelSetCamera(m);
    GrDeviceRender(dev, list->Count(), list->Ptr(), 0);
    list->Clear();
    return Capture(dev);
}

// Until the model's textures have arrived (at the device's ends of frames)
// and it has faded in, at most five seconds; the frames draw nothing.
inline void WaitUntilShown(HGrDevice dev, HModel model) {
    const ModelInstance* inst = ModelFromHandle(model);
    TArray<HGrModel> list;
    for (int i = 0; i < 500 && !(inst->m_flags2 & MODEL_FLAG2_READY); ++i) {
        Sleep(10);
        GrDeviceEndFrame(dev);
        ModelAnimate(model, 0, &list, 0);
        list.Clear();
    }
}

inline unsigned CoveredCount(const std::vector<uint32_t>& pixels) {
    unsigned n = 0;
    for (uint32_t p : pixels)
        n += p != BACKGROUND;
    return n;
}

inline unsigned ChangedCount(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    unsigned n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// The model stands inside the picture: its corners show the background.
inline void ExpectCornersClear(const std::vector<uint32_t>& pixels) {
    for (unsigned corner : {0u, WIDTH - 1, (HEIGHT - 1) * WIDTH, HEIGHT * WIDTH - 1})
        EXPECT_EQ(pixels[corner], BACKGROUND) << corner;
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
                               " -depth 8 rgba:" + dir.Unix("shot.rgba") + " -strip '" + std::string(MODEL_SCREEN_DIR) +
                               "/" + name + "'";
    EXPECT_TRUE(dir.Run(script));
}

}  // namespace mdlscreen
