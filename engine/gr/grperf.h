// Performance counters and graphs: 18 running counters with a history of
// snapshots over about the last second, read per period; graphs are titled
// sets of coloured series whose latest samples the back-end draws.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/gr/img/imgfmt.h"

HANDLE_DECLARE(HGrPerfGraph);

enum EGrCounter : unsigned {
    GR_COUNTER_RENDER_CALLS = 0,
    GR_COUNTER_DRAW_CALLS = 2,
    GR_COUNTER_FRAMES = 4,
    GR_COUNTER_MATERIALS = 6,
    GR_COUNTER_MATERIAL_PASSES = 7,
    GR_COUNTER_MODELS_RENDERED = 8,
    GR_COUNTER_PARTICLES = 9,
    GR_COUNTER_VERTICES_HARDWARE_TRANSFORM = 14,
    GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM = 15,
    GR_COUNTER_VIDMEM_RESOURCES = 16,
    GR_COUNTER_VIDMEM_TOTAL = 17,
    GR_COUNTERS = 18,
};

enum EGrPeriod : unsigned {
    GR_PERIOD_FRAME_AVERAGE = 0,  // per frame over the history, rounded
    GR_PERIOD_CURRENT_FRAME = 1,  // the frame in progress
    GR_PERIOD_LAST_FRAME = 2,
    GR_PERIOD_HISTORY = 3,        // about the last second
    GR_PERIOD_TOTAL = 4,          // up to the last frame end
    GR_PERIODS = 5,
};

const unsigned GR_PERF_TOGGLES = 32;

// 0 for a counter or period out of range.
uint32_t GrPerfGetCounter(unsigned counter, unsigned period);
// Adds to a counter of the graphics layer's own.
void IGrPerfAdd(unsigned counter, uint32_t amount);
// At every frame end: counts the frame and takes a snapshot.
void IGrPerfFrameEnd();
// Service of the back-end: only its own counters may be given.
void DdiPerfAddCounter(unsigned counter, uint32_t amount);

class CGrPerfGraph;

// Null when an argument is missing or there are more than 32 toggles.
// range is the values at the bottom and the top of the graph.
HGrPerfGraph GrPerfGraphCreate(const wchar_t title[], unsigned seriesCount, const wchar_t* const seriesNames[],
                               const uint32_t seriesColors[], const float range[2], unsigned toggleCount,
                               const wchar_t* const toggleNames[]);
void GrPerfGraphClose(HGrPerfGraph graph);
// One value per series; queued for the default device's back-end.
void GrPerfGraphSetValues(HGrPerfGraph graph, const float values[]);
// The same without a handle: the object comes with one reference.
CGrPerfGraph* IGrPerfGraphCreate(const wchar_t title[], unsigned seriesCount, const wchar_t* const seriesNames[],
                                 const uint32_t seriesColors[], const float range[2], unsigned toggleCount,
                                 const wchar_t* const toggleNames[]);
void IGrPerfGraphSetValues(CGrPerfGraph* graph, const float values[]);
void IGrPerfGraphRelease(CGrPerfGraph* graph);
const float* IGrPerfGraphGetValues(const CGrPerfGraph* graph);
int IGrPerfGraphGetId(const CGrPerfGraph* graph);

struct DdiPerfGraphInfo {
    const wchar_t* title;
    unsigned seriesCount;
    const wchar_t* const* seriesNames;
    const uint32_t* seriesColors;
    const float* range;
    unsigned toggleCount;
    const wchar_t* const* toggleNames;
    uint32_t toggles;
};
// Services of the back-end. An id that is not live answers no series and no toggles.
void DdiPerfGraphGetInfo(int id, DdiPerfGraphInfo* info);
void DdiPerfGraphSetToggles(int id, uint32_t toggles);
// The values a graph command (30) names, or null when the graph died or its id
// names another graph since the command was queued: read values only through this.
const float* DdiPerfGraphGetValues(int id, const float* values);

// Conversions without a direct blitter are reported as a debug trace; the
// performance module installs this as the image front's warning.
void GrPerfWarnSlowBlt(const char file[], int line, const char context[], EGrFormat destFormat,
                       EGrFormat sourceFormat, unsigned flags);
void IGrPerfInstall();
// Debug traces go nowhere unless a sink is set (tests, developer builds).
using FGrTrace = void (*)(const wchar_t text[]);
void GrPerfSetTraceProc(FGrTrace proc);
