// Frame rectangles: position records, the screen size and the layout pass.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/rtlmath.h"
#include "engine/frame/frmint.h"

namespace {

// The root size in frame units: FrameSetScreenSize derives it from the screen's pixels and the
// interface scale, and it is the parent size for frames without a parent.
float s_rootWidth;
float s_rootHeight;
// The reciprocal of the interface scale. Multiplying by it turns pixel counts such as scroll
// offsets into frame units, dividing turns units back into pixels.
float s_pixelSize = 1;
// The last size handed to FrameSetScreenSize, in pixels, kept only to tell whether the size
// message is due.
unsigned s_screenWidth;
unsigned s_screenHeight;

// Frames waiting for FrameLayoutPass. The link is part of the frame, so queuing allocates nothing,
// and a dying frame must leave the list through FrameRectDestroy.
TList<Frame> s_layoutQueue(FramePartOffset(&Frame::m_rect, &CFrameRect::m_queueLink));

// Rectangles closer than this are the same: float noise must not ripple through the tree.
const float RECT_TOLERANCE = 0.1f;
// Stands in for a missing limit in FrameRectMeasure, so that the arithmetic there needs no special
// case.
const float UNBOUNDED = 100000;

bool SameEdges(const FrameRect& a, const FrameRect& b) {
    return std::fabs(a.x0 - b.x0) < RECT_TOLERANCE && std::fabs(a.y0 - b.y0) < RECT_TOLERANCE &&
           std::fabs(a.x1 - b.x1) < RECT_TOLERANCE && std::fabs(a.y1 - b.y1) < RECT_TOLERANCE;
}

FrameRect RootRect() {
    return {0, 0, s_rootWidth, s_rootHeight};
}

float Width(const FrameRect& r) {
    return r.x1 - r.x0;
}
float Height(const FrameRect& r) {
    return r.y1 - r.y0;
}

// The size that anchors of the frame count against.
FrameVec2 ParentSize(const Frame* frame) {
    // Anchors count against the parent's client area, not its outer frame, so a change of the
    // parent's margins moves anchored children too.
    const Frame* parent = frame->Parent();
    if (!parent)
        return {s_rootWidth, s_rootHeight};
    return {Width(parent->m_rect.m_client), Height(parent->m_rect.m_client)};
}

// One direction of the anchor table: lowBit anchors the low edge, highBit the high one.
void AnchorAxis(unsigned anchors, unsigned lowBit, unsigned highBit, float off0, float off1, float size, float* e0,
                float* e1) {
    bool low = anchors & lowBit, high = anchors & highBit;
    // With a parent 200 wide, offsets 10 and 20 anchored at both ends give edges 10 and 180. Low
    // only, they give 10 and 20. Offsets 30 and 10 anchored high give 170 and 190, since the high
    // case measures backwards and needs the larger offset first. With no anchor, 15 and 15 give 85
    // and 115 around the middle.
    if (low && high) {
        *e0 = off0;
        *e1 = std::fmax(off0, size - off1);
    } else if (low) {
        *e0 = off0;
        *e1 = off1;
    } else if (high) {
        *e0 = size - off0;
        *e1 = size - off1;
    } else {
        *e0 = size / 2 - off0;
        *e1 = off1 + size / 2;
    }
    // Inverted edges collapse to a size of zero, which TargetRect reads as "no size given", not as
    // a negative width.
    if (*e1 < *e0)
        *e0 = *e1;
}

// The inverse: offsets that give an edge at pos and a size.
void InverseAxis(unsigned anchors, unsigned lowBit, unsigned highBit, float pos, float size, float parent,
                 float* off0, float* off1) {
    bool low = anchors & lowBit, high = anchors & highBit;
    // The branches must mirror AnchorAxis one for one. Position 30 and size 50 in a parent of 200
    // become 30 and 120 with both anchors, 170 and 120 with the high one, and 70 and -20 with
    // none; AnchorAxis turns each pair back into edges 30 and 80.
    if (low && high) {
        *off0 = pos;
        *off1 = parent - pos - size;
    } else if (low) {
        *off0 = pos;
        *off1 = pos + size;
    } else if (high) {
        *off0 = parent - pos;
        *off1 = parent - pos - size;
    } else {
        *off0 = parent / 2 - pos;
        *off1 = pos + size - parent / 2;
    }
}

// Width within the current anchoring: lowBit the left (lower), highBit the right (upper) edge.
void SetAxisSize(unsigned anchors, unsigned lowBit, unsigned highBit, float size, float* off0, float* off1) {
    bool low = anchors & lowBit, high = anchors & highBit;
    // Zero is let through on purpose of the layout: it leaves the size to the form or to
    // measuring. Only negative sizes are replaced.
    if (size < 0)
        size = 1;
    // Anchored at both ends, the size follows from the parent, so there is nothing to store.
    if (low && high)
        return;
    if (low) {
        *off1 = *off0 + size;
    } else if (high) {
        *off0 = *off1 + size;
    } else {
        // Half the difference of the offsets is how far the frame's centre lies from the parent's,
        // and it must survive the resize. Offsets 70 and -20 (size 50) give c = -45; a new size of
        // 60 gives 75 and -15, still centred at -45.
        float c = (*off1 - *off0) / 2;
        *off0 = size / 2 - c;
        *off1 = size / 2 + c;
    }
}

}  // namespace

