// Device contexts: creation and destruction, the Direct3D device's creation
// and reset, and the device information of crash reports.
#include <cstdio>

#include "base/os/win32/exe/errdump/errdump.h"
#include "base/os/win32/osguard.h"
#include "base/os/win32/osinput.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/dx9/dx9draw.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9perfhud.h"
#include "engine/gr/dx9/dx9stageshader.h"
#include "engine/gr/dx9/dx9state.h"
#include "engine/gr/dx9/dx9texture.h"
#include "engine/gr/dx9/dx9vshader.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevice.h"

// Set for the length of Dx9DestroyHandler, which asserts on entry that it is clear, so the
// destruction of one context must not start inside that of another.
bool g_dx9Updating;
unsigned g_dx9VisibleWindows;
uint32_t g_dx9OsVersion;
// Shared by the whole process, not kept per context: the first device created writes the crash
// report section and later ones leave it as it is.
static bool s_deviceInfoWritten;

int IDxDeviceGetRenderTarget(const Dx9Context* context) {
    return context->devRenderTarget;
}

// Only raises a flag. Dx9DrawBatch tests it before its pass loop and again after a draw, then
// stops and answers DDI_RECOVERY_REQUESTED.
void Dx9RequestRecovery(Dx9Context* context) {
    context->recoveryPending = 1;
}

// Prepares the adapter copy, the window and the defaults. No Direct3D device exists afterwards;
// that is left to Dx9CreateOrReset, which needs the window and adapter set up here.
int Dx9CreateHandler(Dx9Context* context, const uint8_t* record) {
    CDdiReader reader(record);
    const unsigned adapter = reader.U32();
    // Set before the steps that can fail: Dx9DestroyHandler accepts a context without a window
    // only while its mode is still hidden.
    context->devMode = GR_MODE_HIDDEN;
    if (!Dx9BindAddRef())
        return DDI_NO_D3D9;
    if (!Dx9CopyAdapter(adapter, &context->adapter) || !Dx9CreateWindow(context))
        return DDI_NO_DEVICE;
    ++g_dx9VisibleWindows;
    context->viewport[0] = context->viewport[1] = 0;
    context->viewport[2] = context->viewport[3] = 1;
    context->frameCounter = 1;
    context->frustumId = DDI_INVALID_ID;
    context->cursorTexture = DDI_INVALID_ID;
    context->devRenderTarget = DDI_INVALID_ID;
    context->devMode = GR_MODE_WINDOWED;
    context->shaderLevel = 3;
    // Each bone matrix takes three constant registers. With 256 constants the result is (256 - 53)
    // / 3 = 67, the remainder being dropped. Without vertex shader support boneMatrices keeps its
    // earlier value.
    if (context->adapter.caps & DX9_CAP_VS)
        context->boneMatrices = (context->adapter.vsConstants - 53) / 3;
    return DDI_OK;
}

// Destruction passes true for `shaders`. Dx9CreateOrReset passes false, so the shaders and their
// cache are kept over a reset.
void Dx9ReleaseDeviceObjects(Dx9Context* context, bool shaders) {
    if (context->cursor) {
        DestroyCursor(context->cursor);
        context->cursor = nullptr;
    }
    if (shaders) {
        // The shaders are released while the cache still exists, and only then is the cache
        // destroyed.
        IDxShaderReleaseAll(context);
        Dx9ShaderCacheDestroy(context->shaderCache);
        context->shaderCache = nullptr;
    }
    Dx9ReleaseVertexDeclarations(context);
    IDxBufferDestroyAll(context);
    IDxTextureReleaseAll(context, shaders);
    Dx9Release(context->targetDepth);
    context->targetDepthWidth = context->targetDepthHeight = 0;
}

