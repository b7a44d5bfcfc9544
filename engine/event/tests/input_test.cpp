// Input records into events, record by record.
#include <cmath>
#include <cstring>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/osinput.h"
#include "engine/event/tests/evttest.h"

namespace {

// A queued event in two forms: words holds the whole 32-bit words of the payload, bytes all of it.
// A payload of 38 bytes gives 9 words, and its last 2 bytes show only in bytes.
struct Event {
    unsigned id;
    std::vector<uint32_t> words;
    std::string bytes;
};

// Feeds made-up OS records to the translator and reads back the events it queued, with no context
// step in between. The translator keeps state from one record to the next (held keys and buttons,
// modifiers, client size, last position), so the order of the Feed calls matters within a test.
class EventInput : public EventManual {
protected:
    void SetUp() override {
        EventManual::SetUp();
        // Positions are divided by the client size, so one must be known before any mouse record.
        // X and Y below assume 400 by 200; the resulting size event is taken out so that tests
        // begin with an empty queue.
        Feed(OS_MSG_SIZE, 400, 200);
        Take();
    }

    // The record lives on the stack for this call only. A block passed as data stays the caller's
    // to free.
    void Feed(unsigned kind, int x = 0, int y = 0, unsigned value = 0, unsigned flags = 0, void* data = nullptr) {
        OsMsg record = {kind, x, y, value, flags, data};
        EventOsTranslate(&record, m_target);
    }
    std::vector<Event> Take() {
        std::vector<Event> out;
        CEventQueueReader reader(m_target);
        unsigned id;
        unsigned bytes;
        bool source;
        // Next returns null only at the end; an event without payload still gives a pointer, and
        // the tests count on seeing it.
        while (const void* data = reader.Next(&id, &bytes, &source)) {
            Event event = {id, std::vector<uint32_t>(bytes / 4), std::string((const char*)data, bytes)};
            memcpy(event.words.data(), data, bytes / 4 * 4);
            out.push_back(event);
        }
        return out;
    }
    static float F(uint32_t word) {
        float value;
        memcpy(&value, &word, 4);
        return value;
    }
    // Floats are compared by their bits, as the words that the payload holds.
    static uint32_t W(float value) {
        uint32_t word;
        memcpy(&word, &value, 4);
        return word;
    }
    static float X(int pixel) { return pixel / 400.0f; }
    // The vertical axis points up and counts from the bottom row: pixel 199 gives 0, pixel 50
    // gives 1 - 51 / 200 = 0.745, and pixel 0 gives 0.995, not 1.
    static float Y(int pixel) { return 1.0f - (pixel + 1) / 200.0f; }

