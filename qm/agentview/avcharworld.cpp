// A character's share of the world extras: its shadow on the ground, whether
// it wades or swims in the map's water with the splash and the wake the focus
// character makes there, and the marks the player's own walk leaves in the
// visited-position grid.
#include <cmath>

#include "engine/map/map.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avcharattach.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avgrid.h"
#include "qm/agentview/avmanager.h"

namespace {

const uint32_t AV_MODEL_FILE_NO_SHADOW = 0x20;  // the model casts none
const float DEEP_WATER = 24;  // below the surface
const uint32_t WAKE_MODEL_FLAGS = 10;
const uint32_t SEQ_WAKE_MOVING = 0x58ef8db8, SEQ_WAKE_RESTING = 0xc45a93e0;

}  // namespace

bool AvChar::UpdateShadow(float seconds, float step) {
    const Coord3f d = m_position - ManagerGetFocusPoint();
    const float distance = std::sqrt(Dot(d, d));
    if ((ModelGetSkeletonFlags(m_model) & AV_MODEL_FILE_NO_SHADOW) || !m_renderCount ||
        !(distance < AvShadowDistanceLimit()) ||
        (m_dataVisible.status & CHAR_STATUS_POSE)) {
        ReleaseShadow();
        return false;
    }
    if (!m_shadow)
        m_shadow = AvShadowCreate(m_model, m_position, m_agentId == AvGetFocusAgent());
    bool animated = false;
    AvShadowUpdate(m_shadow, m_model, m_position, m_plane, seconds, seconds > 0 ? step / seconds : 0, distance,
                   &animated);
    return animated;
}

void AvChar::FadeShadow(float seconds) {
    if (m_shadow)
        AvShadowFade(m_shadow, seconds);
}

void AvChar::ReleaseShadow() {
    HandleCloseSafe(HandleToRec(m_shadow));
    m_shadow = nullptr;
}

// z grows downward: a character below the surface has a z beyond it.
void AvChar::UpdateWater() {
    const float surface = MapGetWaterHeight();
    if (m_position.z > surface + DEEP_WATER)
        m_viewFlags |= AV_CHAR_DEEP_WATER;
    else
        m_viewFlags &= ~AV_CHAR_DEEP_WATER;
    if (m_position.z > surface) {
        if (!(m_viewFlags & AV_CHAR_IN_WATER) && IsFocus())
            EnterWater();
        m_viewFlags |= AV_CHAR_IN_WATER;
    } else if (m_viewFlags & AV_CHAR_IN_WATER) {
        m_viewFlags &= ~AV_CHAR_IN_WATER;
        if (AvGhost* wake = AvGhostFindWater(m_agentId))
            AvGhostRelease(wake);
    }
}

// The map's kind of water chooses the splash (kinds 1 and 2 have one) and
// the wake (kinds 1 to 3); the wake follows the character and rests or moves
// with it.
void AvChar::EnterWater() {
    const unsigned kind = MapGetWaterType();
    if (kind >= 1 && kind <= AV_FILE_ROWS[AV_FILE_SPLASHES].count)
        ShowEffectFile(AvFileId(AV_FILE_SPLASHES, kind - 1), 0);
    if (kind >= 1 && kind <= AV_FILE_ROWS[AV_FILE_WAKES].count) {
        const uint32_t sequence = m_animFlags & AV_ANIM_MOVING ? SEQ_WAKE_MOVING : SEQ_WAKE_RESTING;
        IAgentView::PendingGhost* r =
            QueueGhost(AvFileId(AV_FILE_WAKES, kind - 1), sequence, GHOST_FOREVER, 0, GHOST_FLAG_WATER_EFFECT);
        r->modelFlags = WAKE_MODEL_FLAGS;
        r->source = m_agentId;
        SubmitGhost(r);
    }
}

void AvChar::SteerWake(bool moving) {
    if (m_viewFlags & AV_CHAR_IN_WATER)
        if (AvGhost* wake = AvGhostFindWater(m_agentId))
            AvGhostPlaySequence(wake, moving ? SEQ_WAKE_MOVING : SEQ_WAKE_RESTING);
}

void AvChar::MarkVisited() {
    if (!(m_viewFlags & AV_CHAR_OWN) || ManagerIsViewingOther())
        return;
    const float position[2] = {m_position.x, m_position.y};
    AvGridMark(position);
}
