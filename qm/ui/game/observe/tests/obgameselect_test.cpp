// The observe selection window over the mission client's table: games listed
// by category and kept as the table changes (a game gone leaves its
// category, and the category with it when it was the last), the first game
// selected and the observe button following the selection.
#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frame.h"
#include "qm/const/tests/consttest.h"
#include "qm/pref/pref.h"
#include "qm/mission/cli/missionobserve.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/game/observe/obint.h"
#include "qm/ui/game/observe/observe.h"
#include "qm/ui/game/observe/obrules.h"

namespace {

using namespace constrows;

const unsigned W_LIST = 1, W_EMPTY = 2, W_OBSERVE = 4;

// Only key, kind and minutes vary between games; mission 5 is the one row that SetUp loads.
MissionCliObserveGame Game(uint32_t key, uint32_t kind, uint32_t minutes) {
    MissionCliObserveGame g = {};
    g.key = key;
    g.mission = 5;
    g.minutes = minutes;
    g.kind = kind;
    g.teamCount = 2;
    g.teams[0].color = 1;
    g.teams[1].color = 2;
    return g;
}

// Delivers a whole table: the entries, then the end of the list. A failed ASSERT_TRUE leaves this
// helper before the end is sent, but the calling test still runs on.
void Table(const std::vector<MissionCliObserveGame>& games) {
    for (const MissionCliObserveGame& g : games)
        ASSERT_TRUE(MissionCliObserveEntryArrived(g));
    MissionCliObserveListEnded();
}

// Runs the selection window on a frame core of its own for each test, feeds it through the mission
// client's table and reads the result back from its child frames.
class ObGameSelect : public testing::Test {
protected:
    void SetUp() override {
        ConstTablesReset();
        const MissionRow five = {5, {{CONST_MISSION_WORD_NAME, 31437}}};
        ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({five})}})));
        PrefInit();
        FrameCoreStart(800, 600);
        m_device = new UiCtlTestDevice;  // the headers' names set a cursor
        // Category 9's state is a static that outlives a test, so one that stopped early with it
        // collapsed would fold the next test's group.
        ObCategoryTestReset();
        m_window = FrameCreate(0, 0, 1, GmObserveSelectProc, 0);
        ASSERT_TRUE(m_window);
    }
    // The windows go first, while the device and the frame core they were made on still exist.
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        FrameCoreStop();
        MissionCliObserveClear();
        ConstTablesReset();
    }
    FrameId Child(unsigned code) const { return FrameGetChild(m_window, code); }
    // The list's child 0 is a view, and the page in it is the frame list whose item codes are the
    // category numbers.
    FrameId Categories() const { return CtlViewGetPage(FrameGetChild(Child(W_LIST), 0)); }
    std::vector<unsigned> CategoryCodes() const {
        std::vector<unsigned> codes;
        unsigned code = 0;
        // Each step asks for the item after the code last written, until no frame comes back.
        for (FrameId c = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_FIRST, 0, &code); c;
             c = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_NEXT, code, &code))
            codes.push_back(code);
        return codes;
    }
    // The type travels as an integer in p1, and the list writes its answer through p2.
    std::vector<uint32_t> Keys(unsigned type) const {
        std::vector<uint32_t> keys;
        FrameSendMsg(Child(W_LIST), OB_LIST_MSG_KEYS, (void*)(uintptr_t)type, &keys);
        return keys;
    }
    UiCtlTestDevice* m_device = nullptr;
    FrameId m_window = 0;
};

}  // namespace

TEST_F(ObGameSelect, NoGamesShowTheEmptyTextAndAnIdleButton) {
    // With no entries, only the end of the list is sent.
    Table({});
    EXPECT_FALSE(FrameIsShown(Child(W_LIST)));
    EXPECT_TRUE(FrameIsShown(Child(W_EMPTY)));
    EXPECT_FALSE(FrameIsEnabled(Child(W_OBSERVE)));
}

TEST_F(ObGameSelect, GamesByCategoryTheNewestFirstTheFirstSelected) {
    // Kinds 2 and 6 fall in categories 3 and 9.
    Table({Game(11, 6, 30), Game(12, 2, 5), Game(13, 6, 2)});
    EXPECT_TRUE(FrameIsShown(Child(W_LIST)));
    EXPECT_FALSE(FrameIsShown(Child(W_EMPTY)));
    EXPECT_EQ(CategoryCodes(), (std::vector<unsigned>{3, 9}));
    // Category 3 comes before 9, and within 9 game 13 at 2 minutes precedes game 11 at 30, though
    // 11 arrived first.
    EXPECT_EQ(Keys(OB_KEYS_ALL), (std::vector<uint32_t>{12, 13, 11}));
    EXPECT_TRUE(FrameIsEnabled(Child(W_OBSERVE)));
    // The table again, unchanged: nothing listed twice.
    Table({Game(11, 6, 30), Game(12, 2, 5), Game(13, 6, 2)});
    EXPECT_EQ(Keys(OB_KEYS_ALL).size(), 3u);
}

TEST_F(ObGameSelect, AGameGoneLeavesItsCategoryAndTheSelectionWithIt) {
    Table({Game(11, 6, 30), Game(12, 2, 5)});
    ASSERT_TRUE(FrameIsEnabled(Child(W_OBSERVE)));  // game 12 of category 3 is selected
    // Game 12 goes by being absent from this second table; no removal is sent for it.
    Table({Game(11, 6, 30)});
    EXPECT_EQ(CategoryCodes(), (std::vector<unsigned>{9}));
    EXPECT_EQ(Keys(OB_KEYS_ALL), (std::vector<uint32_t>{11}));
    // Selection 0 was reported, then the rebuild selected the first game left.
    EXPECT_TRUE(FrameIsEnabled(Child(W_OBSERVE)));
    Table({});
    EXPECT_TRUE(CategoryCodes().empty());
    EXPECT_FALSE(FrameIsEnabled(Child(W_OBSERVE)));
}

TEST_F(ObGameSelect, ACollapsedCategorysGamesAreExcludedFromTheExpanded) {
    // Set before the table arrives, so that the state is there when category 9's group is made for
    // game 11.
    ObCategorySetCollapsed(OB_CATEGORY_KIND6, true);
    Table({Game(11, 6, 30), Game(12, 2, 5)});
    EXPECT_EQ(Keys(OB_KEYS_COLLAPSED), (std::vector<uint32_t>{11}));
    EXPECT_EQ(Keys(OB_KEYS_EXPANDED), (std::vector<uint32_t>{12}));
    ObCategorySetCollapsed(OB_CATEGORY_KIND6, false);
}
