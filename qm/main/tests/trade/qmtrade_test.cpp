// A trade with another player in the program against the stand-ins: the
// stand-in's partner opens the trade with an offer of wool; the sword is
// dragged from the inventory into the player's cart and the offer is
// submitted and accepted; the partner takes its offer back and submits a
// richer one (timber added), which the player accepts again; the trade
// completes. The partner's next invitation is declined. The pictures are
// kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The icons' colours (tools/contentgen/itemart.py).
const uint32_t SWORD = 0xC8C8DC, WOOL = 0x5AC85A, TIMBER = 0x966E46;
const unsigned ICON_PIXELS = 500;
// The trade window opens at the view's lower left; the inventory is moved out of its way.
const unsigned TRADE_RIGHT = 420;
// The weapon bar at the lower right shows the sword as well.
const unsigned HUD_LEFT = 1000;
const float CAPTION[2] = {60, 590}, MOVE[2] = {700, -400};
// From the partner's first slot: the player's first slot, the Submit and the Accept buttons.
// The buttons' row is the window's lowest, Cancel (and the invitation's Decline) at its left.
const float PLAYER_DY = 114, BUTTONS_DY = 179, CANCEL_DX = 22, SUBMIT_DX = 128, ACCEPT_DX = 233;
const float STEP = 41;  // slots in a row

using QmTrade = QmProgramTest;

}  // namespace

TEST_F(QmTrade, OffersAreRevisedAndTheTradeCompletes) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_player->Key('I');
    ASSERT_TRUE(m_run.WaitLog("Inventory: opened, bag 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/trade-1-inventory-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, SWORD).count > ICON_PIXELS;
    }).width) << m_run.Log();
    m_player->Drag(CAPTION[0], CAPTION[1], CAPTION[0] + MOVE[0], CAPTION[1] + MOVE[1]);
    const WindowShot moved = Wait("build/trade-1-moved-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, SWORD, TRADE_RIGHT, HUD_LEFT).count > ICON_PIXELS && !QmFindColour(s, SWORD, 0, TRADE_RIGHT).count;
    });
    ASSERT_TRUE(moved.width) << m_run.Log();
    const QmSpot sword = QmFindColour(moved, SWORD, TRADE_RIGHT, HUD_LEFT);

    // The partner opens the trade with its offer: three wool.
    m_servers->TradeWorld();
    ASSERT_TRUE(m_run.WaitLog("Trade: opened with player 9", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Wait("build/trade-2-open-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, WOOL, 0, TRADE_RIGHT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    const QmSpot wool = QmFindColour(open, WOOL, 0, TRADE_RIGHT);

    // The sword into the player's cart: offered alone, the cart keeps it.
    m_player->Drag(sword.x, sword.y, wool.x, wool.y + PLAYER_DY);
    ASSERT_TRUE(WaitStep("world: trade offer item 28673 x1")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: request 4 done", QM_STEP_MS)) << m_run.Log();
    const WindowShot offered = Wait("build/trade-3-offered-failed.png", [&](const WindowShot& s) {
        const QmSpot now = QmFindColour(s, SWORD, 0, TRADE_RIGHT);
        return now.count > ICON_PIXELS && std::abs(now.x - wool.x) < 3 && std::abs(now.y - (wool.y + PLAYER_DY)) < 3;
    });
    ASSERT_TRUE(offered.width) << m_run.Log();
    QmSave(offered, "qm/main/tests/trade/trade-1-offer.png", true);

    // Submitted, then accepted: the partner thinks again and offers timber as well.
    m_player->Click(wool.x + SUBMIT_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: trade offer gold 0")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: request 6 done, state 2", QM_STEP_MS)) << m_run.Log();
    m_player->Click(wool.x + ACCEPT_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: trade revised")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: the partner's offer shown, 2 items, 500 gold", QM_STEP_MS)) << m_run.Log();
    const WindowShot revised = Wait("build/trade-4-revised-failed.png", [&](const WindowShot& s) {
        const QmSpot timber = QmFindColour(s, TIMBER, 0, TRADE_RIGHT);
        return timber.count > ICON_PIXELS && std::abs(timber.x - (wool.x + STEP)) < 3 && std::abs(timber.y - wool.y) < 3;
    });
    ASSERT_TRUE(revised.width) << m_run.Log();
    QmSave(revised, "qm/main/tests/trade/trade-2-revised.png", true);

    // The second acceptance: executed and completed, the window goes.
    m_player->Click(wool.x + ACCEPT_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: trade completed")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: completed", QM_STEP_MS)) << m_run.Log();

    // The next invitation, acknowledged at once, is declined: a cancel the server confirms.
    ASSERT_TRUE(m_run.WaitLog("Trade: opened with player 9, invited", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: trade acknowledged 9")) << m_run.Log();
    const WindowShot invited = Wait("build/trade-5-invited-failed.png", [&](const WindowShot& s) {
        return !QmFindColour(s, TIMBER, 0, TRADE_RIGHT).count && !QmFindColour(s, WOOL, 0, TRADE_RIGHT).count;
    });
    ASSERT_TRUE(invited.width) << m_run.Log();
    QmSave(invited, "qm/main/tests/trade/trade-3-invited.png", true);
    m_player->Click(wool.x + CANCEL_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: trade cancel")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: cancelled", QM_STEP_MS)) << m_run.Log();
}
