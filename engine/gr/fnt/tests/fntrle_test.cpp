// Glyph records: the decoder, measurement, hash, histograms and profiles.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/fnt/fnthash.h"
#include "engine/gr/fnt/fnthist.h"
#include "engine/gr/fnt/fntprofile.h"
#include "engine/gr/fnt/fntrle.h"
#include "engine/gr/fnt/tests/fnttest_rle.h"
#include "engine/gr/img/tests/imgtest_guard.h"

using fnttest::CNibbles;

namespace {

// Decodes one record pixel by pixel until the decoder reports the end. A refused header gives an
// empty vector, so a comparison with expected pixels fails instead of reading on.
std::vector<uint8_t> Pixels(const std::vector<uint8_t>& record) {
    CFontRleDecoder decoder;
    std::vector<uint8_t> pixels;
    if (!decoder.Begin(record.data(), record.data() + record.size()))
        return pixels;
    uint8_t c;
    while (decoder.ReadPixel(&c))
        pixels.push_back(c);
    return pixels;
}

// Type 0, 3 x 2, runs 2, 3, 1: the worked example.
CNibbles WorkedExample() {
    // Sizes and runs are stored less one: width 3 as 2, height 2 as 1, and the runs 2, 3, 1 as 1,
    // 2, 0.
    CNibbles n;
    n.Header(0, 3, 2, 0);
    n.Nibble(1);
    n.Nibble(2);
    n.Nibble(0);
    n.Finish();
    return n;
}

}  // namespace

TEST(FontRle, WorkedExampleTwoLevel) {
    const CNibbles n = WorkedExample();
    // The low nibble of a byte comes first: 0 and 2 make 0x20, 1 and 0 make 0x01, 1 and 2 make
    // 0x21. The seventh nibble stands alone in the last byte, which still counts in the measured
    // size of 4.
    EXPECT_EQ(n.Bytes(), (std::vector<uint8_t>{0x20, 0x01, 0x21, 0x00}));
    EXPECT_EQ(Pixels(n.Bytes()), (std::vector<uint8_t>{0, 0, 255, 255, 255, 0}));
    EXPECT_EQ(FontRleMeasure(n.Bytes().data(), n.Bytes().data() + n.Bytes().size()), 4u);
}

TEST(FontRle, InkFirstAndCoverageTable) {
    CNibbles n;
    // In a type 1 record the codes 1 to 14 stand for one pixel each, while 15 and 0 are followed
    // by a run length. That gives 14 + 1 + 1 = 16 pixels, the width of the row.
    n.Header(0, 16, 1, 1);
    for (unsigned i = 1; i <= 14; ++i)
        n.Nibble(i);
    n.Nibble(15);
    n.Run(1);
    n.Nibble(0);
    n.Run(1);
    n.Finish();
    EXPECT_EQ(Pixels(n.Bytes()), (std::vector<uint8_t>{102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231,
                                                       239, 247, 255, 0}));
    CNibbles ink;
    // Type 15 carries bare runs like type 0 but starts with ink, so the first run of 1 is 255 and
    // the second 0.
    ink.Header(0, 2, 1, 15);
    ink.Run(1);
    ink.Run(1);
    EXPECT_EQ(Pixels(ink.Bytes()), (std::vector<uint8_t>{255, 0}));
}

TEST(FontRle, RunLengths) {
    // The lengths sit around the points where a run needs another nibble: 15 is the last that fits
    // in one, 16 becomes 15, 0 and 31 becomes 15, 15, 0. 128 is also the largest width a header
    // can carry, as 127 fills both of its nibbles.
    for (unsigned length : {1u, 15u, 16u, 30u, 31u, 33u, 46u, 47u, 128u}) {
        CNibbles n;
        n.Header(0, length, 1, 15);
        n.Run(length);
        n.Finish();
        EXPECT_EQ(Pixels(n.Bytes()), std::vector<uint8_t>(length, 255)) << length;
    }
    CNibbles sixteen;
    sixteen.Header(0, 4, 4, 0);
    sixteen.Run(16);
    EXPECT_EQ(sixteen.Bytes(), (std::vector<uint8_t>{0x30, 0x03, 0x0F}));  // 15, 0
    CNibbles n33;
    // Height 11 is stored as 10, which is above 7 and so takes two nibbles, 10 and 1. The type
    // then falls on the low half of the third byte and the run starts on its high half.
    n33.Header(0, 3, 11, 0);
    n33.Run(33);
    EXPECT_EQ(n33.Bytes(), (std::vector<uint8_t>{0x20, 0x1A, 0xF0, 0x2F}));  // 15, 15, 2
    EXPECT_EQ(Pixels(n33.Bytes()), std::vector<uint8_t>(33, 0));
}

