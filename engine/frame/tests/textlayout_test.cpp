// Text styles and layout: line limits, placement, alignment, the effect
// word, line breaking in Western and East Asian text and continued text.
#include <cmath>
#include <string>

#include "engine/frame/tests/frmtexttest.h"

namespace {

// Tests how text is cut into lines, placed and styled. A recording builder stores what the layout
// passes for each model, and the Layout helper returns the line data, so most checks need no
// drawing. Expected widths are measured with the same font as the layout, which keeps the tests
// free of fixed glyph widths. Coordinates grow upward, so the first line has the highest y. The
// last tests cover the style table and how frames inherit from it.
struct BuiltLine {
    std::wstring text;
    float height;
    float origin[2];
    FrameRect box;
    uint32_t colour;
    unsigned effect;
};
std::vector<BuiltLine> g_built;

// The returned handle is just the entry's number counted from one, so that it is never null. It
// must not be closed or looked into.
HGrModel RecordModel(HGrFont, const wchar_t text[], unsigned chars, float height, const float origin[3],
                     const FrameRect& box, uint32_t colour, unsigned effect) {
    g_built.push_back({std::wstring(text, chars), height, {origin[0], origin[1]}, box, colour, effect});
    return (HGrModel)(uintptr_t)g_built.size();
}

class FrameLayoutText : public FrameTextTest {
protected:
    void SetUp() override {
        FrameTextTest::SetUp();
        g_built.clear();
        FrameTextSetModelBuilder(RecordModel);
        // Font 0 is 12 high and plain; font 1 is 16 high and carries a halo. Style 0 uses the
        // first, and style 1 uses the second and adds a shadow, which sets up the effect conflict
        // tested below.
        FrameFontRegister(0, 0, 0, 0, {8, 12}, 0, nullptr, nullptr);
        FrameFontRegister(0, 0, 1, GR_FONT_HALO5, {8, 16}, 0, nullptr, nullptr);
        FrameSetTextStyleData(0, 0, 0, 0xFFF0F0F0, L"Body");
        FrameSetTextStyleData(1, 1, GR_FONT_SHADOW_DOWN, 0xFFFFFFFF, L"Emphasis");
        m_frame = CreateBox({400, 300});
    }

    // Lays the text out and returns its lines.
    std::vector<FrameTextLineData> Layout(const wchar_t text[], FrameRect rect, unsigned flags = 0, unsigned style = 0,
                                          FrameVec2* pen = nullptr, FrameRect* bounds = nullptr,
                                          unsigned* chars = nullptr) {
        // Bounds, character count and line data are requested on every call, so locals stand in
        // for those the caller leaves null. The pen is flagged only when one is given, since it
        // changes where the text starts. The lines point into the caller's text, which has to
        // outlive them.
        TArray<FrameTextLineData> lines;
        FrameRect ownBounds;
        unsigned ownChars;
        FrameTextParams params = {FRAME_TEXT_PARAM_BOUNDS | FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_LINE_DATA,
                                  bounds ? bounds : &ownBounds, chars ? chars : &ownChars, &lines, pen};
        if (pen)
            params.flags |= FRAME_TEXT_PARAM_PEN;
        TArray<HGrModel> models;
        FrTextLayout(m_frame, text, (unsigned)wcslen(text), rect, flags, style, 0, 0, &params, &models);
        return std::vector<FrameTextLineData>(lines.begin(), lines.end());
    }

    // The width of the first chars characters in style 0's font.
    static float Width(const wchar_t text[], unsigned chars) {
        HGrFont font;
        float height;
        FrFontGet(0, &font, &height, nullptr);
        float width = 0;
        // The huge limit keeps the measurement from being cut. The font handle obtained above is
        // the caller's to close.
        GrFontMeasureText(font, text, chars, 1e12f, height, 0, nullptr, &width);
        HandleClose(HandleToRec(font));
        return width;
    }

    // drawn counts the characters shown, while consumed also includes the line feed or space used
    // up by the break.
    static std::wstring Drawn(const FrameTextLineData& line) { return std::wstring(line.first, line.drawn); }

    FrameId m_frame = 0;
};

}  // namespace

