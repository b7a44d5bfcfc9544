// The placement frame lies over its window (the sibling with the client
// child code) with the window's rectangle and anchors. It polls each tick
// while the window has no size yet; during a drag it moves or resizes the
// window with it, and at the end of a drag or key move it snaps back over the
// window and saves the window's placement.
#include "qm/ui/uictlplace.h"

#include "base/os/win32/core/ederror.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "qm/pref/pref.h"
#include "qm/ui/ui.h"

namespace {

// Draws a focusable outline with eight handles and turns clicks, drags and key presses on it into
// changes of a sibling frame, which is looked up afresh at each use. FRAME_MSG_CREATE allocates
// the Place record that later messages reach through the frame's param slot. A nonclient message
// stores the element it reports, and the moved messages after it read that code to know which
// edges to hold still. One flag mirrors the tick registration: while it is set, placement is
// retried each tick and a drag leaves the window alone.
const float HANDLE_SIZE = 8;
const unsigned CLIENT_NO_CENTRE = 0x800;  // the client's style: never anchored to the centre
// Must equal 12, the code after the last handle, because the hit test walks 4 to 12 and takes the
// last one as the whole frame.
const unsigned MOVE_CODE = FRAME_ELEMENT_TITLE;
const uint32_t COLOR_FOCUS = 0xFFFFFF00;
const uint32_t COLOR_HOVER = 0xFFFFFFFF;
const uint32_t COLOR_NORMAL = 0xFFC8C8C8;
const uint32_t PATTERN_SOLID = 0xFFFFFFFF;
const uint32_t PATTERN_DASHED = 0x0F0F0F0F;

// Owned by the frame's param slot: allocated on FRAME_MSG_CREATE, deleted on FRAME_MSG_DESTROY.
struct Place {
    // Nonzero exactly while the frame is registered for FRAME_MSG_TICK; change it only through
    // SetWaiting.
    unsigned waitingForClientPosition;
    unsigned clientChildCode;
    // The element code of the last nonclient message, which FollowDrag reads as the handle being
    // dragged.
    unsigned trackingCode;
    FrameId frameId;
    unsigned windowPref;
    // Read once at creation and not updated by later saves, so it stays the placement that a click
    // can bring back.
    PrefWindow original;
};

// Gives 0 when the frame has no parent. The window may be absent at any message, so callers test
// the result before using it.
FrameId Client(const Place& p) {
    const FrameId parent = FrameGetParent(p.frameId);
    return parent ? FrameGetChild(parent, p.clientChildCode) : 0;
}

// The rectangle may be the placement frame's own, as in MoveByKey; the client supplies only the
// style that rules out centre anchors.
unsigned Anchors(FrameId client, FrameVec2 position, FrameVec2 size, FrameVec2 parentSize) {
    return UiRectGetAnchorEdges(position, size, parentSize, FrameTestStyles(client, CLIENT_NO_CENTRE) != 0);
}

// The early return keeps registrations paired: a repeated call with the same state neither
// registers twice nor unregisters a broadcast that was not registered.
void SetWaiting(Place* p, bool waiting) {
    if (waiting == (p->waitingForClientPosition != 0))
        return;
    p->waitingForClientPosition = waiting;
    if (waiting)
        FrameRegisterBroadcast(p->frameId, FRAME_MSG_TICK);
    else
        FrameUnregisterBroadcast(p->frameId, FRAME_MSG_TICK);
}

// Can be called at any time: success ends the polling, and a missing or sizeless window starts or
// continues it.
void PlaceOverClient(Place* p) {
    bool placed = false;
    if (const FrameId client = Client(*p)) {
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(client, &position, &size, &parentSize, nullptr);
        // One positive dimension is enough to count as laid out; a window of 120 by 0 is accepted.
        if (size.x > 0 || size.y > 0) {
            FrameSetAnchoredRect(p->frameId, position, size, Anchors(client, position, size, parentSize));
            placed = true;
        }
    }
    SetWaiting(p, !placed);
}

// Reads the window's position back from the frame, so the window must already have been moved when
// this is called.
void SaveClient(const Place& p) {
    const FrameId client = Client(p);
    if (!client)
        return;
    FramePosition position;
    FrameGetPosition(client, &position);
    PrefWindow window;
    PrefWindowApplyPlacement(p.windowPref, position, &window);
    PrefSetWindow(p.windowPref, window);
}

// Starts from the placement frame's rectangle, not the window's, then gives both the same
// rectangle and anchors so that they stay aligned. The step is one pixel in frame units.
void MoveByKey(Place* p, unsigned key) {
    const FrameId client = Client(*p);
    if (!client)
        return;
    const float pixel = FrameGetPixelSize();
    FrameVec2 position, size, parentSize;
    FrameGetGeometry(p->frameId, &position, &size, &parentSize, nullptr);
    switch (key) {
    case UI_PLACE_KEY_UP: position.y -= pixel; break;
    case UI_PLACE_KEY_LEFT: position.x -= pixel; break;
    case UI_PLACE_KEY_RIGHT: position.x += pixel; break;
    // The caller passes only keys 28 to 31, so the default case is UI_PLACE_KEY_DOWN.
    default: position.y += pixel; break;
    }
    const unsigned anchors = Anchors(client, position, size, parentSize);
    FrameSetAnchoredRect(client, position, size, anchors);
    FrameSetAnchoredRect(p->frameId, position, size, anchors);
    SaveClient(*p);
}

void FollowDrag(Place* p, const FrameMsgMoved& moved) {
    const FrameId client = Client(*p);
    if (p->waitingForClientPosition || !client)
        return;
    // The window may settle on a size other than the dragged one. An axis measured as 0 takes the
    // dragged size instead.
    FrameVec2 size = FrameMeasure(client, moved.size);
    if (size.x == 0)
        size.x = moved.size.x;
    if (size.y == 0)
        size.y = moved.size.y;
    // The edge opposite the dragged handle must stay put when the measured size differs. With
    // handle 11, a dragged x of 100 and width of 50, and a measured width of 60, x becomes 100 +
    // 50 - 60 = 90, so the far edge remains at 150. Codes that are not left handles keep x, and
    // codes that are not top handles keep the y1 edge.
    const unsigned t = p->trackingCode;
    const bool leftHandle = t == 4 || t == 7 || t == 11;
    const bool topHandle = t == 4 || t == 5 || t == 8;
    const FrameVec2 position = {leftHandle ? moved.position.x + moved.size.x - size.x : moved.position.x,
                                topHandle ? moved.position.y : moved.position.y + moved.size.y - size.y};
    FrameSetAnchoredRect(client, position, size, Anchors(client, position, size, moved.parentSize));
    // The outline in layer 0 is drawn from the window's geometry, so it has to be rebuilt after
    // the window moves.
    FrameInvalidateLayers(p->frameId, 1);
}

void OnNonclient(Place* p, const FrameMsgNonclient& nc) {
    if (!Client(*p))
        return;
    if (nc.clickElement)
        FrameSetFocus(p->frameId);
    if ((nc.flags & 1) && nc.clickElement == MOVE_CODE) {
        // Back to the placement recorded at creation, the visibility kept.
        const bool visible = PrefWindowIsVisible(p->windowPref);
        PrefSetWindow(p->windowPref, p->original);
        PrefSetWindowVisible(p->windowPref, visible);
    }
    // Stored even when the code is 0, so a handle from an earlier press does not linger.
    p->trackingCode = nc.clickElement;
    FrameInvalidateLayers(p->frameId, 1);
}

// Text laid out in a style of its own on a content layer.
void AddStyledText(FrameId id, const wchar_t text[], unsigned layoutFlags, const FrameRect& rect, unsigned style,
                   unsigned effect, uint32_t colour, unsigned layer) {
    TArray<HGrModel> models;
    FrameBuildText(id, text, layoutFlags, rect, style, effect, colour, &models);
    FrameAddModels(id, models.Count(), models.Ptr(), layer);
    // The array's handles are released only after the models have been added to the frame.
    for (HGrModel model : models)
        GrModelClose(model);
}

void Outline(FrameId id, const FrameRect& r, uint32_t colour, uint32_t pattern) {
    FrameAddColorRect(id, r, colour, pattern, 0);
}

void BuildContent(const Place& p, const FrameMsgBuildContent& msg) {
    const FrameId client = Client(p);
    if (!client)
        return;
    if (msg.invalidLayers & 1) {
        // Focus takes precedence over hover, so a focused frame keeps its colour under the mouse.
        const uint32_t colour = FrameHasFocus(p.frameId) ? COLOR_FOCUS : msg.trackElement ? COLOR_HOVER : COLOR_NORMAL;
        FrameVec2 position, size;
        FrameGetGeometry(client, &position, &size, nullptr, nullptr);
        const FrameVec2 at = FrameMapPoint(FrameGetParent(client), position, p.frameId);
        const FrameVec2 origin = FrameMapPoint(0, {0, 0}, p.frameId);
        const FrameRect clientRect = {at.x - origin.x, at.y - origin.y, at.x - origin.x + size.x,
                                      at.y - origin.y + size.y};
        Outline(p.frameId, clientRect, colour, PATTERN_SOLID);
        // The frame's own rectangle is drawn dashed only when its size is more than 8 units away
        // from the window's, measured over both axes. Differences of 6 and 6 give 72 and draw it;
        // 8 and 0 give 64 and do not.
        const float dx = size.x - msg.clientWidth, dy = size.y - msg.clientHeight;
        if (dx * dx + dy * dy > 64)
            Outline(p.frameId, msg.frame, colour, PATTERN_DASHED);
        if (FrameHasFocus(p.frameId)) {
            for (unsigned code = 4; code <= 11; ++code)
                Outline(p.frameId, UiPlaceHandleRect(msg.frame, code), colour, PATTERN_SOLID);
        }
    }
    if ((msg.invalidLayers & 1 << 3) && FrameGetTitle(client)[0]) {
        // Shifts the rectangle by one unit on each axis without changing its size.
        const FrameRect r = {msg.frame.x0 + 1, msg.frame.y0 - 1, msg.frame.x1 + 1, msg.frame.y1 - 1};
        AddStyledText(p.frameId, FrameGetTitle(client), 0, r, FRAME_TEXT_STYLE_DEFAULT, 0x40, COLOR_FOCUS, 3);
    }
}

}  // namespace

