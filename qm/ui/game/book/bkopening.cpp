// The opening book (book type 1): one page beside the book's spine, either
// its contents, whose icon and entry name the page a dropped page item
// fills, or the page the book holds with its take-out button. A page item
// of the book dropped on it while the book holds no pages is listed in the
// contents; choosing its entry puts it in.
#include <algorithm>
#include <bit>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemclibook.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/book/bk.h"

namespace {

// The sizes fit together: 490 less TOP above and below leaves the page's 450, and a quarter of 512
// is the spine's 128.
const FrameVec2 SIZE = {512, 490}, HALF = {256, 450}, ICON = {64, 64};
const float SPINE_W = 128, TOP = 20, CLOSE_Y = 400, BUTTON_H = 24, ENTRY_H = 20;
// Margins {left, bottom, right, top} of the opening book's page.
const FrameRect MARGINS = {8, 12, 16, 24};
const unsigned TEXT_DROP = 72194, TEXT_FITS = 77603, TEXT_CONTENTS = 71972, TEXT_TAKE_OUT = 69950;
const unsigned STYLE_BODY = 12, STYLE_TITLE = 13, STYLE_HEADING = 14;
// Indexes into the texts of a BkPageInfo; an entry there may be null, so it is tested before use.
enum : unsigned { TEXT_BODY = 2, TEXT_FOURTH = 3 };
const unsigned DRAG_ITEM = 5;
const int DRAG_ACCEPT = 3;
// Distinct from 0 on purpose. In a CipherFill, 0 lists the whole range, while this value matches
// no inventory item and so leaves the contents empty.
const ItemId NO_ITEM = ~0u;
const float DIM = 0.5f;
const uint32_t ENTRY_COLOR = 0xff054b50, ENTRY_HOVER = 0xff09828b;
// The range is inclusive and is cut to the book's page count when the contents are filled.
const unsigned FIRST_PAGE = 1, LAST_PAGE = 9;
// A fill of the contents: the pages first..last and the item dropped on the book.
struct CipherFill {
    // Last is inclusive here; Fill turns it into an exclusive end.
    unsigned first, last;
    ItemId dropped;
};
// Private message from the book to its two page frames. HolderProc catches it before the general
// control code sees it.
const unsigned MSG_FILL = 72;
// Private notifications from the page frames to the book, which turns them into the BK_NOTIFY ones
// the window understands.
const unsigned NOTIFY_CHOSEN = 13, NOTIFY_TAKE_OUT = 14;

FrameId Text(FrameId parent, unsigned code, unsigned style, bool multiline) {
    const FrameId text = FrameCreate(parent, 0x100, code, multiline ? CtlTextMlProc : CtlTextProc, 0);
    FrameSetTextStyle(text, style);
    // Labels take no mouse input, like the page frames they lie on.
    FrameSetMouseFlags(text, 0, ~0u);
    return text;
}

// Places a child across the page's width below a top edge; the next top edge.
float Row(FrameId child, float top, bool centred) {
    // A hidden or absent child takes up no height, so the rows below it move up.
    if (!child || !FrameIsShown(child))
        return top;
    // The usable width is 256 - 8 - 16 = 232. A centred child 100 wide then starts at 8 + 66 = 74.
    const float w = HALF.x - MARGINS.x0 - MARGINS.x1;
    const FrameVec2 s = FrameMeasure(child, {w, 0});
    const float width = centred ? std::min(s.x, w) : w;
    FrameSetRect(child, {MARGINS.x0 + (w - width) / 2, top - s.y}, {width, s.y});
    // Coordinates grow upwards, so the next top edge is the lower one: a row 20 high placed at 426
    // returns 406.
    return top - s.y;
}

// The page's art behind a holder, at the page's full size.
void Background(FrameId parent, unsigned code) {
    const FrameId bg = BkArtImage(parent, code, BK_ART_OPENING_PAGE, HALF);
    // The negative layer keeps the art behind the texts and buttons of the same frame.
    FrameSetDepthLayer(bg, -1);
    FrameSetRect(bg, {0, 0}, HALF);
}

// The item dropped on the book is one of the page's items in the inventory.
bool IsPageItem(unsigned page, ItemId item) {
    // Walks the whole inventory until the next item is 0. The item must still be there and also
    // belong to this page, so an item that has gone matches no page.
    for (ItemId i = ItemCliInventoryNextItem(0); i; i = ItemCliInventoryNextItem(i))
        if (i == item && BkPageOfItem(i) == (int)page)
            return true;
    return false;
}

// The entry for page n has code 100 + n, so the fixed children must keep codes below 100.
enum : unsigned { C_UPPER, C_ICON = 2, C_TITLE = 4, C_FITS = 5, C_BACKGROUND = 20, C_FIRST_ENTRY = 100 };

// The contents page. The book sends it a CipherFill, it rebuilds its entries from that, and a
// click on an entry goes back to the book as the page number.
class CBkCipherHalf : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        Background(m_frameId, C_BACKGROUND);
        CtlTextMlSetCodedText(Text(m_frameId, C_UPPER, STYLE_BODY, true), TextEncodeId(TEXT_DROP));
        const FrameId icon = BkArtImage(m_frameId, C_ICON, BK_ART_CIPHER, ICON);
        // The emblem art is the frame and this image, its child 0, carries the page's own picture
        // on top of it.
        FrameCreate(icon, 0x100, 0, CtlImgProc, 0);
        CtlTextSetCodedText(Text(m_frameId, C_TITLE, STYLE_HEADING, false), TextEncodeId(TEXT_CONTENTS));
        CtlTextMlSetCodedText(Text(m_frameId, C_FITS, STYLE_BODY, true), TextEncodeId(TEXT_FITS));
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Code 103 comes back as page 3.
        if (n->childId >= C_FIRST_ENTRY && n->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, NOTIFY_CHOSEN, n->childId - C_FIRST_ENTRY, nullptr);
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = HALF; }
    // Rebuilds everything from the request and the current inventory, so it can be called again at
    // any change. The reference is not kept after the call.
    void Fill(const CipherFill& fill) {
        // The old entries go first because the new ones reuse the same child codes.
        for (unsigned page : m_entries)
            if (const FrameId old = FrameGetChild(m_frameId, C_FIRST_ENTRY + page))
                FrameDestroy(old);
        m_entries.clear();
        const unsigned count = BkPageCount();
        // With 6 as the page count and a last page of 9, the exclusive end is min(10, 6) = 6, so
        // at most pages 1 to 5 are listed.
        const unsigned last = std::min(fill.last + 1, count);
        unsigned iconPage = 0;
        for (unsigned page = std::min(fill.first, count); page < last; ++page) {
            // With a dropped item only the page it belongs to passes; with NO_ITEM none does.
            if (fill.dropped && !IsPageItem(page, fill.dropped))
                continue;
            BkPageInfo info;
            BkGetPageInfo(page, &info);
            const FrameId entry = FrameCreate(m_frameId, 0x300, C_FIRST_ENTRY + page, CtlTextBtnProc, 0);
            const wchar_t* title = BkPageTitle(info);
            // A page without a title still gets an entry, with an empty label.
            CtlTextBtnSetCodedText(entry, title ? title : TextEncodeLiteral(L""));
            FrameSendMsg(entry, CTL_TEXTBTN_MSG_SET_NORMAL_COLOR, (void*)&ENTRY_COLOR, nullptr);
            FrameSendMsg(entry, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, (void*)&ENTRY_HOVER, nullptr);
            m_entries.push_back(page);
            // The last page listed supplies the icon. Pages start at 1, so 0 afterwards means
            // nothing was listed.
            iconPage = page;
        }
        const bool dropped = fill.dropped != NO_ITEM && iconPage;
        ShowIcon(iconPage, dropped);
        if (dropped) {
            BkPageInfo info;
            BkGetPageInfo(iconPage, &info);
            if (info.texts[TEXT_FOURTH])
                CtlTextMlSetCodedText(Child(C_UPPER), info.texts[TEXT_FOURTH]);
        } else {
            // An earlier fill may have put a page's text here, so the prompt to drop a page is set
            // again.
            CtlTextMlSetCodedText(Child(C_UPPER), TextEncodeId(TEXT_DROP));
        }
        FrameShow(Child(C_FITS), dropped);
        if (const wchar_t* name = BkBookName())
            CtlTextSetCodedText(Child(C_TITLE), name);
        LogPrintf(LOG_INFO, "Book: the contents list %u pages", (unsigned)m_entries.size());
        // The entries were recreated without positions; OnLayout gives them their places.
        FrameInvalidateLayout(m_frameId);
    }
    void OnLayout(void*) override {
        // Rows are stacked downwards from 450 - 24 = 426, each starting where the one before
        // ended.
        float top = Row(Child(C_TITLE), HALF.y - MARGINS.y1, false) - FrameGetFontHeight(m_frameId) / 2;
        const FrameId icon = Child(C_ICON);
        FrameSetRect(icon, {(HALF.x - ICON.x) / 2, top - ICON.y}, ICON);
        // The picture is 52 wide in a frame of 64, so a left edge of 6 centres it.
        FrameSetRect(FrameGetChild(icon, 0), {6, 0}, {52, 64});
        top -= ICON.y + 32;
        top = Row(Child(C_UPPER), top, false);
        top = Row(Child(C_FITS), top, false);
        const float w = HALF.x - MARGINS.x0 - MARGINS.x1;
        // Each entry takes 20 downwards in the order listed: from a top of 300 the first lies at
        // 280 and the second at 260.
        for (unsigned page : m_entries) {
            FrameSetRect(Child(C_FIRST_ENTRY + page), {MARGINS.x0, top - ENTRY_H}, {w, ENTRY_H});
            top -= ENTRY_H;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // The page's picture, dim while no page item waits to go in.
    void ShowIcon(unsigned page, bool dropped) {
        const FrameId icon = Child(C_ICON);
        // Zeroed, so that page 0 has no definition and ends up with neither picture nor visible
        // icon.
        BkPageInfo info = {};
        if (page)
            BkGetPageInfo(page, &info);
        // A page whose file is a model has no image to load, so its picture stays empty.
        const bool image = info.def && info.def->iconFile && !(info.def->flags & CONST_PAGE_FLAG_MODEL);
        HGrTexture texture = FrameIsInitialized() && image ? GrTextureCreateFromFile(UiArtPath(info.def->iconFile).path,
                                                                                      info.present || dropped ? 48 : 112)
                                                           : nullptr;
        CtlImgSetImage(FrameGetChild(icon, 0), texture, {52, 64}, {0, 0}, {1, 1});
        // The handle opened here is closed once the image control has been given the texture.
        if (texture)
            HandleClose(HandleToRec(texture));
        FrameSetOpacity(icon, page && !info.present && !dropped ? DIM : 1);
        FrameShow(icon, page != 0);
    }
    std::vector<unsigned> m_entries;
};

enum : unsigned { P_TAKE_OUT, P_TEXT = 2, P_TITLE = 4, P_BACKGROUND = 20 };

// The page the book holds. It is filled by page number alone and reports only that take-out was
// clicked; the book remembers which page that is.
class CBkOpeningPage : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        Background(m_frameId, P_BACKGROUND);
        const FrameId button = FrameCreate(m_frameId, 0x20100, P_TAKE_OUT, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_TAKE_OUT));
        FrameModifyClassFlags(button, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
        Text(m_frameId, P_TEXT, STYLE_BODY, true);
        Text(m_frameId, P_TITLE, STYLE_TITLE, false);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The 0 is a placeholder: the book uses its own m_shown.
        if (n->childId == P_TAKE_OUT && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, NOTIFY_TAKE_OUT, 0, nullptr);
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = HALF; }
    void Fill(unsigned page) {
        BkPageInfo info;
        BkGetPageInfo(page, &info);
        const wchar_t* body = info.texts[TEXT_BODY];
        // A missing text hides its label, so the text of the page shown before does not remain on
        // view.
        if (body)
            CtlTextMlSetCodedText(Child(P_TEXT), body);
        FrameShow(Child(P_TEXT), body != nullptr);
        const wchar_t* title = BkPageTitle(info);
        if (title)
            CtlTextSetCodedText(Child(P_TITLE), title);
        FrameShow(Child(P_TITLE), title != nullptr);
        FrameInvalidateLayout(m_frameId);
    }
    void OnLayout(void*) override {
        const float top = Row(Child(P_TITLE), HALF.y - MARGINS.y1, false) - FrameGetFontHeight(m_frameId) / 2;
        const FrameId button = Child(P_TAKE_OUT);
        const FrameVec2 s = FrameMeasureUnbounded(button);
        // The button stands on the bottom margin, from 12 up to 36, and is centred by its measured
        // width.
        FrameSetRect(button, {(HALF.x - s.x) / 2, MARGINS.y0}, {s.x, BUTTON_H});
        const float w = HALF.x - MARGINS.x0 - MARGINS.x1, bottom = MARGINS.y0 + BUTTON_H;
        const FrameId text = Child(P_TEXT);
        // The text gets its measured height, capped at the room above the button. With the top at
        // 390 and the bottom at 36 a text 500 high is cut to 354; no room at all gives 0, not a
        // negative height.
        const float h = std::min(FrameMeasure(text, {w, 0}).y, std::max(0.f, top - bottom));
        FrameSetRect(text, {MARGINS.x0, top - h}, {w, h});
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
};

