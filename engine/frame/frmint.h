// The frame record and its parts, shared by the frame system's own files.
#pragma once

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/frame/frmdraw.h"

struct Frame;
class CFrameLayoutNode;

// --- message part
// One frame's registration for one broadcast id, in both their lists.
struct FrameBroadcastNode {
    TLink m_idLink;
    TLink m_frameLink;
    Frame* m_frame;
    unsigned m_id;
};

class CMsg {
public:
    static bool Validate(FrameId id);

    TArray<FrameClass> m_classes;
    unsigned m_childCode = 0;
    FrameId m_frameId = 0;
    TList<FrameBroadcastNode> m_broadcasts{&FrameBroadcastNode::m_frameLink};
};

// --- relation part
struct FrameCodeKey {
    Frame* m_parent;
    unsigned m_code;
    unsigned GetHash() const;
    bool operator==(const FrameCodeKey& other) const {
        return m_parent == other.m_parent && m_code == other.m_code;
    }
};

struct FrameCodeEntry {
    FrameCodeKey m_key;
    THashLink m_link;
    Frame* m_frame;
};

class CFrameRelation {
public:
    Frame* GetParent() const { return m_keyCode.m_key.m_parent; }

    FrameCodeEntry m_keyCode;
    FrameCodeEntry m_nameKey;  // m_code is the name's hash
    TList<Frame> m_childList;
    TList<Frame> m_depthList;
    int m_depthLayer = 0;
    TLink m_childLink;
    TLink m_depthLink;
    TLink m_tableLink;  // in the popup or overlay table
};

// --- rectangle part
struct FrameSize16 {
    int16_t width;
    int16_t height;
};

class CFrameRect {
public:
    TLink m_queueLink;
    FramePosition m_position = {FRAME_ANCHOR_FORM, 0, 0, 0, 0};
    FrameRect m_client = {};
    FrameRect m_clip = {};
    FrameRect m_frame = {};
    FrameSize16 m_sizeField = {};
    FrameSize16 m_defSize = {};
    FrameSize16 m_scroll = {};
};

// --- timer part
struct FrameTimerNode {
    unsigned code;
    float time;
    float accumulated;
    TLink link;
    unsigned pass;  // the advance during which it was set; it waits for the next
};

class CFrameTimer {
public:
    TList<FrameTimerNode> m_nodes{&FrameTimerNode::link};
    TLink m_activeLink;  // in the list of frames with running timers
};

// --- key part
// One frame's registration for one key (key -1: the catch-all for characters).
struct FrameKeyRegNode {
    unsigned key;
    unsigned flags;
    Frame* frame;
    TLink m_keyLink;  // in the key's list or the catch-all list
    TLink m_frameLink;
};

// A pressed key delivered to a frame, which gets its key-up.
struct FrameKeyDispatchNode {
    unsigned key;  // as delivered
    unsigned flags;
    Frame* frame;
    TLink m_recordLink;
    TLink m_frameLink;
};

class CFrameKey {
public:
    TList<FrameKeyRegNode> m_registerList{&FrameKeyRegNode::m_frameLink};
    TList<FrameKeyDispatchNode> m_dispatchList{&FrameKeyDispatchNode::m_frameLink};
};

// --- mouse part
// A button pressed on a frame, which gets its release.
struct FrameMousePressNode {
    unsigned button;
    Frame* frame;
    TLink m_listLink;  // in the pressed list
    TLink m_frameLink;
};

class CFrameMouse {
public:
    unsigned m_buttonState = 0;  // bit n: button n was pressed here and is down
    unsigned m_flags = 0x11;     // FRAME_MOUSE_*
    TList<FrameMousePressNode> m_dispatchList{&FrameMousePressNode::m_frameLink};
};

// --- tip part
struct FrameTipRecord;

class CFrameTip {
public:
    FrameTipRecord* m_tip = nullptr;
};

// --- cursor part: the frame's own cursor image, or none
struct FrameCursorArt;

class CFrameCursor {
public:
    FrameCursorArt* m_art = nullptr;
};

// --- form part: the frame's control entry and the form applied to it
class CFrameForm {
public:
    unsigned m_ctlSpec = (unsigned)-1;   // index in the control entries; -1 = none
    unsigned m_formHash = (unsigned)-1;  // -1 = none
};

// --- content part: the models of the content layers, opacity and fades
struct FrameDimmer;

