#include "engine/gr/grdevice.h"

#include <algorithm>
#include <thread>

#include "base/os/win32/core/osansi.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grfont.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grservices.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/gr/img/imgblt.h"

static CGrDevice* s_default;
static unsigned s_deviceCount;
static std::thread::id s_gameThread;

// Frame-time smoothing, shared by all devices.
static float s_smoothed = 0.03f;
static float s_remainder;

// The pending-change bit of each metric.
static const uint32_t METRIC_PENDING[GR_METRICS] = {
    0x1,    0x4,    0x8,    0x10,    0x20,    0x100,   0x400,  0x400, 0x800, 0x1000, 0x2000, 0x2000, 0x4000,
    0x8000, 0x20000, 0x800, 0x80000 | 0x2000 | 0x400, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

static const uint32_t ADAPTER_CAPS_NEEDED_TO_DISABLE = 0xC08000;

CGrDevice::CGrDevice()
    : CGrIdObject(DDI_DEVICE), m_debugMode(0), m_resetNotice(0), m_fog(12), m_inFrame(false),
      m_inSubFrame(false), m_interfaceId(0), m_constants(16), m_metrics{}, m_valid{}, m_mode(GR_MODE_NONE),
      m_parentWindow(nullptr), m_queues{TArray<uint8_t>(65536), TArray<uint8_t>(65536), TArray<uint8_t>(65536)},
      m_queueFlushing(GR_QUEUES), m_resetCount(0), m_title(nullptr), m_pending(GR_PENDING_ALL),
      m_lastFrameTime(TimeGetFileTime()), m_frameGraph(nullptr), m_passTotals{}, m_cursor(nullptr), m_renderTarget(nullptr) {
    *m_fog.Add() = GrFog{};
    for (unsigned mode = 0; mode < GR_MODES; ++mode)
        IGrDeviceSetMetric(this, mode, GR_METRIC_DETAIL, 3, false);
    static const wchar_t* const SERIES[] = {L"Time", L"Smooth time"};
    static const uint32_t COLORS[] = {0xFF4040FF, 0xFFFFFF00};
    static const float RANGE[] = {0, 100};
    m_frameGraph = IGrPerfGraphCreate(L"Frame Time (ms)", 2, SERIES, COLORS, RANGE, 0, nullptr);
    ++s_deviceCount;
}

CGrDevice::~CGrDevice() {
    IGrModelForgetDevice(m_id);
    IGrFontEndFrame();
    IGrDeviceWriteCommand(this, GR_QUEUE_FRAME, DDI_CMD_DESTROY_DEVICE);
    IGrDeviceFlushQueues(this);
    IGrIdFreeDevice(m_id);
    if (m_cursor)
        m_cursor->Release();
    if (m_renderTarget)
        m_renderTarget->Release();
    ExeHeapFree(m_title);
    IGrPerfGraphRelease(m_frameGraph);
    if (s_default == this)
        s_default = nullptr;
    if (!--s_deviceCount) {
        IGrTransformShutdown();
        IGrGlyphRampFreeAll();
    }
}

CGrDevice* IGrDeviceFromHandle(HGrDevice dev) {
    CGrDevice* ptr = s_default;
    if (dev) {
        CGrIdObject* object = (CGrIdObject*)HandleGetObject(HandleToRec(dev), HANDLE_KEY_GRDEVICE);
        ASSERT(object);
        GrIdCheckType(object, DDI_DEVICE);
        ptr = static_cast<CGrDevice*>(object);
    }
    ASSERT(ptr);
    return ptr;
}

unsigned IGrDeviceGetCount() {
    return s_deviceCount;
}

void IGrDeviceAssertGameThread() {
    ASSERT(s_gameThread == std::this_thread::get_id());
}

void IGrDeviceSetMetric(CGrDevice* device, unsigned mode, unsigned metric, int value, bool notify) {
    ASSERT(mode < GR_MODES);
    ASSERT(metric < GR_METRICS);
    device->m_metrics[mode][metric] = value;
    device->m_valid[mode] |= 1u << metric;
    if (notify && mode == device->m_mode)
        device->m_pending |= METRIC_PENDING[metric];
}

// Hands pending device changes to the back-end; they stay pending when it refuses.
static unsigned SendPending(CGrDevice* device) {
    if (!device->m_pending)
        return 1;
    IGrDeviceWriteCommand(device, GR_QUEUE_FRAME, DDI_CMD_APPLY_CHANGES).U32(device->m_pending);
    const unsigned result = IGrDeviceFlushQueues(device);
    if (result)
        device->m_pending = 0;
    return result;
}

static void BeginFrame(CGrDevice* device) {
    device->m_inFrame = true;
    if (!device->m_inSubFrame) {
        SendPending(device);
        device->m_inSubFrame = true;
    }
}

static unsigned FlushPass(CGrDevice* device) {
    const unsigned result = IGrDeviceFlushQueues(device);
    IGrModelReleaseQueue(device);
    IGrLightForgetSlots(device);
    device->m_inSubFrame = false;
    return result;
}

// Queries after a settings change outside a frame see the back-end's answer.
static void SendPendingOutsideFrame(CGrDevice* device) {
    if (!device->m_inFrame && device->m_pending)
        SendPending(device);
}

// 1 inside a frame; outside, the change is also marked pending.
static uint32_t Applied(CGrDevice* device, uint32_t pendingBit) {
    if (device->m_inFrame)
        return 1;
    device->m_pending |= pendingBit;
    return 0;
}

HGrDevice GrDeviceCreate(unsigned interfaceId, unsigned adapter, HGrDevice source) {
    CGrDevice* sourcePtr = source ? IGrDeviceFromHandle(source) : nullptr;
    IGrPerfInstall();
    s_gameThread = std::this_thread::get_id();
    CGrDevice* device = new CGrDevice;
    device->AddRef();
    device->m_interfaceId = interfaceId ? interfaceId : IGrDeviceSelectInterface();
    if (sourcePtr) {
        memcpy(device->m_metrics, sourcePtr->m_metrics, sizeof(device->m_metrics));
        memcpy(device->m_valid, sourcePtr->m_valid, sizeof(device->m_valid));
        device->m_mode = sourcePtr->m_mode;
        ASSERT(!device->m_title);
        if (sourcePtr->m_title)
            device->m_title = StrDup(sourcePtr->m_title);
    }
    IGrDeviceWriteCommand(device, GR_QUEUE_FRAME, DDI_CMD_CREATE_DEVICE)
        .U32(adapter)
        .Ptr(IGrGetServices());
    if (!IGrDeviceFlushQueues(device)) {
        device->Release();
        return nullptr;
    }
    if (!s_default)
        s_default = device;
    ASSERT(PropIsInteractive());
    HandleRec* rec = HandleCreate(device, "HGrDevice", HANDLE_KEY_GRDEVICE, nullptr, nullptr);
    device->Release();
    return HandleFromRec<HGrDevice>(rec);
}

void GrDeviceClose(HGrDevice dev) {
    HandleClose(HandleToRec(dev));
}

void GrDeviceSetDefault(HGrDevice dev) {
    s_default = IGrDeviceFromHandle(dev);
}

int GrDeviceGetDefault() {
    return s_default ? s_default->GetId() : -1;
}

bool GrDeviceExists() {
    return s_default != nullptr;
}

unsigned GrDeviceGetInterface(HGrDevice dev) {
    if (!dev && !s_default)
        return GR_INTERFACE_NONE;
    return IGrDeviceFromHandle(dev)->m_interfaceId;
}

unsigned GrDeviceGetAdapterInfo(unsigned interfaceId, unsigned adapter, unsigned nameChars, wchar_t name[],
                                uint32_t* flags, uint32_t* videoMemory) {
    uint8_t record[DdiFixedSize(DDI_CMD_ADAPTER_INFO)];
    LePut32(record, sizeof(record));
    CDdiWriter(record, DDI_CMD_ADAPTER_INFO).U32(adapter).U32(nameChars).Ptr(name).Ptr(flags).Ptr(videoMemory);
    return IGrDdiExecute(interfaceId, 0, sizeof(record), record) == DDI_OK;
}

unsigned GrDeviceEnumMode(unsigned interfaceId, unsigned adapter, unsigned mode, unsigned* width,
                          unsigned* height, unsigned* colorBits, unsigned* refreshRate) {
    ASSERT(width);
    ASSERT(height);
    ASSERT(refreshRate);
    ASSERT(colorBits);
    *width = *height = *colorBits = *refreshRate = 0;
    uint8_t record[DdiFixedSize(DDI_CMD_DISPLAY_MODE)];
    LePut32(record, sizeof(record));
    CDdiWriter(record, DDI_CMD_DISPLAY_MODE)
        .U32(adapter)
        .U32(mode)
        .Ptr(width)
        .Ptr(height)
        .Ptr(colorBits)
        .Ptr(refreshRate);
    return IGrDdiExecute(interfaceId, 0, sizeof(record), record) == DDI_OK;
}

void GrDeviceClear(HGrDevice dev, unsigned flags, const uint32_t* color) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(color);
    BeginFrame(ptr);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_CLEAR).U32(flags).U32(*color);
}

