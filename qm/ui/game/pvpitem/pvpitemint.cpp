/*
 * Tests one bit of the account's unlock words, which hold 32 unlocks each.
 */
#include "qm/ui/game/pvpitem/pvpitemint.h"

#include "base/os/win32/core/ederror.h"
#include "qm/account/cli/accountcli.h"
#include "qm/const/constitempvp.h"

bool PvpItemUnlockIsLocked(unsigned unlockIndex) {
    ASSERT_TEXT(unlockIndex < ITEM_PVP_UNLOCK_COUNT, "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
    unsigned count = 0;
    const uint32_t* words = AccountCliGetPvpUnlocks(&count);
    // Index 70 is bit 6 of word 2; the count test comes first so a short record is never read
    // past.
    return unlockIndex / 32 >= count || !(words[unlockIndex / 32] & (1u << (unlockIndex % 32)));
}