class CFrameContent {
public:
    float m_fadeDuration = 0;
    float m_fadeElapsed = 0;
    unsigned m_fadeFlags = 0;
    float m_fadeSource = 0;
    float m_fadeTarget = 0;
    unsigned m_invalid = 0xFFFFFFFF;  // bit n: layer n is built again
    FrameDimmer* m_dimmer = nullptr;
    TArray<TArray<HGrModel>> m_layers{16};  // each layer owns one reference per model
    float m_opacity = 1;
    TLink m_invalidLink;
    TLink m_fadeLink;  // in the running or the finished fades
    // Sizes of the last build: a move only places the models again.
    FrameVec2 m_frameSize = {};
    FrameVec2 m_clientSize = {};
    unsigned m_rebuildPass = 0;  // the content pass of the rebuilds counted
    unsigned m_rebuildCount = 0;
    // The warnings of a self-invalidating loop already logged; cleared by a
    // build that leaves the frame valid.
    unsigned m_loopLogged = 0;
};

// --- the record
struct Frame {
    unsigned m_drawOrder = 0;  // the render cache's; valid while its draw list is
    TLink m_listLink;
    TArray<CFrameLayoutNode*> m_layoutNodes{64};
    CMsg m_msg;
    CFrameRect m_rect;
    CFrameRelation m_relation;
    unsigned m_state = 0;
    unsigned m_style = 0;
    CFrameTimer m_timers;
    CFrameKey m_key;
    CFrameMouse m_mouse;
    CFrameTip m_tip;
    CFrameCursor m_cursor;
    uintptr_t m_userData = 0;
    unsigned m_textStyle = 0;  // a new frame takes its parent's
    CFrameForm m_form;
    CFrameContent m_content;

    bool TestState(unsigned mask) const { return (m_state & mask) != 0; }
    Frame* Parent() const { return m_relation.GetParent(); }
    FrameId Id() const { return m_msg.m_frameId; }
};

// --- the parts that later parts of the frame system plug in. Until they
// exist the frame system runs without them (no forms, one font scale, no
// text styles, no render cache).
struct FrameHooks {
    FrameVec2 (*formSize)(const Frame* frame);     // 0 = no size from a form
    FrameVec2 (*formDefSize)(const Frame* frame);  // the form's DefSize
    // A form's control spec: position in whole pixels, y down from the parent's
    // top, for a frame of the given size.
    bool (*formControlPos)(const Frame* frame, FrameVec2 size, FrameVec2* pos);
    float (*fontScale)();
    float (*styleFontHeight)(unsigned style);
    void (*cacheInvalidate)();
    // Back to front, the frames the render cache draws; without it the tree's
    // own order (frmtree.cpp).
    void (*collectRenderOrder)(TArray<Frame*>* frames);
    void (*nonclientCursor)(unsigned kind);  // the system cursor of a border or corner
    // Coded text: decoding of a title or hotkey starts, answered later by
    // FrameNonclientTextDecoded; the frame's pending decodes are cancelled.
    void (*textDecode)(FrameId frameId, unsigned which, const wchar_t encoded[]);
    void (*textDecodeCancel)(FrameId frameId);
    void (*invalidateContent)(Frame* frame);  // every content layer is built again
    // The cursor images: the mouse focus's cursor is shown (null: the system
    // cursor), and the mouse moved to a normalised position.
    void (*cursorChanged)(Frame* frame);
    void (*cursorMoved)(float x, float y);
    // The layout pass moved or resized the frame's cameras (FRAME_CAMERA_*).
    void (*camerasChanged)(Frame* frame, unsigned cameras);
    // The layout pass changed the frame's clip rectangle: the viewport of its
    // client layers and of its children's frame layers.
    void (*clipChanged)(Frame* frame);
    // The cache, content, key, mouse and text parts, in this order.
    void (*stateChanged[5])(Frame* frame, unsigned state, unsigned changed);
};
void FrameSetHooks(const FrameHooks* hooks);  // null: none
const FrameHooks& FrameGetHooks();
float FrameGetStyleFontHeight(unsigned style);

// --- lifecycle (frame.cpp)
Frame* FrameCreateRecord(Frame* parent, unsigned style, unsigned childCode, FrameProc proc, uintptr_t createParam,
                         const wchar_t name[]);
bool FrameCloseRecord(Frame* frame);  // true when the frame is gone
void FrameDestroyRecord(Frame* frame);

