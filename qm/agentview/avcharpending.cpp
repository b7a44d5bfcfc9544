// The character view's places for the parts still to come, each doing what
// that part does when it holds nothing: the view's attached sounds. The item
// modifiers are answered likewise.
#include "qm/agentview/avcharpending.h"

#include "qm/agentview/avchar.h"

uint32_t AvCharItemMod(uint32_t, unsigned) {
    return 0;
}

void AvChar::PlayPickUp() {
    PlayRow(AV_ROW_PICK_UP);
}

void AvChar::UpdateAttachedSounds() {}
