/*
 * Keeps one pointer to the table of graphics functions that the passes call through; it is never
 * null, since passing null selects the built-in table.
 */
#include "engine/services/postproc/postprocgr.h"

#include "engine/gr/grdevice.h"

namespace {

void DeviceSetRenderTarget(HGrTexture texture, bool useDepthBuffer) {
    GrDeviceSetRenderTarget(nullptr, texture, useDepthBuffer);
}

unsigned DeviceCopyBackBuffer(HGrTexture texture) {
    return GrDeviceCopyBackBuffer(nullptr, texture);
}

// Only the two device calls are set; the other entries are null.
const PostProcGraphics s_deviceOnly = {
    nullptr, nullptr, nullptr, DeviceSetRenderTarget, DeviceCopyBackBuffer, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,
};

const PostProcGraphics* s_graphics = &s_deviceOnly;

}  // namespace

// Kept by pointer, so the table must outlive its use.
void PostProcSetGraphics(const PostProcGraphics* graphics) {
    s_graphics = graphics ? graphics : &s_deviceOnly;
}

const PostProcGraphics& PostProcGetGraphics() {
    return *s_graphics;
}