TEST(FontRle, RecordsFollowAtTheNextByte) {
    CNibbles n = WorkedExample();  // ends on a low nibble
    CNibbles second;
    second.Header(3, 1, 1, 15);
    second.Run(1);
    std::vector<uint8_t> both = n.Bytes();
    both.insert(both.end(), second.Bytes().begin(), second.Bytes().end());
    const uint8_t* term = both.data() + both.size();
    ASSERT_EQ(FontRleMeasure(both.data(), term), 4u);
    CFontRleDecoder decoder;
    // The first record leaves the high half of its fourth byte unused; the next one starts at byte
    // 4, not in that half.
    ASSERT_TRUE(decoder.Begin(both.data() + 4, term));
    EXPECT_EQ(decoder.YOffset(), 3u);
    // The request exceeds the pixels that are left, so Skip reports 0 even though it reaches the
    // end. End then gives the byte after the record, with the half-used last byte counted as used.
    EXPECT_EQ(decoder.Skip(FONT_RLE_SKIP_ALL), 0u);
    EXPECT_EQ(decoder.End(), term);
}

TEST(FontRle, SpansAndSkips) {
    const CNibbles n = WorkedExample();
    CFontRleDecoder decoder;
    ASSERT_TRUE(decoder.Begin(n.Bytes().data(), n.Bytes().data() + n.Bytes().size()));
    // The skip passes the run of 2 empty pixels and 1 of the 3 ink pixels, so the next span holds
    // only the other 2.
    EXPECT_EQ(decoder.Skip(3), 1u);  // into the middle of the ink span
    uint8_t c;
    uint32_t count;
    ASSERT_EQ(decoder.ReadSpan(&c, &count), 1u);
    EXPECT_EQ(c, 255);
    EXPECT_EQ(count, 2u);
    // A skip that asks for too much fails and also uses up what was left, so no span follows it.
    EXPECT_EQ(decoder.Skip(2), 0u);  // one pixel left
    EXPECT_EQ(decoder.ReadSpan(&c, &count), 0u);
}