    CEventQueue m_queue;
    // Where Feed writes and Take reads. A test may point it at a context's queue to have its input
    // delivered there.
    CEventQueue* m_target = &m_queue;
};

TEST_F(EventInput, RecordsWithoutStateBecomeTheirEvents) {
    struct Case {
        unsigned kind;
        int x;
        int y;
        unsigned value;
        unsigned flags;
        unsigned id;
        std::vector<uint32_t> words;
    };
    // An id of ~0u means that the record yields no event. The activation value 5 comes out as 1,
    // so handlers see only 0 or 1.
    const Case cases[] = {
        {OS_MSG_CHAR, 0, 0, 0xE9, OS_MSG_FLAG_REPEAT, EVENT_CHAR, {0xE9, 0x4000, 0}},
        {OS_MSG_IME_CHAR, 0, 0, 0xAC00, 0, EVENT_IME_CHAR, {0xAC00, 0, 0}},
        {OS_MSG_DEVICE_CHANGE, 0, 0, 1, 0, ~0u, {}},
        {OS_MSG_APP0, 0, 0, 0, 0, EVENT_DEVICE_ERROR, {}},
        {OS_MSG_APP1, 0, 0, 0, 0, EVENT_APP_MSG2, {}},
        {OS_MSG_IME_CAND_CLOSE, 0, 0, 0, 0, EVENT_IME_CANDIDATE_CLOSE, {}},
        {OS_MSG_IME_STATUS, 1, 0, 0x19, 3, EVENT_IME_STATE, {1, 0x19, 3}},
        {OS_MSG_IME_READING_CLOSE, 0, 0, 0, 0, EVENT_IME_READING_CLOSE, {}},
        {OS_MSG_IME_SELECTION, 4, 0, 2, 6, EVENT_IME_SELECTION, {4, 2, 6}},
        {OS_MSG_FOCUS_LOST, 0, 0, 0, 0, EVENT_FOCUS_LOST, {}},
        {OS_MSG_MOUSE_LEAVE, 0, 0, 0, 0, EVENT_MOUSE_LEAVE, {}},
        {OS_MSG_WINDOW_MOVE, -30, 40, 0, 0, EVENT_WINDOW_MOVE, {(uint32_t)-30, 40}},
        {OS_MSG_ACTIVATE_APP, 0, 0, 5, 0, EVENT_APP_ACTIVE, {1}},
        {OS_MSG_ACTIVATE_APP, 0, 0, 0, 0, EVENT_APP_ACTIVE, {0}},
        {OS_MSG_ACTIVATE, 0, 0, 1, 0, ~0u, {}},
        {OS_MSG_FOCUS_GAINED, 0, 0, 0, 0, EVENT_FOCUS_GAINED, {}},
        {OS_MSG_SIZE, 640, 480, 0, 0, EVENT_WINDOW_SIZE, {640, 480}},
        {OS_MSG_TIMER, 0, 0, 0, 0, ~0u, {}},
        {28, 0, 0, 0, 0, ~0u, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Feed(c.kind, c.x, c.y, c.value, c.flags);
        std::vector<Event> events = Take();
        if (c.id == ~0u) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, c.id);
        EXPECT_EQ(events[0].words, c.words);
    }
    // The input-method status record set these during translation, with nothing delivered: its
    // flags became the first value and its value the second.
    EXPECT_EQ(EventGetInputValue1(), 3u);
    EXPECT_EQ(EventGetInputValue2(), 0x19u);
    // The setter takes the two in the opposite order, the second value first.
    EventSetInputValues(7, 8);
    EXPECT_EQ(EventGetInputValue1(), 8u);
    EXPECT_EQ(EventGetInputValue2(), 7u);
}

// Shift counts 4, Control 2 and Alt 1. A modifier is updated before its own event is made, so
// pressing Shift reports 4 and releasing it with Control held reports 2. The press of 'A' marked
// as a repeat still counts as held, or its release would be dropped like that of 'B'.
TEST_F(EventInput, KeysCarryTheModifiersAfterTheChange) {
    Feed(OS_MSG_KEY_DOWN, 0, 0, OS_KEY_SHIFT);
    Feed(OS_MSG_KEY_DOWN, 0, 0, OS_KEY_CONTROL);
    Feed(OS_MSG_KEY_DOWN, 0, 0, 'A', OS_MSG_FLAG_REPEAT);
    Feed(OS_MSG_CHAR, 0, 0, 'a');
    Feed(OS_MSG_KEY_UP, 0, 0, OS_KEY_SHIFT);
    Feed(OS_MSG_KEY_UP, 0, 0, 'B');  // not down: nothing
    Feed(OS_MSG_KEY_UP, 0, 0, 'A');
    Feed(OS_MSG_KEY_DOWN, 0, 0, OS_KEY_ALT);
    std::vector<Event> events = Take();
    ASSERT_EQ(events.size(), 7u);
    const std::vector<uint32_t> expected[] = {
        {OS_KEY_SHIFT, 0, 4}, {OS_KEY_CONTROL, 0, 6}, {'A', 0x4000, 6}, {'a', 0, 6},
        {OS_KEY_SHIFT, 0, 2}, {'A', 0, 2},            {OS_KEY_ALT, 0, 3},
    };
    const unsigned ids[] = {EVENT_KEY_DOWN, EVENT_KEY_DOWN, EVENT_KEY_DOWN, EVENT_CHAR,
                            EVENT_KEY_UP,   EVENT_KEY_UP,   EVENT_KEY_DOWN};
    for (unsigned i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].id, ids[i]);
        EXPECT_EQ(events[i].words, expected[i]);
    }
}

