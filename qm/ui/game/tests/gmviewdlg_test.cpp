// The floating dialogs' table: its rows' properties, opening, closing and
// toggling by id, the open state and placement kept in the window
// preferences, reopening at the view's creation, closing all, and the
// announcement that replaces an older one.
#include "qm/ui/tests/uitest.h"

#include <set>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/gmviewdlgtest.h"
#include "qm/ui/uiwindow.h"

namespace {

std::vector<unsigned> g_chatMessages;
bool g_refuseClose;

int StandInProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLOSE_QUERY && g_refuseClose)
        *(unsigned*)p2 = 1;
    return FrameDefProc(hdr, p1, p2);
}

int ChatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX)
        g_chatMessages.push_back(hdr->msgId);
    return FrameDefProc(hdr, p1, p2);
}

unsigned g_disabledItem = ~0u;
std::set<unsigned> g_hiddenCodes;
const GmViewDialogHooks HOOKS = {
    [](FrameId, unsigned code) { return g_hiddenCodes.count(code) != 0; },
    [](unsigned item) { return item != g_disabledItem; },
};

// The rows these tests give stand-in windows.
const unsigned STAND_INS[] = {DLG_AGENT_COMMANDER0, DLG_ATTRIBUTES, DLG_FRIENDS,   DLG_PARTY_MINIONS,
                              DLG_INVENTORY,        DLG_TRADE,      DLG_AUTO_TOURN, DLG_TEMPLATES_LOAD_EQUIP};

class GmViewDialogs : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_chatMessages.clear();
        g_refuseClose = false;
        g_disabledItem = ~0u;
        g_hiddenCodes.clear();
        for (unsigned dialog : STAND_INS)
            GmViewDialogsTestSetProc(dialog, StandInProc);
        GmViewDialogsSetHooks(&HOOKS);
        m_view = FrameCreate(0, 0, 6, FrameDefProc, 0, L"GmView");
        FrameSetRect(m_view, {0, 0}, {1024, 768});
    }
    void TearDown() override {
        FrameDestroy(m_view);
        GmViewDialogsSetHooks(nullptr);
        for (unsigned dialog : STAND_INS)
            GmViewDialogsTestSetProc(dialog, nullptr);
        UiTest::TearDown();
    }
    FrameId m_view = 0;
};

}  // namespace

// Each row's child code lies below the directly mapped term; a row that
// remembers its open state has a window preference; the two template load
// dialogs share theirs; the templates map onto their seven dialogs.
TEST_F(GmViewDialogs, TableRows) {
    std::set<std::wstring> names;
    for (unsigned dialog = 0; dialog < DLG_COUNT; ++dialog) {
        const GmFloatingDialog& row = GmViewGetDialogInfo(dialog);
        EXPECT_LT(GM_VIEW_CHILD_DIALOG_FIRST + dialog, CONTROL_DIRECTLY_MAPPED_TERM);
        EXPECT_TRUE(row.name && row.name[0]) << dialog;
        names.insert(row.name);
        if (row.flags & GM_DLG_REMEMBER_OPEN) {
            EXPECT_LT(row.windowPref, UI_WINDOW_NO_PREF) << dialog;
        }
        EXPECT_EQ(row.flags & ~(GM_DLG_REMEMBER_OPEN | GM_DLG_REOPEN_WITHOUT_ITEM | 0x20u), 0u) << dialog;
    }
    EXPECT_EQ(names.size(), (size_t)DLG_COUNT - 1);  // the vendor's NPC row shares "NPCInteract"
    EXPECT_EQ(GmViewGetDialogInfo(DLG_TEMPLATES_LOAD_EQUIP).windowPref, 85u);
    EXPECT_EQ(GmViewGetDialogInfo(DLG_TEMPLATES_LOAD_SKILL).windowPref, 85u);
    const GmFloatingDialog& announcement = GmViewGetDialogInfo(DLG_ANNOUNCEMENT);
    EXPECT_EQ(std::wstring(announcement.name), L"Announcement");
    EXPECT_EQ(announcement.title, 823u);
    EXPECT_EQ(announcement.keyCommand, UI_KEY_NONE);
    EXPECT_EQ(announcement.startMenuItem, GM_START_MENU_NONE);
    EXPECT_EQ(announcement.windowPref, UI_WINDOW_NO_PREF);
    EXPECT_EQ(announcement.proc, GmAnnouncementProc);
    for (unsigned index = 0; index < 7; ++index)
        EXPECT_EQ(GmViewTemplateDialog(index), DLG_TEMPLATES_CODE_EQUIP + index);
}

