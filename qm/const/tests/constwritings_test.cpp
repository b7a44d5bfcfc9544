// The books, their pages and the credits from the tables' file: the known
// rows, the chapters' runs of credits, and damaged chunks refused whole.
#include <gtest/gtest.h>

#include "qm/const/constbook.h"
#include "qm/const/tests/consttest.h"

using namespace constrows;

namespace {

// Loads books, book pages and credits from chunks built in memory and looks them up again. A book
// names its pages as a run of page records, while credits are walked chapter by chapter with a
// cursor. The tables are shared by the whole program, so each test starts and ends with a reset.
class ConstBooks : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

const uint32_t NONE = CONST_TEXT_NONE;

}  // namespace

TEST_F(ConstBooks, BooksNameTheirRunOfPages) {
    // A book without a row answers with values just past the valid ones, not with a null or an
    // assertion.
    EXPECT_EQ(ConstItemGetBook(4).id, ITEM_BOOKS);
    EXPECT_EQ(ConstItemGetBook(4).bookType, CONST_BOOK_TYPES);
    ASSERT_TRUE(LoadGuarded(Container({
        {CONST_CHUNK_BOOKS, Rows({{4, 3, 0x2, 77, 0, 1, 3}})},
        {CONST_CHUNK_BOOK_PAGES, Rows({{0, 9000, 0, 0, 0, NONE, NONE, NONE, NONE},
                                       {1, 9001, 0, 4, 500, 10, 11, 12, NONE},
                                       {2, 9002, 1, 0, 0, 13, NONE, 14, NONE}})},
    })));
    const ConstBook& book = ConstItemGetBook(4);
    EXPECT_EQ(book.id, 4u);
    EXPECT_EQ(book.bookType, 3u);
    EXPECT_EQ(book.flags, 0x2u);
    EXPECT_EQ(book.textId, 77u);
    // The run's end is exclusive: start 1 and end 3 hold records 1 and 2, and record 0 belongs to
    // no run here.
    EXPECT_EQ(book.pageTerm - book.pageStart, 2u);
    EXPECT_EQ(ConstItemGetBookPageRows(), 3u);
    EXPECT_EQ(ConstItemGetBookPage(book.pageStart).itemValue, 9001u);
    EXPECT_EQ(ConstItemGetBookPage(book.pageStart).texts[2], 12u);
    // The page's index is a field of its own, apart from the record's number: record 2 is page 1.
    EXPECT_EQ(ConstItemGetBookPage(book.pageStart + 1).pageIndex, 1u);
    // A book the loaded file leaves out still has the "none" type.
    EXPECT_EQ(ConstItemGetBook(5).bookType, CONST_BOOK_TYPES);
    // A type past the presentations, a page run backwards or past the records' room: the table stays.
    for (const Bytes& damaged : {Rows({{4, 4, 0, 0, 0, 0, 0}}), Rows({{4, 0, 0, 0, 0, 2, 1}}),
                                 Rows({{4, 0, 0, 0, 0, 0, CONST_BOOK_PAGES_MAX + 1}}), Rows({{ITEM_BOOKS, 0, 0, 0, 0, 0, 0}})})
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_BOOKS, damaged}})));
    EXPECT_EQ(ConstItemGetBook(4).bookType, 3u);
}

TEST_F(ConstBooks, CreditsComeByChapterInTableOrder) {
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_CREDITS, Rows({{0, 2, 10, NONE, 11, NONE},
                                                                   {1, 2, NONE, 12, NONE, 13},
                                                                   {2, 4, 20, NONE, NONE, NONE},
                                                                   {3, 4, 21, NONE, NONE, NONE},
                                                                   {4, 4, 22, NONE, NONE, NONE}})}})));
    // Chapters 1, 3 and 5 lie before, between and after the runs, so a search must neither stop
    // early nor slip into a neighbour.
    const struct {
        unsigned chapter;
        std::vector<uint32_t> titles;
    } cases[] = {{1, {}}, {2, {10, NONE}}, {3, {}}, {4, {20, 21, 22}}, {5, {}}};
    for (const auto& c : cases) {
        std::vector<uint32_t> titles;
        // Each search starts at 0; the calls move the cursor on, and null ends the chapter.
        unsigned cursor = 0;
        while (const ConstCredits* record = ConstCreditsFind(c.chapter, &cursor)) {
            EXPECT_EQ(record->chapter, c.chapter);
            titles.push_back(record->title);
        }
        EXPECT_EQ(titles, c.titles) << "chapter " << c.chapter;
    }
    // Records out of their chapters' order are refused.
    EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_CREDITS, Rows({{0, 3, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1}})}})));
}
