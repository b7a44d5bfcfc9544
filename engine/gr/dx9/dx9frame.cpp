// Frames on the device: device changes, scenes, clears, presents, captures,
// viewports, clip planes, fog and render targets, and lost devices.
#include <cmath>

#include "base/os/win32/osinput.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9texture.h"
#include "engine/gr/dx9/dx9perfhud.h"
#include "engine/gr/dx9/dx9state.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grperf.h"

// These bits send Dx9ApplyChanges down the path that sizes the window and creates or resets the
// device. 0x80 is among them, so CHANGE_RESTORE alone is enough to take that path.
const uint32_t CHANGE_DEVICE = 0x2B8D;
// Besides starting the device path, 0x80 is in the masks for clip planes, cursor, gamma and
// viewport in Dx9ApplyChanges, so a restore also sends that state again.
const uint32_t CHANGE_RESTORE = 0x80;

// Can be called with no scene open. Present, capture and reset all call it first, because that
// work has to happen outside a scene.
void Dx9EndScene(Dx9Context* context) {
    if (!context->inScene)
        return;
    context->inScene = 0;
    context->device->EndScene();
}

// Opens the scene on demand and does nothing when one is already open. On a lost device it first
// tries a restore, so each call made while the device is lost is another attempt to recover it.
int Dx9BeginScene(Dx9Context* context) {
    if (context->inScene)
        return DDI_OK;
    if (context->devLost && !Dx9ApplyChanges(context, CHANGE_RESTORE))
        return DDI_DEVICE_LOST;
    ASSERT(context->device);
    if (FAILED(context->device->BeginScene()))
        return DDI_DEVICE_LOST;
    context->inScene = 1;
    return DDI_OK;
}

// Planes beyond what the adapter takes are left out, with one warning while
// the same count is asked for.
static unsigned ClipPlanesToUse(Dx9Context* context) {
    const unsigned asked = context->clipPlanes.Count();
    // Without user clip planes the draw folds the first plane into the projection.
    unsigned available = context->adapter.compatFlags & COMPAT_NO_CLIP_PLANES ? 1 : context->adapter.userClipPlanes;
    // An adapter may report more planes than Direct3D has enable bits for, so the count is capped
    // before it is used as a plane index.
    if (available > D3DMAXUSERCLIPPLANES)
        available = D3DMAXUSERCLIPPLANES;
    if (asked <= available) {
        // Clearing the remembered count lets the warning appear again if a later request is too
        // large.
        context->clipPlanesCut = 0;
        return asked;
    }
    // With 8 planes asked for and 6 available, the first call logs and stores 8. Later calls with
    // 8 return 6 silently, while a request for 9 logs again.
    if (context->clipPlanesCut != asked) {
        context->clipPlanesCut = asked;
        LogPrintf(LOG_WARNING, "Clip planes: %u asked for, the adapter takes %u; the others are left out", asked,
                  available);
    }
    return available;
}

// Sends the stored planes to the device, multiplied as row vectors by the matrix when there is
// one. clipPlanesInUse is set before the compatibility exit, so it is current even on adapters
// where nothing is sent to the device.
int Dx9ApplyClipPlanes(Dx9Context* context, const float (*matrix)[4]) {
    const unsigned count = ClipPlanesToUse(context);
    context->clipPlanesInUse = count;
    if (context->adapter.compatFlags & COMPAT_NO_CLIP_PLANES)
        return DDI_OK;
    // Untransformed planes belong to no frustum, so the remembered id is dropped.
    if (!matrix)
        context->frustumId = DDI_INVALID_ID;
    // Failures are gathered rather than returned at once, so the remaining planes and the enable
    // mask are still sent.
    bool failed = false;
    for (unsigned i = 0; i < count; ++i) {
        const float* p = context->clipPlanes[i].v;
        float plane[4];
        for (unsigned c = 0; c < 4; ++c)
            plane[c] = matrix ? p[0] * matrix[0][c] + p[1] * matrix[1][c] + p[2] * matrix[2][c] + p[3] * matrix[3][c]
                              : p[c];
        failed |= FAILED(context->device->SetClipPlane(i, plane));
    }
    // One bit per plane, starting at the lowest: 3 planes give 7 and 0 planes give 0, which turns
    // clipping off. A count of 32 needs its own case, since shifting a 32-bit value by 32 is
    // undefined.
    const DWORD enabled = count < 32 ? (1u << count) - 1 : 0xFFFFFFFF;
    failed |= FAILED(context->device->SetRenderState(D3DRS_CLIPPLANEENABLE, enabled));
    return failed ? DDI_FAILED : DDI_OK;
}

