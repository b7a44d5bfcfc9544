// The frame system on a device: tick smoothing, the render pass while
// minimised and after, the UI scale broadcast, and FrameInit inside the
// interactive event context drawing the test screen on the device.
#include <direct.h>

#include <algorithm>
#include <cstdio>

#include "base/rtl/prop.h"
#include "engine/event/evtgr.h"
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"
#include "engine/frame/tests/drawtest.h"
#include "engine/frame/tests/imagejudge.h"
#include "engine/frame/tests/testscreen.h"

namespace {

// Tests the frame system at two levels, judging most results by the device commands the recorder
// kept. The System fixture calls the tick, render and window-size functions directly and listens
// to broadcasts through a hidden frame. FrameInitTest instead lets an event context do the work: a
// start handler initialises the frames, the test pushes events into the queue and steps the
// context 16 ms at a time, and a close event shuts everything down. Scripts, recorder settings and
// handler state are global, so each test resets what it relies on.
unsigned CountOf(const std::vector<uint32_t>& types, uint32_t type) {
    return (unsigned)std::count(types.begin(), types.end(), type);
}

class System : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // Broadcasts go to frames that registered for them, so the test needs a frame of its own.
        // It is hidden, which keeps it out of the frame counts checked below.
        m_listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, PlainProc, 0);
        for (unsigned msg : {FRAME_MSG_TICK, FRAME_MSG_RENDER, FRAME_MSG_UI_SCALE})
            FrameRegisterBroadcast(m_listener, msg);
        // The script set by the base fixture is kept and called last with its answer passed on, so
        // recording here changes nothing for the base fixture.
        auto keep = g_script;
        g_script = [this, keep](const FrameMsgHdr* hdr, void* p1, void* p2, int* result) {
            if (hdr->msgId == FRAME_MSG_TICK)
                m_ticks.push_back(((const float*)p1)[0]);
            if (hdr->msgId == FRAME_MSG_UI_SCALE)
                m_scales.push_back({((const unsigned*)p1)[0], ((const unsigned*)p1)[1]});
            return keep(hdr, p1, p2, result);
        };
    }

    FrameId m_listener = 0;
    std::vector<float> m_ticks;
    std::vector<std::pair<unsigned, unsigned>> m_scales;
};

TEST_F(System, TicksAreSmoothedAndCarryTheirError) {
    FrSysTick(16);
    // The new tick weighs one eighth against a starting mean of 0.03 s: (7 * 0.03 + 0.016) / 8 =
    // 0.02825. The error is the real time less the smoothed time, here -0.01225, and is carried to
    // later ticks.
    EXPECT_FLOAT_EQ(FrSysGetSmoothed(), 0.02825f);
    EXPECT_FLOAT_EQ(FrSysGetError(), 0.016f - 0.02825f);
    ASSERT_EQ(m_ticks.size(), 1u);
    EXPECT_FLOAT_EQ(m_ticks[0], 0.02825f);

    // A long frame passes through with the carried error, which is then spent.
    FrSysTick(300);
    // 0.3 - 0.01225 = 0.28775: the long tick is not averaged, but the time given out too early
    // before is taken back.
    EXPECT_FLOAT_EQ(FrSysGetSmoothed(), 0.3f + (0.016f - 0.02825f));
    EXPECT_EQ(FrSysGetError(), 0);
}

TEST_F(System, AZeroTickAfterStartIsSevenEighthsOfTheMean) {
    FrSysTick(0);
    // (7 * 0.03 + 0) / 8 = 0.02625, still above zero, so the tick is broadcast.
    EXPECT_FLOAT_EQ(FrSysGetSmoothed(), 0.03f * 7 / 8);
    EXPECT_EQ(m_ticks.size(), 1u);
}

