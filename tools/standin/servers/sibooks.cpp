/*
 * Plays the server's part for a backpack of books and loose pages. A test's request only sets a
 * flag; the next Send delivers what is due, the books once and the credits once per request.
 * Answer then opens books and moves pages between a book's mask and the item list, telling the
 * client of each change. A page is thus either a bit in its book's mask or an item of its own, and
 * both sides must change together.
 */
#include "tools/standin/servers/sibooks.h"

#include "tools/standin/servers/siitem.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_USE = 0x6b,           // item
    C_APPLY = 0x6c,         // source, target, byte
    C_MOVE_TO_PAGE = 0x6d,  // book, page index, bag id, slot
    S_ITEM = 0x231,         // item, model file, type, dye, flags, quantity
    S_ITEM_NAME = 0x232,    // item, coded name
    S_PLACE = 0x234,        // item, bag slot, slot
    S_REMOVE = 0x236,       // item
    S_BOOK_DETAIL = 0x2d0,  // item, value, book, page mask
    S_BOOK_OPEN = 0x2d1,    // item, voice file
    S_CREDITS = 0x2d3,      // chapter
};
const uint32_t v = MSG_FIELD_U32, u8 = 4 | 1 << 8;  // a 32-bit integer; a byte in its 32-bit slot
const unsigned NAME_CHARS = 256;
const uint32_t NOT_A_BOOK = 33, NO_VALUE = 0xFFFFFFFF;
const uint32_t TYPE_BOOK = 11;
const uint32_t BACKPACK_SLOT = 0, BACKPACK_SIZE = ITEM_BACKPACK_SIZE;
const uint32_t ICON_FIRST = 480101;
// The books whose pages go in and out (bookart.py): the journal, the album and the cipher.
struct PagedBook {
    // The page at a zero-based index has the item value firstValue + index, so the journal's 9002
    // belongs at index 1. A book without a row here can be opened, but its pages stay fixed.
    uint32_t item, book, firstValue, pages;
};
const PagedBook PAGED[] = {{BOOK_JOURNAL, 0, 9001, 4}, {BOOK_ALBUM, 3, 9301, 7}, {BOOK_CIPHER, 4, 9401, 2}};
const PagedBook* Paged(uint32_t item) {
    for (const PagedBook& paged : PAGED)
        if (paged.item == item)
            return &paged;
    return nullptr;
}

}  // namespace

void BookClientDefs(Defs* defs) {
    const uint32_t use[] = {C_USE, v}, apply[] = {C_APPLY, v, v, u8}, out[] = {C_MOVE_TO_PAGE, v, v, v, v};
    defs->Add(use, 2);
    defs->Add(apply, 4);
    defs->Add(out, 5);
}

void BookServerDefs(Defs* defs) {
    const uint32_t detail[] = {S_BOOK_DETAIL, v, v, v, v}, open[] = {S_BOOK_OPEN, v, v}, credits[] = {S_CREDITS, v};
    defs->Add(detail, 5);
    defs->Add(open, 3);
    defs->Add(credits, 2);
}

BookShelf::BookShelf() {
    const uint32_t s = BOOK_FIRST_SLOT;
    // The items fill consecutive slots from BOOK_FIRST_SLOT, in the order they are later sent.
    // Each loose page starts with its bit clear in its book's mask: the album's 0x5 lacks bit 1,
    // which is page 9302.
    m_items = {
        {BOOK_JOURNAL, ICON_FIRST, s, NO_VALUE, 0, BOOK_JOURNAL_MASK, L"Traveller's Journal"},
        {BOOK_NOTICE, ICON_FIRST + 1, s + 1, NO_VALUE, 1, 0x1, L"Wardens' Notice"},
        {BOOK_LONG, ICON_FIRST + 2, s + 2, NO_VALUE, 2, 0xFFF, L"The Long Book"},
        // Book 1 has one page: three pages in its mask are more than it holds.
        {BOOK_BROKEN, ICON_FIRST + 4, s + 3, NO_VALUE, 1, 0x7, L"Torn Notice"},
        {BOOK_LOOSE_PAGE, ICON_FIRST + 3, s + 4, 9002, NOT_A_BOOK, 0, L"Journal Page"},
        {BOOK_ALBUM, ICON_FIRST + 5, s + 5, NO_VALUE, 3, 0x5, L"Page Album"},
        {BOOK_ALBUM_PAGE, ICON_FIRST + 6, s + 6, 9302, NOT_A_BOOK, 0, L"Album Page"},
        {BOOK_CIPHER, ICON_FIRST + 7, s + 7, NO_VALUE, 4, 0, L"Chapel Cipher"},
        {BOOK_CIPHER_PAGE, ICON_FIRST + 8, s + 8, 9401, NOT_A_BOOK, 0, L"Cipher Page"},
    };
}

