// The font table and the text styles: the program's values, rows of test data
// through the tables' file, and damaged files refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "qm/const/constfont.h"
#include "qm/const/consttext.h"
#include "qm/const/tests/consttest.h"

namespace {

// Test data: rows chosen by the tests, not the game's.
struct TestRow {
    // Language, step and size are cut to one byte each in the chunk, so only the last three can
    // carry values near 2^32.
    unsigned language, step, size, flags, width, height;
    std::vector<uint32_t> nameOffsets;  // up to 13; the rest absent
};

// Builds the chunk as 13 character ranges of 4 bytes, a 32-bit row count, then rows of 4 + 3 * 4 +
// 13 * 4 = 68 bytes. The override writes a false count and leaves the rows as they are.
Bytes FontChunk(const std::vector<TestRow>& rows, unsigned countOverride = ~0u) {
    Bytes out;
    // Each file gets a range of its own, 0x20 to 0xFF for file 0 and 0xC20 to 0xCFF for file 12,
    // so mixed-up files would be noticed.
    for (unsigned i = 0; i < CONST_FONT_FILES; ++i) {
        Put16(&out, 0x20 + i * 0x100);
        Put16(&out, 0xFF + i * 0x100);
    }
    // All bits set means no override, which is why the case for a count near 2^32 passes one less
    // than that.
    Put32(&out, countOverride != ~0u ? countOverride : (uint32_t)rows.size());
    for (const TestRow& row : rows) {
        // The fourth byte is filler that brings the row's head to four bytes.
        out.insert(out.end(), {(uint8_t)row.language, (uint8_t)row.step, (uint8_t)row.size, 0});
        Put32(&out, row.flags);
        Put32(&out, row.width);
        Put32(&out, row.height);
        for (unsigned f = 0; f < CONST_FONT_FILES; ++f)
            Put32(&out, f < row.nameOffsets.size() ? row.nameOffsets[f] : 0xFFFFFFFF);
    }
    return out;
}

// Names are stored as 16-bit units, and the offsets in the rows count these units, not bytes.
Bytes NamesChunk(const std::wstring& names) {
    Bytes out;
    for (wchar_t ch : names)
        Put16(&out, ch);
    return out;
}

Bytes Container(const Bytes& fonts, const Bytes& names) {
    // The leading colons are needed: inside this namespace the plain name would find only this
    // two-argument function, which hides the general one.
    return ::Container({{CONST_CHUNK_FONTS, fonts}, {CONST_CHUNK_FONT_NAMES, names}});
}

// Names at offsets 0 ("a.fnt") and 6 ("bb.fnt").
const wchar_t TEST_NAMES[] = L"a.fnt\0bb.fnt\0";
// The length is given because a string built from the pointer alone would end at the first zero.
// The two names take 6 + 7 = 13 units with their terminators.
const std::wstring TEST_NAME_POOL(TEST_NAMES, 13);

const std::vector<TestRow> TEST_ROWS = {
    {0, 1, 3, 0x40, 9, 99, {0, 6}},  // language 0: its height stays the program's
    {6, 2, 7, 0x10, 11, 44, {0xFFFFFFFF, 6}},
};

class ConstFont : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

// Samples one row's height, one file name and one range, which come from different parts of the
// file, so a load that was applied halfway is likely to show. It only works for tables loaded from
// TEST_ROWS or refused ones, as it looks at the keys those rows use.
bool IsDefault() {
    return ConstFontFind(6, 2, 7)->height == 0 && !*ConstFontFind(0, 1, 3)->fileNames[0] &&
           ConstFontTable().ranges[0].first == 0;
}

}  // namespace

TEST_F(ConstFont, DefaultsAreLanguage0sHeightsWithoutFiles) {
    const unsigned heights[CONST_FONT_STEPS][CONST_FONT_SIZES] = {
        {12, 12, 12, 14, 16, 16, 24, 52},
        {14, 14, 14, 16, 18, 18, 28, 60},
        {16, 16, 16, 18, 21, 21, 33, 70},
    };
    // Counted over the records of all languages: the total equals 3 * 8 = 24 only if no language
    // but 0 has a height by default.
    unsigned present = 0;
    for (const ConstFontRecord& record : ConstFontTable().records) {
        present += record.height != 0;
        for (const wchar_t* name : record.fileNames)
            EXPECT_STREQ(name, L"");
        if (record.language == 0) {
            EXPECT_EQ(record.height, heights[record.step][record.size]);
        }
    }
    EXPECT_EQ(present, CONST_FONT_STEPS * CONST_FONT_SIZES);
    EXPECT_EQ(ConstFontFind(8, 2, 7), &ConstFontTable().records[CONST_FONT_RECORDS - 1]);
    // Language 2 is not in the table at all, hence null. A known language without a row gives a
    // record of height 0 instead, as language 6 does in the next test.
    EXPECT_EQ(ConstFontFind(2, 0, 0), nullptr);
}

