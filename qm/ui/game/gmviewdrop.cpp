// Drags over the world and drops on it.
#include "qm/ui/game/gmviewinputint.h"

bool GmViewDragMessage(FrameId, unsigned, void*) {
    return false;
}