FrameRect FrameAnchoredRect(const FramePosition& p, float parentWidth, float parentHeight) {
    // The result is relative to the low corner of the parent's client area; TargetRect adds the
    // parent's position and scroll. Y grows upwards, so the bottom edge is the low one.
    FrameRect r;
    AnchorAxis(p.anchors, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT, p.x0, p.x1, parentWidth, &r.x0, &r.x1);
    AnchorAxis(p.anchors, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP, p.y0, p.y1, parentHeight, &r.y0, &r.y1);
    return r;
}

// --- screen

void FrameSetScreenSize(unsigned width, unsigned height) {
    float w = (float)width, h = (float)height;
    s_rootWidth = w;
    s_rootHeight = h;
    // The hook is asked on each call, so calling again with the same size picks up a changed font
    // scale.
    float scale = FrameGetHooks().fontScale ? FrameGetHooks().fontScale() : 1.0f;
    // Small screens get a larger root instead of a smaller layout. For 640 x 480 the factor is
    // min(0.896, 0.808), so the root becomes 792 x 594 before the interface scale is applied.
    if (width < 792 || height < 536) {
        float s = std::fmin(h / 536, w / 792);
        // A zero width or height gives a factor of zero, and dividing by it would make the root
        // infinite.
        if (s > 0) {
            s_rootWidth /= s;
            s_rootHeight /= s;
        }
    } else {
        float d = w * w + h * h;
        if (d < 913936) {
            float grow = std::sqrt(913936 / d);
            s_rootWidth *= grow;
            s_rootHeight *= grow;
        }
        // The bound is a squared diagonal: 800 x 600 gives 1000000 and is scaled by 0.9, while
        // 1024 x 768 gives exactly 1638400 and is not.
        if (d < 1638400)
            scale *= 0.9f;
    }
    s_pixelSize = 1 / scale;
    s_rootWidth *= s_pixelSize;
    s_rootHeight *= s_pixelSize;
    // Frames hear only of a change in pixels. The root size above is updated regardless, and no
    // layout is queued here: callers that need one queue the root themselves.
    if (width != s_screenWidth || height != s_screenHeight) {
        s_screenWidth = width;
        s_screenHeight = height;
        FrameBroadcastInternal(FRAME_MSG_SCREEN_SIZE, nullptr, nullptr);
    }
}

FrameVec2 FrameGetRootSize() {
    return {s_rootWidth, s_rootHeight};
}

float FrameGetPixelSize() {
    return s_pixelSize;
}

// --- the rectangle part

void FrameRectInit(Frame* frame) {
    unsigned style = frame->m_style;
    // A new child can change what its parent measures, so the parent is told according to the
    // child's style before the child itself is queued.
    if (Frame* parent = frame->Parent()) {
        if (style & FRAME_STYLE_SIZE_PARENT)
            FrameRectContentSizeChanged(parent);
        if (style & FRAME_STYLE_SIZE_NOTIFY)
            FrameQueueLayout(parent, true);
    }
    FrameQueueLayout(frame, false);
}

