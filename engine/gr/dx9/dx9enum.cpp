// Adapters: capabilities condensed into bits, video memory, and the adapter
// and display-mode queries.
#include <dxdiag.h>
#include <ddraw.h>

#include <cwchar>

#include "base/os/win32/osguard.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/grcmd.h"

// The provider's ids are in no import library here.
static const GUID DXDIAG_PROVIDER_CLSID = {0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
static const GUID DXDIAG_PROVIDER_IID = {0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};

// Callers' adapter numbers are indices into this list. They can differ from Direct3D ordinals,
// because AddAdapter leaves some adapters out; each entry keeps its own ordinal.
static TArray<Dx9Adapter> s_adapters;
// Negative until first asked for. The wider signed type keeps that mark apart from every 32-bit
// byte count, 0xFFFFFFFF included.
static int64_t s_videoMemory = -1;

static const uint32_t QUALITY_NVIDIA[5] = {0, 0, 1, 2, 2};
static const uint32_t QUALITY_OTHER[5] = {0, 0, 0, 1, 1};
static const uint32_t VENDOR_NVIDIA = 0x10DE;

// Works in order: bits from the device caps, then bits the compatibility flags assume, then bits
// they take away, so a disabling flag has the last word.
uint32_t Dx9AdapterCaps(const D3DCAPS9& caps, uint32_t compatFlags, uint32_t deviceType) {
    uint32_t bits = DX9_CAP_ALWAYS;
    if (deviceType == D3DDEVTYPE_HAL) {
        bits |= DX9_CAP_HARDWARE;
        if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
            bits |= DX9_CAP_HW_TNL;
    } else {
        bits |= DX9_CAP_REFERENCE;
    }
    if (caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA)
        bits |= DX9_CAP_GAMMA;
    if ((caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && !(compatFlags & COMPAT_NO_ANISOTROPY)) {
        // The bits add up: a maximum of 8 sets both ANISO_4 and ANISO_8.
        if (caps.MaxAnisotropy >= 4)
            bits |= DX9_CAP_ANISO_4;
        if (caps.MaxAnisotropy >= 8)
            bits |= DX9_CAP_ANISO_8;
        if (caps.MaxAnisotropy >= 16)
            bits |= DX9_CAP_ANISO_16;
    }
    if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR)
        bits |= DX9_CAP_MIP_LINEAR;
    if (caps.CubeTextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT)
        bits |= DX9_CAP_CUBE_MIP;
    const bool ps11 = caps.PixelShaderVersion >= D3DPS_VERSION(1, 1);
    if (ps11)
        bits |= DX9_CAP_PS_11;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(1, 4))
        bits |= DX9_CAP_PS_14;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(2, 0))
        bits |= DX9_CAP_PS_20;
    if (caps.VertexShaderVersion >= D3DVS_VERSION(1, 1))
        bits |= DX9_CAP_VS;
    // POW2 is a restriction, so its absence means any size works; the conditional bit means other
    // sizes work within limits.
    if ((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) || !(caps.TextureCaps & D3DPTEXTURECAPS_POW2))
        bits |= DX9_CAP_NON_POW2;
    if (compatFlags & COMPAT_ASSUME_VS_11) {
        ASSERT(compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING);
        bits |= DX9_CAP_VS | DX9_CAP_HW_TNL;
    }
    // Vertex shaders are given up on a device without pixel shader 1.1, unless the compatibility
    // flag above assumed them.
    if (!ps11 && !(compatFlags & COMPAT_ASSUME_VS_11))
        bits &= ~DX9_CAP_VS;
    if (compatFlags & COMPAT_NO_PIXEL_SHADERS)
        bits &= ~DX9_CAP_PS_11;
    if (compatFlags & COMPAT_NO_VERTEX_SHADERS)
        bits &= ~DX9_CAP_VS;
    // Must come after the last change to DX9_CAP_VS, which it mirrors.
    if (bits & DX9_CAP_VS)
        bits |= DX9_CAP_VS_USED;
    return bits;
}

