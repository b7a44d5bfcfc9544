// Effect records, NPC markers and the items' dye colours from the tables'
// file, and the damaged chunks that leave them as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "qm/const/consteffect.h"
#include "base/rtl/exe/file.h"
#include "qm/const/constitemcolor.h"
#include "qm/const/tests/consttest.h"

namespace {

// Effects, markers and dye colours live in shared tables, so each test begins and ends with them
// reset.
class ConstEffects : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

uint32_t Bits(float value) {
    // Rows hold raw 32-bit words, so a float travels as its bit pattern: 0.5f becomes 0x3F000000,
    // where a plain conversion to an integer would give 0.
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    return word;
}

TEST_F(ConstEffects, EffectRecordsAndMarkersTheFileNames) {
    EXPECT_EQ(ConstEffectGet(12).file, 0u);
    // The second effect row uses the last valid id and leaves its other file 0, which is allowed.
    // Effect 13, named by no row, must still read 0 afterwards.
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_EFFECTS, Rows({{12, 0x30001, 0x30002}, {CONST_EFFECTS - 1, 7, 0}})},
                                       {CONST_CHUNK_NPC_MARKERS, Rows({{3, 0x30010, 0x30011, 0}})}})));
    EXPECT_EQ(ConstEffectGet(12).file, 0x30001u);
    EXPECT_EQ(ConstEffectGet(12).altFile, 0x30002u);
    EXPECT_EQ(ConstEffectGet(CONST_EFFECTS - 1).file, 7u);
    EXPECT_EQ(ConstEffectGet(13).file, 0u);
    EXPECT_EQ(ConstNpcBangGet(3).file, 0x30010u);
    EXPECT_EQ(ConstNpcBangGet(3).fileClassA, 0x30011u);
    EXPECT_EQ(ConstNpcBangGet(3).fileClassB, 0u);
    EXPECT_DEATH(ConstEffectGet(CONST_EFFECTS), "effectId < EFFECTS");
    EXPECT_DEATH(ConstNpcBangGet(CONST_NPC_MARKERS), "s_npcBang");
    // Damaged chunks leave the tables as they were.
    for (const Bytes& damaged : {Rows({{CONST_EFFECTS, 1, 1}}), Rows({{2, FILE_PSEUDO_PATH_IDS + 1, 0}}),
                                 Rows({{2, 1, 1}, {2, 1, 1}})})
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_EFFECTS, damaged}})));
    // The marker count is the first id past the table, so this row has to be refused although its
    // files are acceptable.
    EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_NPC_MARKERS, Rows({{CONST_NPC_MARKERS, 1, 1, 1}})}})));
    // The refused chunks do not mention effect 12 or marker 3. Their files would be lost if a load
    // cleared its table before checking the rows.
    EXPECT_EQ(ConstEffectGet(12).file, 0x30001u);
    EXPECT_EQ(ConstNpcBangGet(3).file, 0x30010u);
}

TEST_F(ConstEffects, ItemColoursTheFileNames) {
    // The count itself is asked for as well and must answer as identity, unlike ConstEffectGet,
    // which dies on its own count.
    for (unsigned dye : {0u, 5u, CONST_ITEM_COLORS})
        EXPECT_TRUE(ConstItemColorIsIdentity(dye)) << dye;
    const float hue = 0.5f, saturation = 1.25f;
    ASSERT_TRUE(LoadGuarded(Container(
        {{CONST_CHUNK_ITEM_COLORS, Rows({{5, Bits(0.1f), Bits(1.5f), Bits(hue), Bits(saturation), Bits(0.75f)}})}})));
    EXPECT_FALSE(ConstItemColorIsIdentity(5));
    // Exact comparison is right here, because the float's bits pass through the file unchanged.
    EXPECT_EQ(ConstItemColorGet(5).hue, hue);
    EXPECT_EQ(ConstItemColorGet(5).saturation, saturation);
    EXPECT_TRUE(ConstItemColorIsIdentity(6));
    EXPECT_EQ(ConstItemColorGet(6).contrast, CONST_COLOR_IDENTITY.contrast);
    // A value that is no number damages the chunk.
    const uint32_t nan = Bits(std::numeric_limits<float>::quiet_NaN());
    // The other words are harmless: a raw 1 is a tiny but finite float, so only the NaN can cause
    // the refusal.
    EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_ITEM_COLORS, Rows({{6, 0, nan, 0, 1, 1}})}})));
    // Dye 6 must not have taken any part of the refused row, and dye 5 must keep the row loaded
    // earlier.
    EXPECT_TRUE(ConstItemColorIsIdentity(6));
    EXPECT_FALSE(ConstItemColorIsIdentity(5));
}

}  // namespace