unsigned GrDeviceFlush(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    BeginFrame(ptr);
    return FlushPass(ptr);
}

// Short frames are shown smoothed; the remainder carries what smoothing held
// back into later frames, so the shown times add up to the real ones.
static float SmoothFrameTime(float seconds) {
    if (seconds < 0.25f) {
        s_smoothed += (seconds - s_smoothed) * 0.125f;
        const float shown = s_smoothed + s_remainder * 0.125f;
        s_remainder += seconds - shown;
        return shown;
    }
    const float shown = seconds + s_remainder;
    s_remainder = 0;
    return shown;
}

void GrDeviceEndFrame(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    BeginFrame(ptr);
    ASSERT(ptr->InFrame());
    if (ptr->m_frameGraph) {
        const uint64_t now = TimeGetFileTime();
        const float ms = (float)(now - ptr->m_lastFrameTime) / (float)TIME_FILETIME_PER_MS;
        ptr->m_lastFrameTime = now;
        const float values[2] = {ms, SmoothFrameTime(ms / 1000) * 1000};
        IGrPerfGraphSetValues(ptr->m_frameGraph, values);
    }
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_END_FRAME).U32(ptr->m_resetNotice);
    ptr->m_resetNotice = 0;
    if (ptr->m_inSubFrame)
        FlushPass(ptr);
    ptr->m_inFrame = false;
    IGrFontEndFrame();
    IGrLightEndFrame();
    IGrPerfFrameEnd();
    IGrTextureResetBudget();
    IGrMaterialEndFrame();
    IGrTextureUpdate();
    IGrTextureCubeUpdate();
    IGrGlyphRampAge();
}

