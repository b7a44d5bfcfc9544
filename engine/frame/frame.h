// Frames: the windows of the engine's user interface. A frame is named by a
// small integer id and behaves through a stack of classes (frame procedures),
// the most derived on top. Frames form a tree under the root frame, carry
// state bits and timers, and are placed by anchored positions that one layout
// pass per render turns into rectangles.
//
// Coordinates are floats in root units with y growing upward: (0, 0) is the
// lower-left corner of the window; a rectangle's y0 is its lower edge.
//
// Everything here runs on the game thread only. Handlers may create and
// destroy frames at any time, so every operation that sends a message checks
// its frames again afterwards.
#pragma once

#include <cstdint>

#include "engine/gr/grdevice.h"
#include "engine/gr/grtexture.h"

using FrameId = unsigned;  // 0 = none, or the root where a parent is expected

struct FrameVec2 {
    float x;
    float y;
};

struct FrameRect {
    float x0;
    float y0;  // lower edge
    float x1;
    float y1;  // upper edge
};

// Where a frame sits in its parent: anchored edges and their offsets. With
// both anchors of a direction the offsets are distances from the parent's two
// edges; with one, the low anchor gives both edges from the parent's low edge
// and the high anchor both from its high edge; with neither the offsets count
// outward from the parent's centre.
const unsigned FRAME_ANCHOR_FORM = 0x1;  // placed by the form file
const unsigned FRAME_ANCHOR_LEFT = 0x2;
const unsigned FRAME_ANCHOR_BOTTOM = 0x4;
const unsigned FRAME_ANCHOR_RIGHT = 0x8;
const unsigned FRAME_ANCHOR_TOP = 0x10;

struct FramePosition {
    unsigned anchors;
    float x0;
    float y0;
    float x1;
    float y1;
};

// --- messages
// Ids below FRAME_MSG_EX belong to the frame system; controls and
// applications number theirs from it, game-wide broadcasts from bit 28.
enum : unsigned {
    FRAME_MSG_FILL = 1,
    FRAME_MSG_ACTIVATE = 2,
    FRAME_MSG_CHAR = 3,
    FRAME_MSG_CLASS_INFO = 4,
    FRAME_MSG_CLASS_INIT = 5,
    FRAME_MSG_CLASS_EXIT = 6,
    FRAME_MSG_CLOSE_QUERY = 7,
    FRAME_MSG_BUILD_CONTENT = 8,
    FRAME_MSG_CREATE = 9,
    FRAME_MSG_CREATED = 10,
    FRAME_MSG_DESTROY = 11,
    FRAME_MSG_ENABLE = 12,
    FRAME_MSG_GET_MARGINS = 19,
    FRAME_MSG_HIT_TEST_CONTENT = 20,
    FRAME_MSG_HIT_TEST = 21,
    FRAME_MSG_IME_CANDIDATE_OPEN = 22,
    FRAME_MSG_IME_CANDIDATE_CLOSE = 23,
    FRAME_MSG_IME_CANDIDATE_CHANGE = 24,
    FRAME_MSG_IME_STATE = 25,
    FRAME_MSG_IME_READING_CLOSE = 26,
    FRAME_MSG_IME_READING = 27,
    FRAME_MSG_IME_SELECTION = 28,
    FRAME_MSG_IME_COMPOSITION = 29,
    FRAME_MSG_KEY_DOWN = 30,
    FRAME_MSG_FOCUS = 31,
    FRAME_MSG_KEY_UP = 32,
    FRAME_MSG_OPACITY = 33,
    FRAME_MSG_MOUSE_DOWN = 34,
    FRAME_MSG_MOUSE_OVER = 35,
    FRAME_MSG_DRAG_END = 36,
    FRAME_MSG_DRAG_MOVE = 37,
    FRAME_MSG_DROP = 38,
    FRAME_MSG_DRAG_HOVER = 39,
    FRAME_MSG_DRAG_OVER = 40,
    FRAME_MSG_NONCLIENT = 41,
    FRAME_MSG_MOUSE_MOVE = 42,
    FRAME_MSG_MOUSE_DELTA = 43,
    FRAME_MSG_MOUSE_UP = 44,
    FRAME_MSG_MOUSE_WHEEL = 45,
    FRAME_MSG_CHILD_NOTIFY = 46,
    FRAME_MSG_NOTIFY = 47,
    FRAME_MSG_MOVED = 48,
    FRAME_MSG_VIEWPORT = 49,
    FRAME_MSG_SHOW = 50,
    FRAME_MSG_LAYOUT = 51,
    FRAME_MSG_MEASURE = 52,
    FRAME_MSG_TEXT_STYLE = 53,
    FRAME_MSG_TEXT_READY = 54,
    FRAME_MSG_TIMER = 55,
    FRAME_MSG_MOVE_BEGIN = 56,
    FRAME_MSG_MOVE_END = 57,
    FRAME_MSG_SIZE_BEGIN = 58,
    FRAME_MSG_SIZE_END = 59,
    // Broadcasts of the frame system.
    FRAME_MSG_PRE_RENDER = 60,
    FRAME_MSG_TICK = 61,
    FRAME_MSG_IME_KIND = 62,
    FRAME_MSG_KEY_REMAP = 63,
    FRAME_MSG_UI_SCALE = 64,
    FRAME_MSG_HOVER = 65,
    FRAME_MSG_EVENT = 66,
    FRAME_MSG_RENDER = 67,
    FRAME_MSG_POST_RENDER = 68,
    FRAME_MSG_SCREEN_SIZE = 69,
    FRAME_MSG_EX = 70,
    FRAME_MSG_UI_NOTIFY_FIRST = 0x10000000,
};

