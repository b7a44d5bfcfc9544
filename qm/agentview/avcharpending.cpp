// The character view's places for the parts still to come, each doing what
// that part does when it holds nothing: the ranked sequences' ghosts,
// projectiles, the map's water, the view's attached sounds, the combat
// music, its shadow and the visited places. The item modifiers are answered
// likewise.
#include "qm/agentview/avcharpending.h"

#include "qm/agentview/avchar.h"

uint32_t AvCharItemMod(uint32_t, unsigned) {
    return 0;
}

void AvChar::PlayRankedEffect(const IAgentView::ActionChar*) {}

void AvChar::PlayPickUp() {
    PlayRow(AV_ROW_PICK_UP);
}

void AvChar::LaunchProjectile(const IAgentView::ActionChar*) {}
void AvChar::QueueInterruptGhost() {}
void AvChar::TellCombatMusic(AgentId) {}
void AvChar::UpdateWater() {}
void AvChar::UpdateAttachedSounds() {}

bool AvChar::UpdateShadow(float, float) {
    return false;
}

void AvChar::FadeShadow(float) {}
void AvChar::ReleaseShadow() {}
void AvChar::MarkVisited() {}