int GrDeviceReset(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    IGrDeviceFlushQueues(ptr);
    uint8_t record[8];
    LePut32(record, sizeof(record));
    CDdiWriter(record, DDI_CMD_RESET);
    const int result = IGrDdiExecute(ptr->m_interfaceId, ptr->GetId(), sizeof(record), record);
    ++ptr->m_resetCount;
    return result;
}

unsigned GrDeviceGetResetCount(HGrDevice dev) {
    return IGrDeviceFromHandle(dev)->m_resetCount;
}

unsigned GrDeviceGetMode(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    SendPendingOutsideFrame(ptr);
    return ptr->m_mode;
}

void GrDeviceSetMode(HGrDevice dev, unsigned mode) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(mode < GR_MODES);
    if (mode != ptr->m_mode) {
        ptr->m_mode = mode;
        ptr->m_pending = GR_PENDING_ALL;
    }
}

static int GetModeMetric(const CGrDevice* device, unsigned mode, unsigned metric) {
    ASSERT(metric < GR_METRICS);
    if (mode >= GR_MODES || !(device->m_valid[mode] >> metric & 1))
        return 0;
    return device->m_metrics[mode][metric];
}

int GrDeviceGetMetric(HGrDevice dev, unsigned metric) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    SendPendingOutsideFrame(ptr);
    return GetModeMetric(ptr, ptr->m_mode, metric);
}

