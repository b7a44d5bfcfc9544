// The scrolling view.
#include "engine/controls/ctlview.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlinti.h"
#include "engine/controls/ctlscroll.h"

namespace {

// Page, content and header get both flags; the scroll bars get BAR_STYLES without the size-parent
// flag.
const unsigned CHILD_STYLES = FRAME_STYLE_SIZE_NOTIFY | FRAME_STYLE_SIZE_PARENT;
const unsigned BAR_STYLES = FRAME_STYLE_SIZE_NOTIFY;
const float TALLER = 0.1f;  // content this much larger than the page still fits
// Bar positions are whole units where the fast rounding is exact: content
// measured larger (an image a text's sender made huge) scrolls no further.
const float BAR_REACH = 0x1FFFFF;

// What one view remembers between messages. Page, content, header and bars are not kept here but
// looked up by child code at each use, so a child that has been destroyed reads as 0 instead of
// leaving a stale id behind.
struct View {
    int step = CTL_VIEW_SCROLL_STEP;
    FrameId frameId = 0;
    bool barsShown = true;
    // Layout compares the new size with this one to decide whether to send the content-changed
    // notification. It starts at zero, so the first layout of a non-empty content notifies.
    FrameVec2 contentSize = {0, 0};  // at the last layout
};

FrameId Page(FrameId viewId) {
    return FrameGetChild(viewId, CTL_VIEW_CHILD_PAGE);
}

// 0 while there is no page or nothing has been created in it; Layout, measuring and forwarding
// then do nothing.
FrameId Content(FrameId viewId) {
    const FrameId page = Page(viewId);
    return page ? FrameGetChild(page, 0) : 0;
}

// Collects what the bar itself holds, since the view keeps no copy of position or range. A missing
// bar reads as all zero, which the callers take as "not scrolled".
CtlViewScrollData ScrollData(FrameId barId) {
    if (!barId)
        return {0, 0, 0, 0};
    const CtlScrollRange range = CtlScrollGetRange(barId);
    int position = 0;
    FrameSendMsg(barId, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
    return {CtlSendMsg72Out(barId), range.min, range.max, position};
}

int Position(FrameId barId) {
    return barId ? ScrollData(barId).position : 0;
}

// Moves the content to match the bars. Bar positions count from the left and the top while y grows
// upwards, so a horizontal 30 shifts the content by -30 and a vertical 30 lifts it by +30. A
// missing bar counts as 0, so a content whose bar has gone returns to its start. To be called
// after whatever may change a position.
void ApplyOffsets(FrameId viewId) {
    const FrameId page = Page(viewId);
    if (!page)
        return;
    const int h = Position(FrameGetChild(viewId, CTL_VIEW_CHILD_HSCROLL));
    const int v = Position(FrameGetChild(viewId, CTL_VIEW_CHILD_VSCROLL));
    FrameSetScrollOffset(page, {(float)-h, (float)v});
}

// Without a bar the request is dropped. The offset is taken from the bar afterwards rather than
// from the argument, so the content follows the position the bar really holds.
void SetScroll(FrameId viewId, unsigned barCode, int position) {
    const FrameId bar = FrameGetChild(viewId, barCode);
    if (!bar || Position(bar) == position)
        return;
    FrameSendMsg(bar, CTL_SCROLL_MSG_SET_POSITION, (void*)(intptr_t)position, nullptr);
    ApplyOffsets(viewId);
}

FrameId CreateChild(FrameId parentId, unsigned code, const CtlViewChild& child) {
    return FrameCreate(parentId, child.styles | CHILD_STYLES, code, child.proc, child.createParam);
}

// The old content is destroyed first because the new one takes the same code 0, by which Content
// finds it. Needs the page, so Create makes that beforehand.
void CreateContent(FrameId viewId, const CtlViewChild& content) {
    const FrameId page = Page(viewId);
    if (!page)
        return;
    FrameDestroyChildren(page);
    CreateChild(page, 0, content);
}

// One bar of the layout: made when the content needs it, placed on its edge.
struct BarSpec {
    unsigned code;
    unsigned styles;
    // False when the view has no style for this direction; then no bar is made, however large the
    // content.
    bool scrolls;
    bool atLow;  // left or bottom
    // Both are lengths along the bar's own direction, with the room as it was before either bar
    // was placed.
    float content, available;
};

// avail goes in as the free room and comes out smaller by the bar and its gap, so the next call
// works with what this one left. Without a needed bar it stays untouched.
void LayoutBar(View* view, unsigned viewStyles, const BarSpec& spec, FrameProc scrollClass, FrameRect* avail) {
    const FrameId viewId = view->frameId;
    FrameId bar = FrameGetChild(viewId, spec.code);
    // With 200 units of room a content of 200.05 gets no bar and one of 200.2 does, unless the
    // always style asks for the bar anyway.
    const bool needed =
        spec.scrolls && ((viewStyles & CTL_VIEW_STYLE_SCROLL_ALWAYS) || spec.content > spec.available + TALLER);
    if (!needed) {
        // Destroyed, not hidden: the position goes with the bar, and ApplyOffsets then reads 0.
        if (bar)
            FrameDestroy(bar);
        return;
    }
    if (!bar) {
        bar = FrameCreate(viewId, spec.styles, spec.code, CtlScrollProc, 0);
        // Pushed only when the bar is made; doing it at every layout would stack the class again
        // and again on the same bar.
        if (scrollClass)
            FramePushClass(bar, scrollClass, 0);
    }
    // A bar hidden by the flag still exists with its position and range, so the view can be
    // scrolled by message.
    FrameShow(bar, view->barsShown);
    const bool vertical = spec.code == CTL_VIEW_CHILD_VSCROLL;
    const unsigned edge = vertical ? (spec.atLow ? FRAME_PLACE_LEFT : FRAME_PLACE_RIGHT)
                                   : (spec.atLow ? FRAME_PLACE_BOTTOM : FRAME_PLACE_TOP);
    const unsigned flags = vertical ? edge | FRAME_PLACE_FILL_HEIGHT | FRAME_PLACE_CONSUME_WIDTH
                                    : edge | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;
    FrameMarginsPlace(bar, flags, avail, nullptr);
    // The gap comes off the same edge the bar was placed on, so it lies between bar and page.
    FrameMarginsShrink(CTL_VIEW_BAR_GAP, edge, avail);
}

// In a scrolling direction the limit passed is 0 instead of the room, because the content may
// outgrow the page there. In the other direction it gets the room that is left.
FrameVec2 MeasureContent(FrameId content, unsigned styles, const FrameRect& avail) {
    const bool horz = styles & (CTL_VIEW_STYLE_SCROLL_ON_BOTTOM | CTL_VIEW_STYLE_SCROLL_ON_TOP);
    const bool vert = styles & (CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT);
    return FrameMeasure(content, {horz ? 0 : avail.x1 - avail.x0, vert ? 0 : avail.y1 - avail.y0});
}

// Clamped before the conversion, so that a huge size cannot leave the exact range; 100.2 becomes
// 101.
int BarCeil(float units) {
    return MathCeilToInt(std::clamp(units, -BAR_REACH, BAR_REACH));
}

// The counterpart for lower ends: 100.8 becomes 100. Used together, the two round a range outwards
// and cut nothing off it.
int BarFloor(float units) {
    return MathFloorToInt(std::clamp(units, -BAR_REACH, BAR_REACH));
}

void SetBar(FrameId barId, float page, float content) {
    if (!barId)
        return;
    // The header and the horizontal bar may take more than the client height; a negative page must
    // become 0 before it turns unsigned.
    FrameSendMsg(barId, CTL_SCROLL_MSG_SET_PAGE, (void*)(uintptr_t)MathRoundToUnsigned(std::fmax(page, 0.0f)),
                 nullptr);
    // The range is the whole content, not the content less the page: 300.2 units give 0 to 301.
    const CtlScrollRange range = {0, BarCeil(content)};
    FrameSendMsg(barId, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
}

// Takes the header's room, measures the content, decides and places the bars, measures again if
// they took room, then tells the bars the sizes and places page and content. Without a content
// nothing is placed.
void Layout(View* view, unsigned styles, const FrameMsgLayout& msg) {
    const FrameId viewId = view->frameId;
    const FrameId content = Content(viewId);
    if (!content)
        return;
    FrameRect avail = {0, 0, msg.clientWidth, msg.clientHeight};
    const FrameId header = FrameGetChild(viewId, CTL_VIEW_CHILD_HEADER);
    const bool headerShown = header && FrameIsShown(header);
    FrameVec2 headerSize = {0, 0};
    if (headerShown)
        FrameMarginsAdd(header, FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT, &avail,
                        &headerSize, nullptr);
    // y grows upwards, so the top of the remaining room is the header's lower edge.
    const float headerBottom = avail.y1;

    FrameVec2 size = MeasureContent(content, styles, avail);
    const FrameVec2 oldSize = view->contentSize;
    // Read before LayoutBar and SetBar, which may destroy the bars or change what they report; the
    // notification needs the earlier values.
    const CtlViewScrollData oldHorz = ScrollData(FrameGetChild(viewId, CTL_VIEW_CHILD_HSCROLL));
    const CtlViewScrollData oldVert = ScrollData(FrameGetChild(viewId, CTL_VIEW_CHILD_VSCROLL));
    FrameProc scrollClass = nullptr;
    // Sent to the view's own frame so that a class built on it can answer; with no answer
    // scrollClass stays null and the bars are plain.
    FrameSendMsg(viewId, CTL_VIEW_MSG_GET_SCROLL_CLASS, nullptr, &scrollClass);
    // The hook may run code that destroys the view, after which neither the frame nor the record
    // may be used.
    if (!FrameIsValid(viewId))
        return;

    // Both bars are decided from the sizes before either takes its room.
    const FrameRect before = avail;
    const BarSpec vert = {CTL_VIEW_CHILD_VSCROLL, BAR_STYLES,
                          (styles & (CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT)) != 0,
                          (styles & CTL_VIEW_STYLE_SCROLL_ON_LEFT) != 0, size.y, before.y1 - before.y0};
    const BarSpec horz = {CTL_VIEW_CHILD_HSCROLL, BAR_STYLES | CTL_SCROLL_STYLE_HORZ,
                          (styles & (CTL_VIEW_STYLE_SCROLL_ON_BOTTOM | CTL_VIEW_STYLE_SCROLL_ON_TOP)) != 0,
                          (styles & CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) != 0, size.x, before.x1 - before.x0};
    // The vertical bar goes first and gets the full height below the header; the horizontal one
    // then fills the width that is left beside it.
    LayoutBar(view, styles, vert, scrollClass, &avail);
    LayoutBar(view, styles, horz, scrollClass, &avail);
    // The header was first placed over the full width to learn its height. Now it is placed again
    // in the same band but with the narrowed width, so it lines up with the page.
    if (headerShown) {
        FrameRect band = {avail.x0, headerBottom, avail.x1, headerBottom + headerSize.y};
        FrameMarginsPlace(header, FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH, &band, nullptr);
    }
    // A content that does not scroll in one direction was measured against room a bar has since
    // taken. Text that wraps, for instance, can become taller when its width shrinks.
    if (avail.x1 - avail.x0 != before.x1 - before.x0 || avail.y1 - avail.y0 != before.y1 - before.y0)
        size = MeasureContent(content, styles, avail);

    // Looked up afresh, since LayoutBar may have made or destroyed either bar.
    const FrameId vbar = FrameGetChild(viewId, CTL_VIEW_CHILD_VSCROLL);
    const FrameId hbar = FrameGetChild(viewId, CTL_VIEW_CHILD_HSCROLL);
    const float availWidth = avail.x1 - avail.x0, availHeight = avail.y1 - avail.y0;
    SetBar(vbar, availHeight, size.y);
    SetBar(hbar, availWidth, size.x);

    FrameRect pageRect = avail;
    FrameMarginsPlace(Page(viewId), FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &pageRect, nullptr);
    const float x = (styles & CTL_VIEW_STYLE_ALIGN_RIGHT) && size.x < availWidth ? availWidth - size.x : 0;
    // y is the content's lower edge. In a page of 200, a content of 150 gets y 50 and touches the
    // top, or 0 with the bottom style. One of 500 gets -300, so its top is at the page's top, and
    // a vertical position of 300 brings its bottom into view.
    const float y = (styles & CTL_VIEW_STYLE_ALIGN_BOTTOM) && size.y < availHeight ? 0 : availHeight - size.y;
    FrameSetRect(content, {x, y}, size);
    // Repeated at every layout because a bar may be gone or its range may have changed.
    ApplyOffsets(viewId);

    // The view takes the wheel only while a bar is shown; otherwise the flag is cleared again.
    const bool wheel = (vbar && FrameIsShown(vbar)) || (hbar && FrameIsShown(hbar));
    FrameSetMouseFlags(viewId, wheel ? FRAME_MOUSE_WHEEL : 0, wheel ? 0 : FRAME_MOUSE_WHEEL);

    // Stored before the notification, so that a layout caused by its receiver compares with the
    // new size. The notification comes last and the record is not used after it.
    view->contentSize = size;
    if (size.x != oldSize.x || size.y != oldSize.y) {
        // A local record: the receiver must copy whatever it wants to keep beyond the call.
        CtlViewContentChanged changed = {oldSize, oldHorz, oldVert, size, ScrollData(hbar), ScrollData(vbar)};
        FrameNotify(viewId, CTL_VIEW_NOTIFY_CONTENT_CHANGED, (uintptr_t)&changed, nullptr);
    }
}

// Positive is towards the end. No offset is applied here; ApplyOffsets runs when the bar reports a
// position to ChildNotify.
void Smooth(FrameId barId, int delta) {
    FrameSendMsg(barId, CTL_SCROLL_MSG_SMOOTH, (void*)(intptr_t)delta, nullptr);
}

// Returns true when the notification was the view's to handle.
bool ChildNotify(View* view, const FrameMsgNotify& notify) {
    const FrameId viewId = view->frameId;
    // The content's notifications reach the view by way of the page, which repeats them as its
    // own. They are repeated once more here, so the view's owner sees the view as their sender.
    if (notify.frameId == Page(viewId) && notify.notifyId >= FRAME_NOTIFY_EX) {
        FrameNotify(viewId, notify.notifyId, notify.notifyParam, notify.notifyData);
        return true;
    }
    const FrameId bar = notify.frameId;
    const bool isBar = bar == FrameGetChild(viewId, CTL_VIEW_CHILD_HSCROLL) ||
                       bar == FrameGetChild(viewId, CTL_VIEW_CHILD_VSCROLL);
    if (!isBar)
        return false;
    const int page = (int)CtlSendMsg72Out(bar);
    switch (notify.notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_FORWARD: Smooth(bar, view->step); return true;
    case CTL_SCROLL_NOTIFY_LINE_BACK: Smooth(bar, -view->step); return true;
    // A page step leaves one line step of the old page in view: with a page of 200 and a step of
    // 32 it moves by 168.
    case CTL_SCROLL_NOTIFY_PAGE_FORWARD: Smooth(bar, page - view->step); return true;
    case CTL_SCROLL_NOTIFY_PAGE_BACK: Smooth(bar, view->step - page); return true;
    case CTL_SCROLL_NOTIFY_POSITION:
        // The bar reports where it wants to be; the view sets that position and then moves the
        // content along.
        FrameSendMsg(bar, CTL_SCROLL_MSG_SET_POSITION, (void*)notify.notifyParam, nullptr);
        ApplyOffsets(viewId);
        return true;
    default: return false;
    }
}

void EnsureVisible(FrameId viewId, const FrameRect& rect) {
    ASSERT_TEXT(MathRectIsValid(&rect.x0), "MathRectIsValid(data)");
    if (const FrameId hbar = FrameGetChild(viewId, CTL_VIEW_CHILD_HSCROLL)) {
        // Rounded outwards so that the whole rectangle counts: 10.6 to 20.2 asks for 10 to 21.
        const CtlScrollRange range = {BarFloor(rect.x0), BarCeil(rect.x1)};
        FrameSendMsg(hbar, CTL_SCROLL_MSG_SHOW_RANGE, (void*)&range, nullptr);
    }
    if (const FrameId vbar = FrameGetChild(viewId, CTL_VIEW_CHILD_VSCROLL)) {
        const int max = CtlScrollGetRange(vbar).max;
        // The rectangle is measured from the content's bottom and the bar counts from its top, so
        // the ends swap. In a content of 500, y from 100 to 150 is the bar's range 350 to 400.
        const CtlScrollRange range = {max - BarCeil(rect.y1), max - BarFloor(rect.y0)};
        FrameSendMsg(vbar, CTL_SCROLL_MSG_SHOW_RANGE, (void*)&range, nullptr);
    }
}

// Returns true when the message was the view's own.
bool HandleControlMsg(View* view, unsigned msgId, void* p1, void* p2) {
    const FrameId viewId = view->frameId;
    switch (msgId) {
    case CTL_VIEW_MSG_SHOW_HEADER: {
        const FrameId header = FrameGetChild(viewId, CTL_VIEW_CHILD_HEADER);
        ASSERT_TEXT(header, "headerId");
        if (header)
            FrameShow(header, p1 != nullptr);
        // Showing or hiding the header changes the room for the page and the bars.
        FrameInvalidateLayout(viewId);
        return true;
    }
    case CTL_VIEW_MSG_SET_VERT_SCROLL: SetScroll(viewId, CTL_VIEW_CHILD_VSCROLL, (int)(intptr_t)p1); return true;
    case CTL_VIEW_MSG_CREATE_PAGE: CreateContent(viewId, *(const CtlViewChild*)p1); return true;
    case CTL_VIEW_MSG_SET_SCROLL_STEP: view->step = (int)(intptr_t)p1; return true;
    case CTL_VIEW_MSG_SET_HORZ_SCROLL: SetScroll(viewId, CTL_VIEW_CHILD_HSCROLL, (int)(intptr_t)p1); return true;
    case CTL_VIEW_MSG_CREATE_HEADER:
        // The old header must go first, as the new one takes the same child code.
        if (const FrameId old = FrameGetChild(viewId, CTL_VIEW_CHILD_HEADER))
            FrameDestroy(old);
        CreateChild(viewId, CTL_VIEW_CHILD_HEADER, *(const CtlViewChild*)p1);
        return true;
    case CTL_VIEW_MSG_ENSURE_VISIBLE: EnsureVisible(viewId, *(const FrameRect*)p1); return true;
    case CTL_VIEW_MSG_SHOW_SCROLL_BARS:
        // Just kept here; LayoutBar applies it to the bars in the layout asked for below.
        view->barsShown = p1 != nullptr;
        FrameInvalidateLayout(viewId);
        return true;
    case CTL_VIEW_MSG_GET_VERT_SCROLL:
    case CTL_VIEW_MSG_GET_HORZ_SCROLL:
        ASSERT_TEXT(p2, "scrollData");
        if (p2)
            *(CtlViewScrollData*)p2 = ScrollData(FrameGetChild(
                viewId, msgId == CTL_VIEW_MSG_GET_VERT_SCROLL ? CTL_VIEW_CHILD_VSCROLL : CTL_VIEW_CHILD_HSCROLL));
        return true;
    case CTL_VIEW_MSG_GET_PAGE:
        ASSERT_TEXT(p2, "pageId");
        // Gives the content, not the clipping page around it; 0 when there is none.
        if (p2)
            *(FrameId*)p2 = Content(viewId);
        return true;
    case CTL_VIEW_MSG_GET_HEADER:
        ASSERT_TEXT(p2, "headerId");
        if (p2)
            *(FrameId*)p2 = FrameGetChild(viewId, CTL_VIEW_CHILD_HEADER);
        return true;
    default: return false;
    }
}

void Create(const FrameMsgHdr* hdr, View* view, void* p1) {
    const FrameId id = hdr->frameId;
    const unsigned styles = hdr->styles;
    ASSERT_TEXT(!((styles & CTL_VIEW_STYLE_SCROLL_ON_LEFT) && (styles & CTL_VIEW_STYLE_SCROLL_ON_RIGHT)),
                "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_LEFT) && "
                "FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT))");
    ASSERT_TEXT(!((styles & CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && (styles & CTL_VIEW_STYLE_SCROLL_ON_TOP)),
                "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && "
                "FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_TOP))");
    view->frameId = id;
    // Must come before the content, which is created inside it.
    FrameCreate(id, CHILD_STYLES, CTL_VIEW_CHILD_PAGE, CtlViewPageProc, 0);
    // p1 points to the create parameter, which is itself a pointer. When that is null the view
    // starts empty and can be given a content later with CtlViewCreatePage.
    if (const CtlViewChild* content = *(const CtlViewChild* const*)p1)
        CreateContent(id, *content);
}

bool HandleMsg(const FrameMsgHdr* hdr, View* view, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_LAYOUT: Layout(view, hdr->styles, *(const FrameMsgLayout*)p1); break;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        if (const FrameId content = Content(id)) {
            // The view asks for no more than the room offered, since the rest can be scrolled: a
            // content of 300 x 800 offered 400 x 500 gives 300 x 500.
            const FrameVec2 size = FrameMeasure(content, {measure->innerWidth, measure->innerHeight});
            *measure->result = {std::fmin(size.x, measure->innerWidth), std::fmin(size.y, measure->innerHeight)};
        }
        break;
    }
    case FRAME_MSG_CHILD_NOTIFY: return !ChildNotify(view, *(const FrameMsgNotify*)p1);
    case FRAME_MSG_MOUSE_WHEEL: {
        // The wheel moves the vertical bar and falls back on the horizontal one when there is no
        // vertical.
        FrameId bar = FrameGetChild(id, CTL_VIEW_CHILD_VSCROLL);
        if (!bar)
            bar = FrameGetChild(id, CTL_VIEW_CHILD_HSCROLL);
        // The button field is read as signed here: above zero goes back towards the start.
        if (bar)
            Smooth(bar, (int)((const FrameMsgMouse*)p1)->button > 0 ? -view->step : view->step);
        break;
    }
    default:
        if (hdr->msgId < FRAME_MSG_EX || HandleControlMsg(view, hdr->msgId, p1, p2))
            break;
        // Whatever the view does not know goes on to the content. That includes the scroll class
        // hook when no class on the view has answered it.
        if (const FrameId content = Content(id))
            FrameSendMsg(content, hdr->msgId, p1, p2);
        break;
    }
    return true;
}

}  // namespace

int CtlViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<View> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}

int CtlViewPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc;
        return 0;
    case FRAME_MSG_CREATE:
        FrameSetScrollOffset(hdr->frameId, {0, 0});
        // Clears every mouse flag, so the clipping page asks for no mouse input of its own.
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        // First half of the way from content to owner; ChildNotify does the second. Lower
        // notifications go to the base procedure.
        if (notify->notifyId >= FRAME_NOTIFY_EX) {
            FrameNotify(hdr->frameId, notify->notifyId, notify->notifyParam, notify->notifyData);
            return 0;
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// --- senders
void CtlViewShowHeader(FrameId frameId, bool show) {
    FrameSendMsg(frameId, CTL_VIEW_MSG_SHOW_HEADER, (void*)(uintptr_t)show, nullptr);
}
// The position travels inside the pointer by way of intptr_t, which keeps a negative value intact.
void CtlViewSetVertScroll(FrameId frameId, int position) {
    FrameSendMsg(frameId, CTL_VIEW_MSG_SET_VERT_SCROLL, (void*)(intptr_t)position, nullptr);
}
void CtlViewSetHorzScroll(FrameId frameId, int position) {
    FrameSendMsg(frameId, CTL_VIEW_MSG_SET_HORZ_SCROLL, (void*)(intptr_t)position, nullptr);
}
// Only the address is sent; the record is read during the call and need not outlive it.
void CtlViewCreatePage(FrameId frameId, const CtlViewChild& content) {
    FrameSendMsg(frameId, CTL_VIEW_MSG_CREATE_PAGE, (void*)&content, nullptr);
}
void CtlViewCreateHeader(FrameId frameId, const CtlViewChild& header) {
    FrameSendMsg(frameId, CTL_VIEW_MSG_CREATE_HEADER, (void*)&header, nullptr);
}
void CtlViewSetScrollStep(FrameId frameId, int step) {
    FrameSendMsg(frameId, CTL_VIEW_MSG_SET_SCROLL_STEP, (void*)(intptr_t)step, nullptr);
}
void CtlViewEnsureVisible(FrameId frameId, const FrameRect& rect) {
    FrameSendMsg(frameId, CTL_VIEW_MSG_ENSURE_VISIBLE, (void*)&rect, nullptr);
}
void CtlViewShowScrollBars(FrameId frameId, bool shown) {
    FrameSendMsg(frameId, CTL_VIEW_MSG_SHOW_SCROLL_BARS, (void*)(uintptr_t)shown, nullptr);
}
CtlViewScrollData CtlViewGetVertScroll(FrameId frameId) {
    return FrameAsk<CtlViewScrollData>(frameId, CTL_VIEW_MSG_GET_VERT_SCROLL);
}
CtlViewScrollData CtlViewGetHorzScroll(FrameId frameId) {
    return FrameAsk<CtlViewScrollData>(frameId, CTL_VIEW_MSG_GET_HORZ_SCROLL);
}
FrameId CtlViewGetPage(FrameId frameId) {
    return FrameAsk<FrameId>(frameId, CTL_VIEW_MSG_GET_PAGE);
}
FrameId CtlViewGetHeader(FrameId frameId) {
    return FrameAsk<FrameId>(frameId, CTL_VIEW_MSG_GET_HEADER);
}
