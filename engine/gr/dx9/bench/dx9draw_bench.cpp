// N small models a frame, drawn through the graphics layer and the back-end,
// against the same draws issued straight to Direct3D 9 by a minimal loop on
// the same device. Prints per N: frames per second of both and their ratio,
// the game thread's CPU time per draw of each, their difference (what the
// layer and back-end add per draw) and the time of submission alone; then
// the device calls each side makes in one frame, and each side's CPU time per
// draw with the device's calls answered by a proxy without reaching Direct3D
// (the layer's own work against the bare loop's).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"

namespace {

const unsigned WIDTH = 640, HEIGHT = 480;
const double SECONDS = 1.0;
// The machine is shared: each side is measured in alternating rounds and its best round counts.
const unsigned ROUNDS = 3;

struct Vertex {
    float p[3];
    uint32_t argb;
};
const Vertex TRIANGLE[3] = {{{-0.01f, -0.01f, 0}, 0xFFFF0000}, {{0, 0.01f, 0}, 0xFF00FF00}, {{0.01f, -0.01f, 0}, 0xFF0000FF}};

double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto value = [](FILETIME t) { return (double)((uint64_t)t.dwHighDateTime << 32 | t.dwLowDateTime) / 1e7; };
    return value(kernel) + value(user);
}

// Where model i sits: a grid over the screen, depth 10.
void Place(unsigned i, unsigned n, float out[3]) {
    unsigned side = 1;
    while (side * side < n)
        ++side;
    out[0] = -0.95f + 1.9f * (float)(i % side) / (float)side;
    out[1] = -0.95f + 1.9f * (float)(i / side) / (float)side;
    out[2] = 10;
}

struct Result {
    double fps, cpuPerDraw;
};

template <class FRAME>
Result MeasureOnce(unsigned n, FRAME frame) {
    frame();  // warm: buffers, shaders
    unsigned frames = 0;
    const double cpu0 = ThreadSeconds();
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < SECONDS || frames < 5) {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return {frames / elapsed, (ThreadSeconds() - cpu0) / frames / (n ? n : 1)};
}

// The calls counted per frame, by name.
const struct {
    Dx9Proxy::Method method;
    const char* name;
} COUNTED[] = {
    {Dx9Proxy::DRAW_PRIMITIVE, "DrawPrimitive"},
    {Dx9Proxy::DRAW_INDEXED_PRIMITIVE, "DrawIndexedPrimitive"},
    {Dx9Proxy::SET_TRANSFORM, "SetTransform"},
    {Dx9Proxy::SET_VS_CONSTANT, "SetVertexShaderConstantF"},
    {Dx9Proxy::SET_PS_CONSTANT, "SetPixelShaderConstantF"},
    {Dx9Proxy::SET_RENDER_STATE, "SetRenderState"},
    {Dx9Proxy::SET_TEXTURE_STAGE_STATE, "SetTextureStageState"},
    {Dx9Proxy::SET_SAMPLER_STATE, "SetSamplerState"},
    {Dx9Proxy::SET_TEXTURE, "SetTexture"},
    {Dx9Proxy::SET_STREAM_SOURCE, "SetStreamSource"},
    {Dx9Proxy::SET_INDICES, "SetIndices"},
    {Dx9Proxy::SET_FVF, "SetFVF"},
    {Dx9Proxy::SET_VERTEX_DECLARATION, "SetVertexDeclaration"},
    {Dx9Proxy::SET_VERTEX_SHADER, "SetVertexShader"},
    {Dx9Proxy::SET_PIXEL_SHADER, "SetPixelShader"},
};

struct Calls {
    unsigned counts[Dx9Proxy::METHODS];
};

template <class FRAME>
Calls CountFrame(IDirect3DDevice9* device, FRAME frame) {
    Dx9Proxy::WrapDevice(device);
    Dx9Proxy::Reset();
    frame();
    Calls calls;
    for (unsigned m = 0; m < Dx9Proxy::METHODS; ++m)
        calls.counts[m] = Dx9Proxy::Calls((Dx9Proxy::Method)m);
    Dx9Proxy::UnwrapAll();
    Dx9Proxy::Reset();
    return calls;
}

