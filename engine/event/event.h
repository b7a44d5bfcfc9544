// Event contexts: every game context runs as a stream of events. A worker's
// idle procedure schedules the contexts by due time and steps the interactive
// one once per frame period; a step delivers the operating system's input,
// the tick, the events other threads posted, the due timers and the render
// to the handlers registered for each event id, highest priority first.
//
// Handlers, timers and the input state belong to the thread that steps the
// context; only the posting operations may be called from any thread.
#pragma once

#include <cstdint>

struct EventContext;

// Event ids. Ids below EVENTS have handler lists; 40 and 41 exist only in queues.
enum : unsigned {
    EVENT_APP_ACTIVE = 0,             // u32 active
    EVENT_TICK = 1,                   // u32 elapsed ms (0..600000)
    EVENT_RENDER = 2,                 // u32 elapsed ms; out = EventRenderOut
    EVENT_CHAR = 3,                   // EventKeyData (character in key)
    EVENT_START = 4,                  // EventStartData, then the start data
    EVENT_CURSOR = 5,                 // u32 0 = relative mouse mode entered, 1 = left
    EVENT_CLOSE = 6,                  // none
    EVENT_RENDER_MISMATCH = 7,        // u32 replayed A, B, current A, B
    EVENT_DEVICE_ERROR = 8,           // none
    EVENT_APP_MSG2 = 9,               // none
    EVENT_IME_CANDIDATE_OPEN = 15,    // 8 words of list header (the 8th = n), n bytes
    EVENT_IME_CANDIDATE_CLOSE = 16,   // none
    EVENT_IME_CANDIDATE_CHANGE = 17,  // as EVENT_IME_CANDIDATE_OPEN
    EVENT_IME_CHAR = 18,              // EventKeyData (character in key)
    EVENT_IME_STATE = 19,             // u32 first value, u32 open/conversion word, u32 input-method kind
    EVENT_IME_READING = 20,           // 4 words of header (the 4th = n), n bytes
    EVENT_IME_READING_CLOSE = 21,     // none
    EVENT_IME_SELECTION = 22,         // u32 caret, selection start, selection end
    EVENT_IME_COMPOSITION = 23,       // 8 words of header, u32 7th + 8th word, that many bytes
    EVENT_CREATE_PARAM = 24,          // u32 param
    EVENT_KEY_DOWN = 25,              // EventKeyData
    EVENT_KEY_UP = 26,                // EventKeyData
    EVENT_FOCUS_LOST = 27,            // none
    EVENT_MOUSE_RELATIVE = 28,        // EventMouseData: 5, 0, motion x / width, -motion y / height
    EVENT_MOUSE_DOWN = 29,            // EventMouseData
    EVENT_MOUSE_LEAVE = 30,           // none
    EVENT_MOUSE_MOVE = 31,            // EventMouseData: 5, 0, x, y
    EVENT_MOUSE_UP = 32,              // EventMouseData
    EVENT_MOUSE_WHEEL = 33,           // EventMouseData: delta in button
    EVENT_WINDOW_MOVE = 34,           // s32 x, y of the client area
    EVENT_POSTED = 35,                // EventPostedData, then its bytes
    EVENT_FOCUS_GAINED = 36,          // none
    EVENT_WINDOW_SIZE = 37,           // u32 client width, height
    EVENT_REPLAY_MARK = 38,           // none
    EVENT_TIMER = 39,                 // EventTimerData; each timer has its own handler
    EVENTS = 40,
    EVENT_MARKER = 40,                // u32 marker sequence number (queues only)
    EVENT_RENDER_RESULT = 41,         // u32 renderA, renderB (queues only)
};

// EventHdr flags.
const unsigned EVENT_HDR_REPLAYED = 0x1;  // from a playback stream or a parent context
const unsigned EVENT_HDR_SOURCE = 0x2;    // this machine's own input or clock

struct EventHdr {
    unsigned flags;
    unsigned id;
    unsigned bytes;
    unsigned* stop;  // a handler writes non-zero to keep the event from later handlers
    void* out;       // EventRenderOut for EVENT_RENDER, else null
};
#if !defined(_WIN64)
static_assert(sizeof(EventHdr) == 20);
#endif

using EventHandler = void (*)(const EventHdr* hdr, const void* data);

// What render handlers report back to the step.
struct EventRenderOut {
    unsigned renderA;
    unsigned renderB;
    unsigned waitMs;  // a context that is not interactive is due again after this
};

