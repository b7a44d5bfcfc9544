// Operating-system input into events. The translation keeps its own view of
// keys, buttons and pointer (the input side); the delivery side is updated as
// the events reach their handlers, so that queries agree with what handlers saw.
#include <cstring>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"

namespace {

struct InputState {
    CBitArray keys;
    unsigned buttons = 0;
    unsigned modifiers = 0;
    unsigned captured = 0;  // buttons that hold the relative mouse mode
    float x = 0;
    float y = 0;
    int pixelX = 0;  // the last pointer position in client pixels
    int pixelY = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned imeOpen = 0;
    unsigned imeKind = 0;
};

struct DeliveredState {
    CBitArray keys;
    unsigned modifiers = 0;
    float x = 0;
    float y = 0;
    unsigned buttons = 0;
    EventWindowSize size = {};
};

InputState s_input;
DeliveredState s_delivered;

unsigned ModifierOf(unsigned key) {
    return key <= OS_KEY_SHIFT ? 1u << key : 0;
}

float NormalX(int x) {
    return s_input.width ? (float)x / (float)s_input.width : 0.0f;
}

float NormalY(int y) {
    return s_input.height ? 1.0f - (float)(y + 1) / (float)s_input.height : 0.0f;
}

void StorePosition(const OsMsg* record) {
    s_input.pixelX = record->x;
    s_input.pixelY = record->y;
    s_input.x = NormalX(record->x);
    s_input.y = NormalY(record->y);
}

void PushWords(CEventQueue* queue, unsigned id, const uint32_t* words, unsigned count) {
    queue->Push(id, count * 4, words);
}

void PushKey(CEventQueue* queue, unsigned id, unsigned key, unsigned repeat, unsigned modifiers) {
    EventKeyData data = {key, repeat, modifiers};
    queue->Push(id, sizeof(data), &data);
}

void PushMouse(CEventQueue* queue, unsigned id, unsigned button, unsigned doubleClick, float x, float y,
               unsigned buttons) {
    EventMouseData data = {button, doubleClick, x, y, buttons, s_input.modifiers};
    queue->Push(id, sizeof(data), &data);
}

void PushCursor(CEventQueue* queue, unsigned left) {
    uint32_t word = left;
    PushWords(queue, EVENT_CURSOR, &word, 1);
}

// The relative mode ends with the last captured button.
void EndCapture(CEventQueue* queue, unsigned button) {
    s_input.captured &= ~(1u << button);
    if (!s_input.captured)
        OsInputShowCursor();
    PushCursor(queue, 1);
}

// An input-method block: a header of words, the last (or the sum of the last
// two) giving the bytes that follow. The block is the OS layer's heap block.
void PushBlock(CEventQueue* queue, unsigned id, const OsMsg* record, unsigned headerWords, bool sumLastTwo) {
    if (!record->data)
        return;
    const uint8_t* block = (const uint8_t*)record->data;
    unsigned headerBytes = headerWords * 4;
    size_t blockBytes = ExeHeapSize(block);
    uint32_t header[9];
    if (blockBytes < headerBytes) {
        LogPrintf(LOG_WARNING, "Input-method record %u: block of %u bytes", id, (unsigned)blockBytes);
        return;
    }
    memcpy(header, block, headerBytes);
    uint64_t bytes = header[headerWords - 1];
    if (sumLastTwo) {
        bytes += header[headerWords - 2];
        header[headerWords] = (uint32_t)bytes;
    }
    unsigned words = headerWords + (sumLastTwo ? 1 : 0);
    if (bytes > blockBytes - headerBytes || words * 4 + bytes > EVENT_RECORD_MAX_BYTES) {
        LogPrintf(LOG_WARNING, "Input-method record %u: %u bytes beyond its block", id, (unsigned)bytes);
        return;
    }
    queue->Push(id, words * 4, header, (unsigned)bytes, block + headerBytes);
}

void KeyDown(CEventQueue* queue, unsigned key, unsigned repeat) {
    s_input.keys.SetBit(key);
    s_input.modifiers |= ModifierOf(key);
    PushKey(queue, EVENT_KEY_DOWN, key, repeat, s_input.modifiers);
}

void KeyUp(CEventQueue* queue, unsigned key, unsigned repeat) {
    // The system reports only the release of Print Screen.
    if (key == OS_KEY_PRINT_SCREEN && !s_input.keys.BitTest(key))
        KeyDown(queue, key, 0);
    if (!s_input.keys.BitTest(key))
        return;
    s_input.keys.ClearBit(key);
    s_input.modifiers &= ~ModifierOf(key);
    PushKey(queue, EVENT_KEY_UP, key, repeat, s_input.modifiers);
}

void ButtonDown(CEventQueue* queue, const OsMsg* record) {
    unsigned button = record->value;
    unsigned bit = 1u << button;
    if (s_input.buttons & bit)
        return;
    float x;
    if (s_input.captured) {
        x = std::numeric_limits<float>::infinity();
    } else {
        StorePosition(record);
        x = s_input.x;
    }
    s_input.buttons |= bit;
    PushMouse(queue, EVENT_MOUSE_DOWN, button, record->flags ? 1 : 0, x, s_input.y, s_input.buttons);
}

void ButtonUp(CEventQueue* queue, const OsMsg* record) {
    unsigned button = record->value;
    unsigned bit = 1u << button;
    if (!(s_input.buttons & bit))
        return;
    if (s_input.captured & bit)
        EndCapture(queue, button);
    else
        StorePosition(record);
    s_input.buttons &= ~bit;
    PushMouse(queue, EVENT_MOUSE_UP, button, 0, s_input.x, s_input.y, s_input.buttons);
}

void MouseMove(CEventQueue* queue, const OsMsg* record) {
    if (s_input.captured) {
        float dx = s_input.width ? (float)record->x / (float)s_input.width : 0.0f;
        float dy = s_input.height ? -(float)record->y / (float)s_input.height : 0.0f;
        PushMouse(queue, EVENT_MOUSE_RELATIVE, EVENT_MOUSE_MOTION, 0, dx, dy, s_input.buttons);
        return;
    }
    float x = NormalX(record->x);
    float y = NormalY(record->y);
    s_input.pixelX = record->x;
    s_input.pixelY = record->y;
    if (x == s_input.x && y == s_input.y)
        return;
    s_input.x = x;
    s_input.y = y;
    PushMouse(queue, EVENT_MOUSE_MOVE, EVENT_MOUSE_MOTION, 0, x, y, s_input.buttons);
}

void CaptureLost(CEventQueue* queue) {
    if (s_input.captured) {
        s_input.captured = 0;
        OsInputShowCursor();
        PushCursor(queue, 1);
    }
    for (unsigned button = 0; button < BUTTONS; ++button) {
        if (s_input.buttons & (1u << button))
            PushMouse(queue, EVENT_MOUSE_UP, button, 0, s_input.x, s_input.y, 0);
    }
    s_input.buttons = 0;
}

void Deactivate(CEventQueue* queue) {
    for (unsigned key = 0; key < KEYS; ++key) {
        if (s_input.keys.BitTest(key))
            PushKey(queue, EVENT_KEY_UP, key, 0, 0);
    }
    s_input.keys.SetCount(0);
    s_input.modifiers = 0;
}

}  // namespace

