#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/map/terrain/tests/trngen.h"
#include "engine/map/terrain/tests/trntest.h"
#include "engine/map/terrain/trnheight.h"

namespace {

using trntest::Generated;

// Where the sections of generated stripped data begin (each at its tag byte).
struct StripLayout {
    size_t tiles, tileTypes, tileTypeTable, variation, shadows, after;
};

size_t PackedListBytes(const uint8_t* p) {
    return p[0] ? (size_t)((p[1] >> 5) * p[0] + 18) / 8 : 1;
}

StripLayout Layout(const Generated& g) {
    StripLayout layout;
    const uint8_t* cursor = g.strip.data() + 19;
    TArray<uint8_t> heights;
    EXPECT_TRUE(TrnDecodeHeights(g.dimsX, g.dimsY, &cursor, g.strip.data() + g.strip.size(), &heights));
    layout.tiles = (size_t)(cursor - g.strip.data());
    layout.tileTypes = layout.tiles + 1 + g.dimsX * g.dimsY;
    layout.tileTypeTable = layout.tileTypes + 1 + PackedListBytes(&g.strip[layout.tileTypes + 1]);
    layout.variation = layout.tileTypeTable + 1 + PackedListBytes(&g.strip[layout.tileTypeTable + 1]);
    layout.shadows = layout.variation + 1 + g.dimsX * g.dimsY / 4;
    layout.after = layout.shadows;
    if (g.strip[layout.shadows] == 7) {
        layout.after = layout.shadows + 1;
        for (unsigned i = 0; i < (g.dimsX / 32) * (g.dimsY / 32); ++i) {
            uint32_t n;
            memcpy(&n, &g.strip[layout.after], 4);
            layout.after += 4 + n + 128;
        }
    }
    return layout;
}

bool Bloat(const Generated& g, const std::vector<uint8_t>& strip, TArray<uint8_t>* out, trntest::Progress* progress) {
    return TrnBloat(trntest::MapRect(g.dimsX, g.dimsY), (unsigned)strip.size(), strip.data(), &progress->progress,
                    out);
}

// Every variant bloats to what the generator's own writer made of it, byte for
// byte, but for the intensities, which the generator computes with exact
// square roots where the terrain uses its table approximations.
TEST(TrnBloat, GeneratedDataBloatsAsWritten) {
    for (const trntest::Variant& v : trntest::VARIANTS) {
        const Generated& g = trntest::Generate(v.name);
        ASSERT_FALSE(g.strip.empty()) << v.name;
        TArray<uint8_t> out;
        trntest::Progress progress;
        ASSERT_TRUE(Bloat(g, g.strip, &out, &progress)) << v.name;
        ASSERT_EQ(memcmp(out.Ptr(), g.bloat.data(), 8), 0);
        const auto ours = trntest::Sections(out.Ptr(), out.Count());
        const auto theirs = trntest::Sections(g.bloat.data(), g.bloat.size());
        ASSERT_EQ(ours.size(), theirs.size()) << v.name;
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].tag, theirs[i].tag) << v.name << " section " << i;
            ASSERT_EQ(ours[i].content.size(), theirs[i].content.size()) << v.name << " tag " << theirs[i].tag;
            if (ours[i].tag != 9) {
                EXPECT_TRUE(ours[i].content == theirs[i].content) << v.name << " tag " << theirs[i].tag;
                continue;
            }
            // The table square roots against exact ones: close everywhere, and
            // further apart only on steep ground, where the four triangle normals
            // nearly cancel and their small errors weigh more.
            unsigned off = 0;
            int worst = 0;
            for (size_t k = 0; k < ours[i].content.size(); ++k) {
                const int difference = abs((int)ours[i].content[k] - (int)theirs[i].content[k]);
                off += difference > 2;
                worst = std::max(worst, difference);
            }
            EXPECT_LE(off, ours[i].content.size() / 100) << v.name;
            EXPECT_LE(worst, 16) << v.name;
        }
        EXPECT_EQ(out.Count(), g.bloat.size()) << v.name;
        // The steps' shares of the range, as the stored format's loader had them.
        EXPECT_NEAR(progress.values.back(), 0.92f, 1e-5f) << v.name;
    }
}