// Notification codes; FrameNotify takes codes from FRAME_NOTIFY_EX.
enum : unsigned {
    FRAME_NOTIFY_CLOSE_QUERY = 1,
    FRAME_NOTIFY_CREATED = 2,
    FRAME_NOTIFY_DESTROYING = 3,
    FRAME_NOTIFY_SIZE_CHANGED = 4,
    FRAME_NOTIFY_CLICK = 5,
    FRAME_NOTIFY_EX = 6,
};

// Style bits read by the frame system.
const unsigned FRAME_STYLE_HIDDEN = 0x1;     // starts hidden
const unsigned FRAME_STYLE_DISABLED = 0x2;   // starts disabled
const unsigned FRAME_STYLE_EPHEMERAL = 0x8;  // key 9 or a click outside destroys it
const unsigned FRAME_STYLE_MODAL = 0x10;
const unsigned FRAME_STYLE_POPUP = 0x20;        // top-level window
const unsigned FRAME_STYLE_CENTRED = 0x30;      // both bits: centred on the root
const unsigned FRAME_STYLE_NORMALISED = 0x40;   // normalised mouse positions; clips its children
const unsigned FRAME_STYLE_FILL = 0x80;         // fills its parent's client rectangle
const unsigned FRAME_STYLE_SIZE_NOTIFY = 0x100; // a size change lays the parent out again
const unsigned FRAME_STYLE_SIZE_PARENT = 0x200; // a size change is the parent's too
const unsigned FRAME_STYLE_OVERLAY = 0x400;

// State bits.
const unsigned FRAME_STATE_SCROLLED = 0x1;
const unsigned FRAME_STATE_CLIPPED = 0x2;
const unsigned FRAME_STATE_CREATED = 0x4;
const unsigned FRAME_STATE_DESTROYING = 0x8;
const unsigned FRAME_STATE_DISABLED = 0x10;
const unsigned FRAME_STATE_FOCUS = 0x20;
const unsigned FRAME_STATE_MOUSE_OVER = 0x40;
const unsigned FRAME_STATE_DRAG_HOVER = 0x80;
const unsigned FRAME_STATE_HIDDEN = 0x200;
const unsigned FRAME_STATE_CUSTOM_OPACITY = 0x400;
const unsigned FRAME_STATE_LAYOUT_VALID = 0x800;
const unsigned FRAME_STATE_NO_VIEWPORT_MSG = 0x1000;
const unsigned FRAME_STATE_LAYOUT_DIRTY = 0x2000;
const unsigned FRAME_STATE_HIDEABLE = 0x4000;
const unsigned FRAME_STATE_MOVING = 0x8000;
const unsigned FRAME_STATE_SIZING = 0x10000;
const unsigned FRAME_STATE_TRANSPARENT = 0x20000;
// A frame is drawn only when neither it nor an ancestor has one of these.
const unsigned FRAME_STATE_UNDRAWABLE = FRAME_STATE_CLIPPED | FRAME_STATE_HIDDEN | FRAME_STATE_TRANSPARENT;

