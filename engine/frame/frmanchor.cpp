// The anchor layout solver: nodes that place a frame's children in nine
// anchor groups (corners, edge middles and centre), against the frame's edges
// or next to a child placed before.
#include <cmath>

#include "engine/frame/frmint.h"

namespace {

// Anchor groups: row (bottom, middle, top) x 3 + column (centre, left, right).
enum : unsigned {
    // The order must match AnchorIndex, because the constructor and GroupExtent work with the bare
    // numbers: bottom right is 0 * 3 + 2 = 2, top left is 2 * 3 + 1 = 7.
    GROUP_BOTTOM_CENTRE,
    GROUP_BOTTOM_LEFT,
    GROUP_BOTTOM_RIGHT,
    GROUP_CENTRE,
    GROUP_MIDDLE_LEFT,
    GROUP_MIDDLE_RIGHT,
    GROUP_TOP_CENTRE,
    GROUP_TOP_LEFT,
    GROUP_TOP_RIGHT,
    GROUPS,
};

const unsigned HORIZONTAL_SIBLING = FRAME_ANCHOR_NODE_RIGHT_OF | FRAME_ANCHOR_NODE_LEFT_OF;
const unsigned VERTICAL_SIBLING = FRAME_ANCHOR_NODE_ABOVE | FRAME_ANCHOR_NODE_BELOW;

// Bottom wins over top and left over right where both are set; with neither, the middle row or
// centre column is taken. TOP with RIGHT gives 2 * 3 + 2 = 8.
unsigned AnchorIndex(unsigned flags) {
    unsigned row = flags & FRAME_ANCHOR_NODE_BOTTOM ? 0 : flags & FRAME_ANCHOR_NODE_TOP ? 2 : 1;
    unsigned column = flags & FRAME_ANCHOR_NODE_LEFT ? 1 : flags & FRAME_ANCHOR_NODE_RIGHT ? 2 : 0;
    return row * 3 + column;
}

// The centre is column 0, not column 1, while the middle is row 1.
bool IsCentreColumn(unsigned group) {
    return group % 3 == 0;
}
bool IsMiddleRow(unsigned group) {
    return group / 3 == 1;
}

// What a solved node leaves behind for later ones. groupFlags are the flags that chose its group,
// which may have come from its sibling.
struct PlacedNode {
    unsigned childCode;
    FrameRect rect;
    unsigned groupFlags;
};

}  // namespace

// The working state of one run, made afresh for each placing or measuring. Solve widens the groups
// and appends to the placed nodes; y grows upward from the frame's bottom edge.
struct FrameAnchorState {
    float width;
    float height;
    FrameRect groups[GROUPS];
    TArray<PlacedNode> anchorFlags;  // the placed nodes in order

    FrameAnchorState(float w, float h) : width(w), height(h) {
        const float xs[3] = {w / 2, 0, w}, ys[3] = {0, h / 2, h};
        // Each group starts as a point at its own anchor and then only grows. In a frame of 200 x
        // 100 the bottom right group starts at (200, 0) and the centre one at (100, 50), so a side
        // group's extent always reaches its edge.
        for (unsigned group = 0; group < GROUPS; ++group)
            groups[group] = {xs[group % 3], ys[group / 3], xs[group % 3], ys[group / 3]};
    }

    float GroupWidth(unsigned group) const {
        const FrameRect& g = groups[group];
        // A centred group needs room on both sides of the middle line, so its farther reach counts
        // twice: in a width of 200, a group from 90 to 130 is 2 * 30 = 60 wide, not 40.
        if (IsCentreColumn(group))
            return 2 * std::fmax(std::fabs(g.x0 - width / 2), std::fabs(g.x1 - width / 2));
        return g.x1 - g.x0;
    }
    float GroupHeight(unsigned group) const {
        const FrameRect& g = groups[group];
        if (IsMiddleRow(group))
            return 2 * std::fmax(std::fabs(g.y0 - height / 2), std::fabs(g.y1 - height / 2));
        return g.y1 - g.y0;
    }
    bool GroupEmpty(unsigned group) const {
        const FrameRect& g = groups[group];
        // A group with no width or no height counts as empty, so nodes of zero size take up no gap
        // in LineTotal.
        return !(g.x0 < g.x1 && g.y0 < g.y1);
    }

