// The apply checks by place and profession, and the refusal texts: a refusal
// no text names gets the general one.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/array.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/const/constitempvp.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/templates/templates.h"

namespace {

const AgentId AGENT = 9;

AccountTemplateDataSkill Template(uint32_t primary) {
    AccountTemplateDataSkill data = {};
    data.profPrimary = primary;
    return data;
}

class TemplatesHelpers : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CharCliBuildSetProfessions(AGENT, 2, 0));
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        MissionCliSetObserver(false);
    }
    void TearDown() override {
        MissionCliSetMap(MISSION_MAP_NONE);
        MissionCliSetObserver(false);
    }
};

}  // namespace

TEST_F(TemplatesHelpers, TheChecksSayWhereAndWhoseProfession) {
    const struct {
        unsigned map;
        bool observer;
        uint32_t primary;
        uint32_t flags;
    } cases[] = {
        {MISSION_MAP_OUTPOST, false, 2, 0},
        {MISSION_MAP_OUTPOST, false, 3, TEMPLATE_APPLY_ERROR_PROFESSION},
        {MISSION_MAP_GAME, false, 2, TEMPLATE_APPLY_ERROR_LOCATION},
        {MISSION_MAP_GAME, false, 3, TEMPLATE_APPLY_ERROR_LOCATION | TEMPLATE_APPLY_ERROR_PROFESSION},
        {MISSION_MAP_OUTPOST, true, 3, TEMPLATE_APPLY_ERROR_LOCATION},  // observing: nothing else is looked at
    };
    for (const auto& c : cases) {
        MissionCliSetMap(c.map);
        MissionCliSetObserver(c.observer);
        uint32_t flags = 0xFFFF;
        EXPECT_EQ(TemplatesSkillsCanApply(AGENT, Template(c.primary), &flags), c.flags == 0) << c.primary;
        EXPECT_EQ(flags, c.flags) << c.map << " " << c.observer << " " << c.primary;
    }
}

TEST_F(TemplatesHelpers, EquipmentChecksLookAtTheArmourOnly) {
    // The records the tests hold are all zeros: an item of profession 0.
    const struct {
        unsigned map;
        uint32_t slot, pvpItem, upgradeCount, upgrade;
        uint32_t flags;
        unsigned required;
    } cases[] = {
        {MISSION_MAP_OUTPOST, 0, 5, 0, 0, 0, CONST_PVP_PROFESSION_ANY},  // a weapon: never looked at
        {MISSION_MAP_OUTPOST, 1, 5, 0, 0, 0, CONST_PVP_PROFESSION_ANY},
        {MISSION_MAP_OUTPOST, 2, 5, 0, 0, TEMPLATE_APPLY_ERROR_PROFESSION, 0},
        {MISSION_MAP_OUTPOST, 8, 0, 1, 7, TEMPLATE_APPLY_ERROR_PROFESSION, 0},  // upgrades only: theirs
        {MISSION_MAP_OUTPOST, 4, 0, 0, 0, 0, CONST_PVP_PROFESSION_ANY},        // nothing at all
        {MISSION_MAP_GAME, 0, 5, 0, 0, TEMPLATE_APPLY_ERROR_LOCATION, CONST_PVP_PROFESSION_ANY},
    };
    for (const auto& c : cases) {
        MissionCliSetMap(c.map);
        AccountTemplateEquipData data = {};
        data.itemCount = 1;
        data.item[0] = {c.slot, c.pvpItem, c.upgradeCount, {c.upgrade, 0, 0}, 3};
        uint32_t flags = 0xFFFF;
        unsigned required = 99;
        EXPECT_EQ(TemplatesEquipmentCanApply(AGENT, data, &flags, &required), c.flags == 0) << c.slot;
        EXPECT_EQ(flags, c.flags) << c.slot;
        EXPECT_EQ(required, c.required) << c.slot;
    }
    // Damaged data (a slot past the equipment) is refused, not looked into.
    AccountTemplateEquipData damaged = {};
    damaged.itemCount = 1;
    damaged.item[0].slot = 9;
    uint32_t flags = 0;
    EXPECT_FALSE(TemplatesEquipmentCanApply(AGENT, damaged, &flags, nullptr));
    EXPECT_EQ(flags, TEMPLATE_APPLY_ERROR_LOCATION);
    damaged.item[0].slot = 0;
    damaged.itemCount = 8;
    EXPECT_FALSE(TemplatesEquipmentCanApply(AGENT, damaged, &flags, nullptr));
}

TEST_F(TemplatesHelpers, ARefusalWithoutItsOwnTextGetsTheGeneralOne) {
    TArray<wchar_t> general, location, none, profession;
    TextBufferEncodeId(&general, 47359);
    TemplatesGetProfessionText(&location, AGENT, TEMPLATE_APPLY_ERROR_LOCATION, 2, 0);
    TemplatesGetProfessionText(&none, AGENT, 0, 2, 0);
    // The secondary's flags for another agent than the controlled character: no text of their own.
    TArray<wchar_t> heroSecondary;
    TemplatesGetProfessionText(&heroSecondary, AGENT, TEMPLATE_APPLY_ERROR_SECONDARY_LOCKED, 2, 4);
    for (const TArray<wchar_t>* text : {&location, &none, &heroSecondary})
        EXPECT_EQ(std::wstring(text->Ptr()), std::wstring(general.Ptr()));
    TemplatesGetProfessionText(&profession, AGENT, TEMPLATE_APPLY_ERROR_PROFESSION | TEMPLATE_APPLY_ERROR_LOCATION, 3, 0);
    EXPECT_NE(std::wstring(profession.Ptr()), std::wstring(general.Ptr()));
}

TEST_F(TemplatesHelpers, TheTypesTexts) {
    EXPECT_EQ(TemplatesGetTypeText(0, ACCOUNT_TEMPLATE_TYPE_SKILL), 54246u);
    EXPECT_EQ(TemplatesGetTypeText(0, ACCOUNT_TEMPLATE_TYPE_EQUIP), 54245u);
}

// The equipment template the program's test pastes as a link: the sparring
// sword with the keen edge in the colour 3, into slot 0.
TEST_F(TemplatesHelpers, TheProgramTestsEquipmentCode) {
    AccountTemplateEquipData data = {};
    data.itemCount = 1;
    data.item[0] = {0, 1, 1, {1, 0, 0}, 3};
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    ASSERT_TRUE(AccountTemplateEncodeEquipment(data, code));
    EXPECT_STREQ(code, "REIAFgByc");
}