// Class flags: the other bits are the class's own.
const unsigned CLASS_FLAG_DISPATCHABLE = 0x80000000;

struct FrameMsgHdr {
    FrameId frameId;
    unsigned msgId;
    uintptr_t* param;  // the receiving class's slot; null for messages 4, 5 and 6
    unsigned styles;
    unsigned flags;     // the receiving class's flags
    unsigned reserved;  // the receiving class's index
};

using FrameProc = int (*)(const FrameMsgHdr* hdr, void* p1, void* p2);

struct FrameClass {
    FrameProc proc;
    uintptr_t param;
    unsigned flags;
};

// --- payloads

struct FrameMsgClassInfo {
    FrameId parentId;
    unsigned* styles;  // the new frame's style word; a class may change it
    uintptr_t createParam;
    // Written by the procedure: the class below it.
    FrameProc baseProc;
    unsigned baseFlags;
    uintptr_t baseParam;  // preset to createParam
};

struct FrameMsgNotify {
    FrameId frameId;
    unsigned childId;
    unsigned notifyId;
    uintptr_t notifyParam;
    void* notifyData;
    unsigned handled;
};

struct FrameMsgFill {
    unsigned fill;
    unsigned fillParam;
    FrameRect rect;
    unsigned layer;
    void** model;
};

struct FrameMsgHitTest {
    float x;
    float y;
    float width;
    float height;
    unsigned* result;  // preset to 1 inside the rectangle
};

struct FrameMsgMoved {
    FrameVec2 position;  // relative to the parent's frame rectangle
    FrameVec2 size;
    FrameVec2 parentSize;
};

struct FrameMsgLayout {
    float clientWidth;
    float clientHeight;
    FrameRect client;  // relative to the frame rectangle's lower-left corner
};

struct FrameMsgMeasure {
    float innerWidth;
    float innerHeight;
    FrameVec2* result;  // starts at 0 x 0
};

struct FrameMsgTimer {
    unsigned code;
    float seconds;  // accumulated when the timer ran out
};

// Messages 3, 30 and 32.
struct FrameMsgKey {
    unsigned key;  // the key as delivered, or the character
    unsigned repeat;
    unsigned modifiers;
};

// Messages 34 and 42 to 45. Positions are in the frame's content
// coordinates, -1..1 over the content size for a style with 0x40; message 43
// carries the motion in root units.
struct FrameMsgMouse {
    unsigned button;  // the wheel delta for message 45
    unsigned doubleClick;
    float x;
    float y;
    unsigned inside;       // the frame is the one under the mouse
    unsigned buttonState;  // the frame's pressed buttons after the change
    unsigned modifiers;
};

// Messages 36 to 38 and 40.
struct FrameMsgDrag {
    float x;
    float y;
    unsigned code;
    void* data;
    union {
        int value;  // to the source
        int* word;  // to the target, which writes its answer
    } accepted;
    unsigned modifiers;
    unsigned doubleClick;
};

// Message 41: the non-client element pressed and the one under the mouse.
const unsigned FRAME_ELEMENT_CLIENT = 1;
const unsigned FRAME_ELEMENT_CLOSE = 2;
const unsigned FRAME_ELEMENT_TITLE = 12;  // 4 to 11: corners and edges, clockwise from the upper left
struct FrameMsgNonclient {
    unsigned flags;    // the mouse event's flags word
    unsigned changed;  // bit n: element n started or stopped being pressed or under the mouse
    unsigned clickElement;
    unsigned trackElement;
};

