// The performance overlay. Its second's refresh runs on a timer of the
// first overlay's frame, which every overlay shares through the list.
#include "qm/ui/game/gmperf.h"

#include <cstdio>
#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grperf.h"
#include "engine/sound/sndmain.h"
#include "engine/text/text.h"
#include "net/msg/msgperf.h"
#include "qm/net/cli/netcliapi.h"

namespace {

// Shows one line of figures in each overlay frame and feeds one sound graph that all of them
// share. Update encodes the line once, copies it into the overlays in the list and requests its
// text; the answer returns to GmPerfProc as a text-ready message, is kept as the decoded copy and
// is drawn when the content is built. The first Create makes the graph and starts the timer, and
// the Destroy that empties the list closes the graph. An overlay has to be in the list before
// Update can reach it.
const unsigned TIMER_UPDATE = 0;
const float UPDATE_SECONDS = 1;
const unsigned TEXT_RATES = 1115, TEXT_SERVER = 1864;
const unsigned COUNTER_A = 12, PERIOD_A = 2, COUNTER_B = GR_COUNTER_FRAMES, PERIOD_B = GR_PERIOD_HISTORY;
const unsigned TEXT_FLAGS = 16;
const uint32_t TEXT_COLOR = 0xFFFFFFFF;
const unsigned TEXT_LAYER = 6;
const unsigned CONTENT_LAYERS = 1u << TEXT_LAYER;
const unsigned SOUND_SERIES = 5;
const wchar_t* const SERIES_NAMES[SOUND_SERIES] = {L"Sounds", L"Streams", L"Scripts", L"Memory", L"Cache Misses"};
const uint32_t SERIES_COLORS[SOUND_SERIES] = {0xFF00FF00, 0xFFFFFF40, 0xFF8080FF, 0xFFFF0000, 0xFFFF00FF};
const unsigned COUNTER_MEMORY = 3;
// A counter of 52428800 bytes is graphed as 50, which fits the graph's range of 0 to 100.
const float BYTES_TO_MEGABYTES = 1.0f / (1 << 20);
const unsigned CPU_CHARS = 16;

struct Overlay {
    FrameId frame;
    // Kept so that a change of the UI scale can request the text again without new figures.
    TArray<wchar_t> coded;
    // Holds at least the terminator from Create on, so a count of 1 means there is nothing to
    // draw.
    TArray<wchar_t> decoded;
};

TArray<Overlay*> s_overlays;
HGrPerfGraph s_graph;

Overlay* Find(FrameId frame) {
    for (Overlay* o : s_overlays)
        if (o->frame == frame)
            return o;
    return nullptr;
}

// The count includes the terminator: L"" gives 1 and a text of three characters gives 4.
void Copy(TArray<wchar_t>* out, const wchar_t text[]) {
    const unsigned chars = (unsigned)wcslen(text) + 1;
    out->SetCount(chars);
    wmemcpy(out->Ptr(), text, chars);
}

// The line of figures for every overlay, decoded anew.
void Update() {
    wchar_t cpu[CPU_CHARS];
    // The load is a fraction, so 0.125 prints as "12.50%"; CPU_CHARS bounds the write, terminator
    // included.
    swprintf(cpu, CPU_CHARS, L"%.2f%%", (double)(NetCliGetServerCpu() * 100));
    // One figure stands for both message rates: the greater of the two.
    const unsigned rate = MsgPerfGetRate(1) > MsgPerfGetRate(0) ? MsgPerfGetRate(1) : MsgPerfGetRate(0);
    const TextParam rates[] = {{1, GrPerfGetCounter(COUNTER_A, PERIOD_A), nullptr},
                               {2, GrPerfGetCounter(COUNTER_B, PERIOD_B), nullptr},
                               {3, rate, nullptr},
                               {}};
    const TextParam server[] = {{7, 0, L" SrvCpu"}, {8, 0, cpu}, {}};
    const wchar_t* coded = TextConcatParams(TextEncodeParams(TEXT_RATES, rates), TEXT_SERVER, server);
    // Every overlay takes its own copy before the scratch text is freed below.
    for (Overlay* o : s_overlays) {
        Copy(&o->coded, coded);
        FrameRequestText(o->frame, o->coded.Ptr(), 0);
    }
    TextFreeScratch();
}

void Create(FrameId frame) {
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    FrameRegisterBroadcast(frame, FRAME_MSG_RENDER);
    Overlay* o = new Overlay{frame, {}, {}};
    Copy(&o->decoded, L"");
    s_overlays.Add(o);
    // The count is 1 just after the first overlay was added, so later overlays find the graph and
    // the timer already there.
    if (s_overlays.Count() == 1) {
        const float range[2] = {0, 100};
        s_graph = GrPerfGraphCreate(L"Sounds", SOUND_SERIES, SERIES_NAMES, SERIES_COLORS, range, 0, nullptr);
        FrameSetTimer(frame, TIMER_UPDATE, UPDATE_SECONDS);
    }
    // Fills the new overlay at once instead of leaving it blank until the next tick.
    Update();
}

void Destroy(FrameId frame) {
    for (unsigned i = 0; i < s_overlays.Count(); ++i) {
        if (s_overlays[i]->frame != frame)
            continue;
        delete s_overlays[i];
        // Shifting down keeps the list in order of creation, so the overlay at index 0 is the
        // oldest left and can carry the timer.
        for (unsigned j = i; j + 1 < s_overlays.Count(); ++j)
            s_overlays[j] = s_overlays[j + 1];
        s_overlays.SetCount(s_overlays.Count() - 1);
        break;
    }
    if (s_overlays.Count()) {
        // The timer goes on with the next overlay.
        FrameSetTimer(s_overlays[0]->frame, TIMER_UPDATE, UPDATE_SECONDS);
        return;
    }
    s_overlays.Clear();
    HandleCloseSafe(HandleToRec(s_graph));
    // Sample tests this handle, so it must not outlive the graph.
    s_graph = nullptr;
}

void Sample() {
    if (!s_graph)
        return;
    float values[SOUND_SERIES];
    // The index picks the device counter as well as the series name and colour, so their orders
    // must agree; only index 3 is scaled.
    for (unsigned i = 0; i < SOUND_SERIES; ++i)
        values[i] = (float)SndGetDeviceCounter(i) * (i == COUNTER_MEMORY ? BYTES_TO_MEGABYTES : 1);
    GrPerfGraphSetValues(s_graph, values);
}

}  // namespace

