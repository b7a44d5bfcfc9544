// The skill list in the program's frame tree on the Direct3D 9 device under
// Wine: the content's eight skills grouped by the elite flag (the elite
// group first) in detail rows in name order, each row's icon square at its
// left edge and the elite skill's name in gold. The picture is kept beside
// this test as a PNG.
#include "qm/ui/game/tests/dlgscreen/gmskillscreen.h"

#include "testpaths.h"

namespace {

const unsigned CHILD_LIST = 900;

class GmSkillListScreen : public GmSkillScreen {};

}  // namespace

TEST_F(GmSkillListScreen, DetailRowsByEliteFlagWithTheirIcons) {
    FrameId list;
    {
        TestInContext in(m_live);
        PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, SKILL_LIST_SORT_ELITE);
        PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, 2);
        list = FrameCreate(View(), 0, CHILD_LIST, GmCtlSkillListProc, 0);
        FrameSetRect(list, {40, 40}, {300, 400});
        for (SkillId s = 1; s <= 8; ++s) {
            const GmSkillListEntry e = {s, 0};
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
        }
    }
    Steps(6);
    const ScreenShot shot = Capture();
    ExpectAt(shot, {20, 20}, GM_SKILL_SCREEN_FACE, "the game view beside the list");
    // The elite group (code 0) holds skill 5 and comes first; the other seven follow in name order.
    const FrameId elite = Entry(list, 0, 5);
    ASSERT_TRUE(elite);
    const FrameRect eliteBox = RectOf(elite);
    float lastTop = eliteBox.y1;
    const SkillId byName[] = {1, 8, 4, 3, 6, 7, 2};  // Ember, Iron, Mending, Quick, Rally, Shadow, Stone
    for (SkillId s : byName) {
        const FrameId row = Entry(list, 1, s);
        ASSERT_TRUE(row) << s;
        const FrameRect box = RectOf(row);
        EXPECT_LT(box.y1, lastTop + 0.5f) << "skill " << s << " below the one before";
        EXPECT_NEAR(box.y1 - box.y0, 26, 0.5f) << s;
        lastTop = box.y1;
        const FrameRect iconBox = RectOf(Child(row, GM_SKLIST_ENTRY_CHILD_ICON));
        EXPECT_NEAR(iconBox.x0, box.x0 + 1, 1) << "the icon at the row's left";
        EXPECT_NEAR(iconBox.x1 - iconBox.x0, 22, 1) << "square, 3 less than the row";
        EXPECT_FALSE(HasColour(shot, RectOf(Child(row, GM_SKLIST_ENTRY_CHILD_NAME)), GM_SKILL_SCREEN_ELITE_NAME)) << "skill " << s << " is no elite";
    }
    EXPECT_TRUE(HasColour(shot, RectOf(Child(elite, GM_SKLIST_ENTRY_CHILD_NAME)), GM_SKILL_SCREEN_ELITE_NAME)) << "the elite skill's name in gold";
    Keep(shot, DLG_SCREEN_DIR, "skilllist-screen.png");
}