// --- message part (frmmsg.cpp)
Frame* FrameFromId(FrameId id);
Frame* FrameFromIdOrRoot(FrameId id);
Frame* FrameGetRecord(FrameId id);
FrameId FrameIdAlloc(Frame* frame);
int CMsgSend(Frame* frame, unsigned msgId, void* p1, void* p2);
// Builds the stack from the most derived class down; each class's create
// param is kept for its FRAME_MSG_CREATE.
void FrameClassesBuild(Frame* frame, FrameProc proc, uintptr_t createParam, TArray<uintptr_t>* createParams);
void FrameClassesCreate(Frame* frame, TArray<uintptr_t>* createParams);
void FrameClassesDestroy(Frame* frame);
void FrameMsgRelease(Frame* frame);  // releases the id and the registrations
int FrameNotifyInternal(Frame* child, unsigned notifyId, uintptr_t notifyParam, void* notifyData);
void FrameBroadcastInternal(unsigned msgId, void* p1, void* p2);
void FrameBroadcastShutdown();
unsigned FrameLiveCount();

// The offset of a part's member inside the record, for lists of frames.
template <class P, class M>
unsigned FramePartOffset(P Frame::*part, M P::*member) {
    return ListMemberOffset(part) + ListMemberOffset(member);
}

// --- relation part (frmtree.cpp)
void FrameRelationInit(Frame* frame, Frame* parent, unsigned childCode, const wchar_t name[]);
void FrameRelationAttachPopup(Frame* frame);
// The frame that follows the mouse in a drag: activated, it stands in front
// of every ordinary window and behind the tip window.
void FrameRelationSetDragFrame(Frame* frame);
void FrameRelationDetach(Frame* frame);
void FrameRelationUnlink(Frame* frame);
void FrameRelationDestroy(Frame* frame);
void FrameCollectPopups(TArray<Frame*>* array);
void FrameCollectOverlays(TArray<Frame*>* array);
// The first child created under the parent with a name of this hash (StrHashI).
Frame* FrameFindChildByNameHash(Frame* parent, unsigned nameHash);
Frame* FrameGetRoot();
bool FrameRecordIsVisible(const Frame* frame);

// --- state part and timers (frmstate.cpp)
void FrameSetState(Frame* frame, unsigned set, unsigned clear, unsigned toggle = 0);
bool FrameDrawabilityChanged(unsigned state, unsigned changed);
void FrameTimerDestroy(Frame* frame);

// --- rectangle part (frmrect.cpp)
void FrameRectInit(Frame* frame);
void FrameRectDestroy(Frame* frame);
void FrameQueueLayout(Frame* frame, bool dirty);
void FrameRectSetPosition(Frame* frame, const FramePosition& position);
void FrameRectSetAnchored(Frame* frame, FrameVec2 offset, FrameVec2 size, unsigned anchors);
void FrameRectMoveTo(Frame* frame, FrameVec2 point);
void FrameRectMoveFromTopLeft(Frame* frame, FrameVec2 point);
void FrameRectSetWidth(Frame* frame, float width);
void FrameRectSetHeight(Frame* frame, float height);
void FrameRectSetSizeField(Frame* frame, FrameSize16 size);
void FrameRectSetDefSize(Frame* frame, FrameSize16 size);
void FrameRectSetScrollOffset(Frame* frame, FrameVec2 offset);
FrameRect FrameRectGetMargins(Frame* frame);
FrameVec2 FrameRectGetDefSize(const Frame* frame);
FrameVec2 FrameRectMeasure(Frame* frame, FrameVec2 limit);
unsigned FrameRectHitTest(Frame* frame, FrameVec2 point);
FrameRect FrameRectSnapClip(const Frame* frame);
// The frame's lower-left corner from the parent's client lower-left corner;
// the second form measures y down from the parent's client upper edge.
FrameVec2 FrameRectGetParentRelative(const Frame* frame);
FrameVec2 FrameRectGetParentRelativeFromTop(const Frame* frame);
void FrameRectContentSizeChanged(Frame* frame);
FrameRect FrameAnchoredRect(const FramePosition& position, float parentWidth, float parentHeight);

// --- cameras (frmcamera.cpp): loaded into the view and projection stacks
const unsigned FRAME_CAMERA_FRAME = 0x1;   // the frame rectangle onto -1..1
const unsigned FRAME_CAMERA_CLIENT = 0x2;  // the client rectangle onto -1..1
void FrameRectSetCamera(const Frame* frame, unsigned camera);
// For models in units local to the rectangle's snapped corner, drawn through a
// viewport: the rectangle (root units) the viewport shows maps onto -1..1, so
// the picture keeps its place and scale on the screen.
void FrameRectSetCameraIn(const Frame* frame, unsigned camera, const FrameRect& viewport);
void FrameRectSetProjection(const Frame* frame, float fov, float zFar, unsigned flags);  // nothing when empty

// --- anchor layout nodes (frmanchor.cpp)
void FrameLayoutNodesPlace(Frame* frame, float width, float height);
FrameVec2 FrameLayoutNodesMeasure(Frame* frame, float width, float height);
void FrameLayoutNodesDestroy(Frame* frame);

