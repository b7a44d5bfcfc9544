/*
 * Swaps the method table of live Direct3D 9 objects for a patched copy, so that a test can count
 * calls, make chosen ones fail, and see or alter what passes through. WrapD3D hooks CreateDevice,
 * which wraps the new device in turn; WrapDevice and WrapBuffer take an object directly. Most
 * hooks first ask Injected whether to answer with a queued failure, and otherwise reach the
 * original method through CallReal, which finds the original table in s_wrapped. The state is
 * static and shared by the wrapped objects. Reset clears records and queued failures, while Unwrap
 * and UnwrapAll put the original tables back.
 */
#include "engine/gr/dx9/tests/dx9proxy.h"

#include <cstring>
#include <vector>

unsigned Dx9Proxy::s_calls[METHODS];
// For each method, how many of the coming calls are to fail and with which result; a count of 0
// lets calls through.
Dx9Proxy::Failure Dx9Proxy::s_failures[METHODS];
// Maps an object's address to its original table. It holds no reference on the object, so an entry
// has to go when the object dies.
std::map<void*, void**> Dx9Proxy::s_wrapped;
D3DGAMMARAMP Dx9Proxy::s_ramp;
unsigned Dx9Proxy::s_rampsSet;
// Flags of the latest buffer lock only; each lock overwrites them.
DWORD Dx9Proxy::s_lockFlags;
// One pair per constant upload, in call order: the start register and the number of four-float
// registers.
std::vector<std::pair<UINT, UINT>> Dx9Proxy::s_vsConstants, Dx9Proxy::s_psConstants;
// Render state changes and indexed draws share this one list, so their relative order can be read
// from it.
std::vector<Dx9Proxy::Event> Dx9Proxy::s_events;
// Optional; while it is null, HookGetDeviceCaps passes the caps on unedited.
void (*Dx9Proxy::s_editCaps)(D3DCAPS9* caps);