int GrDeviceGetModeMetric(HGrDevice dev, unsigned mode, unsigned metric) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(mode < GR_MODES);
    SendPendingOutsideFrame(ptr);
    return GetModeMetric(ptr, mode, metric);
}

void GrDeviceSetModeMetric(HGrDevice dev, unsigned mode, unsigned metric, int value) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(metric != GR_METRIC_TEXTURE_MAX_CX);
    ASSERT(metric != GR_METRIC_TEXTURE_MAX_CY);
    IGrDeviceSetMetric(ptr, mode, metric, value, true);
}

void GrDeviceSetTitle(HGrDevice dev, const wchar_t title[]) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(title);
    // A character of the code page takes at most two bytes.
    const unsigned chars = 2 * (unsigned)wcslen(title) + 1;
    char* narrow = (char*)ALLOC(chars);
    OsStrToAnsi(narrow, title, chars);
    ExeHeapFree(ptr->m_title);
    ptr->m_title = narrow;
    ptr->m_pending |= GR_PENDING_TITLE;
}

static void QueueFog(CGrDevice* device) {
    const GrFog& fog = *device->m_fog.Top();
    const uint32_t applied = Applied(device, GR_PENDING_FOG);
    IGrDeviceWriteCommand(device, GR_QUEUE_FRAME, DDI_CMD_SET_FOG)
        .U32(fog.color)
        .F32(fog.start)
        .F32(fog.end)
        .U32(applied);
}

static void QueueHaze(CGrDevice* device) {
    const GrFog& fog = *device->m_fog.Top();
    const uint32_t applied = Applied(device, GR_PENDING_FOG);
    IGrDeviceWriteCommand(device, GR_QUEUE_FRAME, DDI_CMD_SET_HAZE)
        .F32(fog.hazeStart)
        .F32(fog.hazeEnd)
        .U32(applied);
}

void GrDeviceSetFog(HGrDevice dev, const uint32_t* color, float start, float end) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(color);
    GrFog* top = ptr->m_fog.Top();
    top->color = *color;
    top->start = start;
    top->end = end;
    QueueFog(ptr);
}

void GrDeviceSetHaze(HGrDevice dev, float start, float end) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    GrFog* top = ptr->m_fog.Top();
    top->hazeStart = start;
    top->hazeEnd = end;
    QueueHaze(ptr);
}

void GrDevicePushFog(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    const GrFog top = *ptr->m_fog.Top();
    ptr->m_fog.Add(top);
}

void GrDevicePopFog(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT_TEXT(ptr->m_fog.Count() > 1, "m_count");
    ptr->m_fog.Trunc(ptr->m_fog.Count() - 1);
    QueueFog(ptr);
    QueueHaze(ptr);
}

void GrDeviceSetClipPlanes(HGrDevice dev, unsigned count, const float planes[][4]) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(planes || !count);
    const uint32_t applied = Applied(ptr, GR_PENDING_CLIP_PLANES);
    CDdiWriter writer(IGrDeviceAllocCommand(ptr, GR_QUEUE_FRAME, 16 + 16 * count), DDI_CMD_SET_CLIP_PLANES);
    writer.U32(applied).U32(count);
    for (unsigned i = 0; i < count; ++i)
        writer.F32(planes[i][0]).F32(planes[i][1]).F32(planes[i][2]).F32(planes[i][3]);
}

