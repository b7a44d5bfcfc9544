/*
 * Tests the codec that turns skill and equipment templates into short text codes and back. Two
 * builders fill a record from a few values, and two helpers encode a record, decode the text and
 * compare the result byte for byte. The tests then cover fields at their bounds, pinned texts,
 * refusals by the encoder, and refusals by the decoder of damaged, malformed or out-of-range
 * codes. Out-of-range codes are written field by field through AcctTplWriter, because the encoder
 * refuses such data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qm/account/accttemplate.h"
#include "qm/account/accttplbits.h"
#include "qm/const/constchar.h"
#include "qm/const/constitemcolor.h"
#include "qm/const/constitempvp.h"
#include "qm/const/constskill.h"

namespace {

// Each counted attribute gets the same id and rank, and each skill slot the same skill. The count
// is stored as given, even past the array, so a test can build a record the encoder must refuse;
// the second loop condition keeps the writes inside the array.
AccountTemplateDataSkill Skills(uint32_t primary, uint32_t secondary, uint32_t count, uint32_t attrib, uint32_t rank,
                                uint32_t skill) {
    AccountTemplateDataSkill data = {};
    data.profPrimary = primary;
    data.profSecondary = secondary;
    data.attribCount = count;
    for (unsigned i = 0; i < count && i < ACCOUNT_TEMPLATE_ATTRIBS; ++i) {
        data.attrib[i] = attrib;
        data.attribRank[i] = rank;
    }
    for (uint32_t& s : data.skill)
        s = skill;
    return data;
}

// Works like Skills, with two stored counts that may exceed their arrays. With upgrades at
// ACCOUNT_TEMPLATE_UPGRADES + 1 the item keeps that count, but only the slots that exist are
// filled.
AccountTemplateEquipData Equipment(uint32_t count, uint32_t slot, uint32_t pvpItem, uint32_t upgrades, uint32_t upgrade,
                                   uint32_t color) {
    AccountTemplateEquipData data = {};
    data.itemCount = count;
    for (unsigned i = 0; i < count && i < ACCOUNT_TEMPLATE_ITEMS; ++i) {
        AccountTemplateEquipItem& item = data.item[i];
        item.slot = slot;
        item.pvpItem = pvpItem;
        item.upgradeCount = upgrades;
        for (unsigned u = 0; u < upgrades && u < ACCOUNT_TEMPLATE_UPGRADES; ++u)
            item.upgrade[u] = upgrade;
        item.color = color;
    }
    return data;
}

// A failed ASSERT_TRUE leaves only this helper, so the calling test still goes on to its next
// case.
void ExpectSkillsRoundTrip(const AccountTemplateDataSkill& data) {
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    ASSERT_TRUE(AccountTemplateEncodeSkills(data, code));
    // Starts uninitialised, so the comparison below relies on the decoder writing the whole
    // record, unused slots included.
    AccountTemplateDataSkill back;
    ASSERT_TRUE(AccountTemplateDecodeSkills(code, &back)) << code;
    EXPECT_EQ(memcmp(&back, &data, sizeof(data)), 0) << code;
    // The type query takes wide text, and the letters of a code are ASCII, so widening them one by
    // one is enough.
    EXPECT_EQ(AccountTemplateCodeType(std::wstring(code, code + strlen(code)).c_str()), ACCOUNT_TEMPLATE_TYPE_SKILL);
}

void ExpectEquipmentRoundTrip(const AccountTemplateEquipData& data) {
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    ASSERT_TRUE(AccountTemplateEncodeEquipment(data, code));
    AccountTemplateEquipData back;
    ASSERT_TRUE(AccountTemplateDecodeEquipment(code, &back)) << code;
    EXPECT_EQ(memcmp(&back, &data, sizeof(data)), 0) << code;
    EXPECT_EQ(AccountTemplateCodeType(std::wstring(code, code + strlen(code)).c_str()), ACCOUNT_TEMPLATE_TYPE_EQUIP);
}

}  // namespace

TEST(AccountTemplateCode, SkillFieldsRoundTripAtTheirBounds) {
    // The first record has only a primary profession; the second has its fields at their highest
    // values. SKILLS itself is accepted as a skill and means none, so the highest real id is
    // SKILLS - 1.
    const AccountTemplateDataSkill cases[] = {
        Skills(1, 0, 0, 0, 0, 0),
        Skills(CHAR_PROFESSIONS - 1, CHAR_PROFESSIONS - 1, ACCOUNT_TEMPLATE_ATTRIBS, CHAR_ATTRIBS - 1,
               ACCOUNT_TEMPLATE_ATTRIB_RANK_MAX, SKILLS),
        Skills(5, 3, 1, 0, ACCOUNT_TEMPLATE_ATTRIB_RANK_MAX, SKILLS - 1),
        Skills(2, 10, 11, 50, 0, 1),
    };
    for (const AccountTemplateDataSkill& data : cases)
        ExpectSkillsRoundTrip(data);
    // Distinct values in every slot: the order of the fields survives.
    AccountTemplateDataSkill mixed = Skills(7, 4, ACCOUNT_TEMPLATE_ATTRIBS, 0, 0, 0);
    // Attributes run 0, 4, 8 and ranks 12, 11, 10, while the skills below run 21, 421, 821. No two
    // slots of an array agree, so a swap or a shift shows up.
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_ATTRIBS; ++i) {
        mixed.attrib[i] = i * 4;
        mixed.attribRank[i] = 12 - i;
    }
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i)
        mixed.skill[i] = 400 * i + 21;
    ExpectSkillsRoundTrip(mixed);
}

TEST(AccountTemplateCode, EquipmentFieldsRoundTripAtTheirBounds) {
    const AccountTemplateEquipData cases[] = {
        Equipment(0, 0, 0, 0, 0, 0),
        Equipment(1, 0, 0, 0, 0, 0),
        Equipment(ACCOUNT_TEMPLATE_ITEMS, ACCOUNT_TEMPLATE_EQUIP_SLOTS - 1, ITEM_PVP_ITEM_COUNT - 1,
                  ACCOUNT_TEMPLATE_UPGRADES, ITEM_PVP_UNLOCK_COUNT - 1, CONST_ITEM_COLORS - 1),
        Equipment(3, 4, 0, 2, 0, 7),
    };
    for (const AccountTemplateEquipData& data : cases)
        ExpectEquipmentRoundTrip(data);
    AccountTemplateEquipData mixed = Equipment(ACCOUNT_TEMPLATE_ITEMS, 0, 0, 0, 0, 0);
    // The upgrade count follows i % 4, so items of different length sit side by side in one code.
    // Item 2, for example, has slot 4, PvP item 97, upgrades 2 and 102, and colour 11.
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_ITEMS; ++i) {
        AccountTemplateEquipItem& item = mixed.item[i];
        item.slot = i + 2;
        item.pvpItem = 48 * i + 1;
        item.upgradeCount = i % 4;
        for (unsigned u = 0; u < item.upgradeCount; ++u)
            item.upgrade[u] = 100 * u + i;
        item.color = 13 - i;
    }
    ExpectEquipmentRoundTrip(mixed);
}

// The layout is fixed once codes leave the program: these must decode in every later version.
TEST(AccountTemplateCode, KnownCodes) {
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    // A round trip would still pass if encoder and decoder changed together, so the text itself is
    // compared here. The record has attribute 9 at rank 12 and attribute 10 at rank 8, skill 411
    // in the first slot and none in slot 7.
    AccountTemplateDataSkill skills = Skills(2, 5, 2, 9, 12, 0);
    skills.attrib[1] = 10;
    skills.attribRank[1] = 8;
    skills.skill[0] = 411;
    skills.skill[7] = SKILLS;
    ASSERT_TRUE(AccountTemplateEncodeSkills(skills, code));
    EXPECT_STREQ(code, "QIlkwK4mBAAAAAAAAAAAgXNPk");
    AccountTemplateEquipData equipment = Equipment(1, 3, 17, 1, 389, 13);
    ASSERT_TRUE(AccountTemplateEncodeEquipment(equipment, code));
    EXPECT_STREQ(code, "RkJCV4Guf");
}

TEST(AccountTemplateCode, OutOfBoundsDataIsNotEncoded) {
    // Each row breaks a single bound and keeps the rest in range, so a missing check shows up as
    // its own failure. The rows for a bad attribute or rank need a count of 1, since Skills fills
    // counted slots only.
    AccountTemplateDataSkill skills[] = {
        Skills(0, 0, 0, 0, 0, 0),                                     // no primary profession
        Skills(CHAR_PROFESSIONS, 0, 0, 0, 0, 0),
        Skills(1, CHAR_PROFESSIONS, 0, 0, 0, 0),
        Skills(1, 0, ACCOUNT_TEMPLATE_ATTRIBS + 1, 0, 0, 0),          // 13 attributes
        Skills(1, 0, 1, CHAR_ATTRIBS, 0, 0),
        Skills(1, 0, 1, 0, ACCOUNT_TEMPLATE_ATTRIB_RANK_MAX + 1, 0),
        Skills(1, 0, 0, 0, 0, SKILLS + 1),
    };
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    for (const AccountTemplateDataSkill& data : skills) {
        EXPECT_FALSE(AccountTemplateEncodeSkills(data, code));
        // A refusal must also leave an empty text, not a half-written code.
        EXPECT_STREQ(code, "");
    }
    // The row with the bad unlock has one upgrade, because without one the value would never reach
    // the record.
    AccountTemplateEquipData equipment[] = {
        Equipment(ACCOUNT_TEMPLATE_ITEMS + 1, 0, 0, 0, 0, 0),
        Equipment(1, ACCOUNT_TEMPLATE_EQUIP_SLOTS, 0, 0, 0, 0),
        Equipment(1, 0, ITEM_PVP_ITEM_COUNT, 0, 0, 0),
        Equipment(1, 0, 0, ACCOUNT_TEMPLATE_UPGRADES + 1, 0, 0),
        Equipment(1, 0, 0, 1, ITEM_PVP_UNLOCK_COUNT, 0),
        Equipment(1, 0, 0, 0, 0, CONST_ITEM_COLORS),
    };
    for (const AccountTemplateEquipData& data : equipment) {
        EXPECT_FALSE(AccountTemplateEncodeEquipment(data, code));
        EXPECT_STREQ(code, "");
    }
}

TEST(AccountTemplateCode, EveryDamagedLetterIsRefused) {
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    // These are the highest values the decoder takes: slot 9, item 340, unlock 390 and colour 14
    // are refused further down.
    ASSERT_TRUE(AccountTemplateEncodeEquipment(Equipment(ACCOUNT_TEMPLATE_ITEMS, 8, 339, 3, 389, 13), code));
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const unsigned length = (unsigned)strlen(code);
    for (unsigned i = 0; i < length; ++i)
        for (const char* letter = alphabet; *letter; ++letter) {
            // The letter already in place would give back the undamaged code, which decodes; the
            // other 63 must all fail.
            if (*letter == code[i])
                continue;
            char damaged[ACCOUNT_TEMPLATE_CODE_CHARS];
            // Copied afresh for each try, so exactly one letter differs from the good code.
            strcpy(damaged, code);
            damaged[i] = *letter;
            AccountTemplateEquipData data;
            EXPECT_FALSE(AccountTemplateDecodeEquipment(damaged, &data)) << damaged;
        }
}

TEST(AccountTemplateCode, MalformedCodesAreRefusedAndLeaveZeroes) {
    char skills[ACCOUNT_TEMPLATE_CODE_CHARS];
    ASSERT_TRUE(AccountTemplateEncodeSkills(Skills(3, 1, 2, 20, 5, 100), skills));
    char equipment[ACCOUNT_TEMPLATE_CODE_CHARS];
    ASSERT_TRUE(AccountTemplateEncodeEquipment(Equipment(2, 5, 100, 1, 7, 2), equipment));
    const std::string s = skills;
    // The good code is cut short, lengthened, stripped of its first letter, and broken by an
    // equals sign or an inner blank; the others are too short, too long or of the other type.
    const std::string cases[] = {
        "", "A", "AAAA", s.substr(0, s.size() - 1), s + "A", s.substr(1), "=" + s, s.substr(0, 3) + "=" + s.substr(4),
        s.substr(0, 5) + " " + s.substr(5), std::string(200, 'A'), equipment,  // an equipment code is no skill code
    };
    for (const std::string& text : cases) {
        AccountTemplateDataSkill data;
        // Filled with a non-zero pattern, so the zeroes expected after a refusal can only come
        // from the decoder.
        memset(&data, 0xCC, sizeof(data));
        EXPECT_FALSE(AccountTemplateDecodeSkills(text.c_str(), &data)) << text;
        const AccountTemplateDataSkill zero = {};
        EXPECT_EQ(memcmp(&data, &zero, sizeof(data)), 0) << text;
    }
    AccountTemplateEquipData data;
    EXPECT_FALSE(AccountTemplateDecodeEquipment(skills, &data));
    // Blanks around a pasted code are no damage; a letter outside ASCII is.
    AccountTemplateDataSkill back;
    EXPECT_TRUE(AccountTemplateDecodeSkills((" \t" + s + "\r\n").c_str(), &back));
    std::wstring wide(s.begin(), s.end());
    EXPECT_TRUE(AccountTemplateDecodeSkills(wide.c_str(), &back));
    // Adding 0x100 keeps the low byte, so a decoder that merely narrowed each letter to a char
    // would read the original code and accept it.
    wide[2] = 0x100 + wide[2];
    EXPECT_FALSE(AccountTemplateDecodeSkills(wide.c_str(), &back));
    EXPECT_EQ(AccountTemplateCodeType(L"[a;b]"), ACCOUNT_TEMPLATE_TYPES);
}

// Fields out of bounds under a sound check sum: a code made by another program.
TEST(AccountTemplateCode, OutOfBoundsFieldsInAWellFormedCodeAreRefused) {
    struct Field {
        uint32_t value;
        unsigned bits;
    };
    // Packs the fields in the given order without any bound check. A skill code has type, version,
    // primary, secondary and attribute count at 4 bits each, then 6 + 4 bits per attribute and 12
    // bits per skill. The eight skills take 96 bits, written below as three fields of 32 where
    // they are all 0.
    const auto make = [](std::initializer_list<Field> fields, char code[ACCOUNT_TEMPLATE_CODE_CHARS]) {
        AcctTplWriter writer;
        for (const Field& f : fields)
            writer.Put(f.value, f.bits);
        writer.Finish(code);
    };
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountTemplateDataSkill skills;
    // Type 0, version 1, primary 1, secondary 0, then 13 attributes.
    make({{0, 4}, {1, 4}, {1, 4}, {0, 4}, {13, 4}}, code);
    EXPECT_FALSE(AccountTemplateDecodeSkills(code, &skills));
    make({{0, 4}, {1, 4}, {11, 4}, {0, 4}, {0, 4}}, code);  // primary 11
    EXPECT_FALSE(AccountTemplateDecodeSkills(code, &skills));
    make({{0, 4}, {2, 4}, {1, 4}, {0, 4}, {0, 4}, {0, 32}, {0, 32}, {0, 32}}, code);  // version 2
    EXPECT_FALSE(AccountTemplateDecodeSkills(code, &skills));
    // 51 fits in the 6 bits of an attribute, as 3423 fits in the 12 of a skill, so the field width
    // alone does not keep such values out.
    make({{0, 4}, {1, 4}, {1, 4}, {0, 4}, {1, 4}, {51, 6}, {0, 4}, {0, 32}, {0, 32}, {0, 32}}, code);
    EXPECT_FALSE(AccountTemplateDecodeSkills(code, &skills));  // attribute 51
    make({{0, 4}, {1, 4}, {1, 4}, {0, 4}, {0, 4}, {3423, 12}, {0, 32}, {0, 32}, {0, 20}}, code);
    EXPECT_FALSE(AccountTemplateDecodeSkills(code, &skills));  // skill past "none"
    make({{0, 4}, {1, 4}, {1, 4}, {0, 4}, {0, 4}, {0, 32}, {0, 32}, {0, 32}, {1, 6}}, code);
    EXPECT_FALSE(AccountTemplateDecodeSkills(code, &skills));  // a stray bit past the fields
    // Differs from the code before it only by the six extra bits, so its success ties that refusal
    // to the stray bit.
    make({{0, 4}, {1, 4}, {1, 4}, {0, 4}, {0, 4}, {0, 32}, {0, 32}, {0, 32}}, code);
    EXPECT_TRUE(AccountTemplateDecodeSkills(code, &skills));  // the same, in bounds
    AccountTemplateEquipData equipment;
    // An equipment code has type and version at 4 bits each and an item count of 3 bits. Each item
    // then has a slot of 4 bits, a PvP item of 9, an upgrade count of 2, 9 bits per upgrade, and a
    // colour of 4.
    make({{1, 4}, {1, 4}, {1, 3}, {9, 4}, {0, 9}, {0, 2}, {0, 4}}, code);  // slot 9
    EXPECT_FALSE(AccountTemplateDecodeEquipment(code, &equipment));
    make({{1, 4}, {1, 4}, {1, 3}, {0, 4}, {340, 9}, {0, 2}, {0, 4}}, code);  // item 340
    EXPECT_FALSE(AccountTemplateDecodeEquipment(code, &equipment));
    make({{1, 4}, {1, 4}, {1, 3}, {0, 4}, {0, 9}, {1, 2}, {390, 9}, {0, 4}}, code);  // unlock 390
    EXPECT_FALSE(AccountTemplateDecodeEquipment(code, &equipment));
    make({{1, 4}, {1, 4}, {1, 3}, {0, 4}, {0, 9}, {0, 2}, {14, 4}}, code);  // colour 14
    EXPECT_FALSE(AccountTemplateDecodeEquipment(code, &equipment));
    // The accepted counterpart: the same layout with colour 13, the highest one, decodes.
    make({{1, 4}, {1, 4}, {1, 3}, {0, 4}, {0, 9}, {0, 2}, {13, 4}}, code);
    EXPECT_TRUE(AccountTemplateDecodeEquipment(code, &equipment));
}
