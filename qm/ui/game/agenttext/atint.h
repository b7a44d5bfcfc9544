// What the agent texts' files share: the text objects, their placement and
// the registry of texts that avoid each other.
#pragma once

#include "base/os/win32/core/ederror.h"
#include "base/rtl/list.h"
#include "engine/agent/agent.h"
#include "qm/ui/game/agenttext/agenttext.h"

const uint32_t AT_FLAG_BACKGROUND = 0x01;
const uint32_t AT_FLAG_DARK = 0x02;
const uint32_t AT_FLAG_HIDDEN = 0x04;
const uint32_t AT_FLAG_CLICKABLE = 0x10;
const uint32_t AT_FLAG_OVER_HEAD = 0x20;
const uint32_t AT_FLAG_CHEST = 0x40;
const uint32_t AT_FLAG_MARKER = 0x80;

// The point of an agent a text is anchored to, before projection: over the
// head or at the chest by the flags (the agent's height above its feet),
// else at its feet.
Coord3f AtAnchorPoint(Coord3f position, float height, uint32_t flags);

struct AtRect {
    float x0, y0, x1, y1;
};
// Touching edges do not overlap.
inline bool AtRectsOverlap(const AtRect& a, const AtRect& b) {
    const float x0 = a.x0 > b.x0 ? a.x0 : b.x0, x1 = a.x1 < b.x1 ? a.x1 : b.x1;
    const float y0 = a.y0 > b.y0 ? a.y0 : b.y0, y1 = a.y1 < b.y1 ? a.y1 : b.y1;
    return x1 > x0 && y1 > y0;
}

class CAtBase {
public:
    explicit CAtBase(FrameId frame) : m_frame(frame) {}
    CAtBase(const CAtBase&) = delete;
    CAtBase& operator=(const CAtBase&) = delete;
    // Projects the agent and sets the rectangle and the position.
    virtual void Place();
    virtual ~CAtBase() = default;

    // Whether the agent is in view; shows or hides the frame as that changes.
    bool Project();
    // The rectangle of this size around the anchor, kept inside the view.
    void PlaceSized(float width, float height);
    void Hide();
    void Show();
    void MoveFrame();
    // The frame takes the pointer while the text is clickable.
    void SetMouse();

    AgentId m_agent = 0;
    FrameVec2 m_position = {};
    AtRect m_rect = {};
    FrameVec2 m_anchor = {};
    uint32_t m_flags = 0;
    FrameId m_frame;
    FrameVec2 m_offset = {};
    float m_scale = 1;
    int32_t m_kind = 2;
    int32_t m_value = 0;
    FrameVec2 m_size = {};        // the frame's size as last set
    uintptr_t* m_slot = nullptr;  // the frame's param slot that holds the object
};

// A text of the avoidance pass: registered while it lives.
class CAtAvoid : public CAtBase {
public:
    explicit CAtAvoid(FrameId frame);
    ~CAtAvoid() override;

    FrameId m_key;
    uint64_t m_sortKey = 0;  // this pass's centre and place in the registry
    TLink m_registryLink;
    TLink m_sortedLink;
};

// What the texts do with the pointer, shared by every kind: the hit test, a
// click that selects the agent (the game view's selection request) and the
// hover that names it. True when the message was one of these.
const unsigned AT_MSG_SELECT = 0x100000B1;  // {mode 2, or 3 with the first modifier; agent}
const unsigned AT_MSG_HOVER = 0x10000185;   // the agent, 0 when the pointer leaves
bool AtBaseMouse(CAtBase* text, const FrameMsgHdr* hdr, void* p1);
// Whether a text takes a point of its frame: a clickable one does, and with
// a description shown only within the name's strip at the top.
bool AtTextHit(bool clickable, bool described, FrameVec2 nameSize, float height, float x, float y);

// The view's state the texts read.
struct AtViewState {
    Coord3f eye;
    float width;
};
AtViewState& IAtView();

void AtAvoidInit();
void AtAvoidShutdown();
unsigned AtAvoidCount();
// Moves each of these texts in turn up to the top of the nearest earlier one
// it overlaps until it overlaps none, and its frame to its place.
void AtLift(CAtAvoid* const texts[], unsigned count);
void AtFloatInit();
void AtFloatShutdown();
void AtPartyInit();
void AtPartyShutdown();

// The object in a text frame's param slot.
template <class T>
T* AtObject(const FrameMsgHdr* hdr) {
    return hdr->param ? (T*)*hdr->param : nullptr;
}

// A text frame's life: on create the object is made from the record the
// create param points to and kept in the frame's param slot, on destroy it
// is deleted. The frame paints no layer colour of its own: a text draws
// its background itself, and a number none. True when the message was one
// of these.
template <class Record, class Make>
bool AtFrameLife(const FrameMsgHdr* hdr, void* p1, Make make) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc; return true;
    case FRAME_MSG_FILL: return true;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(p1 && *(const uintptr_t*)p1, "msg.createParam");
        CAtBase* text = make(hdr->frameId, *(const Record*)*(const uintptr_t*)p1);
        *hdr->param = (uintptr_t)text;
        text->m_slot = hdr->param;
        return true;
    }
    case FRAME_MSG_DESTROY:
        delete AtObject<CAtBase>(hdr);
        *hdr->param = 0;
        return true;
    default: return false;
    }
}