void FrameRectDestroy(Frame* frame) {
    frame->m_rect.m_queueLink.Unlink();
}

void FrameQueueLayout(Frame* frame, bool dirty) {
    // The dirty bit makes FrameRectApply send the layout message even if the client area comes out
    // unchanged. Without it the pass only recomputes rectangles.
    if (dirty)
        frame->m_state |= FRAME_STATE_LAYOUT_DIRTY;
    s_layoutQueue.Link(frame);
}

static void SetPositionRecord(Frame* frame, const FramePosition& position) {
    // The state test below matters for a frame that was reset or not laid out yet: its rectangles
    // do not match the record, so even an equal record has to queue it.
    FramePosition& mine = frame->m_rect.m_position;
    // An unchanged record gives the same rectangles: no pass needed.
    if (mine.anchors == position.anchors && mine.x0 == position.x0 && mine.y0 == position.y0 &&
        mine.x1 == position.x1 && mine.y1 == position.y1 && frame->TestState(FRAME_STATE_LAYOUT_VALID))
        return;
    mine = position;
    FrameQueueLayout(frame, false);
}

void FrameRectSetPosition(Frame* frame, const FramePosition& position) {
    SetPositionRecord(frame, position);
}

void FrameRectSetAnchored(Frame* frame, FrameVec2 offset, FrameVec2 size, unsigned anchors) {
    if (!frame->Parent())
        return;
    // The offsets are worked out once, against the parent's present client size. When the parent
    // resizes later, the anchors decide which distances stay fixed.
    FrameVec2 parent = ParentSize(frame);
    FramePosition p = {anchors, 0, 0, 0, 0};
    InverseAxis(anchors, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT, offset.x, size.x, parent.x, &p.x0, &p.x1);
    InverseAxis(anchors, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP, offset.y, size.y, parent.y, &p.y0, &p.y1);
    SetPositionRecord(frame, p);
}

static FrameVec2 CurrentSize(const Frame* frame) {
    return {Width(frame->m_rect.m_frame), Height(frame->m_rect.m_frame)};
}

void FrameRectMoveTo(Frame* frame, FrameVec2 point) {
    // The present size is frozen into the record and the old anchors are replaced, so the frame no
    // longer stretches with its parent. If it has no size yet, zero is stored and the layout pass
    // finds one.
    FrameVec2 size = CurrentSize(frame);
    SetPositionRecord(frame, {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM, point.x, point.y, point.x + size.x,
                              point.y + size.y});
}

void FrameRectMoveFromTopLeft(Frame* frame, FrameVec2 point) {
    // Offsets count down from the parent's top, so the low edge takes the larger one. Point y 20
    // and height 30 give 50 and 20; in a parent 200 high these are the edges 150 and 180.
    FrameVec2 size = CurrentSize(frame);
    SetPositionRecord(frame, {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP, point.x, point.y + size.y, point.x + size.x,
                              point.y});
}

void FrameRectSetWidth(Frame* frame, float width) {
    // Working on a copy lets SetPositionRecord compare old and new, so a width that changes
    // nothing costs no pass.
    FramePosition p = frame->m_rect.m_position;
    SetAxisSize(p.anchors, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT, width, &p.x0, &p.x1);
    SetPositionRecord(frame, p);
}

void FrameRectSetHeight(Frame* frame, float height) {
    FramePosition p = frame->m_rect.m_position;
    SetAxisSize(p.anchors, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP, height, &p.y0, &p.y1);
    SetPositionRecord(frame, p);
}

static void SetSizePair(Frame* frame, FrameSize16* mine, FrameSize16 size) {
    if (mine->width == size.width && mine->height == size.height)
        return;
    *mine = size;
    FrameQueueLayout(frame, false);
}

void FrameRectSetSizeField(Frame* frame, FrameSize16 size) {
    SetSizePair(frame, &frame->m_rect.m_sizeField, size);
}

void FrameRectSetDefSize(Frame* frame, FrameSize16 size) {
    SetSizePair(frame, &frame->m_rect.m_defSize, size);
}

