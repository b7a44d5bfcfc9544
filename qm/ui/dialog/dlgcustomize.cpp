// The Customize page: one check box per game window to show or hide it, a
// placement frame over each window while the page exists, and buttons that
// reset every listed window to its default or revert to the placements the
// page opened with. Every change is a window preference change.
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/dialog/dlgoptint.h"
#include "qm/ui/uictlplace.h"

namespace {

enum : unsigned {
    CHILD_RESET = 0,
    CHILD_REVERT = 1,
    CHILD_TEXT_2 = 2,
    CHILD_TEXT_3 = 3,
    CHILD_HEADER = 4,
    CHILD_LIST = 5,
};
const float COLUMN_WIDTH = 210;
const float BUTTON_WIDTH = 140;

// One listed window: its child code below the request's parent, its preference, and the placement
// it had when the page opened. Revert writes window back, so it must stay as Create read it.
struct Saved {
    uint32_t childCode;
    uint32_t windowPref;
    PrefWindow window;
};

// Allocated on FRAME_MSG_CREATE, kept in *hdr->param and freed on FRAME_MSG_DESTROY. saved stays
// empty when the request names no windows; the loops over it then do nothing.
struct Customize {
    unsigned firstPlacementCode = (unsigned)-1;
    TArray<Saved> saved{9};
    FrameId frameId = 0;
};

bool IsSaved(const Customize& c, unsigned pref) {
    for (const Saved& s : c.saved)
        if (s.windowPref == pref)
            return true;
    return false;
}

// Works out both buttons afresh from the stored preferences. Reset is enabled while at least one
// listed window is away from its default, Revert while at least one differs from its snapshot. A
// window moved and then put back exactly disables Revert again.
void UpdateButtons(const Customize& c) {
    bool away = false, changed = false;
    for (const Saved& s : c.saved) {
        away |= !PrefWindowIsDefault(s.windowPref);
        PrefWindow now;
        PrefGetWindow(s.windowPref, &now);
        changed |= !PrefWindowEqual(now, s.window);
    }
    FrameEnable(FrameGetChild(c.frameId, CHILD_RESET), away);
    FrameEnable(FrameGetChild(c.frameId, CHILD_REVERT), changed);
}

// The order matters: the broadcast gets the request filled in, the list and the snapshots are made
// from it, and the placement frames come last. Snapshots are read before those frames exist, so
// Revert goes back to the state before they could change anything.
void Create(Customize* c) {
    const FrameId page = c->frameId;
    DlgCustomizeRequest request = {};
    FrameBroadcast(UI_MSG_CUSTOMIZE_REQUEST, &request, sizeof(request));
    DlgCreateButton(page, CHILD_RESET, 0x20100, 41930, nullptr);
    DlgCreateButton(page, CHILD_REVERT, 0x20100 | FRAME_STYLE_DISABLED, 41982, nullptr);
    DlgCreateText(page, CHILD_TEXT_2, 0x100, 758, nullptr);
    DlgCreateText(page, CHILD_TEXT_3, 0x100, 760, nullptr);
    FrameSetTextStyle(DlgCreateText(page, CHILD_HEADER, 0x100, 38704, nullptr), 8);
    const FrameId view = FrameCreate(page, 0x20000, CHILD_LIST, UiCtlViewProc, 0);
    FramePushClass(view, UiCtlBorderProc, 0);
    CtlViewCreatePage(view, {0, DlgCustomizeListProc, (uintptr_t)&request});

    // A request that nobody answers stays all zero, and the page then opens with no windows
    // instead of reading null arrays.
    const bool listed = request.count && request.childCodes && request.windowPrefs;
    for (unsigned i = 0; listed && i < request.count; ++i) {
        Saved& s = *c->saved.Add();
        s.childCode = request.childCodes[i];
        s.windowPref = request.windowPrefs[i];
        PrefGetWindow(s.windowPref, &s.window);
    }
    c->firstPlacementCode = request.firstFreeCode;
    // Placement frames become children of the request's parent, numbered on from its first free
    // code: 40 and three windows give 40, 41 and 42. param lives for one pass of the loop, so its
    // address is good only during FrameCreate.
    for (unsigned i = 0; i < c->saved.Count() && request.parent; ++i) {
        const UiPlaceParam param = {c->saved[i].childCode, c->saved[i].windowPref};
        FrameCreate(request.parent, 1, request.firstFreeCode + i, UiCtlPlaceProc, (uintptr_t)&param);
    }
    // Revert was created disabled, which is right while nothing differs from the snapshots. Reset
    // has to be worked out, because a window may have left its default before the page opened.
    bool away = false;
    for (const Saved& s : c->saved)
        away |= !PrefWindowIsDefault(s.windowPref);
    FrameEnable(FrameGetChild(page, CHILD_RESET), away);
    FrameRegisterBroadcast(page, PREF_MSG_WINDOW_CHANGED);
}

void Layout(FrameId page, const FrameMsgLayout& msg) {
    const FrameRect& r = msg.client;
    const float line = FrameGetStyleFontHeight(0);
    const float width = r.x1 - r.x0;
    auto height = [&](unsigned child, float w) { return FrameMeasure(FrameGetChild(page, child), {w, 0}).y; };
    auto place = [&](unsigned child, float x, float y, float w, float h) {
        // Negative sizes become 0. On a page narrower than the column the list's width would
        // otherwise be minus half a line.
        FrameSetRect(FrameGetChild(page, child), {x, y}, {w > 0 ? w : 0, h > 0 ? h : 0});
    };
    float top = r.y1;
    const float header = height(CHILD_HEADER, width);
    place(CHILD_HEADER, r.x0, top - header, width, header);
    top -= header + line / 2;
    const float column = width < COLUMN_WIDTH ? width : COLUMN_WIDTH;
    const float cx = r.x1 - column;
    float y = top;
    for (unsigned child : {CHILD_TEXT_2, CHILD_TEXT_3}) {
        const float h = height(child, column);
        place(child, cx, y - h, column, h);
        y -= h + line;
    }
    for (unsigned child : {CHILD_RESET, CHILD_REVERT}) {
        const float h = height(child, BUTTON_WIDTH);
        place(child, cx, y - h, BUTTON_WIDTH, h);
        y -= h;
    }
    place(CHILD_LIST, r.x0, r.y0, cx - line / 2 - r.x0, top - r.y0);
}

}  // namespace