    // The span of the whole row and column that a group of these flags stands in.
    FrameRect GroupExtent(unsigned flags) const {
        unsigned group = AnchorIndex(flags);
        auto minLeft = [this](unsigned a, unsigned b, unsigned c) {
            return std::fmin(groups[a].x0, std::fmin(groups[b].x0, groups[c].x0));
        };
        auto maxRight = [this](unsigned a, unsigned b, unsigned c) {
            return std::fmax(groups[a].x1, std::fmax(groups[b].x1, groups[c].x1));
        };
        auto minBottom = [this](unsigned a, unsigned b, unsigned c) {
            return std::fmin(groups[a].y0, std::fmin(groups[b].y0, groups[c].y0));
        };
        auto maxTop = [this](unsigned a, unsigned b, unsigned c) {
            return std::fmax(groups[a].y1, std::fmax(groups[b].y1, groups[c].y1));
        };
        FrameRect r;
        // A side column runs from the frame's edge to the farthest reach of its three groups: left
        // groups ending at 40, 60 and 0 give 0 to 60. The centre column has no edge to hold on to
        // and takes both bounds from its groups.
        switch (group % 3) {
            case 1: r.x0 = 0, r.x1 = maxRight(1, 4, 7); break;
            case 2: r.x0 = minLeft(2, 5, 8), r.x1 = width; break;
            default: r.x0 = minLeft(0, 3, 6), r.x1 = maxRight(0, 3, 6); break;
        }
        switch (group / 3) {
            case 0: r.y0 = 0, r.y1 = maxTop(0, 1, 2); break;
            case 2: r.y0 = minBottom(6, 7, 8), r.y1 = height; break;
            default: r.y0 = minBottom(3, 4, 5), r.y1 = maxTop(3, 4, 5); break;
        }
        return r;
    }

    // The last placed node, or the last one with that child code; -1 = none.
    int FindSibling(unsigned siblingCode, int before) const {
        // Searches backwards from the entry before the given index, so the latest of several nodes
        // with one child code wins. With nothing placed yet, the loop doesn't run.
        for (int index = before; index--;) {
            if (siblingCode == FRAME_ANCHOR_NODE_PREVIOUS || anchorFlags[index].childCode == siblingCode)
                return index;
        }
        return -1;
    }
};

// The frame keeps its nodes through this base and deletes them through it, hence the virtual
// destructor. A run calls Solve on the nodes in order; a measuring run then calls MeasureAdjust on
// each.
class CFrameLayoutNode {
public:
    virtual ~CFrameLayoutNode() = default;
    virtual void MeasureAdjust(const FrameAnchorState&, FrameVec2*) {}
    virtual void Solve(FrameAnchorState& state, Frame* frame, bool place) = 0;
    virtual bool PlacesChild(unsigned) const { return false; }
};

namespace {

class CAnchorNode : public CFrameLayoutNode {
public:
    CAnchorNode(unsigned childCode, unsigned flags, unsigned siblingCode)
        : m_childCode(childCode), m_flags(flags), m_siblingCode(siblingCode) {}

    void MeasureAdjust(const FrameAnchorState& state, FrameVec2* size) override;
    void Solve(FrameAnchorState& state, Frame* frame, bool place) override;
    bool PlacesChild(unsigned childCode) const override { return childCode == m_childCode; }