TEST_F(ConstFont, RowsComeFromTheTablesFile) {
    EXPECT_TRUE(LoadGuarded(Container(FontChunk(TEST_ROWS), NamesChunk(TEST_NAME_POOL))));
    const ConstFontRecord* zero = ConstFontFind(0, 1, 3);
    // The row says 99, but language 0 keeps the compiled-in height for step 1, size 3, while its
    // width, flags and names do come from the file.
    EXPECT_EQ(zero->height, 16u);
    EXPECT_EQ(zero->width, 9u);
    EXPECT_EQ(zero->flags, 0x40u);
    EXPECT_STREQ(zero->fileNames[0], L"a.fnt");
    EXPECT_STREQ(zero->fileNames[1], L"bb.fnt");
    EXPECT_STREQ(zero->fileNames[2], L"");
    const ConstFontRecord* six = ConstFontFind(6, 2, 7);
    EXPECT_EQ(six->height, 44u);
    // An absent first name must not move the second one forward: each name stays with its file's
    // position.
    EXPECT_STREQ(six->fileNames[0], L"");
    EXPECT_STREQ(six->fileNames[1], L"bb.fnt");
    EXPECT_EQ(ConstFontFind(6, 2, 6)->height, 0u);
    EXPECT_EQ(ConstFontTable().ranges[12].first, 0x20u + 12 * 0x100);
    EXPECT_EQ(ConstFontTable().ranges[12].last, 0xFFu + 12 * 0x100);
}

TEST_F(ConstFont, AFileWithoutTheFontChunkKeepsTheDefaults) {
    EXPECT_TRUE(LoadGuarded(Container({}, {})));
    EXPECT_TRUE(IsDefault());
    EXPECT_FALSE(LoadGuarded(Bytes{'f', 'f', 'w', 'k', 2}));  // a container of another kind
    EXPECT_FALSE(ConstTablesLoadData(nullptr, 0));
}

// Every cut of a good file, read from a buffer that ends at a no-access page,
// leaves the whole table either as it was or as the file says.
TEST_F(ConstFont, EveryTruncationIsAllOrNothing) {
    const Bytes good = Container(FontChunk(TEST_ROWS), NamesChunk(TEST_NAME_POOL));
    for (size_t bytes = 0; bytes < good.size(); ++bytes) {
        ConstTablesReset();
        // The result is not checked, since a cut may be accepted or refused; what counts is that
        // the table is whole afterwards.
        LoadGuarded(Bytes(good.begin(), good.begin() + (ptrdiff_t)bytes));
        // Language 6 has no height by default, so 44 can only come from the file.
        const bool loaded = ConstFontFind(6, 2, 7)->height == 44;
        EXPECT_TRUE(loaded || IsDefault()) << bytes;
        if (loaded) {
            // Rows and names sit in separate chunks, so a cut can leave the rows complete and the
            // names short. Rows must not be taken over without their names.
            EXPECT_STREQ(ConstFontFind(6, 2, 7)->fileNames[1], L"bb.fnt") << bytes;
        }
    }
}