// The id is stored before the planes are applied because Dx9ApplyClipPlanes clears it when the
// matrix is null. A null matrix is accepted only together with the invalid id.
int Dx9SetFrustum(Dx9Context* context, int frustumId, const float (*matrix)[4]) {
    ASSERT(frustumId == DDI_INVALID_ID || matrix);
    context->frustumId = frustumId;
    return Dx9ApplyClipPlanes(context, matrix);
}

// Uses the texture's size while a texture is the target, and the back buffer's size otherwise or
// when the texture gives no dimensions.
static void TargetSize(const Dx9Context* context, unsigned* width, unsigned* height) {
    Coord2u dims;
    if (context->devRenderTarget != DDI_INVALID_ID &&
        IDxTextureGetDims(const_cast<Dx9Context*>(context), context->devRenderTarget, &dims)) {
        *width = dims.x;
        *height = dims.y;
        return;
    }
    *width = context->backBufferWidth;
    *height = context->backBufferHeight;
}

// The stored viewport holds left, bottom, right and top as fractions with the origin at the
// bottom, while Direct3D counts rows from the top. On an 800 by 600 target, {0.5, 0, 1, 0.5}
// becomes X 400, Y 300, width 400, height 300: the lower right quarter.
int Dx9ApplyViewport(Dx9Context* context) {
    unsigned w, h;
    TargetSize(context, &w, &h);
    const float* v = context->viewport;
    D3DVIEWPORT9 vp;
    vp.X = (DWORD)lroundf(v[0] * (float)w);
    vp.Y = (DWORD)lroundf((1 - v[3]) * (float)h);
    // The far edge is rounded first and the near edge subtracted, so neighbouring viewports meet
    // without a gap or overlap. On a width of 801 split at 0.5, the left part is 401 wide and the
    // right part starts at 401 with a width of 400.
    vp.Width = (DWORD)lroundf(v[2] * (float)w) - vp.X;
    vp.Height = (DWORD)lroundf((1 - v[1]) * (float)h) - vp.Y;
    vp.MinZ = 0;
    vp.MaxZ = 1;
    // The fields are unsigned, so swapped edges would show up as a huge size. The cast turns that
    // back into a negative number the check can catch.
    ASSERT((int)vp.Width >= 0);
    ASSERT((int)vp.Height >= 0);
    return FAILED(context->device->SetViewport(&vp)) ? DDI_FAILED : DDI_OK;
}

