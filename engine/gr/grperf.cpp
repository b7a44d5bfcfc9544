/*
 * Counts graphics work in running totals and keeps a history of about a second, one snapshot per
 * finished frame. IGrPerfAdd raises the totals, IGrPerfFrameEnd copies them into the history, and
 * GrPerfGetCounter mostly answers with differences between them. The performance graphs are
 * separate objects: setting their values queues a frame command for the default device, and the
 * back-end then reads the graph by id. A trace callback, if set, receives warnings about slow
 * image conversions.
 */
#include "engine/gr/grperf.h"

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grid.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grperftest.h"

namespace {

// The totals as they stood at a frame end, with the time. Its one link puts it on either the frame
// list or the free list, never both.
struct Snapshot {
    uint32_t counter[GR_COUNTERS];
    unsigned timeMs;
    TLink link;
};

// The totals here are not cleared at a frame end, so they lead the newest snapshot by the work of
// the current frame. Unsigned differences stay right even when a total wraps.
struct Perf {
    uint32_t counter[GR_COUNTERS];
    TList<Snapshot> m_frameList{&Snapshot::link};  // oldest first
    TList<Snapshot> freeList{&Snapshot::link};
    bool started = false;
};

Perf s_perf;
FGrTrace s_trace;

// The history starts with one snapshot of zeros, stamped when it is first needed.
Perf& GetPerf() {
    // The starting snapshot means the frame list is never empty for callers, who use its head and
    // tail without a null test.
    if (!s_perf.started) {
        s_perf.started = true;
        Snapshot* start = new Snapshot{};
        start->timeMs = TimeGetMs();
        s_perf.m_frameList.Link(start);
    }
    return s_perf;
}

}  // namespace

// Owns copies of its title and names and frees them in the destructor. The value array must keep
// its address for as long as the graph lives.
class CGrPerfGraph : public CGrIdObject {
public:
    // Every toggle bit starts out set.
    CGrPerfGraph() : CGrIdObject(DDI_PERF_GRAPH), m_title(nullptr), m_range{}, m_toggles(0xFFFFFFFF) {}
    ~CGrPerfGraph() override {
        ExeHeapFree(m_title);
        for (wchar_t* name : m_seriesNames)
            ExeHeapFree(name);
        for (wchar_t* name : m_toggleNames)
            ExeHeapFree(name);
    }

    wchar_t* m_title;
    TArray<wchar_t*> m_seriesNames;
    TArray<uint32_t> m_seriesColors;
    float m_range[2];
    TArray<wchar_t*> m_toggleNames;
    uint32_t m_toggles;
    TArray<float> m_values;  // sized once: command 30 records point into it
};

// The average, last frame and history cover finished frames only; work since the last frame end
// shows up under GR_PERIOD_CURRENT_FRAME. An unknown counter or period gives 0.
uint32_t GrPerfGetCounter(unsigned counter, unsigned period) {
    if (counter >= GR_COUNTERS || period >= GR_PERIODS)
        return 0;
    Perf& perf = GetPerf();
    const Snapshot* oldest = perf.m_frameList.Head();
    const Snapshot* newest = perf.m_frameList.Tail();
    switch (period) {
        case GR_PERIOD_FRAME_AVERAGE: {
            const uint32_t frames = newest->counter[GR_COUNTER_FRAMES] - oldest->counter[GR_COUNTER_FRAMES];
            // Before the first frame end there is no frame to average over.
            if (!frames)
                return 0;
            // Adding half the divisor rounds to the nearest whole number: 10 draw calls over 4
            // frames give (10 + 2) / 4 = 3, where plain division gives 2.
            return (newest->counter[counter] - oldest->counter[counter] + frames / 2) / frames;
        }
        case GR_PERIOD_CURRENT_FRAME:
            return perf.counter[counter] - newest->counter[counter];
        case GR_PERIOD_LAST_FRAME: {
            // With just the starting snapshot there is no earlier one, and the answer is 0.
            const Snapshot* before = perf.m_frameList.Prev(newest);
            return before ? newest->counter[counter] - before->counter[counter] : 0;
        }
        case GR_PERIOD_HISTORY:
            return newest->counter[counter] - oldest->counter[counter];
        default:
            return newest->counter[counter];
    }
}

void IGrPerfAdd(unsigned counter, uint32_t amount) {
    ASSERT(counter < GR_COUNTERS);
    GetPerf().counter[counter] += amount;
}

