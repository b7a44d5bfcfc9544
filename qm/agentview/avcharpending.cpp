// The character view's places for the parts still to come, each doing what
// that part does when it holds nothing: the sequences of attacks, casts,
// emotes and scripts (none play), the effects and what binds them (nothing
// is queued), the map's water, the view's attached sounds (none).
// The item modifiers are answered likewise.
#include "qm/agentview/avcharpending.h"

#include "qm/agentview/avchar.h"

uint32_t AvCharItemMod(uint32_t, unsigned) {
    return 0;
}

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
void AvChar::LaunchProjectile(const IAgentView::ActionChar*) {}
void AvChar::QueueInterruptGhost() {}
void AvChar::UpdateWater() {}
void AvChar::UpdateAttachedSounds() {}
