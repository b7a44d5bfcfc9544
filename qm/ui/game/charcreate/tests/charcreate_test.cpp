// The creation frame on the frame system without a device: its pages
// follow the create states, the state buttons walk them, a cancel and a
// refused name reach the parent and the error box, a created character whose
// summary is larger than its record is a failed creation, and a created
// character is played.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/frame/frmint.h"
#include "qm/item/cli/itemcli.h"
#include "qm/net/cli/netcli.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/game/charcreate/charcreate.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crdownload.h"
#include "qm/ui/pregame/uipregame.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uigame.h"
#include "qm/ui/uinamecreator.h"

namespace {

struct Seen {
    unsigned notifyId;
    std::wstring name;  // code 8
};
std::vector<Seen> g_seen;
std::vector<unsigned> g_cameras;
std::map<unsigned, uint32_t> g_shownItems;  // the scene's item by equipment slot

// The Game frame and the pre-game scene in one: it keeps what creation
// reports and answers the scene's questions.
int ParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId >= FRAME_NOTIFY_EX) {
            Seen seen = {n.notifyId, {}};
            if (n.notifyId == 8 && n.notifyData)
                seen.name = ((const UiCharacterChoice*)n.notifyData)->characterName;
            g_seen.push_back(seen);
        }
        break;
    }
    case PREGAME_MSG_GET_CREATE_SLOT: *(uint32_t*)p2 = 2; return 0;
    case PREGAME_MSG_SET_CAMERA: g_cameras.push_back((unsigned)(uintptr_t)p1); return 0;
    case PREGAME_MSG_SET_CREATE_ITEM: {
        const uint32_t* words = (const uint32_t*)p1;
        g_shownItems[words[1]] = words[0];
        return 0;
    }
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

bool Post(uintptr_t, unsigned, unsigned, const void*, unsigned) {
    return true;
}

class CharCreateTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_device = new UiCtlTestDevice;
        g_seen.clear();
        g_cameras.clear();
        g_shownItems.clear();
        NetCliConfig config;
        config.post = Post;
        config.shutdownWaitMs = 1000;
        static const uint8_t s_group[MSG_GROUP_BYTES] = {};
        config.group = s_group;
        ASSERT_TRUE(NetCliInit(config));
        UiNameCreatorSetTerritoryFunc([] { return 0; });
        m_parent = FrameCreate(0, 0, 0, ParentProc, 0, L"Game");
        const CharCreateParam param = {0, m_parent};
        m_frame = FrameCreate(m_parent, 0, 3, CharCreateProc, (uintptr_t)&param, L"CharCreate");
    }
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        UiNameCreatorSetTerritoryFunc(nullptr);
        NetCliShutdown();
        delete m_device;
        UiTest::TearDown();
    }
    FrameId Page(unsigned code) const { return FrameGetChild(m_frame, code); }
    bool Shown(unsigned code) const { return Page(code) && FrameIsShown(Page(code)); }
    void Click(unsigned code) { FrameSendMsg(Page(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    unsigned Ask(unsigned msg) {
        uint32_t answer = 0;
        FrameBroadcast(msg, &answer, 0);
        return answer;
    }
    UiCtlTestDevice* m_device = nullptr;
    FrameId m_parent = 0, m_frame = 0;
};

}  // namespace

TEST_F(CharCreateTest, PagesFollowTheStates) {
    // The pages each state shows, by child code; the others are hidden or not made.
    const std::vector<unsigned> shown[CREATE_STATES] = {
        {CHAR_CREATE_CHAPTER, CHAR_CREATE_STATE, CHAR_CREATE_STATE_CANCEL, CHAR_CREATE_STATE_NEXT,
         CHAR_CREATE_STATE_TITLE},
        {CHAR_CREATE_PROFESSION, CHAR_CREATE_STATE, CHAR_CREATE_STATE_NEXT, CHAR_CREATE_STATE_PREV,
         CHAR_CREATE_STATE_TITLE},
        {CHAR_CREATE_SEX, CHAR_CREATE_STATE, CHAR_CREATE_STATE_NEXT, CHAR_CREATE_STATE_PREV, CHAR_CREATE_STATE_TITLE},
        {CHAR_CREATE_APPEARANCE, CHAR_CREATE_DOLL, CHAR_CREATE_STATE, CHAR_CREATE_STATE_NEXT, CHAR_CREATE_STATE_PREV,
         CHAR_CREATE_STATE_TITLE},
        {CHAR_CREATE_BODY_SCALE, CHAR_CREATE_DOLL, CHAR_CREATE_ITEM_COLOR, CHAR_CREATE_STATE, CHAR_CREATE_STATE_NEXT,
         CHAR_CREATE_STATE_PREV, CHAR_CREATE_STATE_TITLE},
        {CHAR_CREATE_CAMERA_HELP, CHAR_CREATE_DOLL, CHAR_CREATE_NAME, CHAR_CREATE_STATE, CHAR_CREATE_STATE_CREATE,
         CHAR_CREATE_STATE_PREV, CHAR_CREATE_STATE_TITLE},
    };
    for (unsigned state = 0; state < CREATE_STATES; ++state) {
        if (state)
            Click(CHAR_CREATE_STATE_NEXT);
        for (unsigned code = 0; code < CHAR_CREATE_PAGES; ++code) {
            const bool expected =
                std::find(shown[state].begin(), shown[state].end(), code) != shown[state].end();
            EXPECT_EQ(Shown(code), expected) << "state " << state << " page " << code;
        }
    }
    // The doll keeps its download list, empty while every piece is here.
    const FrameId download = FrameGetChild(Page(CHAR_CREATE_DOLL), 0);
    ASSERT_TRUE(download);
    EXPECT_TRUE(FrameHasClass(download, CrDownloadProc));
    for (unsigned slot = 0; slot < 9; ++slot)
        EXPECT_FALSE(FrameGetChild(download, slot + 1)) << slot;
    // No name yet: the create button waits.
    EXPECT_FALSE(FrameIsEnabled(Page(CHAR_CREATE_STATE_CREATE)));
    // The camera presets followed the states.
    EXPECT_EQ(g_cameras, (std::vector<unsigned>{0, 0, 0, 2, 1, 3}));
    // Back a state, and the pages of state 4 again.
    Click(CHAR_CREATE_STATE_PREV);
    EXPECT_TRUE(Shown(CHAR_CREATE_ITEM_COLOR));
    EXPECT_FALSE(Shown(CHAR_CREATE_NAME));
}

TEST_F(CharCreateTest, CancelReachesTheGameFrame) {
    EXPECT_EQ(Ask(UI_MSG_CREATE_IS_CANCELLED), 0u);
    Click(CHAR_CREATE_STATE_CANCEL);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().notifyId, 7u);
    EXPECT_EQ(Ask(UI_MSG_CREATE_IS_CANCELLED), 1u);
}

