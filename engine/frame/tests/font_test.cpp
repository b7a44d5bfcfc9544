// Frame fonts: the sizes of each language and scale step, the built-in font
// in place of missing files, and the font scale.
#include <string>

// windows.h declares a FrameRect of its own; the frame system's is meant here.
#define FrameRect WinFrameRect
#include "base/rtl/exe/tests/filetest.h"
#undef FrameRect
#include "engine/frame/tests/frmtexttest.h"
#include "engine/gr/fnt/fntfonti.h"

// Checks which font and height a size number yields for the current language and scale step, and
// the UI scale that follows from it. Tests register fonts by language, step and size, choose a
// step or language, then read the result through FrFontGet or FontHeight. A lookup that finds
// nothing registered falls back to a lower size, the last step, language 0 or the built-in font.
// The last fixture adds real files on disk, to show what happens when some or all of a font's
// files are missing.
TEST_F(FrameTextTest, Language0HeightsAtEveryStepAndTheFontScale) {
    RegisterLanguage0();
    // Each scale is the height of size 0 at that step over its height at step 0: 12, 14 and 16
    // pixels.
    const float scales[3] = {1, 14.0f / 12, 16.0f / 12};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        FrFontSetScale(step);
        // The screen size is not set again after the step changes, so a root unit is still one
        // pixel and the heights come back as registered.
        for (unsigned size = 0; size < 8; ++size)
            EXPECT_EQ(FontHeight(size), (float)LANGUAGE0_HEIGHTS[step][size]) << size;
        EXPECT_FLOAT_EQ(FrameGetFontScale(), scales[step]);
    }
    // Steps beyond the registered ones use the last; negative steps shrink the
    // UI by a tenth each and use step 0's fonts.
    FrFontSetScale(5);
    EXPECT_EQ(FontHeight(0), 16.0f);
    // Gives 0.9 and 0.8, while size 7 stays at step 0's 52 pixels.
    for (int step : {-1, -2}) {
        FrFontSetScale(step);
        EXPECT_FLOAT_EQ(FrameGetFontScale(), 1 + 0.1f * (float)step);
        EXPECT_EQ(FontHeight(7), 52.0f);
    }
}

TEST_F(FrameTextTest, TheFontScaleSizesTheRoot) {
    RegisterLanguage0();
    FrFontSetScale(1);
    FrameSetScreenSize(1280, 1024);
    // The inverse of step 1's font scale, 14 / 12. Size 0 is 14 pixels high there, and 14 * 12 /
    // 14 is 12 again.
    EXPECT_FLOAT_EQ(FrameGetPixelSize(), 12.0f / 14);
    // Heights are in root units: pixels times the pixel size.
    EXPECT_FLOAT_EQ(FontHeight(0), 12);
}

TEST_F(FrameTextTest, WithoutRegistrationsEverySizeIsTheBuiltinFont) {
    for (unsigned size : {0u, 3u, 9u}) {
        HGrFont font = nullptr;
        float height = 0;
        // Starts at a value other than the expected 0, so the check below proves that FrFontGet
        // wrote it.
        unsigned flags = 1;
        FrFontGet(size, &font, &height, &flags);
        ASSERT_TRUE(font);
        unsigned cellWidth, cellHeight;
        GrFontGetCellSize(font, &cellWidth, &cellHeight);
        EXPECT_EQ(cellHeight, 21u);  // the built-in glyphs, drawn 14 high
        EXPECT_EQ(height, FRAME_BUILTIN_FONT_HEIGHT);
        EXPECT_EQ(flags, 0u);
        // FrFontGet hands out a handle that the caller must close.
        HandleClose(HandleToRec(font));
    }
    EXPECT_EQ(FrameGetFontScale(), 1.0f);
}

TEST_F(FrameTextTest, MissingSizesFallToTheNearestLowerOne) {
    // Only sizes 0 and 3 exist, without files. Size 2 therefore falls to size 0 and gets height
    // 10, and size 9 falls to size 3 and gets 20.
    FrameFontRegister(0, 0, 0, 0x4, {8, 10}, 0, nullptr, nullptr);
    FrameFontRegister(0, 0, 3, 0x2, {8, 20}, 0, nullptr, nullptr);
    struct Case {
        unsigned size;
        float height;
        unsigned flags;  // a size that borrows another's font has none
    };
    for (const Case& c : {Case{0, 10, 0x4}, Case{2, 10, 0}, Case{3, 20, 0x2}, Case{9, 20, 0}}) {
        float height;
        unsigned flags;
        // Outputs the caller does not want may be null.
        FrFontGet(c.size, nullptr, &height, &flags);
        EXPECT_EQ(height, c.height) << c.size;
        EXPECT_EQ(flags, c.flags) << c.size;
    }
}

