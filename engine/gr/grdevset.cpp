// Device settings: modes and metrics, title, fog, clip planes, viewport, shader constants.
#include "engine/gr/grdevice.h"

#include "base/os/win32/core/osansi.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdebug.h"
#include "engine/gr/grdevicei.h"

// A request to disable capabilities must contain at least one of these bits.
static const uint32_t ADAPTER_CAPS_NEEDED_TO_DISABLE = 0xC08000;

// Outside a frame, pending changes are sent first, since the back-end may report a mode in answer.
// Inside a frame the stored mode is returned as it stands.
unsigned GrDeviceGetMode(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    IGrDeviceSendPendingOutsideFrame(ptr);
    return ptr->m_mode;
}

void GrDeviceSetMode(HGrDevice dev, unsigned mode) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(mode < GR_MODES);
    // Setting the current mode again marks nothing, so repeated calls cost no update.
    if (mode != ptr->m_mode) {
        ptr->m_mode = mode;
        ptr->m_pending = GR_PENDING_ALL;
    }
}

static int GetModeMetric(const CGrDevice* device, unsigned mode, unsigned metric) {
    ASSERT(metric < GR_METRICS);
    // The mode may be GR_MODE_NONE, which has no row in the arrays. A result of 0 can mean either
    // an unset metric or a stored zero.
    if (mode >= GR_MODES || !(device->m_valid[mode] >> metric & 1))
        return 0;
    return device->m_metrics[mode][metric];
}

int GrDeviceGetMetric(HGrDevice dev, unsigned metric) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    IGrDeviceSendPendingOutsideFrame(ptr);
    // The mode is read after the send, because the back-end may have changed it meanwhile.
    return GetModeMetric(ptr, ptr->m_mode, metric);
}

int GrDeviceGetModeMetric(HGrDevice dev, unsigned mode, unsigned metric) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(mode < GR_MODES);
    IGrDeviceSendPendingOutsideFrame(ptr);
    return GetModeMetric(ptr, mode, metric);
}

// The two texture size limits are refused here. The mode is checked in IGrDeviceSetMetric.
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
    // The device owns this copy until the next title or its destruction. No command is queued
    // here; the pending bit makes the title go out with the next send.
    ptr->m_title = narrow;
    ptr->m_pending |= GR_PENDING_TITLE;
}

static void QueueFog(CGrDevice* device) {
    const GrFog& fog = *device->m_fog.Top();
    const uint32_t applied = IGrDeviceApplied(device, GR_PENDING_FOG);
    IGrDeviceWriteCommand(device, GR_QUEUE_FRAME, DDI_CMD_SET_FOG)
        .U32(fog.color)
        .F32(fog.start)
        .F32(fog.end)
        .U32(applied);
}

// Haze shares the pending bit of fog, so a change to either outside a frame marks both.
static void QueueHaze(CGrDevice* device) {
    const GrFog& fog = *device->m_fog.Top();
    const uint32_t applied = IGrDeviceApplied(device, GR_PENDING_FOG);
    IGrDeviceWriteCommand(device, GR_QUEUE_FRAME, DDI_CMD_SET_HAZE)
        .F32(fog.hazeStart)
        .F32(fog.hazeEnd)
        .U32(applied);
}

void GrDeviceSetFog(HGrDevice dev, const uint32_t* color, float start, float end) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(color);
    // The current entry is changed in place and its haze range kept. Entries below it are
    // untouched, which is what lets a pop restore them.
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
    // Copied to a local first, because adding may move the array's storage and leave a reference
    // into it dangling. Nothing is queued, as the current values stay the same.
    const GrFog top = *ptr->m_fog.Top();
    ptr->m_fog.Add(top);
}

void GrDevicePopFog(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    // The bottom entry must remain, because the other fog functions use the top one without a
    // check.
    ASSERT_TEXT(ptr->m_fog.Count() > 1, "m_count");
    ptr->m_fog.Trunc(ptr->m_fog.Count() - 1);
    // Both are sent again, since either may have been changed after the push.
    QueueFog(ptr);
    QueueHaze(ptr);
}

void GrDeviceSetClipPlanes(HGrDevice dev, unsigned count, const float planes[][4]) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(planes || !count);
    const uint32_t applied = IGrDeviceApplied(ptr, GR_PENDING_CLIP_PLANES);
    // The record varies in length: 16 bytes for size, command, applied and count, then 16 for each
    // plane, so 6 planes take 112 bytes. With a count of 0 the planes may be null.
    CDdiWriter writer(IGrDeviceAllocCommand(ptr, GR_QUEUE_FRAME, 16 + 16 * count), DDI_CMD_SET_CLIP_PLANES);
    writer.U32(applied).U32(count);
    for (unsigned i = 0; i < count; ++i)
        writer.F32(planes[i][0]).F32(planes[i][1]).F32(planes[i][2]).F32(planes[i][3]);
}

void GrDeviceSetViewport(HGrDevice dev, const GrViewport& viewport) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    // The corners must lie within 0 to 1 and be in order; an empty viewport with equal edges
    // passes.
    ASSERT(viewport.x0 >= 0);
    ASSERT(viewport.y0 >= 0);
    ASSERT(viewport.x1 >= viewport.x0);
    ASSERT(viewport.y1 >= viewport.y0);
    ASSERT(viewport.x1 <= 1);
    ASSERT(viewport.y1 <= 1);
    const uint32_t applied = IGrDeviceApplied(ptr, GR_PENDING_VIEWPORT);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_SET_VIEWPORT)
        .F32(viewport.x0)
        .F32(viewport.y0)
        .F32(viewport.x1)
        .F32(viewport.y1)
        .U32(applied);
}

void GrDeviceSetShaderConstant(HGrDevice dev, unsigned constant, const float value[4]) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    // The array grows to take the index. No command is queued: the value is stored with the
    // device, from where the back-end fetches it.
    ptr->m_constants.EnsureIndex(constant, true);
    memcpy(ptr->m_constants[constant].value, value, sizeof(GrShaderConstant));
}

void GrDeviceDisableCaps(HGrDevice dev, uint32_t caps) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(caps & ADAPTER_CAPS_NEEDED_TO_DISABLE);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_DISABLE_CAPS).U32(caps);
    // Flushed at once instead of waiting for the end of the pass.
    IGrDeviceFlushQueues(ptr);
}

void GrDeviceSetDebugMode(HGrDevice dev, unsigned mode) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT_TEXT(mode < GR_DEBUGS, "debugMode < GR_DEBUGS");
    // The old object is released before its successor is built, so setting the same mode again
    // makes new materials. Modes 0 and 1 leave m_debug null, which is why the mode number is
    // stored separately.
    IGrDebugRelease(ptr->m_debug);
    ptr->m_debug = IGrDebugCreate(mode);
    ptr->m_debugMode = mode;
}

unsigned GrDeviceGetDebugMode(HGrDevice dev) {
    return IGrDeviceFromHandle(dev)->m_debugMode;
}