// A reset passes false for `device`: Direct3D 9 refuses Reset while references to the back buffer
// or other default pool surfaces are still held, but the device itself must stay.
void Dx9ReleaseRenderSurfaces(Dx9Context* context, bool device) {
    Dx9Release(context->backBuffer);
    Dx9Release(context->depthStencil);
    Dx9Release(context->captureSurface);
    context->captureWidth = context->captureHeight = 0;
    // The device goes last, after the surfaces that were obtained from it.
    if (device)
        Dx9Release(context->device);
}

// Takes things down in reverse order of dependence: the objects on the device, the surfaces and
// device, the window the device presents to, and finally the reference taken by Dx9BindAddRef.
int Dx9DestroyHandler(Dx9Context* context) {
    ASSERT(!g_dx9Updating);
    g_dx9Updating = true;
    Dx9PerfHudDestroy(context->perfHud);
    context->perfHud = nullptr;
    Dx9ReleaseDeviceObjects(context, true);
    Dx9ReleaseRenderSurfaces(context, true);
    if (context->devWindow) {
        DestroyWindow(context->devWindow);
        // DestroyWindow sends its messages before it returns, and devWindow has to be cleared in
        // the course of that call; nothing in this function clears it.
        ASSERT(!context->devWindow);
    } else {
        ASSERT(context->devMode == GR_MODE_HIDDEN);
    }
    g_dx9Updating = false;
    Dx9BindRelease();
    return DDI_OK;
}

// The stencil bit is added to the published metric only and never stored in adapter.caps, because
// it depends on the depth format of the latest creation or reset.
static void StoreCaps(Dx9Context* context) {
    Dx9SetMetric(context, GR_METRIC_CAPS,
                 (int)(context->adapter.caps | (context->stencilPresent ? DX9_CAP_STENCIL : 0)), false);
}

// The bits are removed from the context's own adapter copy, so they stay off for later resets.
// Dropping DX9_CAP_VS also makes a later device creation choose software vertex processing.
int Dx9DisableCaps(Dx9Context* context, const uint8_t* record) {
    CDdiReader reader(record);
    uint32_t mask = reader.U32();
    ASSERT_TEXT(mask & (DX9_CAP_PS_11 | DX9_CAP_VS_USED | DX9_CAP_VS), "cmd.disabledDevCaps & allowDisable");
    // Vertex shaders can't stay in use once support for them is withdrawn, so the second bit
    // follows the first.
    if (mask & DX9_CAP_VS)
        mask |= DX9_CAP_VS_USED;
    context->adapter.caps &= ~mask;
    StoreCaps(context);
    return DDI_OK;
}

// Both outputs are optional: a null flag pointer, a null name or a capacity of zero just skips
// that part, and the result is still DDI_OK.
int Dx9GetDescription(Dx9Context* context, const uint8_t* record) {
    CDdiReader reader(record);
    uint32_t* flag = reader.Ptr<uint32_t>();
    const unsigned capacity = reader.U32();
    wchar_t* name = reader.Ptr<wchar_t>();
    if (flag)
        *flag = (context->adapter.compatFlags & COMPAT_NO_DESCRIPTION) ? 0 : 1;
    if (name && capacity) {
        // wcsncpy writes no terminator when the source fills the space, hence the explicit one
        // below. A capacity of 8 gives at most 7 characters and the zero; the test for zero
        // capacity keeps capacity - 1 from wrapping.
        wcsncpy(name, context->adapter.vendorName, capacity - 1);
        name[capacity - 1] = 0;
    }
    return DDI_OK;
}

void Dx9DeviceInfoText(char* text, unsigned bytes, const D3DADAPTER_IDENTIFIER9& id, uint32_t compatFlags,
                       uint32_t videoMemory) {
    // The driver version packs four 16 bit parts, highest first: 0x00080011000A0469 is printed as
    // 8.17.0010.1129. Video memory is rounded to the nearest MB by adding half of one before the
    // shift, in 64 bits so that a value near 4 GB doesn't wrap.
    const uint64_t v = (uint64_t)id.DriverVersion.QuadPart;
    snprintf(text, bytes,
             "VendorId    = 0x%04x\r\nDeviceId    = 0x%04x\r\nVersion     = %u.%u.%04u.%04u\r\nDescription = %s\r\n"
             "Compat      = 0x%08x\r\nVidMem      = %u MB\r\n",
             (unsigned)id.VendorId, (unsigned)id.DeviceId, (unsigned)(v >> 48), (unsigned)(v >> 32 & 0xFFFF),
             (unsigned)(v >> 16 & 0xFFFF), (unsigned)(v & 0xFFFF), id.Description, (unsigned)compatFlags,
             (unsigned)(((uint64_t)videoMemory + 0x80000) >> 20));
}