void EventOsTranslate(const OsMsg* record, CEventQueue* queue) {
    ASSERT(record);
    ASSERT(queue);
    switch (record->kind) {
        case OS_MSG_CHAR:
        case OS_MSG_IME_CHAR:
            PushKey(queue, record->kind == OS_MSG_CHAR ? EVENT_CHAR : EVENT_IME_CHAR, record->value,
                    record->flags & EVENT_KEY_REPEAT, s_input.modifiers);
            break;
        case OS_MSG_APP0: queue->Push(EVENT_DEVICE_ERROR, 0, nullptr); break;
        case OS_MSG_APP1: queue->Push(EVENT_APP_MSG2, 0, nullptr); break;
        case OS_MSG_IME_CAND_OPEN: PushBlock(queue, EVENT_IME_CANDIDATE_OPEN, record, 8, false); break;
        case OS_MSG_IME_CAND_CHANGE: PushBlock(queue, EVENT_IME_CANDIDATE_CHANGE, record, 8, false); break;
        case OS_MSG_IME_CAND_CLOSE: queue->Push(EVENT_IME_CANDIDATE_CLOSE, 0, nullptr); break;
        case OS_MSG_IME_STATUS: {
            uint32_t words[3] = {(uint32_t)record->x, record->value, record->flags};
            s_input.imeOpen = record->value;
            s_input.imeKind = record->flags;
            PushWords(queue, EVENT_IME_STATE, words, 3);
            break;
        }
        case OS_MSG_IME_READING: PushBlock(queue, EVENT_IME_READING, record, 4, false); break;
        case OS_MSG_IME_READING_CLOSE: queue->Push(EVENT_IME_READING_CLOSE, 0, nullptr); break;
        case OS_MSG_IME_SELECTION: {
            uint32_t words[3] = {(uint32_t)record->x, record->value, record->flags};
            PushWords(queue, EVENT_IME_SELECTION, words, 3);
            break;
        }
        case OS_MSG_IME_COMPOSITION: PushBlock(queue, EVENT_IME_COMPOSITION, record, 8, true); break;
        case OS_MSG_KEY_DOWN:
            if (record->value < KEYS)
                KeyDown(queue, record->value, record->flags & EVENT_KEY_REPEAT);
            break;
        case OS_MSG_KEY_UP:
            if (record->value < KEYS)
                KeyUp(queue, record->value, record->flags & EVENT_KEY_REPEAT);
            break;
        case OS_MSG_FOCUS_LOST: queue->Push(EVENT_FOCUS_LOST, 0, nullptr); break;
        case OS_MSG_BUTTON_DOWN:
            if (record->value < BUTTONS)
                ButtonDown(queue, record);
            break;
        case OS_MSG_MOUSE_LEAVE: queue->Push(EVENT_MOUSE_LEAVE, 0, nullptr); break;
        case OS_MSG_MOUSE_MOVE: MouseMove(queue, record); break;
        case OS_MSG_BUTTON_UP:
            if (record->value < BUTTONS)
                ButtonUp(queue, record);
            break;
        case OS_MSG_CAPTURE_LOST: CaptureLost(queue); break;
        case OS_MSG_WHEEL:
            if (s_input.captured)
                break;
            StorePosition(record);
            PushMouse(queue, EVENT_MOUSE_WHEEL, record->value, 0, s_input.x, s_input.y, s_input.buttons);
            break;
        case OS_MSG_WINDOW_MOVE: {
            uint32_t words[2] = {(uint32_t)record->x, (uint32_t)record->y};
            PushWords(queue, EVENT_WINDOW_MOVE, words, 2);
            break;
        }
        case OS_MSG_ACTIVATE_APP: {
            uint32_t active = record->value != 0;
            PushWords(queue, EVENT_APP_ACTIVE, &active, 1);
            break;
        }
        case OS_MSG_ACTIVATE:
            if (!record->value)
                Deactivate(queue);
            break;
        case OS_MSG_FOCUS_GAINED: queue->Push(EVENT_FOCUS_GAINED, 0, nullptr); break;
        case OS_MSG_SIZE: {
            s_input.width = (unsigned)record->x;
            s_input.height = (unsigned)record->y;
            uint32_t words[2] = {s_input.width, s_input.height};
            PushWords(queue, EVENT_WINDOW_SIZE, words, 2);
            break;
        }
        default:  // device changes, timers
            break;
    }
}