TEST_F(CharCreateTest, TakenNameShowsTheErrorBoxAndCreationStaysUsable) {
    for (unsigned state = 1; state < CREATE_STATES; ++state)
        Click(CHAR_CREATE_STATE_NEXT);
    ASSERT_TRUE(Page(CHAR_CREATE_NAME));
    uint32_t code = 16;
    FrameBroadcast(UI_MSG_CHAR_CREATE_FAILED, &code, sizeof(code));
    ASSERT_TRUE(Page(CHAR_CREATE_ERROR_CREATE));
    EXPECT_TRUE(FrameIsEnabled(Page(CHAR_CREATE_NAME)));
    EXPECT_TRUE(FrameIsEnabled(Page(CHAR_CREATE_STATE_PREV)));
}

TEST_F(CharCreateTest, SummaryPastItsRecordIsAFailedCreation) {
    uint8_t summary[NET_CHARACTER_SUMMARY_MAX + 1] = {};
    const UiCharCreated created = {{1, 2, 3, 4}, L"Nora Vale", 5, NET_CHARACTER_SUMMARY_MAX + 1, summary};
    FrameBroadcast(UI_MSG_CHAR_CREATED, (void*)&created, sizeof(created));
    EXPECT_TRUE(Page(CHAR_CREATE_ERROR_CREATE));
    EXPECT_FALSE(Page(CHAR_CREATE_WAIT));
    EXPECT_EQ(Ask(UI_MSG_CREATE_IS_PENDING), 0u);
}