// The metrics are stored for every mode each time a device is created, while the text for the
// crash report is produced once per process.
static void WriteDeviceInfo(Dx9Context* context) {
    const Dx9Adapter& a = context->adapter;
    for (unsigned mode = 0; mode < GR_MODES; ++mode) {
        const int index = context->deviceIndex;
        g_dx9Services.deviceSetModeMetric(index, mode, GR_METRIC_VIDEO_MEMORY, (int)a.videoMemory, 0);
        g_dx9Services.deviceSetModeMetric(index, mode, GR_METRIC_ADAPTER_LEVEL_A, (int)a.classA, 0);
        g_dx9Services.deviceSetModeMetric(index, mode, GR_METRIC_ADAPTER_LEVEL_B, (int)a.classB, 0);
        g_dx9Services.deviceSetModeMetric(index, mode, GR_METRIC_DEVICE_ID, (int)a.deviceId, 0);
        g_dx9Services.deviceSetModeMetric(index, mode, GR_METRIC_VENDOR_ID, (int)a.vendorId, 0);
    }
    if (s_deviceInfoWritten)
        return;
    s_deviceInfoWritten = true;
    D3DADAPTER_IDENTIFIER9 id;
    DX9_CHECK(Dx9BindGetD3D()->GetAdapterIdentifier(a.ordinal, 0, &id));
    char text[512];
    Dx9DeviceInfoText(text, sizeof(text), id, a.compatFlags, a.videoMemory);
    ErrReportSection("DirectX Device Info", text);
}

namespace {
// Carries the arguments and results of CreateDevice through the single pointer that a guarded
// function receives.
struct CreateCall {
    IDirect3D9* d3d;
    UINT adapter;
    D3DDEVTYPE type;
    HWND window;
    DWORD behaviour;
    D3DPRESENT_PARAMETERS* params;
    IDirect3DDevice9* device;
    HRESULT result;
};
void CreateGuarded(void* param) {
    CreateCall* call = (CreateCall*)param;
    call->result =
        call->d3d->CreateDevice(call->adapter, call->type, call->window, call->behaviour, call->params, &call->device);
}
}  // namespace

static IDirect3DDevice9* TryCreate(Dx9Context* context, IDirect3D9* d3d, DWORD behaviour,
                                   D3DPRESENT_PARAMETERS* params) {
    // Each attempt works on its own copy, so the caller's parameters are unchanged for the next
    // combination of depth format and behaviour flags.
    D3DPRESENT_PARAMETERS copy = *params;  // CreateDevice may rewrite it
    CreateCall call = {d3d,       context->adapter.ordinal, (D3DDEVTYPE)context->adapter.deviceType,
                       context->devWindow, behaviour,       &copy,
                       nullptr,   E_FAIL};
    // The result starts as E_FAIL, and a false return from OsCallGuarded counts as a failed
    // creation too. In both cases the caller sees null and moves on to its next attempt.
    if (!OsCallGuarded(CreateGuarded, &call) || FAILED(call.result))
        return nullptr;
    return call.device;
}