// Whole pixels of a scroll offset, held at the ends of its 16 bits: content
// scrolled further (a page of a huge text) stops there rather than wrapping.
static int16_t ScrollPixels(float units) {
    // The clamp has to come before the conversion, while the value is still a float that can hold
    // the excess.
    return (int16_t)MathRoundToInt(std::clamp(units / s_pixelSize, -32768.0f, 32767.0f));
}

void FrameRectSetScrollOffset(Frame* frame, FrameVec2 offset) {
    FrameSize16 pixels = {ScrollPixels(offset.x), ScrollPixels(offset.y)};
    FrameSize16& mine = frame->m_rect.m_scroll;
    // The first call goes through even for offset zero, because it also has to set the scrolled
    // state, which makes FrameRectApply clip to the frame's own client area.
    if (frame->TestState(FRAME_STATE_SCROLLED) && mine.width == pixels.width && mine.height == pixels.height)
        return;
    mine = pixels;
    if (!frame->TestState(FRAME_STATE_SCROLLED))
        FrameSetState(frame, FRAME_STATE_SCROLLED, 0);
    FrameQueueLayout(frame, false);
    // Scrolling leaves this frame's own rectangle alone, so its layout would not pass the change
    // on. TargetRect reads the parent's scroll, hence the children are queued directly.
    TList<Frame>& children = frame->m_relation.m_childList;
    for (Frame* child = children.Head(); child; child = children.Next(child))
        FrameQueueLayout(child, false);
}

FrameRect FrameRectGetMargins(Frame* frame) {
    // Margins are insets for each edge and stay zero if no handler fills them. The handler may
    // destroy the frame, so callers check the id before touching the frame again.
    FrameRect margins = {};
    CMsgSend(frame, FRAME_MSG_GET_MARGINS, nullptr, &margins);
    return margins;
}

FrameVec2 FrameRectGetDefSize(const Frame* frame) {
    // Each axis is chosen separately: the frame's own non-zero value wins over the form's. Own 80
    // x 0 with a form's 50 x 20 gives 80 x 20.
    const FrameSize16& mine = frame->m_rect.m_defSize;
    FrameVec2 form = FrameGetHooks().formDefSize ? FrameGetHooks().formDefSize(frame) : FrameVec2{0, 0};
    return {mine.width ? (float)mine.width : form.x, mine.height ? (float)mine.height : form.y};
}

static FrameVec2 FormSize(const Frame* frame) {
    return FrameGetHooks().formSize ? FrameGetHooks().formSize(frame) : FrameVec2{0, 0};
}

FrameVec2 FrameRectMeasure(Frame* frame, FrameVec2 limit) {
    FrameId id = frame->Id();
    FrameVec2 def = FrameRectGetDefSize(frame);
    // Zero or less means no limit on that axis.
    if (limit.x <= 0)
        limit.x = UNBOUNDED;
    if (limit.y <= 0)
        limit.y = UNBOUNDED;
    // TargetRect will not make the frame smaller than its default size, so the contents may use at
    // least that much room.
    limit.x = std::fmax(limit.x, def.x);
    limit.y = std::fmax(limit.y, def.y);
    FrameRect m = FrameRectGetMargins(frame);
    if (!CMsg::Validate(id))
        return {0, 0};
    // Handlers see the space inside the margins, which are added back at the end. A limit of 200
    // wide with margins of 10 offers 180; an answer of 50 returns 70.
    FrameVec2 inner = {std::fmax(limit.x - m.x0 - m.x1, 0.0f), std::fmax(limit.y - m.y0 - m.y1, 0.0f)};
    FrameVec2 result = {0, 0};
    FrameMsgMeasure measure = {inner.x, inner.y, &result};
    CMsgSend(frame, FRAME_MSG_MEASURE, &measure, nullptr);
    if (!CMsg::Validate(id))
        return {0, 0};
    // The sources are tried in order: the frame's own answer, the form's size, then the layout
    // nodes. Each fills only an axis that is still zero, so a frame may answer for its width
    // alone.
    if (!result.x || !result.y) {
        FrameVec2 form = FormSize(frame);
        if (!result.x)
            result.x = std::fmin(inner.x, form.x);
        if (!result.y)
            result.y = std::fmin(inner.y, form.y);
    }
    // Nodes are measured last and only if an axis is still open. That call can destroy the frame,
    // so the id is checked again before the result is used.
    if ((!result.x || !result.y) && frame->m_layoutNodes.Count()) {
        FrameVec2 nodes = FrameLayoutNodesMeasure(frame, inner.x, inner.y);
        if (!CMsg::Validate(id))
            return {0, 0};
        if (!result.x)
            result.x = nodes.x;
        if (!result.y)
            result.y = nodes.y;
    }
    return {result.x + m.x0 + m.x1, result.y + m.y0 + m.y1};
}