namespace {

// The table slot of a virtual method (the compiler's pointer-to-member form
// holds 1 + the byte offset of the slot).
template <class M>
unsigned Slot(M method) {
    struct Raw {
        uintptr_t ptr, adj;
    } raw;
    // Stops the build where a pointer to member is not two words long, since the decoding below
    // would then read something else.
    static_assert(sizeof(M) == sizeof(Raw));
    memcpy(&raw, &method, sizeof(raw));
    // With 8-byte pointers, Release is stored as 17: (17 - 1) / 8 = 2, its place after
    // QueryInterface and AddRef.
    return (unsigned)((raw.ptr - 1) / sizeof(void*));
}

// The function type is built from the types of the arguments passed, with no conversion to the
// real signature. Callers must therefore pass exactly the parameter types of the interface method;
// a DWORD given where a float belongs would be handed over wrongly.
template <class R, class... A>
R CallReal(void* self, unsigned slot, A... args) {
    using F = R(STDMETHODCALLTYPE*)(void*, A...);
    // The call goes through the original table, because the object's own one would lead back into
    // the hook. COM methods take the object as their first argument. at() throws if the object has
    // no entry.
    return ((F)Dx9Proxy::s_wrapped.at(self)[slot])(self, args...);
}

// Counts the call and uses up one queued failure if there is one. With a count of 2, the next two
// calls return true and the third goes through. When it returns false, *result is left unset.
bool Injected(Dx9Proxy::Method method, HRESULT* result) {
    // Counted before the failure check, so s_calls includes calls that were made to fail.
    ++Dx9Proxy::s_calls[method];
    Dx9Proxy::Failure& f = Dx9Proxy::s_failures[method];
    if (!f.count)
        return false;
    --f.count;
    *result = f.result;
    return true;
}

// Defines the slot variable and the hook for one method. PARAMS_NAME must be defined first, even
// if empty, and starts with a comma because it follows self. The empty argument before the names
// in a use serves the same end: ", , a, b" leaves ", a, b" in __VA_ARGS__, which follows the slot
// in the CallReal call. Methods without parameters leave both out.
#define PROXY_METHOD(NAME, METHOD, INTERFACE, ...)                          \
    static unsigned s_slot##NAME;                                          \
    HRESULT STDMETHODCALLTYPE Hook##NAME(void* self PARAMS_##NAME) {              \
        HRESULT result;                                                     \
        if (Injected(Dx9Proxy::METHOD, &result))                           \
            return result;                                                  \
        return CallReal<HRESULT>(self, s_slot##NAME __VA_ARGS__);          \
    }

#define PARAMS_TestCooperativeLevel
PROXY_METHOD(TestCooperativeLevel, TEST_COOPERATIVE_LEVEL, IDirect3DDevice9)
#define PARAMS_Reset , D3DPRESENT_PARAMETERS* params
PROXY_METHOD(Reset, RESET, IDirect3DDevice9, , params)
#define PARAMS_Present , const RECT* a, const RECT* b, HWND c, const RGNDATA* d
PROXY_METHOD(Present, PRESENT, IDirect3DDevice9, , a, b, c, d)
#define PARAMS_BeginScene
PROXY_METHOD(BeginScene, BEGIN_SCENE, IDirect3DDevice9)
#define PARAMS_Clear , DWORD a, const D3DRECT* b, DWORD c, D3DCOLOR d, float e, DWORD f
PROXY_METHOD(Clear, CLEAR, IDirect3DDevice9, , a, b, c, d, e, f)
void WrapSurfaceLock(IDirect3DSurface9* surface);

static unsigned s_slotGetRenderTargetData;
// Arms the failing lock: the destination surface is wrapped here, at the point where the caller is
// about to read it back.
HRESULT STDMETHODCALLTYPE HookGetRenderTargetData(void* self, IDirect3DSurface9* a, IDirect3DSurface9* b) {
    HRESULT result;
    if (Injected(Dx9Proxy::GET_RENDER_TARGET_DATA, &result))
        return result;
    result = CallReal<HRESULT>(self, s_slotGetRenderTargetData, a, b);
    // Done only after the real call, which must see the surface with its own table. The surface is
    // wrapped only while a LOCK_RECT failure is queued, so locks at other times are neither hooked
    // nor counted.
    if (Dx9Proxy::s_failures[Dx9Proxy::LOCK_RECT].count)
        WrapSurfaceLock(b);
    return result;
}

// Direct3D checks the surfaces handed to it by their table: the real one is
// back as soon as the failing lock has answered.
static unsigned s_slotLockRect;
HRESULT STDMETHODCALLTYPE HookLockRect(void* self, D3DLOCKED_RECT* a, const RECT* b, DWORD c) {
    HRESULT result;
    const bool failed = Injected(Dx9Proxy::LOCK_RECT, &result);
    // Fetched before the entry is erased. CallReal cannot be used further down, as it needs that
    // entry.
    void** real = Dx9Proxy::s_wrapped.at(self);
    *(void***)self = real;
    Dx9Proxy::s_wrapped.erase(self);
    if (failed)
        return result;
    using F = HRESULT(STDMETHODCALLTYPE*)(void*, D3DLOCKED_RECT*, const RECT*, DWORD);
    return ((F)real[s_slotLockRect])(self, a, b, c);
}
#define PARAMS_SetClipPlane , DWORD a, const float* b
PROXY_METHOD(SetClipPlane, SET_CLIP_PLANE, IDirect3DDevice9, , a, b)
static unsigned s_slotSetRenderState;
// The event is recorded before the failure check, so attempts that are made to fail appear in the
// list too.
HRESULT STDMETHODCALLTYPE HookSetRenderState(void* self, D3DRENDERSTATETYPE a, DWORD b) {
    Dx9Proxy::s_events.push_back({false, (UINT)a, (UINT)b});
    HRESULT result;
    if (Injected(Dx9Proxy::SET_RENDER_STATE, &result))
        return result;
    return CallReal<HRESULT>(self, s_slotSetRenderState, a, b);
}
#define PARAMS_SetSamplerState , DWORD a, D3DSAMPLERSTATETYPE b, DWORD c
PROXY_METHOD(SetSamplerState, SET_SAMPLER_STATE, IDirect3DDevice9, , a, b, c)
#define PARAMS_SetTextureStageState , DWORD a, D3DTEXTURESTAGESTATETYPE b, DWORD c
PROXY_METHOD(SetTextureStageState, SET_TEXTURE_STAGE_STATE, IDirect3DDevice9, , a, b, c)
static unsigned s_slotSetVertexShaderConstantF, s_slotSetPixelShaderConstantF;
// Records the range, not the values: a call with start 4 and count 3 adds {4, 3}, meaning
// registers 4 to 6. Failed attempts are recorded as well.
HRESULT STDMETHODCALLTYPE HookSetVertexShaderConstantF(void* self, UINT a, const float* b, UINT c) {
    Dx9Proxy::s_vsConstants.push_back({a, c});
    HRESULT result;
    if (Injected(Dx9Proxy::SET_VS_CONSTANT, &result))
        return result;
    return CallReal<HRESULT>(self, s_slotSetVertexShaderConstantF, a, b, c);
}
HRESULT STDMETHODCALLTYPE HookSetPixelShaderConstantF(void* self, UINT a, const float* b, UINT c) {
    Dx9Proxy::s_psConstants.push_back({a, c});
    HRESULT result;
    if (Injected(Dx9Proxy::SET_PS_CONSTANT, &result))
        return result;
    return CallReal<HRESULT>(self, s_slotSetPixelShaderConstantF, a, b, c);
}
#define PARAMS_CreatePixelShader , const DWORD* a, IDirect3DPixelShader9** b
PROXY_METHOD(CreatePixelShader, CREATE_PIXEL_SHADER, IDirect3DDevice9, , a, b)
#define PARAMS_CreateVertexShader , const DWORD* a, IDirect3DVertexShader9** b
PROXY_METHOD(CreateVertexShader, CREATE_VERTEX_SHADER, IDirect3DDevice9, , a, b)
#define PARAMS_SetPixelShader , IDirect3DPixelShader9* a
PROXY_METHOD(SetPixelShader, SET_PIXEL_SHADER, IDirect3DDevice9, , a)
#define PARAMS_CreateVertexBuffer , UINT a, DWORD b, DWORD c, D3DPOOL d, IDirect3DVertexBuffer9** e, HANDLE* f
PROXY_METHOD(CreateVertexBuffer, CREATE_VERTEX_BUFFER, IDirect3DDevice9, , a, b, c, d, e, f)
#define PARAMS_CreateIndexBuffer , UINT a, DWORD b, D3DFORMAT c, D3DPOOL d, IDirect3DIndexBuffer9** e, HANDLE* f
PROXY_METHOD(CreateIndexBuffer, CREATE_INDEX_BUFFER, IDirect3DDevice9, , a, b, c, d, e, f)
#define PARAMS_EvictManagedResources
PROXY_METHOD(EvictManagedResources, EVICT_MANAGED_RESOURCES, IDirect3DDevice9)
#define PARAMS_SetStreamSource , UINT a, IDirect3DVertexBuffer9* b, UINT c, UINT d
PROXY_METHOD(SetStreamSource, SET_STREAM_SOURCE, IDirect3DDevice9, , a, b, c, d)
#define PARAMS_SetIndices , IDirect3DIndexBuffer9* a
PROXY_METHOD(SetIndices, SET_INDICES, IDirect3DDevice9, , a)
#define PARAMS_DrawPrimitive , D3DPRIMITIVETYPE a, UINT b, UINT c
PROXY_METHOD(DrawPrimitive, DRAW_PRIMITIVE, IDirect3DDevice9, , a, b, c)
static unsigned s_slotDrawIndexedPrimitive;
HRESULT STDMETHODCALLTYPE HookDrawIndexedPrimitive(void* self, D3DPRIMITIVETYPE a, INT b, UINT c, UINT d, UINT e,
                                                   UINT f) {
    // Keeps the base vertex index and the start index. The base is signed, so -1 is stored as
    // 4294967295.
    Dx9Proxy::s_events.push_back({true, (UINT)b, e});
    HRESULT result;
    if (Injected(Dx9Proxy::DRAW_INDEXED_PRIMITIVE, &result))
        return result;
    return CallReal<HRESULT>(self, s_slotDrawIndexedPrimitive, a, b, c, d, e, f);
}
#define PARAMS_SetTransform , D3DTRANSFORMSTATETYPE a, const D3DMATRIX* b
PROXY_METHOD(SetTransform, SET_TRANSFORM, IDirect3DDevice9, , a, b)
#define PARAMS_SetVertexShader , IDirect3DVertexShader9* a
PROXY_METHOD(SetVertexShader, SET_VERTEX_SHADER, IDirect3DDevice9, , a)
#define PARAMS_SetFVF , DWORD a
PROXY_METHOD(SetFVF, SET_FVF, IDirect3DDevice9, , a)
#define PARAMS_SetVertexDeclaration , IDirect3DVertexDeclaration9* a
PROXY_METHOD(SetVertexDeclaration, SET_VERTEX_DECLARATION, IDirect3DDevice9, , a)
#define PARAMS_SetTexture , DWORD a, IDirect3DBaseTexture9* b
PROXY_METHOD(SetTexture, SET_TEXTURE, IDirect3DDevice9, , a, b)
#define PARAMS_EndScene
PROXY_METHOD(EndScene, END_SCENE, IDirect3DDevice9)
#define PARAMS_StretchRect , IDirect3DSurface9* a, const RECT* b, IDirect3DSurface9* c, const RECT* d, D3DTEXTUREFILTERTYPE e
PROXY_METHOD(StretchRect, STRETCH_RECT, IDirect3DDevice9, , a, b, c, d, e)
#define PARAMS_CreateTexture , UINT a, UINT b, UINT c, DWORD d, D3DFORMAT e, D3DPOOL f, IDirect3DTexture9** g, HANDLE* h
PROXY_METHOD(CreateTexture, CREATE_TEXTURE, IDirect3DDevice9, , a, b, c, d, e, f, g, h)
static unsigned s_slotGetDeviceCaps;
HRESULT STDMETHODCALLTYPE HookGetDeviceCaps(void* self, D3DCAPS9* caps) {
    HRESULT result;
    if (Injected(Dx9Proxy::GET_DEVICE_CAPS, &result))
        return result;
    result = CallReal<HRESULT>(self, s_slotGetDeviceCaps, caps);
    // Edits only caps that the real call has filled in. The change reaches the caller's copy, not
    // the device.
    if (SUCCEEDED(result) && Dx9Proxy::s_editCaps)
        Dx9Proxy::s_editCaps(caps);
    return result;
}
#define PARAMS_BufferUnlock
PROXY_METHOD(BufferUnlock, BUFFER_UNLOCK, IDirect3DVertexBuffer9)

static unsigned s_slotBufferLock;
HRESULT STDMETHODCALLTYPE HookBufferLock(void* self, UINT a, UINT b, void** c, DWORD flags) {
    // Noted before the failure check, so a lock made to fail still shows the flags it was asked
    // with.
    Dx9Proxy::s_lockFlags = flags;
    HRESULT result;
    if (Injected(Dx9Proxy::BUFFER_LOCK, &result))
        return result;
    return CallReal<HRESULT>(self, s_slotBufferLock, a, b, c, flags);
}

static unsigned s_slotSetGammaRamp, s_slotGetGammaRamp;
// Does not reach the real device, so the display's gamma stays untouched. The ramp is kept in
// s_ramp, where HookGetGammaRamp reads it back; before the first set that is all zeros.
void STDMETHODCALLTYPE HookSetGammaRamp(void*, UINT, DWORD, const D3DGAMMARAMP* ramp) {
    Dx9Proxy::s_ramp = *ramp;
    ++Dx9Proxy::s_rampsSet;
}
void STDMETHODCALLTYPE HookGetGammaRamp(void*, UINT, D3DGAMMARAMP* ramp) {
    *ramp = Dx9Proxy::s_ramp;
}

// A released object takes its entry with it.
static unsigned s_slotRelease;
// Shared by the Direct3D object, devices and buffers, which works because Release has the same
// slot in every COM interface.
ULONG STDMETHODCALLTYPE HookRelease(void* self) {
    const ULONG left = CallReal<ULONG>(self, s_slotRelease);
    // At zero the object is gone, so only its address is used here. A stale entry would make Wrap
    // skip a new object at the same address, and UnwrapAll write into freed memory.
    if (!left)
        Dx9Proxy::s_wrapped.erase(self);
    return left;
}

static unsigned s_slotCreateDevice;
// An injected failure returns without touching *out, and no device is made.
HRESULT STDMETHODCALLTYPE HookCreateDevice(void* self, UINT a, D3DDEVTYPE b, HWND c, DWORD d, D3DPRESENT_PARAMETERS* e,
                                       IDirect3DDevice9** out) {
    HRESULT result;
    if (Injected(Dx9Proxy::CREATE_DEVICE, &result))
        return result;
    result = CallReal<HRESULT>(self, s_slotCreateDevice, a, b, c, d, e, out);
    // *out is a usable device only on success; from here on its calls pass through the hooks.
    if (SUCCEEDED(result))
        Dx9Proxy::WrapDevice(*out);
    return result;
}

std::vector<void**> s_tables;  // kept for the life of the process

// Objects of one class normally share a table, so the hooks go into a copy and only this object is
// affected. slots must cover the whole interface, since a call to a slot beyond the copy would
// read past its end.
void Wrap(void* object, unsigned slots, const std::vector<std::pair<unsigned, void*>>& hooks) {
    // A second wrap would save the patched copy as the original, and CallReal would then call the
    // hook again without end.
    if (Dx9Proxy::s_wrapped.count(object))
        return;
    void** real = *(void***)object;
    void** copy = new void*[slots];
    memcpy(copy, real, slots * sizeof(void*));
    for (const auto& [slot, hook] : hooks)
        copy[slot] = hook;
    s_tables.push_back(copy);
    // The entry is stored before the table is switched, as the hooks look it up on their first
    // call.
    Dx9Proxy::s_wrapped[object] = real;
    *(void***)object = copy;
}

void WrapSurfaceLock(IDirect3DSurface9* surface) {
    s_slotLockRect = Slot(&IDirect3DSurface9::LockRect);
    // ReleaseDC is the last method of the surface interface, so its slot plus one is the table's
    // length: 16 + 1 = 17.
    Wrap(surface, Slot(&IDirect3DSurface9::ReleaseDC) + 1, {{s_slotLockRect, (void*)HookLockRect}});
}

}  // namespace

