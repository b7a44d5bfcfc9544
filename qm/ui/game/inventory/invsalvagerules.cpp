// The salvage window's rules: its prompt, the option text's share and what
// its Salvage button does. After materials are salvaged from a stack the
// window waits disabled until the stack changes, and is enabled again then.
#include <cmath>

#include "qm/ui/game/inventory/inventory.h"

unsigned InvSalvagePrompt(bool stack, bool anyOption) {
    return stack ? 50580 : anyOption ? 38527 : 51162;
}

unsigned InvSalvageOptionPercent(bool toolKind6, unsigned rank45, unsigned rank46) {
    if (toolKind6)
        return 0;
    const double share = (0.5 - 0.03 * ((double)rank45 + (double)rank46)) * 100;
    return share > 0 ? (unsigned)std::floor(share + 1e-9) : 0;
}

InvSalvageAction InvSalvagePress(InvSalvageState* state) {
    if (!state->enabled)
        return INV_SALVAGE_NOTHING;
    state->enabled = false;
    if (state->selected != INV_SALVAGE_MATERIALS)
        return INV_SALVAGE_CHOOSE_AND_CLOSE;
    if (state->anyOption)
        return INV_SALVAGE_CONFIRM;
    return state->stack ? INV_SALVAGE_MATERIALS_AND_WAIT : INV_SALVAGE_MATERIALS_AND_CLOSE;
}

InvSalvageAction InvSalvageConfirmed(InvSalvageState* state, bool yes) {
    if (yes)
        return INV_SALVAGE_MATERIALS_AND_CLOSE;
    state->enabled = true;
    return INV_SALVAGE_NOTHING;
}

void InvSalvageStackChanged(InvSalvageState* state) {
    state->enabled = true;
}