// Broadcast 65.
struct FrameMsgHover {
    FrameId newId;
    FrameId oldId;  // 0 when it is gone
};

#if !defined(_WIN64)
static_assert(sizeof(FrameMsgMouse) == 28);
static_assert(sizeof(FrameMsgDrag) == 28);
static_assert(sizeof(FrameMsgKey) == 12);
static_assert(sizeof(FrameMsgHdr) == 24);
static_assert(sizeof(FrameClass) == 12);
static_assert(sizeof(FramePosition) == 20);
static_assert(sizeof(FrameMsgClassInfo) == 24);
static_assert(sizeof(FrameMsgNotify) == 24);
static_assert(sizeof(FrameMsgMeasure) == 12);
#endif

// --- the frame system without a device: the root frame over a screen of
// width x height pixels. Destroying the root destroys every frame.
void FrameCoreStart(unsigned width, unsigned height);
void FrameCoreStop();
// Ids released since the last call become reusable; the tick runs it.
void FrameIdsRecycle();

// --- lifecycle
FrameId FrameCreate(FrameId parentId, unsigned style, unsigned childCode, FrameProc proc, uintptr_t createParam,
                    const wchar_t name[] = nullptr);
// Close with query: message 7, then notification 1; either may cancel.
void FrameClose(FrameId frameId);
// Without query; false when the id is no longer valid.
bool FrameDestroy(FrameId frameId);
void FrameDestroyChildren(FrameId frameId);
// The previous flag; a message 12 or 50 only when it changes.
bool FrameEnable(FrameId frameId, bool enable);
bool FrameShow(FrameId frameId, bool show);

// --- state
bool FrameIsValid(FrameId frameId);
void FrameValidate(FrameId frameId);
bool FrameIsDestroying(FrameId frameId);
bool FrameIsEnabled(FrameId frameId);
bool FrameIsEnabledInTree(FrameId frameId);
bool FrameHasFocus(FrameId frameId);
bool FrameIsMouseOver(FrameId frameId);
bool FrameIsShown(FrameId frameId);
bool FrameIsVisible(FrameId frameId);
unsigned FrameTestStyles(FrameId frameId, unsigned mask);
unsigned FrameTestState(FrameId frameId, unsigned mask);
void FrameSetStateFlag1000(FrameId frameId, bool flag);  // flag clears FRAME_STATE_NO_VIEWPORT_MSG
void FrameSetStateFlag4000(FrameId frameId, bool flag);  // flag sets FRAME_STATE_HIDEABLE
void FrameSetCustomOpacity(FrameId frameId, bool flag);
void FrameSetUserData(FrameId frameId, uintptr_t data);
uintptr_t FrameGetUserData(FrameId frameId);

// --- tree
FrameId FrameGetRootId();
FrameId FrameGetParent(FrameId frameId);
FrameId FrameGetChild(FrameId parentId, unsigned childCode);
FrameId FrameFindByName(FrameId parentId, const wchar_t name[]);
unsigned FrameGetChildCode(FrameId frameId);
// Relation codes: 0 first in depth order, 1 first child, 2 next in depth
// order, 3 last child, 4 previous in depth order, 5 next child, 6 previous
// child, 7 last in depth order.
FrameId FrameGetRelated(FrameId frameId, unsigned relation, FrameId siblingId);
// The same, and whether the result's depth layer differs from the sibling's.
FrameId FrameGetRelatedLayer(FrameId frameId, unsigned relation, FrameId siblingId, bool* layerChanged);
bool FrameIsAncestor(FrameId frameId, FrameId otherId);
void FrameSetDepthLayer(FrameId frameId, int layer);
// where 0: after the sibling (to the start without one); 1: before it (to the end).
void FrameReorder(FrameId frameId, unsigned where, FrameId siblingId);
void FrameActivate(FrameId frameId);
FrameId FrameGetActivePopup();