unsigned FrameRectHitTest(Frame* frame, FrameVec2 point) {
    const CFrameRect& rect = frame->m_rect;
    auto inside = [point](const FrameRect& r) {
        // The low edges belong to the rectangle and the high ones do not, so two frames side by
        // side never both claim a point on their common edge. An empty clip contains no point.
        return point.x >= r.x0 && point.x < r.x1 && point.y >= r.y0 && point.y < r.y1;
    };
    if (!inside(rect.m_clip))
        return 0;
    FrameId id = frame->Id();
    // The answer starts as 1 inside the frame and 0 outside. The message goes out in both cases,
    // so a handler can claim points beyond the frame as long as they lie in the clip.
    unsigned result = inside(rect.m_frame);
    FrameMsgHitTest test = {point.x - rect.m_frame.x0, point.y - rect.m_frame.y0, Width(rect.m_frame),
                            Height(rect.m_frame), &result};
    CMsgSend(frame, FRAME_MSG_HIT_TEST, &test, nullptr);
    // The contents are asked only while the answer is still the plain 1; any other value from the
    // first message is final. The client rectangle is read after the message, since the handler
    // may have changed it.
    if (result == 1 && CMsg::Validate(id)) {
        const FrameRect& client = frame->m_rect.m_client;
        test = {point.x - client.x0, point.y - client.y0, Width(client), Height(client), &result};
        CMsgSend(frame, FRAME_MSG_HIT_TEST_CONTENT, &test, nullptr);
    }
    return result;
}

FrameVec2 FrameRectGetParentRelative(const Frame* frame) {
    const Frame* parent = frame->Parent();
    if (!parent)
        return {0, 0};
    return {frame->m_rect.m_frame.x0 - parent->m_rect.m_client.x0,
            frame->m_rect.m_frame.y0 - parent->m_rect.m_client.y0};
}

FrameVec2 FrameRectGetParentRelativeFromTop(const Frame* frame) {
    const Frame* parent = frame->Parent();
    if (!parent)
        return {0, 0};
    // Both tops are used, so the y value grows downwards, the same measure
    // FrameRectMoveFromTopLeft takes.
    return {frame->m_rect.m_frame.x0 - parent->m_rect.m_client.x0,
            parent->m_rect.m_client.y1 - frame->m_rect.m_frame.y1};
}

FrameRect FrameRectSnapClip(const Frame* frame) {
    const FrameRect& c = frame->m_rect.m_clip;
    // The clip is widened to whole pixels, and the bias keeps float noise from adding one. A low
    // edge at pixel 9.995 becomes 10 and not 9, a high edge at 20.005 stays 20 and not 21, while
    // 9.5 and 20.5 still widen to 9 and 21.
    float px = s_pixelSize, bias = 0.01f;
    return {std::floor(c.x0 / px + bias) * px, std::floor(c.y0 / px + bias) * px,
            std::ceil(c.x1 / px - bias) * px, std::ceil(c.y1 / px - bias) * px};
}