// Builds the present parameters from window, mode and metrics, then resets the device if there is
// one or creates it if not. Returns 1 on success. On failure it returns 0 with devLost set; a
// device that failed to reset is kept, so the next call tries Reset again.
unsigned Dx9CreateOrReset(Dx9Context* context) {
    Dx9ReleaseDeviceObjects(context, false);
    IDirect3D9* d3d = Dx9BindGetD3D();
    ASSERT(d3d);
    const bool fullscreen = context->devMode == GR_MODE_FULLSCREEN;
    const uint32_t compat = context->adapter.compatFlags;

    D3DPRESENT_PARAMETERS params = {};
    RECT client = {};
    GetClientRect(context->devWindow, &client);
    // A minimized window has an empty client area, and Direct3D gives a zero size a meaning of its
    // own, so each side is at least 1.
    params.BackBufferWidth = client.right > 1 ? client.right : 1;
    params.BackBufferHeight = client.bottom > 1 ? client.bottom : 1;
    if (fullscreen) {
        const bool desktop32 = context->desktopMode.format == D3DFMT_X8R8G8B8 ||
                               context->desktopMode.format == D3DFMT_A8R8G8B8;
        // Any requested depth above 16 becomes 32 and the rest become 16: 24 gives 32, 15 gives
        // 16. The rounded value is written back so that the metric shows what is really used.
        const int bits = Dx9GetMetricOr(context, GR_METRIC_COLOR_BITS, desktop32 ? 32 : 16) > 16 ? 32 : 16;
        Dx9SetMetric(context, GR_METRIC_COLOR_BITS, bits, false);
        params.BackBufferFormat = bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        params.FullScreen_RefreshRateInHz = (UINT)Dx9GetMetricOr(context, GR_METRIC_REFRESH_RATE, 0);
    } else {
        params.BackBufferFormat = context->desktopMode.format;
    }
    // Direct3D 9 treats a count of 0 as 1.
    params.BackBufferCount = 0;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = context->devWindow;
    params.Windowed = context->devMode != GR_MODE_FULLSCREEN;
    params.EnableAutoDepthStencil = TRUE;
    const int antialias = Dx9GetMetricOr(context, GR_METRIC_ANTIALIAS, 0);
    // Levels outside 1..4 are not offered and never index the tables.
    if (!(compat & COMPAT_NO_MULTISAMPLE) && antialias >= 1 && antialias <= 4) {
        if (context->adapter.nonMaskable) {
            params.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
            params.MultiSampleQuality = context->adapter.qualityTable[antialias];
        } else {
            // Indexed by the antialias level, which isn't the sample count: level 3 asks for 4
            // samples and level 4 for 8.
            static const D3DMULTISAMPLE_TYPE SAMPLES[5] = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES,
                                                           D3DMULTISAMPLE_3_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                                           D3DMULTISAMPLE_8_SAMPLES};
            params.MultiSampleType = SAMPLES[antialias];
        }
    }
    int vsync;
    // With no vsync metric the field keeps its zero, which is D3DPRESENT_INTERVAL_DEFAULT.
    if (Dx9GetMetric(context, GR_METRIC_VSYNC, &vsync))
        params.PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    const unsigned major = g_dx9OsVersion & 0xFF;
    // GetVersion sets its top bit on the Windows 9x family.
    const bool family9x = (GetVersion() & 0x80000000) != 0;
    int dialogMode = 0;
    if (family9x || major <= 5)
        dialogMode = Dx9GetMetricOr(context, GR_METRIC_DIALOG_MODE, 0);
    // SetDialogBoxMode, called further down for fullscreen, requires a lockable back buffer.
    if (dialogMode)
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;

    // In order of preference. D24S8 brings a stencil buffer; falling back to D16 means there is
    // none, which stencilPresent records below.
    D3DFORMAT depths[2] = {D3DFMT_D24S8, D3DFMT_D16};
    unsigned depthCount = 2;
    if (!fullscreen && (compat & COMPAT_WINDOWED_DEPTH_16)) {
        depths[0] = D3DFMT_D16;
        depthCount = 1;
    }
    const bool reset = context->device != nullptr;
    D3DFORMAT chosen = D3DFMT_UNKNOWN;
    if (reset) {
        Dx9ReleaseRenderSurfaces(context, false);
        for (unsigned i = 0; i < depthCount && chosen == D3DFMT_UNKNOWN; ++i) {
            params.AutoDepthStencilFormat = depths[i];
            context->device->TestCooperativeLevel();
            // Reset may rewrite its parameters just as CreateDevice may, so it is given a copy.
            D3DPRESENT_PARAMETERS copy = params;
            if (SUCCEEDED(context->device->Reset(&copy)))
                chosen = depths[i];
        }
    } else {
        const bool software = (compat & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING) ||
                              !(context->adapter.caps & DX9_CAP_VS);
        const DWORD processing =
            software ? D3DCREATE_SOFTWARE_VERTEXPROCESSING : D3DCREATE_HARDWARE_VERTEXPROCESSING;
        // For each depth format a HAL adapter is tried as a pure device, then as a plain one;
        // software vertex processing is the last resort. A format is given up only after all of
        // these fail.
        for (unsigned i = 0; i < depthCount && !context->device; ++i) {
            params.AutoDepthStencilFormat = depths[i];
            if (context->adapter.deviceType == D3DDEVTYPE_HAL) {
                context->device = TryCreate(context, d3d, processing | D3DCREATE_PUREDEVICE, &params);
                if (!context->device)
                    context->device = TryCreate(context, d3d, processing, &params);
            }
            // Must match the device that was really made, so it is set from the plan here and
            // overwritten when the software fallback is taken.
            context->softwareVertexProcessing = software;
            if (!context->device) {
                context->device = TryCreate(context, d3d, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params);
                context->softwareVertexProcessing = 1;
            }
            if (context->device)
                chosen = depths[i];
        }
        if (context->device)
            WriteDeviceInfo(context);
    }
    if (chosen == D3DFMT_UNKNOWN) {
        context->devLost = 1;
        return 0;
    }
    context->stencilPresent = chosen == D3DFMT_D24S8;
    context->devLost = 0;
    IDirect3DDevice9* device = context->device;
    if (fullscreen)
        DX9_CHECK(device->SetDialogBoxMode(dialogMode ? TRUE : FALSE));
    D3DDISPLAYMODE mode;
    DX9_CHECK(device->GetDisplayMode(0, &mode));
    context->displayMode = {mode.Width, mode.Height, mode.RefreshRate, mode.Format};
    context->depthFormat = chosen;
    context->multisampleType = params.MultiSampleType;
    context->multisampleQuality = params.MultiSampleQuality;
    context->videoMemoryAtReset = device->GetAvailableTextureMem();

    const bool backBuffer16 = params.BackBufferFormat == D3DFMT_R5G6B5;
    DX9_CHECK(device->SetRenderState(D3DRS_NORMALIZENORMALS, (context->adapter.caps & DX9_CAP_HW_TNL) ? TRUE : FALSE));
    // Dithering only helps when colours are reduced to the 16 bit back buffer.
    DX9_CHECK(device->SetRenderState(D3DRS_DITHERENABLE, backBuffer16 ? TRUE : FALSE));
    DX9_CHECK(device->SetRenderState(D3DRS_LOCALVIEWER, FALSE));
    Dx9ResetStateDefaults(context);
    // The device has just gone back to its default states, so the values that the draw code
    // remembers must go back too; otherwise it would skip changes the device still needs.
    Dx9DrawResetSelected(context);
    D3DMATERIAL9 material = {};
    material.Diffuse = material.Ambient = {1, 1, 1, 1};
    DX9_CHECK(device->SetMaterial(&material));
    Dx9ApplyGamma(context);
    IDxTextureRestore(context);
    StoreCaps(context);
    // Only a reset is announced; a first creation has no earlier device state that others could be
    // relying on.
    if (reset) {
        OsInputRecord(context->devWindow, 0x8001, 0, 0);
        g_dx9Services.deviceNotifyLost(context->deviceIndex);
    }
    return 1;
}