    unsigned m_childCode;
    unsigned m_flags;
    unsigned m_siblingCode;
    // Its meaning hangs on the flags: an offset, a minimum size, a maximum size, or with none of
    // those three a fixed size.
    FrameVec2 m_first = {0, 0};
    // Read only where both a minimum and a maximum are asked for; it is then the maximum.
    FrameVec2 m_second = {0, 0};
    // An index into the state of that run, or -1 if the node was skipped. MeasureAdjust relies on
    // it, so it must be reset before Solve can return early.
    int m_placedIndex = -1;  // this node's entry in the last run
};

bool Has(unsigned flags, unsigned bit) {
    return (flags & bit) != 0;
}

// Works out the size first and the position after it, since right, top and centre alignment need
// the final size. The result is recorded in the state for later nodes, and only a placing run
// moves the child.
void CAnchorNode::Solve(FrameAnchorState& state, Frame* frame, bool place) {
    const unsigned f = m_flags;
    const float W = state.width, H = state.height;
    FrameId childId = FrameGetChild(frame->Id(), m_childCode);
    Frame* child = childId ? FrameFromId(childId) : nullptr;
    bool popupChild = child && (child->m_style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY));
    m_placedIndex = -1;
    // Popups and overlays don't add to the size their parent needs. They leave no entry in a
    // measuring run, so a following node that asks for the previous one gets the node before them.
    if (!place && popupChild)
        return;

    FrameVec2 off = Has(f, FRAME_ANCHOR_NODE_OFFSET) ? m_first : FrameVec2{0, 0};
    float gap = Has(f, FRAME_ANCHOR_NODE_GAP) ? FrameGetStyleFontHeight(0) : 0;

    // Only nodes solved earlier can be found, so a sibling must be added before the nodes that
    // refer to it.
    int siblingIndex = state.FindSibling(m_siblingCode, (int)state.anchorFlags.Count());
    FrameRect s = {0, 0, 0, 0};
    unsigned siblingGroup = 0;
    if (siblingIndex >= 0) {
        ASSERT((unsigned)siblingIndex < state.anchorFlags.Count());
        s = state.anchorFlags[siblingIndex].rect;
        siblingGroup = state.anchorFlags[siblingIndex].groupFlags;
        // Moves the edge this node will touch out to that of the whole row or column: with a
        // sibling ending at 40 in a column that reaches 60, a node to its right starts from 60.
        if (Has(f, FRAME_ANCHOR_NODE_GROUP_EDGE)) {
            FrameRect extent = state.GroupExtent(siblingGroup);
            if (Has(f, FRAME_ANCHOR_NODE_RIGHT_OF))
                s.x1 = extent.x1;
            if (Has(f, FRAME_ANCHOR_NODE_LEFT_OF))
                s.x0 = extent.x0;
            if (Has(f, FRAME_ANCHOR_NODE_ABOVE))
                s.y1 = extent.y1;
            if (Has(f, FRAME_ANCHOR_NODE_BELOW))
                s.y0 = extent.y0;
        }
    }
    const float sw = s.x1 - s.x0, sh = s.y1 - s.y0;
    const float scx = (s.x0 + s.x1) / 2, scy = (s.y0 + s.y1) / 2;
    const bool parentRelative = Has(f, FRAME_ANCHOR_NODE_PARENT);
    // A node placed by its sibling joins the sibling's group, so a chain of such nodes widens one
    // group.
    const unsigned groupFlags = parentRelative ? f : siblingGroup;

