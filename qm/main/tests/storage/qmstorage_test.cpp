// The account storage in the program against the stand-ins: the player enters
// the world and the stand-in opens the storage (as a storage keeper would).
// Its first page shows the stored wool; the sword is dragged from the
// inventory's bag onto the page and the stand-in's answer moves it there;
// Deposit moves the purse's gold to the storage (0x82). The picture is kept
// beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The icons' colours (tools/contentgen/itemart.py).
const uint32_t SWORD = 0xC8C8DC, HELM = 0xDCAA3C, WOOL = 0x5AC85A;
const float STEP = 41;  // slots in a row
// From the storage's first slot: its first tab and the Deposit button (the
// tabs stand in five rows above the page).
const float TAB_DX = 7, TAB_DY = -154, DEPOSIT_DX = 26, DEPOSIT_DY = -182;
// The storage window stands at the view's left edge, the inventory right of it.
const unsigned STORAGE_RIGHT = 280;
// The weapon bar at the lower right shows the sword and the helm as well.
const unsigned HUD_LEFT = 1000;
// The dialogs open at the view's lower left: a point of the caption, and how far it is moved.
const float CAPTION[2] = {120, 538}, MOVE[2] = {700, -400};
const unsigned ICON_PIXELS = 500;

using QmStorage = QmProgramTest;

}  // namespace

TEST_F(QmStorage, PagesTakeItemsAndGold) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    // The inventory first, moved by its caption out of the storage's way.
    m_player->Key('I');
    ASSERT_TRUE(m_run.WaitLog("Inventory: opened, bag 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/storage-1-inventory-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, SWORD).count > ICON_PIXELS;
    }).width) << m_run.Log();
    m_player->Drag(CAPTION[0], CAPTION[1], CAPTION[0] + MOVE[0], CAPTION[1] + MOVE[1]);
    const WindowShot moved = Wait("build/storage-1-moved-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, SWORD, STORAGE_RIGHT, HUD_LEFT).count > ICON_PIXELS && QmFindColour(s, HELM, STORAGE_RIGHT, HUD_LEFT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(moved.width) << m_run.Log();
    const QmSpot sword = QmFindColour(moved, SWORD, STORAGE_RIGHT, HUD_LEFT),
                 helm = QmFindColour(moved, HELM, STORAGE_RIGHT, HUD_LEFT);

    // The stand-in opens the storage: the wool on its first page.
    m_servers->StorageWorld();
    ASSERT_TRUE(m_run.WaitLog("Storage: opened, 2 bags, 1 pages available", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Wait("build/storage-2-open-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, WOOL, 0, STORAGE_RIGHT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/storage/storage-1-open.png", true);
    const QmSpot wool = QmFindColour(open, WOOL, 0, STORAGE_RIGHT);

    // The sword dropped on the page's second slot.
    m_player->Drag(sword.x, sword.y, wool.x + STEP, wool.y);
    ASSERT_TRUE(WaitStep("world: item move")) << m_run.Log();
    ASSERT_TRUE(Wait("build/storage-3-stored-failed.png", [&](const WindowShot& s) {
        const QmSpot now = QmFindColour(s, SWORD, 0, STORAGE_RIGHT);
        return now.count > ICON_PIXELS && std::abs(now.x - (wool.x + STEP)) < 3 && std::abs(now.y - wool.y) < 3;
    }).width) << m_run.Log();

    // The helm dropped on the first page's tab: into the first free slot.
    m_player->Drag(helm.x, helm.y, wool.x + TAB_DX, wool.y + TAB_DY);
    const WindowShot stored = Wait("build/storage-4-tab-failed.png", [&](const WindowShot& s) {
        const QmSpot now = QmFindColour(s, HELM, 0, STORAGE_RIGHT);
        return now.count > ICON_PIXELS && std::abs(now.x - (wool.x + 2 * STEP)) < 3 && std::abs(now.y - wool.y) < 3;
    });
    ASSERT_TRUE(stored.width) << m_run.Log();

    // Deposit: the purse's 1234 gold go to the storage in one request.
    m_player->Click(wool.x + DEPOSIT_DX, wool.y + DEPOSIT_DY);
    ASSERT_TRUE(m_run.WaitLog("Storage: deposit 1234 gold", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: gold")) << m_run.Log();
    const unsigned bx = (unsigned)(wool.x + DEPOSIT_DX), by = (unsigned)(wool.y + DEPOSIT_DY);
    const WindowShot deposited = Wait("build/storage-5-deposited-failed.png", [&](const WindowShot& s) {
        return s.Pixel(bx, by) != stored.Pixel(bx, by);
    });
    ASSERT_TRUE(deposited.width) << m_run.Log();
    QmSave(deposited, "qm/main/tests/storage/storage-2-deposited.png", true);
}