// Zero ticks drive the smoothed value down to nothing: no broadcast, no drawing.
TEST_F(System, ATickSmoothedToNothingDrawsNothing) {
    FrSysTick(16);
    unsigned ticks = 1;
    // The limit of 100 turns a value that never reaches zero into a failed assertion instead of an
    // endless loop.
    while (FrSysGetSmoothed() > 0 && ticks < 100) {
        FrSysTick(0);
        ++ticks;
    }
    ASSERT_LE(FrSysGetSmoothed(), 0);
    // ticks counts the calls, including the last one that brought the value to zero or below. That
    // one must not be broadcast, hence one less.
    EXPECT_EQ(m_ticks.size(), ticks - 1);
    // Commands still queued from before are flushed and then dropped, so what is read afterwards
    // comes from this render alone. The second flush makes that render's commands reach the
    // recorder before they are counted.
    GrDeviceFlush(m_dev);
    Recorder::Reset();
    EventRenderOut out = {};
    FrSysRender(&out);
    GrDeviceFlush(m_dev);
    EXPECT_EQ(CountOf(DrawTestRecordTypes(Recorder::Sent(DeviceIndex(m_dev))), DDI_CMD_END_FRAME), 0u);
}

// Minimised for 5 s: timers run, nothing draws, and the first render after
// gets the time, capped at 1 s; the device is cleared once.
TEST_F(System, TheFirstRenderAfterMinimisingGetsOneSecond) {
    Box({10, 10}, {100, 100});
    Render();
    // A window size of 0 x 0 is how minimising is reported; the later non-zero size ends it.
    FrSysWindowSize(0, 0);
    for (unsigned i = 0; i < 50; ++i) {
        const std::vector<uint32_t> types = DrawTestRecordTypes(RenderSent(100));
        EXPECT_EQ(CountOf(types, DDI_CMD_END_FRAME), 0u);
    }
    // Dropping the earlier entries leaves the first render after restoring as the only one
    // measured.
    m_renderElapsed.clear();
    FrSysWindowSize(800, 600);
    std::vector<uint32_t> types = DrawTestRecordTypes(RenderSent(16));
    ASSERT_EQ(m_renderElapsed.size(), 1u);
    EXPECT_EQ(m_renderElapsed[0], 1.0f);
    EXPECT_EQ(CountOf(types, DDI_CMD_CLEAR), 1u);
    EXPECT_EQ(CountOf(types, DDI_CMD_END_FRAME), 1u);
    // The clear belongs to the restore and not to each frame, so a second render must go without
    // it.
    types = DrawTestRecordTypes(RenderSent(16));
    EXPECT_EQ(CountOf(types, DDI_CMD_CLEAR), 0u);
}

TEST_F(System, KeepingTheFontSetStillBroadcastsTheScale) {
    const FrameVec2 size = FrameGetRootSize();
    FrameSetUiScale(3, 1);
    ASSERT_EQ(m_scales.size(), 1u);
    // The first value is passed on as given. The second comes out one below the argument in both
    // calls: 1 gives 0 here and 2 gives 1 below.
    EXPECT_EQ(m_scales[0], std::make_pair(3u, 0u));
    EXPECT_EQ(FrameGetRootSize().x, size.x);
    FrameSetUiScale(0, 2);
    EXPECT_EQ(m_scales[1], std::make_pair(0u, 1u));
}

TEST_F(System, InputEnablingCountsAndRebuildsOnEachSignChange) {
    Render();
    // The return value is the state after the call. The frame list is read with no render in
    // between, so switching input has to bring the list up to date by itself.
    EXPECT_FALSE(FrameEnableInput(false));
    unsigned count = 0;
    FrCacheGetFrames(&count);
    EXPECT_EQ(count, 0u);  // every frame is hideable unless told otherwise
    EXPECT_TRUE(FrameEnableInput(true));
    FrCacheGetFrames(&count);
    EXPECT_EQ(count, 1u);  // the root; the listener is hidden
}

