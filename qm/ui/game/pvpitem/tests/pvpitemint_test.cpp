// The upgrades' locks from the account's unlock bits, and the bits as the
// account client takes them.
#include <gtest/gtest.h>

#include "engine/frame/frame.h"
#include "qm/account/cli/accountcli.h"
#include "qm/const/constitempvp.h"
#include "qm/ui/game/pvpitem/pvpitemint.h"

namespace {

class PvpItemUnlock : public testing::Test {
protected:
    void SetUp() override { FrameCoreStart(800, 600); }
    void TearDown() override {
        AccountCliPvpUnlocksClear();
        FrameCoreStop();
    }
};

}  // namespace

TEST_F(PvpItemUnlock, BitsOfTheRecordUnlockAndTheRestStayLocked) {
    EXPECT_FALSE(AccountCliUnlocksArrived());
    EXPECT_TRUE(PvpItemUnlockIsLocked(0));
    EXPECT_TRUE(PvpItemUnlockIsLocked(389));

    const uint32_t words[] = {0x80000002, 0x1};  // unlocks 1, 31 and 32
    ASSERT_TRUE(AccountCliSetPvpUnlocks(2, words));
    EXPECT_TRUE(AccountCliUnlocksArrived());
    EXPECT_TRUE(PvpItemUnlockIsLocked(0));
    EXPECT_FALSE(PvpItemUnlockIsLocked(1));
    EXPECT_FALSE(PvpItemUnlockIsLocked(31));
    EXPECT_FALSE(PvpItemUnlockIsLocked(32));
    EXPECT_TRUE(PvpItemUnlockIsLocked(33));
    EXPECT_TRUE(PvpItemUnlockIsLocked(64));  // past the words told
    EXPECT_DEATH(PvpItemUnlockIsLocked(ITEM_PVP_UNLOCK_COUNT), "unlockIndex < ITEM_PVP_UNLOCK_COUNT");

    uint32_t full[ACCOUNT_PVP_UNLOCK_WORDS + 1];
    for (uint32_t& w : full)
        w = 0xffffffff;
    EXPECT_FALSE(AccountCliSetPvpUnlocks(ACCOUNT_PVP_UNLOCK_WORDS + 1, full));  // refused: the old bits stay
    EXPECT_TRUE(PvpItemUnlockIsLocked(0));
    ASSERT_TRUE(AccountCliSetPvpUnlocks(ACCOUNT_PVP_UNLOCK_WORDS, full));
    EXPECT_FALSE(PvpItemUnlockIsLocked(389));
    ASSERT_TRUE(AccountCliSetPvpUnlocks(0, nullptr));  // told again: all locked
    EXPECT_TRUE(PvpItemUnlockIsLocked(1));
    EXPECT_TRUE(AccountCliUnlocksArrived());
}
