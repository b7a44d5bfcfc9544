// The keys that open and close the floating dialogs, and the game master's
// quick toggle, on the UI's event context and preference store: 139 toggles
// the inventory, the bag keys open it on their bag, 133 closes every dialog
// and so does 302 without a target; held, the quick toggle flips the concise
// skill descriptions' preference, let go, it flips it back.
#include "qm/ui/tests/uitest.h"

#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/gmviewdlgtest.h"
#include "qm/ui/game/gmviewinput.h"
#include "qm/ui/game/gmviewint.h"

namespace {

const unsigned CTRL_SHIFT = 0x6, PREF_FLAG_CONCISE_SKILLS = 50, KEY_QUICK_TOGGLE = 68;

const GmViewInputHooks GAME_MASTER = {nullptr, nullptr, nullptr, nullptr, [] { return true; }, nullptr, nullptr};
const unsigned STAND_INS[] = {DLG_INVENTORY, DLG_FRIENDS, DLG_ATTRIBUTES};
std::vector<uintptr_t> g_bags;

int StandInProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == 72)
        g_bags.push_back((uintptr_t)p1);
    return FrameDefProc(hdr, p1, p2);
}

class GmKeys : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        IGmView() = {};
        for (unsigned dialog : STAND_INS)
            GmViewDialogsTestSetProc(dialog, StandInProc);
        g_bags.clear();
        m_view = FrameCreate(0, 0, 6, FrameDefProc, 0, L"GmView");
        FrameSetRect(m_view, {0, 0}, {1024, 768});
        IGmView().frame = m_view;
    }
    void TearDown() override {
        FrameDestroy(m_view);
        for (unsigned dialog : STAND_INS)
            GmViewDialogsTestSetProc(dialog, nullptr);
        GmViewInputSetHooks(nullptr);
        IGmView() = {};
        UiTest::TearDown();
    }
    bool Down(unsigned key, unsigned modifiers = 0) { return GmViewOnKeyDown(m_view, {key, 0, modifiers}); }
    FrameId m_view = 0;
};

}  // namespace

TEST_F(GmKeys, DialogKeys) {
    Down(139);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_INVENTORY));
    Down(139);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_INVENTORY));
    // A bag key opens the inventory on its bag; open, it is left alone.
    Down(180);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_INVENTORY));
    Down(181);
    EXPECT_EQ(g_bags, std::vector<uintptr_t>{2});
    Down(185);
    Down(138);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_FRIENDS));
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_ATTRIBUTES));
    // No target: 302 closes them all.
    Down(302);
    for (unsigned dialog : STAND_INS)
        EXPECT_FALSE(DialogGetFrame(m_view, dialog)) << dialog;
    Down(185);
    Down(133);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_FRIENDS));
    // A dialog whose window is not in the program: a log line.
    CLogCapture log;
    Down(189);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_SCORE_CHART));
    EXPECT_TRUE(log.Saw(L"has no window yet; nothing opened"));
}

TEST_F(GmKeys, TheQuickToggleHoldsWhileTheKeyIsDown) {
    GmViewInputSetHooks(&GAME_MASTER);
    const unsigned before = PrefGetFlag(PREF_FLAG_CONCISE_SKILLS);
    CLogCapture log;
    EXPECT_TRUE(GmViewOnKeyDown(m_view, {KEY_QUICK_TOGGLE, 0, CTRL_SHIFT}));
    EXPECT_NE(PrefGetFlag(PREF_FLAG_CONCISE_SKILLS), before);
    EXPECT_TRUE(GmViewOnKeyDown(m_view, {KEY_QUICK_TOGGLE, 1, CTRL_SHIFT})) << "a repeat changes nothing";
    EXPECT_NE(PrefGetFlag(PREF_FLAG_CONCISE_SKILLS), before);
    GmViewOnKeyUp(m_view, {KEY_QUICK_TOGGLE, 0, 0});
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_CONCISE_SKILLS), before);
    EXPECT_FALSE(GmViewGetFlags() & GMVIEW_FLAG_QUICK_TOGGLE);
    EXPECT_TRUE(log.Saw(L"Engaging quick-toggle of concise skill descriptions."));
    EXPECT_TRUE(log.Saw(L"Disengaging quick-toggle of concise skill descriptions."));
    // Without Ctrl and Shift exactly it is no game master's key.
    EXPECT_FALSE(GmViewOnKeyDown(m_view, {KEY_QUICK_TOGGLE, 0, 0x4}));
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_CONCISE_SKILLS), before);
}
