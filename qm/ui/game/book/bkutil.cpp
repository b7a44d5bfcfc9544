// The page queries every presentation asks: pages by index, the items that
// are pages, and the titles shown for them.
#include "base/os/win32/core/ederror.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemclibook.h"
#include "qm/ui/game/book/bk.h"

namespace {

// Answers questions about the book in the current BkContext: how many pages it has, which item
// belongs to a page and which texts describe it. Page 0 is the contents, so page n is record n - 1
// counted from the book's pageStart. Def gives null for an unknown book, which then has the
// contents page alone.
const unsigned TEXT_CONTENTS = 71972;
enum : unsigned { TEXT_PRESENT_TITLE, TEXT_ABSENT_TITLE, TEXT_BODY, TEXT_FOURTH };

const ConstBook* Def() {
    const BkContext* context = BkContextGet();
    return context->book < ITEM_BOOKS ? &ConstItemGetBook(context->book) : nullptr;
}

}  // namespace

unsigned BkPageCount() {
    const ConstBook* def = Def();
    return (def ? ConstItemGetBookRecords(*def) : 0) + 1;
}

// Finds the first inventory item whose value equals the page record's; 0 means the contents or no
// such item.
ItemId BkPageItem(unsigned page) {
    if (page == PAGE_INDEX_TOC)
        return 0;
    const ConstBook* def = Def();
    ASSERT_TEXT(def && page - 1 < ConstItemGetBookRecords(*def), "pageIndexConst + bookDef.pageStart < bookDef.pageTerm");
    const uint32_t value = ConstItemGetBookPage(def->pageStart + page - 1).itemValue;
    for (ItemId item = ItemCliInventoryNextItem(0); item; item = ItemCliInventoryNextItem(item))
        if (ItemCliGetValue(item) == value)
            return item;
    return 0;
}

// The result comes from the record's own pageIndex, not from its place in the loop; -1 means the
// item is no page of this book.
int BkPageOfItem(ItemId item) {
    const ConstBook* def = Def();
    const uint32_t value = ItemCliGetValue(item);
    if (!def || value == ITEM_VALUE_NONE)
        return -1;
    for (unsigned r = 0; r < ConstItemGetBookRecords(*def); ++r) {
        const ConstBookPage& page = ConstItemGetBookPage(def->pageStart + r);
        if (page.itemValue == value)
            return (int)page.pageIndex + 1;
    }
    return -1;
}

void BkGetPageInfo(unsigned page, BkPageInfo* info) {
    *info = {};
    info->page = page;
    if (page == PAGE_INDEX_TOC) {
        info->present = true;
        return;
    }
    const BkContext* context = BkContextGet();
    info->pageItem = BkPageItem(page);
    // Page 1 is bit 0 and page 32 is bit 31. The limit is tested first, so the shift stays below
    // 32 and later pages count as absent.
    info->present = page <= 32 && (context->pageMask >> (page - 1) & 1);
    ItemCliGetBookPageTexts(context->item, page - 1, info->texts);
    info->def = &ConstItemGetBookPage(Def()->pageStart + page - 1);
}

// An absent page without a title of its own falls back to the present title.
const wchar_t* BkPageTitle(const BkPageInfo& info) {
    if (info.page == PAGE_INDEX_TOC)
        return TextEncodeId(TEXT_CONTENTS);
    if (!info.present && info.texts[TEXT_ABSENT_TITLE])
        return info.texts[TEXT_ABSENT_TITLE];
    return info.texts[TEXT_PRESENT_TITLE];
}

const wchar_t* BkBookName() {
    return ItemCliGetName(BkContextGet()->item);
}
