// Render-target textures: drawing into one, and copying the back buffer into one.
#include "engine/gr/dx9/dx9texture.h"

// The depth surface of texture targets grows to the largest target in use.
static int EnsureTargetDepth(Dx9Context* context, Coord2u dims) {
    if (context->targetDepth && context->targetDepthWidth >= dims.x && context->targetDepthHeight >= dims.y)
        return DDI_OK;
    const UINT width = dims.x > context->targetDepthWidth ? dims.x : context->targetDepthWidth;
    const UINT height = dims.y > context->targetDepthHeight ? dims.y : context->targetDepthHeight;
    Dx9Release(context->targetDepth);
    context->targetDepthWidth = context->targetDepthHeight = 0;
    context->device->EvictManagedResources();
    const HRESULT created = context->device->CreateDepthStencilSurface(
        width, height, context->depthFormat, D3DMULTISAMPLE_NONE, 0, TRUE, &context->targetDepth, nullptr);
    if (created == D3DERR_OUTOFVIDEOMEMORY)
        return DDI_OUT_OF_VIDEO_MEMORY;
    DX9_CHECK(created);
    context->targetDepthWidth = width;
    context->targetDepthHeight = height;
    return DDI_OK;
}

// Level 0 of a render-target texture, made when needed.
static int TargetSurface(Dx9Context* context, int id, Coord2u* dims, IDirect3DSurface9** surface) {
    EGrFormat format;
    return IDxTextureGetSurface(context, id, false, true, &format, dims, surface);
}

int Dx9SetTextureTarget(Dx9Context* context, int id, bool useDepth) {
    Coord2u dims;
    IDirect3DSurface9* surface = nullptr;
    const int result = TargetSurface(context, id, &dims, &surface);
    if (result != DDI_OK)
        return result;
    // The back buffer's own surfaces are held first: the switch back needs them, not ours.
    if (!context->backBuffer)
        context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &context->backBuffer);
    if (!context->depthStencil)
        context->device->GetDepthStencilSurface(&context->depthStencil);
    context->depthDisabled = useDepth ? 0 : 1;
    IDirect3DSurface9* depth = nullptr;
    if (useDepth || (context->adapter.compatFlags & COMPAT_TARGET_DEPTH_SURFACE)) {
        D3DSURFACE_DESC back = {};
        if (context->backBuffer)
            context->backBuffer->GetDesc(&back);
        // The back buffer's own depth serves targets that fit in it, unless it is multisampled.
        depth = context->depthStencil;
        if (dims.x > back.Width || dims.y > back.Height || back.MultiSampleType != D3DMULTISAMPLE_NONE) {
            const int made = EnsureTargetDepth(context, dims);
            if (made != DDI_OK) {
                surface->Release();
                return made;
            }
            depth = context->targetDepth;
        }
    }
    const HRESULT set = context->device->SetRenderTarget(0, surface);
    surface->Release();
    if (set == D3DERR_DRIVERINTERNALERROR) {
        context->recoveryPending = 1;
        return DDI_RECOVERY_REQUESTED;
    }
    DX9_CHECK(set);
    context->device->SetDepthStencilSurface(depth);
    context->devRenderTarget = id;
    return Dx9ApplyViewport(context);
}

int Dx9CopyBackBuffer(Dx9Context* context, int id) {
    if (!context->device)
        return DDI_NO_DEVICE;
    // The texture is not written: unlike a skipped draw, that is a failure.
    if (context->devLost)
        return DDI_FAILED;
    ASSERT_TEXT(context->devRenderTarget == DDI_INVALID_ID, "context->devRenderTarget == DDI_INVALID_ID");
    Coord2u dims;
    IDirect3DSurface9* surface = nullptr;
    const int result = TargetSurface(context, id, &dims, &surface);
    if (result != DDI_OK)
        return result;
    Dx9EndScene(context);
    IDirect3DSurface9* backBuffer = nullptr;
    DX9_CHECK(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
    D3DSURFACE_DESC desc;
    backBuffer->GetDesc(&desc);
    // Only a copy of the same size: no filtering.
    HRESULT copied = D3DERR_NOTAVAILABLE;
    if (desc.Width == dims.x && desc.Height == dims.y)
        copied = context->device->StretchRect(backBuffer, nullptr, surface, nullptr, D3DTEXF_NONE);
    backBuffer->Release();
    surface->Release();
    if (copied == D3DERR_DEVICELOST || copied == D3DERR_NOTAVAILABLE)
        return DDI_FAILED;
    DX9_CHECK(copied);
    return DDI_OK;
}
