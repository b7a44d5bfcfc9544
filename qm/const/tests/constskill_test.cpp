// The skills' and the PvP records: none values until the tables' file names
// them, every field read at its offset from the generator's test rows, and
// damaged tables refused whole.
#include <gtest/gtest.h>

#include "base/rtl/exe/file.h"
#include "qm/const/constchar.h"
#include "qm/const/constitempvp.h"
#include "qm/const/constskill.h"
#include "qm/const/tests/consttest.h"

namespace {

using namespace consttest;

class ConstSkillTable : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

// Checks that a record holds its none values. The id is the exception: even an unnamed record
// carries its own index. References to other tables use the count as none, such as SKILLS for a
// linked skill, since 0 is itself a valid index.
void ExpectNone(SkillId id) {
    const ConstSkill& s = ConstSkillGetData(id);
    EXPECT_EQ(s.id, id);
    EXPECT_EQ(s.flags, 0u) << id;
    EXPECT_EQ(s.attribute, CHAR_ATTRIBS) << id;
    EXPECT_EQ(s.title, TITLES) << id;
    EXPECT_EQ(s.linkedSkill, SKILLS) << id;
    EXPECT_EQ(s.altSkill, SKILLS) << id;
    // No recharge is the largest signed 32-bit value, not 0.
    EXPECT_EQ(s.rechargeSeconds, 0x7FFFFFFFu) << id;
    EXPECT_EQ(s.effect, 2077u) << id;
    EXPECT_EQ(s.iconFileId, 0u) << id;
    EXPECT_EQ(s.altIconFileId, 0u) << id;
    for (uint32_t text : {s.nameTextId, s.conciseTextId, s.fullTextId})
        EXPECT_EQ(text, 100298u) << id;
}

// A skill row of the chunk: the record's 40 words, its id the index and the
// words a case sets.
std::vector<uint32_t> SkillRow(uint32_t index, std::vector<std::pair<unsigned, uint32_t>> words = {}) {
    // One value for the row index, then the record's 40 words, so word n of the record sits at
    // row[1 + n].
    std::vector<uint32_t> row(1 + 40, 0);
    row[0] = index;
    // Word 0 is the record's own id and has to match the row index. A case can still override it
    // through words, as the {0, 8} row for index 7 does below.
    row[1] = index;
    for (const auto& [word, value] : words)
        row[1 + word] = value;
    return row;
}

}  // namespace

TEST_F(ConstSkillTable, WithoutTheTableEveryRecordHasItsNoneValues) {
    // Both ends of the table and two ids between them.
    for (SkillId id : {0u, 1u, 1711u, SKILLS - 1})
        ExpectNone(id);
    EXPECT_DEATH(ConstSkillGetData(SKILLS), "skill < SKILLS");
    EXPECT_EQ(ConstItemPvpGetItem(ITEM_PVP_ITEM_COUNT - 1).words[CONST_PVP_ITEM_WORD_FLAGS], 0u);
    EXPECT_EQ(ConstItemPvpGetUnlock(ITEM_PVP_UNLOCK_COUNT - 1).words[CONST_PVP_UNLOCK_WORD_FLAGS], 0u);
    EXPECT_DEATH(ConstItemPvpGetItem(ITEM_PVP_ITEM_COUNT), "index < ITEM_PVP_ITEM_COUNT");
    EXPECT_DEATH(ConstItemPvpGetUnlock(ITEM_PVP_UNLOCK_COUNT), "index < ITEM_PVP_UNLOCK_COUNT");
}