// Every truncation of a good record, and every header or span that claims
// more than it holds, stops inside the buffer.
TEST(FontRle, DamagedRecordsStopAtTheirEnd) {
    CNibbles n;
    // Offset, width and height are all stored as values above 7, so each takes two nibbles and the
    // cuts below also fall inside the header. The pixels add up to 400 + 1 + 399 = 800, which is
    // 40 x 20.
    n.Header(9, 40, 20, 1);
    n.Nibble(15);
    n.Run(400);
    n.Nibble(5);
    n.Nibble(0);
    n.Run(399);
    n.Finish();
    const std::vector<uint8_t>& good = n.Bytes();
    // Size 0 is included, and the full size is left out because the whole record is good. Each
    // prefix gets a buffer of just its own length.
    for (size_t size = 0; size < good.size(); ++size) {
        imgtest::CGuarded buffer(size);
        memcpy(buffer.Ptr(), good.data(), size);
        EXPECT_EQ(FontRleMeasure(buffer.Ptr(), buffer.Ptr() + size), 0u) << size;
    }
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } HOSTILE[] = {
        {"unknown coding type", {0x00, 0x20}},
        {"span past the last pixel", {0x00, 0x00, 0x01}},  // 1 x 1, type 0, run 2
        {"endless run", {0x00, 0xF0, 0xFF, 0xFF}},
        {"value span past the end", {0x00, 0x10, 0x1F}},
    };
    for (const auto& c : HOSTILE) {
        imgtest::CGuarded buffer(c.bytes.size());
        memcpy(buffer.Ptr(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(FontRleMeasure(buffer.Ptr(), buffer.Ptr() + c.bytes.size()), 0u) << c.name;
    }
}

TEST(FontGlyphHash, SizesChainsAndVisits) {
    CFontGlyphHash hash;
    EXPECT_EQ(hash.Mask(), 2047u);
    // A lookup before Size is legal and finds nothing.
    EXPECT_EQ(hash.Find(65), nullptr);
    // The slot count is rounded up to a power of two, 94 to 128, and a count that already is one
    // stays as it is, 64 to 64. The mask is one less.
    hash.Size(94);
    EXPECT_EQ(hash.Mask(), 127u);
    CFontGlyphHash exact;
    exact.Size(64);
    EXPECT_EQ(exact.Mask(), 63u);

    // 65, 193 and 321 share home slot 65.
    FontGlyphInfo info = {};
    // One info is reused with a new offset for each character, so the lookups below succeed only
    // if the table keeps its own copy.
    for (unsigned ch : {65u, 193u, 321u, 66u}) {
        info.m_offset = ch * 10;
        hash.Insert(ch, info);
    }
    for (unsigned ch : {65u, 193u, 321u, 66u}) {
        ASSERT_NE(hash.Find(ch), nullptr) << ch;
        EXPECT_EQ(hash.Find(ch)->m_offset, ch * 10);
    }
    // 449 is 65 + 3 * 128 and shares the home slot of the three chained entries, so this miss has
    // to walk past them. The miss for 0 starts from another slot.
    EXPECT_EQ(hash.Find(449), nullptr);
    EXPECT_EQ(hash.Find(0), nullptr);
    unsigned seen = 0;
    // The sum does not depend on the order of the visit, which is not fixed here, but a skipped or
    // repeated entry changes it.
    for (FontHashEntry* e = hash.First(); e; e = hash.Next(e))
        seen += e->m_ch;
    EXPECT_EQ(seen, 65u + 193u + 321u + 66u);
}

TEST(FontHistogram, CountsPercentilesAndFullest) {
    CNibbles n = WorkedExample();
    CNibbles second;
    second.Header(0, 4, 1, 1);
    second.Nibble(3);
    second.Nibble(3);
    second.Nibble(7);
    second.Nibble(15);
    second.Run(1);
    std::vector<uint8_t> data = n.Bytes();
    data.insert(data.end(), second.Bytes().begin(), second.Bytes().end());
    CFontHistogram hist;
    // Build walks both records in the block: the zeros come from the first one only, and the 4
    // full pixels are 3 from the first and 1 from the second.
    hist.Build(data.data(), data.data() + data.size());
    EXPECT_EQ(hist.Count(0), 3u);
    EXPECT_EQ(hist.Count(255), 4u);
    EXPECT_EQ(hist.Count(141), 2u);
    EXPECT_EQ(hist.Count(189), 1u);
    EXPECT_EQ(hist.Percentile(1, 254, 50), 141u);  // 3 pixels: target 1
    // The range holds 141 twice and 189 once. Two of three pixels are about 67 percent, so the 90
    // mark falls on 189.
    EXPECT_EQ(hist.Percentile(1, 254, 90), 189u);
    EXPECT_EQ(hist.Percentile(1, 100, 50), 1u);  // empty range
    EXPECT_EQ(hist.Fullest(1, 255), 255u);
    EXPECT_EQ(hist.Fullest(141, 254), 141u);
    EXPECT_EQ(hist.Fullest(2, 100), 2u);  // ties: lowest
}

TEST(FontProfile, BandsOfTheCell) {
    // 3 wide, rows 0..1 of a 8-row cell: ink only in the top quarter.
    const CNibbles top = WorkedExample();
    FontProfile p;
    // Eight rows make four bands of two rows, and both glyph rows fall in band 0. A band without
    // ink keeps width 0 and the left edge 0xFFFFFFFF, so the width has to be looked at before the
    // left edge is used.
    FontProfileMeasure(top.Bytes().data(), top.Bytes().data() + top.Bytes().size(), 8, 128, &p);
    EXPECT_EQ(p.m_valid, 1u);
    EXPECT_EQ(p.m_left[0], 0u);
    EXPECT_EQ(p.m_width[0], 3u);  // columns 2, then 0..1
    EXPECT_EQ(p.m_width[1], 0u);
    EXPECT_EQ(p.m_width[2], 0u);
    EXPECT_EQ(p.m_width[3], 0u);
    EXPECT_EQ(p.m_left[3], 0xFFFFFFFFu);

    // The same profile is used again with its empty bands still in it, so the loop shows that all
    // four bands are overwritten with the full glyph width.
    FontProfilePlain(top.Bytes().data(), top.Bytes().data() + top.Bytes().size(), &p);
    EXPECT_EQ(p.m_valid, 0u);
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_EQ(p.m_left[k], 0u);
        EXPECT_EQ(p.m_width[k], 3u);
    }
}

// A glyph reaching below its cell counts its lower rows to the last band
// instead of writing past the four bands.
TEST(FontProfile, GlyphTallerThanItsCell) {
    CNibbles n;
    n.Header(2, 3, 6, 0);  // rows 2..7 of a 4-row cell
    // Pixels 16 and 17 are columns 1 and 2 of glyph row 5, which with the offset of 2 is cell row
    // 7. At one row a band that would be band 7, and it is counted in band 3.
    n.Run(3 * 5 + 1);      // empty but for the last two pixels
    n.Run(2);
    n.Finish();
    FontProfile p;
    FontProfileMeasure(n.Bytes().data(), n.Bytes().data() + n.Bytes().size(), 4, 128, &p);
    EXPECT_EQ(p.m_left[3], 1u);
    EXPECT_EQ(p.m_width[3], 2u);
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_EQ(p.m_width[k], 0u) << k;
        EXPECT_EQ(p.m_left[k], 0xFFFFFFFFu) << k;
    }
    EXPECT_EQ(p.m_valid, 1u);
}