    // A zero in a fixed size leaves that axis to be measured: {120, 0} is 120 wide and as high as
    // the child asks for.
    bool fixedSize = !(f & (FRAME_ANCHOR_NODE_MAX_SIZE | FRAME_ANCHOR_NODE_MIN_SIZE | FRAME_ANCHOR_NODE_OFFSET));
    float w = fixedSize ? m_first.x : 0, h = fixedSize ? m_first.y : 0;
    // A missing or hidden child shrinks to nothing, but the node is still recorded, so that later
    // nodes can line up with it.
    bool empty = !child || (Has(f, FRAME_ANCHOR_NODE_HIDDEN_EMPTY) && !FrameRecordIsVisible(child));
    if (empty) {
        w = h = 0;
    } else {
        float aw, ah;
        if (popupChild) {
            aw = ah = 1;
        } else if (parentRelative) {
            aw = W;
            ah = H;
        } else {
            // The room left on the side the node is heading for: in a width of 200, to the right
            // of a sibling ending at 60 with a gap of 10, that is 130. A centred node gets twice
            // the shorter way to an edge, so a centre at 50 allows 100.
            if (Has(f, FRAME_ANCHOR_NODE_RIGHT_OF))
                aw = W - s.x1 - off.x - gap;
            else if (Has(f, FRAME_ANCHOR_NODE_LEFT_OF))
                aw = off.x + s.x0 - gap;
            else if (Has(f, FRAME_ANCHOR_NODE_LEFT))
                aw = W - s.x0 - off.x;
            else if (Has(f, FRAME_ANCHOR_NODE_CENTRE))
                aw = 2 * std::fmin(scx + off.x, W - scx - off.x);
            else if (Has(f, FRAME_ANCHOR_NODE_RIGHT))
                aw = off.x + s.x1;
            else
                aw = W;
            if (Has(f, FRAME_ANCHOR_NODE_ABOVE))
                ah = H - s.y1 - off.y - gap;
            else if (Has(f, FRAME_ANCHOR_NODE_BELOW))
                ah = off.y + s.y0 - gap;
            else if (Has(f, FRAME_ANCHOR_NODE_BOTTOM))
                ah = H - s.y0 - off.y;
            else if (Has(f, FRAME_ANCHOR_NODE_CENTRE))
                ah = 2 * std::fmin(scy + off.y, H - scy - off.y);
            else if (Has(f, FRAME_ANCHOR_NODE_TOP))
                ah = off.y + s.y1;
            else
                ah = H;
            // An offset can make the sum larger than the frame, so the offer stops at the frame's
            // own size.
            aw = std::fmin(aw, W);
            ah = std::fmin(ah, H);
        }
        // Filling waits for the placing run. While measuring, the child is asked for its size
        // instead, or it would report the whole offered space as its need.
        if (place && Has(f, FRAME_ANCHOR_NODE_FILL_WIDTH))
            w = aw;
        if (place && Has(f, FRAME_ANCHOR_NODE_FILL_HEIGHT))
            h = ah;

        bool besideSibling = f & HORIZONTAL_SIBLING, overSibling = f & VERTICAL_SIBLING;
        if (Has(f, FRAME_ANCHOR_NODE_MAX_SIZE)) {
            FrameVec2 max = Has(f, FRAME_ANCHOR_NODE_MIN_SIZE) ? m_second : m_first;
            // A maximum of zero or less leaves that axis unlimited.
            if (max.x > 0)
                aw = std::fmin(aw, max.x);
            if (max.y > 0)
                ah = std::fmin(ah, max.y);
        }
        // Sibling limits act across the direction of stacking: beside a sibling the height is
        // bound to it, above or below one the width.
        if (Has(f, FRAME_ANCHOR_NODE_SIBLING_LIMIT)) {
            if (besideSibling)
                ah = std::fmin(ah, sh);
            if (overSibling)
                aw = std::fmin(aw, sw);
        }
        // Comes after the maximum, so the minimum wins a conflict: a maximum of 50 with a minimum
        // of 80 offers 80.
        if (Has(f, FRAME_ANCHOR_NODE_MIN_SIZE)) {
            aw = std::fmax(aw, m_first.x);
            ah = std::fmax(ah, m_first.y);
        }
        if (Has(f, FRAME_ANCHOR_NODE_SIBLING_MIN)) {
            if (besideSibling)
                ah = std::fmax(ah, sh);
            if (overSibling)
                aw = std::fmax(aw, sw);
        }
        if (Has(f, FRAME_ANCHOR_NODE_SIBLING_SIZE)) {
            if (besideSibling)
                h = sh;
            if (overSibling)
                w = sw;
        }

        // Asks the child only for an axis that is still open and passes the known one along: with
        // w at 120 and h at 0, the child is measured at a width of 120 and only the height is
        // taken.
        if (!w || !h) {
            FrameId frameId = frame->Id();
            FrameVec2 measured = FrameRectMeasure(child, {w ? w : aw, h ? h : ah});
            // Measuring can end this frame as well as the child. The id was taken beforehand, so
            // nothing is read through the old pointer; the loops that call Solve make the same
            // check.
            if (!CMsg::Validate(frameId))
                return;
            if (!w)
                w = measured.x;
            if (!h)
                h = measured.y;
            // The child's size changes lay this frame out again.
            if (CMsg::Validate(childId))
                child->m_style |= FRAME_STYLE_SIZE_NOTIFY | FRAME_STYLE_SIZE_PARENT;
            else
                child = nullptr;
        }
        // The minimums applied above only raised the offer, and the child may have answered with
        // less, so they are applied again to the result.
        if (Has(f, FRAME_ANCHOR_NODE_MIN_SIZE)) {
            w = std::fmax(w, m_first.x);
            h = std::fmax(h, m_first.y);
        }
        if (Has(f, FRAME_ANCHOR_NODE_SIBLING_MIN)) {
            if (besideSibling)
                h = std::fmax(h, sh);
            if (overSibling)
                w = std::fmax(w, sw);
        }
    }
    if (!place && Has(f, FRAME_ANCHOR_NODE_NO_MEASURE_WIDTH))
        w = 0;
    if (!place && Has(f, FRAME_ANCHOR_NODE_NO_MEASURE_HEIGHT))
        h = 0;
    // The offered room can fall below zero: a sibling ending at 195 of 200 with a gap of 10 leaves
    // -5. A negative size would turn the rectangle inside out.
    w = std::fmax(w, 0.0f);
    h = std::fmax(h, 0.0f);