TEST_F(ConstSkillTable, TheGeneratedRowsReadEveryFieldAtItsOffset) {
    // An ASSERT, because every check below depends on these rows; going on without them would only
    // bury the cause under field mismatches.
    ASSERT_FALSE(GeneratedTables().empty());
    ASSERT_TRUE(LoadGuarded(GeneratedTables()));
    const ConstSkill& s = ConstSkillGetData(SKILL_FULL);
    EXPECT_EQ(s.id, SKILL_FULL);
    EXPECT_EQ(s.chapter, 3u);
    EXPECT_EQ(s.type, 14u);
    // Compares the whole flags word, so a missing bit and an extra one both fail.
    EXPECT_EQ(s.flags, 0x400000u | SKILLFLAG_ELITE);
    EXPECT_EQ(s.comboRequired, 0x15u);
    EXPECT_EQ(s.weaponBits, 0x1234u);
    EXPECT_EQ(s.profession, 7);
    EXPECT_EQ(s.attribute, 22);
    EXPECT_EQ(s.title, 5);
    EXPECT_EQ(s.linkedSkill, SKILL_PLAIN);
    EXPECT_EQ(s.comboProvided, 2);
    EXPECT_EQ(s.targetType, 5);
    EXPECT_EQ(s.cost, 9);
    EXPECT_EQ(s.energyIndex, 4);
    EXPECT_EQ(s.healthSacrifice, 17);
    EXPECT_EQ(s.adrenaline, 500);
    // 0.75 has an exact binary form, so comparing the floats for equality is sound here.
    EXPECT_EQ(s.activationSeconds, 0.75f);
    EXPECT_EQ(s.upkeep, 0x20000u);
    // The value pairs hold 3 and 30, 10 and 100, 20 and 200, so swapping two pairs, or the two
    // ends of one pair, would fail.
    EXPECT_EQ(s.value3[0], 3u);
    EXPECT_EQ(s.value3[1], 30u);
    EXPECT_EQ(s.rechargeSeconds, 20u);
    EXPECT_EQ(s.iconFileId, 0x20104u);
    EXPECT_EQ(s.altIconFileId, 0x20105u);
    EXPECT_EQ(s.nameTextId, 1004u);
    EXPECT_EQ(s.value1[0], 10u);
    EXPECT_EQ(s.value1[1], 100u);
    EXPECT_EQ(s.value2[0], 20u);
    EXPECT_EQ(s.value2[1], 200u);
    EXPECT_EQ(s.altSkill, SKILL_ELITE);
    EXPECT_EQ(s.animations[0], 0xA11u);
    EXPECT_EQ(s.animations[1], 0xA12u);
    // The effect files count up from 0x20106, right after the two icons at 0x20104 and 0x20105, so
    // a shift by one entry gives a wrong number.
    for (unsigned i = 0; i < CONST_SKILL_EFFECT_FILES; ++i)
        EXPECT_EQ(s.effectFiles[i], 0x20106u + i);
    EXPECT_EQ(s.effect, 1587u);
    EXPECT_EQ(s.streak, 6);
    EXPECT_EQ(s.conciseTextId, 1005u);
    EXPECT_EQ(s.fullTextId, 1006u);

    // Fields a row leaves out take their none values.
    const ConstSkill& elite = ConstSkillGetData(SKILL_ELITE);
    EXPECT_EQ(elite.flags, SKILLFLAG_ELITE | SKILLFLAG_TOUCH);
    EXPECT_EQ(elite.iconFileId, ICON_ELITE);
    EXPECT_EQ(elite.altIconFileId, ICON_ELITE_ALT);
    EXPECT_EQ(elite.nameTextId, 1002u);
    EXPECT_EQ(elite.conciseTextId, 100298u);
    EXPECT_EQ(elite.attribute, CHAR_ATTRIBS);
    EXPECT_EQ(ConstSkillGetData(SKILL_PLAIN).iconFileId, ICON_PLAIN);
    ExpectNone(0);
    // The record just before a filled one must be untouched, which would catch rows stored one
    // place too low. This needs SKILL_FULL - 1 to stay out of the generator's rows.
    ExpectNone(SKILL_FULL - 1);

    const ConstItemPvpItem& item = ConstItemPvpGetItem(PVP_ITEM);
    EXPECT_EQ(item.words[CONST_PVP_ITEM_WORD_GEOMETRY], PVP_ITEM_GEOMETRY);
    EXPECT_EQ(item.words[CONST_PVP_ITEM_WORD_TINT], PVP_ITEM_TINT);
    EXPECT_EQ(item.words[CONST_PVP_ITEM_WORD_FLAGS], PVP_ITEM_FLAGS);
    const ConstItemPvpUnlock& unlock = ConstItemPvpGetUnlock(PVP_UNLOCK);
    EXPECT_EQ(unlock.words[CONST_PVP_UNLOCK_WORD_GEOMETRY], PVP_UNLOCK_GEOMETRY);
    EXPECT_EQ(unlock.words[CONST_PVP_UNLOCK_WORD_FLAGS], PVP_UNLOCK_FLAGS);
    // The next item is not in the generated rows, so a record that ran over its end would show
    // here.
    EXPECT_EQ(ConstItemPvpGetItem(PVP_ITEM + 1).words[CONST_PVP_ITEM_WORD_GEOMETRY], 0u);
    // The generator's kind words, read back field by field.
    const ConstPvpKind itemKind = ConstItemPvpDecodeKind(item.words[CONST_PVP_ITEM_WORD_KIND]);
    EXPECT_TRUE(itemKind.present);
    EXPECT_FALSE(itemKind.hidden);
    EXPECT_EQ(itemKind.itemType, 24u);
    EXPECT_EQ(itemKind.profession, 3u);
    EXPECT_EQ(itemKind.chapter, 2u);
    EXPECT_EQ(item.words[CONST_PVP_ITEM_WORD_CATEGORY], 0x100000u);
    EXPECT_EQ(item.words[CONST_PVP_ITEM_WORD_NAME], 1007u);
    EXPECT_EQ(item.words[CONST_PVP_ITEM_WORD_DESCRIPTION], 1008u);
    // Two numbers share this word: 17 in the low byte and 9 in the next, 0x0911 in all.
    EXPECT_EQ(item.words[CONST_PVP_ITEM_WORD_REQUIREMENT], 17u | 9u << 8);
    const ConstPvpKind unlockKind = ConstItemPvpDecodeKind(unlock.words[CONST_PVP_UNLOCK_WORD_KIND]);
    EXPECT_TRUE(unlockKind.present);
    EXPECT_TRUE(unlockKind.hidden);
    EXPECT_EQ(unlockKind.itemType, 40u);
    // Here the profession is the value for any, where the item's kind word above names profession
    // 3; the hidden bit differs between the two as well, so both outcomes of each are decoded.
    EXPECT_EQ(unlockKind.profession, CONST_PVP_PROFESSION_ANY);
    EXPECT_EQ(unlockKind.chapter, 4u);
    EXPECT_EQ(unlock.words[CONST_PVP_UNLOCK_WORD_CATEGORY], 0x4000000u);
    EXPECT_EQ(unlock.words[CONST_PVP_UNLOCK_WORD_SORT], 6u);
    EXPECT_EQ(unlock.words[CONST_PVP_UNLOCK_WORD_NAME], 1009u);
    EXPECT_EQ(unlock.words[CONST_PVP_UNLOCK_WORD_DESCRIPTION], 1010u);
    // No record at all: absent, of profession 0.
    const ConstPvpKind none = ConstItemPvpDecodeKind(0);
    // A zero word decodes as not present, so callers must test present before using the other
    // fields, whose zeros would otherwise look like real values.
    EXPECT_FALSE(none.present);
    EXPECT_EQ(none.itemType, 0u);
}

