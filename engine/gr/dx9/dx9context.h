// The back-end's state per graphics device, and what its files share.
#pragma once

#include <windows.h>

#include <d3d9.h>

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grservices.h"

struct Dx9DeclRecord;
struct Dx9Textures;
struct Dx9DeclKey;
template <class T, class KEY>
class THashTable;

// What an adapter can do, condensed (copied whole into each context).
struct Dx9Adapter {
    uint32_t ordinal;
    uint32_t compatFlags;
    uint32_t deviceType;  // 1 hardware, 2 reference
    uint32_t caps;
    uint32_t deviceId;
    uint32_t vendorId;
    uint32_t userClipPlanes;
    uint32_t vsConstants;
    uint32_t vsLimit;
    uint32_t nonMaskable;  // anti-aliasing by the non-maskable type with quality levels
    const uint32_t* qualityTable;
    uint32_t classA, classB;
    uint32_t psVersion;
    uint32_t textureStages;
    wchar_t vendorName[32];
    uint32_t vsVersion;
    uint32_t videoMemory;
};
#if !defined(_WIN64)
static_assert(sizeof(Dx9Adapter) == 132);
#endif

// Capability bits.
const uint32_t DX9_CAP_CUBE_MIP = 0x1;
const uint32_t DX9_CAP_ANISO_4 = 0x2, DX9_CAP_ANISO_8 = 0x4, DX9_CAP_ANISO_16 = 0x8;
const uint32_t DX9_CAP_MIP_LINEAR = 0x10;
const uint32_t DX9_CAP_GAMMA = 0x20;
const uint32_t DX9_CAP_HARDWARE = 0xC0;
const uint32_t DX9_CAP_HW_TNL = 0x100;
const uint32_t DX9_CAP_AA_1 = 0x400, DX9_CAP_AA_2 = 0x800, DX9_CAP_AA_3 = 0x1000, DX9_CAP_AA_4 = 0x2000;
const uint32_t DX9_CAP_NON_POW2 = 0x4000;
const uint32_t DX9_CAP_PS_11 = 0x8000, DX9_CAP_PS_14 = 0x10000, DX9_CAP_PS_20 = 0x20000;
const uint32_t DX9_CAP_REFERENCE = 0x40000;
const uint32_t DX9_CAP_STENCIL = 0x200000;
const uint32_t DX9_CAP_VS_USED = 0x400000;
const uint32_t DX9_CAP_VS = 0x800000;
const uint32_t DX9_CAP_ALWAYS = 0x2000000;

// Driver compatibility flags.
const uint32_t COMPAT_NO_CLIP_PLANES = 0x1;
const uint32_t COMPAT_EAT_SETCURSOR = 0x2;
const uint32_t COMPAT_LOCK_WITHOUT_HINTS = 0x100;
const uint32_t COMPAT_NO_HAZE = 0x8;
const uint32_t COMPAT_NO_ANISOTROPY = 0x10;
const uint32_t COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING = 0x40;
const uint32_t COMPAT_NO_MULTISAMPLE = 0x200;
const uint32_t COMPAT_NO_PIXEL_SHADERS = 0x800;
const uint32_t COMPAT_RESET_KEEPS_DEVICE = 0x2000;
const uint32_t COMPAT_WINDOWED_DEPTH_16 = 0x4000;
const uint32_t COMPAT_NO_VERTEX_SHADERS = 0x10000;
const uint32_t COMPAT_SOFTWARE_SKINNING = 0x20000;
const uint32_t COMPAT_WINDOWED_IS_FULLSCREEN = 0x40000;
const uint32_t COMPAT_CLEAR_TARGET_ALWAYS = 0x80000;
const uint32_t COMPAT_NO_DESCRIPTION = 0x400000;
const uint32_t COMPAT_TARGET_DEPTH_SURFACE = 0x800000;
const uint32_t COMPAT_ASSUME_VS_11 = 0x4000000;
const uint32_t COMPAT_VIDMEM_16MB = 0x8000000;
const uint32_t COMPAT_VIDMEM_64MB = 0x10000000;

struct Dx9Plane {
    float v[4];
};

struct Dx9Mode {
    UINT width, height, refreshRate;
    D3DFORMAT format;
};

// What is bound on the device, so that unchanged state is not sent again.
struct Dx9Selected {
    uint32_t vertexFormat;  // Direct3D code last declared
    IDirect3DIndexBuffer9* indexBuffer;
    IDirect3DVertexBuffer9* streamSource;
    uint32_t streamStride;
};

