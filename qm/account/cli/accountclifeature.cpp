// The account's feature counts and their spent uses.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/account/cli/accountcliint.h"

// Keeps a count and the spent uses of each feature in a table in the account context, which all
// the functions here share. Setting a value checks both indexes first, then stores and broadcasts
// it only if it differs; the uses left are worked out from the pair at each call.
bool AccountCliFeatureSet(unsigned feature, unsigned slot, uint32_t value) {
    if (feature >= ACCOUNT_FEATURES || slot >= ACCOUNT_FEATURE_SLOTS) {
        LogPrintf(LOG_ERROR, "Account: feature %u slot %u refused", feature, slot);
        return false;
    }
    uint32_t& stored = IAccountCliContext()->features[feature][slot];
    if (stored == value)
        return true;
    // Stored before the broadcast, so a listener that queries the feature gets the new value.
    stored = value;
    uint32_t words[3] = {feature, slot, value};
    FrameBroadcast(UI_MSG_ACCOUNT_FEATURE, words, sizeof(words));
    return true;
}

uint32_t AccountCliGetFeatureCount(unsigned feature) {
    return feature < ACCOUNT_FEATURES ? IAccountCliContext()->features[feature][ACCOUNT_FEATURE_SLOT_COUNT] : 0;
}

uint32_t AccountCliGetFeatureAvailable(unsigned feature) {
    if (feature >= ACCOUNT_FEATURES)
        return 0;
    const uint32_t* f = IAccountCliContext()->features[feature];
    // The values are unsigned, so the comparison must come first: count 3 and used 5 give 0, not a
    // huge wrapped number.
    return f[ACCOUNT_FEATURE_SLOT_COUNT] > f[ACCOUNT_FEATURE_SLOT_USED]
               ? f[ACCOUNT_FEATURE_SLOT_COUNT] - f[ACCOUNT_FEATURE_SLOT_USED]
               : 0;
}

void AccountCliFeatureClear() {
    for (auto& f : IAccountCliContext()->features)
        f[0] = f[1] = 0;
}
