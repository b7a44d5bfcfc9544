// Fonts: the built-in font, measuring, range files and the frame statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/exe/tests/filetest.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fntfonti.h"
#include "engine/gr/fnt/fntstats.h"
#include "engine/gr/fnt/fntstatstest.h"
#include "engine/gr/fnt/tests/fnttest_rle.h"
#include "engine/gr/img/tests/imgtest_guard.h"

using fnttest::CNibbles;

namespace {

// Checks fonts both through their handles and through the CGrFont object behind them. Text goes
// through Measure, which returns the count and width as a Measured pair, and the tests compare
// widths with each other or with known space widths. The range tests build records in memory,
// index them directly with IFontRangeIndex or write them to disk, and follow a range through its
// load, failure and purge states. CTestClock replaces the system time, so ageing and frame pauses
// happen exactly when a test advances it.
struct Measured {
    unsigned chars;
    float width;
};

// The default limit is wide enough to cut nothing, and the default height is the built-in cell's
// 21, so widths come back unscaled. Since wcslen sets the length, text with a zero inside has to
// call GrFontMeasureText directly.
Measured Measure(HGrFont font, const wchar_t* text, float maxWidth = 1e12f, unsigned flags = 0,
                 float height = 21) {
    Measured m = {};
    GrFontMeasureText(font, text, (unsigned)wcslen(text), maxWidth, height, flags, &m.chars, &m.width);
    return m;
}

// TearDown closes the handle even when a failed ASSERT leaves the test early.
class FontBuiltin : public ::testing::Test {
protected:
    void SetUp() override { m_font = GrFontCreateBuiltin(); }
    void TearDown() override { HandleClose(HandleToRec(m_font)); }
    HGrFont m_font = nullptr;
};

// Three two-level glyphs of 2, 3 and 1 columns.
std::vector<uint8_t> ThreeGlyphs(std::vector<unsigned>* ends) {
    std::vector<uint8_t> file;
    for (unsigned width : {2u, 3u, 1u}) {
        CNibbles n;
        n.Header(1, width, 4, 15);
        // One run fills all four rows: 8, 12 and 4 pixels for the three widths.
        n.Run(width * 4);
        n.Finish();
        file.insert(file.end(), n.Bytes().begin(), n.Bytes().end());
        // The end of one record is the offset of the next. In a range starting at 65, 'B' is
        // therefore found at ends[0] and 'C' at ends[1].
        ends->push_back((unsigned)file.size());
    }
    return file;
}

// The test's own clock, advanced by the test, on a context of its own.
class CTestClock {
public:
    CTestClock() : m_context(PropContextCreate(PROP_CONTEXT_INTERACTIVE)) {
        // The context has to be current before its time is set and the clock is switched over to
        // it.
        PropContextSet(m_context);
        TimeContextSet(TIME_FILETIME_2001, 1000);
        TimeUseContextClock();
    }
    ~CTestClock() {
        // The reverse order of the constructor: the clock and the current context let go of
        // m_context before it is destroyed.
        TimeUseSystemClock();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

private:
    PropContext* m_context;
};

}  // namespace

TEST_F(FontBuiltin, Metrics) {
    unsigned w = 0, h = 0;
    GrFontGetCellSize(m_font, &w, &h);
    EXPECT_EQ(w, 18u);
    EXPECT_EQ(h, 21u);
    Measure(m_font, L"A");  // levels and spacing are worked out with the first layout
    CGrFont* font = IGrFontFromHandle(m_font);
    EXPECT_EQ(font->m_letterSpacing, 1);
    EXPECT_EQ(font->m_spaceWidth, 6);
    ASSERT_EQ(font->m_ranges.Count(), 1u);
    // The end of a range is exclusive: 33 up to 127 gives 94 characters, the last being 126.
    EXPECT_EQ(font->m_ranges[0].m_termChar, 127u);
    for (unsigned ch = 33; ch < 127; ++ch) {
        FontGlyph glyph;
        ASSERT_TRUE(font->Lookup(ch, &glyph)) << ch;
    }
    FontGlyph glyph;
    EXPECT_FALSE(font->Lookup(' ', &glyph));
    EXPECT_FALSE(font->Lookup(127, &glyph));
    // 0x841 has the same low eleven bits as 'A', so a lookup that compared only masked bits would
    // wrongly find it.
    EXPECT_FALSE(font->Lookup(0x41 + 0x800, &glyph));
}

// Every glyph's coverage, decoded once and kept, is its record read pixel by
// pixel; asked again, it is the same memory.
TEST_F(FontBuiltin, CoverageIsTheRecordDecodedOnce) {
    CGrFont* font = IGrFontFromHandle(m_font);
    for (unsigned ch = 33; ch < 127; ++ch) {
        FontGlyph glyph;
        ASSERT_TRUE(font->Lookup(ch, &glyph)) << ch;
        FontGlyphShape shape;
        const uint8_t* coverage = font->Coverage(glyph, &shape);
        ASSERT_NE(coverage, nullptr) << ch;
        CFontRleDecoder decoder;
        ASSERT_TRUE(decoder.Begin(glyph.record, glyph.term));
        EXPECT_EQ(shape.yOffset, decoder.YOffset()) << ch;
        ASSERT_EQ(shape.width, decoder.Width()) << ch;
        ASSERT_EQ(shape.height, decoder.Height()) << ch;
        // The kept coverage is packed without row padding, so the pixel read i-th from the record
        // is byte i.
        for (unsigned i = 0; i < shape.width * shape.height; ++i) {
            uint8_t value = 0;
            ASSERT_EQ(decoder.ReadPixel(&value), 1u);
            ASSERT_EQ(coverage[i], value) << ch << " pixel " << i;
        }
        FontGlyphShape again;
        EXPECT_EQ(font->Coverage(glyph, &again), coverage) << ch;
    }
}

TEST_F(FontBuiltin, SpacesAndScale) {
    Measured m = Measure(m_font, L" ");
    EXPECT_EQ(m.chars, 1u);
    EXPECT_EQ(m.width, 6.0f);
    m = Measure(m_font, L"    ");
    EXPECT_EQ(m.width, 24.0f);
    m = Measure(m_font, L"    ", 1e12f, 0, 42);  // twice the cell height: twice as wide
    EXPECT_EQ(m.width, 48.0f);
    // The limit: 13 pixels hold two spaces, not three.
    m = Measure(m_font, L"    ", 13);
    EXPECT_EQ(m.chars, 2u);
    EXPECT_EQ(m.width, 12.0f);
    // A zero character ends the text.
    GrFontMeasureText(m_font, L"  \0  ", 5, 1e12f, 21, 0, &m.chars, &m.width);
    EXPECT_EQ(m.chars, 2u);
}

TEST_F(FontBuiltin, GlyphsKernAndFit) {
    const Measured a = Measure(m_font, L"A");
    EXPECT_GT(a.width, 4.0f);
    EXPECT_LT(a.width, 18.0f);
    // One pixel too few for the only glyph: it is left out whole, and the width stays 0 instead of
    // reporting a part of it.
    const Measured m = Measure(m_font, L"A", a.width - 1);
    EXPECT_EQ(m.chars, 0u);
    EXPECT_EQ(m.width, 0.0f);
    const Measured bold = Measure(m_font, L"AAA", 1e12f, GR_FONT_BOLD);
    EXPECT_GT(bold.width, Measure(m_font, L"AAA").width);
    // Letters kern against each other: a line is no wider than its letters apart.
    EXPECT_LE(Measure(m_font, L"AV").width, a.width + Measure(m_font, L"V").width);
    // Kerning does not reach across a space: the sum is exact, with the space adding its full 6
    // pixels.
    EXPECT_EQ(Measure(m_font, L"A B").width, Measure(m_font, L"A").width + 6 + Measure(m_font, L"B").width);
}

TEST_F(FontBuiltin, Mnemonics) {
    const Measured word = Measure(m_font, L"Word");
    const Measured marked = Measure(m_font, L"_Word", 1e12f, GR_FONT_MNEMONIC);
    // The count is of characters consumed, not of glyphs drawn: the marking underscore counts but
    // adds no width. A doubled one consumes two characters and draws one underscore.
    EXPECT_EQ(marked.chars, 5u);
    EXPECT_EQ(marked.width, word.width);
    const Measured literal = Measure(m_font, L"__", 1e12f, GR_FONT_MNEMONIC);
    EXPECT_EQ(literal.chars, 2u);
    EXPECT_EQ(literal.width, Measure(m_font, L"_").width);
    EXPECT_GT(Measure(m_font, L"_Word").width, word.width);  // without the flag it is drawn
}

// Every prefix of a range file is indexed only when it ends between records;
// every other truncation, and every hostile count, indexes nothing. Each
// buffer ends at a no-access page.
TEST(FontRangeFile, TruncationsAndHostileCounts) {
    std::vector<unsigned> ends;
    const std::vector<uint8_t> file = ThreeGlyphs(&ends);
    // The bound is inclusive so that the whole file is tried too, and size 0 is a valid file
    // without glyphs.
    for (unsigned size = 0; size <= file.size(); ++size) {
        // The buffer is exactly as long as the prefix, so a read one byte past it faults at once.
        imgtest::CGuarded buffer(size);
        memcpy(buffer.Ptr(), file.data(), size);
        CFontGlyphHash hash;
        hash.Size(10);
        unsigned whole = 0;
        for (unsigned end : ends)
            whole += end <= size;
        // With size equal to ends[0], one glyph is indexed. With one byte more, whole is still 1
        // but the call fails, and the glyph already read must not stay in the hash.
        const bool boundary = size == 0 || std::find(ends.begin(), ends.end(), size) != ends.end();
        EXPECT_EQ(IFontRangeIndex(buffer.Ptr(), size, 65, 75, 0, &hash), boundary) << size;
        unsigned found = 0;
        for (FontHashEntry* e = hash.First(); e; e = hash.Next(e))
            ++found;
        EXPECT_EQ(found, boundary ? whole : 0u) << size;
    }
    {
        // More glyphs than the range holds.
        imgtest::CGuarded buffer(file.size());
        memcpy(buffer.Ptr(), file.data(), file.size());
        CFontGlyphHash hash;
        hash.Size(3);
        // 65 to 67 holds two characters and the file has three glyphs, so the hash ends up empty.
        // The same hash then takes all three once the range ends at 68.
        EXPECT_FALSE(IFontRangeIndex(buffer.Ptr(), (unsigned)file.size(), 65, 67, 0, &hash));
        EXPECT_EQ(hash.First(), nullptr);
        EXPECT_TRUE(IFontRangeIndex(buffer.Ptr(), (unsigned)file.size(), 65, 68, 0, &hash));
    }
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } HOSTILE[] = {
        {"128 x 128 claimed, one span given", {0x8F, 0xFF, 0x0F, 0xF0}},
        {"span longer than the glyph", {0x10, 0x00, 0x0F, 0x00}},
        {"unknown coding type", {0x00, 0x70, 0x00}},
        {"good glyph then garbage", {0x00, 0xF0, 0x00, 0xFF}},
        {"run without end", {0x00, 0x00, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : HOSTILE) {
        imgtest::CGuarded buffer(c.bytes.size());
        memcpy(buffer.Ptr(), c.bytes.data(), c.bytes.size());
        CFontGlyphHash hash;
        hash.Size(10);
        EXPECT_FALSE(IFontRangeIndex(buffer.Ptr(), (unsigned)c.bytes.size(), 65, 75, 0, &hash)) << c.name;
    }
}

class FontRanges : public FileTest {};

TEST_F(FontRanges, LoadFailAndPurge) {
    std::vector<unsigned> ends;
    const std::vector<uint8_t> file = ThreeGlyphs(&ends);
    const std::wstring good = Path(L"range.fnt");
    const std::wstring damaged = Path(L"damaged.fnt");
    FileTestWriteDisk(good, file);
    // Only the third record loses a byte, yet the whole range is refused, including the two intact
    // glyphs before it.
    FileTestWriteDisk(damaged, std::vector<uint8_t>(file.begin(), file.end() - 1));
    CTestClock clock;
    IGrFontFrameStats();

    HGrFont handle = GrFontCreate(false, GrFontDesc{8, 8});
    GrFontAddRange(handle, 65, 68, good.c_str());
    GrFontAddRange(handle, 0x400, 0x410, damaged.c_str());
    GrFontAddRange(handle, 0x500, 0x510, Path(L"missing.fnt").c_str());
    // A plain pointer to what the handle owns, not to be used after the HandleClose at the end.
    CGrFont* font = IGrFontFromHandle(handle);
    EXPECT_EQ(font->m_ranges[0].m_state, FONT_RANGE_UNLOADED);
    // The hash is sized when the range is added, before its file is read: three characters get
    // four slots, hence a mask of 3.
    EXPECT_EQ(font->m_ranges[0].m_hash.Mask(), 3u);

    CFileTestLog log;
    FontGlyph glyph;
    // The first lookup inside a range is what loads its file.
    EXPECT_TRUE(font->Lookup('B', &glyph));
    EXPECT_EQ(font->m_ranges[0].m_state, FONT_RANGE_LOADED);
    EXPECT_EQ(glyph.info->m_offset, ends[0]);
    FontGlyphShape decoded;
    EXPECT_NE(font->Coverage(glyph, &decoded), nullptr);
    EXPECT_NE(font->m_ranges[0].m_coverage.Count(), 0u);
    // 'D' is 68, the exclusive end of the range.
    EXPECT_FALSE(font->Lookup('D', &glyph));
    EXPECT_FALSE(font->Lookup(0x400, &glyph));
    EXPECT_EQ(font->m_ranges[1].m_state, FONT_RANGE_FAILED);
    EXPECT_EQ(log.Count(L"Failed to load font range 0x400 - 0x410"), 1u);
    EXPECT_FALSE(font->Lookup(0x501, &glyph));
    EXPECT_FALSE(font->Lookup(0x502, &glyph));  // never retried
    EXPECT_EQ(log.Count(L"Failed to load font range 0x500 - 0x510"), 1u);
    // Characters without glyphs advance like spaces of (8 + 3) / 4 pixels.
    EXPECT_EQ(Measure(handle, L"\x0400\x0501", 1e12f, 0, 8).width, 4.0f);

    // The limit itself is still young enough: after exactly FONT_PURGE_MS without use the range
    // stays, and one millisecond later it goes.
    TimeContextAdvance(FONT_PURGE_MS);
    IGrFontFrameStats();
    GrFontPurgeRanges();
    EXPECT_EQ(font->m_ranges[0].m_state, FONT_RANGE_LOADED);
    TimeContextAdvance(1);
    IGrFontFrameStats();
    GrFontPurgeRanges();
    EXPECT_EQ(font->m_ranges[0].m_state, FONT_RANGE_PURGED);
    EXPECT_EQ(font->m_ranges[0].m_data.Count(), 0u);
    EXPECT_EQ(font->m_ranges[0].m_coverage.Count(), 0u) << "decoded glyphs go with their data";
    // Unlike a failed range, a purged one is loaded again by the next lookup, with the same
    // offsets.
    EXPECT_TRUE(font->Lookup('C', &glyph));
    EXPECT_EQ(font->m_ranges[0].m_state, FONT_RANGE_LOADED);
    EXPECT_EQ(glyph.info->m_offset, ends[1]);
    FontGlyphShape shape;
    EXPECT_NE(font->Coverage(glyph, &shape), nullptr);
    HandleClose(HandleToRec(handle));
}

TEST(FontStats, FrequentBuildsWarn) {
    CTestClock clock;
    TimeContextAdvance(1000);
    IGrFontFrameStats();  // a long pause: the count starts afresh
    // Sixteen frames in a row with 51 builds each are not enough; the seventeenth raises the
    // warning.
    for (unsigned frame = 1; frame <= 17; ++frame) {
        for (unsigned call = 0; call < 51; ++call)
            IFontCountBuild();
        TimeContextAdvance(16);
        IGrFontFrameStats();
        EXPECT_EQ(IFontTestWarned(), frame == 17) << frame;
    }
    // The warning is gone with the next frame and does not return within these sixteen, which the
    // 101 ms pause in frame 8 also breaks up.
    for (unsigned frame = 1; frame <= 16; ++frame) {
        for (unsigned call = 0; call < 51; ++call)
            IFontCountBuild();
        TimeContextAdvance(frame == 8 ? 101 : 16);
        IGrFontFrameStats();
        EXPECT_FALSE(IFontTestWarned()) << frame;
    }
    EXPECT_EQ(IGrFontClock(), TimeGetMs());
}

// Automatic levels follow the coverage of the loaded glyphs.
TEST_F(FontRanges, AutomaticLevels) {
    const std::wstring path = Path(L"auto.fnt");
    // The built-in glyph table is itself a valid range file, so it can be written out as it is.
    FileTestWriteDisk(path, std::vector<uint8_t>(FONT_BUILTIN_GLYPHS, FONT_BUILTIN_GLYPHS + FONT_BUILTIN_BYTES));
    HGrFont handle = GrFontCreate(true, GrFontDesc{18, 21});
    GrFontAddRange(handle, 33, 127, path.c_str());
    CGrFont* font = IGrFontFromHandle(handle);
    // Has to come before the checks, since the first layout loads the range and works out the
    // levels.
    Measure(handle, L"Aa");
    EXPECT_EQ(font->m_ranges[0].m_state, FONT_RANGE_LOADED);
    EXPECT_EQ(font->m_levels[0], 0);
    EXPECT_GT(font->m_levels[1], 0);
    EXPECT_LT(font->m_levels[2], 255);
    EXPECT_GE(font->m_levels[3], font->m_levels[2]);
    // The threshold is half the black level, rounded down: a level of 51 would give 25.
    EXPECT_EQ(font->m_profileThreshold, font->m_levels[1] / 2);
    // The same glyphs in the same cell size give the same spacing as the built-in font.
    EXPECT_EQ(font->m_letterSpacing, 1);
    EXPECT_EQ(font->m_spaceWidth, 6);
    HandleClose(HandleToRec(handle));
}