// Windows reports only the release of this key. A release without a press is normally dropped, so
// the translator puts a press in front of it.
TEST_F(EventInput, PrintScreenReleaseMakesItsOwnPress) {
    Feed(OS_MSG_KEY_UP, 0, 0, OS_KEY_PRINT_SCREEN);
    std::vector<Event> events = Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, (unsigned)EVENT_KEY_DOWN);
    EXPECT_EQ(events[0].words, (std::vector<uint32_t>{OS_KEY_PRINT_SCREEN, 0, 0}));
    EXPECT_EQ(events[1].id, (unsigned)EVENT_KEY_UP);
    EXPECT_EQ(events[1].words, (std::vector<uint32_t>{OS_KEY_PRINT_SCREEN, 0, 0}));
}

TEST_F(EventInput, DeactivationReleasesEveryHeldKeyWithoutModifiers) {
    Feed(OS_MSG_KEY_DOWN, 0, 0, 'Z');
    Feed(OS_MSG_KEY_DOWN, 0, 0, OS_KEY_SHIFT);
    Feed(OS_MSG_KEY_DOWN, 0, 0, OS_KEY_UNKNOWN);
    Take();
    Feed(OS_MSG_ACTIVATE, 0, 0, 0);
    Feed(OS_MSG_CHAR, 0, 0, 'q');
    std::vector<Event> events = Take();
    ASSERT_EQ(events.size(), 4u);
    // Shift comes out before 'Z' although it was pressed later, so the releases do not follow the
    // order of the presses. It reports no modifiers either: they are cleared before the first
    // release, and the 'q' typed afterwards has none.
    EXPECT_EQ(events[0].words, (std::vector<uint32_t>{OS_KEY_SHIFT, 0, 0}));
    EXPECT_EQ(events[1].words, (std::vector<uint32_t>{'Z', 0, 0}));
    EXPECT_EQ(events[2].words, (std::vector<uint32_t>{OS_KEY_UNKNOWN, 0, 0}));
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(events[i].id, (unsigned)EVENT_KEY_UP);
    EXPECT_EQ(events[3].words, (std::vector<uint32_t>{'q', 0, 0}));
    // Nothing is held any more.
    Feed(OS_MSG_KEY_UP, 0, 0, 'Z');
    EXPECT_TRUE(Take().empty());
}