// Class info and create are handled without state; the second switch runs only while *hdr->param
// holds the Customize. Messages before creation or after destruction go straight to the base
// class.
int DlgCustomizeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        Customize* c = new (ExeHeapAlloc(sizeof(Customize), 0, "qm\\ui\\dialog\\dlgcustomize.cpp", __LINE__)) Customize;
        c->frameId = id;
        *hdr->param = (uintptr_t)c;
        // The state is in its slot before the children are made, so a message that reaches the
        // page during Create finds it.
        Create(c);
        return result;
    }
    default: break;
    }
    if (!hdr->param || !*hdr->param)
        return FrameCallBaseProc(hdr, p1, p2);
    Customize* c = (Customize*)*hdr->param;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        // The placement frames are children of the request's parent, not of this page, so they do
        // not go with its children. This broadcast tells them that the page is closing.
        FrameBroadcast(UI_MSG_PLACEMENT_DESTROY, nullptr, 0);
        // The object was built by placement new on ExeHeapAlloc memory, so its destructor has to
        // be called by hand before the memory is freed.
        c->~Customize();
        ExeHeapFree(c);
        *hdr->param = 0;
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId != CTL_BTN_NOTIFY_CLICKED)
            break;
        if (n.childId == CHILD_RESET) {
            for (unsigned i = c->saved.Count(); i-- > 0;)
                PrefResetWindow(c->saved[i].windowPref);
            FrameEnable(FrameGetChild(id, CHILD_RESET), false);
        } else if (n.childId == CHILD_REVERT) {
            for (const Saved& s : c->saved)
                PrefSetWindow(s.windowPref, s.window);
            FrameEnable(FrameGetChild(id, CHILD_REVERT), false);
        }
        break;
    }
    case FRAME_MSG_LAYOUT: Layout(id, *(const FrameMsgLayout*)p1); return 0;
    case PREF_MSG_WINDOW_CHANGED:
        if (IsSaved(*c, ((const PrefMsg*)p1)->pref))
            UpdateButtons(*c);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The window list: a check box per listed window that exists, named by its
// window preference.
int DlgCustomizeListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const DlgCustomizeRequest* request = *(const DlgCustomizeRequest* const*)p1;
        ASSERT_TEXT(request, "data.createParam");
        for (unsigned i = 0; request->childCodes && request->windowPrefs && i < request->count; ++i) {
            const FrameId window = request->parent ? FrameGetChild(request->parent, request->childCodes[i]) : 0;
            // A window that does not exist or is flagged DLG_CUSTOMIZE_NO_BOX gets no box, yet the
            // page still snapshots it, so Reset and Revert cover it. flags may be null, which
            // leaves every window unflagged.
            if (!window || (request->flags && (request->flags[i] & DLG_CUSTOMIZE_NO_BOX)))
                continue;
            const unsigned pref = request->windowPrefs[i];
            // The preference is the box's child code, so notifications and broadcasts lead to a
            // box without a lookup table. A preference listed twice would give two boxes the same
            // code.
            ASSERT_TEXT(!FrameGetChild(id, pref), "!FrameGetChild(frameId, childCode)");
            const wchar_t* title = FrameGetTitle(window);
            const FrameId box = FrameCreate(id, 0x8300, pref, UiCtlBtnProc, (uintptr_t)TextEncodeLiteral(title));
            DlgSetChecked(box, PrefWindowIsVisible(pref));
        }
        FrameRegisterBroadcast(id, PREF_MSG_WINDOW_CHANGED);
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == CTL_BTN_NOTIFY_CHECKED || n.notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            PrefSetWindowVisible(n.childId, n.notifyId == CTL_BTN_NOTIFY_CHECKED);
        break;
    }
    case PREF_MSG_WINDOW_CHANGED: {
        const PrefMsg& msg = *(const PrefMsg*)p1;
        if (const FrameId box = FrameGetChild(id, msg.pref))
            DlgSetChecked(box, ((const PrefWindow*)msg.datum)->flags & PREF_WINDOW_VISIBLE);
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& msg = *(const FrameMsgLayout*)p1;
        // Boxes are stacked from the top edge down. The measure branch walks the children in the
        // same way, so its height is what this stack needs.
        float y = msg.client.y1;
        const float width = msg.client.x1 - msg.client.x0;
        for (FrameId box = FrameGetRelated(id, 1, 0); box; box = FrameGetRelated(id, 5, box)) {
            const float h = FrameMeasure(box, {width, 0}).y;
            y -= h;
            FrameSetRect(box, {msg.client.x0, y}, {width, h});
        }
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& msg = *(const FrameMsgMeasure*)p1;
        // The widest box and the sum of the heights: 120 by 20 and 150 by 20 give 150 by 40, an
        // empty list 0 by 0.
        FrameVec2 size = {0, 0};
        for (FrameId box = FrameGetRelated(id, 1, 0); box; box = FrameGetRelated(id, 5, box)) {
            const FrameVec2 each = FrameMeasure(box, {msg.innerWidth, 0});
            size.x = each.x > size.x ? each.x : size.x;
            size.y += each.y;
        }
        *msg.result = size;
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
