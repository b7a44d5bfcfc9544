// The character view's places for the parts still to come, each doing what
// that part does when it holds nothing: the view's attached sounds.
#include "qm/agentview/avchar.h"

void AvChar::PlayPickUp() {
    PlayRow(AV_ROW_PICK_UP);
}

void AvChar::UpdateAttachedSounds() {}