// A frame whose device calls are answered without reaching Direct3D: what
// is left is the CPU work of the caller itself (and of the proxy, alike for
// both sides).
template <class FRAME>
Result MeasureWithoutDevice(IDirect3DDevice9* device, unsigned n, FRAME frame) {
    Dx9Proxy::WrapDevice(device);
    Dx9Proxy::Reset();
    for (unsigned m = 0; m < Dx9Proxy::METHODS; ++m)
        Dx9Proxy::Fail((Dx9Proxy::Method)m, S_OK, ~0u);
    Result result = MeasureOnce(n, [&] {
        frame();
        // The proxy's records of calls would grow without end.
        Dx9Proxy::s_vsConstants.clear();
        Dx9Proxy::s_psConstants.clear();
        Dx9Proxy::s_events.clear();
    });
    Dx9Proxy::UnwrapAll();
    Dx9Proxy::Reset();
    return result;
}

Result Best(Result a, Result b) {
    return {a.fps > b.fps ? a.fps : b.fps, a.cpuPerDraw < b.cpuPerDraw ? a.cpuPerDraw : b.cpuPerDraw};
}

}  // namespace

int main() {
    Dx9DdiInstall();
    HGrDevice dev = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    if (!dev) {
        printf("no Direct3D 9 device\n");
        return 1;
    }
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_MAX_FPS, 0);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(dev, GR_CLEAR_TARGET, &black);
    GrDeviceEndFrame(dev);
    Dx9Context* context = Dx9TestGetContext(IGrDeviceFromHandle(dev)->GetId());
    IDirect3DDevice9* device = context ? context->device : nullptr;
    if (!device) {
        printf("no Direct3D 9 device\n");
        return 1;
    }

    GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-1, -1, 1, 1}, 100);
    const uint16_t indices[3] = {0, 1, 2};
    HGrGeometry geoset = GrGeometry(GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_DIFFUSE, TRIANGLE, 3, indices, 0));
    HGrTexture white = GrTextureCreateSolid(0xFFFFFFFF);
    const int op = GR_TEXOP_LOAD;
    const uint32_t flags = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE;
    HGrMaterial material = GrMaterialCreate(1, &white, &op, &flags, nullptr, nullptr, 0, GR_SORT_DEFAULT);

    // The direct loop's own vertex buffer and fixed-function state.
    IDirect3DVertexBuffer9* buffer = nullptr;
    void* bits = nullptr;
    if (FAILED(device->CreateVertexBuffer(sizeof(TRIANGLE), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                          D3DPOOL_MANAGED, &buffer, nullptr)) ||
        FAILED(buffer->Lock(0, 0, &bits, 0))) {
        printf("no vertex buffer\n");
        return 1;
    }
    memcpy(bits, TRIANGLE, sizeof(TRIANGLE));
    buffer->Unlock();

    printf("what, ours, peer, ratio\n");
    // An empty frame first: its clear and present bound what any layer can gain at few models.
    for (unsigned n : {0u, 100u, 1000u, 5000u}) {
        std::vector<HGrModel> models(n);
        // The direct loop keeps each model's transform, as a game keeps its objects'.
        const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
        std::vector<D3DMATRIX> worlds(n, identity);
        for (unsigned i = 0; i < n; ++i) {
            float p[3];
            Place(i, n, p);
            worlds[i]._41 = p[0];
            worlds[i]._42 = p[1];
            worlds[i]._43 = p[2];
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            GrTransformTranslate(GR_TRANSFORM_WORLD, {p[0], p[1], p[2]});
            models[i] = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
            GrModelSetWorldTransform(models[i], 0);
            GrModelSetCamera(models[i]);
        }
        // Submission alone (sorting and writing the batches) is timed apart.
        double submit = 0;
        unsigned submits = 0;
        const auto layerFrame = [&] {
            GrDeviceClear(dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &black);
            const auto start = std::chrono::steady_clock::now();
            GrDeviceRender(dev, n, models.data(), 0);
            submit += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++submits;
            GrDeviceEndFrame(dev);
        };

        const D3DMATRIX projection = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1}}};
        // Without the per-model transform (a diagnostic, not the peer): what
        // the draw calls alone cost.
        const auto directFrameWith = [&](bool transforms) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1, 0);
            device->BeginScene();
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            device->SetTexture(0, nullptr);
            device->SetRenderState(D3DRS_LIGHTING, FALSE);
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
            device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
            device->SetTransform(D3DTS_VIEW, &identity);
            device->SetTransform(D3DTS_PROJECTION, &projection);
            for (unsigned i = 0; i < n; ++i) {
                if (transforms)
                    device->SetTransform(D3DTS_WORLD, &worlds[i]);
                device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
            }
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        };
        const auto directFrame = [&] { directFrameWith(true); };
        Result layer = {0, 1e9}, direct = {0, 1e9};
        for (unsigned round = 0; round < ROUNDS; ++round) {
            layer = Best(layer, MeasureOnce(n, layerFrame));
            direct = Best(direct, MeasureOnce(n, directFrame));
        }
        printf("frames per second, %u models, %.1f, %.1f, %.3f\n", n, layer.fps, direct.fps, layer.fps / direct.fps);
        if (!n)
            continue;
        Result drawsAlone = {0, 1e9};
        for (unsigned round = 0; round < ROUNDS; ++round)
            drawsAlone = Best(drawsAlone, MeasureOnce(n, [&] { directFrameWith(false); }));
        printf("frames per second of the direct loop without its transforms, %u models, %.1f\n", n, drawsAlone.fps);
        printf("game-thread CPU us per draw, %u models, %.3f, %.3f, %.3f\n", n, layer.cpuPerDraw * 1e6,
               direct.cpuPerDraw * 1e6, layer.cpuPerDraw / direct.cpuPerDraw);
        printf("graphics layer's own CPU us per draw (difference), %u models, %.3f\n", n,
               (layer.cpuPerDraw - direct.cpuPerDraw) * 1e6);
        printf("submission (GrDeviceRender) us per draw, %u models, %.3f\n", n, submit / submits / n * 1e6);

        const Calls ours = CountFrame(device, layerFrame), peer = CountFrame(device, directFrame);
        unsigned ourTotal = 0, peerTotal = 0;
        for (const auto& counted : COUNTED) {
            const unsigned a = ours.counts[counted.method], b = peer.counts[counted.method];
            ourTotal += a;
            peerTotal += b;
            if (a || b)
                printf("%s calls per frame, %u models, %u, %u\n", counted.name, n, a, b);
        }
        printf("counted calls per draw, %u models, %.3f, %.3f\n", n, (double)ourTotal / n, (double)peerTotal / n);

        submit = 0;
        submits = 0;
        Result layerAlone = {0, 1e9}, directAlone = {0, 1e9};
        for (unsigned round = 0; round < ROUNDS; ++round) {
            layerAlone = Best(layerAlone, MeasureWithoutDevice(device, n, layerFrame));
            directAlone = Best(directAlone, MeasureWithoutDevice(device, n, directFrame));
        }
        printf("CPU us per draw without the device, %u models, %.3f, %.3f\n", n, layerAlone.cpuPerDraw * 1e6,
               directAlone.cpuPerDraw * 1e6);
        printf("of it submission (GrDeviceRender) us per draw, %u models, %.3f\n", n, submit / submits / n * 1e6);
        printf("of it the back-end's batch execution and frame us per draw, %u models, %.3f\n", n,
               (layerAlone.cpuPerDraw - submit / submits / n) * 1e6);
        for (HGrModel m : models)
            GrModelClose(m);
    }
    buffer->Release();
    GrMaterialClose(material);
    HandleClose(HandleToRec(geoset));
    HandleClose(HandleToRec(white));
    GrDeviceClose(dev);
    return 0;
}
