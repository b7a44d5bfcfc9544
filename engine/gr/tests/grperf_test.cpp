// Performance counters per period, graphs and their commands, the frame-time
// graph's smoothing, and the slow-conversion warning.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grperftest.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

// Counters and frames on the test's own clock.
class Perf : public testing::Test {
protected:
    // The context is made current before the clock is set and switched over. From then on time
    // moves only when a test advances it, which makes the periods exact.
    void SetUp() override {
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(m_context);
        TimeContextSet(TIME_FILETIME_2001, 1000);
        TimeUseContextClock();
        // The counters are shared by the whole process, so what earlier tests added has to be
        // cleared.
        GrPerfTestReset();
    }
    void TearDown() override {
        // Goes back to the system clock before the context behind the test clock is destroyed.
        TimeUseSystemClock();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    PropContext* m_context = nullptr;
    // The clock moves before the frame ends, so each frame is counted as lasting ms milliseconds.
    static void Frames(unsigned count, unsigned ms) {
        for (unsigned i = 0; i < count; ++i) {
            TimeContextAdvance(ms);
            IGrPerfFrameEnd();
        }
    }
};

TEST_F(Perf, BeforeTheFirstFrameOnlyTheRunningTotalCounts) {
    // Until a frame has ended the 5 shows up in the current frame alone. Ending the frame moves it
    // to the last frame and starts the current one at 0 again.
    IGrPerfAdd(GR_COUNTER_MATERIALS, 5);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MATERIALS, GR_PERIOD_CURRENT_FRAME), 5u);
    for (unsigned period : {GR_PERIOD_FRAME_AVERAGE, GR_PERIOD_LAST_FRAME, GR_PERIOD_HISTORY, GR_PERIOD_TOTAL})
        EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MATERIALS, period), 0u) << period;
    Frames(1, 20);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MATERIALS, GR_PERIOD_LAST_FRAME), 5u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_MATERIALS, GR_PERIOD_CURRENT_FRAME), 0u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_TOTAL), 1u);
    // GR_COUNTERS and GR_PERIODS are one past the last valid value; asking for them yields 0
    // instead of failing.
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTERS, GR_PERIOD_TOTAL), 0u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIODS), 0u);
}

TEST_F(Perf, PeriodsOverAboutTheLastSecond) {
    // A hundred frames of 20 ms last two seconds. The history reaches back one second, which is
    // 1000 / 20 = 50 frames, while the total keeps all 100.
    Frames(100, 20);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_HISTORY), 50u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_TOTAL), 100u);
    // One draw call in one frame, two in the next: the average rounds to nearest.
    DdiPerfAddCounter(GR_COUNTER_DRAW_CALLS, 1);
    // Two frames of 500 ms fill the second and push out the short ones. The history then holds 1 +
    // 2 = 3 draw calls in 2 frames, and the average of 1.5 is given as 2.
    Frames(1, 500);
    DdiPerfAddCounter(GR_COUNTER_DRAW_CALLS, 2);
    Frames(1, 500);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_HISTORY), 2u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_HISTORY), 3u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_FRAME_AVERAGE), 2u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_LAST_FRAME), 2u);
    // A back-end may not add to the frame counter. The attempt ends the process with code 1, so it
    // runs in a child process, and the message names a counter that is accepted.
    EXPECT_EXIT(DdiPerfAddCounter(GR_COUNTER_FRAMES, 1), testing::ExitedWithCode(1), "GR_COUNTER_DRAW_CALLS");
}

TEST(PerfGraph, CreationChecksItsArguments) {
    const wchar_t* names[] = {L"a", L"b"};
    const uint32_t colors[] = {0xFF000000, 0xFFFFFFFF};
    const float range[] = {0, 10};
    // One name more than the 32 bits of the toggle mask can stand for. The create call with 32
    // further down shows that the limit itself is allowed.
    const wchar_t* toggles[33] = {};
    for (const wchar_t*& t : toggles)
        t = L"t";
    // Each refused call has one thing wrong: too many toggles, no series names, no series or no
    // title.
    EXPECT_EQ(GrPerfGraphCreate(L"g", 2, names, colors, range, 33, toggles), nullptr);
    EXPECT_EQ(GrPerfGraphCreate(L"g", 2, nullptr, colors, range, 0, nullptr), nullptr);
    EXPECT_EQ(GrPerfGraphCreate(L"g", 0, names, colors, range, 0, nullptr), nullptr);
    EXPECT_EQ(GrPerfGraphCreate(nullptr, 2, names, colors, range, 0, nullptr), nullptr);
    HGrPerfGraph graph = GrPerfGraphCreate(L"g", 2, names, colors, range, 32, toggles);
    ASSERT_TRUE(graph);
    GrPerfGraphClose(graph);
}

