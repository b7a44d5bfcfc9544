// A merchant in the program against the stand-ins: the standing figure
// offers its stock and to buy the player's items, the vendor window opens
// with the buy and sell pages (a helm of value 7 at 14 gold, timber at 6);
// the helm is chosen and bought, then three timber (the quantity control
// spun up twice), then the sword sold at its value 25 and nineteen of the
// twenty wool (the control offers the stack whole, spun down once), the
// stand-in noting the prices the client computed and reporting each done.
// Then the figure is a trader: a new conversation replaces the window with
// the trader's price list; a quote is asked and the wool bought at the
// quoted price; on its sell page the trader prices the player's wool alone,
// which is quoted and sold. The pictures are kept beside this test.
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
const uint32_t HELM = 0xDCAA3C, TIMBER = 0x966E46;
const unsigned ICON_PIXELS = 500;
// The weapon bar at the lower right shows the player's own helm.
const unsigned HUD_LEFT = 1000;
const uint32_t SWORD = 0xC8C8DC, WOOL = 0x5AC85A, DYE = 0xC828A0;
// From the first row's icon: the Buy (and Sell) button, the Sell page's tab.
const float BUY_DX = 28, BUY_DY = 278, SELL_TAB_DX = 32, SELL_TAB_DY = -58;
// From the first row's icon: the second row, the quantity control's up button.
const float ROW_DY = 50, UP_DX = 175, UP_DY = 223;
// From the first row's icon: the sell page's quantity control's down button.
const float SELL_DOWN_DX = 147, SELL_DOWN_DY = 249;
// From the trader's first row: the Request Quote and Buy buttons.
const float QUOTE_DX = 27, TRADER_BUY_DX = 134, TRADER_BUTTONS_DY = 224, TRADER_SELL_TAB_DX = 32, TRADER_SELL_TAB_DY = -58;

using QmVendor = QmProgramTest;

}  // namespace