TEST_F(CharCreateTest, CreatedCharacterIsPlayed) {
    uint8_t summary[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const UiCharCreated created = {{1, 2, 3, 4}, L"Nora Vale", 5, sizeof(summary), summary};
    FrameBroadcast(UI_MSG_CHAR_CREATED, (void*)&created, sizeof(created));
    EXPECT_TRUE(Page(CHAR_CREATE_WAIT));
    EXPECT_EQ(Ask(UI_MSG_CREATE_IS_PENDING), 1u);
    EXPECT_FALSE(Page(CHAR_CREATE_ERROR_CREATE));
    NetCliSelectResult result = {};
    FrameMsgEvent event = {NETCLI_RESULT_SELECT_CHARACTER, 0, sizeof(result), &result};
    FrameBroadcastInternal(FRAME_MSG_EVENT, &event, nullptr);
    EXPECT_FALSE(Page(CHAR_CREATE_WAIT));
    EXPECT_EQ(Ask(UI_MSG_CREATE_IS_PENDING), 0u);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().notifyId, 8u);
    EXPECT_EQ(g_seen.back().name, L"Nora Vale");
}

// The mouse moving over the body page's pickers, its colour slots and away:
// the pages read the hover's record (where they took it for a frame id and
// walked the parents of a stack address the moment the mouse moved).
TEST_F(CharCreateTest, HoverOverThePagesIsTaken) {
    for (unsigned state = 1; state < CREATE_STATES; ++state)
        Click(CHAR_CREATE_STATE_NEXT);
    Click(CHAR_CREATE_STATE_PREV);
    ASSERT_TRUE(Shown(CHAR_CREATE_ITEM_COLOR));
    const FrameId appearance = Page(CHAR_CREATE_APPEARANCE), colours = Page(CHAR_CREATE_ITEM_COLOR);
    ASSERT_TRUE(appearance && colours);
    const FrameId unders[] = {FrameGetChild(appearance, 1), FrameGetChild(colours, 1), colours, m_parent, 0};
    FrameId before = 0;
    for (const FrameId under : unders) {
        FrameMsgHover hover = {under, before};
        FrameBroadcastInternal(FRAME_MSG_HOVER, &hover, nullptr);
        before = under;
    }
    EXPECT_TRUE(FrameIsValid(m_frame));
}

TEST_F(CharCreateTest, APieceWhoseFilesAreMissingWaitsInTheDownloadList) {
    static std::vector<unsigned> asked;
    asked.clear();
    UiHooks hooks = UiTestHooks();
    hooks.downloadRequest = [](unsigned fileId) { asked.push_back(fileId); };
    UiSetHooks(&hooks);
    const FrameId download = FrameGetChild(Page(CHAR_CREATE_DOLL), 0);
    ASSERT_TRUE(download);
    const unsigned slot = 1, equipSlot = CrSlotToEquipSlot(slot);
    const auto render = [] {
        float frameTime = 0.25f;
        for (unsigned i = 0; i < 3; ++i)
            FrameBroadcastInternal(FRAME_MSG_RENDER, &frameTime, nullptr);
    };
    const auto setItem = [&](ItemId item, uint32_t modelFileId) {
        ItemCliData data = {};
        data.modelFileId = modelFileId;
        data.type = 1;
        ItemCliSetItem(item, data);
        ItemCliSetEquippedItem(equipSlot, item);
        FrameBroadcast(CR_MSG_SLOT_CHANGED, (void*)(uintptr_t)slot, 0);
    };

    // A model file in no archive: the slot stays empty with an entry, and
    // the file is asked for once however many frames retry it.
    const ItemId missing = 0x7001, here = 0x7002;
    setItem(missing, 0xABCDEF);
    EXPECT_EQ(g_shownItems[equipSlot], 0u);
    EXPECT_TRUE(FrameGetChild(download, equipSlot + 1));
    render();
    EXPECT_EQ(g_shownItems[equipSlot], 0u);
    EXPECT_EQ(asked, std::vector<unsigned>{0xABCDEF});

    // The slot's piece becomes one whose files are here: the next frame shows it.
    ItemCliSetItem(here, ItemCliData{});
    ItemCliSetEquippedItem(equipSlot, here);
    render();
    EXPECT_EQ(g_shownItems[equipSlot], here);

    // Waiting again, then the piece goes: nothing is left waiting.
    setItem(missing, 0xABCDEF);
    EXPECT_EQ(g_shownItems[equipSlot], 0u);
    ItemCliSetEquippedItem(equipSlot, 0);
    render();
    g_shownItems.clear();
    render();
    EXPECT_TRUE(g_shownItems.empty()) << "a slot still retried";
    ItemCliRemoveItem(missing);
    ItemCliRemoveItem(here);
}