TEST(PerfGraph, ValuesGoToTheDefaultDeviceAndADeadGraphIsHarmless) {
    HGrDevice dev = CreateQuietDevice();
    const wchar_t* names[] = {L"Speed", L"Load"};
    const uint32_t colors[] = {0xFF00FF00, 0xFFFF0000};
    const float range[] = {0, 50};
    const wchar_t* toggleNames[] = {L"Show"};
    HGrPerfGraph graph = GrPerfGraphCreate(L"Engine", 2, names, colors, range, 1, toggleNames);
    CGrPerfGraph* object = (CGrPerfGraph*)HandleGetObject(HandleToRec(graph), HANDLE_KEY_GRPERFGRAPH);
    // The id is fetched while the graph lives because it is still needed after the graph has been
    // closed.
    const int id = IGrPerfGraphGetId(object);
    DdiPerfGraphInfo info;
    DdiPerfGraphGetInfo(id, &info);
    EXPECT_STREQ(info.title, L"Engine");
    EXPECT_EQ(info.seriesCount, 2u);
    EXPECT_STREQ(info.seriesNames[1], L"Load");
    EXPECT_EQ(info.seriesColors[0], 0xFF00FF00u);
    EXPECT_EQ(info.range[1], 50);
    EXPECT_EQ(info.toggleCount, 1u);
    // All 32 toggles start switched on, although this graph names just one.
    EXPECT_EQ(info.toggles, 0xFFFFFFFFu);
    DdiPerfGraphSetToggles(id, 0);
    DdiPerfGraphGetInfo(id, &info);
    EXPECT_EQ(info.toggles, 0u);

    const float values[] = {1.5f, 2.5f};
    GrPerfGraphSetValues(graph, values);
    // The record carries the graph's id and the address of its values, not the numbers themselves.
    // They are read when the back-end handles the record, during the flush.
    EXPECT_EQ(GrDeviceFlush(dev), 1u);
    EXPECT_EQ(Recorder::Sent(DeviceIndex(dev)),
              Bytes().U32(DdiRecordSize(16, 1)).U32(DDI_CMD_PERF_GRAPH).U32(id).Ptr(IGrPerfGraphGetValues(object)).Get());
    ASSERT_EQ(Recorder::s_graphValues.size(), 1u);
    EXPECT_EQ(Recorder::s_graphValues[0], std::vector<float>({1.5f, 2.5f}));

    // The command still names the graph when it is flushed after the graph died.
    Recorder::Reset();
    GrPerfGraphSetValues(graph, values);
    // Closed between queuing and flushing, so the address in the pending record is stale. The
    // back-end looks the values up by id, gets null for a dead graph and records an empty list.
    GrPerfGraphClose(graph);
    DdiPerfGraphGetInfo(id, &info);
    EXPECT_EQ(info.seriesCount, 0u);
    EXPECT_EQ(GrDeviceFlush(dev), 1u);
    ASSERT_EQ(Recorder::s_graphValues.size(), 1u);
    EXPECT_TRUE(Recorder::s_graphValues[0].empty());
    GrDeviceClose(dev);
    Recorder::Reset();
}

