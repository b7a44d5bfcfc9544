// The device a test suite shares: creating Direct3D costs most of a second
// here. Chosen by probing, with its Direct3D objects wrapped by the proxy.
#pragma once

#include <gtest/gtest.h>

#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grtexture.h"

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

// A render-target texture of the back buffer's size and format class, as a
// back-buffer copy needs.
inline HGrTexture Dx9TestBackBufferTarget(Dx9Context* context) {
    IDirect3DSurface9* backBuffer = nullptr;
    EXPECT_EQ(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc = {};
    if (backBuffer) {
        backBuffer->GetDesc(&desc);
        backBuffer->Release();
    }
    HGrTexture target = GrTextureCreateRenderTarget(Coord2u(64, 64), 0);
    GrTextureSetRenderTargetDesc(target, Coord2u(desc.Width, desc.Height), GR_FORMAT_XRGB8888);
    return target;
}
