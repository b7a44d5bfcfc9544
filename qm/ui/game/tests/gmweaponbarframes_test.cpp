// The weapon bar, the auxiliary bag, dye and salvage windows in a frame tree against the
// item client: the bar keeps a slot per enabled set and asks once for a set
// until the server answers; the auxiliary window goes with the bag's last item.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/item/cli/itemcli.h"
#include "qm/pref/pref.h"
#include "engine/controls/ctlbtn.h"
#include "engine/dialog/dlgmsg.h"
#include "qm/ui/game/gmdye.h"
#include "qm/ui/game/gmstylist.h"
#include "qm/ui/game/gmweaponbar.h"
#include "qm/ui/game/inventory/inventory.h"
#include "qm/ui/tests/uitest.h"

namespace {

const uint32_t OWNER = 1, SWORD = 11, STAFF = 12, GIFT = 13, LETTER = 14;

// The preferences' defaults: every set enabled.
class GmWeaponBarFrames : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(ItemCliSetInventory(OWNER, 0, 0));
        for (uint32_t item : {SWORD, STAFF, GIFT, LETTER}) {
            ItemCliData data = {};
            data.type = item == SWORD ? 2 : 11;
            ItemCliSetItem(item, data);
        }
        ASSERT_TRUE(ItemCliSetEquipSet(0, SWORD, 0));
        ASSERT_TRUE(ItemCliSetEquipSet(2, STAFF, 0));
    }
    void TearDown() override {
        ItemCliClear();
        UiTest::TearDown();
    }
    static FrameId Slot(FrameId bar, unsigned set) { return FrameGetChild(bar, GM_WEAPON_SLOT_CHILD_FIRST + set); }
};

}  // namespace

TEST_F(GmWeaponBarFrames, SlotsFollowTheFlagsAndASetIsAskedForOnce) {
    const FrameId bar = FrameCreate(0, 0, 113, GmWeaponBarProc, 0);
    ASSERT_TRUE(bar);
    for (unsigned set = 0; set < ITEM_PLAYER_EQUIP_SETS; ++set)
        EXPECT_TRUE(Slot(bar, set)) << set;
    PrefSetFlag(GM_WEAPON_BAR_PREF_FIRST + 1, 0);
    EXPECT_FALSE(Slot(bar, 1));
    // A disabled set is not asked for; another set once until the answer.
    CLogCapture log;
    FrameSendMsg(bar, GM_WEAPON_BAR_MSG_SELECT, (void*)1, nullptr);
    FrameSendMsg(bar, GM_WEAPON_BAR_MSG_SELECT, (void*)2, nullptr);
    FrameSendMsg(bar, GM_WEAPON_BAR_MSG_SELECT, (void*)2, nullptr);
    FrameSendMsg(bar, GM_WEAPON_BAR_MSG_CYCLE, (void*)1, nullptr);
    EXPECT_EQ(log.Count(L"WeaponBar: set"), 1u);
    EXPECT_TRUE(log.Saw(L"WeaponBar: set 2 asked for"));
    ASSERT_TRUE(ItemCliSetActiveEquipSet(2));
    // Answered: back from set 2 the cycle skips the disabled set 1.
    FrameSendMsg(bar, GM_WEAPON_BAR_MSG_CYCLE, nullptr, nullptr);
    EXPECT_TRUE(log.Saw(L"WeaponBar: set 0 asked for"));
    PrefSetFlag(GM_WEAPON_BAR_PREF_FIRST + 1, 1);
    EXPECT_TRUE(Slot(bar, 1));
    FrameDestroy(bar);
}

TEST_F(GmWeaponBarFrames, TheAuxiliaryWindowGoesWithTheLastItem) {
    ASSERT_TRUE(ItemCliSetBag(ITEM_AUXILIARY_BAG_SLOT, 60, 0, 4));
    ASSERT_TRUE(ItemCliPlace(GIFT, ITEM_AUXILIARY_BAG_SLOT, 0));
    ASSERT_TRUE(ItemCliPlace(LETTER, ITEM_AUXILIARY_BAG_SLOT, 2));
    const FrameId parent = FrameCreate(0, 0, 5, FrameDefProc, 0);
    ASSERT_TRUE(FrameCreate(parent, 0, 1, GmInvAuxiliaryProc, 0));
    ASSERT_TRUE(ItemCliDiscard(GIFT));
    EXPECT_TRUE(FrameGetChild(parent, 1));
    ASSERT_TRUE(ItemCliDiscard(LETTER));
    EXPECT_FALSE(FrameGetChild(parent, 1));
    FrameDestroy(parent);
}