void FrameRectContentSizeChanged(Frame* frame) {
    FrameId id = frame->Id();
    Frame* parent = frame->Parent();
    // The news climbs first: ancestors are handled before this frame. Their handlers may destroy
    // it, hence the id check after each outside call.
    if (parent && (frame->m_style & FRAME_STYLE_SIZE_PARENT))
        FrameRectContentSizeChanged(parent);
    if (!CMsg::Validate(id))
        return;
    if (parent && (frame->m_style & FRAME_STYLE_SIZE_NOTIFY))
        FrameQueueLayout(parent, true);
    FrameTipContentSizeChanged(frame);
    if (!CMsg::Validate(id))
        return;
    FrameNotifyInternal(frame, FRAME_NOTIFY_SIZE_CHANGED, 0, nullptr);
    if (!CMsg::Validate(id))
        return;
    // Only a frame whose size comes from measuring needs a new layout of its own. If anchors or
    // form give both axes, changed contents cannot alter its rectangle.
    FrameVec2 size = ParentSize(frame);
    FrameRect anchored = FrameAnchoredRect(frame->m_rect.m_position, size.x, size.y);
    FrameVec2 form = FormSize(frame);
    if ((!Width(anchored) && !form.x) || (!Height(anchored) && !form.y))
        FrameQueueLayout(frame, false);
}

void FrameLayoutReset(FrameId frameId) {
    Frame* frame = FrameFromIdOrRoot(frameId);
    // With the valid state cleared and the rectangles emptied, the next pass treats the frame as
    // new. The recursion does the same for the whole subtree.
    FrameSetState(frame, 0, FRAME_STATE_LAYOUT_VALID);
    frame->m_rect.m_client = frame->m_rect.m_clip = frame->m_rect.m_frame = {};
    FrameQueueLayout(frame, false);
    TList<Frame>& children = frame->m_relation.m_childList;
    for (Frame* child = children.Head(); child; child = children.Next(child))
        FrameLayoutReset(child->Id());
}

// --- the layout pass

static FrameRect TargetRect(Frame* frame) {
    Frame* parent = frame->Parent();
    if (!parent)
        return RootRect();
    const FrameRect& parentClient = parent->m_rect.m_client;
    // The parent's client area is taken as it is, without anchors, scroll or default size.
    if (frame->m_style & FRAME_STYLE_FILL)
        return parentClient;
    FrameId id = frame->Id();
    const FramePosition& position = frame->m_rect.m_position;
    FrameVec2 parentSize = ParentSize(frame);
    FrameRect a = FrameAnchoredRect(position, parentSize.x, parentSize.y);
    float w = Width(a), h = Height(a);
    // An axis without a size asks the form first, and only if one is still open is the costlier
    // measuring done. A fixed axis is passed as its limit, so text can find its height for a given
    // width.
    if (!w || !h) {
        FrameVec2 form = FormSize(frame);
        if (!w)
            w = form.x;
        if (!h)
            h = form.y;
    }
    if (!w || !h) {
        FrameVec2 measured = FrameRectMeasure(frame, {w ? w : s_rootWidth, h ? h : s_rootHeight});
        // The empty rectangle is a placeholder: FrameLayoutPass checks the id again and drops it.
        if (!CMsg::Validate(id))
            return {};
        if (!w)
            w = measured.x;
        if (!h)
            h = measured.y;
    }
    // The default size is a minimum whatever source the size came from.
    FrameVec2 def = FrameRectGetDefSize(frame);
    w = std::fmax(w, def.x);
    h = std::fmax(h, def.y);
    FrameVec2 offset = {a.x0, a.y0};
    // The form's position counts in pixels from the top, so it is scaled and turned over. With a
    // parent 300 high, a pixel size of 1, y 20 and height 50 the low edge is 230 and the top 280.
    if (position.anchors & FRAME_ANCHOR_FORM) {
        FrameVec2 spec;
        if (FrameGetHooks().formControlPos && FrameGetHooks().formControlPos(frame, {w, h}, &spec))
            offset = {spec.x * s_pixelSize, parentSize.y - spec.y * s_pixelSize - h};
        else
            offset = {0, 0};
    } else if ((position.anchors & (FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_TOP)) == FRAME_ANCHOR_TOP && !Height(a)) {
        // With no height in the record, a.y0 is the top edge. Lowering it by the found height
        // makes the frame grow downwards from its anchor.
        offset.y = a.y0 - h;
    }
    // The whole mask has to be set. Such a frame is centred on the screen, so the parent's
    // position and scroll are left out.
    if ((frame->m_style & FRAME_STYLE_CENTRED) == FRAME_STYLE_CENTRED) {
        offset = {(s_rootWidth - w) / 2, (s_rootHeight - h) / 2};
    } else {
        // Anchored offsets become absolute here. The scroll is stored in whole pixels, so scrolled
        // children move by whole pixels.
        const FrameSize16& scroll = parent->m_rect.m_scroll;
        offset.x += parentClient.x0 + scroll.width * s_pixelSize;
        offset.y += parentClient.y0 + scroll.height * s_pixelSize;
    }
    return {offset.x, offset.y, offset.x + w, offset.y + h};
}

