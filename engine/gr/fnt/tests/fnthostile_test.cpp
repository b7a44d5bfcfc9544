// Hostile font range files, made from a valid one with a fixed seed: cut,
// with record headers set to boundary values and bytes overwritten. Each is
// loaded through its range, measured and drawn with every effect; a file
// that is refused says so in the log and draws its characters as spaces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/rtl/exe/tests/filetest.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fntfonti.h"
#include "engine/gr/fnt/fnttext.h"
#include "engine/gr/fnt/tests/fnttest_rle.h"

using fnttest::CNibbles;

namespace {

// Damages copies of one valid range file and checks that text still measures and draws with each.
// ValidRangeFile also reports where the records start, so the test can aim at their first bytes as
// well as hit random places. Each variant gets a new font, closed at the end of its pass.
// Measuring comes first because it loads the range; only then does the range's state tell whether
// the file was refused, and drawing follows in either case.
const unsigned FIRST = 33;
// An exclusive end: the characters run from 33 to 128, which makes 96.
const unsigned TERM = 129;  // 94 built-in glyphs and two more

// The built-in glyphs, then a glyph of the largest size standing far below
// its cell and an anti-aliased one of every coverage.
std::vector<uint8_t> ValidRangeFile(std::vector<unsigned>* starts) {
    std::vector<uint8_t> file;
    CFontRleDecoder decoder;
    for (const uint8_t* at = FONT_BUILTIN_GLYPHS; at < FONT_BUILTIN_GLYPHS + FONT_BUILTIN_BYTES;) {
        starts->push_back((unsigned)(at - FONT_BUILTIN_GLYPHS));
        // The step is the record's length in bytes; the loop ends only because it is above zero
        // for each record of this table.
        at += FontRleMeasure(at, FONT_BUILTIN_GLYPHS + FONT_BUILTIN_BYTES);
    }
    file.assign(FONT_BUILTIN_GLYPHS, FONT_BUILTIN_GLYPHS + FONT_BUILTIN_BYTES);
    CNibbles large;
    large.Header(127, 128, 128, 0);
    // 16384 pixels are split into four runs of 4000 and one of 384.
    for (unsigned left = 128 * 128; left;) {
        const unsigned run = left < 4000 ? left : 4000;
        large.Run(run);
        left -= run;
    }
    large.Finish();
    CNibbles shades;
    shades.Header(2, 4, 4, 1);
    // Fourteen single pixels of 1 to 14 and a run of 2 fill the 16 pixels of a 4 x 4 glyph.
    for (unsigned i = 1; i < 15; ++i)
        shades.Nibble(i);
    shades.Nibble(0);
    shades.Run(2);
    shades.Finish();
    for (const CNibbles* glyph : {&large, &shades}) {
        // Taken before the bytes are appended, so it is the record's start.
        starts->push_back((unsigned)file.size());
        file.insert(file.end(), glyph->Bytes().begin(), glyph->Bytes().end());
    }
    return file;
}

class FontHostile : public FileTest {};

// Far larger than the text drawn at the origin, so no glyph is skipped by clipping.
const float HOSTILE_NO_CLIP[4] = {-1e6f, -1e6f, 1e6f, 1e6f};

TEST_F(FontHostile, DamagedRangeFilesLoadOrAreRefusedAndDraw) {
    std::vector<unsigned> starts;
    const std::vector<uint8_t> valid = ValidRangeFile(&starts);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> variants = {{"valid", valid}};
    // The step grows with the offset: 0 to 8 one by one, then 10, 12, 14, 16, 19. The first
    // variant is an empty file.
    for (size_t cut = 0; cut < valid.size(); cut += 1 + cut / 8)
        variants.push_back({"cut at " + std::to_string(cut), {valid.begin(), valid.begin() + (long)cut}});
    const uint8_t boundary[] = {0x00, 0x01, 0x0f, 0x10, 0x7f, 0x80, 0x8f, 0xf0, 0xf8, 0xff};
    // Every fifth of the 96 records, 0 to 95, so the last one is included: 20 records x 3 bytes x
    // 10 values make 600 variants.
    for (size_t i = 0; i < starts.size(); i += 5) {
        for (unsigned field = 0; field < 3; ++field) {
            for (uint8_t value : boundary) {
                std::vector<uint8_t> file = valid;
                if (starts[i] + field < file.size())
                    file[starts[i] + field] = value;
                variants.push_back(
                    {"byte " + std::to_string(starts[i] + field) + " = " + std::to_string(value), file});
            }
        }
    }
    std::mt19937 rng(4407);
    for (unsigned n = 0; n < 300; ++n) {
        std::vector<uint8_t> file = valid;
        for (unsigned k = 1 + rng() % 3; k--;) {
            const size_t at = rng() % file.size();
            const unsigned draw = rng();
            // The lowest bit picks the kind of value and higher bits the value itself: a draw of 7
            // is odd and writes boundary[3], 0x10.
            file[at] = draw % 2 ? boundary[(draw >> 1) % sizeof(boundary)] : (uint8_t)(draw >> 8);
        }
        variants.push_back({"random " + std::to_string(n), file});
    }

    std::wstring text;
    // Starts one character before the range and ends one past its last, so characters without a
    // glyph are covered as well.
    for (unsigned ch = FIRST - 1; ch <= TERM; ++ch)
        text += (wchar_t)ch;
    text += L"_a__b";
    const std::wstring path = Path(L"hostile.fnt");
    unsigned refused = 0;
    for (size_t v = 0; v < variants.size(); ++v) {
        const auto& [why, file] = variants[v];
        FileTestWriteDisk(path, file);
        CFileTestLog log;
        // Automatic levels alternate with fixed ones. As the flags below repeat every five
        // variants, ten in a row cover each pairing.
        HGrFont font = GrFontCreate(v % 2 == 0, GrFontDesc{18, 21});
        GrFontAddRange(font, FIRST, TERM, path.c_str());
        float width = 0;
        unsigned chars = 0;
        GrFontMeasureText(font, text.c_str(), (unsigned)text.size(), 1e12f, 21, GR_FONT_MNEMONIC, &chars, &width);
        // Holds for refused files too: their characters still advance, so the whole text is
        // consumed.
        EXPECT_EQ(chars, text.size()) << why;
        CGrFont* fontPtr = IGrFontFromHandle(font);
        if (v == 0) {
            // If the undamaged file did not load, the results of the damaged ones would mean
            // nothing.
            ASSERT_EQ(fontPtr->m_ranges[0].m_state, FONT_RANGE_LOADED);
            unsigned glyphs = 0;
            for (FontHashEntry* e = fontPtr->m_ranges[0].m_hash.First(); e;
                 e = fontPtr->m_ranges[0].m_hash.Next(e))
                ++glyphs;
            EXPECT_EQ(glyphs, TERM - FIRST);
        }
        if (fontPtr->m_ranges[0].m_state != FONT_RANGE_LOADED) {
            ++refused;
            // The empty file is exempt from the log check.
            EXPECT_TRUE(log.Saw(L"is damaged") || file.empty()) << why;
        }
        const unsigned flags[] = {0, GR_FONT_BOLD | GR_FONT_UNDERLINE, GR_FONT_MNEMONIC | GR_FONT_STRIKE,
                                  GR_FONT_HALO5 | GR_FONT_SHADOW_DOWN, GR_FONT_INVERSE | GR_FONT_HALO3};
        FontText out;
        const float origin[3] = {0, 0, 0};
        FontRenderText(font, text.c_str(), (unsigned)text.size(), 21, origin, HOSTILE_NO_CLIP, 0xFFFFFFFF, flags[v % 5],
                       &out);
        HandleClose(HandleToRec(font));
    }
    // Both outcomes have to occur: some files are refused, and at least the valid one loads.
    EXPECT_GT(refused, 0u);
    EXPECT_LT(refused, variants.size());
}

}  // namespace
