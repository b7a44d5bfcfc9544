// The deck builder in the program's frame tree on the Direct3D 9 device
// under Wine, for the controlled character in an outpost: its skill list of
// the character's owned skills (a skill owned twice listed twice) above a
// copy of the character's bar, and a skill dragged with the mouse from the
// list onto an empty slot of the bar put there. The picture is kept beside
// this test as a PNG.
#include "qm/ui/game/tests/dlgscreen/gmskillscreen.h"

#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmviewdlg.h"
#include "testpaths.h"

namespace {

const unsigned CHILD_DECK = 901;
const uint32_t PLAYER = 7;
const AgentId CHARACTER = 100;
AgentId s_agent = CHARACTER;

class GmDeckBuilderScreen : public GmSkillScreen {
protected:
    void TearDown() override {
        {
            TestInContext in(m_live);
            CharCliSkillBarClearAll();
            CharCliBuildReset();
            CharCliPlayerClearAll();
            MissionCliSetPlayerId(0);
            MissionCliSetMap(MISSION_MAP_NONE);
        }
        GmSkillScreen::TearDown();
    }
};

}  // namespace

TEST_F(GmDeckBuilderScreen, ASkillDraggedFromTheListLandsOnTheBar) {
    FrameId deck, list, bar;
    {
        TestInContext in(m_live);
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, CHARACTER);
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        const CharCliOwnedSkill owned[] = {{1, 1}, {2, 2}, {3, 1}, {5, 1}, {8, 1}};
        ASSERT_TRUE(CharCliSkillSetOwned(5, owned));
        const SkillId skills[CHAR_SKILL_HOTKEYS] = {1, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_TRUE(CharCliSkillBarSetAll(CHARACTER, skills));
        PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, SKILL_LIST_SORT_ELITE);
        PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, 2);
        deck = FrameCreate(View(), 0, CHILD_DECK, GmDeckBuilderProc, (uintptr_t)&s_agent);
        const FrameId skillsPanel = FrameGetChild(deck, GM_DECK_BUILDER_CHILD_SKILLS);
        list = FrameGetChild(skillsPanel, GM_DECK_BUILDER_SKILLS_CHILD_LIST);
        bar = FrameGetChild(skillsPanel, GM_DECK_BUILDER_SKILLS_CHILD_BAR);
        uint32_t copies = 0;
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)2, &copies);
        EXPECT_EQ(copies, 2u) << "a skill owned twice is listed twice";
    }
    Steps(6);
    const FrameRect listBox = RectOf(list), barBox = RectOf(bar);
    EXPECT_GE(listBox.y0, barBox.y1) << "the list above the bar";
    const FrameId row = Entry(list, 1, 3);
    ASSERT_TRUE(row);
    const FrameRect from = RectOf(Child(row, GM_SKLIST_ENTRY_CHILD_ICON));
    const FrameRect to = RectOf(Child(bar, 4));
    const FrameVec2 a = {(from.x0 + from.x1) / 2, (from.y0 + from.y1) / 2};
    const FrameVec2 b = {(to.x0 + to.x1) / 2, (to.y0 + to.y1) / 2};
    m_window.MoveTo(a);
    Steps(2);
    m_window.Press(a);
    Steps(2);
    for (int i = 1; i <= 4; ++i) {
        m_window.MoveTo({a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4}, MK_LBUTTON);
        Steps(2);
    }
    m_window.Release(b);
    Steps(4);
    {
        TestInContext in(m_live);
        SkillId skill = 0;
        uint32_t copy = 0;
        ASSERT_TRUE(CharCliSkillBarGet(CHARACTER, 4, &skill, &copy));
        EXPECT_EQ(skill, 3u) << "the dragged skill on hot key 4";
        CharCliSkillBarGet(CHARACTER, 0, &skill, &copy);
        EXPECT_EQ(skill, 1u) << "the bar's other skill stays";
    }
    Steps(2);
    const ScreenShot shot = Capture();
    EXPECT_TRUE(HasColour(shot, RectOf(Child(Entry(list, 0, 5), GM_SKLIST_ENTRY_CHILD_NAME)), GM_SKILL_SCREEN_ELITE_NAME))
        << "the elite skill's name in gold at its row";
    Keep(shot, DLG_SCREEN_DIR, "deckbuilder-screen.png");
}
