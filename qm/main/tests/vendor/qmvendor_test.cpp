// A merchant in the program against the stand-ins: the standing figure
// offers its stock, the vendor window opens with the buy page (a helm of
// value 7 at 14 gold, timber at 6); the helm is chosen and bought, the
// stand-in notes the price the client computed and reports the purchase
// done. The picture is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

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
// From the first row's icon: the Buy button.
const float BUY_DX = 27, BUY_DY = 124;

using QmVendor = QmProgramTest;

}  // namespace

TEST_F(QmVendor, TheMerchantsStockIsBoughtAtItsPrice) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->MerchantWorld();
    ASSERT_TRUE(WaitStep("world: merchant offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: buy page with 2 items", QM_STEP_MS)) << m_run.Log();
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
}