void EventOsPump(CEventQueue* queue) {
    int quit = 0;
    while (OsPumpMessage(&quit) && !quit) {
    }
    OsMsg record;
    for (;;) {
        // Button records carry no position of their own: they take the last one.
        memset(&record, 0, sizeof(record));
        record.x = s_input.pixelX;
        record.y = s_input.pixelY;
        if (!OsInputGetRecord(&record))
            break;
        EventOsTranslate(&record, queue);
        if (record.data)
            FREE(record.data);
    }
    if (quit)
        queue->Push(EVENT_CLOSE, 0, nullptr);
}

void EventStateUpdate(unsigned id, const void* data) {
    switch (id) {
        case EVENT_KEY_DOWN:
        case EVENT_KEY_UP: {
            EventKeyData key;
            memcpy(&key, data, sizeof(key));
            if (key.key < KEYS) {
                if (id == EVENT_KEY_DOWN)
                    s_delivered.keys.SetBit(key.key);
                else
                    s_delivered.keys.ClearBit(key.key);
            }
            s_delivered.modifiers = key.modifiers;
            break;
        }
        case EVENT_MOUSE_DOWN:
        case EVENT_MOUSE_MOVE:
        case EVENT_MOUSE_UP:
        case EVENT_MOUSE_WHEEL: {
            EventMouseData mouse;
            memcpy(&mouse, data, sizeof(mouse));
            s_delivered.x = mouse.x;
            s_delivered.y = mouse.y;
            s_delivered.buttons = mouse.buttons;
            break;
        }
        case EVENT_WINDOW_SIZE:
            memcpy(&s_delivered.size, data, sizeof(s_delivered.size));
            break;
    }
}

bool EventIsKeyDown(unsigned key) {
    ASSERT(key < KEYS);
    return s_delivered.keys.BitTest(key);
}

bool EventIsButtonDown(unsigned button) {
    ASSERT(button < BUTTONS);
    return (s_delivered.buttons >> button) & 1;
}

bool EventGetAsyncKeyState(unsigned key) {
    ASSERT(key < KEYS);
    return OsInputIsCapsLockOn(key) != 0;
}

EventWindowSize EventGetWindowSize() {
    return s_delivered.size;
}

unsigned EventGetInputValue1() {
    return s_input.imeKind;
}

unsigned EventGetInputValue2() {
    return s_input.imeOpen;
}

void EventSetInputValues(unsigned openWord, unsigned kind) {
    s_input.imeOpen = openWord;
    s_input.imeKind = kind;
}

void EventCaptureMouse(unsigned button) {
    EventContext* context = EventContextGetActive();
    ASSERT(context);
    if (context->flags & EVENT_CONTEXT_PLAYBACK)
        return;
    ASSERT_TEXT(s_delivered.buttons, "s_asyncState.buttonState");
    if (button >= BUTTONS || !(s_input.buttons & (1u << button)))
        return;
    if (!OsInputHideCursor())
        return;
    s_input.captured |= 1u << button;
    PushCursor(&context->queue, 0);
}

void EventTestResetInput() {
    s_input = InputState();
    s_delivered = DeliveredState();
}
