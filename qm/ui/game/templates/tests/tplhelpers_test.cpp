// The apply checks by place and profession, and the refusal texts: a refusal
// no text names gets the general one.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/array.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclibuild.h"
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
