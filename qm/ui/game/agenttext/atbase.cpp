// Every text's projection onto the view and its rectangle around the agent.
#include <cmath>

#include "engine/gr/grxform.h"
#include "qm/agentview/agentview.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

AtViewState s_view;

const float OVER_HEAD = 12;
const float MARGIN = 3;
// The agent views keep no body height for the texts; a standing figure's.
const float AGENT_HEIGHT = 0;

}  // namespace

AtViewState& IAtView() {
    return s_view;
}

void AtSetView(Coord3f eye, float viewWidth) {
    s_view.eye = eye;
    s_view.width = viewWidth;
}

bool CAtBase::Project() {
    if (!AvValidate(m_agent)) {
        m_flags |= AT_FLAG_HIDDEN;
        FrameShow(m_frame, false);
        return false;
    }
    Coord3f p;
    AvGetPosition(&p, m_agent);
    // The world's third axis points down.
    if (m_flags & AT_FLAG_OVER_HEAD)
        p.z -= AGENT_HEIGHT + OVER_HEAD;
    else if (m_flags & AT_FLAG_CHEST)
        p.z -= AGENT_HEIGHT * 0.75f + OVER_HEAD;
    else
        p.z += 2;
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &p);
    GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &p);
    const float d = p.z;
    const bool visible = d >= 0 && std::fabs(p.x / d) <= 1 && std::fabs(p.y / d) <= 1;
    if (!visible) {
        Hide();
        return false;
    }
    Show();
    m_anchor = FrameMapNormalized(FrameGetParent(m_frame), {p.x / d, p.y / d});
    return true;
}

void CAtBase::PlaceSized(float width, float height) {
    m_rect = {m_anchor.x - width / 2 + m_offset.x, m_anchor.y - height / 2 + m_offset.y,
              m_anchor.x + width / 2 + m_offset.x, m_anchor.y + height / 2 + m_offset.y};
    const float right = s_view.width - 1;
    float shift = 0;
    if (m_rect.x1 > right)
        shift = right - m_rect.x1;
    else if (m_rect.x0 < 1)
        shift = 1 - m_rect.x0;
    m_rect.x0 += shift;
    m_rect.x1 += shift;
    m_position = {m_rect.x0, m_rect.y0};
}

void CAtBase::Place() {
    if (!Project())
        return;
    const FrameId child = FrameGetChild(m_frame, 0);
    const FrameVec2 size = FrameMeasure(child ? child : m_frame, {0, 0});
    const float h = size.y + MARGIN;
    PlaceSized(size.x + MARGIN, h);
    float whole = h;
    // The rectangle stays the first child's; the rest of the frame hangs below.
    if (child) {
        whole = FrameMeasure(m_frame, {0, 0}).y + MARGIN;
        m_position.y = m_rect.y0 - (whole - h);
    }
    const FrameVec2 frameSize = {m_rect.x1 - m_rect.x0, whole};
    if (frameSize.x != m_size.x || frameSize.y != m_size.y) {
        m_size = frameSize;
        FrameSetSize(m_frame, m_size);
    }
}

void CAtBase::Hide() {
    if (m_flags & AT_FLAG_HIDDEN)
        return;
    m_flags |= AT_FLAG_HIDDEN;
    if (m_frame)
        FrameShow(m_frame, false);
}

void CAtBase::Show() {
    if (!(m_flags & AT_FLAG_HIDDEN))
        return;
    m_flags &= ~AT_FLAG_HIDDEN;
    if (m_frame)
        FrameShow(m_frame, true);
}

void CAtBase::MoveFrame() {
    if (m_frame)
        FrameMoveTo(m_frame, m_position);
}