// Of the eight records three change nothing, which leaves five events, the Control press being the
// second. The last two words are the held buttons and the modifiers: button 2 gives 1 << 2 = 4,
// and Control gives 2.
TEST_F(EventInput, MouseEventsCarryNormalisedPositionsAndButtons) {
    Feed(OS_MSG_MOUSE_MOVE, 100, 50);
    Feed(OS_MSG_MOUSE_MOVE, 100, 50);  // the same pixel: nothing
    Feed(OS_MSG_KEY_DOWN, 0, 0, OS_KEY_CONTROL);
    Feed(OS_MSG_BUTTON_DOWN, 120, 60, 2, 1);
    Feed(OS_MSG_BUTTON_DOWN, 120, 60, 2);  // already down: nothing
    Feed(OS_MSG_WHEEL, 10, 199, (unsigned)-120);
    Feed(OS_MSG_BUTTON_UP, 0, 0, 2);
    Feed(OS_MSG_BUTTON_UP, 0, 0, 1);  // not down: nothing
    std::vector<Event> events = Take();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].id, (unsigned)EVENT_MOUSE_MOVE);
    EXPECT_EQ(events[0].words, (std::vector<uint32_t>{5, 0, W(X(100)), W(Y(50)), 0, 0}));
    EXPECT_EQ(events[2].id, (unsigned)EVENT_MOUSE_DOWN);
    EXPECT_EQ(events[2].words, (std::vector<uint32_t>{2, 1, W(X(120)), W(Y(60)), 4, 2}));
    EXPECT_EQ(events[3].id, (unsigned)EVENT_MOUSE_WHEEL);
    // The wheel distance keeps its sign as a two's complement word, and row 199 is the bottom one,
    // hence the height 0.
    EXPECT_EQ(events[3].words, (std::vector<uint32_t>{(uint32_t)-120, 0, W(X(10)), W(0.0f), 4, 2}));
    EXPECT_EQ(events[4].id, (unsigned)EVENT_MOUSE_UP);
    // The mask is taken after the change: the released button is no longer in it.
    EXPECT_EQ(events[4].words, (std::vector<uint32_t>{2, 0, W(X(0)), W(Y(0)), 0, 2}));
}

TEST_F(EventInput, LostCaptureReleasesTheButtonsLowestFirst) {
    Feed(OS_MSG_BUTTON_DOWN, 8, 8, 4);
    Feed(OS_MSG_BUTTON_DOWN, 8, 8, 0);
    Take();
    Feed(OS_MSG_CAPTURE_LOST);
    std::vector<Event> events = Take();
    ASSERT_EQ(events.size(), 2u);
    // The capture record has no position, so the releases use the last one seen, 8, 8. Both masks
    // are 0, even in the first release while that of button 4 is still to come.
    EXPECT_EQ(events[0].words, (std::vector<uint32_t>{0, 0, W(X(8)), W(Y(8)), 0, 0}));
    EXPECT_EQ(events[1].words, (std::vector<uint32_t>{4, 0, W(X(8)), W(Y(8)), 0, 0}));
    // The real release may still arrive later and must not produce a second event.
    Feed(OS_MSG_BUTTON_UP, 8, 8, 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventInput, ZeroClientSizeGivesZeroPositions) {
    Feed(OS_MSG_MOUSE_MOVE, 50, 50);
    Feed(OS_MSG_SIZE, 0, 0);
    // A different pixel from the first move, since a repeated position would yield no event. With
    // no size to divide by, both coordinates are 0.
    Feed(OS_MSG_MOUSE_MOVE, 60, 60);
    std::vector<Event> events = Take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].words, (std::vector<uint32_t>{5, 0, 0, 0, 0, 0}));
}

// An input-method block as the OS layer hands it over.
void* Block(std::vector<uint32_t> header, const std::string& tail, unsigned extra = 0) {
    // The allocation ends right after the tail, so a length in the header that claims more reaches
    // past the block.
    unsigned bytes = (unsigned)(header.size() * 4 + tail.size() + extra);
    uint8_t* block = (uint8_t*)ALLOCZERO(bytes);
    memcpy(block, header.data(), header.size() * 4);
    memcpy(block + header.size() * 4, tail.data(), tail.size());
    return block;
}