// The slot variables have to be filled before Wrap, which uses them to place the hooks; the hooks
// use them again to find the originals. They are shared by all devices, which is sound as the
// interface fixes the order of methods. A new hook needs both its slot assignment and its line in
// the list.
void Dx9Proxy::WrapDevice(IDirect3DDevice9* device) {
    s_slotTestCooperativeLevel = Slot(&IDirect3DDevice9::TestCooperativeLevel);
    s_slotReset = Slot(&IDirect3DDevice9::Reset);
    s_slotPresent = Slot(&IDirect3DDevice9::Present);
    s_slotBeginScene = Slot(&IDirect3DDevice9::BeginScene);
    s_slotClear = Slot(&IDirect3DDevice9::Clear);
    s_slotGetRenderTargetData = Slot(&IDirect3DDevice9::GetRenderTargetData);
    s_slotSetClipPlane = Slot(&IDirect3DDevice9::SetClipPlane);
    s_slotSetRenderState = Slot(&IDirect3DDevice9::SetRenderState);
    s_slotSetSamplerState = Slot(&IDirect3DDevice9::SetSamplerState);
    s_slotSetVertexShaderConstantF = Slot(&IDirect3DDevice9::SetVertexShaderConstantF);
    s_slotSetPixelShaderConstantF = Slot(&IDirect3DDevice9::SetPixelShaderConstantF);
    s_slotCreatePixelShader = Slot(&IDirect3DDevice9::CreatePixelShader);
    s_slotCreateVertexShader = Slot(&IDirect3DDevice9::CreateVertexShader);
    s_slotSetPixelShader = Slot(&IDirect3DDevice9::SetPixelShader);
    s_slotSetTextureStageState = Slot(&IDirect3DDevice9::SetTextureStageState);
    s_slotRelease = Slot(&IDirect3DDevice9::Release);
    s_slotSetGammaRamp = Slot(&IDirect3DDevice9::SetGammaRamp);
    s_slotGetGammaRamp = Slot(&IDirect3DDevice9::GetGammaRamp);
    s_slotCreateVertexBuffer = Slot(&IDirect3DDevice9::CreateVertexBuffer);
    s_slotCreateIndexBuffer = Slot(&IDirect3DDevice9::CreateIndexBuffer);
    s_slotEvictManagedResources = Slot(&IDirect3DDevice9::EvictManagedResources);
    s_slotSetStreamSource = Slot(&IDirect3DDevice9::SetStreamSource);
    s_slotSetIndices = Slot(&IDirect3DDevice9::SetIndices);
    s_slotCreateVertexShader = Slot(&IDirect3DDevice9::CreateVertexShader);
    s_slotDrawPrimitive = Slot(&IDirect3DDevice9::DrawPrimitive);
    s_slotDrawIndexedPrimitive = Slot(&IDirect3DDevice9::DrawIndexedPrimitive);
    s_slotStretchRect = Slot(&IDirect3DDevice9::StretchRect);
    s_slotCreateTexture = Slot(&IDirect3DDevice9::CreateTexture);
    s_slotGetDeviceCaps = Slot(&IDirect3DDevice9::GetDeviceCaps);
    s_slotSetTransform = Slot(&IDirect3DDevice9::SetTransform);
    s_slotSetVertexShader = Slot(&IDirect3DDevice9::SetVertexShader);
    s_slotSetFVF = Slot(&IDirect3DDevice9::SetFVF);
    s_slotSetVertexDeclaration = Slot(&IDirect3DDevice9::SetVertexDeclaration);
    s_slotSetTexture = Slot(&IDirect3DDevice9::SetTexture);
    s_slotEndScene = Slot(&IDirect3DDevice9::EndScene);
    // CreateQuery comes last in the interface, in slot 118, which gives 119 entries to copy.
    const unsigned slots = Slot(&IDirect3DDevice9::CreateQuery) + 1;
    Wrap(device, slots,
         {{s_slotTestCooperativeLevel, (void*)HookTestCooperativeLevel},
          {s_slotReset, (void*)HookReset},
          {s_slotPresent, (void*)HookPresent},
          {s_slotBeginScene, (void*)HookBeginScene},
          {s_slotClear, (void*)HookClear},
          {s_slotGetRenderTargetData, (void*)HookGetRenderTargetData},
          {s_slotSetClipPlane, (void*)HookSetClipPlane},
          {s_slotSetRenderState, (void*)HookSetRenderState},
          {s_slotSetSamplerState, (void*)HookSetSamplerState},
          {s_slotSetVertexShaderConstantF, (void*)HookSetVertexShaderConstantF},
          {s_slotSetPixelShaderConstantF, (void*)HookSetPixelShaderConstantF},
          {s_slotCreatePixelShader, (void*)HookCreatePixelShader},
          {s_slotCreateVertexShader, (void*)HookCreateVertexShader},
          {s_slotSetPixelShader, (void*)HookSetPixelShader},
          {s_slotSetTextureStageState, (void*)HookSetTextureStageState},
          {s_slotRelease, (void*)HookRelease},
          {s_slotSetGammaRamp, (void*)HookSetGammaRamp},
          {s_slotGetGammaRamp, (void*)HookGetGammaRamp},
          {s_slotCreateVertexBuffer, (void*)HookCreateVertexBuffer},
          {s_slotCreateIndexBuffer, (void*)HookCreateIndexBuffer},
          {s_slotEvictManagedResources, (void*)HookEvictManagedResources},
          {s_slotSetStreamSource, (void*)HookSetStreamSource},
          {s_slotSetIndices, (void*)HookSetIndices},
          {s_slotCreateVertexShader, (void*)HookCreateVertexShader},
          {s_slotDrawPrimitive, (void*)HookDrawPrimitive},
          {s_slotDrawIndexedPrimitive, (void*)HookDrawIndexedPrimitive},
          {s_slotStretchRect, (void*)HookStretchRect},
          {s_slotCreateTexture, (void*)HookCreateTexture},
          {s_slotGetDeviceCaps, (void*)HookGetDeviceCaps},
          {s_slotSetTransform, (void*)HookSetTransform},
          {s_slotSetVertexShader, (void*)HookSetVertexShader},
          {s_slotSetFVF, (void*)HookSetFVF},
          {s_slotSetVertexDeclaration, (void*)HookSetVertexDeclaration},
          {s_slotSetTexture, (void*)HookSetTexture},
          {s_slotEndScene, (void*)HookEndScene}});
}