    float x, y;
    // Used on an axis where the node names no relation to its sibling: it then lines up with the
    // sibling's group. In column 2, with a width of 200 and a node of 50, x is 150.
    unsigned column = AnchorIndex(groupFlags) % 3, row = AnchorIndex(groupFlags) / 3;
    if (parentRelative) {
        x = Has(f, FRAME_ANCHOR_NODE_LEFT) ? 0 : Has(f, FRAME_ANCHOR_NODE_RIGHT) ? W - w : (W - w) / 2;
        y = Has(f, FRAME_ANCHOR_NODE_BOTTOM) ? 0 : Has(f, FRAME_ANCHOR_NODE_TOP) ? H - h : (H - h) / 2;
    } else {
        // The flags are tested in the same order as for the available room above. The two chains
        // must stay alike, or a node would be sized for one side and put on another.
        if (Has(f, FRAME_ANCHOR_NODE_RIGHT_OF))
            x = s.x1 + gap;
        else if (Has(f, FRAME_ANCHOR_NODE_LEFT_OF))
            x = s.x0 - w - gap;
        else if (Has(f, FRAME_ANCHOR_NODE_LEFT))
            x = s.x0;
        else if (Has(f, FRAME_ANCHOR_NODE_CENTRE))
            x = scx - w / 2;
        else if (Has(f, FRAME_ANCHOR_NODE_RIGHT))
            x = s.x1 - w;
        else
            x = column == 1 ? 0 : column == 2 ? W - w : (W - w) / 2;
        // With y growing upward, a node above starts at the sibling's top edge, and one below has
        // its own height taken off.
        if (Has(f, FRAME_ANCHOR_NODE_ABOVE))
            y = s.y1 + gap;
        else if (Has(f, FRAME_ANCHOR_NODE_BELOW))
            y = s.y0 - h - gap;
        else if (Has(f, FRAME_ANCHOR_NODE_BOTTOM))
            y = s.y0;
        else if (Has(f, FRAME_ANCHOR_NODE_CENTRE))
            y = scy - h / 2;
        else if (Has(f, FRAME_ANCHOR_NODE_TOP))
            y = s.y1 - h;
        else
            y = row == 0 ? 0 : row == 2 ? H - h : (H - h) / 2;
    }
    x += off.x;
    y += off.y;
    // Keeps the child inside the frame, popups excepted. Zero is applied last, so an oversized
    // child starts at the left or bottom edge and overflows the far side: 120 in a width of 100
    // gives x = 0, not -20.
    if (!(child && (child->m_style & FRAME_STYLE_POPUP))) {
        x = std::fmax(std::fmin(x, W - w), 0.0f);
        y = std::fmax(std::fmin(y, H - h), 0.0f);
    }

