// The device record, for the graphics layer's own modules.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grid.h"
#include "engine/gr/grservices.h"

class CGrPerfGraph;
struct CGrDebug;

struct GrFog {
    uint32_t color;  // 0xAARRGGBB
    float start;
    float end;
    float hazeEnd;
    float hazeStart;
};
static_assert(sizeof(GrFog) == 20);

const unsigned GR_MODE_NONE = GR_MODES;
const unsigned GR_MODEL_PASSES = 9;

class CGrDevice : public CGrIdObject {
public:
    CGrDevice();
    ~CGrDevice() override;

    bool InFrame() const { return m_inFrame; }
    bool InSubFrame() const { return m_inSubFrame; }

    unsigned m_debugMode;
    CGrDebug* m_debug;  // while a debug mode from 2 up is on
    uint32_t m_resetNotice;  // the back-end recreated or reset its device since the last present
    TArray<GrFog> m_fog;     // the last entry is current
    bool m_inFrame;
    bool m_inSubFrame;
    unsigned m_interfaceId;
    TArray<GrShaderConstant> m_constants;
    int32_t m_metrics[GR_MODES][GR_METRICS];
    uint32_t m_valid[GR_MODES];
    unsigned m_mode;
    void* m_parentWindow;
    TArray<uint8_t> m_queues[GR_QUEUES];
    unsigned m_queueFlushing;  // GR_QUEUES when no flush runs
    unsigned m_resetCount;
    unsigned m_serial;
    char* m_title;
    uint32_t m_pending;
    uint64_t m_lastFrameTime;  // file time
    CGrPerfGraph* m_frameGraph;
    float m_passTotals[GR_MODEL_PASSES];
    CGrIdObject* m_cursor;        // texture, referenced
    CGrIdObject* m_renderTarget;  // texture, referenced; none is the back buffer
};

CGrDevice* IGrDeviceFromHandle(HGrDevice dev);
unsigned IGrDeviceGetCount();
// Stores with the metric's pending bit when notify is set and mode is current.
void IGrDeviceSetMetric(CGrDevice* device, unsigned mode, unsigned metric, int value, bool notify);
// The frame protocol. Pending changes go to the back-end as command 17 and
// stay pending when it refuses them.
unsigned IGrDeviceSendPending(CGrDevice* device);
void IGrDeviceSendPendingOutsideFrame(CGrDevice* device);
void IGrDeviceBeginFrame(CGrDevice* device);
// Flushes and ends the pass: models and lights drop what they held for it.
unsigned IGrDeviceFlushPass(CGrDevice* device);
// The applied field of a setting's record: 1 in a frame; outside, the change is marked pending.
uint32_t IGrDeviceApplied(CGrDevice* device, uint32_t pendingBit);
// Graphics queues belong to the thread that created the first device.
void IGrDeviceAssertGameThread();

// Back-end services of the device (by DDI index).
void DdiDeviceGetShaderConstants(int deviceIndex, unsigned* count, const GrShaderConstant** values);
unsigned DdiDeviceGetModeMetric(int deviceIndex, unsigned metric, int* value);
unsigned DdiDeviceGetMode(int deviceIndex, unsigned* mode);
void* DdiDeviceGetParentWindow(int deviceIndex);
const char* DdiDeviceGetTitle(int deviceIndex);
void DdiDeviceSetModeMetric(int deviceIndex, unsigned mode, unsigned metric, int value, unsigned notify);
void DdiDeviceSetMode(int deviceIndex, unsigned mode, unsigned markAll);
void DdiDeviceNotifyLost(int deviceIndex);
