// The inventory in the program against the stand-ins: the player enters the
// world and its key ('I', key command 139) opens the inventory window with
// the equipment panel (the chest armour on), the bags bar and the first bag
// (a sword, a helm, a stack of 20, one of 250 and a dye). Items are dragged
// between slots, equipped, taken off, split and put in the trash: each
// request reaches the stand-in game server, whose answer moves the icons.
// The stand-in's icons are squares of one colour each; an item's tip shows
// its name. The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The icons' colours (tools/contentgen/itemart.py).
const uint32_t SWORD = 0xC8C8DC, HELM = 0xDCAA3C, STACK = 0x5AC85A, DYE = 0xC828A0, CHEST = 0x4678DC;
const float STEP = 41;  // slots in a row

// The dialogs' body: a dark slate blue.
bool Slate(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r < 70 && g < 80 && b < 100 && b > r + 10;
}

using Spot = QmSpot;
// Where a colour shows left of the weapon bar at the lower right, which shows
// the weapon sets' items as well.
const unsigned WEAPON_BAR_LEFT = 1000;
Spot Find(const WindowShot& shot, uint32_t rgb) {
    return QmFindColour(shot, rgb, 0, WEAPON_BAR_LEFT);
}
// An icon's square is 36 x 44 of the 52 x 64 icon, drawn 40 wide: some 800 pixels.
const unsigned ICON_PIXELS = 500;

class QmInventory : public QmProgramTest {
protected:
    // The first picture the look accepts, as soon as it shows: for what
    // never settles (a caret blinking, a tip fading in).
    template <class Look>
    WindowShot Poll(const char failed[], Look look) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS; Sleep(50)) {
            const WindowShot shot = QmCapture(m_window);
            if (shot.width && look(shot))
                return shot;
        }
        QmSave(QmCapture(m_window), failed);
        return {};
    }
};

}  // namespace

