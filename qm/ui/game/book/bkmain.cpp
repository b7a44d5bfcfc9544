// The book viewer window: it keeps the open book in the context, makes the
// presentation the book type names (child 0), turns the presentation's
// notifications into item requests and follows the inventory: a page added
// or taken refreshes the view, the book leaving the inventory closes it.
#include <algorithm>
#include <bit>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/item/cli/itemclibook.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/book/bk.h"

namespace {

// The presentation is this window's only child, so its number both finds it and filters the
// notifications.
const unsigned CHILD_PRESENTATION = 0;
const unsigned PRESENTATION_STYLES = 0x200;
// Indexed by book type, so the order is fixed: type 1 gives BkOpeningProc. Open checks the type
// against the array's size before it indexes.
const FrameProc s_bookProc[CONST_BOOK_TYPES] = {BkBookProc, BkOpeningProc, BkGridProc, BkSingleProc};
// Each message registered here needs its case in GmBookProc, which handles it ahead of the general
// control code.
const unsigned NOTIFICATIONS[] = {UI_MSG_ITEM_PLACED, UI_MSG_ITEM_LEFT, UI_MSG_ITEM_BOOK_CLOSE, UI_MSG_ITEM_CHANGED};

// Reads one 32-bit word of the current broadcast's payload. Index 1 needs at least 8 bytes; a null
// or shorter payload reads as 0, which the callers take as no value.
uint32_t Word(const void* data, unsigned index) {
    return data && FrameGetBroadcastBytes() >= (index + 1) * 4 ? ((const uint32_t*)data)[index] : 0;
}

class CBookWindow : public CUiCtl {
public:
    void OnCreate(void*) override {
        // The context comes first: the broadcast handlers read it through BkContextGet, even
        // before a book is opened.
        BkContextCreate();
        for (unsigned msg : NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        FrameRegisterKey(m_frameId, UI_KEY_ESCAPE, 0);
        FrameSetMouseFlags(m_frameId, 0, ~0u);
    }
    void OnDestroy() override {
        LogPrintf(LOG_INFO, "Book: closed");
        BkArtRelease();
        BkContextDestroy();
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Notifications from children other than the presentation are ignored.
        if (n->childId != CHILD_PRESENTATION)
            return;
        const BkContext* context = BkContextGet();
        switch (n->notifyId) {
        case BK_NOTIFY_CLOSE: Close(); break;
        case BK_NOTIFY_USE: ItemCliRequestUse(context->item); break;
        case BK_NOTIFY_TAKE_OUT:
            // A page can be taken out only when a real page is open, so the contents index and
            // numbers from pageCount upwards break the caller's contract.
            ASSERT_TEXT(n->notifyParam != PAGE_INDEX_TOC && n->notifyParam < context->pageCount,
                        "page != PAGE_INDEX_TOC && page < pageCount");
            LogPrintf(LOG_INFO, "Book: page %u taken out", (unsigned)n->notifyParam);
            // Page numbers on screen start at 1 and the request's slots at 0, so page 3 goes out
            // as 2. The view is not changed here; it follows when the inventory broadcasts arrive.
            ItemCliRequestMoveToPage(context->item, (unsigned)n->notifyParam - 1, -1, -1);
            break;
        case BK_NOTIFY_INSERT:
            // With no item for that page in hand BkPageItem yields 0 and no request is sent.
            if (const ItemId page = BkPageItem((unsigned)n->notifyParam)) {
                LogPrintf(LOG_INFO, "Book: page %u put in", (unsigned)n->notifyParam);
                ItemCliRequestApply(context->item, page, (unsigned)n->notifyParam - 1);
            }
            break;
        default: break;
        }
    }
    void OnKeyDown(void* p1) override {
        if (((const FrameMsgKey*)p1)->key == UI_KEY_ESCAPE)
            Close();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        // Until the first successful Open there is no child, and layout and measure then do
        // nothing.
        if (const FrameId child = FrameGetChild(m_frameId, CHILD_PRESENTATION))
            FrameSetRect(child, {0, 0}, {m.clientWidth, m.clientHeight});
    }
    void OnMeasure(void* p1) override {
        if (const FrameId child = FrameGetChild(m_frameId, CHILD_PRESENTATION))
            *((FrameMsgMeasure*)p1)->result = FrameMeasureUnbounded(child);
    }

    // Message 70, and the book's detail changed (reopen).
    void Open(ItemId item, bool toggle, uint32_t voice, bool reopen) {
        // This still describes the book opened before, which the toggle test below relies on; it
        // is overwritten only once the new item has passed the first checks.
        BkContext* context = BkContextGet();
        const unsigned book = ItemCliGetMod647(item);
        // This test must precede ConstItemGetBook, which is given the number as an index.
        if (book >= ITEM_BOOKS) {
            LogPrintf(LOG_ERROR, "Book: item %u is no book; closed", item);
            return Close();
        }
        // Opening the book already on view a second time closes it. A reopen passes false, since
        // there the item is the same by definition.
        if (toggle && item == context->item)
            return Close();
        if (voice)
            LogPrintf(LOG_INFO, "Book: voice file %u not played: the character's voice is not in the program yet", voice);
        const ConstBook& def = ConstItemGetBook(book);
        if (def.bookType >= std::size(s_bookProc)) {
            LogPrintf(LOG_ERROR, "Book: book %u of item %u has no presentation; closed", book, item);
            return Close();
        }
        const uint32_t mask = ItemCliGetMod648(item);
        *context = {item, book, def.flags, def.iconFile, def.textId, def.bookType, 0, mask};
        // The initializer above leaves the count at 0; it is filled here, once the context
        // describes the new book.
        context->pageCount = BkPageCount();
        // Each set bit of the mask is one held page: mask 0x7 holds three, so a count of 2 would
        // be refused.
        if ((unsigned)std::popcount(mask) > context->pageCount) {
            LogPrintf(LOG_ERROR, "Book: item %u refused: its page mask %#x holds more pages than book %u's %u", item,
                      mask, book, context->pageCount);
            return Close();
        }
        const FrameProc proc = s_bookProc[def.bookType];
        LogPrintf(LOG_INFO, "Book: %s book %u (type %u) of item %u, %u pages, mask %#x", reopen ? "reopened" : "opened",
                  book, def.bookType, item, context->pageCount, mask);
        const unsigned msg = reopen ? BK_MSG_REOPEN : BK_MSG_OPEN;
        FrameId child = FrameGetChild(m_frameId, CHILD_PRESENTATION);
        // A child of the right class is kept with its own state and the window stays where it is.
        // Another class means the old child is destroyed and a new one built below.
        if (child && FrameHasClass(child, proc)) {
            FrameSendMsg(child, msg, nullptr, nullptr);
            return;
        }
        if (child)
            FrameDestroy(child);
        // The art has to be ready before FrameCreate, because a presentation asks for its art
        // images while it is being created.
        BkArtCreate(def.bookType);
        child = FrameCreate(m_frameId, PRESENTATION_STYLES, CHILD_PRESENTATION, proc, 0);
        FrameSendMsg(child, msg, nullptr, nullptr);
        Place(child);
    }
    void Refresh() {
        if (const FrameId child = FrameGetChild(m_frameId, CHILD_PRESENTATION))
            FrameSendMsg(child, BK_MSG_REFRESH, nullptr, nullptr);
    }
    // This destroys the window's own frame, so callers return at once and touch no member
    // afterwards.
    void Close() { FrameDestroy(m_frameId); }

private:
    // Centred over the game view at the presentation's size.
    void Place(FrameId child) {
        // In a view 1024 wide a book 512 wide starts at 256. A view smaller than the book gives a
        // negative offset, which is raised to 0.
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        const FrameVec2 s = FrameMeasureUnbounded(child);
        FrameSetAnchoredRect(m_frameId, {std::max(0.0f, (size.x - s.x) / 2), std::max(0.0f, (size.y - s.y) / 2)}, s,
                             FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
    }
};

}  // namespace

int GmBookProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The instance pointer is null until the window object exists; such messages go straight to
    // UiCtlInstanceProc.
    CBookWindow* window = hdr->param && *hdr->param ? (CBookWindow*)*hdr->param : nullptr;
    if (window) {
        switch (hdr->msgId) {
        case BK_MSG_OPEN: {
            const ItemCliBookOpen* open = (const ItemCliBookOpen*)p1;
            ASSERT_TEXT(open, "data");
            window->Open(open->item, true, open->voiceFile, false);
            return 0;
        }
        case UI_MSG_ITEM_PLACED: window->Refresh(); return 0;
        case UI_MSG_ITEM_LEFT:
            // The second word is the item that left. An item other than the book may be one of its
            // pages, so the view is refreshed instead.
            if (Word(p1, 1) == BkContextGet()->item)
                window->Close();
            else
                window->Refresh();
            return 0;
        case UI_MSG_ITEM_BOOK_CLOSE:
            if (Word(p1, 0))
                LogPrintf(LOG_INFO, "Book: voice file %u not played: the character's voice is not in the program yet",
                          Word(p1, 0));
            window->Close();
            return 0;
        case UI_MSG_ITEM_CHANGED:
            // A short payload reads as 0 and is ignored. Toggle is false here, otherwise a change
            // to the open book would close it.
            if (Word(p1, 0) && Word(p1, 0) == BkContextGet()->item)
                window->Open(Word(p1, 0), false, 0, true);
            return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CBookWindow>(hdr, p1, p2);
}
