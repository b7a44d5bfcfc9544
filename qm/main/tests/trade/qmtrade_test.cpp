// A trade with another player in the program against the stand-ins: the
// stand-in's partner comes to stand left of the player; selected, it brings
// the trade button, whose click asks it to trade, and the partner opens the
// trade with an offer of wool. The sword is dragged from the inventory into
// the player's cart, out again to the world (taken back from the offer) and
// in once more; the offer goes with typed gold, is taken back with Change
// Offer and submitted again, then accepted; the partner takes its offer back
// and submits a richer one (timber added, which cannot be traded again), so
// the second acceptance is asked first and confirmed; the trade completes.
// The partner's next invitation is declined. The pictures are kept beside
// this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The icons' colours (tools/contentgen/itemart.py).
const uint32_t SWORD = 0xC8C8DC, WOOL = 0x5AC85A, TIMBER = 0x966E46;
const unsigned ICON_PIXELS = 500;
// The trade window opens at the view's lower left; the inventory is moved out of its way.
const unsigned TRADE_RIGHT = 420;
// The carts' first slots end here (the gold edit's silver coin lies farther right).
const unsigned CART_FIRST_RIGHT = 120;
// The weapon bar at the lower right shows the sword as well.
const unsigned HUD_LEFT = 1000;
const float CAPTION[2] = {120, 538}, MOVE[2] = {700, -400};
// From the partner's first slot: the player's first slot, the gold edit, the
// Submit and the Accept buttons. The buttons' row is the window's lowest,
// Cancel (and the invitation's Decline) at its left.
const float PLAYER_DY = 114, BUTTONS_DY = 179, CANCEL_DX = 22, SUBMIT_DX = 128, ACCEPT_DX = 233;
const float GOLD_DX = 194, GOLD_DY = 65;
const float STEP = 41;  // slots in a row
// The partner comes to stand left of the player, where the world is still.
const unsigned LEFT[4] = {0, 320, 600, 900};
// The trade button, under the target frame at the top of the view in the middle.
const float TRADE_BUTTON[2] = {640, 269};
// A point of the world away from the windows: the drag out of the cart ends there.
const float WORLD_POINT[2] = {560, 380};

