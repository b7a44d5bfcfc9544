// The character view's places for the parts still to come, each doing what
// that part does when it holds nothing: the animation sets and the sequences
// of attacks, casts, emotes and scripts (the view plays rows without
// sequences), the effects and what binds them (nothing is queued), the
// attachments and ghosts (none are made), the map's water, the view's
// sounds and shadow (none). The item client's answers are the same.
#include "qm/agentview/avcharpending.h"

#include "qm/agentview/avchar.h"

bool AvCharItemKnown(uint32_t) {
    return false;
}

unsigned AvCharItemKind(uint32_t) {
    return AV_WEAPON_NONE;
}

uint32_t AvCharItemMod(uint32_t, unsigned) {
    return 0;
}

void AvChar::LookupAnimation(unsigned, uint32_t* seqId, int* seqIndex) {
    *seqId = SEQ_NONE;
    *seqIndex = -1;
}

void AvChar::AcquireAnimSets() {}
void AvChar::ReleaseAnimSets() {}
void AvChar::PlayAttack(IAgentView::ActionChar*) {}
void AvChar::PlaySkillAttack(IAgentView::ActionChar*) {}
void AvChar::PlayCast(IAgentView::ActionChar*) {}
void AvChar::PlayEmote(IAgentView::ActionChar*) {}
void AvChar::PlayClassGesture(IAgentView::ActionChar*) {}
void AvChar::PlayRankedEffect(const IAgentView::ActionChar*) {}

void AvChar::PlayPickUp() {
    PlayRow(AV_ROW_PICK_UP);
}

void AvChar::StartFidgetTimer() {}

void AvChar::StartStatusPose() {
    m_viewFlags |= AV_CHAR_STATUS_POSE;
}

void AvChar::OnAnimationTrigger(const IAgentView::CTrigger*) {}
void AvChar::PlayImpactAgain(AgentId) {}
void AvChar::StrikeImpact(const IAgentView::CTrigger*) {}
void AvChar::ApplyBoundEffects(IAgentView::ActionChar*) {}
void AvChar::ApplyUnboundEffects() {}
void AvChar::ApplyAllEffects() {}
void AvChar::ReleaseEffects() {}
void AvChar::StartDrops() {}
void AvChar::LaunchProjectile(const IAgentView::ActionChar*) {}
void AvChar::QueueInterruptGhost() {}
void AvChar::PlayInterruptSound() {}
void AvChar::RemoveLinks(uint32_t, bool) {}
void AvChar::LinkEffectFile(unsigned, unsigned, uint32_t, float, uint32_t) {}
void AvChar::LinkSlotModel(unsigned, uint32_t) {}
void AvChar::DropGhosts() {}
void AvChar::UpdateWater() {}
void AvChar::UpdateAttachedSounds() {}
void AvChar::UpdateLipSync() {}
void AvChar::ReleaseSounds() {}
void AvChar::ReleaseShadow() {}
void AvChar::MarkVisited() {}