// Payloads. Every field is a 32-bit word; the start event's file time is split
// so that no payload needs more than the queue's 4-byte alignment.
struct EventStartData {
    uint32_t fileTimeLow;
    uint32_t fileTimeHigh;
    uint32_t startMs;
    uint32_t bytes;  // the start data that follows
};
static_assert(sizeof(EventStartData) == 16);

// Modifier bits.
const unsigned EVENT_MOD_ALT = 0x1;
const unsigned EVENT_MOD_CTRL = 0x2;
const unsigned EVENT_MOD_SHIFT = 0x4;

const unsigned EVENT_KEY_REPEAT = 0x4000;

struct EventKeyData {
    uint32_t key;  // engine key index, or the UTF-16 unit of a character event
    uint32_t repeat;
    uint32_t modifiers;
};
static_assert(sizeof(EventKeyData) == 12);

// Buttons 0 left, 1 middle, 2 right, 3 and 4 the extra buttons; masks have bit n for button n.
const unsigned BUTTONS = 5;
const unsigned KEYS = 117;
const unsigned EVENT_MOUSE_MOTION = 5;  // the button word of motion events

// Positions are normalised to the client area: x from the left edge, y = 1 at the top.
struct EventMouseData {
    uint32_t button;       // the wheel delta (signed) of EVENT_MOUSE_WHEEL
    uint32_t doubleClick;
    float x;
    float y;
    uint32_t buttons;
    uint32_t modifiers;
};
static_assert(sizeof(EventMouseData) == 24);

struct EventPostedData {
    uint32_t code;
    uint32_t source;  // 0 = local modules
    uint32_t bytes;   // the data that follows
};
static_assert(sizeof(EventPostedData) == 12);

struct EventTimerData {
    uint32_t param;
    float seconds;  // since the timer was set, on the context clock
};
static_assert(sizeof(EventTimerData) == 8);

// --- contexts

// Makes the interactive context of a new game on a thread that has no property
// context. The start handler receives EVENT_START with the start data. Null
// when the system is quitting already.
// A record file name records every delivered event into that file, written
// when the context ends.
EventContext* EventContextCreate(EventHandler startHandler, unsigned startBytes, const void* startData,
                                 const wchar_t recordFile[] = nullptr);
// Replays a record file: the same events in the same order, then the context
// closes. A file that is missing, damaged or from another build is fatal.
EventContext* EventContextCreatePlayback(EventHandler startHandler, const wchar_t recordFile[]);
// The context of the calling thread's property context; null when it has none.
EventContext* EventContextGetActive();
void EventContextSetParam(unsigned mapId);  // shown in crash reports
// Whether the active context replays a record file (events from its stream only).
bool EventContextIsPlayback();

// Frames per second of the interactive context; 0 = unlimited.
void EventSetRate(unsigned rate);
// Every context receives EVENT_CLOSE at its next step and ends; the last one
// ends the executive's run.
void EventQuit();
// Called once when the interactive context is destroyed.
void EventSetQuitCallback(void (*callback)());

// --- handlers (on the active context)

// Higher priorities run first, equal ones in registration order.
void EventRegisterHandler(unsigned id, EventHandler handler, int priority);
// Removes the first registration of the handler for the id.
void EventUnregisterHandler(unsigned id, EventHandler handler);

// --- posting (any thread)

// EVENT_POSTED with {code, source, bytes} and the data. 0 when the context is closing.
unsigned EventPost(EventContext* context, unsigned source, unsigned code, const void* data, unsigned bytes);
// EVENT_CLOSE to the active context; later posts to it fail.
void EventPostClose();
// EVENT_MARKER with the sequence number.
void EventPostMarker(EventContext* context, unsigned n);

// --- timers (on the active context)

// One-shot: the handler receives EVENT_TIMER at the first render whose context
// clock has passed the delay.
void EventTimerAdd(float seconds, EventHandler handler, unsigned param);
// Removes one timer with both handler and param.
void EventTimerRemove(EventHandler handler, unsigned param);

// --- input state as the delivered events left it (the stepping thread)

bool EventIsKeyDown(unsigned key);
bool EventIsButtonDown(unsigned button);
// The operating system's own state; answers only for Caps Lock (its toggle).
bool EventGetAsyncKeyState(unsigned key);
struct EventWindowSize {
    unsigned width;
    unsigned height;
};
EventWindowSize EventGetWindowSize();
unsigned EventGetInputValue1();  // the input-method kind
unsigned EventGetInputValue2();  // the open/conversion word
void EventSetInputValues(unsigned openWord, unsigned kind);
// Relative mouse mode while the held button stays down: the cursor hides and
// motion arrives as EVENT_MOUSE_RELATIVE.
void EventCaptureMouse(unsigned button);