TEST_F(FrameLayoutText, TheRectangleHeightLimitsTheLines) {
    std::wstring text;
    for (unsigned i = 0; i < 10; ++i)
        text += L"a\n";
    unsigned chars = 0;
    // (100 + 2) / (12 + 2) to the nearest integer.
    EXPECT_EQ(Layout(text.c_str(), {0, 0, 300, 100}, 0, 0, nullptr, nullptr, &chars).size(), 7u);
    // Seven lines of one letter and one line feed: 102 / 14 is 7.29, so 7 lines, and 7 * 2 = 14
    // characters.
    EXPECT_EQ(chars, 14u);
    EXPECT_EQ(Layout(text.c_str(), {0, 0, 300, 5}).size(), 1u);  // at least one
    EXPECT_EQ(Layout(text.c_str(), {0, 0, 300, 100}, FRAME_TEXT_ONE_LINE).size(), 1u);
    // With room to spare the text sets the limit, and the line feed at its end does not open an
    // eleventh line.
    EXPECT_EQ(Layout(text.c_str(), {0, 0, 300, 5e6f}).size(), 10u);
    EXPECT_EQ(Layout(text.c_str(), {0, 100, 300, 0}).size(), 1u);  // inverted: 0 x 0
}

TEST_F(FrameLayoutText, LinesArePlacedDownwardFromTheAlignedBlock) {
    const float ab = Width(L"ab", 2), abcd = Width(L"abcd", 4);
    struct Case {
        unsigned flags;
        float firstY;
        float x[2];
    };
    // The rectangle is 100 high and the two lines with their gap take 26. From the top the first
    // line starts at 120 - 12 = 108. At the bottom the second sits at 20 and the first at 34.
    // Centred, 37 is left on each side, so the second sits at 57 and the first at 71.
    const FrameRect rect = {10, 20, 110, 120};
    // Two lines of height 12 with a gap of 2.
    const Case cases[] = {
        {0, 108, {10, 10}},
        {FRAME_TEXT_BOTTOM, 34, {10, 10}},
        {FRAME_TEXT_VCENTRE, 71, {10, 10}},
        {FRAME_TEXT_RIGHT, 108, {110 - ab, 110 - abcd}},
        {FRAME_TEXT_CENTRE, 108, {60 - ab / 2, 60 - abcd / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        FrameRect bounds;
        std::vector<FrameTextLineData> lines = Layout(L"ab\nabcd", rect, c.flags, 0, nullptr, &bounds);
        ASSERT_EQ(lines.size(), 2u);
        for (unsigned i = 0; i < 2; ++i) {
            // The left edge is rounded to a whole position, but the box keeps the measured width,
            // so x1 need not be whole.
            const float x = std::nearbyint(c.x[i]), y = c.firstY - 14 * (float)i;
            EXPECT_EQ(lines[i].box, (FrameRect{x, y, x + (i ? abcd : ab), y + 12})) << i;
        }
        EXPECT_EQ(bounds.y0, c.firstY - 14);
        EXPECT_EQ(bounds.y1, c.firstY + 12);
    }
    EXPECT_EQ(Drawn(Layout(L"ab\nabcd", rect)[1]), L"abcd");
}

// The line count takes the gap as 2 root units, the placement as 2 pixels.
TEST_F(FrameLayoutText, TheLineGapIsTwoPixels) {
    FrameSetScreenSize(800, 600);
    const float pixel = FrameGetPixelSize(), h = 12 * pixel;
    // The pixel must differ clearly from a root unit, or a gap in pixels and one in units could
    // not be told apart.
    ASSERT_GT(pixel, 1.1f);
    // (100 + 2) / (13.33 + 2) is 6.65: 7 lines.
    std::vector<FrameTextLineData> lines = Layout(L"1\n2\n3\n4\n5\n6\n7\n8\n9", {0, 0, 200, 100});
    ASSERT_EQ(lines.size(), 7u);
    for (unsigned i = 0; i < 7; ++i) {
        // Positions snap to whole pixels. At about 1.11 units a pixel, 100 units are 90 pixels, so
        // line i starts at 90 - 12 - 14 * i pixels. The seventh starts at -6, below the rectangle,
        // because the line count was rounded up from 6.65.
        const float y = std::nearbyint((100 - h - (float)i * (h + 2 * pixel)) / pixel) * pixel;
        EXPECT_FLOAT_EQ(lines[i].box.y0, y) << i;
        EXPECT_FLOAT_EQ(lines[i].box.y1 - lines[i].box.y0, h) << i;
    }
}

TEST_F(FrameLayoutText, NothingLaidOutLeavesTheBoundsInverted) {
    FrameRect bounds;
    // Starting from 1 proves that the count is written even when there is no text.
    unsigned chars = 1;
    EXPECT_TRUE(Layout(L"", {0, 0, 50, 50}, 0, 0, nullptr, &bounds, &chars).empty());
    // The bounds start as the rectangle's edges swapped, so the first line would replace them.
    // Empty text leaves them so, and a caller must expect x0 above x1.
    EXPECT_EQ(bounds, (FrameRect{50, 50, 0, 0}));
    EXPECT_EQ(chars, 0u);
}

TEST_F(FrameLayoutText, OnlyOneOfTheExclusiveEffectsSurvives) {
    struct Case {
        unsigned given;
        unsigned kept;
    };
    // Bold wins over a halo or shadow, the third halo over the fifth, and a halo over a shadow.
    // Underline is outside this contest, and the two shadows count as one choice and may stay
    // together.
    const Case cases[] = {
        {GR_FONT_HALO3 | GR_FONT_HALO5, GR_FONT_HALO3},
        {GR_FONT_BOLD | GR_FONT_HALO3 | GR_FONT_SHADOW_DOWN, GR_FONT_BOLD},
        {GR_FONT_HALO5 | GR_FONT_SHADOW_DOWN | GR_FONT_UNDERLINE, GR_FONT_HALO5 | GR_FONT_UNDERLINE},
        {GR_FONT_SHADOW_DOWN | GR_FONT_SHADOW_UP, GR_FONT_SHADOW_DOWN | GR_FONT_SHADOW_UP},
    };
    TArray<HGrModel> models;
    for (const Case& c : cases) {
        g_built.clear();
        FrTextLayout(m_frame, L"x", 1, {0, 0, 100, 100}, 0, 0, c.given, 0, nullptr, &models);
        ASSERT_EQ(g_built.size(), 1u);
        EXPECT_EQ(g_built[0].effect, c.kept) << c.given;
    }
    // Style 1 brings a shadow and its font a halo: the halo wins.
    g_built.clear();
    // No effect is passed in, so both come from style 1: the shadow from the style itself and the
    // halo from its font.
    FrTextLayout(m_frame, L"x", 1, {0, 0, 100, 100}, 0, 1, 0, 0, nullptr, &models);
    EXPECT_EQ(g_built[0].effect, GR_FONT_HALO5);
    EXPECT_EQ(g_built[0].height, 16.0f);
}

TEST_F(FrameLayoutText, AColourWithoutAlphaTakesTheStyles) {
    TArray<HGrModel> models;
    // Alpha zero means no colour was given, so the RGB part is dropped too. Any other alpha, such
    // as 0x80, keeps the whole given colour.
    FrTextLayout(m_frame, L"x", 1, {0, 0, 100, 100}, 0, 0, 0, 0x00123456, nullptr, &models);
    FrTextLayout(m_frame, L"x", 1, {0, 0, 100, 100}, 0, 0, 0, 0x80123456, nullptr, &models);
    ASSERT_EQ(g_built.size(), 2u);
    EXPECT_EQ(g_built[0].colour, 0xFFF0F0F0u);
    EXPECT_EQ(g_built[1].colour, 0x80123456u);
    EXPECT_EQ(models.Count(), 2u);
}

TEST_F(FrameLayoutText, LineFeedsAndBreakSpacesAreConsumed) {
    // The width has room for "hello w", so the break falls inside "world" and moves back to the
    // space.
    const float hello = Width(L"hello w", 7);
    std::vector<FrameTextLineData> lines = Layout(L"hello world\nend", {0, 0, hello, 100});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Drawn(lines[0]), L"hello");
    // Five letters and the space: the space is used up by the break but is neither drawn nor
    // counted in the box's width.
    EXPECT_EQ(lines[0].consumed, 6u);
    EXPECT_EQ(lines[0].box.x1 - lines[0].box.x0, Width(L"hello", 5));
    EXPECT_EQ(Drawn(lines[1]), L"world");
    EXPECT_EQ(lines[1].consumed, 6u);
    EXPECT_EQ(Drawn(lines[2]), L"end");
    // A line feed after an opening bracket ends the line there, without a blank line.
    lines = Layout(L"press (\nenter)", {0, 0, 300, 100});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Drawn(lines[0]), L"press (");
    // Seven characters and the line feed. The rule against breaking after an opening bracket does
    // not hold back a line feed.
    EXPECT_EQ(lines[0].consumed, 8u);
    EXPECT_EQ(Drawn(lines[1]), L"enter)");
    // A word longer than the line is cut where the line ends.
    lines = Layout(L"abcdefgh", {0, 0, Width(L"abcde", 5), 100});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Drawn(lines[0]), L"abcde");
    EXPECT_EQ(Drawn(lines[1]), L"fgh");
}

