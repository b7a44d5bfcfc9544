// The options dialog: its header line, the tab control with the five pages,
// the remembered page and the dialog's stored place.
#include "base/rtl/prop.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/dialog/dlgopt.h"
#include "qm/ui/uictlplace.h"

namespace {

const unsigned STR_HEADER = 1346;
const unsigned WINDOW_PREF_GAME = 69;
const unsigned WINDOW_PREF_OUTSIDE = 70;
// Doubles as the mark of a usable record: Create restores a stored place only if its flags, apart
// from visibility, equal this value.
const unsigned WINDOW_RECORD_FLAGS = PREF_WINDOW_ANCHOR_X1 | PREF_WINDOW_ANCHOR_Y1;  // left and top
const unsigned HEADER_EFFECT = 16;

struct PageInfo {
    unsigned titleId;
    FrameProc proc;
    bool scrolled;
    bool inGameOnly;
};
// The index is the page code used by the tab control, s_lastPage and DLG_OPTIONS_PAGE_CUSTOMIZE,
// so reordering the entries changes what those codes mean.
const PageInfo PAGES[DLG_OPTIONS_PAGES] = {
    {38697, DlgOptGeneralProc, true, false}, {38700, DlgOptGrProc, true, false},
    {38701, DlgOptSoundProc, true, false},   {38699, DlgKeyProc, false, true},
    {38698, DlgCustomizeProc, false, true},
};

// Lives as long as the program, so a dialog opened again returns to the page shown before. It
// starts at 0, the general page.
unsigned s_lastPage;

unsigned WindowPref(unsigned styles) {
    return styles & DLG_OPTIONS_STYLE_OUTSIDE_GAME ? WINDOW_PREF_OUTSIDE : WINDOW_PREF_GAME;
}

void BroadcastCustomize(bool shown) {
    uint32_t word = shown;
    FrameBroadcast(UI_MSG_PLACEMENT_SHOW, &word, sizeof(word));
}

// A null proc still adds a tab, with a default frame behind it, and then disables it. Skipping it
// instead would shift the codes of the pages that follow.
void AddPage(FrameId tabs, unsigned code, FrameProc proc, bool scrolled) {
    const PageInfo& info = PAGES[code];
    const FrameProc frameProc = !proc ? FrameDefProc : scrolled ? UiCtlViewProc : proc;
    const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {
        (uintptr_t)TextEncodeId(info.titleId), scrolled ? CTL_VIEW_STYLE_SCROLL_ON_RIGHT : 0u, code,
        (uintptr_t)frameProc, 0};
    FrameId page = 0;
    FrameSendMsg(tabs, CTL_PAGE_MSG_ADD, (void*)record, &page);
    if (!proc) {
        FrameSendMsg(tabs, CTL_PAGE_MSG_DISABLE, (void*)(uintptr_t)code, nullptr);
        return;
    }
    if (scrolled) {
        // A scrolled page is nested: the tab holds a view, the view holds a frame list, and the
        // page's own procedure runs as the list's single item.
        CtlViewCreatePage(page, {0, CtlFrameListProc, 0});
        CtlFrameListAddItem(CtlViewGetPage(page), {0, 0, proc, 0});
    }
}

void Create(FrameId dialog, unsigned styles) {
    const TextParam params[] = {{TEXT_PARAM_NUM1, BuildGetNumber()}, {TEXT_PARAM_STR1, 0, ProductGetShortName()}, {}};
    const FrameId header = FrameCreate(dialog, 0, DLG_OPTIONS_CHILD_HEADER, CtlTextProc,
                                       (uintptr_t)TextEncodeParams(STR_HEADER, params));
    FrameSendMsg(header, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)HEADER_EFFECT, nullptr);
    const FrameId tabs = FrameCreate(dialog, CTL_PAGE_STYLE_MULTI_ROW, DLG_OPTIONS_CHILD_TABS, UiCtlPageProc, 0);
    const bool outside = styles & DLG_OPTIONS_STYLE_OUTSIDE_GAME;
    for (unsigned code = 0; code < DLG_OPTIONS_PAGES; ++code) {
        const PageInfo& info = PAGES[code];
        AddPage(tabs, code, outside && info.inGameOnly ? nullptr : info.proc, info.scrolled);
    }
    if (styles & DLG_OPTIONS_STYLE_CUSTOMIZE) {
        // This style overrides the remembered page and leaves s_lastPage as it was.
        FrameSendMsg(tabs, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)DLG_OPTIONS_PAGE_CUSTOMIZE, nullptr);
        BroadcastCustomize(true);
    } else if (CtlPageIsPageEnabled(tabs, s_lastPage)) {
        // The remembered page may be disabled now: after the key page in game, a dialog opened
        // outside the game has that tab disabled, and no selection is sent.
        FrameSendMsg(tabs, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)s_lastPage, nullptr);
        BroadcastCustomize(s_lastPage == DLG_OPTIONS_PAGE_CUSTOMIZE);
    }

    PrefWindow window;
    PrefGetWindow(WindowPref(styles), &window);
    // Any other combination of flags leaves the dialog where it is, since the offsets would not be
    // measured from the left and top edges.
    if ((window.flags & ~PREF_WINDOW_VISIBLE) == WINDOW_RECORD_FLAGS) {
        FramePosition position;
        PrefWindowGetPlacement(window, &position);
        FrameSetPosition(dialog, position);
    }
}