void GrDeviceSetViewport(HGrDevice dev, const GrViewport& viewport) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(viewport.x0 >= 0);
    ASSERT(viewport.y0 >= 0);
    ASSERT(viewport.x1 >= viewport.x0);
    ASSERT(viewport.y1 >= viewport.y0);
    ASSERT(viewport.x1 <= 1);
    ASSERT(viewport.y1 <= 1);
    const uint32_t applied = Applied(ptr, GR_PENDING_VIEWPORT);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_SET_VIEWPORT)
        .F32(viewport.x0)
        .F32(viewport.y0)
        .F32(viewport.x1)
        .F32(viewport.y1)
        .U32(applied);
}

// Holds a new reference in place of the old one.
static void Replace(CGrIdObject** held, CGrIdObject* object) {
    if (object)
        object->AddRef();
    if (*held)
        (*held)->Release();
    *held = object;
}

static int TextureId(const CGrIdObject* texture) {
    return texture ? texture->GetId() : DDI_INVALID_ID;
}

void GrDeviceSetRenderTarget(HGrDevice dev, HGrTexture texture, bool useDepthBuffer) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(texture || useDepthBuffer);
    CGrIdObject* target = IGrTextureFromHandle(texture);
    if (target)
        ASSERT(!ptr->InSubFrame());
    SendPending(ptr);
    IGrDeviceFlushQueues(ptr);
    Replace(&ptr->m_renderTarget, target);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_SET_RENDER_TARGET)
        .I32(TextureId(target))
        .U32(useDepthBuffer ? 1 : 0);
    BeginFrame(ptr);
    // Back on the back buffer the switch goes out at once; a texture target
    // keeps the sub-frame open for the renders into it.
    if (!target)
        FlushPass(ptr);
}

unsigned GrDeviceCopyBackBuffer(HGrDevice dev, HGrTexture texture) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    CGrIdObject* texturePtr = IGrTextureFromHandle(texture);
    ASSERT(texturePtr);
    ASSERT(!ptr->InSubFrame());
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_COPY_BACK_BUFFER).I32(texturePtr->GetId());
    return IGrDeviceFlushQueues(ptr);
}

void GrDeviceSetCursor(HGrDevice dev, HGrTexture texture, const int hotSpot[2]) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(hotSpot);
    CGrIdObject* cursor = IGrTextureFromHandle(texture);
    if (cursor)
        ASSERT(!ptr->InSubFrame());
    SendPending(ptr);
    IGrDeviceFlushQueues(ptr);
    if (cursor)
        IGrTextureApplyPending(cursor);
    Replace(&ptr->m_cursor, cursor);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_SET_CURSOR)
        .I32(TextureId(cursor))
        .I32(hotSpot[0])
        .I32(hotSpot[1]);
}

unsigned GrDevicePreloadTextures(HGrDevice dev, unsigned count, const HGrTexture textures[]) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    TArray<int> ids;
    ids.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        const CGrIdObject* texturePtr = IGrTextureFromHandle(textures[i]);
        if (!texturePtr)
            return 0;
        ids[i] = texturePtr->GetId();
    }
    IGrIdPreload(ptr->GetId(), count, ids.Ptr(), 0xFFFFFFFF, 0);
    return IGrDeviceFlushQueues(ptr);
}

void GrDeviceSetShaderConstant(HGrDevice dev, unsigned constant, const float value[4]) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ptr->m_constants.EnsureIndex(constant, true);
    memcpy(ptr->m_constants[constant].value, value, sizeof(GrShaderConstant));
}

void GrDeviceDisableCaps(HGrDevice dev, uint32_t caps) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(caps & ADAPTER_CAPS_NEEDED_TO_DISABLE);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_DISABLE_CAPS).U32(caps);
    IGrDeviceFlushQueues(ptr);
}

void GrDeviceSetDebugMode(HGrDevice dev, unsigned mode) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(mode < GR_DEBUGS);
    ptr->m_debugMode = mode;
}

unsigned GrDeviceGetDebugMode(HGrDevice dev) {
    return IGrDeviceFromHandle(dev)->m_debugMode;
}

void* GrDeviceGetWindow(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(!ptr->InSubFrame());
    SendPending(ptr);
    void* window = nullptr;
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_GET_WINDOW).Ptr(&window);
    IGrDeviceFlushQueues(ptr);
    return window;
}