    FrameRect rect = {x, y, x + w, y + h};
    FrameRect& group = state.groups[AnchorIndex(groupFlags)];
    group = {std::fmin(group.x0, rect.x0), std::fmin(group.y0, rect.y0), std::fmax(group.x1, rect.x1),
             std::fmax(group.y1, rect.y1)};
    m_placedIndex = (int)state.anchorFlags.Add({m_childCode, rect, groupFlags});
    // The pointer is null if there was no child or it went while being measured.
    if (place && child)
        FrameRectSetAnchored(child, {x, y}, {w, h}, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
}

// A node can be anchored to the frame and still name a sibling. Solve then positions it by the
// frame alone, so the size must be raised here until both groups fit side by side with a gap.
void CAnchorNode::MeasureAdjust(const FrameAnchorState& state, FrameVec2* size) {
    const unsigned f = m_flags;
    if (!Has(f, FRAME_ANCHOR_NODE_PARENT) || !(f & (HORIZONTAL_SIBLING | VERTICAL_SIBLING)) || m_placedIndex < 0)
        return;
    int siblingIndex = m_siblingCode == FRAME_ANCHOR_NODE_PREVIOUS ? m_placedIndex - 1
                                                                   : state.FindSibling(m_siblingCode, m_placedIndex);
    if (siblingIndex < 0)
        return;
    unsigned b = AnchorIndex(state.anchorFlags[siblingIndex].groupFlags);
    unsigned c = AnchorIndex(state.anchorFlags[m_placedIndex].groupFlags);
    float gap = FrameGetStyleFontHeight(0);
    if (f & HORIZONTAL_SIBLING) {
        float wb = state.GroupWidth(b), wc = state.GroupWidth(c);
        // If one of the two is centred, the other's width is kept free on both sides. With wb =
        // 40, wc = 60 and a gap of 10, a centred c needs 2 * 50 + 60 = 160, while two side groups
        // need 110.
        float need = IsCentreColumn(c) ? 2 * (wb + gap) + wc : IsCentreColumn(b) ? 2 * (wc + gap) + wb : wb + wc + gap;
        size->x = std::fmax(size->x, need);
    }
    if (f & VERTICAL_SIBLING) {
        float hb = state.GroupHeight(b), hc = state.GroupHeight(c);
        float need = IsMiddleRow(c) ? 2 * (hb + gap) + hc : IsMiddleRow(b) ? 2 * (hc + gap) + hb : hb + hc + gap;
        size->y = std::fmax(size->y, need);
    }
}

// One row or column of groups: two sides and the centre between them.
float LineTotal(const FrameAnchorState& state, unsigned sideA, unsigned centre, unsigned sideB, bool widths,
                float gap) {
    auto extent = [&](unsigned group) { return widths ? state.GroupWidth(group) : state.GroupHeight(group); };
    unsigned n = !state.GroupEmpty(sideA) + !state.GroupEmpty(sideB);
    float total;
    if (state.GroupEmpty(centre)) {
        // Also keeps n - 1 below from wrapping round when nothing is there.
        if (!n)
            return 0;
        total = extent(sideA) + extent(sideB);
    } else {
        // The wider side is reserved twice, so that the centre can stay in the middle: sides of 30
        // and 50 round a centre of 100 make 200, and two gaps of 10 bring it to 220.
        total = extent(centre) + 2 * std::fmax(extent(sideA), extent(sideB));
        ++n;
    }
    return (float)(n - 1) * gap + total;
}

}  // namespace

