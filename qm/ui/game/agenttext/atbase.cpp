// Every text's projection onto the view and its rectangle around the agent.
#include <cmath>

#include "engine/gr/grxform.h"
#include "qm/agentview/agentview.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

// Puts a text at its agent on the screen and answers the mouse for it. AtSetView stores the view
// width that placing reads, so it has to run before the frame's texts are placed. CAtBase::Place
// projects the agent to an anchor, then works out m_rect, m_position and the frame's size around
// it. MoveFrame applies m_position as a separate step, so the position can still change in
// between.
AtViewState s_view;

const float OVER_HEAD = 12;
const float MARGIN = 3;

}  // namespace

AtViewState& IAtView() {
    return s_view;
}

void AtSetView(Coord3f eye, float viewWidth) {
    s_view.eye = eye;
    s_view.width = viewWidth;
}

// With both flags set, over the head wins. For a height of 80, z changes by -92 over the head, by
// -72 at the chest and by +2, just below the position, with neither flag.
Coord3f AtAnchorPoint(Coord3f position, float height, uint32_t flags) {
    // The world's third axis points down.
    if (flags & AT_FLAG_OVER_HEAD)
        position.z -= height + OVER_HEAD;
    else if (flags & AT_FLAG_CHEST)
        position.z -= height * 0.75f + OVER_HEAD;
    else
        position.z += 2;
    return position;
}

// On false AT_FLAG_HIDDEN is set and m_rect and m_position keep their old values, so callers must
// test the flag before using them.
bool CAtBase::Project() {
    if (!AvValidate(m_agent)) {
        m_flags |= AT_FLAG_HIDDEN;
        FrameShow(m_frame, false);
        return false;
    }
    Coord3f p;
    AvGetPosition(&p, m_agent);
    p = AtAnchorPoint(p, AvGetFloatParam(m_agent), m_flags);
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &p);
    GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &p);
    const float d = p.z;
    // d is both the depth and the divisor. At d = 0 the quotients are infinite or NaN, a
    // comparison fails and the text hides, so zero needs no test of its own.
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
    // In a view 800 wide, a text at 780..860 shifts by -61 to 719..799. One side is corrected at
    // most, so a text wider than the view still crosses an edge.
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
        // y grows upward, so the frame starts lower by the height of the rest. With a first child
        // 12 high in a frame 30 high, h is 15 and whole 33: the frame starts 18 below y0 and its
        // top stays at y1.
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

// y counts from the bottom, so the strip is at the top left: in a frame 60 high, a 100 x 14 name
// takes x below 110 and y above 36.
bool AtTextHit(bool clickable, bool described, FrameVec2 nameSize, float height, float x, float y) {
    if (!clickable)
        return false;
    // With a description only the name's strip takes the pointer.
    return !described || (x < nameSize.x + 10 && y > height - (nameSize.y + 10));
}

void CAtBase::SetMouse() {
    const unsigned input = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER;
    FrameSetMouseFlags(m_frame, m_flags & AT_FLAG_CLICKABLE ? input : 0, m_flags & AT_FLAG_CLICKABLE ? 0 : ~0u);
}

// True means the message is dealt with, even when text is null or not clickable and nothing was
// broadcast.
bool AtBaseMouse(CAtBase* text, const FrameMsgHdr* hdr, void* p1) {
    const bool clickable = text && (text->m_flags & AT_FLAG_CLICKABLE);
    switch (hdr->msgId) {
    case FRAME_MSG_HIT_TEST_CONTENT: {
        const FrameMsgHitTest& hit = *(const FrameMsgHitTest*)p1;
        const FrameId name = FrameGetChild(hdr->frameId, 0), desc = FrameGetChild(hdr->frameId, 1);
        const bool described = desc && FrameIsShown(desc);
        const FrameVec2 size = described && name ? FrameMeasure(name, {0, 0}) : FrameVec2{0, 0};
        *hit.result = AtTextHit(clickable, described, size, hit.height, hit.x, hit.y);
        return true;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (clickable && m.button == 0 && AvValidate(text->m_agent)) {
            struct {
                uint32_t mode;
                uint32_t agent;
            } select = {m.modifiers & 1 ? 3u : 2u, text->m_agent};
            FrameBroadcast(AT_MSG_SELECT, &select, sizeof(select));
        }
        return true;
    }
    case FRAME_MSG_MOUSE_OVER:
        if (clickable && AvValidate(text->m_agent))
            FrameBroadcast(AT_MSG_HOVER, (void*)(uintptr_t)(p1 ? text->m_agent : 0), 0);
        return true;
    default: return false;
    }
}