static void KeepOnScreen(FrameRect* r) {
    // The frame is shifted first and keeps its size: with a root 800 wide, 750..850 becomes
    // 700..800.
    if (r->x0 < 0) {
        r->x1 -= r->x0;
        r->x0 = 0;
    } else if (r->x1 > s_rootWidth) {
        r->x0 -= r->x1 - s_rootWidth;
        r->x1 = s_rootWidth;
    }
    if (r->y0 < 0) {
        r->y1 -= r->y0;
        r->y0 = 0;
    } else if (r->y1 > s_rootHeight) {
        r->y0 -= r->y1 - s_rootHeight;
        r->y1 = s_rootHeight;
    }
    // A frame larger than the screen still sticks out after the shift and is cut: 0..900 is
    // shifted to -100..800 and ends as 0..800.
    r->x0 = std::fmin(std::fmax(r->x0, 0.0f), s_rootWidth);
    r->x1 = std::fmin(std::fmax(r->x1, 0.0f), s_rootWidth);
    r->y0 = std::fmin(std::fmax(r->y0, 0.0f), s_rootHeight);
    r->y1 = std::fmin(std::fmax(r->y1, 0.0f), s_rootHeight);
}

static bool Overlaps(const FrameRect& a, const FrameRect& b) {
    // Touching edges count as overlap, so an empty frame lying on the border is not marked
    // clipped.
    return a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0;
}