TEST_F(FrameLayoutText, NoBreakAfterAnOpeningParenthesisNorBeforeClosingPunctuation) {
    // There is room up to the c, but a break after the parenthesis is not allowed, so the line
    // ends at the space before it.
    std::vector<FrameTextLineData> lines = Layout(L"ab (cd", {0, 0, Width(L"ab (c", 5), 100});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Drawn(lines[0]), L"ab");
    EXPECT_EQ(Drawn(lines[1]), L"(cd");
    // The letters fit and the exclamation mark does not. As it may not start a line, the whole
    // word moves down with it.
    lines = Layout(L"ab cd!", {0, 0, Width(L"ab cd", 5), 100});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Drawn(lines[0]), L"ab");
    EXPECT_EQ(Drawn(lines[1]), L"cd!");
    // East Asian text breaks between any two characters, but not before the full stop.
    const wchar_t cjk[] = L"\x4E00\x4E01\x4E02\x4E03\x3002";
    // Four ideographs fit, which would leave the full stop to start the second line. The break
    // therefore moves back by one character, giving three and two.
    lines = Layout(cjk, {0, 0, Width(cjk, 4), 100});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Drawn(lines[0]), std::wstring(cjk, 3));
    EXPECT_EQ(Drawn(lines[1]), std::wstring(cjk + 3, 2));
}