// The last header word of the candidate and reading blocks is the length of the tail: 6 for
// "abcdef", 3 for "xyz". The composition block has two lengths, 2 and 3, for its 5 bytes. The
// block that claims 100 bytes but holds 5 yields no event, and neither does a null one, so six
// records make four events.
TEST_F(EventInput, InputMethodBlocksAreCopiedWithinTheirSize) {
    void* candidates = Block({1, 2, 3, 4, 5, 6, 7, 6}, "abcdef");
    void* reading = Block({1, 0, 2, 3}, "xyz");
    void* composition = Block({1, 2, 3, 4, 5, 6, 2, 3}, "12345");
    void* liar = Block({1, 2, 3, 4, 5, 6, 7, 100}, "short");
    Feed(OS_MSG_IME_CAND_OPEN, 0, 0, 0, 0, candidates);
    // The same block is fed twice, which works because translation only copies from it; the test
    // frees each block once at the end.
    Feed(OS_MSG_IME_CAND_CHANGE, 0, 0, 0, 0, candidates);
    Feed(OS_MSG_IME_READING, 0, 0, 0, 0, reading);
    Feed(OS_MSG_IME_COMPOSITION, 0, 0, 0, 0, composition);
    Feed(OS_MSG_IME_CAND_OPEN, 0, 0, 0, 0, liar);
    Feed(OS_MSG_IME_READING, 0, 0, 0, 0, nullptr);
    std::vector<Event> events = Take();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].id, (unsigned)EVENT_IME_CANDIDATE_OPEN);
    EXPECT_EQ(events[0].bytes.size(), 32u + 6u);
    EXPECT_EQ(events[0].bytes.substr(32), "abcdef");
    EXPECT_EQ(events[1].id, (unsigned)EVENT_IME_CANDIDATE_CHANGE);
    EXPECT_EQ(events[2].id, (unsigned)EVENT_IME_READING);
    EXPECT_EQ(events[2].bytes.substr(16), "xyz");
    EXPECT_EQ(events[3].id, (unsigned)EVENT_IME_COMPOSITION);
    ASSERT_EQ(events[3].bytes.size(), 36u + 5u);
    // The event has one word more than the block's header, 36 bytes instead of 32: the sum of the
    // two lengths, 2 + 3.
    EXPECT_EQ(events[3].words[8], 5u);
    EXPECT_EQ(events[3].bytes.substr(36), "12345");
    for (void* block : {candidates, reading, composition, liar})
        FREE(block);
}

TEST_F(EventInput, DeliveredEventsSetTheQueriedState) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    Feed(OS_MSG_KEY_DOWN, 0, 0, 'K');
    Feed(OS_MSG_BUTTON_DOWN, 40, 20, 1);
    // The size event from SetUp was taken out undelivered, so the window size query needs one that
    // is dispatched.
    Feed(OS_MSG_SIZE, 400, 200);
    // Nothing is delivered yet: the queries answer from the handlers' point of view.
    EXPECT_FALSE(EventIsKeyDown('K'));
    EXPECT_FALSE(EventIsButtonDown(1));
    // Dispatching alone updates the queried state; no handler is registered for these events.
    In(context, [&] {
        CEventQueueReader reader(&m_queue);
        unsigned id;
        unsigned bytes;
        bool source;
        while (const void* data = reader.Next(&id, &bytes, &source))
            EventDispatch(context, id, bytes, data, false, source);
    });
    EXPECT_TRUE(EventIsKeyDown('K'));
    EXPECT_FALSE(EventIsKeyDown('L'));
    EXPECT_TRUE(EventIsButtonDown(1));
    EXPECT_FALSE(EventIsButtonDown(0));
    EXPECT_EQ(EventGetWindowSize().width, 400u);
    EXPECT_EQ(EventGetWindowSize().height, 200u);
}

void KeepMouse(const EventHdr* hdr, const void* data) {
    Keep(hdr, data);
}

