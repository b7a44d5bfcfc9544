// The network status light.
#include "qm/ui/controls/uictlnetstatus.h"

#include <cmath>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlimg.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grperf.h"
#include "engine/text/text.h"
#include "qm/download/download.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictltip.h"

namespace {

const unsigned ART_LIGHTS = 277147;
const unsigned ART_DOWNLOAD_ICON = 8976;
const unsigned LIGHT_NONE = 3;
const float SECONDS_SHOWN = 3.0f;
const unsigned TIMER_REFRESH = 0;
const unsigned TEXT_BREAK = 2;
const unsigned TEXT_FRAME_RATE = 47357, TEXT_LATENCY = 47339, TEXT_SERVER = 47338;
const unsigned TEXT_KB = 47336, TEXT_MB = 47337;
const unsigned PERF_FRAME_RATE = 4, PERF_PERIOD = 3;
const unsigned ADDRESS_CHARS = 32;

// State of one light, held in the frame's param from create to destroy. The tracking switches
// below are file-level instead, so they are shared by the lights.
struct NetStatus {
    unsigned averageLatency = 0;
    unsigned amount = 0;
    unsigned currentLatency = 0;
    bool iconShown = false;
    unsigned light = LIGHT_NONE;
    // Seconds since the downloaded amount last changed. Infinity stays infinity however much is
    // added, so no icon shows before a first download.
    float idle = INFINITY;
};

HFrameImageList s_lights;
UiNetStatusHooks s_hooks;
bool s_enabled;
bool s_tracking;

// Stops only a tracking that was started here, so a second call does nothing.
void StopTracking() {
    if (s_tracking)
        ITrackStop();
    s_tracking = false;
}

// Puts two breaks between the parts. An empty text gives the part alone, so a tip never opens with
// blank lines.
const wchar_t* Join(const wchar_t* text, const wchar_t* part) {
    if (!*text)
        return part;
    return TextConcatCoded(TextConcatId(TextConcatId(text, TEXT_BREAK), TEXT_BREAK), part);
}

void UpdateTip(FrameId id, NetStatus* status) {
    NetAddress server = {};
    // A missing hook, a false answer and an address without a family all count as no known server.
    const bool known = s_hooks.getMapServer && s_hooks.getMapServer(&server) && server.family;
    const unsigned light = UiNetStatusLight(status->currentLatency, status->averageLatency);
    // The content is rebuilt only when the image changes, not at each refresh.
    if (light != status->light) {
        status->light = light;
        FrameInvalidateContent(id);
    }
    const wchar_t* text = UiNetStatusTipText(GrPerfGetCounter(PERF_FRAME_RATE, PERF_PERIOD), status->currentLatency,
                                             status->averageLatency, known ? &server : nullptr, status->amount);
    // The size passed is in bytes and includes the terminator: 10 characters take 22 bytes with
    // the two-byte wchar_t of Windows.
    if (*text) {
        // The text lives in the scratch space: the tip keeps a copy.
        FrameSetTip(id, 0, UiTipTextProc, text, (StrLen(text) + 1) * sizeof(wchar_t));
        FrameUpdateTip(id, 3, 12, {0, 0});
    } else {
        FrameClearTip(id);
    }
}

void Tick(FrameId id, NetStatus* status, float seconds) {
    status->idle += seconds;
    bool show = false, changed = false;
    if (s_enabled) {
        const bool busy = DownloadIsBusy();
        // Tracking starts with the first busy tick; setting idle to 0 ends the infinite start
        // value.
        if (!s_tracking && busy) {
            status->idle = 0;
            ITrackStart(false, false);
            s_tracking = true;
        }
        if (s_tracking) {
            const unsigned amount = DownloadProgressUpdate();
            changed = amount != status->amount;
            if (changed)
                status->amount = amount;
        }
        // The icon stays while a download is busy and for three seconds after the last change: at
        // idle 2.9 it still shows, at 3.1 it goes. When the light is switched off, show stays
        // false and the next tick hides it.
        show = (s_tracking || busy) && (changed || status->idle <= SECONDS_SHOWN || busy);
    }
    if (show != status->iconShown) {
        status->iconShown = show;
        FrameShow(FrameGetChild(id, 0), show);
        if (!show)
            StopTracking();
    }
    // Brings the tip up to date at once instead of waiting for the one-second timer.
    if (changed) {
        status->idle = 0;
        UpdateTip(id, status);
    }
}

void Create(FrameId id, NetStatus* status) {
    FrameSetMouseFlags(id, FRAME_MOUSE_HOVER, 0x28);
    FrameRegisterBroadcast(id, FRAME_MSG_TICK);
    // The record is on the stack, so the child can read it through this pointer only while
    // FrameCreate runs.
    CtlImgImage icon = {};
    if (FrameIsInitialized())  // art needs the device
        icon.texture = GrTextureCreateFromFile(UiArtPath(ART_DOWNLOAD_ICON).path, 0x30);
    icon.texExtent = {1, 1};
    icon.naturalSize = {16, 16};
    const FrameId child = FrameCreate(id, FRAME_STYLE_SIZE_NOTIFY | FRAME_STYLE_HIDDEN, 0, CtlImgProc, (uintptr_t)&icon);
    FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    if (icon.texture)
        HandleClose(HandleToRec(icon.texture));
    FrameSetTimer(id, TIMER_REFRESH, 1.0f);
    UpdateTip(id, status);
}

}  // namespace

