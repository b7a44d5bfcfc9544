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

DdiServices g_dx9Services;

static TArray<Dx9Context*> s_contexts;
static DWORD s_threadId;

void Dx9DdiInstall() {
    GrDdiSetEntry(GR_INTERFACE_DX9, Dx9DdiExecute);
}

static void DropTrailingContexts() {
    unsigned count = s_contexts.Count();
    while (count && !s_contexts[count - 1])
        --count;
    s_contexts.SetCount(count);
    if (!count)
        s_threadId = 0;
}

static int CreateContext(int deviceIndex, const uint8_t* record) {
    CDdiReader reader(record);
    reader.U32();
    const DdiServices* services = reader.Ptr<const DdiServices>();
    ASSERT(services);
    g_dx9Services = *services;
    ASSERT(deviceIndex > 0 && !s_contexts[deviceIndex]);
    Dx9Context* context = (Dx9Context*)ALLOCZERO(sizeof(Dx9Context));
    new (&context->clipPlanes) TArray<Dx9Plane>(16);
    s_contexts[deviceIndex] = context;
    context->deviceIndex = deviceIndex;
    return Dx9CreateHandler(context, record);
}

static void DeleteContext(int deviceIndex) {
    Dx9Context* context = s_contexts[deviceIndex];
    Dx9DrawStateFree(context);
    context->clipPlanes.~TArray();
    FREE(context);
    s_contexts[deviceIndex] = nullptr;
    DropTrailingContexts();
}

// Runs one record; *advance is how far the walk moves on.
static int Dx9DdiDispatch(int deviceIndex, Dx9Context* context, const uint8_t* record, unsigned* advance) {
    *advance = LeGet32(record);
    const unsigned type = LeGet32(record + 4);
    switch (type) {
    case DDI_CMD_CREATE_DEVICE:
        return CreateContext(deviceIndex, record);
    case DDI_CMD_ADAPTER_INFO: {
        const int result = Dx9AdapterInfo(record);
        DropTrailingContexts();
        return result;
    }
    case DDI_CMD_DISPLAY_MODE:
        return Dx9DisplayMode(record);
    case DDI_CMD_DRAW_BATCH:
        // The batch's own length covers the records inside it.
        ASSERT(LeGet32(record) >= 16);
        *advance = LeGet32(record + 12);
        if (!context)
            return DDI_NO_DEVICE;
        if ((context->devLost || context->recoveryPending) && context->inScene)
            return DDI_OK;
        return Dx9DrawBatch(context, record);
    case DDI_CMD_BATCH_MATERIAL:
    case DDI_CMD_BATCH_DRAW_DYNASET:
    case DDI_CMD_BATCH_DRAW_GEOSET:
        ASSERT_TEXT(!"batch record", "Encountered draw command outside of draw batch");
        break;
    default:
        break;
    }
    if (type >= DDI_CMDS || type == 19 || type == DDI_CMD_BATCH_SHADER || type == 31)
        return DDI_UNKNOWN_COMMAND;
    if (!context)
        return DDI_NO_DEVICE;
    switch (type) {
    case DDI_CMD_DESTROY_DEVICE: {
        const int result = Dx9DestroyHandler(context);
        DeleteContext(deviceIndex);
        return result;
    }
    case DDI_CMD_DISABLE_CAPS:
        return Dx9DisableCaps(context, record);
    case DDI_CMD_GET_DESCRIPTION:
        return Dx9GetDescription(context, record);
    case DDI_CMD_DESTROY_WINDOW:
        return Dx9DestroyWindowCmd(context);
    case DDI_CMD_SET_CURSOR:
        return Dx9SetCursorCmd(context, record);
    case DDI_CMD_GET_WINDOW:
        return Dx9GetWindowCmd(context, record);
    case DDI_CMD_IME:
        return Dx9ImeCmd(context, record);
    case DDI_CMD_RELEASE: {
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
        return DDI_OK;
    }
    case DDI_CMD_PRELOAD:
        return IDxTexturePreload(context, record);
    case DDI_CMD_TEXTURE_CHANGED:
        if (!context->devLost)
            return IDxTextureRegionChanged(context, record);
        IDxTextureRelease(context, CDdiReader(record).I32());
        return DDI_OK;
    case DDI_CMD_SET_LIGHTS:
        return Dx9DrawSetLight(context, record);
    case DDI_CMD_PERF_GRAPH:
        return Dx9PerfHudSetValues(context, record);
    case DDI_CMD_VALIDATE_PROGRAM:
        return IDxShaderValidate(context, record);
    default:
        return Dx9FrameCommand(context, type, record);
    }
}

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
    const unsigned precision = OsFpuSetPrecision(OS_FPU_PRECISION_24);
    int result = DDI_OK;
    for (unsigned at = 0; at < bytes;) {
        // A record's size must hold its header and stay inside the queue, or
        // the walk would loop or read past it.
        ASSERT(bytes - at >= DDI_HEADER_BYTES);
        const unsigned size = LeGet32(data + at);
        ASSERT(size >= DDI_HEADER_BYTES && size <= bytes - at);
        Dx9Context* context = (unsigned)deviceIndex < s_contexts.Count() ? s_contexts[deviceIndex] : nullptr;
        unsigned advance;
        result = Dx9DdiDispatch(deviceIndex, context, data + at, &advance);
        if (result == DDI_DEVICE_LOST || result == DDI_RECOVERY_REQUESTED)
            result = DDI_OK;
        ASSERT(advance >= size && advance <= bytes - at);
        at += advance;
    }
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
    if (!g_dx9Services.deviceGetMode(context->deviceIndex, &mode))
        return false;
    return g_dx9Services.deviceGetModeMetric(context->deviceIndex, metric, value) != 0;
}

int Dx9GetMetricOr(const Dx9Context* context, unsigned metric, int otherwise) {
    int value;
    return Dx9GetMetric(context, metric, &value) ? value : otherwise;
}

unsigned Dx9CurrentMode(const Dx9Context* context) {
    unsigned mode = context->devMode;
    g_dx9Services.deviceGetMode(context->deviceIndex, &mode);
    return mode;
}

void Dx9SetMetric(Dx9Context* context, unsigned metric, int value, bool notify) {
    const unsigned mode = Dx9CurrentMode(context);
    if (mode < GR_MODES)
        g_dx9Services.deviceSetModeMetric(context->deviceIndex, mode, metric, value, notify ? 1 : 0);
}
