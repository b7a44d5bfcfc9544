// The account's skill unlock bits.
#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/account/cli/accountcliint.h"

// Keeps the account's skill unlock words, replaced as a whole by each accepted set. Until a record
// arrives the getter gives null, which the query takes as locked; an empty record gives zeroed
// words instead.
bool AccountCliSetSkillUnlocks(unsigned count, const uint32_t words[]) {
    if (count > ACCOUNT_SKILL_UNLOCK_WORDS || (count && !words)) {
        LogPrintf(LOG_ERROR, "Account: skill unlocks of %u words refused", count);
        return false;
    }
    AccountCliContext* context = IAccountCliContext();
    memset(context->skillUnlocks, 0, sizeof context->skillUnlocks);
    // With a count of 0 the words may be null, so nothing is copied.
    if (count)
        memcpy(context->skillUnlocks, words, count * sizeof(uint32_t));
    context->skillUnlocksArrived = true;
    FrameBroadcast(UI_MSG_ACCOUNT_SKILL_UNLOCKS, nullptr, 0);
    return true;
}

const uint32_t* AccountCliGetSkillUnlocks() {
    const AccountCliContext* context = IAccountCliContext();
    return context->skillUnlocksArrived ? context->skillUnlocks : nullptr;
}

bool AccountCliIsSkillUnlocked(unsigned skill) {
    const uint32_t* bits = AccountCliGetSkillUnlocks();
    // The remainder is taken before the shift: skill 33 tests bit 1 of word 1.
    return bits && skill < ACCOUNT_SKILL_UNLOCK_WORDS * 32 && (bits[skill / 32] >> skill % 32 & 1);
}

void AccountCliSkillUnlocksClear() {
    AccountCliContext* context = IAccountCliContext();
    memset(context->skillUnlocks, 0, sizeof context->skillUnlocks);
    context->skillUnlocksArrived = false;
}