void Dx9ApplyGamma(Dx9Context* context) {
    int value;
    if (!(context->adapter.caps & DX9_CAP_GAMMA) || !Dx9GetMetric(context, GR_METRIC_GAMMA, &value))
        return;
    // The metric is fixed point with 65536 as 1.0, and 0 also stands for 1.0, which avoids
    // dividing by zero below. A value of 131072 gives a gamma of 2, so entry 64 becomes 32831,
    // about half of full scale.
    const double g = value ? value / 65536.0 : 1.0;
    D3DGAMMARAMP current, ramp;
    context->device->GetGammaRamp(0, &current);
    for (unsigned i = 0; i < 256; ++i) {
        const WORD level = (WORD)floor(pow(i / 255.0, 1.0 / g) * 65535.0);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = level;
    }
    // A ramp equal to the current one would not be sent again.
    if (!memcmp(&ramp, &current, sizeof(ramp))) {
        // The last entry is 65535 whatever the gamma, so flipping its lowest bit gives 65534:
        // enough to make the ramps differ, and too little to see.
        ramp.red[255] ^= 1;
        ramp.green[255] ^= 1;
        ramp.blue[255] ^= 1;
    }
    context->device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

// Takes the real size from the back buffer and publishes it as metrics. The size is zeroed first,
// so without a device or a back buffer both the context and the metrics say 0.
static void ReadBackBufferSize(Dx9Context* context) {
    context->backBufferWidth = context->backBufferHeight = 0;
    IDirect3DSurface9* surface = nullptr;
    if (context->device && SUCCEEDED(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        context->backBufferWidth = desc.Width;
        context->backBufferHeight = desc.Height;
        // GetBackBuffer adds a reference, and a device reset fails while a reference to the back
        // buffer is still held.
        surface->Release();
    }
    Dx9SetMetric(context, GR_METRIC_WIDTH, (int)context->backBufferWidth, false);
    Dx9SetMetric(context, GR_METRIC_HEIGHT, (int)context->backBufferHeight, false);
}

// A parent window takes precedence over the mode and makes this a child window. Without a parent,
// any mode other than fullscreen or windowed leaves the style alone.
static void ApplyStyle(Dx9Context* context) {
    HWND window = context->devWindow;
    LONG style = GetWindowLongW(window, GWL_STYLE);
    // The style is built from scratch below, so the visible bit is saved here and put back.
    // Otherwise changing the style would lose the window's shown state.
    const LONG visible = style & WS_VISIBLE;
    HWND parent = (HWND)g_dx9Services.deviceGetParentWindow(context->deviceIndex);
    HWND after = HWND_NOTOPMOST;
    if (parent) {
        style = WS_CHILD;
        SetParent(window, parent);
    } else if (context->devMode == GR_MODE_FULLSCREEN) {
        style = WS_POPUP | WS_SYSMENU;
        after = HWND_TOPMOST;
    } else if (context->devMode == GR_MODE_WINDOWED) {
        style = Dx9GetMetricOr(context, GR_METRIC_WINDOW_FIT, 0) ? WS_POPUP : WS_OVERLAPPEDWINDOW;
        // Frees the cursor from any rectangle it was confined to, since a windowed game shares the
        // desktop.
        ClipCursor(nullptr);
    } else {
        return;
    }
    SetWindowLongW(window, GWL_STYLE, style | visible);
    // Windows caches the frame, so a new style takes full effect only after a call with
    // SWP_FRAMECHANGED. The insert-after window is honoured here, because SWP_NOZORDER is not
    // passed.
    SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

// Applies the settings named by the change bits in a fixed order: mode, window, device, then
// device state and options. Returns 0 without a window or when the device could not be created or
// reset, and 1 otherwise. It must not be re-entered, which g_dx9Updating checks.
unsigned Dx9ApplyChanges(Dx9Context* context, uint32_t bits) {
    if (!context->devWindow)
        return 0;
    // Merged after the window check, so deferred changes survive a call made while there is no
    // window.
    bits |= context->deferredChanges;
    context->deferredChanges = 0;
    // The scene has to be closed before the device can be reset further down.
    if (context->device)
        Dx9EndScene(context);
    ASSERT(!g_dx9Updating);
    g_dx9Updating = true;
    // Read before the mode is refreshed, so the count of visible windows moves only when hidden
    // turns to shown or back, not on every call.
    const bool wasHidden = context->devMode == GR_MODE_HIDDEN;
    unsigned mode;
    if (g_dx9Services.deviceGetMode(context->deviceIndex, &mode))
        context->devMode = mode;
    if (context->devMode == GR_MODE_WINDOWED && (context->adapter.compatFlags & COMPAT_WINDOWED_IS_FULLSCREEN))
        context->devMode = GR_MODE_FULLSCREEN;
    const bool hidden = context->devMode == GR_MODE_HIDDEN;
    if (wasHidden != hidden) {
        if (hidden)
            --g_dx9VisibleWindows;
        else
            ++g_dx9VisibleWindows;
    }
    // The mode is written back because the compatibility flag above may have turned windowed into
    // fullscreen.
    g_dx9Services.deviceSetMode(context->deviceIndex, context->devMode, 0);
    if (context->devMode == GR_MODE_WINDOWED || (bits & 0x880))
        Dx9ReadDesktopMode(context);
    if (bits & 0x10000) {
        const char* title = g_dx9Services.deviceGetTitle(context->deviceIndex);
        SetWindowTextA(context->devWindow, title ? title : "");
    }
    if (bits & 0x10) {
        // Turns a frame limit into whole milliseconds per frame: 60 gives 16. A limit of 0 or less
        // means no wait, and a limit above 1000 also divides down to 0.
        const int fps = Dx9GetMetricOr(context, GR_METRIC_MAX_FPS, 0);
        context->presentInterval = fps > 0 ? 1000 / (unsigned)fps : 0;
    }
    // A minimised window has no useful client size for a back buffer, so the device is left alone.
    // Such a window can still take the placement branch below when 0x400 is set.
    if ((bits & CHANGE_DEVICE) && !IsIconic(context->devWindow)) {
        ASSERT(context->devWindow);
        ASSERT(IsWindow(context->devWindow));
        ApplyStyle(context);
        Dx9PlaceWindow(context, bits);
        // The back buffer takes the window's client size: size the window first.
        Dx9MoveWindow(context);
        const unsigned ok = Dx9CreateOrReset(context);
        // Runs before the result is checked, so the stored size and the metrics follow the device
        // after a failure too.
        ReadBackBufferSize(context);
        if (!ok) {
            ASSERT(context->devLost);
            // The flag has to be cleared on this early exit as well, or the assertion at the top
            // would fire on the next call.
            g_dx9Updating = false;
            return 0;
        }
        // The window is shown only once the device is ready, and SW_SHOWNA does so without
        // activating it.
        if (context->devMode == GR_MODE_HIDDEN)
            ShowWindow(context->devWindow, SW_HIDE);
        else
            ShowWindow(context->devWindow, SW_SHOWNA);
    } else if (bits & 0x400) {
        Dx9PlaceWindow(context, bits);
        Dx9MoveWindow(context);
    }
    // A reset returns the device to default state, so this comes after the device path. All four
    // masks contain 0x2080, so either of those bits sends everything again. The viewport relies on
    // the back buffer size read above.
    if (context->device && !context->devLost) {
        if (bits & 0x2082)
            Dx9ApplyClipPlanes(context, nullptr);
        if (bits & 0x2080)
            Dx9ApplyCursor(context);
        if (bits & 0x20A0)
            Dx9ApplyGamma(context);
        if (bits & 0x42080)
            Dx9ApplyViewport(context);
    }
    // From here on only options are updated, with no need for the device path to have run, so they
    // also change while the window is minimised.
    if (bits & 0x24000)
        context->shaderOption = Dx9GetMetricOr(context, 14, 0) && (context->adapter.caps & DX9_CAP_MIP_LINEAR);
    if (bits & 0x1000)
        context->shaderLevel = (uint32_t)Dx9GetMetricOr(context, GR_METRIC_DETAIL, 3);
    if (bits & 0x8000)
        IDxTextureSetDetail(context, (unsigned)Dx9GetMetricOr(context, GR_METRIC_TEXTURE_REDUCE, 0));
    g_dx9Updating = false;
    return 1;
}

// Record handlers.

static int Clear(Dx9Context* context, CDdiReader& reader) {
    // Fields are read in the order they lie in the record, before any early return.
    const unsigned flags = reader.U32();
    const D3DCOLOR color = reader.U32();
    if (!context->device)
        return DDI_NO_DEVICE;
    // A clear may be the first work of a frame, so it opens the scene itself and passes on a lost
    // device to the caller.
    const int begun = Dx9BeginScene(context);
    if (begun != DDI_OK)
        return begun;
    // On adapters with the compatibility flag, the back buffer's colour is cleared even when only
    // depth was asked for. Texture targets are exempt, so their contents stay unless a colour
    // clear is requested.
    DWORD d3dFlags = 0;
    if ((flags & GR_CLEAR_TARGET) ||
        (context->devRenderTarget == DDI_INVALID_ID && (context->adapter.compatFlags & COMPAT_CLEAR_TARGET_ALWAYS)))
        d3dFlags |= D3DCLEAR_TARGET;
    if (flags & GR_CLEAR_DEPTH) {
        ASSERT(!context->depthDisabled);
        d3dFlags |= D3DCLEAR_ZBUFFER;
    }
    // Direct3D rejects the whole clear if stencil is requested without a stencil buffer, so the
    // flag is dropped and the other parts still happen.
    if ((flags & GR_CLEAR_STENCIL) && context->stencilPresent) {
        ASSERT(!context->depthDisabled);
        d3dFlags |= D3DCLEAR_STENCIL;
    }
    // With no rectangles given, the clear covers the current viewport. Depth goes to 1, the far
    // end of the range set by Dx9ApplyViewport.
    context->device->Clear(0, nullptr, d3dFlags, color, 1.0f, 0);
    return DDI_OK;
}

// Each plane is four floats, hence the 16 bytes in the size check. The planes are kept in the
// context even when they are not applied now, so a later change or frustum can send them.
static int ClipPlanes(Dx9Context* context, CDdiReader& reader) {
    const unsigned applied = reader.U32();
    const unsigned count = reader.U32();
    // The count comes with the record: it must fit the record.
    ASSERT(count <= (reader.Size() - reader.Offset()) / 16);
    if (!context->device)
        return DDI_NO_DEVICE;
    context->clipPlanes.SetCount(count);
    for (unsigned i = 0; i < count; ++i)
        for (unsigned c = 0; c < 4; ++c)
            context->clipPlanes[i].v[c] = reader.F32();
    // On a lost device the planes are only stored, and the restore sends them.
    if (applied && !context->devLost)
        Dx9ApplyClipPlanes(context, nullptr);
    return DDI_OK;
}

static int Fog(Dx9Context* context, CDdiReader& reader) {
    const uint32_t color = reader.U32();
    const float start = reader.F32();
    const float end = reader.F32();
    // An end of 0, or one before the start, turns fog off and leaves the earlier parameters in
    // place.
    context->fogEnabled = end != 0 && end >= start;
    if (context->fogEnabled) {
        const float range = end - start;
        context->fogParams[0] = start;
        context->fogParams[1] = end;
        // The last two values let a factor be computed as [3] - distance * [2], which is 1 at the
        // start and 0 at the end. For 100 to 300 they are 0.005 and 1.5, so a distance of 200
        // gives 0.5.
        context->fogParams[2] = 1 / range;
        context->fogParams[3] = end / range;
        context->fogColorVector[0] = (float)(color >> 16 & 0xFF) / 255;
        context->fogColorVector[1] = (float)(color >> 8 & 0xFF) / 255;
        context->fogColorVector[2] = (float)(color & 0xFF) / 255;
        context->fogColorVector[3] = 1;
        context->fogColor = color;
    }
    return DDI_OK;
}

static int Haze(Dx9Context* context, CDdiReader& reader) {
    const float start = reader.F32();
    const float end = reader.F32();
    if (context->adapter.compatFlags & COMPAT_NO_HAZE)
        return DDI_OK;
    // The end must lie strictly beyond the start, which keeps the divisions below away from zero.
    // A range of 50 to 150 gives 50, 0.005, 0.01 and 1.5.
    context->hazeEnabled = end > start;
    if (context->hazeEnabled) {
        const float range = end - start;
        context->hazeParams[0] = start;
        context->hazeParams[1] = 1 / (2 * range);
        context->hazeParams[2] = 1 / range;
        context->hazeParams[3] = end / range;
    }
    return DDI_OK;
}

static int Viewport(Dx9Context* context, CDdiReader& reader) {
    // The order is left, bottom, right, top, as Dx9ApplyViewport reads it.
    for (float& v : context->viewport)
        v = reader.F32();
    if (!reader.U32())
        return DDI_OK;  // the pending change applies it
    if (!context->device)
        return DDI_NO_DEVICE;
    // Not an error: the values are stored, and a restore applies the viewport.
    if (context->devLost)
        return DDI_OK;
    return Dx9ApplyViewport(context);
}

// A lost device is skipped here, because the next Dx9BeginScene tries to restore it anyway.
static int Reset(Dx9Context* context) {
    if (!context->device)
        return DDI_NO_DEVICE;
    Dx9EndScene(context);
    if (!context->devLost && !(context->adapter.compatFlags & COMPAT_RESET_KEEPS_DEVICE))
        Dx9CreateOrReset(context);
    return DDI_OK;
}

// An estimate for the memory counters: 4 bytes per pixel for the listed formats and 2 for any
// other, with multisampling not counted. A missing surface counts as 0.
static uint32_t SurfaceBytes(IDirect3DSurface9* surface) {
    if (!surface)
        return 0;
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    const bool wide = desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8 ||
                      desc.Format == D3DFMT_D24S8 || desc.Format == D3DFMT_D32;
    return desc.Width * desc.Height * (wide ? 4 : 2);
}

// The performance display, over everything else of the frame.
static void DrawOverlay(Dx9Context* context) {
    if (!context->perfHud || !context->perfHud->visible)
        return;
    Dx9RestoreOverlayState(context);
    IDxTextureUnbindAll(context);
    // This opens and ends a scene of its own, so callers must have ended the frame's scene
    // already.
    Dx9PerfHudDraw(context->perfHud, context->device);
}

// Present and capture: the overlay declares its own vertex formats, so the
// next draw declares its format again.
static void EndOverlay(Dx9Context* context) {
    DrawOverlay(context);
    context->selected.vertexFormat = 0;
}

// Ends the frame: overlay, memory counters, present, frame limit, then the per-frame bookkeeping.
// The skip field leaves out only the present and the wait, so the bookkeeping still runs.
static int Present(Dx9Context* context, CDdiReader& reader) {
    const unsigned skip = reader.U32();
    if (!context->device)
        return DDI_NO_DEVICE;
    if (!context->devWindow)
        return DDI_OK;
    Dx9EndScene(context);
    EndOverlay(context);
    const D3DFORMAT format = context->displayMode.format;
    const bool wide = format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
    // The display itself is counted along with the surfaces: 1920 by 1080 at 4 bytes is 8294400
    // bytes. This has to come before the releases below, while the surfaces are still held.
    const uint32_t surfaces = context->displayMode.width * context->displayMode.height * (wide ? 4 : 2) +
                              SurfaceBytes(context->backBuffer) + SurfaceBytes(context->depthStencil) +
                              SurfaceBytes(context->targetDepth);
    g_dx9Services.perfAddCounter(16, context->frameTextureBytes);
    g_dx9Services.perfAddCounter(17, surfaces + context->frameTextureBytes);
    // RenderTarget keeps these references during a frame and fetches them again when they are
    // null. Holding them longer would get in the way of a device reset.
    Dx9Release(context->backBuffer);
    Dx9Release(context->depthStencil);
    if (!skip) {
        // The loss is only noted here. The next Dx9BeginScene sees the flag and attempts the
        // restore.
        if (context->device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST)
            context->devLost = 1;
        if (context->presentInterval) {
            const uint64_t now = TimeGetFileTime();
            // File time counts in units of 100 ns, so 10000 of them make a millisecond. With an
            // interval of 16 and 10 ms elapsed, the thread sleeps for 6.
            const uint64_t elapsed = (now - context->lastPresentTime) / 10000;
            context->lastPresentTime = now;
            if (elapsed < context->presentInterval)
                Sleep((DWORD)(context->presentInterval - elapsed));
        }
    }
    IDxBufferEndFrame(context);
    IDxTextureBudget(context, surfaces);
    // On wrap-around the counter goes to 1, so a present never leaves it at 0.
    if (++context->frameCounter == 0)
        context->frameCounter = 1;
    // Cleared after the counters above have used it, so the next frame starts its sum from zero.
    context->frameTextureBytes = 0;
    OsInputCompact(context->devWindow);
    if (context->recoveryPending) {
        context->recoveryPending = 0;
        OsInputRecord(context->devWindow, 0x8000, 0, 0);
    }
    return DDI_OK;
}

// Formats that differ only in having alpha or unused bits share one result. For an unknown format
// the output is left unset.
static bool CaptureFormat(D3DFORMAT format, EGrFormat* out) {
    switch (format) {
    case D3DFMT_R8G8B8: *out = (EGrFormat)4; return true;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: *out = (EGrFormat)0; return true;
    case D3DFMT_R5G6B5: *out = (EGrFormat)5; return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: *out = (EGrFormat)3; return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: *out = (EGrFormat)2; return true;
    default: return false;
    }
}

// Windowed or not, the capture reads the back buffer at the back buffer's
// size: the display mode of a windowed device is the desktop's, which is not
// what the device draws.
static int Capture(Dx9Context* context, CDdiReader& reader) {
    FDdiCaptureDone done = (FDdiCaptureDone)reader.Ptr<void>();
    const EGrFormat destFormat = (EGrFormat)reader.U32();
    unsigned destSize[2];
    destSize[0] = reader.U32();
    destSize[1] = reader.U32();
    void* destBits = reader.Ptr<void>();
    if (!context->device)
        return DDI_NO_DEVICE;
    // The caller's buffer is not written: unlike a skipped draw, that is a failure.
    if (context->devLost)
        return DDI_FAILED;
    Dx9EndScene(context);
    if (context->devRenderTarget != DDI_INVALID_ID)
        return DDI_FAILED;  // texture targets are not held by this back-end yet
    // Draws the overlay before the back buffer is read, so a visible performance display is part
    // of the captured image.
    EndOverlay(context);
    IDirect3DSurface9* backBuffer = nullptr;
    DX9_CHECK(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
    D3DSURFACE_DESC desc;
    backBuffer->GetDesc(&desc);
    EGrFormat sourceFormat;
    if (!CaptureFormat(desc.Format, &sourceFormat))
        ASSERT_TEXT(false, "No valid case for switch variable 'mode.Format'");
    // A size of 0 leaves nothing to read: a failure, not a black image.
    if (!desc.Width || !desc.Height) {
        backBuffer->Release();
        return DDI_FAILED;
    }
    // The system memory copy is kept between captures. GetRenderTargetData needs a destination of
    // the same size and format as the source, so a change in either one rebuilds it.
    if (!context->captureSurface || context->captureWidth != desc.Width || context->captureHeight != desc.Height ||
        context->captureFormat != desc.Format) {
        Dx9Release(context->captureSurface);
        const HRESULT created = context->device->CreateOffscreenPlainSurface(
            desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &context->captureSurface, nullptr);
        if (FAILED(created))
            Dx9CheckResult(created, __FILE__, __LINE__);
        context->captureWidth = desc.Width;
        context->captureHeight = desc.Height;
        context->captureFormat = desc.Format;
    }
    IDirect3DSurface9* source = backBuffer;
    IDirect3DSurface9* resolve = nullptr;
    // GetRenderTargetData cannot read a multisampled surface, so the image is first resolved into
    // a plain render target.
    if (desc.MultiSampleType != D3DMULTISAMPLE_NONE) {
        HRESULT r = context->device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE,
                                                         0, FALSE, &resolve, nullptr);
        // Creation may fail for want of video memory. Evicting managed textures frees some, and
        // Direct3D loads them again when they are next used.
        if (FAILED(r)) {
            context->device->EvictManagedResources();
            r = context->device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0,
                                                    FALSE, &resolve, nullptr);
        }
        // If no resolve target could be made or filled, the source stays the multisampled back
        // buffer, and the read below reports the failure.
        if (SUCCEEDED(r) && SUCCEEDED(context->device->StretchRect(backBuffer, nullptr, resolve, nullptr,
                                                                    D3DTEXF_NONE)))
            source = resolve;
    }
    const HRESULT read = context->device->GetRenderTargetData(source, context->captureSurface);
    // Both surfaces are released before the result is examined, so no return below leaks them.
    Dx9Release(resolve);
    backBuffer->Release();
    if (read == D3DERR_DEVICELOST || read == D3DERR_NOTAVAILABLE)
        return DDI_FAILED;
    if (FAILED(read))
        return DDI_UNKNOWN_COMMAND;
    const unsigned sourceSize[2] = {desc.Width, desc.Height};
    D3DLOCKED_RECT locked;
    if (FAILED(context->captureSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        done(destBits, destFormat, destSize, 0, sourceFormat, sourceSize, nullptr);
        return DDI_UNKNOWN_COMMAND;  // the image is zeros, not the back buffer
    }
    // The pitch can be larger than a row of pixels, so it is handed over too. The pixels are valid
    // only until the unlock, so the callback has to finish with them before it returns.
    done(destBits, destFormat, destSize, (unsigned)locked.Pitch, sourceFormat, sourceSize, locked.pBits);
    DX9_CHECK(context->captureSurface->UnlockRect());
    return DDI_OK;
}

static int RenderTarget(Dx9Context* context, CDdiReader& reader) {
    const int target = reader.I32();
    const uint32_t useDepth = reader.U32();
    if (!context->device)
        return DDI_NO_DEVICE;
    if (context->devLost)
        return DDI_DEVICE_LOST;
    if (target != DDI_INVALID_ID)
        return Dx9SetTextureTarget(context, target, useDepth != 0);
    // Fetched once and kept until Present releases them, so switching targets several times in a
    // frame does not ask the device again.
    if (!context->backBuffer)
        context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &context->backBuffer);
    if (!context->depthStencil)
        context->device->GetDepthStencilSurface(&context->depthStencil);
    // Set before the viewport is applied, because TargetSize uses it to choose between texture and
    // back buffer dimensions.
    context->devRenderTarget = target;
    context->depthDisabled = 0;
    context->device->SetRenderTarget(0, context->backBuffer);
    context->device->SetDepthStencilSurface(context->depthStencil);
    // Direct3D resets the viewport to the whole surface when the render target changes, so the
    // stored one has to be sent again.
    return Dx9ApplyViewport(context);
}

// Hands the record to its handler by type. Handlers take their fields from the shared reader,
// except the performance display, which gets the raw record and makes its own reader.
int Dx9FrameCommand(Dx9Context* context, unsigned type, const uint8_t* record) {
    CDdiReader reader(record);
    switch (type) {
    case DDI_CMD_CLEAR:
        return Clear(context, reader);
    case DDI_CMD_SET_CLIP_PLANES:
        return ClipPlanes(context, reader);
    case DDI_CMD_COPY_BACK_BUFFER:
        return Dx9CopyBackBuffer(context, reader.I32());
    case DDI_CMD_SET_FOG:
        return Fog(context, reader);
    case DDI_CMD_SET_HAZE:
        return Haze(context, reader);
    case DDI_CMD_RESET:
        return Reset(context);
    case DDI_CMD_PERF_HUD:
        return Dx9PerfHudCommand(context, record);
    case DDI_CMD_END_FRAME:
        return Present(context, reader);
    case DDI_CMD_CAPTURE:
        return Capture(context, reader);
    case DDI_CMD_APPLY_CHANGES: {
        const uint32_t bits = reader.U32();
        ASSERT(Dx9BindGetD3D());
        // Without a window nothing was applied: the changes must stay pending.
        if (!context->devWindow)
            return DDI_CHANGES_NOT_APPLIED;
        return Dx9ApplyChanges(context, bits) ? DDI_OK : DDI_CHANGES_NOT_APPLIED;
    }
    case DDI_CMD_SET_RENDER_TARGET:
        return RenderTarget(context, reader);
    case DDI_CMD_SET_VIEWPORT:
        return Viewport(context, reader);
    default:
        return DDI_UNKNOWN_COMMAND;
    }
}