// Follows two captured buttons through press, movement and release. Capturing takes effect for a
// button whose press was delivered, so the presses are delivered first and the captures made
// between two deliveries. The relative mode ends with the release of the last captured button, not
// of the first.
TEST_F(EventInput, RelativeModeLastsWhileAnyCapturedButtonIsHeld) {
    EventContext* context = Create();
    ASSERT_TRUE(Started(context));
    // Translated input and the cursor events of a capture must arrive in one order, so Feed writes
    // to the queue that the context delivers from.
    m_target = &context->queue;
    auto deliver = [&] {
        g_seen.clear();
        In(context, [&] { EventDispatchQueue(context, false); });
        std::vector<Event> out;
        for (const SeenEvent& seen : g_seen) {
            Event event = {seen.id, std::vector<uint32_t>(seen.data.size() / 4), seen.data};
            memcpy(event.words.data(), seen.data.data(), seen.data.size() / 4 * 4);
            out.push_back(event);
        }
        return out;
    };
    In(context, [] {
        for (unsigned id : {EVENT_CURSOR, EVENT_MOUSE_RELATIVE, EVENT_MOUSE_DOWN, EVENT_MOUSE_MOVE, EVENT_MOUSE_UP})
            EventRegisterHandler(id, KeepMouse, 0);
    });
    Feed(OS_MSG_BUTTON_DOWN, 40, 40, 0);
    Feed(OS_MSG_BUTTON_DOWN, 40, 40, 2);
    EXPECT_EQ(deliver().size(), 2u);
    In(context, [] {
        EventCaptureMouse(0);
        EventCaptureMouse(2);
        EventCaptureMouse(1);  // not held: nothing
    });
    Feed(OS_MSG_MOUSE_MOVE, 40, -20);
    Feed(OS_MSG_BUTTON_DOWN, 0, 0, 1);
    Feed(OS_MSG_BUTTON_UP, 0, 0, 0);
    Feed(OS_MSG_MOUSE_MOVE, 4, 2);
    std::vector<Event> events = deliver();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].id, (unsigned)EVENT_CURSOR);
    // One cursor event with 0 for each capture that took effect; the capture of button 1 was
    // refused, so there are two.
    EXPECT_EQ(events[0].words, std::vector<uint32_t>{0});
    EXPECT_EQ(events[1].words, std::vector<uint32_t>{0});
    EXPECT_EQ(events[2].id, (unsigned)EVENT_MOUSE_RELATIVE);
    // In the relative mode the record holds a distance: 40 / 400 across and 20 / 200 up, the sign
    // of -20 being turned. The mask 5 is buttons 0 and 2.
    EXPECT_EQ(events[2].words, (std::vector<uint32_t>{5, 0, W(0.1f), W(0.1f), 5, 0}));
    // A press in the relative mode has no position across.
    EXPECT_EQ(events[3].id, (unsigned)EVENT_MOUSE_DOWN);
    EXPECT_TRUE(std::isinf(F(events[3].words[2])));
    EXPECT_EQ(events[3].words[4], 7u);
    // Releasing one captured button ends its hold; the other keeps the mode.
    EXPECT_EQ(events[4].id, (unsigned)EVENT_CURSOR);
    EXPECT_EQ(events[4].words, std::vector<uint32_t>{1});
    EXPECT_EQ(events[5].id, (unsigned)EVENT_MOUSE_UP);
    // Buttons 1 and 2 remain, 2 + 4.
    EXPECT_EQ(events[5].words[4], 6u);
    EXPECT_EQ(events[6].id, (unsigned)EVENT_MOUSE_RELATIVE);

    Feed(OS_MSG_BUTTON_UP, 0, 0, 2);
    Feed(OS_MSG_MOUSE_MOVE, 80, 40);
    events = deliver();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, (unsigned)EVENT_CURSOR);
    EXPECT_EQ(events[0].words, std::vector<uint32_t>{1});
    EXPECT_EQ(events[1].id, (unsigned)EVENT_MOUSE_UP);
    EXPECT_EQ(events[2].id, (unsigned)EVENT_MOUSE_MOVE);
    // Button 1 is still held, hence the mask 2, but it was never captured and so does not keep the
    // relative mode: the position is absolute again.
    EXPECT_EQ(events[2].words, (std::vector<uint32_t>{5, 0, W(X(80)), W(Y(40)), 2, 0}));
    // Releases the last held button and delivers that too, so the test ends with no button down
    // and an empty queue.
    Feed(OS_MSG_BUTTON_UP, 0, 0, 1);
    deliver();
}

}  // namespace
