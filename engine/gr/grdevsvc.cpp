// The back-end's services of the device, by DDI index.
#include "engine/gr/grdevicei.h"

// Hands out the device's own array without copying it, so the pointer holds only until m_constants
// next changes or the device goes away.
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
    // The shift binds tighter than the and, so this tests bit number metric of the mode's mask: a
    // mask of 5 answers metrics 0 and 2 and refuses 1. On refusal *value is left as it was.
    if (!(device->m_valid[mode] >> metric & 1))
        return 0;
    *value = device->m_metrics[mode][metric];
    return 1;
}

unsigned DdiDeviceGetMode(int deviceIndex, unsigned* mode) {
    const CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    // An out-of-range mode is an ordinary answer here: the result is 0 and *mode is untouched.
    // DdiDeviceGetModeMetric asserts on the same state, so ask here first.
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
    // Only a null title is replaced; an empty one goes out as it is.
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
    // Reached only when the mode really changed, so markAll with the current mode marks nothing.
    if (markAll)
        device->m_pending = GR_PENDING_ALL;
}

void DdiDeviceNotifyLost(int deviceIndex) {
    CGrDevice* device = GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex);
    ++device->m_resetCount;
    device->m_resetNotice = 1;
}
