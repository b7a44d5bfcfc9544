// The PvP item creation window in a frame tree: empty for a character that
// is not a PvP character; for a PvP character its roster, pages and buttons.
#include <gtest/gtest.h>

#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/pvpitem/pvpitem.h"

namespace {

const uint32_t PLAYER = 7;

class PvpItemCreate : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        MissionCliSetPlayerId(PLAYER);
        m_root = FrameCreate(0, 0, 1, FrameDefProc, 0, nullptr);
    }
    void TearDown() override {
        FrameCoreStop();
        CharCliPlayerClearAll();
        MissionCliSetPlayerId(0);
    }
    FrameId Open() {
        const FrameId window = FrameCreate(m_root, 0, 2, GmPvpItemCreateProc, 0, nullptr);
        FrameSetRect(window, {0, 0}, {600, 520});
        FrameLayoutPass();
        return window;
    }
    FrameId m_root = 0;
};

}  // namespace

TEST_F(PvpItemCreate, OnlyAPvpCharacterGetsTheWindowsChildren) {
    const FrameId plain = Open();
    EXPECT_FALSE(FrameGetChild(plain, PVP_CREATE_CHILD_PAGES));
    FrameDestroy(plain);

    EXPECT_FALSE(CharCliPlayerSetFlags(0, CHAR_PLAYER_FLAG_PVP));
    ASSERT_TRUE(CharCliPlayerSetFlags(PLAYER, CHAR_PLAYER_FLAG_PVP));
    EXPECT_TRUE(CharCliControlledIsPvp());
    const FrameId window = Open();
    for (unsigned code : {PVP_CREATE_CHILD_ROSTER, PVP_CREATE_CHILD_PAGES, PVP_CREATE_CHILD_CREATE, PVP_CREATE_CHILD_EQUIP,
                          PVP_CREATE_CHILD_INVENTORY_NOTE})
        EXPECT_TRUE(FrameGetChild(window, code)) << code;
    // Without the unlocks and a record, nothing can be made yet.
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, PVP_CREATE_CHILD_CREATE)));
}