TEST_F(GmWeaponBarFrames, TheDyeWindowMixesWarnsAndApplies) {
    const uint32_t DYE = 21, SHIRT = 22;
    ItemCliData dye = {};
    dye.type = 10;
    dye.dye = 3;
    ItemCliSetItem(DYE, dye);
    ItemCliData shirt = {};
    shirt.type = 7;
    ItemCliSetItem(SHIRT, shirt);
    ASSERT_TRUE(ItemCliSetBag(0, 70, 0, 5));
    ASSERT_TRUE(ItemCliPlace(DYE, 0, 0));
    ASSERT_TRUE(ItemCliPlace(SHIRT, 0, 1));
    CLogCapture log;
    const uint32_t words[] = {DYE, SHIRT};
    const FrameId parent = FrameCreate(0, 0, 6, FrameDefProc, 0);
    const FrameId window = FrameCreate(parent, 0, 1, GmDyeProc, (uintptr_t)words);
    ASSERT_TRUE(window);
    EXPECT_TRUE(log.Saw(L"Dye: mix 3, warning 1"));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(window, 0)));
    // The preview doll wears the shirt in the mix, the camera zoomed to its slot.
    const unsigned slot = ItemCliTypeGetEquipSlot(7);
    ASSERT_LT(slot, 9u);
    EXPECT_TRUE(log.Saw((L"Dye preview: item 22 in slot " + std::to_wstring(slot) + L", mix 3, view " +
                         std::to_wstring(GmDyePreviewZoomPreset(slot))).c_str()));
    // The dye's stack leaving the inventory empties its slot: no dye, Apply disabled.
    ASSERT_TRUE(ItemCliDiscard(DYE));
    EXPECT_TRUE(log.Saw(L"Dye: mix 0, warning 56450"));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, 0)));
    FrameDestroy(parent);
}

TEST_F(GmWeaponBarFrames, ApplySendsTheDyesAndCloses) {
    const uint32_t DYE = 21, SHIRT = 22;
    ItemCliData dye = {};
    dye.type = 10;
    dye.dye = 5;
    ItemCliSetItem(DYE, dye);
    ItemCliSetItem(SHIRT, ItemCliData{});
    CLogCapture log;
    const uint32_t words[] = {DYE, SHIRT};
    const FrameId parent = FrameCreate(0, 0, 6, FrameDefProc, 0);
    const FrameId window = FrameCreate(parent, 0, 1, GmDyeProc, (uintptr_t)words);
    ASSERT_TRUE(window);
    FrameSendMsg(FrameGetChild(window, 0), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(log.Saw(L"Dye: item 22 with 1 dyes"));
    EXPECT_FALSE(FrameGetChild(parent, 1));
    FrameDestroy(parent);
}

TEST_F(GmWeaponBarFrames, TheStylistsBoxAndRandomChangeTheLookAndApplyNeedsAUse) {
    CLogCapture log;
    const FrameId parent = FrameCreate(0, 0, 6, FrameDefProc, 0);
    const FrameId window = FrameCreate(parent, 0, 1, GmHairStyleProc, 0);
    ASSERT_TRUE(window);
    // Nothing changed yet: Apply waits, the cost line is hidden.
    EXPECT_TRUE(log.Saw(L"Stylist: look 0, "));
    EXPECT_EQ(log.Count(L", size 8"), 1u);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, 0)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(window, 11)));
    // Random keeps the size.
    FrameSendMsg(FrameGetChild(window, 3), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(log.Count(L", size 8"), 2u);
    // The sex-change box alone is a change.
    FrameSendMsg(FrameGetChild(window, 12), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(log.Saw(L", other sex"));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(window, 0)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(window, 11)));
    // Without a use of the feature Apply only tells so; the window stays.
    FrameSendMsg(FrameGetChild(window, 0), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(log.Saw(L"Stylist: no use of the feature left"));
    EXPECT_FALSE(log.Saw(L"Stylist: new look"));
    EXPECT_EQ(FrameGetChild(parent, 1), window);
    FrameDestroy(parent);
}