// Vertical coordinates grow upwards. The header is measured at the full client width because its
// height can depend on it. In a client from 0 to 600 with a header of 20, the tabs start at 20 and
// are 580 high; in a client lower than the header they get height 0.
void Layout(FrameId dialog, const FrameMsgLayout& msg) {
    const FrameRect& client = msg.client;
    const float width = client.x1 - client.x0;
    const FrameId header = FrameGetChild(dialog, DLG_OPTIONS_CHILD_HEADER);
    // The header along the client's low edge, the tabs above it with the rest.
    const float headerHeight = FrameMeasure(header, {width, 0}).y;
    FrameSetRect(header, {client.x0, client.y0}, {width, headerHeight});
    const float rest = client.y1 - headerHeight - client.y0;
    FrameSetRect(FrameGetChild(dialog, DLG_OPTIONS_CHILD_TABS), {client.x0, client.y0 + headerHeight},
                 {width, rest > 0 ? rest : 0});
}

}  // namespace

unsigned DlgOptionsGetLastPage() {
    return s_lastPage;
}

void DlgOptionsSetLastPage(unsigned page) {
    ASSERT_TEXT(page < DLG_OPTIONS_PAGES, "page < DLG_OPTIONS_PAGES");
    s_lastPage = page;
}

// Stores the rectangle in the form Create reads back, keeping the record's current visibility bit.
// With a parent 1000 high and a dialog at y 200 that is 300 high, y1 is 1000 - 500 = 500 and y2 is
// 1000 - 200 = 800.
void DlgOptionsSaveWindow(FrameId dialog, unsigned pref) {
    FrameVec2 position, size, parentSize;
    FrameGetGeometry(dialog, &position, &size, &parentSize, nullptr);
    // Anchored left and top: the vertical offsets count down from the parent's upper edge.
    PrefWindow window;
    window.flags = WINDOW_RECORD_FLAGS | (PrefWindowIsVisible(pref) ? PREF_WINDOW_VISIBLE : 0);
    window.x1 = position.x;
    window.y1 = parentSize.y - (position.y + size.y);
    window.x2 = position.x + size.x;
    window.y2 = parentSize.y - position.y;
    PrefSetWindow(pref, window);
}

int DlgOptionsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_CREATE: {
        // The base procedure handles creation first, and its result is returned once the children
        // have been added.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Create(id, hdr->styles);
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& notify = *(const FrameMsgNotify*)p1;
        if (notify.childId != DLG_OPTIONS_CHILD_TABS || notify.notifyId != CTL_PAGE_NOTIFY_SELECTED)
            break;
        // A dialog opened just for customizing must not replace the page the player last used.
        if (!(hdr->styles & DLG_OPTIONS_STYLE_CUSTOMIZE)) {
            const int current = FrameAsk<int>(FrameGetChild(id, DLG_OPTIONS_CHILD_TABS), CTL_PAGE_MSG_GET_CURRENT);
            // The answer is a signed number and may fall outside the page range, so it is checked
            // before it becomes an index.
            if (current >= 0 && current < (int)DLG_OPTIONS_PAGES)
                s_lastPage = (unsigned)current;
        }
        // Sent on each page selection, so moving to another tab also sends 0 and ends the
        // customize display.
        BroadcastCustomize(notify.notifyParam == DLG_OPTIONS_PAGE_CUSTOMIZE);
        break;
    }
    case FRAME_MSG_LAYOUT: Layout(id, *(const FrameMsgLayout*)p1); return 0;
    case FRAME_MSG_MOVE_END:
    // Saved once when a drag ends, not during it, under the record for in game or outside; the
    // message then goes on to the base procedure.
    case FRAME_MSG_SIZE_END: DlgOptionsSaveWindow(id, WindowPref(hdr->styles)); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
