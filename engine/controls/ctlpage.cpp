// The paged control.
#include "engine/controls/ctlpage.h"

#include <algorithm>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlinti.h"

namespace {

// Keeps a set of child pages with one tab button each, and shows one page at a time. A button's
// child code is the bitwise complement of its page's code, so either frame can be found from the
// other without a table. Add creates both frames and selects the first page; a click or a message
// leads to Select, which swaps the pages and asks for a new layout. Layout puts the buttons along
// the top and gives the rest to the pages, and Measure reads the button rows back from the last
// layout.
const unsigned FIRST_CHILD = 1, NEXT_CHILD = 5;
const unsigned BUTTON_STYLES = FRAME_STYLE_SIZE_NOTIFY | CTL_BTN_STYLE_CLICK_ON_PRESS;
const int BEHIND = -1, IN_FRONT = 1;

struct Pages {
    FrameId frameId = 0;
    // Code of the selected page, -1 when there is none. Page codes are therefore not negative.
    int current = -1;
};

FrameId ChildOf(FrameId id, int code) {
    return FrameGetChild(id, (unsigned)code);
}

FrameId PageOf(FrameId id, int pageCode) {
    ASSERT_TEXT(!CtlPageIsBtnCode(pageCode), "!IsBtnCode(pageCode)");
    return ChildOf(id, pageCode);
}

FrameId ButtonOf(FrameId id, int pageCode) {
    ASSERT_TEXT(!CtlPageIsBtnCode(pageCode), "!IsBtnCode(pageCode)");
    return ChildOf(id, CtlPageBtnCode(pageCode));
}

unsigned ButtonCount(FrameId id) {
    unsigned count = 0;
    for (FrameId child = FrameGetRelated(id, FIRST_CHILD, 0); child; child = FrameGetRelated(id, NEXT_CHILD, child))
        count += CtlPageIsBtnCode((int)FrameGetChildCode(child));
    return count;
}

// With the hiding style, fewer than two buttons means that no tab row is shown. An empty control
// counts as single too, so Add checks for children separately.
bool SinglePage(FrameId id, unsigned styles) {
    return (styles & CTL_PAGE_STYLE_HIDE_SINGLE_TAB) && ButtonCount(id) < 2;
}

// The defaults are filled in first and the message may overwrite them, so a control whose art
// nobody supplies still gets usable sizes.
CtlPageArt Art(FrameId id, bool single) {
    CtlPageArt art = CTL_PAGE_ART;
    FrameSendMsg(id, CTL_PAGE_MSG_GET_ART, (void*)(uintptr_t)single, &art);
    return art;
}

// The art's class on a frame; its place in the class stack is kept as the
// frame's user data, so that other art can take the place later.
void PutArtClass(FrameId frameId, FrameProc proc) {
    if (!proc)
        return;
    // User data 0 stands for no art class yet, so the class is pushed and its index kept; later
    // calls reuse that index.
    if (const uintptr_t index = FrameGetUserData(frameId))
        FrameInsertClass(frameId, (unsigned)index, proc, 0);
    else
        FrameSetUserData(frameId, FramePushClass(frameId, proc, 0));
}

// Hides the old page, shows the new one and moves the checked state and the front depth layer to
// its button. Selecting the current page again does nothing and notifies nobody.
void Select(const FrameMsgHdr* hdr, Pages* pages, int code, bool notify) {
    const FrameId id = hdr->frameId;
    if (code == pages->current)
        return;
    if (pages->current >= 0) {
        if (const FrameId old = PageOf(id, pages->current))
            FrameShow(old, false);
        if (const FrameId button = ButtonOf(id, pages->current)) {
            CtlBtnSetChecked(button, false);
            FrameSetDepthLayer(button, BEHIND);
        }
    }
    const FrameId page = PageOf(id, code);
    ASSERT_TEXT(page, "itemFrame");
    if (!page)
        return;
    FrameShow(page, true);
    if (const FrameId button = ButtonOf(id, code)) {
        CtlBtnSetChecked(button, true);
        FrameSetDepthLayer(button, IN_FRONT);
    }
    FrameInvalidateContent(id);
    FrameInvalidateLayout(id);
    // Under these styles Measure reports the current page's size, so a change of page changes the
    // size of the whole control.
    if (hdr->styles & (CTL_PAGE_STYLE_FIT_CURRENT_HEIGHT | CTL_PAGE_STYLE_FIT_CURRENT_WIDTH))
        FrameContentSizeChanged(id);
    // Set before activation and the notice, so code they run that asks for the current page gets
    // the new one.
    pages->current = code;
    FrameActivate(page);
    // Activating the page can run code that destroys the control, hence the check.
    if (notify && FrameIsValid(id))
        FrameNotify(id, CTL_PAGE_NOTIFY_SELECTED, (uintptr_t)code, nullptr);
}

void Add(const FrameMsgHdr* hdr, Pages* pages, const uintptr_t record[], FrameId* out) {
    const FrameId id = hdr->frameId;
    const bool hadChild = FrameGetRelated(id, FIRST_CHILD, 0) != 0;
    // Must be worked out before the new button exists, since that button raises the count. A
    // control with one page is single here and no longer single when the art is fetched below.
    const bool wasSingle = hadChild && SinglePage(id, hdr->styles);
    const int code = (int)record[CTL_PAGE_RECORD_CODE];
    ASSERT_TEXT(!CtlPageIsBtnCode(code), "!IsBtnCode(item.code)");
    const FrameId page = FrameCreate(id, (unsigned)record[CTL_PAGE_RECORD_STYLES] | FRAME_STYLE_SIZE_PARENT,
                                     (unsigned)code, (FrameProc)record[CTL_PAGE_RECORD_PROC],
                                     record[CTL_PAGE_RECORD_PARAM]);
    // Pages start hidden; Select shows the one that is current.
    FrameShow(page, false);
    if (out)
        *out = page;
    const FrameId button = FrameCreate(id, BUTTON_STYLES, (unsigned)CtlPageBtnCode(code), CtlBtnProc,
                                       record[CTL_PAGE_RECORD_BUTTON_PARAM]);
    FrameSetDepthLayer(button, BEHIND);
    const CtlPageArt art = Art(id, SinglePage(id, hdr->styles));
    PutArtClass(button, art.buttonClass);
    PutArtClass(page, art.pageClass);
    if (!hadChild) {
        // The first page becomes current without a notice, as nobody chose it.
        Select(hdr, pages, code, false);
        if (hdr->styles & CTL_PAGE_STYLE_HIDE_SINGLE_TAB)
            FrameShow(button, false);
    } else if (wasSingle) {
        // The second page: the earlier frames take the art of many pages.
        for (FrameId child = FrameGetRelated(id, FIRST_CHILD, 0); child && child != page;
             child = FrameGetRelated(id, NEXT_CHILD, child)) {
            const bool isButton = CtlPageIsBtnCode((int)FrameGetChildCode(child));
            PutArtClass(child, isButton ? art.buttonClass : art.pageClass);
            if (isButton)
                FrameShow(child, true);
        }
    }
    FrameInvalidateContent(id);
    FrameInvalidateLayout(id);
}

// Visits the buttons that take up room in the tab row. A lone hidden tab is skipped, so the layout
// leaves no space for it.
template <class F>
void ForShownButtons(FrameId id, F f) {
    for (FrameId child = FrameGetRelated(id, FIRST_CHILD, 0); child; child = FrameGetRelated(id, NEXT_CHILD, child)) {
        if (CtlPageIsBtnCode((int)FrameGetChildCode(child)) && FrameIsShown(child))
            f(child);
    }
}

// The width cap that fits the shown buttons into one row.
float NarrowingCap(FrameId id, const CtlPageArt& art, float width) {
    const float avail = std::max(0.0f, width - art.rowStartX);
    float cap = std::numeric_limits<float>::infinity();
    for (;;) {
        float sum = 0, widest = 0;
        unsigned count = 0;
        ForShownButtons(id, [&](FrameId button) {
            const float w = std::min(FrameMeasure(button, {0, 0}).x, cap);
            sum += w + art.buttonSpacing;
            ++count;
            // Only buttons below the cap count here. The next cap is thus strictly smaller, which
            // makes the loop end.
            if (w < cap)
                widest = std::max(widest, w);
        });
        // An infinite cap returned from the first pass means that the buttons fit at their own
        // widths.
        if (sum <= avail || !count)
            return cap;
        if (widest >= cap)  // nothing narrower is left: the spacing alone overflows
            return cap;
        cap = widest;
        const float fair = avail / (float)count;
        if (fair > widest)
            return fair;
    }
}

void Layout(const FrameMsgHdr* hdr, const FrameMsgLayout& msg) {
    const FrameId id = hdr->frameId;
    const bool single = SinglePage(id, hdr->styles);
    const CtlPageArt art = Art(id, single);
    const float w = msg.clientWidth, h = msg.clientHeight;
    float pageHeight = h;
    const bool multiRow = hdr->styles & CTL_PAGE_STYLE_MULTI_ROW;
    if (!single) {
        const float cap = multiRow ? std::numeric_limits<float>::infinity() : NarrowingCap(id, art, w);
        float x = art.rowStartX, y = h - art.buttonHeight;
        ForShownButtons(id, [&](FrameId button) {
            // The minimum width is applied after the cap, so it wins when the two conflict.
            const float width = std::max(std::min(FrameMeasure(button, {0, 0}).x, cap), art.minButtonWidth);
            // The first button of a row never wraps, however wide it is, so no row stays empty. At
            // width 100, with buttons of 40, spacing 5 and a start at 0, the third would need 90 +
            // 45 and moves to the next row.
            if (multiRow && x > art.rowStartX && w < x + width + art.buttonSpacing) {
                x = art.rowStartX;
                y -= art.buttonHeight;
            }
            FrameSetRect(button, {x, y}, {width, art.buttonHeight});
            x += width + art.buttonSpacing;
        });
        // The y axis points up and y is the bottom of the lowest button row, so what lies below
        // it, less the gap, is the page's height.
        pageHeight = std::max(0.0f, y - art.gap);
    }
    for (FrameId child = FrameGetRelated(id, FIRST_CHILD, 0); child; child = FrameGetRelated(id, NEXT_CHILD, child)) {
        // Hidden pages get the rectangle as well, so they already have their size when shown.
        if (!CtlPageIsBtnCode((int)FrameGetChildCode(child)))
            FrameSetRect(child, {0, 0}, {w, pageHeight});
    }
    // Measure counts button rows from their positions, which are known only now, so the size has
    // to be asked for again.
    if (multiRow)
        FrameContentSizeChanged(id);
}

// Takes the largest width and height over all pages, or the current page's where a fit style asks
// for it, and adds the height of the button rows.
void Measure(const FrameMsgHdr* hdr, const Pages* pages, const FrameMsgMeasure& msg) {
    const FrameId id = hdr->frameId;
    const bool single = SinglePage(id, hdr->styles);
    const CtlPageArt art = Art(id, single);
    FrameVec2 result = {0, 0}, current = {0, 0};
    float lowest = std::numeric_limits<float>::infinity(), highest = -lowest, tallest = 0;
    for (FrameId child = FrameGetRelated(id, FIRST_CHILD, 0); child; child = FrameGetRelated(id, NEXT_CHILD, child)) {
        const int code = (int)FrameGetChildCode(child);
        if (CtlPageIsBtnCode(code)) {
            if ((hdr->styles & CTL_PAGE_STYLE_MULTI_ROW) && FrameIsShown(child)) {
                FrameVec2 position = {0, 0}, size = {0, 0};
                FrameGetGeometry(child, &position, &size, nullptr, nullptr);
                // The distance between the highest and lowest button gives the number of extra
                // rows. Positions 80 and 60 with a height of 20 mean one row beyond the first.
                lowest = std::min(lowest, (float)(int)position.y);
                highest = std::max(highest, (float)(int)position.y);
                tallest = std::max(tallest, (float)(int)size.y);
            }
            continue;
        }
        const FrameVec2 size = FrameMeasure(child, {msg.innerWidth, msg.innerHeight});
        result = {std::max(result.x, size.x), std::max(result.y, size.y)};
        if (code == pages->current)
            current = size;
    }
    if (hdr->styles & CTL_PAGE_STYLE_FIT_CURRENT_HEIGHT)
        result.y = current.y;
    if (hdr->styles & CTL_PAGE_STYLE_FIT_CURRENT_WIDTH)
        result.x = current.x;
    // Without shown buttons highest stays below lowest, and a tallest under 1 would divide by
    // zero; both cases add no extra rows.
    if ((hdr->styles & CTL_PAGE_STYLE_MULTI_ROW) && art.buttonHeight != 0 && tallest >= 1 && highest >= lowest)
        result.y += (float)((unsigned)(highest - lowest) / (unsigned)tallest) * art.buttonHeight;
    if (!single)
        result.y += art.buttonHeight;
    *msg.result = result;
}

bool HandleMsg(const FrameMsgHdr* hdr, Pages* pages, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    // Meaningful only for the messages that pass a code in p1; for others p1 is a pointer and code
    // is not used.
    const int code = (int)(intptr_t)p1;
    switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        const int child = (int)notify->childId;
        if (CtlPageIsBtnCode(child)) {
            if (notify->notifyId != CTL_BTN_NOTIFY_CLICKED)
                return true;
            // The complement gives the page: a click on button -4 selects page 3. Clicks notify
            // the owner, while CTL_PAGE_MSG_SELECT does not.
            Select(hdr, pages, ~child, true);
            return false;
        }
        // Notices from a page at or above FRAME_NOTIFY_EX are passed to the owner wrapped in a
        // record with the page's code, so the owner can tell which page sent them.
        if (notify->notifyId >= FRAME_NOTIFY_EX) {
            const CtlPageNotify page = {(uint32_t)child, notify->notifyId, (uint32_t)notify->notifyParam};
            FrameNotify(id, CTL_PAGE_NOTIFY_PAGE, (uintptr_t)&page, nullptr);
            return false;
        }
        return true;
    }
    case FRAME_MSG_LAYOUT: Layout(hdr, *(const FrameMsgLayout*)p1); break;
    case FRAME_MSG_MEASURE: Measure(hdr, pages, *(const FrameMsgMeasure*)p1); break;
    case CTL_PAGE_MSG_ADD: Add(hdr, pages, (const uintptr_t*)p1, (FrameId*)p2); break;
    case CTL_PAGE_MSG_DISABLE:
    case CTL_PAGE_MSG_ENABLE:
        // Only the button is enabled or disabled; the page's frame is left as it is, and a code
        // without a button is ignored.
        if (const FrameId button = ButtonOf(id, code))
            FrameEnable(button, hdr->msgId == CTL_PAGE_MSG_ENABLE);
        break;
    case CTL_PAGE_MSG_GET_CURRENT: CtlOut<int>(p2, "code") = pages->current; break;
    case CTL_PAGE_MSG_GET_FRAME: CtlOut<FrameId>(p2, "itemFrame") = PageOf(id, code); break;
    case CTL_PAGE_MSG_GET_CODE:
        ASSERT_TEXT(CtlPageIsBtnCode(code), "IsBtnCode(btnCode)");
        CtlOut<int>(p2, "pageCode") = ~code;
        break;
    case CTL_PAGE_MSG_IS_ENABLED: {
        unsigned& enabled = CtlOut<unsigned>(p2, "isEnabled");
        const FrameId button = ButtonOf(id, code);
        ASSERT_TEXT(button, "btnFrame");
        if (button)
            enabled = FrameIsEnabled(button);
        break;
    }
    case CTL_PAGE_MSG_SELECT: Select(hdr, pages, code, false); break;
    default: break;
    }
    return true;
}

void Create(const FrameMsgHdr* hdr, Pages* pages, void*) {
    pages->frameId = hdr->frameId;
}

}  // namespace

int CtlPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<Pages> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}