unsigned GrDeviceImeCommand(HGrDevice dev, unsigned request, unsigned value1, unsigned value2) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(!ptr->InSubFrame());
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_IME).U32(request).U32(value1).U32(value2);
    return IGrDeviceFlushQueues(ptr);
}

unsigned GrDeviceValidate(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(!ptr->InSubFrame());
    return SendPending(ptr);
}

// Copies what both sizes cover; no source leaves the whole destination zero.
static void CaptureDone(void* destBits, EGrFormat destFormat, const unsigned destSize[2], unsigned sourcePitch,
                        EGrFormat sourceFormat, const unsigned sourceSize[2], const void* sourceBits) {
    const unsigned destPitch = destSize[0] * ImgFmtGetBitCount(destFormat) / 8;
    if (!sourcePitch) {
        memset(destBits, 0, (size_t)destPitch * destSize[1]);
        return;
    }
    const Coord2u dims(std::min(destSize[0], sourceSize[0]), std::min(destSize[1], sourceSize[1]));
    ImgBltLevels(&destBits, nullptr, destFormat, &destPitch, &sourceBits, nullptr, sourceFormat, &sourcePitch, dims,
                 1, 0, nullptr);
}

unsigned GrDeviceCapture(HGrDevice dev, EGrFormat format, const unsigned size[2], void* bits) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(bits);
    const unsigned flags = ImgFmtClassify(format);
    ASSERT(!(flags & IMG_FMT_COMPRESSED));
    if (ptr->InSubFrame())
        FlushPass(ptr);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_CAPTURE)
        .Ptr((const void*)CaptureDone)
        .U32(format)
        .U32(size[0])
        .U32(size[1])
        .Ptr(bits);
    return IGrDeviceFlushQueues(ptr);
}

int GrDeviceGetDetail(int deviceIndex) {
    const CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    const unsigned mode = device->m_mode;
    if (mode < GR_MODES && (device->m_valid[mode] >> GR_METRIC_DETAIL & 1))
        return device->m_metrics[mode][GR_METRIC_DETAIL];
    return 3;
}

// ---------------------------------------------------------------------------
// Services of the back-end.

void DdiDeviceGetShaderConstants(int deviceIndex, unsigned* count, const GrShaderConstant** values) {
    const CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    *count = device->m_constants.Count();
    *values = device->m_constants.Ptr();
}

unsigned DdiDeviceGetModeMetric(int deviceIndex, unsigned metric, int* value) {
    const CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    const unsigned mode = device->m_mode;
    ASSERT(mode < GR_MODES);
    ASSERT(metric < GR_METRICS);
    if (!(device->m_valid[mode] >> metric & 1))
        return 0;
    *value = device->m_metrics[mode][metric];
    return 1;
}

unsigned DdiDeviceGetMode(int deviceIndex, unsigned* mode) {
    const CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    if (device->m_mode >= GR_MODES)
        return 0;
    *mode = device->m_mode;
    return 1;
}

void* DdiDeviceGetParentWindow(int deviceIndex) {
    return GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex)->m_parentWindow;
}

const char* DdiDeviceGetTitle(int deviceIndex) {
    const CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    return device->m_title ? device->m_title : "Untitled";
}

void DdiDeviceSetModeMetric(int deviceIndex, unsigned mode, unsigned metric, int value, unsigned notify) {
    ASSERT(mode < GR_MODES);
    IGrDeviceSetMetric(GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex), mode, metric, value, notify != 0);
}

void DdiDeviceSetMode(int deviceIndex, unsigned mode, unsigned markAll) {
    CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    ASSERT(mode < GR_MODES);
    if (mode == device->m_mode)
        return;
    device->m_mode = mode;
    if (markAll)
        device->m_pending = GR_PENDING_ALL;
}

void DdiDeviceNotifyLost(int deviceIndex) {
    CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    ++device->m_resetCount;
    device->m_resetNotice = 1;
}