void IGrPerfFrameEnd() {
    Perf& perf = GetPerf();
    ++perf.counter[GR_COUNTER_FRAMES];
    // Frame numbers of neighbouring snapshots differ by exactly one, so the frame counter must be
    // raised nowhere but here.
    ASSERT(perf.counter[GR_COUNTER_FRAMES] == perf.m_frameList.Tail()->counter[GR_COUNTER_FRAMES] + 1);
    // A recycled snapshot needs no clearing, as its counters and time are both overwritten below.
    Snapshot* snap = perf.freeList.Head();
    if (snap)
        snap->link.Unlink();
    else
        snap = new Snapshot;
    memcpy(snap->counter, perf.counter, sizeof(snap->counter));
    snap->timeMs = TimeGetMs();
    perf.m_frameList.Link(snap);
    // Drops the oldest snapshot while its successor is at least 1000 ms old, so the list still
    // spans a full second. With snapshots at 0, 400 and 900 and a new one at 1450, 0 goes because
    // 400 is 1050 old, and 400 stays because 900 is only 550 old. The loop ends at the new
    // snapshot at the latest, whose age is 0, so two always remain.
    for (;;) {
        Snapshot* oldest = perf.m_frameList.Head();
        const Snapshot* next = perf.m_frameList.Next(oldest);
        ASSERT(next);
        // Unsigned subtraction gives the right age even when the millisecond clock has wrapped
        // between the two.
        if (snap->timeMs - next->timeMs < 1000)
            break;
        oldest->link.Unlink();
        perf.freeList.Link(oldest);
    }
}

void DdiPerfAddCounter(unsigned counter, uint32_t amount) {
    // The back-end may raise just these counters; the others belong to the layer above it.
    ASSERT((counter == GR_COUNTER_DRAW_CALLS) || (counter == GR_COUNTER_MATERIALS) ||
           (counter == GR_COUNTER_MATERIAL_PASSES) || (counter == GR_COUNTER_VERTICES_HARDWARE_TRANSFORM) ||
           (counter == GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM) || (counter == GR_COUNTER_VIDMEM_RESOURCES) ||
           (counter == GR_COUNTER_VIDMEM_TOTAL));
    IGrPerfAdd(counter, amount);
}

// The arguments are not checked here, which GrPerfGraphCreate does for its callers. Strings are
// duplicated, so the caller's may go after the call, and the graph comes back with one reference
// for the caller to release.
CGrPerfGraph* IGrPerfGraphCreate(const wchar_t title[], unsigned seriesCount, const wchar_t* const seriesNames[],
                                 const uint32_t seriesColors[], const float range[2], unsigned toggleCount,
                                 const wchar_t* const toggleNames[]) {
    CGrPerfGraph* graph = new CGrPerfGraph;
    graph->AddRef();
    graph->m_title = StrDup(title);
    for (unsigned i = 0; i < seriesCount; ++i) {
        graph->m_seriesNames.Add(StrDup(seriesNames[i]));
        graph->m_seriesColors.Add(seriesColors[i]);
    }
    graph->m_range[0] = range[0];
    graph->m_range[1] = range[1];
    for (unsigned i = 0; i < toggleCount; ++i)
        graph->m_toggleNames.Add(StrDup(toggleNames[i]));
    graph->m_values.SetCountExact(seriesCount);
    // Zeroed so that a graph read before its first values shows zeros.
    graph->m_values.ClearRange(0, seriesCount);
    return graph;
}

HGrPerfGraph GrPerfGraphCreate(const wchar_t title[], unsigned seriesCount, const wchar_t* const seriesNames[],
                               const uint32_t seriesColors[], const float range[2], unsigned toggleCount,
                               const wchar_t* const toggleNames[]) {
    // A graph needs at least one series but may have no toggles, and toggleNames may then be null.
    if (!title || !seriesCount || !seriesNames || !seriesColors || !range || toggleCount > GR_PERF_TOGGLES ||
        (toggleCount && !toggleNames))
        return nullptr;
    CGrPerfGraph* graph =
        IGrPerfGraphCreate(title, seriesCount, seriesNames, seriesColors, range, toggleCount, toggleNames);
    HandleRec* rec = HandleCreate(graph, "HGrPerfGraph", HANDLE_KEY_GRPERFGRAPH, nullptr, nullptr);
    // Gives up the reference from creation and leaves the graph to its handle.
    graph->Release();
    return HandleFromRec<HGrPerfGraph>(rec);
}

void GrPerfGraphClose(HGrPerfGraph graph) {
    HandleClose(HandleToRec(graph));
}