// --- classes and messages
unsigned FramePushClass(FrameId frameId, FrameProc proc, unsigned flags);
void FrameInsertClass(FrameId frameId, unsigned index, FrameProc proc, unsigned flags);
void FramePopClass(FrameId frameId, unsigned index);
bool FrameHasClass(FrameId frameId, FrameProc proc);
void FrameModifyClassFlags(FrameId frameId, FrameProc proc, unsigned setFlags, unsigned clearFlags);
int FrameCallBaseProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int FrameSendMsg(FrameId frameId, unsigned msgId, void* p1, void* p2);  // ids from FRAME_MSG_EX
// A query whose answer the frame writes into p2: the given default stands
// when nothing answers.
template <typename T>
T FrameAsk(FrameId frameId, unsigned msgId, T answer = T{}) {
    FrameSendMsg(frameId, msgId, nullptr, &answer);
    return answer;
}
int FrameNotify(FrameId childId, unsigned notifyId, uintptr_t notifyParam, void* notifyData);
void FrameBroadcast(unsigned msgId, void* data, unsigned bytes);
// The payload bytes FrameBroadcast was given for the broadcast being
// delivered (0 outside one): a receiver checks a record's length with it.
unsigned FrameGetBroadcastBytes();
void FrameRegisterBroadcast(FrameId frameId, unsigned msgId);
void FrameUnregisterBroadcast(FrameId frameId, unsigned msgId);
// The bottom class of every frame.
int FrameDefProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- keyboard: the focus, registrations for keys and the remap table

const unsigned FRAME_KEY_CANCEL = 9;  // ends a drag or the ephemeral frame first

// Registration flags.
const unsigned FRAME_KEY_PRECEDENCE = 0x1;     // beats one without it, before the focus
const unsigned FRAME_KEY_ALT = 0x2;            // required modifiers
const unsigned FRAME_KEY_ANY_MODIFIERS = 0x4;  // loses to an equal registration without it
const unsigned FRAME_KEY_CTRL = 0x8;
const unsigned FRAME_KEY_REPEATS = 0x10;     // auto-repeats reach it without the focus
const unsigned FRAME_KEY_SHIFT = 0x20;
const unsigned FRAME_KEY_REGISTERED = 0x40;  // every key registration; wins keys 32 to 43

// Returns the last focus message's result; 0 when nothing changed.
int FrameSetFocus(FrameId frameId);
FrameId FrameGetFocus();
void FrameRegisterKey(FrameId frameId, unsigned key, unsigned flags);
// Removes the registrations of the key with exactly these flags.
void FrameUnregisterKey(FrameId frameId, unsigned key, unsigned flags);
void FrameUnregisterAllKeys(FrameId frameId);
// The frame's one catch-all registration for characters.
void FrameCaptureKeys(FrameId frameId, unsigned flags);
void FrameReleaseKeys(FrameId frameId);
void FrameGetKeyRemapTable(unsigned count, unsigned table[]);
void FrameSetKeyRemapTable(unsigned count, const unsigned table[]);  // broadcasts message 63
// Enumerates the keys that map to engineKey; start with *enumIndex = 0.
bool FrameKeyToOsKey(unsigned engineKey, unsigned* enumIndex, unsigned* osKey);
bool FrameIsKeyDown(unsigned key);
bool FrameGetAsyncKeyState(unsigned key);

// --- mouse: the frame under the mouse, pressed buttons and drag and drop

// Mouse flags: the input a frame takes (a new frame has 0x11).
const unsigned FRAME_MOUSE_BUTTON0 = 0x1;
const unsigned FRAME_MOUSE_BUTTON1 = 0x2;
const unsigned FRAME_MOUSE_BUTTON2 = 0x4;
const unsigned FRAME_MOUSE_DROP = 0x8;
const unsigned FRAME_MOUSE_HOVER = 0x10;
const unsigned FRAME_MOUSE_WHEEL = 0x20;

// Drag flags.
const unsigned FRAME_DRAG_DROP_ON_PRESS = 0x1;  // else the release of the drag button drops