// The pointer leads into m_items, so it must not be used after an item is added or erased.
BookShelf::Item* BookShelf::Find(uint32_t id) {
    for (Item& item : m_items)
        if (item.id == id)
            return &item;
    return nullptr;
}

uint32_t BookShelf::FreeSlot() const {
    for (uint32_t slot = BOOK_FIRST_SLOT; slot < BACKPACK_SIZE; ++slot) {
        bool used = false;
        for (const Item& item : m_items)
            used = used || item.slot == slot;
        if (!used)
            return slot;
    }
    // The size itself is no valid slot and stands for a full backpack; callers must test for it.
    return BACKPACK_SIZE;
}

void BookShelf::SendItem(Conn* conn, const Item& item) const {
    // The qualification is needed: inside the class a plain Send would find the member, which
    // hides the namespace's function. The item comes first, since the three messages after it
    // refer to its id.
    standin::Send(conn, MsgBuilder(S_ITEM).V(item.id).V(item.icon).V(TYPE_BOOK).V(0).V(0).V(1));
    standin::Send(conn, MsgBuilder(S_ITEM_NAME).V(item.id).S(CodedLiteral(item.name), NAME_CHARS));
    standin::Send(conn, MsgBuilder(S_BOOK_DETAIL).V(item.id).V(item.value).V(item.book).V(item.mask));
    standin::Send(conn, MsgBuilder(S_PLACE).V(item.id).V(BACKPACK_SLOT).V(item.slot));
}

void BookShelf::Send(Conn* conn, const std::function<void(const std::string&)>& step) {
    if (m_credits) {
        // Cleared before sending, so each AskCredits gives one message, whether or not the books
        // were asked for.
        m_credits = false;
        standin::Send(conn, MsgBuilder(S_CREDITS).V(BOOK_CREDITS_CHAPTER));
        step("credits");
    }
    if (!m_asked || m_sent)
        return;
    m_sent = true;
    for (const Item& item : m_items)
        SendItem(conn, item);
    step("books");
}

bool BookShelf::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_USE: {
        const Item* book = Find(r.V());
        // Unlike the two page requests, a use of an unknown item or of a page is left unclaimed
        // and reports no step.
        if (!book || book->book == NOT_A_BOOK)
            return false;
        standin::Send(conn, MsgBuilder(S_BOOK_OPEN).V(book->id).V(0));
        step("book use");
        return true;
    }
    case C_APPLY: {
        Item* book = Find(r.V());
        const uint32_t pageId = r.V(), index = r.V();
        const Item* page = Find(pageId);
        const PagedBook* paged = book ? Paged(book->id) : nullptr;
        // The page must carry the very value of the index named. A request that fails is still
        // claimed, but changes and sends nothing.
        if (!paged || !page || index >= paged->pages || page->value != paged->firstValue + index)
            return true;
        const uint32_t id = book->id;
        // Putting page 9002 into the journal turns its mask from 0x5 into 0x7.
        book->mask |= 1u << index;
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (it->id == pageId) {
                m_items.erase(it);
                break;
            }
        // Erasing shifts the later items down, so the old pointer may now lead to another item;
        // the book is found again by its saved id.
        book = Find(id);
        standin::Send(conn, MsgBuilder(S_REMOVE).V(pageId));
        standin::Send(conn, MsgBuilder(S_BOOK_DETAIL).V(book->id).V(book->value).V(book->book).V(book->mask));
        step("book page in");
        return true;
    }
    case C_MOVE_TO_PAGE: {
        Item* book = Find(r.V());
        const uint32_t index = r.V();
        const uint32_t slot = FreeSlot();
        const PagedBook* paged = book ? Paged(book->id) : nullptr;
        // The index is checked before the shift, which keeps the shift within the mask's width,
        // and the slot is checked before anything changes, so a full backpack leaves the page in
        // its book.
        if (!paged || index >= paged->pages || !(book->mask >> index & 1) || slot >= BACKPACK_SIZE)
            return true;
        book->mask &= ~(1u << index);
        // Taking index 2 out of the journal leaves mask 0x1 and makes an item of value 9003. Ids
        // count up from 0x7310, above the fixed ones, so they never meet.
        const Item page = {m_nextId++, ICON_FIRST + 3, slot, paged->firstValue + index, NOT_A_BOOK, 0, L"Page"};
        // Copied out because push_back may move the items and leave the book pointer dangling.
        const uint32_t mask = book->mask, id = book->id;
        m_items.push_back(page);
        standin::Send(conn, MsgBuilder(S_BOOK_DETAIL).V(id).V(NO_VALUE).V(paged->book).V(mask));
        SendItem(conn, page);
        step("book page out");
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