// Needs no fixture, as the function looks only at the characters around the position. It takes the
// position first and then the start of the text, which is how it knows a line start.
TEST(FrameTextBreak, BreakOpportunities) {
    struct Case {
        const wchar_t* text;
        unsigned at;
        bool breaks;
    };
    const Case cases[] = {
        {L" a", 0, true},  // a blank at the line start
        {L"a", 0, false},
        {L"ab", 1, false},      // inside a word
        {L"a b", 1, true},      // before a space
        {L"a b", 2, true},      // after one
        {L"( b", 1, false},     // never after an opening parenthesis
        {L"a !", 2, false},     // never before an exclamation mark
        {L"a\x4E00", 1, true},  // Latin then CJK
        {L"\x4E00\x4E01", 1, true},
        {L"\x4E00\x3002", 1, false},
        {L"\x300C\x4E00", 1, false},  // after an opening corner bracket
        {L"\xFF01\xFF01", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrTextIsBreakBefore(c.text + c.at, c.text), c.breaks) << (const void*)c.text << " " << c.at;
}

TEST_F(FrameLayoutText, AContinuedTextMovesAWordThatDoesNotFitToTheNextLine) {
    const float width = Width(L"one two", 7);
    // The pen stands near the end of a line: "one" does not fit after it.
    FrameVec2 pen = {width - Width(L"on", 2), 0};
    FrameRect bounds;
    std::vector<FrameTextLineData> lines = Layout(L"one two", {0, 0, width, 100}, 0, 0, &pen, &bounds);
    ASSERT_EQ(lines.size(), 2u);
    // The rest of the pen's line still counts as a line, though an empty one, and it consumes
    // nothing, so the word is not lost.
    EXPECT_EQ(lines[0].drawn, 0u);
    EXPECT_EQ(lines[0].consumed, 0u);
    EXPECT_EQ(Drawn(lines[1]), L"one two");
    EXPECT_EQ(lines[1].box.y0, 100 - 12 - 14);
    // One line step is the height 12 and the gap 2, and the pen ends after the last character of
    // the new line.
    EXPECT_EQ(pen.y, -14.0f);
    EXPECT_EQ(pen.x, width);
    EXPECT_EQ(bounds.x0, 0.0f);

    // One that fits goes on where the pen stands, and the pen moves on.
    pen = {Width(L"xy", 2), -14};
    lines = Layout(L"one", {0, 0, width, 100}, 0, 0, &pen);
    ASSERT_EQ(lines.size(), 1u);
    // The box is rounded but the pen is not: it adds the exact widths, so rounding does not build
    // up over many pieces of text.
    EXPECT_EQ(lines[0].box.x0, std::nearbyint(Width(L"xy", 2)));
    EXPECT_EQ(lines[0].box.y1, 100 - 14.0f);
    EXPECT_EQ(pen.x, Width(L"xy", 2) + Width(L"one", 3));
}

TEST_F(FrameTextTest, StylesByNumberAndTag) {
    FrameSetTextStyleData(0, 0, 0, 0xFFF0F0F0, L"Body");
    FrameSetTextStyleData(3, 4, 0x42, 0xFFFFEAB8, nullptr);
    FrameSetTextStyleData(7, 3, 0x40, 0xFFFFF5DF, L"Header1");
    // Registering style 3 makes the table long enough to hold it, and the skipped numbers get
    // plain white.
    EXPECT_EQ(FrTextGetStyle(2).colour, 0xFFFFFFFFu);  // grown, not registered
    EXPECT_EQ(FrTextGetStyle(3).font, 4u);
    // A number past the end falls back to style 7, the last one, whose font is 3.
    EXPECT_EQ(FrTextGetStyle(40).font, 3u);  // above the registered ones: the highest
    // Tags are matched without regard to case, and an unknown tag gives -1.
    EXPECT_EQ(FrameFindTextStyle(L"header1"), 7);
    EXPECT_EQ(FrameFindTextStyle(L"BODY"), 0);
    EXPECT_EQ(FrameFindTextStyle(L"Banner"), -1);
    // A style must have alpha, because a request without alpha falls back on the style's colour.
    EXPECT_DEATH(FrameSetTextStyleData(1, 0, 0, 0x00FFFFFF, nullptr), "color\\.a != 0");
}

TEST_F(FrameTextTest, WithoutStylesTheStaticStyleServes) {
    // With an empty table any number is accepted and gives font 0 in white. No font is registered
    // either, so the height is the built-in one.
    const FrameTextStyleData& style = FrTextGetStyle(5);
    EXPECT_EQ(style.font, 0u);
    EXPECT_EQ(style.colour, 0xFFFFFFFFu);
    EXPECT_EQ(FrameGetStyleFontHeight(5), FRAME_BUILTIN_FONT_HEIGHT);
}

TEST_F(FrameTextTest, AFrameTakesItsParentsStyleAndHearsOfChanges) {
    RegisterLanguage0();
    FrameSetTextStyleData(0, 0, 0, 0xFFFFFFFF, nullptr);
    FrameSetTextStyleData(1, 6, 0, 0xFFFFFFFF, nullptr);
    FrameId parent = Create();
    FrameSetTextStyle(parent, 1);
    EXPECT_EQ(CountSeen(parent, FRAME_MSG_TEXT_STYLE), 1u);
    // The child is created after the parent's style was set and picks it up from there, and font 6
    // of that style gives the height 24. A frame created without a parent argument uses style 0.
    FrameId child = Create(parent);
    EXPECT_EQ(FrameGetTextStyle(child), 1u);
    EXPECT_EQ(FrameGetFontHeight(child), 24.0f);
    EXPECT_EQ(FrameGetTextStyle(Create()), 0u);
}

TEST_F(FrameTextTest, TheDefaultStyleHasNoFontHeightOfItsOwn) {
    // The default value means that the style comes from elsewhere, so there is no table entry to
    // look up; FrameGetFontHeight answers for a given frame.
    EXPECT_DEATH(FrameGetStyleFontHeight(FRAME_TEXT_STYLE_DEFAULT), "style != FRAME_TEXT_STYLE_DEFAULT");
}