// Shared by both page frames: MSG_FILL goes to the object's Fill, with arg turning the raw
// parameter into the type Fill takes. Other messages, and a fill before the object exists, go on
// to UiCtlInstanceProc.
template <class T, class Arg>
int HolderProc(const FrameMsgHdr* hdr, void* p1, void* p2, Arg (*arg)(void*)) {
    if (hdr->msgId == MSG_FILL && hdr->param && *hdr->param) {
        ((T*)*hdr->param)->Fill(arg(p1));
        return 0;
    }
    return UiCtlInstanceProc<T>(hdr, p1, p2);
}
// The reference points at the sender's local variable, so it holds only while FrameSendMsg runs.
const CipherFill& FillArg(void* p1) {
    return *(const CipherFill*)p1;
}
// The page number is the pointer's value itself, not something it points to.
unsigned PageArg(void* p1) {
    return (unsigned)(uintptr_t)p1;
}
int CipherHalfProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return HolderProc<CBkCipherHalf>(hdr, p1, p2, FillArg);
}
int OpeningPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return HolderProc<CBkOpeningPage>(hdr, p1, p2, PageArg);
}

enum : unsigned { B_CLOSE, B_CONTENTS = 2, B_PAGE = 3, B_SPINE = 4 };

// Shows one of two page frames: the contents while the book is empty, else the held page. A
// dropped item is only remembered; choosing its entry sends the insert request, and m_inserting
// bridges the time until the book's mask reports the page. Taking out runs the other way: back to
// the contents, then the request.
class CBkOpening : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetDepthLayer(BkButton(m_frameId, B_CLOSE, true), 2);
        // Both pages start hidden; Show or Contents fills one and reveals it.
        FrameShow(FrameCreate(m_frameId, 0x100, B_CONTENTS, CipherHalfProc, 0), false);
        FrameShow(FrameCreate(m_frameId, 0x100, B_PAGE, OpeningPageProc, 0), false);
        FrameSetDepthLayer(BkArtImage(m_frameId, B_SPINE, BK_ART_SPINE, {SPINE_W, HALF.y}), 1);
        FrameSetMouseFlags(m_frameId, FRAME_MOUSE_DROP, 0);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Closing acts on the mouse press, without waiting for the release.
        if (n->childId == B_CLOSE && n->notifyId == CTL_IMG_NOTIFY_MOUSE_DOWN) {
            FrameNotify(m_frameId, BK_NOTIFY_CLOSE, 0, nullptr);
        } else if (n->childId == B_CONTENTS && n->notifyId == NOTIFY_CHOSEN) {
            // Both fields are set before the notification, since it starts the inventory changes
            // that make Show read them.
            m_shown = (unsigned)n->notifyParam;
            m_inserting = true;
            FrameNotify(m_frameId, BK_NOTIFY_INSERT, n->notifyParam, nullptr);
        } else if (n->childId == B_PAGE && n->notifyId == NOTIFY_TAKE_OUT) {
            // The page is saved before m_shown is reset, as the request at the end still needs it.
            // The dropped item is forgotten so that the contents start out empty.
            const unsigned page = m_shown;
            m_inserting = false;
            m_dropped = NO_ITEM;
            m_shown = PAGE_INDEX_TOC;
            Contents();
            if (page != PAGE_INDEX_TOC)
                FrameNotify(m_frameId, BK_NOTIFY_TAKE_OUT, page, nullptr);
        }
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        // Settled open: the spine a quarter of the width in, the page beside it.
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        // At a client size of 512 by 490 this gives a quarter of 128 and a height of 450.
        const float quarter = m.clientWidth / 4, h = m.clientHeight - 2 * TOP;
        FrameSetRect(Child(B_SPINE), {quarter, TOP}, {quarter, h});
        // The page starts at 255.5, half a unit under the spine's right edge at 256.
        const FrameVec2 at = {2 * quarter - 0.5f, TOP};
        for (unsigned code : {B_CONTENTS, B_PAGE})
            FrameSetRect(Child(code), at, HALF);
        FrameSetRect(Child(B_CLOSE), {at.x + HALF.x - MARGINS.x1 - 64, CLOSE_Y}, {64, 36});
    }

    void Open() {
        const uint32_t mask = BkContextGet()->pageMask;
        // Page n is bit n - 1, and the width is the position of the highest set bit: mask 0x4
        // gives page 3. An empty mask opens the contents.
        m_shown = mask ? (unsigned)std::bit_width(mask) : PAGE_INDEX_TOC;
        Show();
    }
    // Reopen and refresh: the page the book holds, or the contents.
    void Show() {
        // The item may have left since it was dropped; a result of 0 or less means it no longer
        // stands for a page.
        if (m_dropped != NO_ITEM && BkPageOfItem(m_dropped) <= 0)
            m_dropped = NO_ITEM;  // the dropped item left the inventory
        // The page item leaves the inventory before the book says it holds the page: the page
        // chosen waits for that.
        if (!BkContextGet()->pageMask || m_shown == PAGE_INDEX_TOC) {
            // While an insert is under way m_shown survives although the contents are drawn. With
            // page 3 chosen and the mask still 0 the 3 is kept, and the reopen with mask 0x4 shows
            // page 3.
            if (!m_inserting)
                m_shown = PAGE_INDEX_TOC;
            return Contents();
        }
        // The book now holds a page, so the wait is over.
        m_inserting = false;
        FrameSendMsg(Child(B_PAGE), MSG_FILL, (void*)(uintptr_t)m_shown, nullptr);
        FrameShow(Child(B_PAGE), true);
        FrameShow(Child(B_CONTENTS), false);
        LogPrintf(LOG_INFO, "Book: page %u shown", m_shown);
    }
    int DragOver(const FrameMsgDrag& m) const {
        // A book that already holds a page takes no other until that one is taken out.
        if (m.code != DRAG_ITEM || BkContextGet()->pageMask)
            return 0;
        const ItemId item = (ItemId)(uintptr_t)m.data;
        const int page = BkPageOfItem(item);
        // The item already listed is refused, as is one that is no page of this book.
        if (item == m_dropped || page <= 0)
            return 0;
        BkPageInfo info;
        BkGetPageInfo((unsigned)page, &info);
        return info.present ? 0 : DRAG_ACCEPT;
    }
    void Drop(const FrameMsgDrag& m) {
        const ItemId item = (ItemId)(uintptr_t)m.data;
        if (m.code != DRAG_ITEM || item == m_dropped || BkPageOfItem(item) <= 0)
            return;
        // Nothing is moved yet. The item is only listed, and the insert request waits for a click
        // on its entry.
        m_dropped = item;
        LogPrintf(LOG_INFO, "Book: page item %u dropped", item);
        Contents();
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Contents() {
        // A local is enough, because the message is handled before FrameSendMsg returns.
        const CipherFill fill = {FIRST_PAGE, LAST_PAGE, m_dropped};
        FrameSendMsg(Child(B_CONTENTS), MSG_FILL, (void*)&fill, nullptr);
        FrameShow(Child(B_CONTENTS), true);
        FrameShow(Child(B_PAGE), false);
    }

    ItemId m_dropped = NO_ITEM;
    // Either the contents or a page number. During an insert it is the page expected, not yet the
    // page held.
    unsigned m_shown = PAGE_INDEX_TOC;
    bool m_inserting = false;
};

}  // namespace

int BkOpeningProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->param && *hdr->param) {
        CBkOpening* book = (CBkOpening*)*hdr->param;
        switch (hdr->msgId) {
        case BK_MSG_OPEN: book->Open(); return 0;
        case BK_MSG_REOPEN:
        // Unlike an open, these keep the page chosen before and do not pick it from the mask
        // again.
        case BK_MSG_REFRESH: book->Show(); return 0;
        case FRAME_MSG_DRAG_OVER: {
            const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
            // The answer is written only when the sender supplied a place for it.
            if (m.accepted.word)
                *m.accepted.word = book->DragOver(m);
            return 0;
        }
        case FRAME_MSG_DROP: book->Drop(*(const FrameMsgDrag*)p1); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CBkOpening>(hdr, p1, p2);
}