TEST_F(GmViewDialogs, OpenToggleAndClose) {
    const FrameId inventory = GmViewOpenDialog(m_view, DLG_INVENTORY, true, 0);
    ASSERT_TRUE(inventory);
    EXPECT_EQ(FrameGetChildCode(inventory), GM_VIEW_CHILD_DIALOG_FIRST + DLG_INVENTORY);
    EXPECT_EQ(FrameFindByName(m_view, L"Inventory"), inventory);
    EXPECT_TRUE(FrameHasClass(inventory, UiCtlDlgProc));
    EXPECT_EQ(DialogGetFrame(m_view, DLG_INVENTORY), inventory);
    EXPECT_TRUE(PrefWindowIsVisible(62));
    // Opened again: without a parameter the same frame, with one a new frame.
    EXPECT_EQ(GmViewOpenDialog(m_view, DLG_INVENTORY, true, 0), inventory);
    const FrameId fresh = GmViewOpenDialog(m_view, DLG_INVENTORY, true, 5);
    EXPECT_FALSE(FrameIsValid(inventory));
    EXPECT_EQ(DialogGetFrame(m_view, DLG_INVENTORY), fresh);
    // Toggled: closed, its preference not visible; toggled again: open.
    EXPECT_EQ(GmViewToggleDialog(m_view, DLG_INVENTORY, 0), 0u);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_INVENTORY));
    EXPECT_FALSE(PrefWindowIsVisible(62));
    EXPECT_TRUE(GmViewToggleDialog(m_view, DLG_INVENTORY, 0));
    // A dialog's close box: notification 1 to the view closes it.
    FrameMsgNotify notify = {DialogGetFrame(m_view, DLG_INVENTORY), GM_VIEW_CHILD_DIALOG_FIRST + DLG_INVENTORY,
                             FRAME_NOTIFY_CLOSE_QUERY, 0, nullptr, 0};
    EXPECT_TRUE(GmViewDialogsChildNotify(m_view, notify));
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_INVENTORY));
    notify.childId = 12;
    EXPECT_FALSE(GmViewDialogsChildNotify(m_view, notify));

    // A dialog that does not remember its open state leaves its preference alone.
    PrefSetWindowVisible(55, false);
    ASSERT_TRUE(GmViewOpenDialog(m_view, DLG_AUTO_TOURN, true, 0));
    EXPECT_FALSE(PrefWindowIsVisible(55));
    // The view's hidden byte: the frame starts hidden.
    g_hiddenCodes.insert(GM_VIEW_CHILD_DIALOG_FIRST + DLG_FRIENDS);
    const FrameId friends = GmViewOpenDialog(m_view, DLG_FRIENDS, true, 0);
    EXPECT_FALSE(FrameIsShown(friends));
}

// A row whose window is not in the program opens nothing, says so once and
// keeps its stored open state for when the window comes.
TEST_F(GmViewDialogs, ARowWithoutAWindowOpensNothing) {
    PrefSetWindowVisible(81, true);
    CLogCapture log;
    EXPECT_EQ(GmViewOpenDialog(m_view, DLG_SCORE_CHART, true, 0), 0u);
    EXPECT_EQ(GmViewToggleDialog(m_view, DLG_SCORE_CHART, 0), 0u);
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_SCORE_CHART));
    EXPECT_EQ(log.Count(L"GmView: dialog 41 (ScoreChart) has no window yet"), 2u);
    EXPECT_TRUE(PrefWindowIsVisible(81));
}

