// The multi-column list per frame with 100, 1,000 and 10,000 rows: scrolled
// by a row and drawn again, and laid out and drawn again, on the recording
// back-end. Only the visible rows may cost: the time per frame of the longer
// lists against the 100-row list should stay near 1.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/controls/bench/bench.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctllist.h"
#include "engine/frame/frmdrawi.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

const unsigned FRAMES = 200;

// Hands the text back unchanged before returning, so no request is ever left pending and
// CancelNothing has nothing to do.
void DecodeAsIs(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    result(coded, param);
}
void CancelNothing(FrameTextResultFunc, void*) {}

void Render() {
    FrSysTick(16);
    EventRenderOut out = {};
    FrSysRender(&out);
    // Drops the calls recorded for this frame, so that the record does not grow over the thousands
    // of frames drawn; the timed turns include this cost.
    Recorder::s_calls.clear();
}

// Microseconds per frame, the best of five turns.
template <class F>
double MicrosecondsPerFrame(F frame) {
    // Starts above any real time, so the first turn replaces it. The least is kept because
    // interruptions can only add time to a turn.
    double best = 1e30;
    for (unsigned turn = 0; turn < 5; ++turn) {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned i = 0; i < FRAMES; ++i)
            frame(i);
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / FRAMES);
    }
    return best;
}

struct Figures {
    double scroll, layout;
};

// Builds a list of its own for each row count and destroys it at the end, so the figures of one
// size do not carry rows of another.
Figures Measure(unsigned rows) {
    const float widths[] = {0.6f};
    CtlListItemMsg header[2] = {};
    header[0].fieldMask = header[1].fieldMask = CTL_LIST_FIELD_TEXT;
    header[0].text = const_cast<wchar_t*>(L"Name");
    header[1].text = const_cast<wchar_t*>(L"Level");
    const CtlListCreate create = {2, widths, header};
    const FrameId list = FrameCreate(0, CTL_LIST_STYLE_HEADER, 1, CtlListProc, (uintptr_t)&create);
    FrameSetRect(list, {100, 100}, {400, 500});
    wchar_t name[16], level[8];
    // Both items point at the same two buffers for every row; only the text in them changes from
    // row to row.
    CtlListItemMsg row[2] = {};
    row[0].fieldMask = row[1].fieldMask = CTL_LIST_FIELD_TEXT;
    row[0].text = name;
    row[1].text = level;
    for (unsigned i = 0; i < rows; ++i) {
        swprintf(name, 16, L"Row %05u", i);
        swprintf(level, 8, L"%u", i % 100);
        CtlListAddRow(list, row);
    }
    // Two frames drawn untimed, so that the first drawing after the rows were added stays out of
    // the figures.
    Render();
    Render();
    Figures figures;
    // The top row moves on by one each frame and jumps from 49 back to 0, so lists of every size
    // scroll over the same first rows.
    figures.scroll = MicrosecondsPerFrame([&](unsigned i) {
        CtlListSetTop(list, i % 50);
        Render();
    });
    // Nothing changes in the list between frames, so layout and content are both invalidated to
    // force the work being timed.
    figures.layout = MicrosecondsPerFrame([&](unsigned) {
        FrameInvalidateLayout(list);
        FrameInvalidateContent(list);
        Render();
    });
    FrameDestroy(list);
    Render();
    return figures;
}

}  // namespace

void BenchLists() {
    Recorder::s_adapterCaps = 0x40;
    HGrDevice device = CreateQuietDevice();
    FrSysStart(device, 1024, 768);
    // Static because the text system is given its address; it is detached again before the
    // shutdown.
    static const FrameTextDecoder decoder = {DecodeAsIs, CancelNothing};
    FrameTextSetDecoder(&decoder);
    Recorder::s_onRecord = nullptr;

    std::printf("multi-column list, microseconds per frame (ours), against the list of 100 rows (peer)\n");
    std::printf("%-28s %12s %12s %8s\n", "what", "ours", "peer", "ratio");
    const Figures base = Measure(100);
    for (const unsigned rows : {100u, 1000u, 10000u}) {
        // The 100-row list is not measured twice: it is its own peer, so its ratios print as 1.00.
        const Figures f = rows == 100 ? base : Measure(rows);
        char what[64];
        std::snprintf(what, sizeof(what), "scroll and draw, %u rows", rows);
        std::printf("%-28s %12.1f %12.1f %8.2f\n", what, f.scroll, base.scroll, f.scroll / base.scroll);
        std::snprintf(what, sizeof(what), "layout and draw, %u rows", rows);
        std::printf("%-28s %12.1f %12.1f %8.2f\n", what, f.layout, base.layout, f.layout / base.layout);
    }
    FrameTextSetDecoder(nullptr);
    FrameShutdown();
    GrDeviceClose(device);
}