// The values array must hold one float per series, as the copy takes the whole size of m_values.
// Without a default device the values are still stored and just the command is left out.
void IGrPerfGraphSetValues(CGrPerfGraph* graph, const float values[]) {
    memcpy(graph->m_values.Ptr(), values, graph->m_values.Bytes());
    const int device = GrDeviceGetDefault();
    if (device < 0)
        return;
    // The command carries the address of the values, not a copy. If they are set again before it
    // is read, it shows the newer ones.
    CDdiWriter(GrDeviceAllocCommandByIndex(device, GR_QUEUE_FRAME, DdiFixedSize(DDI_CMD_PERF_GRAPH)), DDI_CMD_PERF_GRAPH)
        .I32(graph->GetId())
        .Ptr(graph->m_values.Ptr());
}

void GrPerfGraphSetValues(HGrPerfGraph graph, const float values[]) {
    CGrPerfGraph* ptr = static_cast<CGrPerfGraph*>(HandleGetObject(HandleToRec(graph), HANDLE_KEY_GRPERFGRAPH));
    ASSERT(ptr);
    IGrPerfGraphSetValues(ptr, values);
}

const float* IGrPerfGraphGetValues(const CGrPerfGraph* graph) {
    return graph->m_values.Ptr();
}

int IGrPerfGraphGetId(const CGrPerfGraph* graph) {
    return graph->GetId();
}

// Cleared first, so an id no longer in use gives an empty result. The pointers filled in below
// belong to the graph and last no longer than it does.
void DdiPerfGraphGetInfo(int id, DdiPerfGraphInfo* info) {
    *info = DdiPerfGraphInfo{};
    if (!GrIdMgrIsValid(DDI_PERF_GRAPH, id))
        return;
    const CGrPerfGraph* graph = GrIdGet<CGrPerfGraph>(DDI_PERF_GRAPH, id);
    info->title = graph->m_title;
    info->seriesCount = graph->m_seriesNames.Count();
    info->seriesNames = graph->m_seriesNames.Ptr();
    info->seriesColors = graph->m_seriesColors.Ptr();
    info->range = graph->m_range;
    info->toggleCount = graph->m_toggleNames.Count();
    info->toggleNames = graph->m_toggleNames.Ptr();
    info->toggles = graph->m_toggles;
}

void DdiPerfGraphSetToggles(int id, uint32_t toggles) {
    GrIdGet<CGrPerfGraph>(DDI_PERF_GRAPH, id)->m_toggles = toggles;
}

// A queued command can outlive its graph, and the id may have passed to another one. The address
// from the command is therefore only compared with the array of the graph now under that id, and a
// mismatch gives null.
const float* DdiPerfGraphGetValues(int id, const float* values) {
    if (id <= 0 || !GrIdMgrIsValid(DDI_PERF_GRAPH, id))
        return nullptr;
    const CGrPerfGraph* graph = GrIdGet<CGrPerfGraph>(DDI_PERF_GRAPH, id);
    return graph->m_values.Ptr() == values ? values : nullptr;
}

void GrPerfWarnSlowBlt(const char[], int, const char context[], EGrFormat destFormat, EGrFormat sourceFormat,
                       unsigned flags) {
    if (!s_trace)
        return;
    wchar_t text[256];
    // The capital %S is for context, the one narrow string here. Each flag bit adds its own
    // suffix: flags of 5 give " (blending) (preserve rgb)".
    StrPrintf(text, 256, L"%S: No direct blitter for conversion from %s to %s%s%s%s", context,
              ImgFmtGetName(sourceFormat), ImgFmtGetName(destFormat), (flags & 1) ? L" (blending)" : L"",
              (flags & 4) ? L" (preserve rgb)" : L"", (flags & 2) ? L" (preserve alpha)" : L"");
    s_trace(text);
}

// Warnings need both this hook and a procedure from GrPerfSetTraceProc; without the latter they
// are dropped before formatting.
void IGrPerfInstall() {
    GrImageSetSlowBltProc(GrPerfWarnSlowBlt);
}

void GrPerfSetTraceProc(FGrTrace proc) {
    s_trace = proc;
}

// Returns to the state of a first use: zero totals and one zero snapshot stamped now, which keeps
// the frame numbers in step for the next frame end.
void GrPerfTestReset() {
    Perf& perf = GetPerf();
    while (Snapshot* snap = perf.m_frameList.Head()) {
        snap->link.Unlink();
        perf.freeList.Link(snap);
    }
    memset(perf.counter, 0, sizeof(perf.counter));
    // The free list can't be empty here, because the loop above has just moved at least one
    // snapshot to it.
    Snapshot* start = perf.freeList.Head();
    start->link.Unlink();
    *start = Snapshot{};
    start->timeMs = TimeGetMs();
    perf.m_frameList.Link(start);
}

void IGrPerfGraphRelease(CGrPerfGraph* graph) {
    graph->Release();
}