TEST_F(FrameTextTest, ALanguageWithoutFontsUsesLanguage0s) {
    RegisterLanguage0();
    FrameFontRegister(6, 0, 0, 0, {8, 30}, 0, nullptr, nullptr);
    // None of these has fonts, so size 6 is language 0's, 24 high.
    for (unsigned language : {1u, 7u, 40u}) {
        FrFontSetLanguage(language);
        EXPECT_EQ(FontHeight(6), 24.0f) << language;
    }
    FrFontSetLanguage(6);
    // Language 6 has only size 0. Falling to a lower size within the language comes before falling
    // back to language 0, which would give 24.
    EXPECT_EQ(FontHeight(6), 30.0f);
    // The base stays language 0's 12 pixels, even for another language's font.
    EXPECT_FLOAT_EQ(FrameGetFontScale(), 30.0f / 12);
}

TEST_F(FrameTextTest, RegisteringASizeTwiceIsFatal) {
    FrameFontRegister(0, 1, 2, 0, {8, 14}, 0, nullptr, nullptr);
    EXPECT_DEATH(FrameFontRegister(0, 1, 2, 0, {8, 14}, 0, nullptr, nullptr), "data->height == 0");
    // A height of 0 marks a free slot, as the condition above shows, so it cannot be registered as
    // a real height.
    EXPECT_DEATH(FrameFontRegister(0, 1, 3, 0, {8, 0}, 0, nullptr, nullptr), "extents\\.y");
}

class FrameFontFiles : public FileTest {
protected:
    void SetUp() override {
        FrameCoreStart(1024, 768);
        FrameTextTestStart();
    }
    void TearDown() override {
        FrameTextTestStop();
        FileTest::TearDown();
    }
};

TEST_F(FrameFontFiles, APresentFileMakesTheFontAndAllMissingTakeTheBuiltinFont) {
    const std::wstring present = Path(L"ascii.fnt");
    // Writes the built-in glyphs as a file, which makes a valid font with known characters.
    FileTestWriteDisk(present, Bytes(FONT_BUILTIN_GLYPHS, FONT_BUILTIN_GLYPHS + FONT_BUILTIN_BYTES));
    const std::wstring missing = Path(L"missing.fnt");
    // Names and ranges pair up by index: a missing file, no file, and the present one for
    // characters 33 to 126.
    const wchar_t* names[3] = {missing.c_str(), nullptr, present.c_str()};
    const FrameCharRange ranges[3] = {{0x400, 0x4FF}, {0x3000, 0x30FF}, {33, 126}};
    FrameFontRegister(0, 0, 0, 0, {11, 17}, 3, names, ranges);
    const wchar_t* gone[1] = {missing.c_str()};
    FrameFontRegister(0, 0, 1, 0, {11, 19}, 1, gone, ranges);

    // Created after the registrations, so the message checked below comes from FrFontGet, not from
    // registering.
    CFileTestLog log;
    HGrFont font;
    float height;
    FrFontGet(0, &font, &height, nullptr);
    unsigned cellWidth, cellHeight;
    GrFontGetCellSize(font, &cellWidth, &cellHeight);
    EXPECT_EQ(cellWidth, 11u);
    EXPECT_EQ(cellHeight, 17u);
    EXPECT_EQ(height, 17.0f);
    // Just the present file's range made it into the font.
    EXPECT_EQ(IGrFontFromHandle(font)->m_ranges.Count(), 1u);
    unsigned fit;
    // The width limit is too large to cut the text, so both letters fit.
    GrFontMeasureText(font, L"AB", 2, 1e6f, height, 0, &fit, nullptr);
    EXPECT_EQ(fit, 2u);
    HandleClose(HandleToRec(font));

    FrFontGet(1, &font, &height, nullptr);
    GrFontGetCellSize(font, &cellWidth, &cellHeight);
    EXPECT_EQ(cellHeight, 21u);
    // The built-in glyphs stand in, but the registered height is kept, unlike a size with no
    // registration at all.
    EXPECT_EQ(height, 19.0f);
    EXPECT_TRUE(log.Saw(L"No font file of a 19-pixel font is present; using the built-in font"));
    HandleClose(HandleToRec(font));
}