// --- key part (frmkey.cpp): the key events as the frame system receives them
void FrameKeyOnDown(const FrameMsgKey& event);
void FrameKeyOnUp(const FrameMsgKey& event);
void FrameKeyOnChar(const FrameMsgKey& event);
void FrameKeyOnImeChar(const FrameMsgKey& event);
void FrameKeyCreated(Frame* frame);  // the modal stack takes a modal frame
void FrameKeyDestroy(Frame* frame);  // still sends messages
void FrameKeyRelease(Frame* frame);  // asserts that nothing is left
void FrameKeyStateChanged(Frame* frame, unsigned state, unsigned changed);
void FrameKeyShutdown();

// --- mouse part (frmmouse.cpp): the mouse events as the frame system receives them
void FrameMouseOnDown(const EventMouseData& evt);
void FrameMouseOnUp(const EventMouseData& evt);
void FrameMouseOnMove(const EventMouseData& evt);
void FrameMouseOnRelative(const EventMouseData& evt);
void FrameMouseOnLeave();
void FrameMouseOnWheel(const EventMouseData& evt);
// The render pass: finds the frame under the mouse again when the tree changed.
void FrameMouseUpdateHover();
void FrameMouseMarkHover();  // the draw order changed: the next render finds it again
bool FrameMouseCancelByKey();  // engine key 9: ends a drag or the ephemeral frame
void FrameMouseCreated(Frame* frame);
void FrameMouseDestroy(Frame* frame);  // still sends messages
void FrameMouseRelease(Frame* frame);  // asserts that nothing is left
void FrameMouseStateChanged(Frame* frame, unsigned state, unsigned changed);
void FrameMouseShutdown();  // the pointer is nowhere until the next move

// --- render order (frmtree.cpp): back to front; the root is not among them
void FrameCollectRenderOrder(TArray<Frame*>* frames);

// --- tip part (frmtip.cpp)
// The hovered frame's tip becomes the active one (null: none); the mouse at
// point (root units) over the tip window keeps it.
void FrameTipActivate(Frame* hovered, FrameVec2 point, bool pointValid);
void FrameTipDestroy(Frame* frame);  // sends messages
void FrameTipContentSizeChanged(Frame* frame);  // the tip window is placed again at its new size

// --- non-client part (frmnc.cpp): the tracked frame is the mouse part's
// non-client focus; element = the hit under the mouse, 0 elsewhere
void FrameNonclientSetFocus(Frame* frame);  // releases the one tracked before
void FrameNonclientDown(Frame* frame, unsigned element, const EventMouseData& evt);
void FrameNonclientUp(Frame* frame, unsigned element, const EventMouseData& evt);
void FrameNonclientMove(Frame* frame, unsigned element, const EventMouseData& evt);
void FrameNonclientRelease(Frame* frame);  // asserts that it is not tracked
// Titles and hotkeys: which = FRAME_NONCLIENT_TITLE or FRAME_NONCLIENT_HOTKEY.
const unsigned FRAME_NONCLIENT_HOTKEY = 0;
const unsigned FRAME_NONCLIENT_TITLE = 1;
void FrameNonclientTextDecoded(FrameId frameId, unsigned which, const wchar_t decoded[]);
void FrameNonclientRedecodeTitles();  // a new UI scale
void FrameNonclientTextDestroy(Frame* frame);
// For drawing pressed and hover states: 0 and 0 unless the frame is tracked.
void FrameGetNonclientElements(FrameId frameId, unsigned* clickElement, unsigned* trackElement);

// --- text part (frmtextreq.cpp): the frame's pending text requests are cancelled
void FrameTextRequestsDestroy(Frame* frame);

// --- drag frame (frmdrag.cpp)
void FrameDragFrameOnMouseMove(float x, float y);  // normalised position
void FrameDragFrameDestroyed(Frame* frame);

// --- cursors (frmcursor.cpp): the hooks' counterparts, which a host wires
// into cursorChanged, nonclientCursor and cursorMoved
void FrameCursorActivate(Frame* frame);  // the mouse focus's cursor; null: the system cursor
void FrameCursorSetSystem(unsigned cursor);
void FrameCursorSetSystemArt(unsigned cursor, HGrTexture texture, const unsigned hotSpot[2]);
void FrameCursorOnMouseMove(float x, float y);  // normalised position
void FrameCursorDestroy(Frame* frame);
void FrameCursorUseSoftware();  // drawn as a model even where the device has a cursor
HGrModel FrameCursorGetSoftwareModel();  // null while the device shows the cursor
unsigned FrameCursorFileCount();  // cursor image files loaded and kept
