// The entry: binds the back-end to one thread, walks the records of a queue
// and dispatches each by type.
#include "engine/gr/dx9/dx9.h"

#include <new>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/osfpu.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9draw.h"
#include "engine/gr/dx9/dx9stageshader.h"
#include "engine/gr/dx9/dx9texture.h"
#include "engine/gr/dx9/dx9perfhud.h"
#include "engine/gr/dx9/dx9test.h"

// Keeps one context per device index in a slot table and routes each record to the context it
// belongs to. Dx9DdiInstall registers Dx9DdiExecute, which grows the table to cover the device
// index before DdiWalk calls any handler, so a create record finds its slot ready. Handlers that
// need a device are wrapped in OfContext, which looks the context up first; creation and the two
// adapter queries go without it. The metric functions at the end work through the service table
// that the latest create record supplied.
DdiServices g_dx9Services;

// Indexed by device index; a null slot means no device there.
static TArray<Dx9Context*> s_contexts;
// 0 while no thread is bound; the next Dx9DdiExecute then binds its caller.
static DWORD s_threadId;

void Dx9DdiInstall() {
    GrDdiSetEntry(GR_INTERFACE_DX9, Dx9DdiExecute);
}

namespace {

// Cuts the table back to its last live context: slots {null, A, null, null} shrink from 4 to 2.
// With no context left the count reaches 0 and the thread binding is dropped too, so another
// thread may make the next call.
void DropTrailingContexts() {
    unsigned count = s_contexts.Count();
    while (count && !s_contexts[count - 1])
        --count;
    s_contexts.SetCount(count);
    if (!count)
        s_threadId = 0;
}

// The cast turns a negative index into a huge unsigned one (-1 becomes 0xFFFFFFFF), so one
// comparison rejects both ends of the range.
Dx9Context* ContextOf(int deviceIndex) {
    return (unsigned)deviceIndex < s_contexts.Count() ? s_contexts[deviceIndex] : nullptr;
}

void DeleteContext(int deviceIndex) {
    Dx9Context* context = s_contexts[deviceIndex];
    Dx9DrawStateFree(context);
    // The context is raw zeroed memory with only this member constructed in place, so its
    // destructor has to be called by hand before the memory is freed.
    context->clipPlanes.~TArray();
    FREE(context);
    // Cleared before the trim, which would otherwise take the freed context for a live one.
    s_contexts[deviceIndex] = nullptr;
    DropTrailingContexts();
}

// Records that need no device context.
int CreateContext(void*, int deviceIndex, const uint8_t* record) {
    CDdiReader reader(record);
    reader.U32();
    const DdiServices* services = reader.Ptr<const DdiServices>();
    ASSERT(services);
    // Copied by value and shared by the whole process: each create record replaces the table for
    // all devices. It has to be in place before Dx9CreateHandler runs.
    g_dx9Services = *services;
    ASSERT(deviceIndex > 0 && !s_contexts[deviceIndex]);
    // Every member other than clipPlanes starts as zero bytes, which is what "made at first use"
    // pointers rely on.
    Dx9Context* context = (Dx9Context*)ALLOCZERO(sizeof(Dx9Context));
    new (&context->clipPlanes) TArray<Dx9Plane>(16);
    // The context stays in its slot whatever Dx9CreateHandler returns; a destroy record removes
    // it.
    s_contexts[deviceIndex] = context;
    context->deviceIndex = deviceIndex;
    return Dx9CreateHandler(context, record);
}

int AdapterInfo(void*, int, const uint8_t* record) {
    const int result = Dx9AdapterInfo(record);
    // Dx9DdiExecute may have added empty slots just to run this query; they are dropped again
    // here.
    DropTrailingContexts();
    return result;
}

int DisplayMode(void*, int, const uint8_t* record) {
    return Dx9DisplayMode(record);
}

// Records of a device: without its context they answer DDI_NO_DEVICE.
using FContextRecord = int (*)(Dx9Context* context, const uint8_t* record);

// The handler is a template argument, so each one gets its own plain function of the type the
// walk's table needs.
template <FContextRecord HANDLER>
int OfContext(void*, int deviceIndex, const uint8_t* record) {
    Dx9Context* context = ContextOf(deviceIndex);
    return context ? HANDLER(context, record) : DDI_NO_DEVICE;
}

int DrawBatch(Dx9Context* context, const uint8_t* record) {
    // Inside a scene, a batch for a lost or recovering device is skipped and still reported as
    // done. Outside a scene it goes on to Dx9DrawBatch even then.
    if ((context->devLost || context->recoveryPending) && context->inScene)
        return DDI_OK;
    return Dx9DrawBatch(context, record);
}

int DestroyDevice(Dx9Context* context, const uint8_t*) {
    const int result = Dx9DestroyHandler(context);
    // Frees the context, so nothing may touch it afterwards. Later records for this index find no
    // context and answer DDI_NO_DEVICE.
    DeleteContext(context->deviceIndex);
    return result;
}

int DestroyWindow(Dx9Context* context, const uint8_t*) {
    return Dx9DestroyWindowCmd(context);
}

int Release(Dx9Context* context, const uint8_t* record) {
    CDdiReader reader(record);
    const unsigned kind = reader.U32();
    const int id = reader.I32();
    if (kind == DDI_GEOSET)
        IDxBufferReleaseGeoset(context, id);
    else if (kind == DDI_TEXTURE)
        IDxTextureRelease(context, id);
    else if (kind == DDI_MATERIAL_SHADER)
        IDxShaderRelease(context, id);
    else if (kind == DDI_PERF_GRAPH)
        Dx9PerfHudRelease(context, id);
    // An unknown kind is ignored and also answers DDI_OK.
    return DDI_OK;
}

int TextureChanged(Dx9Context* context, const uint8_t* record) {
    if (!context->devLost)
        return IDxTextureRegionChanged(context, record);
    // With the device lost, the whole texture is released instead of updating the region; the id
    // is the first value in the record.
    IDxTextureRelease(context, CDdiReader(record).I32());
    return DDI_OK;
}

int FrameCommand(Dx9Context* context, const uint8_t* record) {
    // Handlers are not passed the record type, so it is read again from byte 4 for the commands
    // that share this one.
    return Dx9FrameCommand(context, LeGet32(record + 4), record);
}

// The handler of each record type; types without one (19, 31, the batch
// shader outside a batch) answer DDI_UNKNOWN_COMMAND through the walk, which
// also stops at batch records met outside a batch.
struct Handler {
    unsigned type;
    FDdiRecord handler;
};
const Handler HANDLERS[] = {
    {DDI_CMD_CLEAR, OfContext<FrameCommand>},
    {DDI_CMD_SET_CLIP_PLANES, OfContext<FrameCommand>},
    {DDI_CMD_DESTROY_WINDOW, OfContext<DestroyWindow>},
    {DDI_CMD_COPY_BACK_BUFFER, OfContext<FrameCommand>},
    {DDI_CMD_SET_CURSOR, OfContext<Dx9SetCursorCmd>},
    {DDI_CMD_DESTROY_DEVICE, OfContext<DestroyDevice>},
    {DDI_CMD_DISABLE_CAPS, OfContext<Dx9DisableCaps>},
    {DDI_CMD_GET_DESCRIPTION, OfContext<Dx9GetDescription>},
    {DDI_CMD_GET_WINDOW, OfContext<Dx9GetWindowCmd>},
    {DDI_CMD_SET_FOG, OfContext<FrameCommand>},
    {DDI_CMD_SET_HAZE, OfContext<FrameCommand>},
    {DDI_CMD_IME, OfContext<Dx9ImeCmd>},
    {DDI_CMD_CREATE_DEVICE, CreateContext},
    {DDI_CMD_RESET, OfContext<FrameCommand>},
    {DDI_CMD_PERF_HUD, OfContext<FrameCommand>},
    {DDI_CMD_END_FRAME, OfContext<FrameCommand>},
    {DDI_CMD_CAPTURE, OfContext<FrameCommand>},
    {DDI_CMD_APPLY_CHANGES, OfContext<FrameCommand>},
    {DDI_CMD_SET_RENDER_TARGET, OfContext<FrameCommand>},
    {DDI_CMD_SET_VIEWPORT, OfContext<FrameCommand>},
    {DDI_CMD_DRAW_BATCH, OfContext<DrawBatch>},
    {DDI_CMD_ADAPTER_INFO, AdapterInfo},
    {DDI_CMD_DISPLAY_MODE, DisplayMode},
    {DDI_CMD_RELEASE, OfContext<Release>},
    {DDI_CMD_SET_LIGHTS, OfContext<Dx9DrawSetLight>},
    {DDI_CMD_PERF_GRAPH, OfContext<Dx9PerfHudSetValues>},
    {DDI_CMD_VALIDATE_PROGRAM, OfContext<IDxShaderValidate>},
    {DDI_CMD_PRELOAD, OfContext<IDxTexturePreload>},
    {DDI_CMD_TEXTURE_CHANGED, OfContext<TextureChanged>},
};

const FDdiRecord* Handlers() {
    static FDdiRecord s_handlers[DDI_CMDS];
    // The create entry doubles as the "already filled" mark, so HANDLERS must keep a row for it.
    // Types without a row stay null.
    if (!s_handlers[DDI_CMD_CREATE_DEVICE])
        for (const Handler& h : HANDLERS)
            s_handlers[h.type] = h.handler;
    return s_handlers;
}

}  // namespace