TEST_F(Perf, FrameTimesAreSmoothedAndTheRemainderCarried) {
    HGrDevice dev = CreateQuietDevice();
    // The first value shown is the frame's own time, the second the smoothed one, both in
    // milliseconds. The lambda checks the first and returns the second in seconds.
    const float* shown = IGrPerfGraphGetValues(IGrDeviceFromHandle(dev)->m_frameGraph);
    auto frame = [&](unsigned ms) {
        TimeContextAdvance(ms);
        GrDeviceEndFrame(dev);
        EXPECT_FLOAT_EQ(shown[0], (float)ms);
        return shown[1] / 1000;
    };
    // A long frame empties the remainder and is shown as it was.
    frame(300);
    EXPECT_FLOAT_EQ(frame(300), 0.3f);
    // Short frames move the smoothed time by an eighth of the difference.
    const float first = frame(20);
    const float smoothed = first + (0.02f - first) * 0.125f;
    // The remainder is the time that passed less the time that was shown. It is negative after a
    // drop from long frames to short ones, because the smoothed value is then too large.
    const float remainder = 0.02f - first;
    // The next short frame shows the smoothed time plus an eighth of the remainder, so the error
    // is paid back gradually.
    EXPECT_NEAR(frame(20), smoothed + remainder * 0.125f, 1e-6f);
    const float carried = remainder + 0.02f - (smoothed + remainder * 0.125f);
    // A long frame is not smoothed: it shows its own time plus all that was carried.
    EXPECT_NEAR(frame(250), 0.25f + carried, 1e-6f);
    // Ending a frame on the device counts in the performance counters too: 300, 300, 20, 20 and
    // 250 ms make five.
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_TOTAL), 5u);
    GrDeviceClose(dev);
    Recorder::Reset();
}

// Holds the latest message alone; each call of Trace overwrites it.
std::wstring s_trace;
void Trace(const wchar_t text[]) {
    s_trace = text;
}

TEST(PerfWarning, NamesTheFormatsAndTheFlags) {
    GrPerfSetTraceProc(Trace);
    // The destination format is passed before the source, while the text names the source first.
    // All three flag bits are set, so all three notes appear; the file and line are not part of
    // the message.
    GrPerfWarnSlowBlt("file.cpp", 12, "GrImageBlt()", GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 7);
    EXPECT_EQ(s_trace, std::wstring(L"GrImageBlt(): No direct blitter for conversion from ") +
                           ImgFmtGetName(GR_FORMAT_ARGB8888) + L" to " + ImgFmtGetName(GR_FORMAT_RGB565) +
                           L" (blending) (preserve rgb) (preserve alpha)");
    // Bit 2 on its own stands for the alpha note. The text must end with its 17 characters and say
    // nothing about blending.
    GrPerfWarnSlowBlt("file.cpp", 12, "x", GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 2);
    EXPECT_EQ(s_trace.substr(s_trace.size() - 17), L" (preserve alpha)");
    EXPECT_EQ(s_trace.find(L"(blending)"), std::wstring::npos);

    // A device installs the warning on the image front.
    HGrDevice dev = CreateQuietDevice();
    s_trace.clear();
    EGrFormat dest = GR_FORMATS, source = GR_FORMATS;
    // Looks for a pair of formats that needs two blitters in a row, as such a conversion triggers
    // the warning. If there is none, dest keeps its start value and the rest of the check is
    // skipped.
    for (unsigned d = 0; d < GR_FORMAT_P8 && dest == GR_FORMATS; ++d) {
        for (unsigned s = 0; s < GR_FORMAT_P8; ++s) {
            const CImgBltNode* one;
            const CImgBltNode* two;
            ImgBltFind((EGrFormat)d, (EGrFormat)s, 0, true, &one, &two);
            if (two) {
                dest = (EGrFormat)d;
                source = (EGrFormat)s;
                break;
            }
        }
    }
    if (dest != GR_FORMATS) {
        void** a = GrImageAlloc(source, Coord2u(4, 4), 1, nullptr);
        void** b = GrImageAlloc(dest, Coord2u(4, 4), 1, nullptr);
        // The conversion reads these pixels, so they are given a defined value first.
        memset(a[0], 0, ImgCalcFormatLevelSize(source, Coord2u(4, 4), 0));
        GrImageConvert(b, nullptr, dest, a, nullptr, source, Coord2u(4, 4), 1, 0);
        // Position 0 means the message begins with this text, so the warning came through the hook
        // and not from an earlier call.
        EXPECT_EQ(s_trace.find(L"GrImageBlt(): No direct blitter"), 0u);
        GrImageFree(a);
        GrImageFree(b);
    }
    // Removes the test's trace function so that later warnings do not end up in s_trace.
    GrPerfSetTraceProc(nullptr);
    GrDeviceClose(dev);
    Recorder::Reset();
}

}  // namespace
