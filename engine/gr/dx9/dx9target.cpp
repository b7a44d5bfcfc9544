// Render-target textures: drawing into one, and copying the back buffer into one.
#include "engine/gr/dx9/dx9texture.h"

// The depth surface of texture targets follows the largest target in use.
static bool EnsureTargetDepth(Dx9Context* context, Coord2u dims) {
    if (context->targetDepth && context->targetDepthWidth >= dims.x && context->targetDepthHeight >= dims.y)
        return true;
    Dx9Release(context->targetDepth);
    context->targetDepthWidth = context->targetDepthHeight = 0;
    if (FAILED(context->device->CreateDepthStencilSurface(dims.x, dims.y, context->depthFormat, D3DMULTISAMPLE_NONE,
                                                          0, TRUE, &context->targetDepth, nullptr)))
        return false;
    context->targetDepthWidth = dims.x;
    context->targetDepthHeight = dims.y;
    return true;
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
    const bool depth = useDepth && EnsureTargetDepth(context, dims);
    DX9_CHECK(context->device->SetRenderTarget(0, surface));
    surface->Release();
    context->device->SetDepthStencilSurface(depth ? context->targetDepth : nullptr);
    context->depthDisabled = depth ? 0 : 1;
    context->devRenderTarget = id;
    return Dx9ApplyViewport(context);
}

int Dx9CopyBackBuffer(Dx9Context* context, int id) {
    if (!context->device)
        return DDI_NO_DEVICE;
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
    if (copied == D3DERR_DEVICELOST)
        return DDI_DEVICE_LOST;
    if (copied == D3DERR_NOTAVAILABLE)
        return DDI_FAILED;
    DX9_CHECK(copied);
    return DDI_OK;
}