int Dx9DdiExecute(int deviceIndex, unsigned bytes, const uint8_t* data) {
    const DWORD threadId = GetCurrentThreadId();
    if (!s_threadId)
        s_threadId = threadId;
    else
        ASSERT(s_threadId == threadId);
    ASSERT(deviceIndex >= 0);
    if ((unsigned)deviceIndex >= s_contexts.Count()) {
        const unsigned old = s_contexts.Count();
        s_contexts.SetCount(deviceIndex + 1);
        for (unsigned i = old; i <= (unsigned)deviceIndex; ++i)
            s_contexts[i] = nullptr;
    }
    if (!bytes)
        return DDI_OK;
    // Direct3D 9 normally runs the FPU in single precision; the caller's setting is put back once
    // the walk returns.
    const unsigned precision = OsFpuSetPrecision(OS_FPU_PRECISION_24);
    const int result = DdiWalk(deviceIndex, bytes, data, Handlers(), nullptr);
    OsFpuSetPrecision(precision);
    return result;
}

// Tests.
Dx9Context* Dx9TestGetContext(int deviceIndex) {
    return deviceIndex >= 0 && (unsigned)deviceIndex < s_contexts.Count() ? s_contexts[deviceIndex] : nullptr;
}
unsigned Dx9TestContextSlots() {
    return s_contexts.Count();
}

bool Dx9GetMetric(const Dx9Context* context, unsigned metric, int* value) {
    unsigned mode;
    // Only asks whether the device has a mode at all; the mode itself is not used. Without one,
    // the result is false and value is left unwritten.
    if (!g_dx9Services.deviceGetMode(context->deviceIndex, &mode))
        return false;
    return g_dx9Services.deviceGetModeMetric(context->deviceIndex, metric, value) != 0;
}

int Dx9GetMetricOr(const Dx9Context* context, unsigned metric, int otherwise) {
    int value;
    return Dx9GetMetric(context, metric, &value) ? value : otherwise;
}

unsigned Dx9CurrentMode(const Dx9Context* context) {
    // The context's own devMode stands unless the service writes another.
    unsigned mode = context->devMode;
    g_dx9Services.deviceGetMode(context->deviceIndex, &mode);
    return mode;
}

void Dx9SetMetric(Dx9Context* context, unsigned metric, int value, bool notify) {
    const unsigned mode = Dx9CurrentMode(context);
    // A mode outside the known range drops the change silently.
    if (mode < GR_MODES)
        g_dx9Services.deviceSetModeMetric(context->deviceIndex, mode, metric, value, notify ? 1 : 0);
}