// With capture on, each render's back buffer goes into a numbered 24-bit
// bitmap, bottom row first.
TEST_F(System, CaptureWritesEachRenderAsABitmap) {
    // Bitmaps left by an earlier run are deleted first, or the test could pass on old files.
    _wmkdir(L"Capture");
    _wremove(L"Capture\\00000000.bmp");
    _wremove(L"Capture\\00000001.bmp");
    std::vector<uint32_t> back(640 * 480, 0xFF102030);
    // Two odd pixels near opposite corners, each with three different channel values, reveal both
    // a flipped image and swapped channels.
    back[0] = 0xFFA0B0C0;            // top left
    back[479 * 640 + 1] = 0xFF010203;  // bottom row, second pixel
    Recorder::s_captureBits = back.data();
    Recorder::s_captureSize[0] = 640;
    Recorder::s_captureSize[1] = 480;
    FrSysStartCapture(m_dev);
    Render();
    Render();
    // The recorder holds a bare pointer into the vector, so it is cleared before the vector goes
    // out of scope.
    Recorder::s_captureBits = nullptr;

    FILE* in = _wfopen(L"Capture\\00000000.bmp", L"rb");
    ASSERT_NE(in, nullptr);
    // One byte more than the expected size is offered to fread, so a file that is too long shows
    // up in the size check instead of being cut to fit.
    std::vector<uint8_t> file(54 + 640 * 480 * 3 + 1);
    file.resize(fread(file.data(), 1, file.size(), in));
    fclose(in);
    ASSERT_EQ(file.size(), 54u + 640 * 480 * 3);
    const std::vector<uint8_t> header(file.begin(), file.begin() + 54);
    std::vector<uint8_t> expected = {'B', 'M'};
    // Appends the low bytes of v with the least significant first, the byte order of bitmap
    // headers.
    auto put = [&expected](uint32_t v, unsigned bytes) {
        for (unsigned i = 0; i < bytes; ++i)
            expected.push_back((uint8_t)(v >> (8 * i)));
    };
    put((uint32_t)file.size(), 4);  // file size
    put(0, 4);                      // reserved
    put(54, 4);                     // pixels' offset
    put(40, 4);                     // info header
    put(640, 4);
    put(480, 4);                    // positive: bottom-up
    put(1, 2);                      // planes
    put(24, 2);                     // bits per pixel
    put(0, 4);                      // uncompressed
    put(640 * 480 * 3, 4);
    for (unsigned i = 0; i < 4; ++i)
        put(0, 4);                  // resolution and palette counts
    EXPECT_EQ(header, expected);
    // The first row in the file is the bottom one.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 60),
              (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x03, 0x02, 0x01}));
    // The top row is the last in the file, at 54 + 479 * 1920 = 919734. A row of 640 * 3 = 1920
    // bytes is a multiple of four, so the format adds no padding and offsets can be computed
    // directly.
    const size_t top = 54 + 479 * 640 * 3;
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + (ptrdiff_t)top, file.begin() + (ptrdiff_t)top + 3),
              (std::vector<uint8_t>{0xC0, 0xB0, 0xA0}));
    // An outside reader sees the same picture.
    if (ImageJudgeAvailable()) {
        // The judge counts y from the top, so (0, 0) is the pixel stored in back[0], and 0xA0,
        // 0xB0, 0xC0 read as 160, 176, 192.
        EXPECT_EQ(ImageJudgeDescribe(file, "bmp", 0, 0), "640x480 srgb(160,176,192)");
        EXPECT_EQ(ImageJudgeDescribe(file, "bmp", 1, 479), "640x480 srgb(1,2,3)");
    }
    in = _wfopen(L"Capture\\00000001.bmp", L"rb");
    EXPECT_NE(in, nullptr);
    if (in)
        fclose(in);
    _wremove(L"Capture\\00000000.bmp");
    _wremove(L"Capture\\00000001.bmp");
    // A folder must be empty to be removed, so the bitmaps go first.
    _wrmdir(L"Capture");
}

// --- FrameInit on a device, inside the interactive event context

HGrDevice g_device;
// Event handlers are plain functions given only the event, so what they share with the test lives
// in globals.
TestScreen g_screen;
unsigned g_renders;

void OnRenderCount(const EventHdr*, const void*) {
    ++g_renders;
}

// The screen's image list and global pointer are released first; TestScreenProc checks that
// pointer, so build messages during the shutdown no longer reach the record.
void OnClose(const EventHdr*, const void*) {
    TestScreenDestroy(&g_screen);
    FrameShutdown();
}

// The screen creates frames and asks for the root size, so it has to come after FrameInit.
void Start(const EventHdr*, const void*) {
    FrameInit(g_device);
    TestScreenCreate(&g_screen);
    EventRegisterHandler(EVENT_RENDER, OnRenderCount, -1);
    EventRegisterHandler(EVENT_CLOSE, OnClose, 0);
}