unsigned FrameSetMouseFlags(FrameId frameId, unsigned setFlags, unsigned clearFlags);
FrameId FrameGetMouseOver();
bool FrameIsButtonDown(unsigned button);
// bytes non-zero: the data is copied for the drag; else the pointer is kept.
void FrameDragStart(FrameId sourceFrameId, unsigned button, unsigned flags, unsigned code, void* data,
                    unsigned bytes);
void FrameDragCancel();
// The frame that follows the mouse during a drag, child code -2 of the root,
// its lower-left corner at the mouse less the grab offset; one at a time.
FrameId FrameDragBegin(unsigned style, FrameProc frameProc, uintptr_t param, FrameVec2 size, FrameVec2 grabOffset);
void FrameDragEnd();  // closes it
// The relative mouse mode while the held button stays down.
void FrameCaptureMouse(unsigned button);

// --- cursors: 32 x 32 images with a hot spot (pixels from the upper-left
// corner). The frame under the mouse shows its own, or system cursor 0 when it
// has none; with no frame under it the current system cursor shows. System
// cursor 0 is the pointer, 2 and 3 size edges, 4 and 5 corners.
const unsigned FRAME_CURSORS = 6;
// The device shows them; until then and after the stop every cursor call but
// the show count is an error.
void FrameCursorStart(HGrDevice device);
void FrameCursorStop();
// Each render: before the frames the device gets a changed cursor; after them
// the software cursor is drawn.
void FrameCursorUpdate();
void FrameCursorDraw();
void FrameShowCursor(bool show);  // counted: shown while the shows reach the hides
void FrameSetCursorArt(unsigned cursor, const wchar_t filename[], const unsigned hotSpot[2]);
void FrameSetCursor(FrameId frameId, unsigned cursor);  // a copy of a system cursor
// Shown at once, until the mouse moves onto another frame.
void FrameSetCursorFile(FrameId frameId, const wchar_t filename[], const unsigned hotSpot[2]);
// The image only; a frame without a cursor takes system cursor 0's hot spot.
void FrameSetCursorTexture(FrameId frameId, HGrTexture texture);
void FrameLoadCursor(FrameId frameId, const wchar_t filename[]);
void FrameClearCursor(FrameId frameId);

// --- the non-client texts, from coded text; empty until decoded
void FrameSetTitle(FrameId frameId, const wchar_t encodedTitle[]);
void FrameSetHotkey(FrameId frameId, const wchar_t encodedHotkey[]);
const wchar_t* FrameGetTitle(FrameId frameId);
const wchar_t* FrameGetHotkey(FrameId frameId);

// --- tooltips: a tip window shown while the mouse is over the frame

// Anchor and alignment flags of a tip.
const unsigned FRAME_TIP_BOTTOM = 0x1;
const unsigned FRAME_TIP_LEFT = 0x2;
const unsigned FRAME_TIP_RIGHT = 0x4;
const unsigned FRAME_TIP_TOP = 0x8;

// createBytes non-zero: the param is copied; else the pointer is passed on.
void FrameSetTip(FrameId frameId, unsigned style, FrameProc frameProc, const void* createParam,
                 unsigned createBytes);
// Which point of the owner (default top right) takes which point of the tip
// (default bottom left), and an offset.
void FrameUpdateTip(FrameId frameId, unsigned ownerAnchorFlags, unsigned tipAlignFlags, FrameVec2 offset);
void FrameClearTip(FrameId frameId);
bool FrameHasTip(FrameId frameId);
FrameId FrameGetTipWindow();

// --- timers: one-shot, in seconds of frame time, ending with message 55
void FrameTimerSet(FrameId frameId, unsigned code, float seconds);
void FrameTimerKill(FrameId frameId, unsigned code);
// The checked forms: a code set again restarts; infinite or negative seconds are refused.
void FrameSetTimer(FrameId frameId, unsigned code, float seconds);
void FrameKillTimer(FrameId frameId, unsigned code);
void FrameTimersAdvance(float seconds);