void UiNetStatusSetHooks(const UiNetStatusHooks* hooks) {
    s_hooks = hooks ? *hooks : UiNetStatusHooks{};
}

// Ends the tracking at once; an icon still showing is hidden by the next Tick.
void UiNetStatusEnable(bool enable) {
    s_enabled = enable;
    if (!enable)
        StopTracking();
}

unsigned UiNetStatusLight(unsigned current, unsigned average) {
    // The average only tells whether there is any reading. With current 0 and average 300 the
    // light is 0, as only the current value is graded.
    if (!current && !average)
        return LIGHT_NONE;
    return current < 250 ? 0 : current < 750 ? 1 : 2;
}

const wchar_t* UiNetStatusTipText(unsigned frameRate, unsigned current, unsigned average, const NetAddress* server,
                                  unsigned downloadBytes) {
    // An empty entry ends each list. The array has three entries so that the two latency values
    // still leave the last one empty.
    TextParam params[3] = {{1, frameRate}, {}, {}};
    const wchar_t* text = TextEncodeParams(TEXT_FRAME_RATE, params);
    if (current || average) {
        params[0] = {1, current};
        params[1] = {2, average};
        text = Join(text, TextEncodeParams(TEXT_LATENCY, params));
    }
    if (server) {
        wchar_t address[ADDRESS_CHARS + 1];
        AddrToString(*server, address, ADDRESS_CHARS + 1, ADDR_FORMAT_HOST);
        const TextParam literal[2] = {{7, 0, address}, {}};
        text = Join(text, TextEncodeParams(TEXT_SERVER, literal));
    }
    if (downloadBytes) {
        // A megabyte counts as 1000 KB here: 1,023,999 bytes give 999 KB, while 1,536,000 give 1
        // and 5 tenths (15 % 10).
        const TextParam kb[2] = {{1, downloadBytes >> 10}, {}};
        const TextParam mb[3] = {{1, downloadBytes / 1024000}, {2, downloadBytes / 102400 % 10}, {}};
        text = Join(text, downloadBytes < 1024000 ? TextEncodeParams(TEXT_KB, kb) : TextEncodeParams(TEXT_MB, mb));
    }
    return text;
}

int UiNetStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    // These messages are answered before the status is read, because it doesn't exist yet, or no
    // longer, when they come.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        if (FrameIsInitialized())
            s_lights = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0}, {16, 16}, {64, 16},
                                            UiArtPath(ART_LIGHTS).path, 3);
        return FrameCallBaseProc(hdr, p1, p2);
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_lights));
        s_lights = nullptr;
        return FrameCallBaseProc(hdr, p1, p2);
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        NetStatus* status = new (ExeHeapAlloc(sizeof(NetStatus), 0, __FILE__, __LINE__)) NetStatus();
        *hdr->param = (uintptr_t)status;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // Takes the amount so far as the starting point, so earlier downloads don't count as a
        // change. It must come before Create, which already puts the amount in the tip.
        status->amount = DownloadProgressUpdate();
        Create(id, status);
        return result;
    }
    case FRAME_MSG_CLASS_INFO: return FrameCallBaseProc(hdr, p1, p2);
    default: break;
    }
    NetStatus* status = (NetStatus*)*hdr->param;
    ASSERT_TEXT(status, "*hdr.param");
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY: {
        // The base goes first, while the status is still there for any message it sends to this
        // frame.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // Freed without a destructor call, which is enough as long as NetStatus holds only plain
        // values.
        ExeHeapFree(status);
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        // The light doubles as the image index, 0 to 2; LIGHT_NONE would be past the end of the
        // three images.
        if ((build->invalidLayers & 1) && status->light < LIGHT_NONE && s_lights)
            FrameAddImage(id, build->client, s_lights, status->light, 0);
        break;
    }
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = {16, 16}; return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(id, 0), {0, 0}, {layout->clientWidth, layout->clientHeight});
        break;
    }
    case FRAME_MSG_TIMER:
        // Set again each time it fires, which keeps the refresh going every second.
        FrameSetTimer(id, TIMER_REFRESH, 1.0f);
        if (s_hooks.getLatency)
            s_hooks.getLatency(&status->currentLatency, &status->averageLatency);
        UpdateTip(id, status);
        break;
    case FRAME_MSG_TICK: Tick(id, status, ((const float*)p1)[0]); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