// Texture stages a pass uses at most.
const unsigned SHADER_MAX_STAGES = 7;
const unsigned SHADER_RS_COUNT = 64;
const unsigned SHADER_SAMPLER_STATE_COUNT = 32;
const unsigned SHADER_TSS_COUNT = 32;
const unsigned SHADER_VS_REGISTERS = 53;
const unsigned SHADER_PS_REGISTERS = 8;
// The device has 8 samplers and stages to reset; the cache covers the 7 passes use.
const unsigned SHADER_RESET_STAGES = 8;
const uint32_t NODEF = 0xFFFFFFFF;

// A mask bit set: the device holds the cached value, not the default.
struct Dx9StateCache {
    uint32_t renderMask[2];
    uint32_t render[SHADER_RS_COUNT];
    uint32_t samplerMask[SHADER_MAX_STAGES];
    uint32_t sampler[SHADER_MAX_STAGES][SHADER_SAMPLER_STATE_COUNT];
    uint32_t stageMask[SHADER_MAX_STAGES];
    uint32_t stage[SHADER_MAX_STAGES][SHADER_TSS_COUNT];
    uint32_t pixelShaderBound;
    IDirect3DPixelShader9* pixelShader;  // which one, while one is bound
    float vsConstants[SHADER_VS_REGISTERS][4];
    float psConstants[SHADER_PS_REGISTERS][4];
};

class CDxBufferAllocator;
struct Dx9GeosetCaches;
class CDxShader;
struct Dx9ShaderCache;
struct Dx9DrawState;
struct Dx9PerfHud;

struct Dx9Context {
    uint32_t clipPlanesInUse;
    int deviceIndex;
    uint32_t depthDisabled;
    Dx9Adapter adapter;
    IDirect3DDevice9* device;
    uint32_t devLost;
    uint32_t recoveryPending;
    uint32_t frameCounter;
    uint32_t videoMemoryAtReset;
    uint32_t frameTextureBytes;
    float fogColorVector[4];
    uint32_t fogColor;
    uint32_t fogEnabled;
    float hazeParams[4];
    uint32_t hazeEnabled;
    float fogParams[4];
    uint32_t inScene;
    uint32_t boneMatrices;
    uint32_t multisampleQuality;
    D3DMULTISAMPLE_TYPE multisampleType;
    uint32_t shaderLevel;
    uint32_t softwareVertexProcessing;
    uint32_t stencilPresent;
    uint32_t shaderOption;
    IDirect3DSurface9* backBuffer;
    uint32_t backBufferWidth, backBufferHeight;
    TArray<Dx9Plane> clipPlanes;
    uint32_t clipPlanesCut;  // the count asked for past what the adapter takes, once warned of; 0 none
    int frustumId;
    HCURSOR cursor;
    uint32_t cursorHotX, cursorHotY;
    int cursorTexture;
    IDirect3DSurface9* depthStencil;
    IDirect3DSurface9* targetDepth;
    uint32_t targetDepthWidth, targetDepthHeight;
    D3DFORMAT depthFormat;
    Dx9Mode desktopMode;
    RECT workArea;
    Dx9Mode displayMode;
    uint64_t lastPresentTime;
    uint32_t presentInterval;
    uint32_t devMode;
    RECT windowRect;
    RECT frameInsets;
    IDirect3DSurface9* captureSurface;
    uint32_t captureWidth, captureHeight;
    D3DFORMAT captureFormat;
    int devRenderTarget;
    float viewport[4];
    HMONITOR monitor;
    HWND devWindow;
    uint32_t deferredChanges;
    THashTable<Dx9DeclRecord, Dx9DeclKey>* declarations;
    CDxBufferAllocator* bufferAllocator;
    Dx9GeosetCaches* geosetCaches;
    uint32_t drawInBatch;
    Dx9Selected selected;
    Dx9Textures* textures;  // made at first use
    Dx9StateCache stateCache;
    TArray<CDxShader*>* shaders;  // by material-shader id, made at first use
    Dx9ShaderCache* shaderCache;       // made at first use
    Dx9PerfHud* perfHud;          // from the first command that shows it
    Dx9DrawState* draw;           // made at first use
};

// Process-wide.
extern DdiServices g_dx9Services;
extern bool g_dx9Updating;
extern unsigned g_dx9VisibleWindows;
extern uint32_t g_dx9OsVersion;  // low word of GetVersion

// Failed Direct3D calls that must not fail end the program.
[[noreturn]] void Dx9CheckResult(HRESULT result, const char file[], int line);
#define DX9_CHECK(call)                                    \
    do {                                                   \
        const HRESULT dx9Result_ = (call);                 \
        if (FAILED(dx9Result_))                            \
            Dx9CheckResult(dx9Result_, __FILE__, __LINE__); \
    } while (0)