// --- screen and layout
void FrameSetScreenSize(unsigned width, unsigned height);
FrameVec2 FrameGetRootSize();
float FrameGetPixelSize();
void FrameLayoutPass();
void FrameLayoutReset(FrameId frameId);

// --- placement (each change takes effect at the next layout pass)
void FrameSetPosition(FrameId frameId, const FramePosition& position);
void FrameGetPosition(FrameId frameId, FramePosition* position);
// The frame at an offset in its parent with a size; an axis without either
// anchor is centred.
void FrameSetAnchoredRect(FrameId frameId, FrameVec2 offset, FrameVec2 size, unsigned anchors);
// The lower-left corner at the offset from the parent's lower-left corner.
void FrameSetRect(FrameId frameId, FrameVec2 offset, FrameVec2 size);
void FrameMoveTo(FrameId frameId, FrameVec2 point);
void FrameSetSize(FrameId frameId, FrameVec2 size);
void FrameSetWidth(FrameId frameId, float width);
void FrameSetHeight(FrameId frameId, float height);
// Whole pixels; a zero component keeps the form's DefSize.
void FrameSetDefSize(FrameId frameId, FrameVec2 size);
FrameVec2 FrameGetDefSize(FrameId frameId);
// The largest size a border drag may give, in whole pixels.
void FrameSetSizeField(FrameId frameId, FrameVec2 size);
void FrameSetScrollOffset(FrameId frameId, FrameVec2 offset);
void FrameInvalidateLayout(FrameId frameId);
void FrameContentSizeChanged(FrameId frameId);
// A perspective view of the client rectangle on the projection stack, for
// frames that draw models; fov in radians spans the diagonal.
const unsigned FRAME_PROJECTION_4X3 = 0x1;  // fov is that of a 4:3 screen: other shapes keep its height
void FrameSetProjection(FrameId frameId, float fov, float zFar, unsigned flags);

// --- geometry queries
FrameRect FrameGetRect(FrameId frameId);  // the clip rectangle of the last pass, in root units
FrameRect FrameGetMargins(FrameId frameId);
// Frame 0 = the root; every output may be null.
void FrameGetGeometry(FrameId frameId, FrameVec2* position, FrameVec2* size, FrameVec2* parentSize,
                      unsigned* anchors);
FrameVec2 FrameMeasure(FrameId frameId, FrameVec2 limit);  // a limit of 0 or less is unbounded
FrameVec2 FrameMeasureUnbounded(FrameId frameId);
unsigned FrameHitTest(FrameId frameId, FrameVec2 point);  // point in root units

// --- points and pixels
FrameVec2 FrameMapPoint(FrameId srcFrameId, FrameVec2 point, FrameId dstFrameId);  // 0 = the root
FrameVec2 FrameMapNormalized(FrameId frameId, FrameVec2 point);  // -1..1 onto the content size
float FrameSnapToPixel(float value);
FrameRect FrameSnapRect(FrameRect rect);
FrameVec2 FrameSnapPoint(FrameVec2 point);

// --- margins: a proc lays its children out in the remaining rectangle

// How the size is chosen; without a dimension's bits the measured size is used.
const unsigned FRAME_INPUT_WIDTH = 0x1;
const unsigned FRAME_INPUT_WIDTH_MIN = 0x2;  // the smaller of input and measured
const unsigned FRAME_INPUT_WIDTH_MAX = 0x4;  // the larger
const unsigned FRAME_INPUT_HEIGHT = 0x8;
const unsigned FRAME_INPUT_HEIGHT_MIN = 0x10;
const unsigned FRAME_INPUT_HEIGHT_MAX = 0x20;

struct FrameMarginsParams {
    static const unsigned INPUT_ILLEGAL_BIT_FIRST = 0x40;
    unsigned inputMask;
    float width;
    float height;
    // Results.
    float x;
    float y;
    float resultWidth;
    float resultHeight;
};