class FrameInitTest : public testing::Test {
protected:
    void SetUp() override {
        W9xInstall();
        EventTestSetManualScheduler(true);
        EventTestReset();
        g_renders = 0;
        // The capabilities are set before the device is created and the frames start on it.
        Recorder::s_adapterCaps = 0x40;
        g_device = CreateQuietDevice();
    }
    // The contexts are reset while the device is still open, since their handlers use it. The art
    // file's name stays null until a test screen has been made, hence the check.
    void TearDown() override {
        EventTestReset();
        EventTestSetManualScheduler(false);
        GrDeviceClose(g_device);
        Recorder::Reset();
        if (g_testScreenArt)
            _wremove(g_testScreenArt);
    }
};

TEST_F(FrameInitTest, DrawsTheTestScreenEveryRender) {
    EventContextParams params = {};
    params.flags = EVENT_CONTEXT_INTERACTIVE;
    params.startHandler = Start;
    EventContext* context = EventContextInit(params);
    ASSERT_NE(context, nullptr);
    // The first step runs the start handler. A result of zero would mean that the context has
    // ended, which is also what stops the closing loops.
    ASSERT_NE(EventContextRun(context, context->curTime + 16), 0u);
    PropContextSet(nullptr);
    EXPECT_TRUE(FrameIsInitialized());
    const uint32_t size[2] = {1024, 768};
    context->queue.Push(EVENT_WINDOW_SIZE, sizeof(size), size);

    for (unsigned step = 0; step < 6; ++step) {
        GrDeviceFlush(g_device);
        Recorder::Reset();
        ASSERT_NE(EventContextRun(context, context->curTime + 16), 0u);
        PropContextSet(nullptr);
        GrDeviceFlush(g_device);
        const std::vector<uint32_t> types = DrawTestRecordTypes(Recorder::Sent(DeviceIndex(g_device)));
        // Early steps may pass without a render event. The counter is never reset in the loop, so
        // after the first render every later step has to draw.
        if (!g_renders)
            continue;
        EXPECT_GT(CountOf(types, DDI_CMD_DRAW_BATCH), 0u) << "step " << step;
        EXPECT_GT(CountOf(types, DDI_CMD_SET_VIEWPORT), 0u) << "step " << step;
    }
    EXPECT_GT(g_renders, 0u);
    // Every part of the screen holds its models.
    EXPECT_EQ(FrameFromId(g_screen.panel)->m_content.m_layers[1].Count(), 1u);
    // The layer numbers here are those TestScreenBuild passes when it adds each part, so the two
    // have to change together.
    EXPECT_EQ(FrameFromId(g_screen.panel)->m_content.m_layers[2].Count(), 1u);
    EXPECT_EQ(FrameFromId(g_screen.label)->m_content.m_layers[4].Count(), 1u);
    EXPECT_EQ(FrameFromId(g_screen.edit)->m_content.m_layers[FRAME_LAYER_CARET].Count(), 1u);
    EXPECT_EQ(FrameFromId(g_screen.dialog)->m_content.m_layers[3].Count(), 1u);
    EXPECT_NE(FrameFromId(g_screen.dialog)->m_content.m_dimmer, nullptr);
    // The fade starts at opacity 0, so anything above that shows that ticks reached the frames.
    EXPECT_GT(FrameGetOpacity(g_screen.fading), 0);

    context->queue.Push(EVENT_CLOSE, 0, nullptr);
    for (unsigned step = 0; step < 4 && EventContextRun(context, context->curTime + 16); ++step)
        PropContextSet(nullptr);
    // The loop body is skipped when a run returns zero, so the property context is cleared once
    // more after it.
    PropContextSet(nullptr);
    EXPECT_FALSE(FrameIsInitialized());
}

// The input-method events reach the key focus as its messages; posted events
// are broadcast to every frame that asked.
FrameId g_focus;
// A row is the message id followed by the fields of interest, which lets the whole sequence, order
// included, be compared at once.
std::vector<std::vector<uintptr_t>> g_imeSeen;