template <class T>
inline void Dx9Release(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Metrics of the graphics device of a context.
bool Dx9GetMetric(const Dx9Context* context, unsigned metric, int* value);
int Dx9GetMetricOr(const Dx9Context* context, unsigned metric, int otherwise);
void Dx9SetMetric(Dx9Context* context, unsigned metric, int value, bool notify);
unsigned Dx9CurrentMode(const Dx9Context* context);

// Adapters (dx9enum.cpp).
void Dx9EnumAdapters(IDirect3D9* d3d);
void Dx9EnumFreeAdapters();
unsigned Dx9CopyAdapter(unsigned index, Dx9Adapter* dest);
uint32_t Dx9AdapterCaps(const D3DCAPS9& caps, uint32_t compatFlags, uint32_t deviceType);
int Dx9AdapterInfo(const uint8_t* record);
int Dx9DisplayMode(const uint8_t* record);
unsigned Dx9VideoMemoryFromText(const wchar_t text[]);

// Compatibility (dx9compat.cpp).
void Dx9CompatFill(Dx9Adapter* adapter);
uint32_t Dx9CompatFlags(uint32_t vendorId, uint32_t deviceId, uint64_t driverVersion, uint32_t osVersion,
                        unsigned* family, unsigned* vendorClass);
void Dx9CompatClasses(unsigned family, uint32_t* classA, uint32_t* classB);
const wchar_t* Dx9CompatVendorName(unsigned vendorClass);

// Vertex formats (dx9fvf.cpp).
uint32_t GrFvfToD3dFvf(uint32_t grfvf);
unsigned Dx9BuildDeclaration(uint32_t fvf, D3DVERTEXELEMENT9 elements[16]);
void Dx9SetVertexFormat(Dx9Context* context, uint32_t fvf);
void Dx9ReleaseVertexDeclarations(Dx9Context* context);

// Device (dx9device.cpp).
int Dx9CreateHandler(Dx9Context* context, const uint8_t* record);
int Dx9DestroyHandler(Dx9Context* context);
int Dx9DisableCaps(Dx9Context* context, const uint8_t* record);
int Dx9GetDescription(Dx9Context* context, const uint8_t* record);
unsigned Dx9CreateOrReset(Dx9Context* context);
void Dx9ReleaseDeviceObjects(Dx9Context* context, bool shaders);
void Dx9ReleaseRenderSurfaces(Dx9Context* context, bool device);
void Dx9RequestRecovery(Dx9Context* context);
int IDxDeviceGetRenderTarget(const Dx9Context* context);
// The crash report's "DirectX Device Info" text.
void Dx9DeviceInfoText(char* text, unsigned bytes, const D3DADAPTER_IDENTIFIER9& id, uint32_t compatFlags,
                       uint32_t videoMemory);

// Window (dx9window.cpp).
unsigned Dx9CreateWindow(Dx9Context* context);
void Dx9ReadDesktopMode(Dx9Context* context);
void Dx9PlaceWindow(Dx9Context* context, uint32_t bits);
void Dx9MoveWindow(Dx9Context* context);
void Dx9ApplyCursor(Dx9Context* context);
// Pixels of alpha below 128 become transparent: colour 0 and a set mask bit
// (rows of 4 bytes, first pixel in the highest bit).
void Dx9CursorMasks(const uint8_t alpha[32 * 32], void* colors, bool wide, uint8_t andMask[32 * 4]);
int Dx9DestroyWindowCmd(Dx9Context* context);
int Dx9SetCursorCmd(Dx9Context* context, const uint8_t* record);
int Dx9GetWindowCmd(Dx9Context* context, const uint8_t* record);
int Dx9ImeCmd(Dx9Context* context, const uint8_t* record);

// Frames (dx9frame.cpp).
unsigned Dx9ApplyChanges(Dx9Context* context, uint32_t bits);
int Dx9BeginScene(Dx9Context* context);
void Dx9EndScene(Dx9Context* context);
// Planes as row vectors through the 4 x 4 matrix, or as they are without one.
int Dx9ApplyClipPlanes(Dx9Context* context, const float (*matrix)[4]);
int Dx9SetFrustum(Dx9Context* context, int frustumId, const float (*matrix)[4]);
int Dx9ApplyViewport(Dx9Context* context);
void Dx9ApplyGamma(Dx9Context* context);
int Dx9FrameCommand(Dx9Context* context, unsigned type, const uint8_t* record);