// Handles are centred on the corners and edge middles, so half of each lies outside the rectangle.
// For {0, 0, 100, 40}, code 9 has its centre at (100, 20) and gives {96, 16, 104, 24}.
FrameRect UiPlaceHandleRect(const FrameRect& r, unsigned code) {
    const float mx = (r.x0 + r.x1) / 2, my = (r.y0 + r.y1) / 2;
    FrameVec2 c;
    switch (code) {
    case 4: c = {r.x0, r.y1}; break;
    case 5: c = {r.x1, r.y1}; break;
    case 6: c = {r.x1, r.y0}; break;
    case 7: c = {r.x0, r.y0}; break;
    case 8: c = {mx, r.y1}; break;
    case 9: c = {r.x1, my}; break;
    case 10: c = {mx, r.y0}; break;
    case 11: c = {r.x0, my}; break;
    case MOVE_CODE: return r;
    default: return {0, 0, 0, 0};
    }
    const float h = HANDLE_SIZE / 2;
    return {c.x - h, c.y - h, c.x + h, c.y + h};
}

int UiCtlPlaceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: *((FrameMsgClassInfo*)p1)->styles |= FRAME_STYLE_POPUP; return 0;
    // Handled ahead of the record lookup below, since the param slot is still empty here. p1
    // points to a pointer to the UiPlaceParam, hence the double dereference.
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        const UiPlaceParam& param = **(const UiPlaceParam* const*)p1;
        Place* p = new Place{0, param.clientChildCode, 0, hdr->frameId, param.windowPref, {}};
        *hdr->param = (uintptr_t)p;
        PrefGetWindow(p->windowPref, &p->original);
        PlaceOverClient(p);
        FrameRegisterBroadcast(hdr->frameId, UI_MSG_PLACEMENT_DESTROY);
        FrameRegisterBroadcast(hdr->frameId, UI_MSG_PLACEMENT_SHOW);
        FrameRegisterBroadcast(hdr->frameId, PREF_MSG_WINDOW_CHANGED);
        return 0;
    }
    }
    if (!hdr->param)  // the class messages
        return FrameCallBaseProc(hdr, p1, p2);
    Place* p = (Place*)*hdr->param;
    // An empty slot is accepted only on destruction, as when creation never stored a record.
    ASSERT_TEXT(p || hdr->msgId == FRAME_MSG_DESTROY, "ptr");
    if (!p)
        return FrameCallBaseProc(hdr, p1, p2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = 0;
        return 0;
    case FRAME_MSG_BUILD_CONTENT: BuildContent(*p, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_HIT_TEST: {
        const FrameMsgHitTest& hit = *(const FrameMsgHitTest*)p1;
        const FrameRect whole = {0, 0, hit.width, hit.height};
        // The first match wins, so handles go before the whole frame and corners before edge
        // middles when they overlap on a small frame. In a 100 by 40 frame, (98, 20) gives 9 and
        // (50, 20) gives 12. A point outside them all leaves the result untouched.
        for (unsigned code = 4; code <= 12; ++code) {
            const FrameRect r = UiPlaceHandleRect(whole, code);
            if (hit.x >= r.x0 && hit.x < r.x1 && hit.y >= r.y0 && hit.y < r.y1) {
                *hit.result = code;
                return 0;
            }
        }
        return 0;
    }
    case FRAME_MSG_KEY_DOWN: {
        const unsigned key = ((const FrameMsgKey*)p1)->key;
        if (key >= UI_PLACE_KEY_UP && key <= UI_PLACE_KEY_DOWN) {
            MoveByKey(p, key);
            return 1;
        }
        break;
    }
    // Both the outline colour and the presence of the handles depend on focus.
    case FRAME_MSG_FOCUS: FrameInvalidateContent(hdr->frameId); break;
    case FRAME_MSG_NONCLIENT: OnNonclient(p, *(const FrameMsgNonclient*)p1); break;
    case FRAME_MSG_MOVED: FollowDrag(p, *(const FrameMsgMoved*)p1); break;
    case FRAME_MSG_MOVE_END:
    case FRAME_MSG_SIZE_END:
        // Snapping first closes any gap between the dragged rectangle and the size the window
        // accepted; the save then reads the window itself.
        PlaceOverClient(p);
        SaveClient(*p);
        break;
    case FRAME_MSG_TICK:
        ASSERT_TEXT(p->waitingForClientPosition, "m_waitingForClientPosition");
        PlaceOverClient(p);
        break;
    case PREF_MSG_WINDOW_CHANGED:
        // Only a change to this window's preference counts. The frame is not placed here but on
        // the next tick, through the same path as a window without a size.
        if (p1 && *(const uint32_t*)p1 == p->windowPref && !p->waitingForClientPosition)
            SetWaiting(p, true);
        return 0;
    case UI_MSG_PLACEMENT_DESTROY: FrameDestroy(hdr->frameId); return 0;
    // A missing payload hides the frame, just as a zero flag does.
    case UI_MSG_PLACEMENT_SHOW: FrameShow(hdr->frameId, p1 && *(const uint32_t*)p1); return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