// The leading number of DxDiag's memory text, in MiB, as bytes.
unsigned Dx9VideoMemoryFromText(const wchar_t text[]) {
    // Text "512 MB" gives 512 and so 536870912 bytes; text without a leading digit gives 0, which
    // VideoMemory takes as no answer.
    unsigned mib = 0;
    // The bound is tested before each digit, so the number cannot pass 40959 and does not
    // overflow.
    while (*text >= L'0' && *text <= L'9' && mib < 4096)
        mib = mib * 10 + (unsigned)(*text++ - L'0');
    // Four GiB and more do not fit the 32-bit byte count.
    return mib >= 4096 ? 0xFFFFFFFFu : mib << 20;
}

// Runs under OsCallGuarded, hence the untyped parameter. The byte count is written only at the
// very end of a successful query; otherwise the caller's 0 stands.
static void DxDiagGuarded(void* param) {
    unsigned* bytes = (unsigned*)param;
    IDxDiagProvider* provider = nullptr;
    if (FAILED(CoCreateInstance(DXDIAG_PROVIDER_CLSID, nullptr, CLSCTX_INPROC_SERVER, DXDIAG_PROVIDER_IID,
                                (void**)&provider)))
        return;
    DXDIAG_INIT_PARAMS params = {};
    params.dwSize = sizeof(params);
    params.dwDxDiagHeaderVersion = 111;
    params.bAllowWHQLChecks = FALSE;
    IDxDiagContainer* root = nullptr;
    IDxDiagContainer* devices = nullptr;
    IDxDiagContainer* first = nullptr;
    // Each step needs the container from the one before, and the chain stops at the first failure
    // with the later pointers still null. Child "0" is the first display device, whichever adapter
    // is being added.
    if (SUCCEEDED(provider->Initialize(&params)) && SUCCEEDED(provider->GetRootContainer(&root)) &&
        SUCCEEDED(root->GetChildContainer(L"DxDiag_DisplayDevices", &devices)) &&
        SUCCEEDED(devices->GetChildContainer(L"0", &first))) {
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(first->GetProp(L"szDisplayMemoryEnglish", &value)) && value.vt == VT_BSTR && value.bstrVal)
            *bytes = Dx9VideoMemoryFromText(value.bstrVal);
        // Frees the string, so the number has to be read out before this.
        VariantClear(&value);
    }
    Dx9Release(first);
    Dx9Release(devices);
    Dx9Release(root);
    provider->Release();
}

static unsigned VideoMemoryFromDxDiag() {
    unsigned bytes = 0;
    // Success includes the case where COM was already running on this thread, and that too must be
    // balanced by CoUninitialize. After a failure, such as another threading mode being in force,
    // the query is still tried but nothing is undone.
    const HRESULT init = CoInitialize(nullptr);
    if (!OsCallGuarded(DxDiagGuarded, &bytes))
        LogPrintf(LOG_ERROR, "Exception while retrieving local video memory from dxdiag.");
    if (SUCCEEDED(init))
        CoUninitialize();
    return bytes;
}

static unsigned VideoMemoryFromDirectDraw() {
    // Loaded at run time, so a missing library or entry point just yields 0.
    HMODULE module = LoadLibraryA("ddraw.dll");
    if (!module)
        return 0;
    unsigned bytes = 0;
    using FCreate = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);
    FCreate create = (FCreate)(void*)GetProcAddress(module, "DirectDrawCreate");
    IDirectDraw* draw = nullptr;
    if (create && SUCCEEDED(create(nullptr, &draw, nullptr))) {
        IDirectDraw7* draw7 = nullptr;
        if (SUCCEEDED(draw->QueryInterface(IID_IDirectDraw7, (void**)&draw7))) {
            DDSCAPS2 caps = {};
            // Restricts the answer to memory on the card itself. The total is taken rather than
            // the free amount, so memory in use does not lower it.
            caps.dwCaps = DDSCAPS_LOCALVIDMEM | DDSCAPS_3DDEVICE;
            DWORD total = 0, free = 0;
            if (SUCCEEDED(draw7->GetAvailableVidMem(&caps, &total, &free)))
                bytes = total;
            draw7->Release();
        }
        draw->Release();
    }
    // Last, because the code of the released interfaces lives in this module.
    FreeLibrary(module);
    return bytes;
}

