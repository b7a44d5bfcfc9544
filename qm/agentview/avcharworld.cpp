// A character's share of the world extras: its shadow on the ground, whether
// it wades or swims in the map's water, and the marks the player's own walk
// leaves in the visited-position grid.
#include <cmath>

#include "engine/map/map.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avgrid.h"
#include "qm/agentview/avmanager.h"

namespace {

const uint32_t AV_MODEL_FILE_NO_SHADOW = 0x20;  // the model casts none
const float DEEP_WATER = 24;  // below the surface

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

// z grows downward: a character below the surface has a z beyond it. The
// splash and the wake that entering the water shows are chosen by the map's
// environment, which the map does not tell yet: entering shows none.
void AvChar::UpdateWater() {
    const float surface = MapGetWaterHeight();
    if (m_position.z > surface + DEEP_WATER)
        m_viewFlags |= AV_CHAR_DEEP_WATER;
    else
        m_viewFlags &= ~AV_CHAR_DEEP_WATER;
    if (m_position.z > surface) {
        m_viewFlags |= AV_CHAR_IN_WATER;
    } else if (m_viewFlags & AV_CHAR_IN_WATER) {
        m_viewFlags &= ~AV_CHAR_IN_WATER;
        if (AvGhost* wake = AvGhostFindWater(m_agentId))
            AvGhostRelease(wake);
    }
}

void AvChar::MarkVisited() {
    if (!(m_viewFlags & AV_CHAR_OWN) || ManagerIsViewingOther())
        return;
    const float position[2] = {m_position.x, m_position.y};
    AvGridMark(position);
}