TEST_F(GmWeaponBarFrames, SalvageSendsTheChoiceAndWaitsForTheStack) {
    const uint32_t ITEM = 31, OPTION = 32, KIT = 33;
    for (uint32_t item : {ITEM, OPTION, KIT})
        ItemCliSetItem(item, ItemCliData{});
    ASSERT_TRUE(ItemCliSetQuantity(ITEM, 3));
    const FrameId parent = FrameCreate(0, 0, 7, FrameDefProc, 0);
    CLogCapture log;
    // A stack without options: the materials at once, the window disabled until the stack changes.
    const uint32_t stack[] = {ITEM, 0, 0, 0, ITEM, KIT};
    const FrameId window = FrameCreate(parent, 0, 1, GmSalvageProc, (uintptr_t)stack);
    ASSERT_TRUE(window);
    FrameSendMsg(FrameGetChild(window, 2), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(log.Saw(L"Salvage: materials of a stack"));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, 2)));
    ASSERT_TRUE(ItemCliSetQuantity(ITEM, 2));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(window, 2)));
    FrameDestroy(window);
    // With an option, the first present option is chosen.
    const uint32_t options[] = {ITEM, 0, OPTION, 0, ITEM, KIT};
    const FrameId chooser = FrameCreate(parent, 0, 1, GmSalvageProc, (uintptr_t)options);
    FrameSendMsg(FrameGetChild(chooser, 2), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(log.Saw(L"Salvage: option 1"));
    EXPECT_FALSE(FrameGetChild(parent, 1));
    // Materials with options present: asked first; no enables the window again, yes sends them.
    const FrameId asker = FrameCreate(parent, 0, 1, GmSalvageProc, (uintptr_t)options);
    FrameSendMsg(FrameGetChild(asker, 10 + INV_SALVAGE_MATERIALS), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(asker, 2), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    ASSERT_TRUE(FrameGetChild(asker, 0));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(asker, 2)));
    FrameNotify(FrameGetChild(asker, 0), DLG_MSG_NOTIFY_NO, 0, nullptr);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(asker, 2)));
    EXPECT_EQ(log.Count(L"Salvage: materials"), 1u);  // the stack's alone
    FrameSendMsg(FrameGetChild(asker, 2), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameNotify(FrameGetChild(asker, 0), DLG_MSG_NOTIFY_YES, 0, nullptr);
    EXPECT_EQ(log.Count(L"Salvage: materials"), 2u);  // the stack's, and these
    EXPECT_FALSE(FrameGetChild(parent, 1));
    FrameDestroy(parent);
}

TEST_F(GmWeaponBarFrames, TheUpgradeWindowCancelsOnCloseAndAppliesWithoutOne) {
    const uint32_t TARGET = 41, OLD = 42, NEW = 43;
    for (uint32_t item : {TARGET, OLD, NEW})
        ItemCliSetItem(item, ItemCliData{});
    const uint32_t words[] = {TARGET, 1, OLD, NEW};
    const FrameId parent = FrameCreate(0, 0, 8, FrameDefProc, 0);
    CLogCapture log;
    const FrameId window = FrameCreate(parent, 0, 1, GmInvUpgradeProc, (uintptr_t)words);
    ASSERT_TRUE(window);
    FrameSendMsg(FrameGetChild(window, 0), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(log.Count(L"Upgrade: cancelled"), 1u);
    EXPECT_FALSE(FrameGetChild(parent, 1));
    const FrameId again = FrameCreate(parent, 0, 1, GmInvUpgradeProc, (uintptr_t)words);
    FrameSendMsg(FrameGetChild(again, 1), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(log.Saw(L"Upgrade: applied"));
    EXPECT_EQ(log.Count(L"Upgrade: cancelled"), 1u);  // no close query on the way out
    EXPECT_FALSE(FrameGetChild(parent, 1));
    FrameDestroy(parent);
}