TEST_F(QmInventory, ItemsDragEquipSplitAndGoToTheTrash) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_player->Key('I');
    ASSERT_TRUE(m_run.WaitLog("Inventory: opened, bag 0", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Wait("build/inventory-1-open-failed.png", [](const WindowShot& s) {
        return Find(s, SWORD).count > ICON_PIXELS && Find(s, CHEST).count > ICON_PIXELS &&
               Find(s, STACK).count > ICON_PIXELS && Find(s, DYE).count > ICON_PIXELS;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/inventory/inventory-1-open.png", true);
    const Spot sword = Find(open, SWORD), helm = Find(open, HELM), stack = Find(open, STACK), dye = Find(open, DYE),
               chest = Find(open, CHEST);
    // The bag's first row: sword, helm, the stack, the material; the dye below the sword.
    EXPECT_NEAR(helm.x - sword.x, STEP, 3);
    EXPECT_NEAR(helm.y, sword.y, 3);
    EXPECT_NEAR(stack.x - sword.x, 2 * STEP, 3);
    EXPECT_NEAR(dye.x, sword.x, 3);
    EXPECT_NEAR(dye.y - sword.y, 50, 3);
    // The equipment panel above the bags: the chest armour in its third column.
    EXPECT_LT(chest.y, sword.y - 100);

    // The pointer resting on the sword: its tip, with the name the stand-in
    // gave it, opens over the slot's upper right.
    m_player->Move(sword.x, sword.y);
    const auto changedAbove = [&](const WindowShot& s) {
        unsigned changed = 0;
        for (unsigned y = (unsigned)sword.y - 60; y < (unsigned)sword.y - 20; ++y)
            for (unsigned x = (unsigned)sword.x + 20; x < (unsigned)sword.x + 100; ++x)
                changed += s.Pixel(x, y) != open.Pixel(x, y);
        return changed;
    };
    const WindowShot tip = Poll("build/inventory-3-tip-failed.png", [&](const WindowShot& s) {
        return changedAbove(s) > 40;
    });
    ASSERT_TRUE(tip.width) << m_run.Log();
    QmSave(tip, "qm/main/tests/inventory/inventory-3-tip.png", true);
    // The tip stands on its panel: a dark face inside a light slate edge
    // (tools/contentgen/uiart.py), where without its art it showed its
    // lettering over whatever lay below.
    const auto edged = [&](const WindowShot& s) {
        unsigned edge = 0;
        for (unsigned y = (unsigned)sword.y - 60; y < (unsigned)sword.y - 20; ++y)
            for (unsigned x = (unsigned)sword.x + 10; x < (unsigned)sword.x + 110; ++x)
                edge += Near(s.Pixel(x, y), 0x566280, 16);
        return edge;
    };
    EXPECT_GT(edged(tip), edged(open) + 80) << "the tip has no panel";

    // The sword dragged to the fifth slot of the row.
    m_player->Drag(sword.x, sword.y, sword.x + 4 * STEP, sword.y);
    ASSERT_TRUE(WaitStep("world: item move")) << m_run.Log();
    ASSERT_TRUE(Wait("build/inventory-2-moved-failed.png", [&](const WindowShot& s) {
        const Spot now = Find(s, SWORD);
        return now.count > ICON_PIXELS && std::abs(now.x - (sword.x + 4 * STEP)) < 3;
    }).width) << m_run.Log();

    // The helm dropped on the helm slot, left of the chest armour: equipped.
    m_player->Drag(helm.x, helm.y, chest.x - STEP, chest.y);
    ASSERT_TRUE(WaitStep("world: item equip")) << m_run.Log();
    ASSERT_TRUE(Wait("build/inventory-3-equipped-failed.png", [&](const WindowShot& s) {
        const Spot now = Find(s, HELM);
        return now.count > ICON_PIXELS && std::abs(now.x - (chest.x - STEP)) < 3 && std::abs(now.y - chest.y) < 3;
    }).width) << m_run.Log();

    // The chest armour dragged into the bag, where the helm was: taken off.
    m_player->Drag(chest.x, chest.y, helm.x, helm.y);
    ASSERT_TRUE(WaitStep("world: item unequip")) << m_run.Log();
    ASSERT_TRUE(Wait("build/inventory-4-unequipped-failed.png", [&](const WindowShot& s) {
        const Spot now = Find(s, CHEST);
        return now.count > ICON_PIXELS && std::abs(now.x - helm.x) < 3 && std::abs(now.y - helm.y) < 3;
    }).width) << m_run.Log();

    // The stack dragged with Shift held to the slot right of the dye: the
    // split dialog asks how many, its box holding 1; Enter takes that one off.
    m_player->Hold(VK_SHIFT, true);
    m_player->Drag(stack.x, stack.y, dye.x + STEP, dye.y);
    m_player->Hold(VK_SHIFT, false);
    ASSERT_TRUE(m_run.WaitLog("GmView: split dialog for item", QM_STEP_MS)) << m_run.Log();
    // The dialog stands in the middle of the view, over the world; its box's
    // caret blinks, so the picture is taken as soon as it shows, not settled.
    const WindowShot asked = Poll("build/inventory-2-split-failed.png", [](const WindowShot& s) {
        return Slate(s.Pixel(s.width / 2, s.height / 2)) && Slate(s.Pixel(s.width / 2 - 100, s.height / 2));
    });
    ASSERT_TRUE(asked.width) << m_run.Log();
    QmSave(asked, "qm/main/tests/inventory/inventory-2-split.png", true);
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: item split")) << m_run.Log();
    ASSERT_TRUE(Wait("build/inventory-5-split-failed.png", [&](const WindowShot& s) {
        return Find(s, STACK).count > 2 * ICON_PIXELS;
    }).width) << m_run.Log();

    // The dye double-clicked is taken up and follows the pointer; a click on
    // the chest armour (in the bag where the helm was) drops it there, and
    // for equipment the dye window opens with the armour and the dye in its
    // first slot, at the view's lower left; its Apply sends the dye (0x70).
    m_player->DoubleClick(dye.x, dye.y);
    ASSERT_TRUE(m_run.WaitLog("taken up to use, drag code 12", QM_STEP_MS)) << m_run.Log();
    m_player->Move(helm.x, helm.y);
    m_player->Click(helm.x, helm.y);
    ASSERT_TRUE(m_run.WaitLog("Dye: mix 3, warning 1", QM_STEP_MS)) << m_run.Log();
    const float DYE_SLOT[2] = {57, 684}, DYE_APPLY[2] = {78, 979};
    const WindowShot dyeing = Poll("build/inventory-6-dye-failed.png", [&](const WindowShot& s) {
        const uint32_t apply = s.Pixel((unsigned)DYE_APPLY[0] - 25, (unsigned)DYE_APPLY[1]);
        return NearAt(s, (unsigned)DYE_SLOT[0], (unsigned)DYE_SLOT[1], DYE) && B(apply) > R(apply) + 35 && R(apply) > 58;
    });
    ASSERT_TRUE(dyeing.width) << m_run.Log();
    QmSave(dyeing, "qm/main/tests/inventory/inventory-6-dye.png", true);
    m_player->Click(DYE_APPLY[0], DYE_APPLY[1]);
    ASSERT_TRUE(m_run.WaitLog("Dye: item 28677 with 1 dyes", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: item dye")) << m_run.Log();

    // The dye dropped on the trash, right of the bags bar's five slots.
    const float trashX = sword.x + 203, barY = sword.y - 55;
    m_player->Drag(dye.x, dye.y, trashX, barY);
    ASSERT_TRUE(WaitStep("world: item destroy")) << m_run.Log();
    ASSERT_TRUE(Wait("build/inventory-6-trashed-failed.png", [&](const WindowShot& s) {
        return Find(s, DYE).count < ICON_PIXELS / 10;
    }).width) << m_run.Log();

    // The visibility selectors stand in a column right of the equipment
    // slots, the helm's beside the first row: opened, it lists its four
    // modes on a panel below it; the last, hidden, asks the server for no
    // helm bits (0x5d), and the stand-in's new word shows on its face.
    const float selectorX = chest.x + 118, helmY = chest.y + 12;
    const WindowShot before = QmCapture(m_window);
    m_player->Click(selectorX, helmY);
    const auto panelRows = [&](const WindowShot& s, unsigned* top, unsigned* bottom) {
        *top = *bottom = 0;
        for (unsigned y = (unsigned)helmY + 10; y < (unsigned)helmY + 160; ++y)
            if (Near(s.Pixel((unsigned)selectorX + 6, y), 0x566280, 16)) {
                *top = *top ? *top : y;
                *bottom = y;
            }
        return *bottom > *top + 40;
    };
    unsigned listTop = 0, listBottom = 0;
    const WindowShot listed = Poll("build/inventory-5-visibility-failed.png", [&](const WindowShot& s) {
        return panelRows(s, &listTop, &listBottom);
    });
    ASSERT_TRUE(listed.width) << m_run.Log();
    QmSave(listed, "qm/main/tests/inventory/inventory-5-visibility.png", true);
    m_player->Click(selectorX + 6, listBottom - (float)(listBottom - listTop) / 8);
    ASSERT_TRUE(WaitStep("world: equip visibility 0 12")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Inventory: visibility 1, mode 3", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Inventory: visibility 1 shows mode 3", QM_STEP_MS)) << m_run.Log();
    // The face now shows the closed eye: its lighter lids gone from its middle.
    ASSERT_TRUE(Wait("build/inventory-6-hidden-failed.png", [&](const WindowShot& s) {
        unsigned light = 0, was = 0;
        for (unsigned y = (unsigned)helmY - 8; y < (unsigned)helmY + 8; ++y)
            for (unsigned x = (unsigned)selectorX - 10; x < (unsigned)selectorX + 10; ++x)
                if (y + 2 < (unsigned)helmY || y > (unsigned)helmY + 2) {
                    light += Near(s.Pixel(x, y), 0xAABADC, 20);
                    was += Near(before.Pixel(x, y), 0xAABADC, 20);
                }
        return was > 40 && light < was / 4;
    }).width) << m_run.Log();

    // The inventory closed by its key, the aggregate view's key (184, F9 by
    // default) shows the bags together: both stacks of the
    // split in the first bag's panel.
    m_player->Key('I');
    ASSERT_TRUE(Wait("build/inventory-7-closed-failed.png", [&](const WindowShot& s) {
        return QmFindColour(s, STACK).count < ICON_PIXELS / 10;
    }).width) << m_run.Log();
    m_player->Key(VK_F9);
    ASSERT_TRUE(m_run.WaitLog("InvAggregate: opened", QM_STEP_MS)) << m_run.Log();
    const WindowShot together = Wait("build/inventory-4-aggregate-failed.png", [&](const WindowShot& s) {
        return QmFindColour(s, STACK).count > 2 * ICON_PIXELS && QmFindColour(s, SWORD, 0, WEAPON_BAR_LEFT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(together.width) << m_run.Log();
    QmSave(together, "qm/main/tests/inventory/inventory-4-aggregate.png", true);
    EXPECT_NE(m_run.Log().find("InvAggregate: 2 bags"), std::string::npos) << m_run.Log();
}
