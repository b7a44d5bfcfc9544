// A recorded run of input played back: the same frames receive the same
// messages, frame by frame. The input reaches the frames through handlers
// that stand in for the frame system's own event handlers.
#include <cstdio>
#include <string>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/prop.h"
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"
#include "engine/frame/tests/frmtest.h"

namespace {

// Filled by LoggingProc in both runs. The test takes the lines of the first run out before the
// second begins.
std::vector<std::string> g_log;  // one line per message a frame received
// Counts finished renders and starts every log line, so two logs are equal just when each message
// also fell in the same render.
unsigned g_renders;

// Turns key, mouse, focus and hover messages into text and then hands every message on to
// FrameDefProc, so logging does not change how the frames behave. Other messages leave the line
// empty and are not logged.
int LoggingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    char line[96] = {};
    switch (hdr->msgId) {
        case FRAME_MSG_KEY_DOWN:
        case FRAME_MSG_KEY_UP:
        case FRAME_MSG_CHAR:
            snprintf(line, sizeof(line), "%u: frame %u msg %u key %u", g_renders, hdr->frameId, hdr->msgId,
                     ((FrameMsgKey*)p1)->key);
            break;
        case FRAME_MSG_MOUSE_DOWN:
        case FRAME_MSG_MOUSE_UP:
        case FRAME_MSG_MOUSE_MOVE: {
            auto* m = (FrameMsgMouse*)p1;
            snprintf(line, sizeof(line), "%u: frame %u msg %u at %.2f %.2f inside %u", g_renders, hdr->frameId,
                     hdr->msgId, m->x, m->y, m->inside);
            break;
        }
        // For these two messages p1 carries the value itself and not a pointer, so it is converted
        // and must not be dereferenced.
        case FRAME_MSG_FOCUS:
        case FRAME_MSG_MOUSE_OVER:
            snprintf(line, sizeof(line), "%u: frame %u msg %u %u", g_renders, hdr->frameId, hdr->msgId,
                     (unsigned)(uintptr_t)p1);
            break;
        default: break;
    }
    if (line[0])
        g_log.push_back(line);
    return FrameDefProc(hdr, p1, p2);
}

// The data was pushed as an EventKeyData and is read as a FrameMsgKey, so the two must keep the
// same layout. The last branch takes EVENT_CHAR, the one other id this handler is registered for.
void OnKey(const EventHdr* hdr, const void* data) {
    FrameMsgKey key;
    memcpy(&key, data, sizeof(key));
    if (hdr->id == EVENT_KEY_DOWN)
        FrameKeyOnDown(key);
    else if (hdr->id == EVENT_KEY_UP)
        FrameKeyOnUp(key);
    else
        FrameKeyOnChar(key);
}

void OnMouse(const EventHdr* hdr, const void* data) {
    EventMouseData mouse;
    memcpy(&mouse, data, sizeof(mouse));
    switch (hdr->id) {
        case EVENT_MOUSE_DOWN: FrameMouseOnDown(mouse); break;
        case EVENT_MOUSE_UP: FrameMouseOnUp(mouse); break;
        case EVENT_MOUSE_MOVE: FrameMouseOnMove(mouse); break;
        default: break;
    }
}

// The layout runs before the hover update, so the pointer is tested against settled rectangles.
// The counter goes up last, so messages raised by this render still carry its number.
void OnRender(const EventHdr*, const void*) {
    FrameLayoutPass();
    FrameMouseUpdateHover();
    ++g_renders;
}

// Focus and pointer are given up while the frames still exist; stopping the core comes last.
void OnClose(const EventHdr*, const void*) {
    FrameSetFocus(0);
    FrameMouseOnLeave();
    FrameCoreStop();
}

// Both the live run and the playback start here, so each builds the same two frames from the same
// state. The counter is reset as well, or the playback's lines would carry on from the live run's
// numbers.
void Start(const EventHdr*, const void*) {
    g_renders = 0;
    FrameCoreStart(1024, 768);
    FrameId left = FrameCreate(0, 0, 1, LoggingProc, 0, nullptr);
    FrameId right = FrameCreate(0, 0, 2, LoggingProc, 0, nullptr);
    // The frames split the screen at x = 512, so a mouse x of 0.25 falls on the left one and 0.75
    // on the right one.
    FrameSetRect(left, {0, 0}, {512, 768});
    FrameSetRect(right, {512, 0}, {512, 768});
    FrameLayoutPass();
    FrameSetFocus(left);
    // The focus is on the left frame, so key 40 tests a route that does not follow the focus.
    FrameRegisterKey(right, 40, 0);
    for (unsigned id : {EVENT_KEY_DOWN, EVENT_KEY_UP, EVENT_CHAR})
        EventRegisterHandler(id, OnKey, 0);
    for (unsigned id : {EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_MOUSE_MOVE})
        EventRegisterHandler(id, OnMouse, 0);
    EventRegisterHandler(EVENT_RENDER, OnRender, 0);
    EventRegisterHandler(EVENT_CLOSE, OnClose, 0);
}