bool Changed(uint32_t a, uint32_t b) {
    for (unsigned shift : {0u, 8u, 16u}) {
        const int d = (int)(a >> shift & 255) - (int)(b >> shift & 255);
        if (d < -40 || d > 40)
            return true;
    }
    return false;
}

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

    // The partner comes; selected, it brings the trade button, whose click asks it to trade.
    m_servers->TradeWorld();
    ASSERT_TRUE(WaitStep("world: trade partner arrived")) << m_run.Log();
    QmBox partner;
    const WindowShot arrived = Wait("build/trade-1-arrived-failed.png", [&](const WindowShot& s) {
        partner = BoxOf(LEFT, [&](unsigned x, unsigned y) { return Changed(moved.Pixel(x, y), s.Pixel(x, y)) && Tunic(s.Pixel(x, y)); });
        return partner.count > 150;
    });
    ASSERT_TRUE(arrived.width) << m_run.Log();
    m_player->Click(partner.MidX(), partner.MidY());
    ASSERT_TRUE(m_run.WaitLog("GmView: the trade button for agent 40", QM_STEP_MS)) << m_run.Log();
    m_player->Click(TRADE_BUTTON[0], TRADE_BUTTON[1]);
    ASSERT_TRUE(WaitStep("world: trade request 40")) << m_run.Log();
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
        const QmSpot now = QmFindColour(s, SWORD, 0, CART_FIRST_RIGHT);
        return now.count > ICON_PIXELS && std::abs(now.x - wool.x) < 3 && std::abs(now.y - (wool.y + PLAYER_DY)) < 3;
    });
    ASSERT_TRUE(offered.width) << m_run.Log();
    QmSave(offered, "qm/main/tests/trade/trade-1-offer.png", true);

    // Dragged out to the world, the sword leaves the offer; dragged in again, it is offered again.
    m_player->Drag(wool.x, wool.y + PLAYER_DY, WORLD_POINT[0], WORLD_POINT[1]);
    ASSERT_TRUE(WaitStep("world: trade remove item 28673")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: request 5 done", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/trade-2-taken-out-failed.png", [&](const WindowShot& s) {
        return QmFindColour(s, SWORD, 0, CART_FIRST_RIGHT).count < ICON_PIXELS;
    }).width) << m_run.Log();
    m_player->Drag(sword.x, sword.y, wool.x, wool.y + PLAYER_DY);
    ASSERT_TRUE(m_run.WaitLog("Trade: request 4 done", QM_STEP_MS)) << m_run.Log();

    // 25 gold typed, submitted; taken back with Change Offer and submitted again.
    m_player->Click(wool.x + GOLD_DX, wool.y + GOLD_DY);
    m_player->Key(VK_END);
    m_player->Key(VK_BACK);
    m_player->Type(L"25");
    ASSERT_TRUE(m_run.WaitLog("Trade: gold edit 25", QM_STEP_MS)) << m_run.Log();
    m_player->Click(wool.x + SUBMIT_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: trade offer gold 25")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: request 6 done, state 2", QM_STEP_MS)) << m_run.Log();
    m_player->Click(wool.x + SUBMIT_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: trade remove gold")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: request 7 done, state 1", QM_STEP_MS)) << m_run.Log();
    m_player->Click(wool.x + SUBMIT_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(m_run.WaitLog("Trade: request 6 done, state 2", QM_STEP_MS)) << m_run.Log();

    // Accepted: the partner thinks again and offers timber as well.
    m_player->Click(wool.x + ACCEPT_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: trade revised")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: the partner's offer shown, 2 items, 500 gold", QM_STEP_MS)) << m_run.Log();
    const WindowShot revised = Wait("build/trade-4-revised-failed.png", [&](const WindowShot& s) {
        const QmSpot timber = QmFindColour(s, TIMBER, 0, TRADE_RIGHT);
        return timber.count > ICON_PIXELS && std::abs(timber.x - (wool.x + STEP)) < 3 && std::abs(timber.y - wool.y) < 3;
    });
    ASSERT_TRUE(revised.width) << m_run.Log();
    QmSave(revised, "qm/main/tests/trade/trade-2-revised.png", true);

    // The second acceptance takes timber that cannot be traded again: asked first,
    // confirmed with Enter, then executed and completed; the window goes.
    m_player->Click(wool.x + ACCEPT_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(m_run.WaitLog("Trade: asking to accept 1 items not tradable again", QM_STEP_MS)) << m_run.Log();
    const WindowShot asking = Wait("build/trade-4-confirm-failed.png", [&](const WindowShot& s) {
        unsigned changed = 0;
        for (unsigned y = 0; y < s.height; y += 4)
            for (unsigned x = TRADE_RIGHT; x < HUD_LEFT; x += 4)
                changed += Changed(s.Pixel(x, y), revised.Pixel(x, y));
        return changed > 300;
    });
    ASSERT_TRUE(asking.width) << m_run.Log();
    QmSave(asking, "qm/main/tests/trade/trade-3-confirm.png", true);
    const std::vector<std::string> steps = m_servers->Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "world: trade accept"), 1) << "nothing is sent before the player confirms";
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: trade completed")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: completed", QM_STEP_MS)) << m_run.Log();

    // The next invitation, acknowledged at once, is declined: a cancel the server confirms.
    ASSERT_TRUE(m_run.WaitLog("Trade: opened with player 9, invited", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: trade acknowledged 9")) << m_run.Log();
    const WindowShot invited = Wait("build/trade-5-invited-failed.png", [&](const WindowShot& s) {
        return !QmFindColour(s, TIMBER, 0, TRADE_RIGHT).count && !QmFindColour(s, WOOL, 0, TRADE_RIGHT).count;
    });
    ASSERT_TRUE(invited.width) << m_run.Log();
    QmSave(invited, "qm/main/tests/trade/trade-4-invited.png", true);
    m_player->Click(wool.x + CANCEL_DX, wool.y + BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: trade cancel")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Trade: cancelled", QM_STEP_MS)) << m_run.Log();
}
