// The module's start and end with the game view.
#include "qm/ui/game/agenttext/atint.h"

void AtInit() {
    AtAvoidInit();
    AtFloatInit();
    AtPartyInit();
}

void AtShutdown() {
    AtAvoidShutdown();
    AtFloatShutdown();
    AtPartyShutdown();
}