// Placement flags.
const unsigned FRAME_PLACE_BOTTOM = 0x1;
const unsigned FRAME_PLACE_CENTRE = 0x2;  // on each axis without an edge flag
const unsigned FRAME_PLACE_LEFT = 0x4;
const unsigned FRAME_PLACE_RIGHT = 0x8;
const unsigned FRAME_PLACE_TOP = 0x10;
const unsigned FRAME_PLACE_FILL_WIDTH = 0x20;   // also at the left edge
const unsigned FRAME_PLACE_FILL_HEIGHT = 0x40;  // also at the lower edge
const unsigned FRAME_PLACE_CONSUME_WIDTH = 0x80;
const unsigned FRAME_PLACE_CONSUME_HEIGHT = 0x100;
const unsigned EDGE_FLAGS = 0x1d;

void FrameMarginsPlace(FrameId frameId, unsigned flags, FrameRect* margins, FrameMarginsParams* params);
// The placement without moving the frame; occupied grows by it.
void FrameMarginsAdd(FrameId frameId, unsigned flags, FrameRect* margins, FrameVec2* occupiedDims,
                     FrameMarginsParams* params);
void FrameMarginsApply(float amount, unsigned marginsFlags, FrameRect* margins, FrameVec2* occupiedDims);
// Moves the flagged edges inward; no edge passes the opposite one.
void FrameMarginsShrink(float amount, unsigned marginsFlags, FrameRect* margins);
void FrameMarginsPlaceEx(FrameId frameId, unsigned flags, FrameRect* margins, FrameMarginsParams* params,
                         bool place);

// --- anchor layout nodes: a frame places its children by child code,
// against its own edges or next to a child placed before.
const unsigned FRAME_ANCHOR_NODE_ABOVE = 0x1;
const unsigned FRAME_ANCHOR_NODE_RIGHT_OF = 0x2;
const unsigned FRAME_ANCHOR_NODE_LEFT_OF = 0x4;
const unsigned FRAME_ANCHOR_NODE_BELOW = 0x8;
const unsigned FRAME_ANCHOR_NODE_GROUP_EDGE = 0x10;
const unsigned FRAME_ANCHOR_NODE_GAP = 0x20;
const unsigned FRAME_ANCHOR_NODE_BOTTOM = 0x40;
const unsigned FRAME_ANCHOR_NODE_CENTRE = 0x80;
const unsigned FRAME_ANCHOR_NODE_LEFT = 0x100;
const unsigned FRAME_ANCHOR_NODE_RIGHT = 0x200;
const unsigned FRAME_ANCHOR_NODE_TOP = 0x400;
const unsigned FRAME_ANCHOR_NODE_PARENT = 0x800;
const unsigned FRAME_ANCHOR_NODE_FILL_WIDTH = 0x10000;
const unsigned FRAME_ANCHOR_NODE_FILL_HEIGHT = 0x20000;
const unsigned FRAME_ANCHOR_NODE_NO_MEASURE_HEIGHT = 0x40000;
const unsigned FRAME_ANCHOR_NODE_NO_MEASURE_WIDTH = 0x80000;
const unsigned FRAME_ANCHOR_NODE_SIBLING_SIZE = 0x100000;
const unsigned FRAME_ANCHOR_NODE_SIBLING_LIMIT = 0x200000;
const unsigned FRAME_ANCHOR_NODE_SIBLING_MIN = 0x400000;
const unsigned FRAME_ANCHOR_NODE_MAX_SIZE = 0x800000;
const unsigned FRAME_ANCHOR_NODE_MIN_SIZE = 0x1000000;
const unsigned FRAME_ANCHOR_NODE_OFFSET = 0x2000000;
const unsigned FRAME_ANCHOR_NODE_HIDDEN_EMPTY = 0x4000000;
const unsigned FRAME_ANCHOR_NODE_PREVIOUS = (unsigned)-1;  // sibling code: the node placed just before

void FrameAddLayoutNode(FrameId frameId, unsigned childCode, unsigned flags, unsigned siblingCode);
// The two pairs of the frame's last node: sizes, limits or an offset by its flags.
void FrameSetLayoutNodePairs(FrameId frameId, FrameVec2 first, FrameVec2 second);