void FrameLayoutNodesPlace(Frame* frame, float width, float height) {
    FrameId id = frame->Id();
    FrameAnchorState state(width, height);
    // The count is read afresh on each pass, and only after the check below has shown that the
    // frame still exists.
    for (unsigned index = 0; index < frame->m_layoutNodes.Count(); ++index) {
        frame->m_layoutNodes[index]->Solve(state, frame, true);
        if (!CMsg::Validate(id))
            return;
    }
}

// Solves the nodes against the offered space without moving a child, then reads the needed size
// from the groups. A frame that goes on the way measures as zero.
FrameVec2 FrameLayoutNodesMeasure(Frame* frame, float width, float height) {
    FrameId id = frame->Id();
    FrameAnchorState state(width, height);
    for (unsigned index = 0; index < frame->m_layoutNodes.Count(); ++index) {
        frame->m_layoutNodes[index]->Solve(state, frame, false);
        if (!CMsg::Validate(id))
            return {0, 0};
    }
    float gap = FrameGetStyleFontHeight(0);
    FrameVec2 size = {0, 0};
    // Side, centre, side, as LineTotal takes them; the group numbers put the centre first.
    const unsigned lines[3][3] = {{GROUP_BOTTOM_LEFT, GROUP_BOTTOM_CENTRE, GROUP_BOTTOM_RIGHT},
                                  {GROUP_MIDDLE_LEFT, GROUP_CENTRE, GROUP_MIDDLE_RIGHT},
                                  {GROUP_TOP_LEFT, GROUP_TOP_CENTRE, GROUP_TOP_RIGHT}};
    for (const auto& row : lines)
        size.x = std::fmax(size.x, LineTotal(state, row[0], row[1], row[2], true, gap));
    for (unsigned column = 0; column < 3; ++column) {
        size.y = std::fmax(size.y,
                           LineTotal(state, lines[0][column], lines[1][column], lines[2][column], false, gap));
    }
    // Runs when the groups are complete, and can only raise the size.
    for (CFrameLayoutNode* node : frame->m_layoutNodes)
        node->MeasureAdjust(state, &size);
    return size;
}

void FrameLayoutNodesDestroy(Frame* frame) {
    TArray<CFrameLayoutNode*>& nodes = frame->m_layoutNodes;
    // The frame owns its nodes. Each is taken off the list before it is deleted, so the list never
    // holds a dead pointer.
    while (nodes.Count())
        delete nodes.Pop();
    nodes.Clear();
}

void FrameAddLayoutNode(FrameId frameId, unsigned childCode, unsigned flags, unsigned siblingCode) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    // The first node has no sibling to stand by, so it is anchored to the frame whatever the
    // caller passed.
    if (!frame->m_layoutNodes.Count())
        flags |= FRAME_ANCHOR_NODE_PARENT;
    frame->m_layoutNodes.Add(new CAnchorNode(childCode, flags, siblingCode));
    FrameRectContentSizeChanged(frame);
    // The pointer is used again only if the id still holds after the size change.
    if (CMsg::Validate(frameId))
        FrameQueueLayout(frame, false);
}

// Sets the pairs of the node added last, so it must follow that node's FrameAddLayoutNode before
// another is added. The cast holds because that function adds nothing but CAnchorNode.
void FrameSetLayoutNodePairs(FrameId frameId, FrameVec2 first, FrameVec2 second) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    ASSERT(frame->m_layoutNodes.Count());
    auto* node = static_cast<CAnchorNode*>(*frame->m_layoutNodes.Top());
    node->m_first = first;
    node->m_second = second;
    FrameQueueLayout(frame, false);
}