// False when the frame died on one of its messages.
static bool FrameRectApply(Frame* frame, FrameRect target) {
    ASSERT(MathRectIsValid(&target.x0));
    FrameId id = frame->Id();
    CFrameRect& rect = frame->m_rect;
    Frame* parent = frame->Parent();
    unsigned style = frame->m_style;
    bool unclipped = !parent || (style & (FRAME_STYLE_OVERLAY | FRAME_STYLE_POPUP));

    if (style & FRAME_STYLE_POPUP)
        KeepOnScreen(&target);
    // The comparison is with the stored edges, so slow drift is not lost: from 10, targets of
    // 10.04 and 10.08 are ignored, but 10.12 is taken.
    bool frameChanged = !SameEdges(rect.m_frame, target);
    if (frameChanged)
        rect.m_frame = target;

    FrameRect area = unclipped ? RootRect() : parent->m_rect.m_clip;
    bool clipped = !Overlaps(rect.m_frame, area);
    if (clipped != frame->TestState(FRAME_STATE_CLIPPED))
        FrameSetState(frame, clipped ? FRAME_STATE_CLIPPED : 0, clipped ? 0 : FRAME_STATE_CLIPPED);

    FrameRect m = FrameRectGetMargins(frame);
    if (!CMsg::Validate(id))
        return false;
    FrameRect client = {rect.m_frame.x0 + m.x0, rect.m_frame.y0 + m.y0, rect.m_frame.x1 - m.x1,
                        rect.m_frame.y1 - m.y1};
    // Margins wider than the frame leave an empty client area rather than an inverted one.
    if (client.x0 > client.x1)
        client.x0 = client.x1;
    if (client.y0 > client.y1)
        client.y0 = client.y1;
    bool clientChanged = !SameEdges(rect.m_client, client);
    if (clientChanged)
        rect.m_client = client;

    FrameRect clip;
    // The clip has three sources: these frames cut the parent's clip to their own client area,
    // popups and overlays get the whole screen, and the rest inherit the parent's clip and may
    // draw beyond their own edges.
    if (parent && ((style & FRAME_STYLE_NORMALISED) || frame->TestState(FRAME_STATE_SCROLLED))) {
        const FrameRect& pc = parent->m_rect.m_clip;
        clip = {std::fmax(client.x0, pc.x0), std::fmax(client.y0, pc.y0), std::fmin(client.x1, pc.x1),
                std::fmin(client.y1, pc.y1)};
    } else if (unclipped) {
        clip = RootRect();
    } else {
        clip = parent->m_rect.m_clip;
    }
    // Two areas that do not meet give inverted edges; they are made empty so that hit tests fail
    // there.
    clip.x1 = std::fmax(clip.x1, clip.x0);
    clip.y1 = std::fmax(clip.y1, clip.y0);
    // Unlike the frame and client area, the clip is compared exactly, without tolerance.
    bool clipChanged = memcmp(&clip, &rect.m_clip, sizeof(clip)) != 0;
    if (clipChanged)
        rect.m_clip = clip;

    // The hooks run only after all three rectangles are stored, because they read them back from
    // the frame.
    unsigned cameras = (frameChanged ? FRAME_CAMERA_FRAME : 0) | (clientChanged ? FRAME_CAMERA_CLIENT : 0);
    if (cameras && FrameGetHooks().camerasChanged)
        FrameGetHooks().camerasChanged(frame, cameras);
    if (clipChanged && FrameGetHooks().clipChanged)
        FrameGetHooks().clipChanged(frame);

    // A first layout always reaches the children: they waited for this one.
    if (frameChanged || clipChanged || !frame->TestState(FRAME_STATE_LAYOUT_VALID)) {
        TList<Frame>& children = frame->m_relation.m_childList;
        for (Frame* child = children.Head(); child; child = children.Next(child))
            FrameQueueLayout(child, false);
    }

    if (clientChanged || frame->TestState(FRAME_STATE_LAYOUT_DIRTY)) {
        // The bit is cleared before the message, so a handler that asks for another layout is not
        // forgotten.
        frame->m_state &= ~FRAME_STATE_LAYOUT_DIRTY;
        FrameMsgLayout layout = {Width(client), Height(client),
                                 {client.x0 - rect.m_frame.x0, client.y0 - rect.m_frame.y0,
                                  client.x1 - rect.m_frame.x0, client.y1 - rect.m_frame.y0}};
        CMsgSend(frame, FRAME_MSG_LAYOUT, &layout, nullptr);
        if (!CMsg::Validate(id))
            return false;
    }

    // The moved message also goes out for a first layout, even if the rectangle happens to equal
    // the empty one.
    if (!frameChanged && frame->TestState(FRAME_STATE_LAYOUT_VALID))
        return true;
    if (parent) {
        const FrameRect& pf = parent->m_rect.m_frame;
        FrameMsgMoved moved = {{rect.m_frame.x0 - pf.x0, rect.m_frame.y0 - pf.y0},
                               {Width(rect.m_frame), Height(rect.m_frame)},
                               {Width(pf), Height(pf)}};
        CMsgSend(frame, FRAME_MSG_MOVED, &moved, nullptr);
        if (!CMsg::Validate(id))
            return false;
    }
    return true;
}

void FrameLayoutPass() {
    // Handlers may queue more frames, this one included, so the loop runs until the queue is
    // empty. Unlinking before the work keeps a request made meanwhile.
    while (Frame* frame = s_layoutQueue.Head()) {
        s_layoutQueue.Unlink(frame);
        Frame* parent = frame->Parent();
        // A child's rectangle depends on its parent's, so it is dropped here; the parent's first
        // layout queues it again.
        if (parent && !parent->TestState(FRAME_STATE_LAYOUT_VALID))
            continue;
        FrameId id = frame->Id();
        FrameRect target = TargetRect(frame);
        if (!CMsg::Validate(id) || !FrameRectApply(frame, target))
            continue;
        const FrameRect& client = frame->m_rect.m_client;
        if (frame->m_layoutNodes.Count()) {
            FrameLayoutNodesPlace(frame, Width(client), Height(client));
            if (!CMsg::Validate(id))
                continue;
        }
        // This is set last, because FrameRectApply takes its absence as the sign of a first
        // layout. Children queued there are handled in later turns of the loop, when the parent is
        // already valid.
        if (!frame->TestState(FRAME_STATE_LAYOUT_VALID))
            FrameSetState(frame, FRAME_STATE_LAYOUT_VALID, 0);
    }
}