void StartFocused(const EventHdr*, const void*) {
    FrameInit(g_device);
    g_focus = FrameCreate(0, 0, 0, PlainProc, 0);
    FrameSetRect(g_focus, {10, 10}, {100, 20});
    FrameSetFocus(g_focus);
    // Posted events arrive as a broadcast and need this registration; the input-method messages
    // come through the focus set above.
    FrameRegisterBroadcast(g_focus, FRAME_MSG_EVENT);
    EventRegisterHandler(EVENT_CLOSE, [](const EventHdr*, const void*) { FrameShutdown(); }, 0);
}

TEST_F(FrameInitTest, InputMethodEventsReachTheKeyFocus) {
    g_imeSeen.clear();
    // The script returns false for each message, so it only watches and normal handling goes on.
    g_script = [](const FrameMsgHdr* hdr, void* p1, void*, int*) {
        if (hdr->msgId == FRAME_MSG_IME_SELECTION) {
            const auto* m = (const FrameMsgImeSelection*)p1;
            g_imeSeen.push_back({hdr->msgId, m->caret, m->selStart, m->selEnd});
        }
        if (hdr->msgId == FRAME_MSG_IME_READING_CLOSE)
            g_imeSeen.push_back({hdr->msgId});
        if (hdr->msgId == FRAME_MSG_EVENT) {
            const auto* m = (const FrameMsgEvent*)p1;
            g_imeSeen.push_back({hdr->msgId, m->code, m->source, m->bytes, *(const uint8_t*)m->data});
        }
        if (hdr->msgId == FRAME_MSG_IME_COMPOSITION) {
            const auto* m = (const FrameMsgImeComposition*)p1;
            g_imeSeen.push_back({hdr->msgId, m->words[0], (uintptr_t)(m->text != nullptr), m->chars});
        }
        return false;
    };
    EventContextParams params = {};
    params.flags = EVENT_CONTEXT_INTERACTIVE;
    params.startHandler = StartFocused;
    EventContext* context = EventContextInit(params);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(EventContextRun(context, context->curTime + 16), 0u);
    PropContextSet(nullptr);

    const uint32_t selection[3] = {5, 1, 3};
    context->queue.Push(EVENT_IME_SELECTION, sizeof(selection), selection);
    const uint32_t reading[4] = {0, 0, 0, 0};  // word 1 zero: the reading window closes
    context->queue.Push(EVENT_IME_READING, sizeof(reading), reading);
    // Three little-endian 32-bit words, code 7, source 0 and byte count 1, are followed by the
    // single data byte 0x5A.
    const uint8_t posted[13] = {7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x5A};
    context->queue.Push(EVENT_POSTED, sizeof(posted), posted);
    // A composition whose text length runs past the event passes no text.
    uint32_t composition[9] = {2, 0, 0, 0, 0, 0, 1000, 0, 0};
    context->queue.Push(EVENT_IME_COMPOSITION, sizeof(composition), composition);
    // Word 6 is the text length in bytes and the text follows the nine fixed words: 4 bytes fit
    // and give the two characters "AB", while the 1000 above does not fit and gives a null text
    // with 0 characters.
    uint32_t fitting[10] = {3, 0, 0, 0, 0, 0, 4, 0, 0, 0x00420041};
    context->queue.Push(EVENT_IME_COMPOSITION, sizeof(fitting), fitting);
    ASSERT_NE(EventContextRun(context, context->curTime + 16), 0u);
    PropContextSet(nullptr);

    const std::vector<std::vector<uintptr_t>> expected = {
        {FRAME_MSG_IME_SELECTION, 5, 1, 3},
        {FRAME_MSG_IME_READING_CLOSE},
        {FRAME_MSG_EVENT, 7, 0, 1, 0x5A},
        {FRAME_MSG_IME_COMPOSITION, 2, 0, 0},
        {FRAME_MSG_IME_COMPOSITION, 3, 1, 2},
    };
    EXPECT_EQ(g_imeSeen, expected);

    context->queue.Push(EVENT_CLOSE, 0, nullptr);
    for (unsigned step = 0; step < 4 && EventContextRun(context, context->curTime + 16); ++step)
        PropContextSet(nullptr);
    PropContextSet(nullptr);
    // The script is global and would otherwise see the messages of later tests.
    g_script = nullptr;
    EXPECT_FALSE(FrameIsInitialized());
}

}  // namespace
