// A character's status as it shows: its looks by the status bits, its death
// (the dying is played once the queue is flushed) with the items it drops,
// and its resurrection.
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"

namespace {

// Bit 31 is left out, so a change in that bit alone does not rebuild the weapons.
const uint32_t STATUS_FORMS = 0x7fff0000;  // the weapon form and its class
// Every link group but group 1; ShowDeath removes the groups named here.
const uint32_t LINKS_BUT_AURAS = ~(1u << 1);

}  // namespace

// Works on the difference between the shown word and the new one, so an equal word does nothing
// and each look changes only when its own bit flips. ApplyEffect calls it when a queued status
// effect takes its turn, not when the status is first reported.
void AvChar::ApplyStatus(uint32_t status) {
    const uint32_t old = m_dataVisible.status;
    if (status == old)
        return;
    const uint32_t changed = status ^ old;
    if ((changed & CHAR_STATUS_VISID) && m_model) {
        if (status & CHAR_STATUS_VISID)
            ModelAddEffect(m_model, AV_VISID_STATUS);
        else
            ModelRemoveEffect(m_model, AV_VISID_STATUS);
    }
    // Both calls run while m_dataVisible.status still holds the old word: ShowDeath asserts that
    // the dead bit is not yet set there, so the store has to stay below.
    if (changed & CHAR_STATUS_DEAD) {
        if (status & CHAR_STATUS_DEAD)
            ShowDeath();
        else
            ShowResurrection();
    }
    // What follows reads the new word.
    m_dataVisible.status = status;
    // A pose begun by StartStatusPose leaves its own view flag behind. Such a character goes
    // straight back to rest, while one that took the pose normally plays the row that leaves it.
    if (changed & CHAR_STATUS_POSE) {
        if (status & CHAR_STATUS_POSE) {
            PlayRow(AV_ROW_POSE_ON);
        } else if (m_viewFlags & AV_CHAR_STATUS_POSE) {
            m_viewFlags &= ~AV_CHAR_STATUS_POSE;
            PlayRow(ChooseRest());
        } else {
            PlayRow(AV_ROW_POSE_OFF);
        }
    }
    if (changed & CHAR_STATUS_IDLE_B)
        PlayRow(status & CHAR_STATUS_IDLE_B ? AV_ROW_IDLE_B_ON : AV_ROW_IDLE_B_OFF);
    if (changed & CHAR_STATUS_IDLE_A)
        PlayRow(status & CHAR_STATUS_IDLE_A ? AV_ROW_IDLE_A_ON : AV_ROW_IDLE_A_OFF);
    // ApplySheathed returns while a form is set, so after ApplyWeaponForm it only matters when the
    // form has just ended. Running it here also covers a sheathed bit that flipped in the same
    // word.
    if (changed & STATUS_FORMS) {
        ApplyWeaponForm();
        ApplySheathed();
    } else if (changed & CHAR_STATUS_SHEATHED) {
        ApplySheathed();
    }
    if (changed & CHAR_STATUS_LINKED_EFFECT) {
        if (status & CHAR_STATUS_LINKED_EFFECT)
            LinkEffectFile(AV_LINK_STATUS, 0, 0, 1, LINK_FLAGS);
        else
            RemoveLink(AV_LINK_STATUS, 0);
    }
    // The message carries the new values of the reported bits and then the mask of those that
    // changed.
    if (const uint32_t reported = changed & CHAR_STATUS_REPORTED) {
        AvBroadcastWords(AV_MSG_CHAR_STATUS, {m_agentId, status & CHAR_STATUS_REPORTED, reported});
    }
}

void AvChar::ShowDeath() {
    ASSERT_TEXT(!(m_dataVisible.status & CHAR_STATUS_DEAD),
                "(status & CHAR_STATUS_DEAD) != m_dataVisible.TestStatus(CHAR_STATUS_DEAD)");
    // Only the visible copy is touched; m_data already changed when the effects were created.
    for (IAgentView::CStatRow& row : m_dataVisible.rows) {
        row.fractionB = 0;
        row.rateB = 0;
    }
    if (m_relation != CHAR_RELATION_ALLY)
        SelectOnRemove(m_agentId, false);
    RemoveLinks(LINKS_BUT_AURAS, false);
    m_viewFlags &= ~AV_CHAR_HIT_FLASH;
    if (m_model)
        ModelRemoveEffect(m_model, AV_VISID_HIT_FLASH);
    if (!IsPlayer()) {
        UnequipSlot(0);
        UnequipSlot(1);
    }
    StartDrops();
    m_animFlags &= ~AV_ANIM_HELD;
    // Only marks the dying as due; no death row is played here.
    m_viewFlags |= AV_CHAR_PENDING_DEATH;
    if (AvGhost* wake = AvGhostFindWater(m_agentId))
        AvGhostDestroyAfter(wake, 0);
    // Reads the old status word; if the form bits changed too, ApplyStatus calls it again after
    // the store.
    ApplyWeaponForm();
}

void AvChar::ShowResurrection() {
    // Nonzero health is only logged; the resurrection goes on.
    if (AvCharRowFraction(m_dataVisible.rows[AV_CHAR_STAT_HEALTH]) != 0)
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) Health non-zero on resurrect", m_agentId);
    // ShowDeath took both hand items from characters that are not players, so they are fetched
    // anew from the character client.
    if (!IsPlayer()) {
        EquipItem(0, CharCliAgentGetProp(m_agentId, 0));
        EquipItem(1, CharCliAgentGetProp(m_agentId, 1));
    }
    const uint32_t missionType = AvMapGetMissionType();
    if (IsPlayer() && (missionType == MISSION_TYPE_ARENA || missionType == MISSION_TYPE_ARENA_B))
        LinkEffectFile(AV_LINK_MISSION, 0, 0, 1, LINK_FLAGS);
    m_viewFlags &= ~(AV_CHAR_PENDING_DEATH | AV_CHAR_DEAD);
    SetAlignToGround(false);
    ManagerRefreshFilters(this);
    RecolorBar();
    FadeShadow(0);
    PlayRow(AV_ROW_STAND_UP);
    if (IsFocus())
        FrameBroadcast(AV_MSG_FOCUS_RESURRECTED, nullptr, 0);
    RefreshLabels(m_flags, m_flags, true);
    SelectRefreshAgent(m_agentId);
    ApplyWeaponForm();
}
