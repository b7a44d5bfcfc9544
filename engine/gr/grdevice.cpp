/*
 * Creates and destroys graphics devices, and drives the frame protocol that turns settings and
 * draw requests into queued back-end commands. Setting changes gather as bits in a pending mask,
 * which goes out at the start of a pass or before a query made outside a frame. A frame may hold
 * several passes: a flush ends the pass, while ending the frame also presents, updates the
 * frame-time graph and runs the shared end-of-frame work. Requests that need an immediate answer,
 * such as a reset or an adapter query, bypass the queues. The default device, the serial counter
 * and the smoothing state are shared by all devices.
 */
#include "engine/gr/grdevice.h"

#include <thread>

#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdebug.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grfont.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grservices.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"

// Holds no reference of its own; the destructor clears it when the default device goes away.
static CGrDevice* s_default;
static unsigned s_deviceCount;
static unsigned s_lastSerial;
// Set by GrDeviceCreate on each call, before the new device is built.
static std::thread::id s_gameThread;

// Frame-time smoothing, shared by all devices.
static float s_smoothed = 0.03f;
// Seconds of real time not yet shown; negative when more has been shown than has passed.
static float s_remainder;

// The pending-change bit of each metric.
static const uint32_t METRIC_PENDING[GR_METRICS] = {
    0x1,    0x4,    0x8,    0x10,    0x20,    0x100,   0x400,  0x400, 0x800, 0x1000, 0x2000, 0x2000, 0x4000,
    0x8000, 0x20000, 0x800, 0x80000 | 0x2000 | 0x400, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// The device starts with no mode, all of GR_PENDING_ALL marked and one fog entry, which the fog
// functions rely on when they take the top of the stack. The serial is incremented before use, so
// the first device gets 1 and 0 is left to mean no device.
CGrDevice::CGrDevice()
    : CGrIdObject(DDI_DEVICE), m_debugMode(0), m_debug(nullptr), m_resetNotice(0), m_fog(12), m_inFrame(false),
      m_inSubFrame(false), m_interfaceId(0), m_constants(16), m_metrics{}, m_valid{}, m_mode(GR_MODE_NONE),
      m_parentWindow(nullptr), m_queues{TArray<uint8_t>(65536), TArray<uint8_t>(65536), TArray<uint8_t>(65536)},
      m_queueFlushing(GR_QUEUES), m_resetCount(0), m_serial(++s_lastSerial), m_title(nullptr),
      m_pending(GR_PENDING_ALL), m_lastFrameTime(TimeGetFileTime()), m_frameGraph(nullptr), m_passTotals{},
      m_cursor(nullptr), m_renderTarget(nullptr) {
    *m_fog.Add() = GrFog{};
    // Gives detail a valid value in all three modes. Nothing needs notifying, as the pending mask
    // is already set.
    for (unsigned mode = 0; mode < GR_MODES; ++mode)
        IGrDeviceSetMetric(this, mode, GR_METRIC_DETAIL, 3, false);
    static const wchar_t* const SERIES[] = {L"Time", L"Smooth time"};
    static const uint32_t COLORS[] = {0xFF4040FF, 0xFFFFFF00};
    static const float RANGE[] = {0, 100};
    m_frameGraph = IGrPerfGraphCreate(L"Frame Time (ms)", 2, SERIES, COLORS, RANGE, 0, nullptr);
    ++s_deviceCount;
}

// The destroy command has to be flushed here, while the queues and the id still exist; the id is
// freed only after that.
CGrDevice::~CGrDevice() {
    IGrModelForgetDevice(m_id);
    IGrLightForgetDevice(m_id);
    IGrFontEndFrame();
    IGrDeviceWriteCommand(this, GR_QUEUE_FRAME, DDI_CMD_DESTROY_DEVICE);
    IGrDeviceFlushQueues(this);
    IGrIdFreeDevice(m_id);
    if (m_cursor)
        m_cursor->Release();
    if (m_renderTarget)
        m_renderTarget->Release();
    ExeHeapFree(m_title);
    IGrDebugRelease(m_debug);
    IGrPerfGraphRelease(m_frameGraph);
    // No other device is promoted, so null handles stop resolving until a new device is created or
    // a default is set.
    if (s_default == this)
        s_default = nullptr;
    // These are shared by the devices, so they go with the last one.
    if (!--s_deviceCount) {
        IGrTransformShutdown();
        IGrGlyphRampFreeAll();
    }
}

// Asserts when the handle is null and there is no default. Callers that must work without a device
// test s_default first.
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

// Other modes store the value without marking anything, since changing to them marks the changes
// anyway. Width and height share bit 0x2000, so setting both leaves one change pending. Metrics
// from 17 up have no bit. The valid mask has room for all 26 metrics in its 32 bits.
void IGrDeviceSetMetric(CGrDevice* device, unsigned mode, unsigned metric, int value, bool notify) {
    ASSERT(mode < GR_MODES);
    ASSERT(metric < GR_METRICS);
    device->m_metrics[mode][metric] = value;
    device->m_valid[mode] |= 1u << metric;
    if (notify && mode == device->m_mode)
        device->m_pending |= METRIC_PENDING[metric];
}

// Hands pending device changes to the back-end; they stay pending when it refuses.
unsigned IGrDeviceSendPending(CGrDevice* device) {
    if (!device->m_pending)
        return 1;
    IGrDeviceWriteCommand(device, GR_QUEUE_FRAME, DDI_CMD_APPLY_CHANGES).U32(device->m_pending);
    const unsigned result = IGrDeviceFlushQueues(device);
    if (result)
        device->m_pending = 0;
    return result;
}

// The frame flag lasts until the frame ends, the sub-frame flag until the next flush. In the
// sequence clear, flush, clear, pending changes are therefore sent before both clears, but not
// again for further calls within one pass.
void IGrDeviceBeginFrame(CGrDevice* device) {
    device->m_inFrame = true;
    if (!device->m_inSubFrame) {
        IGrDeviceSendPending(device);
        device->m_inSubFrame = true;
    }
}

// The clean-up runs even when the flush fails; the failure shows only in the result. Clearing the
// sub-frame flag makes the next IGrDeviceBeginFrame send what has become pending since.
unsigned IGrDeviceFlushPass(CGrDevice* device) {
    const unsigned result = IGrDeviceFlushQueues(device);
    IGrModelReleaseQueue(device);
    IGrLightForgetSlots(device);
    device->m_inSubFrame = false;
    return result;
}

// Queries after a settings change outside a frame see the back-end's answer.
void IGrDeviceSendPendingOutsideFrame(CGrDevice* device) {
    if (!device->m_inFrame && device->m_pending)
        IGrDeviceSendPending(device);
}

// 1 inside a frame; outside, the change is also marked pending.
uint32_t IGrDeviceApplied(CGrDevice* device, uint32_t pendingBit) {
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
    // This reference keeps the device alive during creation and is dropped on both ways out. On
    // success the handle keeps the device from then on.
    device->AddRef();
    device->m_interfaceId = interfaceId ? interfaceId : IGrDeviceSelectInterface();
    // Copied before the create command is flushed, so that the values are in place while the
    // back-end creates its device. Fog, shader constants and the debug mode are not taken over.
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
    // Reached only after the back-end has accepted the device, so a refused one does not become
    // the default.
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
    // No device means no queue, so the record is built on the stack and executed at once. It
    // begins with its own size in bytes, which the writer's command and fields follow.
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

// The colour is copied because the debug hook may change it, and the caller's value must stay as
// it is. Beginning the frame first puts pending changes ahead of the clear.
void GrDeviceClear(HGrDevice dev, unsigned flags, const uint32_t* color) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(color);
    IGrDeviceBeginFrame(ptr);
    uint32_t clearColor = *color;
    IGrDebugClearHook(ptr->m_debug, &flags, &clearColor);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_CLEAR).U32(flags).U32(clearColor);
}