static uint32_t VideoMemory(uint32_t compatFlags) {
    // Asked only once: the first adapter added settles the value for later ones, its compatibility
    // flags included. A result of 0 is kept as well, so failed queries are not repeated, and
    // freeing the adapter list does not reset it.
    if (s_videoMemory < 0) {
        if (compatFlags & COMPAT_VIDMEM_16MB)
            s_videoMemory = 16u << 20;
        else if (compatFlags & COMPAT_VIDMEM_64MB)
            s_videoMemory = 64u << 20;
        else {
            unsigned bytes = VideoMemoryFromDxDiag();
            // DirectDraw is only the fallback for when DxDiag gave nothing.
            if (!bytes)
                bytes = VideoMemoryFromDirectDraw();
            s_videoMemory = bytes;
        }
    }
    return (uint32_t)s_videoMemory;
}

static void AddAdapter(IDirect3D9* d3d, UINT ordinal, D3DDEVTYPE deviceType) {
    D3DCAPS9 caps;
    if (FAILED(d3d->GetDeviceCaps(ordinal, deviceType, &caps)))
        return;
    // A HAL device must rasterize in hardware and any other type must not; a mismatch drops the
    // adapter.
    if ((deviceType == D3DDEVTYPE_HAL) != ((caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0))
        return;
    // Added only after the checks, so an early return leaves no half-filled entry. The zero fill
    // matters: fields set under conditions below, such as vsConstants, otherwise stay 0.
    Dx9Adapter& a = *s_adapters.Add();
    memset(&a, 0, sizeof(a));
    a.ordinal = ordinal;
    a.deviceType = deviceType;
    a.userClipPlanes = caps.MaxUserClipPlanes;
    a.psVersion = caps.PixelShaderVersion;
    // The smaller limit counts: 8 blend stages with 4 simultaneous textures give 4.
    a.textureStages = caps.MaxTextureBlendStages < caps.MaxSimultaneousTextures ? caps.MaxTextureBlendStages
                                                                                 : caps.MaxSimultaneousTextures;
    a.vsVersion = caps.VertexShaderVersion;
    // Must run before the flags are read below; nothing else here fills in vendorId either.
    Dx9CompatFill(&a);
    if (!a.userClipPlanes)
        a.compatFlags |= COMPAT_NO_CLIP_PLANES;
    a.videoMemory = VideoMemory(a.compatFlags);
    a.caps = Dx9AdapterCaps(caps, a.compatFlags, deviceType);
    // Keeps the version in step with the shader bit that Dx9AdapterCaps assumed.
    if (a.compatFlags & COMPAT_ASSUME_VS_11)
        a.vsVersion = D3DVS_VERSION(1, 1);
    if (a.caps & DX9_CAP_VS) {
        // Clamped to 96-256: a device reporting 0 under assumed shaders gets 96, one reporting
        // 8192 gets 256.
        a.vsConstants = caps.MaxVertexShaderConst < 96 ? 96 : caps.MaxVertexShaderConst > 256 ? 256
                                                                                              : caps.MaxVertexShaderConst;
        a.vsLimit = 128;
    }
    // Has to follow the assignment of a.caps, which would wipe these bits.
    if (!(a.compatFlags & COMPAT_NO_MULTISAMPLE)) {
        static const D3DMULTISAMPLE_TYPE TYPES[4] = {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES,
                                                     D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES};
        for (unsigned i = 0; i < 4; ++i) {
            // The shift relies on the DX9_CAP_AA bits being consecutive and in the order of TYPES.
            if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(ordinal, deviceType, D3DFMT_X8R8G8B8, FALSE, TYPES[i],
                                                          nullptr)))
                a.caps |= DX9_CAP_AA_1 << i;
        }
        DWORD levels = 0;
        // Fallback to quality levels when none of the first three sample types is available.
        if (!(a.caps & (DX9_CAP_AA_1 | DX9_CAP_AA_2 | DX9_CAP_AA_3)) &&
            SUCCEEDED(d3d->CheckDeviceMultiSampleType(ordinal, deviceType, D3DFMT_X8R8G8B8, FALSE,
                                                      D3DMULTISAMPLE_NONMASKABLE, &levels))) {
            a.caps |= DX9_CAP_AA_1;
            a.nonMaskable = 1;
            const bool nvidia = a.vendorId == VENDOR_NVIDIA;
            a.qualityTable = nvidia ? QUALITY_NVIDIA : QUALITY_OTHER;
            // With levels at 1, an NVIDIA adapter gets AA_1 and AA_2, and any other AA_1 and AA_3;
            // at 2, NVIDIA gets all three.
            if (nvidia) {
                if (levels > 0)
                    a.caps |= DX9_CAP_AA_2;
                if (levels > 1)
                    a.caps |= DX9_CAP_AA_3;
            } else if (levels > 0) {
                a.caps |= DX9_CAP_AA_3;
            }
        }
    }
}