TEST_F(ConstSkillTable, DamagedTablesLeaveTheRecordsAsTheyWere) {
    // Loads good rows first, so the loop can tell a refused chunk that changed nothing from one
    // that cleared the table.
    ASSERT_TRUE(LoadGuarded(GeneratedTables()));
    // Word positions in the record: 0 id, 11 linked skill, 20 icon, 21
    // alternate icon, 27 alternate skill, 30 the first effect file, 34 the effect.
    Bytes cut = Rows({SkillRow(7)});
    // One byte short, so the chunk is no longer a whole number of rows.
    cut.pop_back();
    // After the cut chunk come an index past the end, a repeated index and an id that differs from
    // its index. The rest each put one reference out of range: linked skill, alternate skill,
    // effect, icon, alternate icon and effect file. The limits are tight: SKILLS + 1 and effect
    // 2078 fail here, while SKILLS and 2077 pass below.
    const Bytes damaged[] = {
        cut,
        Rows({SkillRow(SKILLS)}),
        Rows({SkillRow(7), SkillRow(7)}),
        Rows({SkillRow(7, {{0, 8}})}),
        Rows({SkillRow(7, {{11, SKILLS + 1}})}),
        Rows({SkillRow(7, {{27, 0x80000000}})}),
        Rows({SkillRow(7, {{34, 2078}})}),
        Rows({SkillRow(7, {{20, 0xFFFFFFFF}})}),
        Rows({SkillRow(7, {{21, FILE_PSEUDO_PATH_IDS + 1}})}),
        Rows({SkillRow(7, {{30, 0xFFFFFFFF}})}),
    };
    for (const Bytes& chunk : damaged) {
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_SKILLS, chunk}})));
        EXPECT_EQ(ConstSkillGetData(SKILL_PLAIN).iconFileId, ICON_PLAIN);
        // Most of these chunks aim at skill 7, and the repeated one opens with a valid row for it,
        // so a loader that stored rows while still checking would leave traces here.
        ExpectNone(7);
    }
    // The none values and the largest file id pass.
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_SKILLS, Rows({SkillRow(7, {{11, SKILLS}, {34, 2077},
                                                                                 {20, FILE_PSEUDO_PATH_IDS}})})}})));
    // The largest file id is accepted as it stands; one more was refused above as the alternate
    // icon.
    EXPECT_EQ(ConstSkillGetData(7).iconFileId, FILE_PSEUDO_PATH_IDS);
    ExpectNone(SKILL_PLAIN - 1);

    // An index past the end, a first word that is out of range, and a row one value shorter than
    // the other two.
    const Bytes badPvp[] = {
        Rows({{ITEM_PVP_ITEM_COUNT, 1, 0, 0, 0, 0, 0, 0, 0, 0}}),
        Rows({{3, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0}}),
        Rows({{3, 1, 0, 0, 0, 0, 0, 0, 0}}),
    };
    for (const Bytes& chunk : badPvp) {
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_PVP_ITEMS, chunk}})));
        EXPECT_EQ(ConstItemPvpGetItem(3).words[0], 0u);
    }
    // An unlock row is one value longer than an item row: the index and ten words instead of nine.
    // The length is right here, so the refusal comes from the first word.
    const Bytes badUnlock = Rows({{3, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_PVP_UNLOCKS, badUnlock}})));
    EXPECT_EQ(ConstItemPvpGetUnlock(3).words[0], 0u);
}