TEST_F(ConstFont, HostileCountsOffsetsKeysAndSizesAreRefusedWhole) {
    Bytes badRange = FontChunk(TEST_ROWS);
    // A range takes 4 bytes, so byte 8 is the first character of file 2's range.
    LePut16(&badRange[8], 0);  // a range from character 0
    Bytes reversed = FontChunk(TEST_ROWS);
    // File 0's range now runs from 0x300 down to 0xFF.
    LePut16(&reversed[0], 0x300);
    // Exactly as long as the name field, which leaves no room for the terminator; the end of this
    // test shows that one character fewer is accepted.
    std::wstring longName(CONST_FONT_NAME_CHARS, L'x');
    struct Case {
        const char* name;
        Bytes fonts;
        std::wstring names;
    };
    // Most cases stand just past a limit: offset 13 in a pool of 13 units, step 3 of 0 to 2, size
    // 8 of 0 to 7, or 257 pixels where 256 fit. The huge values would slip through a check whose
    // arithmetic wraps. Language 0 appears with a bad width because its width is read, unlike its
    // height.
    const Case cases[] = {
        {"count beyond the table", FontChunk(TEST_ROWS, 121), TEST_NAME_POOL},
        {"count beyond the chunk", FontChunk(TEST_ROWS, 3), TEST_NAME_POOL},
        {"count short of the chunk", FontChunk(TEST_ROWS, 1), TEST_NAME_POOL},
        {"count near 2^32", FontChunk(TEST_ROWS, 0xFFFFFFFF - 1), TEST_NAME_POOL},
        {"offset past the names", FontChunk({{6, 0, 0, 0, 8, 10, {13}}}), TEST_NAME_POOL},
        {"offset far past the names", FontChunk({{6, 0, 0, 0, 8, 10, {0x7FFFFFFF}}}), TEST_NAME_POOL},
        {"name without its end", FontChunk({{6, 0, 0, 0, 8, 10, {0}}}), L"abc"},
        {"name too long", FontChunk({{6, 0, 0, 0, 8, 10, {0}}}), longName + L'\0'},
        {"unknown language", FontChunk({{5, 0, 0, 0, 8, 10, {}}}), L""},
        {"step beyond", FontChunk({{6, 3, 0, 0, 8, 10, {}}}), L""},
        {"size beyond", FontChunk({{6, 0, 8, 0, 8, 10, {}}}), L""},
        {"a row twice", FontChunk({{6, 0, 0, 0, 8, 10, {}}, {6, 0, 0, 0, 8, 12, {}}}), L""},
        {"range from 0", badRange, TEST_NAME_POOL},
        {"range reversed", reversed, TEST_NAME_POOL},
        {"shorter than the ranges", Bytes(10, 1), L""},
        {"width past a glyph page", FontChunk({{6, 0, 0, 0, 257, 10, {}}}), L""},
        {"width near 2^32", FontChunk({{1, 0, 0, 0, 0xFFFFFFFF, 10, {}}}), L""},
        {"language 0 width past a glyph page", FontChunk({{0, 0, 0, 0, 257, 10, {}}}), L""},
        {"height past a glyph page", FontChunk({{6, 0, 0, 0, 8, 257, {}}}), L""},
        {"height near 2^32", FontChunk({{7, 2, 7, 0, 8, 0x80000000, {}}}), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting for each case keeps one that was wrongly accepted from spoiling the checks of
        // the next.
        ConstTablesReset();
        // The queue has to exist before the load, so that it receives the message the load writes.
        LogQueue* log = LogQueueCreate(0);
        EXPECT_FALSE(LoadGuarded(Container(c.fonts, NamesChunk(c.names))));
        EXPECT_TRUE(IsDefault());
        EXPECT_EQ(ConstFontFind(6, 0, 0)->height, 0u);
        int severity;
        bool logged = false;
        // Reads until the queue is empty and keeps an earlier match, so other lines before or
        // after the expected one do not matter.
        while (const wchar_t* line = LogQueueGet(log, &severity))
            logged |= std::wstring(line).find(L"Const: The font table is damaged") != std::wstring::npos;
        EXPECT_TRUE(logged);
        LogQueueDestroy(log);
    }
    // The largest cell fits; language 0's heights are not read, so not judged.
    EXPECT_TRUE(LoadGuarded(Container(
        FontChunk({{6, 0, 0, 0, CONST_FONT_MAX_PIXELS, CONST_FONT_MAX_PIXELS, {}}, {0, 0, 0, 0, 8, 0xFFFFFFFF, {}}}),
        NamesChunk(L""))));
    EXPECT_EQ(ConstFontFind(6, 0, 0)->width, 256u);
    EXPECT_EQ(ConstFontFind(6, 0, 0)->height, 256u);
    // The row's 0xFFFFFFFF was ignored, and the default for step 0, size 0 remains.
    EXPECT_EQ(ConstFontFind(0, 0, 0)->height, 12u);
    // The longest name allowed fits.
    longName.resize(CONST_FONT_NAME_CHARS - 1);
    EXPECT_TRUE(LoadGuarded(Container(FontChunk({{6, 0, 0, 0, 8, 10, {0}}}), NamesChunk(longName + L'\0'))));
    EXPECT_EQ(ConstFontFind(6, 0, 0)->fileNames[0], longName);
}

// Needs no fixture, since the styles are compiled in and no load changes them.
TEST(ConstTextStyle, FifteenOpaqueStylesNamedForTheMarkup) {
    std::vector<std::wstring> tags;
    for (unsigned style = 0; style < CONST_TEXT_STYLES; ++style) {
        const ConstTextStyle& s = ConstTextStyleGet(style);
        EXPECT_LE(s.font, 7u) << style;  // a size of the font table
        // The OR goes above 255 exactly when one of the channels has a bit above the low eight, so
        // one comparison covers all three.
        EXPECT_LE(s.red | s.green | s.blue, 255u) << style;
        if (*s.tag)
            tags.push_back(s.tag);
    }
    // The tags are collected in order of style id, so this also fixes the order of the named
    // styles; those with an empty tag are left out.
    EXPECT_EQ(tags,
              (std::vector<std::wstring>{L"Body", L"Emphasis", L"Deemphasis", L"Header1", L"Header2", L"BannerSub"}));
    // These two pin rows to their ids, including unnamed style 3, whose move the tag list would
    // not reveal.
    EXPECT_EQ(ConstTextStyleGet(9).font, 6u);
    EXPECT_EQ(ConstTextStyleGet(3).flags, 0x42u);
    EXPECT_DEATH(ConstTextStyleGet(CONST_TEXT_STYLES), "style < CONST_TEXT_STYLES");
}
