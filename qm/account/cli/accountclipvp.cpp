// The account's PvP upgrade unlock bits.
#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/account/cli/accountcliint.h"

// Keeps the account's PvP unlock words: a set replaces the whole record, zeroes the words past the
// given count and broadcasts the arrival. Too many words, or none given for a nonzero count, leave
// the old record as it was. The arrived flag tells an empty record from none at all.
bool AccountCliSetPvpUnlocks(unsigned count, const uint32_t words[]) {
    if (count > ACCOUNT_PVP_UNLOCK_WORDS || (count && !words)) {
        LogPrintf(LOG_ERROR, "Account: PvP unlocks of %u words refused", count);
        return false;
    }
    AccountCliContext* context = IAccountCliContext();
    memset(context->pvpUnlocks, 0, sizeof context->pvpUnlocks);
    if (count)
        memcpy(context->pvpUnlocks, words, count * sizeof(uint32_t));
    context->pvpUnlockCount = count;
    // Set before the broadcast, so listeners already see the new state.
    context->unlocksArrived = true;
    FrameBroadcast(UI_MSG_ACCOUNT_UNLOCKS_ARRIVED, nullptr, 0);
    return true;
}

const uint32_t* AccountCliGetPvpUnlocks(unsigned* count) {
    const AccountCliContext* context = IAccountCliContext();
    *count = context->pvpUnlockCount;
    return context->pvpUnlocks;
}

bool AccountCliUnlocksArrived() {
    return IAccountCliContext()->unlocksArrived;
}

void AccountCliPvpUnlocksClear() {
    AccountCliContext* context = IAccountCliContext();
    memset(context->pvpUnlocks, 0, sizeof context->pvpUnlocks);
    context->pvpUnlockCount = 0;
    context->unlocksArrived = false;
}