unsigned GmPerfCount() {
    return s_overlays.Count();
}

int GmPerfProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(frame); return 0;
    case FRAME_MSG_DESTROY: Destroy(frame); return 0;
    case FRAME_MSG_TIMER:
        if (((const FrameMsgTimer*)p1)->code == TIMER_UPDATE) {
            Update();
            // Each tick sets the timer for the next one.
            FrameSetTimer(frame, TIMER_UPDATE, UPDATE_SECONDS);
        }
        return 0;
    case FRAME_MSG_TEXT_READY: {
        Overlay* o = Find(frame);
        ASSERT_TEXT(o && frame == o->frame, "frameId == prop->frameId");
        Copy(&o->decoded, ((const FrameMsgTextReady*)p1)->text);
        // The new text may differ in width, so the frame is both redrawn and measured again.
        FrameInvalidateLayers(frame, CONTENT_LAYERS);
        FrameContentSizeChanged(frame);
        return 0;
    }
    case FRAME_MSG_TEXT_STYLE:
        FrameContentSizeChanged(frame);
        FrameInvalidateContent(frame);
        return 0;
    case FRAME_MSG_UI_SCALE:
        if (Overlay* o = Find(frame); o && o->coded.Count())
            FrameRequestText(frame, o->coded.Ptr(), 0);
        return 0;
    case FRAME_MSG_BUILD_CONTENT:
        if (const Overlay* o = Find(frame); o && o->decoded.Count() > 1) {
            const FrameMsgBuildContent& m = *(const FrameMsgBuildContent*)p1;
            if (m.invalidLayers & CONTENT_LAYERS)
                FrameAddText(frame, o->decoded.Ptr(), TEXT_FLAGS, m.frame, 0, TEXT_COLOR, nullptr, TEXT_LAYER);
        }
        return 0;
    case FRAME_MSG_RENDER: Sample(); return 0;
    default: return FrameDefProc(hdr, p1, p2);
    }
}