// Damaged stripped data, section by section; the mended cases ended the
// program or read past the data before.
TEST(TrnBloat, DamagedDataFails) {
    const Generated& g = trntest::Generate("smooth");
    ASSERT_FALSE(g.strip.empty());
    const StripLayout layout = Layout(g);
    ASSERT_EQ(g.strip[layout.shadows], 7);
    const trntest::ByteChange cases[] = {
        {"version 16", 4, {16}},
        {"packed mark 3", 9, {(uint8_t)(g.strip[9] | 0x40)}},
        {"packed mark 0", 9, {(uint8_t)(g.strip[9] & 0x3F)}},
        {"tile size 95", 10, {95}},
        {"dims for another map", 12, {(uint8_t)(g.strip[12] + 1)}},
        {"8192 tiles across", 12, {255}},
        {"no tiles down", 11, {255}},
        {"height tag", 18, {2}},
        {"texture grid tag", layout.tiles, {3}},
        {"list of width 0", layout.tileTypes + 2, {(uint8_t)(g.strip[layout.tileTypes + 2] & 0x1F)}},
        {"type table of width 0", layout.tileTypeTable + 2, {(uint8_t)(g.strip[layout.tileTypeTable + 2] & 0x1F)}},
        {"variation tag", layout.variation, {4}},
        {"shadow record past the end", layout.shadows + 1, {0xF0, 0xFF, 0xFF, 0xFF}},
        {"shadow record of 4 GB", layout.shadows + 1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"end tag", g.strip.size() - 1, {254}},
    };
    for (const trntest::ByteChange& c : cases) {
        const std::vector<uint8_t> strip = c.Apply(g.strip);
        TArray<uint8_t> out;
        trntest::Progress progress;
        EXPECT_FALSE(Bloat(g, strip, &out, &progress)) << c.what;
        EXPECT_EQ(progress.progress.m_tasks.Count(), 1u) << c.what;
    }
    // The last record's mask must fit before the end of the data too.
    std::vector<uint8_t> strip(g.strip.begin(), g.strip.begin() + (long)layout.after - 1);
    TArray<uint8_t> out;
    trntest::Progress progress;
    EXPECT_FALSE(Bloat(g, strip, &out, &progress));
}

TEST(TrnBloat, MapRectangleMustFitTheData) {
    const Generated& g = trntest::Generate("flat");
    ASSERT_FALSE(g.strip.empty());
    CLogCapture log;
    TArray<uint8_t> out;
    trntest::Progress progress;
    EXPECT_FALSE(TrnBloat(trntest::MapRect(g.dimsX, g.dimsY + 32), (unsigned)g.strip.size(), g.strip.data(),
                          &progress.progress, &out));
    EXPECT_TRUE(log.Saw(L"do not fit the map rectangle"));
}

// A list of count 0 writes no section: the bloat goes on and the import then refuses the data.
TEST(TrnBloat, EmptyListWritesNoSection) {
    const Generated& g = trntest::Generate("flat");
    ASSERT_FALSE(g.strip.empty());
    const StripLayout layout = Layout(g);
    std::vector<uint8_t> strip(g.strip.begin(), g.strip.begin() + (long)layout.tileTypes + 1);
    strip.push_back(0);
    strip.insert(strip.end(), g.strip.begin() + (long)layout.tileTypeTable, g.strip.end());
    TArray<uint8_t> out;
    trntest::Progress progress;
    ASSERT_TRUE(Bloat(g, strip, &out, &progress));
    for (const trntest::Section& s : trntest::Sections(out.Ptr(), out.Count()))
        EXPECT_NE(s.tag, 4u);
    trntest::Progress importProgress;
    EXPECT_EQ(TrnImport(trntest::MapRect(g.dimsX, g.dimsY), 0, out.Count(), out.Ptr(), L"", &importProgress.progress),
              nullptr);
}

}  // namespace