TEST_F(QmVendor, TheMerchantsStockIsBoughtAtItsPrice) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->MerchantWorld();
    ASSERT_TRUE(WaitStep("world: merchant offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: buy page with 2 items", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: page 1 for service 11", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Wait("build/vendor-1-open-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, HELM, 0, HUD_LEFT).count > ICON_PIXELS && QmFindColour(s, TIMBER, 0, HUD_LEFT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    const QmSpot helm = QmFindColour(open, HELM, 0, HUD_LEFT);

    m_player->Click(helm.x, helm.y);
    m_player->Click(helm.x + BUY_DX, helm.y + BUY_DY);
    ASSERT_TRUE(m_run.WaitLog("Vendor: buy item 29697 x1 for 14", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: vendor buy 29697 x1 for 14")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: transaction 1 done", QM_STEP_MS)) << m_run.Log();
    QmSave(QmCapture(m_window), "qm/main/tests/vendor/vendor-1-buy.png", true);

    // Three timber: the gold buys ten, the quantity control goes up twice.
    m_player->Click(helm.x, helm.y + ROW_DY);
    ASSERT_TRUE(m_run.WaitLog("Vendor: quantity up to 10", QM_STEP_MS)) << m_run.Log();
    m_player->Click(helm.x + UP_DX, helm.y + UP_DY);
    ASSERT_TRUE(m_run.WaitLog("VnQuantity: 2", QM_STEP_MS)) << m_run.Log();
    m_player->Click(helm.x + UP_DX, helm.y + UP_DY);
    ASSERT_TRUE(m_run.WaitLog("VnQuantity: 3", QM_STEP_MS)) << m_run.Log();
    // The picture once the edit shows the new value.
    QmSave(Wait("build/vendor-1-quantity-failed.png", [](const WindowShot&) { return true; }),
           "qm/main/tests/vendor/vendor-1-quantity.png", true);
    m_player->Click(helm.x + BUY_DX, helm.y + BUY_DY);
    ASSERT_TRUE(WaitStep("world: vendor buy 29698 x3 for 18")) << m_run.Log();

    // The sell page: the player's sword first, sold whole at its value.
    m_player->Click(helm.x + SELL_TAB_DX, helm.y + SELL_TAB_DY);
    const WindowShot sell = Wait("build/vendor-2-sell-failed.png", [&](const WindowShot& s) {
        const QmSpot sword = QmFindColour(s, SWORD, 0, HUD_LEFT);
        return sword.count > ICON_PIXELS && std::abs(sword.x - helm.x) < 3 && std::abs(sword.y - helm.y) < 3;
    });
    ASSERT_TRUE(sell.width) << m_run.Log();
    m_player->Click(helm.x, helm.y);
    m_player->Click(helm.x + BUY_DX, helm.y + BUY_DY);
    ASSERT_TRUE(m_run.WaitLog("Vendor: sell item 28673 x1 for 25", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: vendor sell 28673 for 25")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: transaction 11 done", QM_STEP_MS)) << m_run.Log();

    // Of the stack of twenty wool, offered whole, one less is sold.
    const QmSpot ownWool = QmFindColour(sell, WOOL, 0, HUD_LEFT);
    ASSERT_GT(ownWool.count, ICON_PIXELS);
    m_player->Click(ownWool.x, ownWool.y);
    m_player->Click(helm.x + SELL_DOWN_DX, helm.y + SELL_DOWN_DY);
    ASSERT_TRUE(m_run.WaitLog("VnQuantity: 19", QM_STEP_MS)) << m_run.Log();
    m_player->Click(helm.x + BUY_DX, helm.y + BUY_DY);
    ASSERT_TRUE(m_run.WaitLog("Vendor: sell item 28675 x19 for 38", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: vendor sell 28675 for 38")) << m_run.Log();
    QmSave(QmCapture(m_window), "qm/main/tests/vendor/vendor-2-sell.png", true);

    // A trader: a new conversation replaces the window; its price list, a quote, the purchase at the quote.
    m_servers->TraderWorld();
    ASSERT_TRUE(m_run.WaitLog("Vendor: the trader's price list, 2 items", QM_STEP_MS)) << m_run.Log();
    const WindowShot trader = Wait("build/vendor-3-trader-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, WOOL, 0, HUD_LEFT).count > ICON_PIXELS && !QmFindColour(s, SWORD, 0, HUD_LEFT).count;
    });
    ASSERT_TRUE(trader.width) << m_run.Log();
    const QmSpot wool = QmFindColour(trader, WOOL, 0, HUD_LEFT);
    m_player->Click(wool.x, wool.y);
    m_player->Click(wool.x + QUOTE_DX, wool.y + TRADER_BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: vendor quote 29953")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: quote for item 29953: 125", QM_STEP_MS)) << m_run.Log();
    const unsigned bx = (unsigned)(wool.x + TRADER_BUY_DX), by = (unsigned)(wool.y + TRADER_BUTTONS_DY);
    const WindowShot quoted = Wait("build/vendor-4-quoted-failed.png", [&](const WindowShot& s) {
        return s.Pixel(bx, by) != trader.Pixel(bx, by);  // Buy lit
    });
    ASSERT_TRUE(quoted.width) << m_run.Log();
    QmSave(quoted, "qm/main/tests/vendor/vendor-3-quote.png", true);
    m_player->Click(wool.x + TRADER_BUY_DX, wool.y + TRADER_BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: vendor trader buy 29953 for 125")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: transaction 12 done", QM_STEP_MS)) << m_run.Log();

    // The trader's sell page: of the player's items it prices the wool alone; quoted, sold.
    ASSERT_TRUE(WaitStep("world: vendor price list 5")) << m_run.Log();
    m_player->Click(wool.x + TRADER_SELL_TAB_DX, wool.y + TRADER_SELL_TAB_DY);
    ASSERT_TRUE(m_run.WaitLog("Vendor: the trader's price list, 1 items", QM_STEP_MS)) << m_run.Log();
    const WindowShot sellPage = Wait("build/vendor-5-trader-sell-failed.png", [&](const WindowShot& s) {
        // The player's wool alone: the trader's dye row is gone.
        return QmFindColour(s, WOOL, 0, HUD_LEFT).count > ICON_PIXELS && !QmFindColour(s, DYE, 0, HUD_LEFT).count;
    });
    ASSERT_TRUE(sellPage.width) << m_run.Log();
    const QmSpot stack = QmFindColour(sellPage, WOOL, 0, HUD_LEFT);
    m_player->Click(stack.x, stack.y);
    m_player->Click(stack.x + QUOTE_DX, stack.y + TRADER_BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: vendor quote 28675")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: quote for item 28675: 75", QM_STEP_MS)) << m_run.Log();
    const unsigned sx = (unsigned)(stack.x + TRADER_BUY_DX), sy = (unsigned)(stack.y + TRADER_BUTTONS_DY);
    const WindowShot sellQuoted = Wait("build/vendor-6-sell-quoted-failed.png", [&](const WindowShot& s) {
        return s.Pixel(sx, sy) != sellPage.Pixel(sx, sy);  // Sell lit
    });
    ASSERT_TRUE(sellQuoted.width) << m_run.Log();
    QmSave(sellQuoted, "qm/main/tests/vendor/vendor-4-trader-sell.png", true);
    m_player->Click(stack.x + TRADER_BUY_DX, stack.y + TRADER_BUTTONS_DY);
    ASSERT_TRUE(WaitStep("world: vendor trader sell 28675 for 75")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: transaction 13 done", QM_STEP_MS)) << m_run.Log();
}
