// The books, their pages and the credits from their chunks: book rows {u32
// index, type, flags, text id, icon file, page start, page term}; page rows
// {u32 index, item value, page index, flags, icon file, four text ids}; credits
// rows {u32 index, chapter, title, category, single, pairs}, their indices
// 0.. in order and their chapters ascending. A book's pages lie among the
// page rows; a type past the presentations is refused with its table.
#include "qm/const/constbook.h"

#include <algorithm>

#include "qm/const/constint.h"

namespace {

const unsigned BOOK_WORDS = 6, PAGE_WORDS = 8, CREDITS_WORDS = 5;

ConstBook s_books[ITEM_BOOKS];
ConstBookPage s_pages[CONST_BOOK_PAGES_MAX];
unsigned s_pageCount;
ConstCredits s_credits[CONST_CREDITS_MAX];
unsigned s_creditsCount;

void ResetBooks() {
    for (unsigned b = 0; b < ITEM_BOOKS; ++b)
        s_books[b] = {ITEM_BOOKS, CONST_BOOK_TYPES, 0, CONST_TEXT_NONE, 0, 0, 0};
}

}  // namespace

const ConstBook& ConstItemGetBook(unsigned book) {
    ASSERT_TEXT(book < ITEM_BOOKS, "book < ITEM_BOOKS");
    return s_books[book];
}

const ConstBookPage& ConstItemGetBookPage(unsigned index) {
    ASSERT_TEXT(index < s_pageCount, "pageIndexConst + bookDef.pageStart < bookDef.pageTerm");
    return s_pages[index];
}

unsigned ConstItemGetBookPageRows() {
    return s_pageCount;
}

unsigned ConstItemGetBookRecords(const ConstBook& book) {
    const unsigned term = std::min(book.pageTerm, s_pageCount);
    return term > book.pageStart ? term - book.pageStart : 0;
}

const ConstCredits* ConstCreditsFind(unsigned chapter, unsigned* cursor) {
    unsigned at = *cursor;
    if (!at)
        at = (unsigned)(std::lower_bound(s_credits, s_credits + s_creditsCount, chapter,
                                         [](const ConstCredits& c, unsigned ch) { return c.chapter < ch; }) -
                        s_credits);
    if (at >= s_creditsCount || s_credits[at].chapter != chapter)
        return nullptr;
    *cursor = at + 1;
    return &s_credits[at];
}

bool IConstBooksLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, ITEM_BOOKS, BOOK_WORDS, "book"))
        return false;
    for (unsigned r = 0; r < rows.Count(); ++r) {
        const uint32_t type = rows.Word(r, 0), start = rows.Word(r, 4), term = rows.Word(r, 5);
        if (type >= CONST_BOOK_TYPES)
            return IConstDamaged("book", "book type");
        if (start > term || term > CONST_BOOK_PAGES_MAX)
            return IConstDamaged("book", "page range");
    }
    ResetBooks();
    for (unsigned r = 0; r < rows.Count(); ++r) {
        uint32_t w[BOOK_WORDS];
        rows.GetWords(r, w);
        s_books[rows.Index(r)] = {rows.Index(r), w[0], w[1], w[2], w[3], w[4], w[5]};
    }
    return true;
}

bool IConstBookPagesLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_BOOK_PAGES_MAX, PAGE_WORDS, "book page"))
        return false;
    for (unsigned r = 0; r < rows.Count(); ++r)
        if (rows.Index(r) != r)
            return IConstDamaged("book page", "index out of order");
    s_pageCount = rows.Count();
    for (unsigned r = 0; r < rows.Count(); ++r) {
        uint32_t w[PAGE_WORDS];
        rows.GetWords(r, w);
        s_pages[r] = {w[0], w[1], w[2], w[3], {w[4], w[5], w[6], w[7]}};
    }
    return true;
}

bool IConstCreditsLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_CREDITS_MAX, CREDITS_WORDS, "credits"))
        return false;
    for (unsigned r = 0; r < rows.Count(); ++r)
        if (rows.Index(r) != r || (r && rows.Word(r, 0) < rows.Word(r - 1, 0)))
            return IConstDamaged("credits", "records out of order");
    s_creditsCount = rows.Count();
    for (unsigned r = 0; r < rows.Count(); ++r) {
        uint32_t w[CREDITS_WORDS];
        rows.GetWords(r, w);
        s_credits[r] = {w[0], w[1], w[2], w[3], w[4]};
    }
    return true;
}

void IConstBooksReset() {
    ResetBooks();
    s_pageCount = 0;
    s_creditsCount = 0;
}

namespace {
struct BooksInit {
    BooksInit() { ResetBooks(); }
} s_booksInit;
}  // namespace
