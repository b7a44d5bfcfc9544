// A proxy of a real Direct3D object for the tests: the object's table of
// methods is swapped for a copy in which some methods count their calls and
// answer injected failures; every other method is the real one.
#pragma once

#include <d3d9.h>

#include <map>
#include <utility>
#include <vector>

class Dx9Proxy {
public:
    enum Method { TEST_COOPERATIVE_LEVEL, RESET, PRESENT, BEGIN_SCENE, CLEAR, GET_RENDER_TARGET_DATA, CREATE_DEVICE,
                  SET_CLIP_PLANE,
                  LOCK_RECT,  // of the surface that GetRenderTargetData wrote
                  CREATE_VERTEX_BUFFER, CREATE_INDEX_BUFFER, EVICT_MANAGED_RESOURCES, SET_STREAM_SOURCE, SET_INDICES,
                  BUFFER_LOCK, BUFFER_UNLOCK,  // of buffers wrapped with WrapBuffer
                  SET_RENDER_STATE, SET_SAMPLER_STATE, SET_TEXTURE_STAGE_STATE,
                  SET_VS_CONSTANT, SET_PS_CONSTANT, CREATE_PIXEL_SHADER, CREATE_VERTEX_SHADER, SET_PIXEL_SHADER,
                  DRAW_PRIMITIVE, DRAW_INDEXED_PRIMITIVE, STRETCH_RECT, CREATE_TEXTURE, GET_DEVICE_CAPS,
                  SET_TRANSFORM, SET_VERTEX_SHADER, SET_FVF, SET_VERTEX_DECLARATION, SET_TEXTURE, END_SCENE,
                  METHODS };

    // Wraps a device, or the Direct3D object (whose created devices are then wrapped too).
    static void WrapDevice(IDirect3DDevice9* device);
    static void WrapD3D(IDirect3D9* d3d);
    // A vertex or index buffer. Direct3D takes only buffers with their real
    // table, so a wrapped one must be unwrapped before it is bound.
    static void WrapBuffer(IDirect3DResource9* buffer);
    static void Unwrap(void* object);
    // Puts the real tables back.
    static void UnwrapAll();

    static unsigned Calls(Method method) { return s_calls[method]; }
    // The next count calls answer result without reaching the real method.
    static void Fail(Method method, HRESULT result, unsigned count = 1) { s_failures[method] = {result, count}; }
    static void Reset();

    struct Failure {
        HRESULT result;
        unsigned count;
    };
    static unsigned s_calls[METHODS];
    static Failure s_failures[METHODS];
    static std::map<void*, void**> s_wrapped;
    // The gamma ramp as set and read back: windowed devices here keep none.
    static D3DGAMMARAMP s_ramp;
    static unsigned s_rampsSet;  // object -> its real table
    static DWORD s_lockFlags;    // of the last buffer lock
    // Constant uploads since the last Reset: {first register, count}.
    static std::vector<std::pair<UINT, UINT>> s_vsConstants, s_psConstants;
    // Indexed draws {base vertex, first index} and render states {state, value} in call order.
    struct Event {
        bool draw;
        UINT a, b;
    };
    static std::vector<Event> s_events;
    // Applied to the capabilities a wrapped device reports, until Reset.
    static void (*s_editCaps)(D3DCAPS9* caps);
};
