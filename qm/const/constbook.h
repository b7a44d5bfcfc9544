// The books and their pages, and the credits' records: game content from the
// constant tables' file. A book names a run of the page records; a credits
// record belongs to a chapter, the records sorted by chapter. Rows the file
// lacks are empty books (book type CONST_BOOK_TYPES) and no records.
#pragma once

#include <cstdint>

const unsigned ITEM_BOOKS = 33;            // book ids below; ITEM_BOOKS also means none
const unsigned CONST_BOOK_TYPES = 4;       // the presentations; CONST_BOOK_TYPES in an empty row
const unsigned CONST_BOOK_PAGES_MAX = 1024;  // page records of all books together
const uint32_t CONST_BOOK_FLAG_USE = 0x2;  // the left page of a spread shows the use button

struct ConstBook {
    uint32_t id;  // its own index, ITEM_BOOKS in an empty row
    uint32_t bookType;
    uint32_t flags;
    uint32_t textId;    // CONST_TEXT_NONE: none
    uint32_t iconFile;  // 0: none
    uint32_t pageStart, pageTerm;  // its page records
};
// Page flags.
const uint32_t CONST_PAGE_FLAG_MODEL = 0x1;      // the icon file is a model file, not an image
const uint32_t CONST_PAGE_FLAG_SMALL = 0x2;      // the picture is shown small (64 x 64)
const uint32_t CONST_PAGE_FLAG_REMOVABLE = 0x4;  // the page may be taken out of the book
const unsigned CONST_PAGE_TEXTS = 4;             // present title, absent title, body, fourth text
struct ConstBookPage {
    uint32_t itemValue;  // the value of the item that is this page; 0xFFFFFFFF none
    uint32_t pageIndex;  // within its book, 0-based
    uint32_t flags;
    uint32_t iconFile;
    uint32_t texts[CONST_PAGE_TEXTS];  // text ids, CONST_TEXT_NONE none
};

// The book record (book below ITEM_BOOKS, asserted).
const ConstBook& ConstItemGetBook(unsigned book);
// A page record (below ConstItemGetBookPageRows, asserted) and how many
// the tables hold (a book may name more than there are).
const ConstBookPage& ConstItemGetBookPage(unsigned index);
unsigned ConstItemGetBookPageRows();
// How many of the book's pages the tables hold: its range cut to the page
// rows there are, so that every page below it has its record.
unsigned ConstItemGetBookRecords(const ConstBook& book);

const unsigned CONST_CREDITS_MAX = 256;
struct ConstCredits {
    uint32_t chapter;
    uint32_t title, category, single, pairs;  // text ids, CONST_TEXT_NONE none
};
// The chapter's next record: cursor 0 starts at the chapter's first (a
// binary search); the cursor becomes the record's index + 1. Null at the end.
const ConstCredits* ConstCreditsFind(unsigned chapter, unsigned* cursor);