// Starts from an empty list, so it can be run again. Earlier adapter indices may then mean
// something else.
void Dx9EnumAdapters(IDirect3D9* d3d) {
    s_adapters.SetCount(0);
    const UINT count = d3d->GetAdapterCount();
    for (UINT i = 0; i < count; ++i)
        AddAdapter(d3d, i, D3DDEVTYPE_HAL);
}

void Dx9EnumFreeAdapters() {
    s_adapters.Clear();
}

// Answers 0 for a bad index and leaves dest untouched.
unsigned Dx9CopyAdapter(unsigned index, Dx9Adapter* dest) {
    if (index >= s_adapters.Count())
        return 0;
    *dest = s_adapters[index];
    return 1;
}

// The name, flags and memory pointers may each be null, and that output is then skipped.
int Dx9AdapterInfo(const uint8_t* record) {
    CDdiReader reader(record);
    const unsigned adapter = reader.U32();
    const unsigned nameChars = reader.U32();
    wchar_t* name = reader.Ptr<wchar_t>();
    uint32_t* flags = reader.Ptr<uint32_t>();
    uint32_t* memory = reader.Ptr<uint32_t>();
    IDirect3D9* d3d = Dx9BindGetD3D();
    if (!d3d)
        return DDI_NO_D3D9;
    if (adapter >= s_adapters.Count())
        return DDI_NO_DEVICE;
    const Dx9Adapter& a = s_adapters[adapter];
    D3DADAPTER_IDENTIFIER9 id;
    DX9_CHECK(d3d->GetAdapterIdentifier(a.ordinal, 0, &id));
    if (name && nameChars) {
        // The length -1 includes the terminator in the conversion. A buffer that is too small
        // makes the call return 0 without a terminator, so one is put in the last place.
        const int written = MultiByteToWideChar(CP_ACP, 0, id.Description, -1, name, (int)nameChars);
        if (!written)
            name[nameChars - 1] = 0;  // truncated
    }
    if (flags)
        *flags = a.caps;
    if (memory)
        *memory = a.videoMemory;
    return DDI_OK;
}

// Unlike in Dx9AdapterInfo, all four output pointers must be valid. They are written only when the
// adapter and mode exist.
int Dx9DisplayMode(const uint8_t* record) {
    CDdiReader reader(record);
    const unsigned adapter = reader.U32();
    const unsigned mode = reader.U32();
    unsigned* width = reader.Ptr<unsigned>();
    unsigned* height = reader.Ptr<unsigned>();
    unsigned* colorBits = reader.Ptr<unsigned>();
    unsigned* refreshRate = reader.Ptr<unsigned>();
    IDirect3D9* d3d = Dx9BindGetD3D();
    if (!d3d)
        return DDI_NO_D3D9;
    if (adapter >= s_adapters.Count())
        return DDI_NO_DEVICE;
    const UINT ordinal = s_adapters[adapter].ordinal;
    // Modes are numbered from 0 within the X8R8G8B8 format alone, and the same format must be used
    // for counting and fetching.
    if (mode >= d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8))
        return DDI_BAD_MODE;
    D3DDISPLAYMODE m;
    // The unused or alpha byte is not counted as colour, so a 32-bit mode reports 24 bits.
    DX9_CHECK(d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, mode, &m));
    *width = m.Width;
    *height = m.Height;
    *refreshRate = m.RefreshRate;
    *colorBits = (m.Format == D3DFMT_X8R8G8B8 || m.Format == D3DFMT_A8R8G8B8) ? 24 : 16;
    return DDI_OK;
}