// The stored placement is restored on opening; the player's moves are stored.
TEST_F(GmViewDialogs, PlacementIsRemembered) {
    PrefWindow stored;
    PrefWindowApplyPlacement(54, {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP, 30, 400, 330, 40}, &stored);
    PrefSetWindow(54, stored);
    const FrameId attributes = GmViewOpenDialog(m_view, DLG_ATTRIBUTES, true, 0);
    FramePosition position;
    FrameGetPosition(attributes, &position);
    EXPECT_EQ(position.x0, 30);
    EXPECT_EQ(position.x1, 330);  // the class resizes both ways: the width is kept
    EXPECT_EQ(position.y1, 40);
    FrameSetPosition(attributes, {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP, 60, 500, 360, 90});
    FrameId id = attributes;
    FrameBroadcast(UI_MSG_DIALOG_PLACED, &id, sizeof(id));
    PrefGetWindow(54, &stored);
    EXPECT_EQ(stored.x1, 60);
    EXPECT_EQ(stored.y1, 90);
    EXPECT_TRUE(PrefWindowIsVisible(54));  // the open state kept
    GmViewOpenDialog(m_view, DLG_ATTRIBUTES, false, 0);
    FrameGetPosition(GmViewOpenDialog(m_view, DLG_ATTRIBUTES, true, 0), &position);
    EXPECT_EQ(position.x0, 60);
}

// At the view's creation the dialogs stored open reopen when their start-menu
// item is enabled, or without an item only with the second flag; a disabled
// item keeps its dialog closed but its preference visible.
TEST_F(GmViewDialogs, ReopenAtViewCreation) {
    for (unsigned pref : {51u, 54u, 58u, 93u, 62u})
        PrefSetWindowVisible(pref, true);
    PrefSetWindowVisible(62, false);  // the inventory was closed
    g_disabledItem = 4;               // the friends list's item
    GmViewReopenDialogs(m_view);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_ATTRIBUTES));
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_PARTY_MINIONS));  // flags 3: without an item
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_AGENT_COMMANDER0));  // flags 1 and no item
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_FRIENDS));
    EXPECT_TRUE(PrefWindowIsVisible(58));
    EXPECT_FALSE(DialogGetFrame(m_view, DLG_INVENTORY));
}

// Closing all asks each dialog, leaves the trade window, and tells the chat.
TEST_F(GmViewDialogs, CloseAllLeavesTheTradeWindow) {
    FrameCreate(m_view, 0, GM_VIEW_CHILD_CHAT, ChatProc, 0);
    for (unsigned dialog : {DLG_TRADE, DLG_INVENTORY, DLG_FRIENDS, DLG_ATTRIBUTES})
        ASSERT_TRUE(GmViewOpenDialog(m_view, dialog, true, 0));
    g_refuseClose = true;
    GmViewCloseAllDialogs(m_view);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_INVENTORY));  // each may refuse
    g_refuseClose = false;
    GmViewCloseAllDialogs(m_view);
    EXPECT_TRUE(DialogGetFrame(m_view, DLG_TRADE));
    for (unsigned dialog : {DLG_INVENTORY, DLG_FRIENDS, DLG_ATTRIBUTES})
        EXPECT_FALSE(DialogGetFrame(m_view, dialog)) << dialog;
    EXPECT_EQ(g_chatMessages, (std::vector<unsigned>{GM_CHAT_MSG_DIALOGS_CLOSED, GM_CHAT_MSG_DIALOGS_CLOSED}));
}

// A new announcement replaces the one still open.
TEST_F(GmViewDialogs, AnAnnouncementReplacesTheOldOne) {
    GmViewShowAnnouncement(m_view, TextEncodeLiteral(L"first"));
    const FrameId first = DialogGetFrame(m_view, DLG_ANNOUNCEMENT);
    ASSERT_TRUE(first);
    EXPECT_EQ(FrameFindByName(m_view, L"Announcement"), first);
    EXPECT_TRUE(FrameGetChild(first, GM_ANNOUNCEMENT_CHILD_VIEW));
    GmViewShowAnnouncement(m_view, TextEncodeLiteral(L"second"));
    const FrameId second = DialogGetFrame(m_view, DLG_ANNOUNCEMENT);
    EXPECT_TRUE(second);
    EXPECT_FALSE(FrameIsValid(first));
}
