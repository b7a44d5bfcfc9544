// Unlock types and the account features that count them.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/uidistrict.h"
#include "qm/ui/uiint.h"

namespace {

struct UnlockType {
    unsigned named;   // the feature whose name the type takes
    unsigned second;  // a second feature counted with it, or 0
};
const UnlockType TYPES[UI_UNLOCK_TYPES] = {{5, 0}, {36, 0}, {4, 0}, {2, 44}, {3, 45}};

const UnlockType& TypeOf(unsigned unlockType) {
    ASSERT_TEXT(unlockType < UI_UNLOCK_TYPES, "No valid case for switch variable '\"\"'");
    return TYPES[unlockType];
}

}  // namespace

unsigned UiUnlockTypeGetNameId(unsigned unlockType) {
    return UI_HOOK_OR(UI_TEXT_NONE, accountFeatureText, TypeOf(unlockType).named);
}

unsigned UiAccountFeatureGetCount(unsigned unlockType) {
    const UnlockType& type = TypeOf(unlockType);
    unsigned count = UI_HOOK_OR(0u, accountFeatureAvailable, type.named);
    if (type.second)
        count += UI_HOOK_OR(0u, accountFeatureAvailable, type.second);
    return count;
}

unsigned UiUnlockTypeFromAccountFeature(unsigned feature) {
    for (unsigned type = 0; type < UI_UNLOCK_TYPES; ++type) {
        if (TYPES[type].named == feature || (TYPES[type].second && TYPES[type].second == feature))
            return type;
    }
    return UI_UNLOCK_TYPES;
}
