// The character view's places for the parts still to come, each doing what
// that part does when it holds nothing: the ranked sequences' ghosts,
// projectiles, the attachments and the ghosts they queue (none are made), the
// dancer (not kept), dropped items, the map's water, the view's attached
// sounds, the combat music, its shadow and the visited places. The item
// modifiers are answered likewise.
#include "qm/agentview/avcharpending.h"

#include "qm/agentview/avchar.h"
#include "qm/agentview/avghost.h"

uint32_t AvCharItemMod(uint32_t, unsigned) {
    return 0;
}

void AvCharStartItemDrop(AgentId) {}

void AvChar::PlayRankedEffect(const IAgentView::ActionChar*) {}

void AvChar::PlayPickUp() {
    PlayRow(AV_ROW_PICK_UP);
}

void AvChar::FinishPickUp() {}
void AvChar::LaunchProjectile(const IAgentView::ActionChar*) {}
void AvChar::QueueInterruptGhost() {}
void AvChar::RemoveLinks(uint32_t, bool) {}
void AvChar::RemoveLink(uint32_t, uint32_t) {}
void AvChar::RemoveClosingLinks(uint32_t, uint32_t) {}
void AvChar::LinkEffectFile(unsigned, unsigned, uint32_t, float, uint32_t) {}
void AvChar::QueueGhost(unsigned, uint32_t, float, uint32_t, uint32_t) {}
void AvChar::ShowEffectFile(unsigned, AgentId) {}
void AvChar::ShowImpact(AgentId, unsigned) {}

// No marker model shows, but the character passes the filters of the marked.
void AvChar::ShowNpcMarker(uint32_t) {
    m_viewFlags |= AV_CHAR_MARKER;
}

void AvChar::HideNpcMarker() {
    m_viewFlags &= ~AV_CHAR_MARKER;
}

// No dancer table holds it: the dance goes on without its dancer.
void AvChar::KeepDancer(AvGhost* ghost) {
    AvGhostRelease(ghost);
}

void AvChar::StartStreak(unsigned, float) {}
void AvChar::PreloadSkillEffects(uint32_t) {}

// Every slot sounds of the default armour.
uint32_t AvChar::GetSlotSoundFlags(unsigned) {
    return 0x8;
}

void AvChar::TellCombatMusic(AgentId) {}
void AvChar::Footstep(unsigned) {}
void AvChar::DropGhosts() {}
void AvChar::UpdateWater() {}
void AvChar::UpdateAttachedSounds() {}
void AvChar::UpdateLipSync() {}
void AvChar::ReleaseSounds() {}

bool AvChar::UpdateShadow(float, float) {
    return false;
}

void AvChar::FadeShadow(float) {}
void AvChar::ReleaseShadow() {}
void AvChar::MarkVisited() {}