// Beginning the frame first sends pending changes even if nothing was drawn. The frame itself
// stays open.
unsigned GrDeviceFlush(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    IGrDeviceBeginFrame(ptr);
    return IGrDeviceFlushPass(ptr);
}

// Short frames are shown smoothed; the remainder carries what smoothing held
// back into later frames, so the shown times add up to the real ones.
static float SmoothFrameTime(float seconds) {
    if (seconds < 0.25f) {
        // From a smoothed time of 0.03 and no remainder, a frame of 0.046 s moves the average to
        // 0.032 and shows that, leaving 0.014. A second such frame gives an average of 0.03375,
        // shows 0.0355 and leaves 0.0245.
        s_smoothed += (seconds - s_smoothed) * 0.125f;
        const float shown = s_smoothed + s_remainder * 0.125f;
        s_remainder += seconds - shown;
        return shown;
    }
    // From a quarter of a second up, the real time is shown with the whole remainder paid out. The
    // average is left alone, so one long stall does not distort the frames after it.
    const float shown = seconds + s_remainder;
    s_remainder = 0;
    return shown;
}

void GrDeviceEndFrame(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    IGrDeviceBeginFrame(ptr);
    ASSERT(ptr->InFrame());
    if (ptr->m_frameGraph) {
        const uint64_t now = TimeGetFileTime();
        // The subtraction is done on the 64-bit values, because a float could not hold a file time
        // precisely enough to give a difference of milliseconds.
        const float ms = (float)(now - ptr->m_lastFrameTime) / (float)TIME_FILETIME_PER_MS;
        ptr->m_lastFrameTime = now;
        const float values[2] = {ms, SmoothFrameTime(ms / 1000) * 1000};
        IGrPerfGraphSetValues(ptr->m_frameGraph, values);
    }
    // The notice is copied into the record and then cleared, so a reset is reported with one
    // present.
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_END_FRAME).U32(ptr->m_resetNotice);
    ptr->m_resetNotice = 0;
    if (ptr->m_inSubFrame)
        IGrDeviceFlushPass(ptr);
    // From here on, settings are marked pending again and queries may flush. The calls below take
    // no device, so with several devices they run at the end of each one's frame.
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

// Queued commands go out before the reset. The reset is executed directly because its result is
// wanted, and the count rises even when it fails, which makes earlier device marks out of date.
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

unsigned GrDeviceGetSerial(HGrDevice dev) {
    return IGrDeviceFromHandle(dev)->m_serial;
}

GrDeviceMark GrDeviceGetMark() {
    if (!s_default)
        return {0, 0};
    return {s_default->m_serial, s_default->m_resetCount};
}

int GrDeviceGetDetail(int deviceIndex) {
    const CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    const unsigned mode = device->m_mode;
    // The mode test must come first: a device without a mode holds GR_MODE_NONE, which is one past
    // the end of both arrays.
    if (mode < GR_MODES && (device->m_valid[mode] >> GR_METRIC_DETAIL & 1))
        return device->m_metrics[mode][GR_METRIC_DETAIL];
    return 3;
}