// Enough to get hold of devices created later through this object; those that exist already need
// WrapDevice.
void Dx9Proxy::WrapD3D(IDirect3D9* d3d) {
    s_slotCreateDevice = Slot(&IDirect3D9::CreateDevice);
    s_slotRelease = Slot(&IDirect3D9::Release);
    // CreateDevice is the last method of IDirect3D9, so its slot also gives the table's length.
    Wrap(d3d, s_slotCreateDevice + 1, {{s_slotCreateDevice, (void*)HookCreateDevice}, {s_slotRelease, (void*)HookRelease}});
}

void Dx9Proxy::WrapBuffer(IDirect3DResource9* buffer) {
    // Vertex and index buffers share the order of their methods.
    s_slotBufferLock = Slot(&IDirect3DVertexBuffer9::Lock);
    s_slotBufferUnlock = Slot(&IDirect3DVertexBuffer9::Unlock);
    s_slotRelease = Slot(&IDirect3DVertexBuffer9::Release);
    // GetDesc is the last method in both buffer interfaces.
    Wrap(buffer, Slot(&IDirect3DVertexBuffer9::GetDesc) + 1,
         {{s_slotBufferLock, (void*)HookBufferLock},
          {s_slotBufferUnlock, (void*)HookBufferUnlock},
          {s_slotRelease, (void*)HookRelease}});
}

// An object without an entry is left alone, so calling this twice does no harm. The patched copy
// stays in s_tables.
void Dx9Proxy::Unwrap(void* object) {
    auto found = s_wrapped.find(object);
    if (found != s_wrapped.end()) {
        *(void***)object = found->second;
        // Erased last, since found->second is gone once the entry is.
        s_wrapped.erase(found);
    }
}

// Writes into every object still listed, so all of them must be alive. For objects with a Release
// hook, HookRelease drops the entry when the last reference goes.
void Dx9Proxy::UnwrapAll() {
    for (const auto& [object, real] : s_wrapped)
        *(void***)object = real;
    s_wrapped.clear();
}

// Prepares the records for the next test. Wrapped objects stay wrapped, and the gamma ramp, its
// counter and the last lock flags keep their values.
void Dx9Proxy::Reset() {
    memset(s_calls, 0, sizeof(s_calls));
    // Zero counts mean that no failure is queued, so later calls go through to Direct3D again.
    memset(s_failures, 0, sizeof(s_failures));
    s_vsConstants.clear();
    s_psConstants.clear();
    s_events.clear();
    s_editCaps = nullptr;
}