class FramePlayback : public testing::Test {
protected:
    void SetUp() override {
        W9xInstall();
        // The tests step their contexts themselves; TearDown hands scheduling back for the tests
        // that follow.
        EventTestSetManualScheduler(true);
        EventTestReset();
        g_log.clear();
        m_path = L"qm_frame_playback.rec";  // in the working folder
        // A run that was cut short may have left its file behind.
        _wremove(m_path.c_str());
    }
    void TearDown() override {
        _wremove(m_path.c_str());
        EventTestReset();
        EventTestSetManualScheduler(false);
    }
    // Steps the context until it ends; false when it outlived the limit.
    bool RunToEnd(EventContext* context, unsigned limit) {
        // The limit turns a context that never ends into a failed test instead of a hang.
        for (unsigned step = 0; step < limit; ++step) {
            // Time moves 16 units from the context's own clock at each step, so the steps do not
            // depend on how fast the machine is.
            bool alive = EventContextRun(context, context->curTime + 16) != 0;
            // Cleared before the result is looked at, so the last run also leaves no property
            // context set.
            PropContextSet(nullptr);
            if (!alive)
                return true;
        }
        return false;
    }
    static void Key(EventContext* context, unsigned id, unsigned key) {
        EventKeyData data = {key, 0, 0};
        context->queue.Push(id, sizeof(data), &data);
    }
    // The position is already a fraction of the screen, from 0 to 1, and goes into the event
    // unchanged.
    static void Mouse(EventContext* context, unsigned id, unsigned button, float x, float y, unsigned buttons) {
        EventMouseData data = {button, 0, x, y, buttons, 0};
        context->queue.Push(id, sizeof(data), &data);
    }

    std::wstring m_path;
};

}  // namespace

TEST_F(FramePlayback, RecordedInputReachesTheSameFramesInTheSameRenders) {
    EventContextParams params = {};
    params.flags = EVENT_CONTEXT_INTERACTIVE;
    params.startHandler = Start;
    params.recordFile = m_path.c_str();
    EventContext* live = EventContextInit(params);
    ASSERT_NE(live, nullptr);
    auto step = [&] {
        ASSERT_NE(EventContextRun(live, live->curTime + 16), 0u);
        PropContextSet(nullptr);
    };
    step();  // starts
    // Everything pushed before a step is handled in that step, so the grouping below decides which
    // render number each message gets.
    Mouse(live, EVENT_MOUSE_MOVE, EVENT_MOUSE_MOTION, 0.25f, 0.5f, 0);
    Key(live, EVENT_KEY_DOWN, 60);
    Key(live, EVENT_CHAR, 'a');
    step();
    Key(live, EVENT_KEY_UP, 60);
    Key(live, EVENT_KEY_DOWN, 40);  // the right frame's registration
    Key(live, EVENT_KEY_UP, 40);
    Mouse(live, EVENT_MOUSE_MOVE, EVENT_MOUSE_MOTION, 0.75f, 0.5f, 0);
    step();
    // The button goes down over the right frame and comes up over the left one, so the log also
    // covers a drag that leaves the frame it began in.
    Mouse(live, EVENT_MOUSE_DOWN, 0, 0.75f, 0.5f, 1);
    Mouse(live, EVENT_MOUSE_MOVE, EVENT_MOUSE_MOTION, 0.25f, 0.25f, 1);
    step();
    Mouse(live, EVENT_MOUSE_UP, 0, 0.25f, 0.25f, 0);
    step();
    live->queue.Push(EVENT_CLOSE, 0, nullptr);
    ASSERT_TRUE(RunToEnd(live, 4));
    std::vector<std::string> recorded;
    // The swap keeps the live log and leaves g_log empty for the playback to fill.
    recorded.swap(g_log);
    // Two empty logs would be equal too, so the live run has to have logged enough first.
    EXPECT_GE(recorded.size(), 12u);
    EventTestReset();  // the interactive context's end quit the system

    // No input is pushed from here on: the same start handler runs, and the events come from the
    // file.
    EventContext* playback = EventContextCreatePlayback(Start, m_path.c_str());
    ASSERT_NE(playback, nullptr);
    ASSERT_TRUE(RunToEnd(playback, 50));
    EXPECT_EQ(g_log, recorded);
}
