// The crafter in the program against the stand-ins: three stacks of wool
// (3, 5 and 7) come into the backpack, the standing figure offers to craft
// a helm (two units of three wool, 50 gold) and a hauberk without a
// formula, then offers to craft again in the same conversation. The page
// lists the helm alone, the second offer is refused; the helm is chosen and
// crafted, the client giving the stacks of 3 and 5 (the smallest that reach
// 6) and the gold, the stand-in noting them and reporting it done. The
// picture is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The helm's icon colour (tools/contentgen/itemart.py); the weapon bar at
// the lower right shows the player's own helm.
const uint32_t HELM = 0xDCAA3C;
const unsigned ICON_PIXELS = 500, HUD_LEFT = 1000;
// From the helm row's icon: the Craft button.
const float CRAFT_DX = 28, CRAFT_DY = 125;
// The collector's trophy colour and its Exchange button.
const uint32_t DYE = 0xC828A0;
const float COLLECT_BUTTON[2] = {213, 995};

// Under the helm's row: the chosen item's name and cost, hidden until one is chosen.
const int DETAIL_X0 = -20, DETAIL_X1 = 100, DETAIL_Y0 = 30, DETAIL_Y1 = 64;
const unsigned TEXT_PIXELS = 40;

// The light pixels of the detail's text.
unsigned DetailText(const WindowShot& s, const QmSpot& helm) {
    unsigned n = 0;
    for (int y = (int)helm.y + DETAIL_Y0; y < (int)helm.y + DETAIL_Y1; ++y)
        for (int x = (int)helm.x + DETAIL_X0; x < (int)helm.x + DETAIL_X1; ++x) {
            const uint32_t p = s.Pixel((unsigned)x, (unsigned)y);
            n += (p >> 16 & 0xFF) > 140 && (p >> 8 & 0xFF) > 140 && (p & 0xFF) > 140;
        }
    return n;
}

using QmCrafter = QmProgramTest;

}  // namespace

TEST_F(QmCrafter, AnItemIsCraftedFromTheSmallestStacks) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->CrafterWorld();
    ASSERT_TRUE(WaitStep("world: crafter offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: crafter's item 30225 left out: no formula", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: crafter page with 1 items", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: a second craft offer in the conversation refused", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Wait("build/crafter-1-open-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, HELM, 0, HUD_LEFT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    const QmSpot helm = QmFindColour(open, HELM, 0, HUD_LEFT);
    EXPECT_EQ(DetailText(open, helm), 0u);
    m_player->Click(helm.x, helm.y);
    ASSERT_TRUE(m_run.WaitLog("Vendor: crafter's item 30224 chosen", QM_STEP_MS)) << m_run.Log();
    const WindowShot chosen = Wait("build/crafter-2-chosen-failed.png",
                                   [&](const WindowShot& s) { return DetailText(s, helm) > TEXT_PIXELS; });
    ASSERT_TRUE(chosen.width) << m_run.Log();
    m_player->Click(helm.x + CRAFT_DX, helm.y + CRAFT_DY);
    ASSERT_TRUE(m_run.WaitLog("Vendor: craft item 30224 x1 from 2 stacks for 50", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: crafter craft 30224 from 30226 30227 for 50")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: transaction 3 done", QM_STEP_MS)) << m_run.Log();
    QmSave(QmCapture(m_window), "qm/main/tests/crafter/crafter-1-crafted.png", true);
}

TEST_F(QmCrafter, TrophiesAreExchangedForAReward) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->CollectorWorld();
    ASSERT_TRUE(WaitStep("world: collector offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: collector page with 2 rewards for 5 of item 30256", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Wait("build/crafter-3-collector-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, HELM, 0, HUD_LEFT).count > ICON_PIXELS && QmFindColour(s, DYE, 0, HUD_LEFT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    // The trophy above the rewards.
    const QmSpot helm = QmFindColour(open, HELM, 0, HUD_LEFT), trophy = QmFindColour(open, DYE, 0, HUD_LEFT);
    EXPECT_LT(trophy.y, helm.y);
    m_player->Click(helm.x, helm.y);
    m_player->Click(COLLECT_BUTTON[0], COLLECT_BUTTON[1]);
    // The smallest stacks first, the stacks of 1 and 4 whole (so without quantities); the 7 is left.
    ASSERT_TRUE(m_run.WaitLog("Vendor: collect item 30260 for 2 stacks", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: collector collect 30260 from 30258 30257")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: transaction 2 done", QM_STEP_MS)) << m_run.Log();
    QmSave(QmCapture(m_window), "qm/main/tests/crafter/crafter-2-collected.png", true);
}
