// The game UI's placeholders. Kept apart from the others: the frame system's
// headers and the Windows headers name one thing alike.
#include "base/rtl/prop.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grdevice.h"
#include "engine/sound/sndmain.h"
#include "qm/main/mainpending.h"
#include "qm/param/param.h"

namespace {

const unsigned WINDOW_WIDTH = 800;
const unsigned WINDOW_HEIGHT = 600;
const unsigned FRAME_RATE_UNLIMITED = 400;
const unsigned FRAME_RATE_MIN = 15;
const int RENDER_COUNT_PRIORITY = -1000;  // after the frame system has presented

unsigned s_framesPresented;
HGrDevice s_device;  // the frame system draws through this handle until it stops

// The root frame's per-frame services, until the UI has its own.
void OnRendered(const EventHdr*, const void*) {
    if (!s_framesPresented++)
        ClientLogStep("first frame presented");
    SndUpdate();
}

}  // namespace

unsigned PendingUiStart(LogQueue**, const ClientStartInfo*) {
    PendingLogNotThere("UiStart (the device, the window and the frame system start without it)");
    HGrDevice device = GrDeviceCreate(0, 0, nullptr);
    if (!device) {
        LogPrintf(LOG_ERROR, "Client: no graphics device");
        EventPostClose();
        return 0;
    }
    GrDeviceSetTitle(device, ProductGetName());
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WINDOW_WIDTH);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, WINDOW_HEIGHT);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    if (!GrDeviceValidate(device)) {
        LogPrintf(LOG_ERROR, "Client: the graphics device cannot draw");
        GrDeviceClose(device);
        EventPostClose();
        return 0;
    }
    GrDeviceSetDefault(device);
    FrameInit(device);
    SndSetWindow(GrDeviceGetWindow(device));
    EventRegisterHandler(EVENT_RENDER, OnRendered, RENDER_COUNT_PRIORITY);
    s_device = device;
    return 1;
}

void PendingUiRootCreate() {
    PendingLogNotThere("UiRootCreate");
}

void PendingUiShutdown() {
    PendingLogNotThere("UiShutdown (the frame system stops without it)");
    // A start that stopped before the UI has nothing to stop.
    if (!s_device)
        return;
    LogPrintf(LOG_INFO, "Client: %u frames presented", s_framesPresented);
    EventUnregisterHandler(EVENT_RENDER, OnRendered);
    SndSetWindow(nullptr);
    FrameShutdown();
    GrDeviceClose(s_device);
    s_device = nullptr;
}

void PendingUiSetFrameRateLimit(unsigned rate) {
    if (!rate)
        rate = FRAME_RATE_UNLIMITED;
    if (const unsigned fps = ParamGetValue(PARAM_VALUE_FPS); fps && fps < rate)
        rate = fps;
    if (rate > FRAME_RATE_UNLIMITED)
        rate = FRAME_RATE_UNLIMITED;
    if (rate < FRAME_RATE_MIN)
        rate = FRAME_RATE_MIN;
    EventSetRate(rate);
}
