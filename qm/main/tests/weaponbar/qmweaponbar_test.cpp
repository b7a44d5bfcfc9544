// The weapon set bar in the program against the stand-ins: the player enters
// the world with four weapon sets, the sword in the first (active), the helm
// and the dye in the third. A click on the third set's slot asks the server
// once (0x38) and its answer makes the set active; a click on the active set
// asks nothing; the server putting the stack into the second set shows it.
// The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The icons' colours (tools/contentgen/itemart.py).
const uint32_t SWORD = 0xC8C8DC, HELM = 0xDCAA3C, STACK = 0x5AC85A, DYE = 0xC828A0;
// The bar stands at the lower right, right of the skill bar.
const unsigned BAR_LEFT = 1000;
// Its slots: 40 across, each the next 30 to the right.
const float STEP = 30;
const unsigned ICON_PIXELS = 100;
const uint32_t SELECT = 0x38;

class QmWeaponBar : public QmProgramTest {
protected:
    size_t Requests() {
        const std::vector<uint32_t> ids = m_servers->GameMessages();
        return (size_t)std::count(ids.begin(), ids.end(), SELECT);
    }
};

}  // namespace

TEST_F(QmWeaponBar, AClickSelectsOnceAndTheServersChangesShow) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot first = Wait("build/weaponbar-1-sets-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, SWORD, BAR_LEFT).count > ICON_PIXELS && QmFindColour(s, HELM, BAR_LEFT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(first.width) << m_run.Log();
    QmSave(first, "qm/main/tests/weaponbar/weaponbar-1-sets.png", true);
    const QmSpot sword = QmFindColour(first, SWORD, BAR_LEFT), helm = QmFindColour(first, HELM, BAR_LEFT),
                 dye = QmFindColour(first, DYE, BAR_LEFT);
    // The third set's two items right of the sword, the helm left of the dye,
    // drawn smaller than the active set's sword.
    EXPECT_GT(helm.x, sword.x + STEP);
    EXPECT_GT(dye.x, helm.x);
    EXPECT_LT(helm.count, sword.count);

    // One click on the third set: one request, then it is the active one.
    m_player->Click(sword.x + 2 * STEP, sword.y);
    ASSERT_TRUE(WaitStep("world: weapon set 2")) << m_run.Log();
    const WindowShot second = Wait("build/weaponbar-2-selected-failed.png", [&](const WindowShot& s) {
        return QmFindColour(s, HELM, BAR_LEFT).count > helm.count + 20 &&
               QmFindColour(s, SWORD, BAR_LEFT).count + 20 < sword.count;
    });
    ASSERT_TRUE(second.width) << m_run.Log();
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(m_run.Log().find("WeaponBar: set 2 asked for"), m_run.Log().rfind("WeaponBar: set 2 asked for"));
    // The active set clicked again asks nothing (no bundle is carried).
    m_player->Click(sword.x + 2 * STEP, sword.y);

    // The server puts the stack into the second set.
    m_servers->WeaponSetWorld();
    const WindowShot changed = Wait("build/weaponbar-3-changed-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, STACK, BAR_LEFT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(changed.width) << m_run.Log();
    QmSave(changed, "qm/main/tests/weaponbar/weaponbar-2-changed.png", true);
    EXPECT_NEAR(QmFindColour(changed, STACK, BAR_LEFT).x, sword.x + STEP, 4);
    EXPECT_EQ(Requests(), 1u);
}
