// The layout tree: measuring and placing by margin flags.
#include "engine/controls/ctllayout.h"

#include <cmath>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/pool.h"
#include "base/rtl/rtlmath.h"

namespace Ui {

namespace {

// Keeps a layout tree as a flat list in building order, where a null entry ends the innermost open
// column or row. Measure and Layout walk that list recursively with one shared index, each call
// leaving it on the last entry of its node. Placing a container first measures it through a copy
// of the index, then hands its box to its children, which each cut their share from what remains.
// The builders must therefore close each container with End before either walk. The value here
// stands for a bound or maximum given as zero.
const float UNBOUNDED = 100000;

// Node flags.
const uint8_t NODE_DIMS_MAX = 0x1;
const uint8_t NODE_DIMS_MIN = 0x2;
const uint8_t NODE_DIMS_EXACT = 0x4;
const uint8_t NODE_KEEP_WHEN_HIDDEN = 0x8;
// The three kinds exclude each other; SetDims clears this mask before it sets one.
const uint8_t NODE_DIMS_MASK = NODE_DIMS_MAX | NODE_DIMS_MIN | NODE_DIMS_EXACT;

const unsigned OCCUPY = CLayout::OCCUPY_H | CLayout::OCCUPY_V;
const unsigned L = CLayout::LEFT, R = CLayout::RIGHT, B = CLayout::BOTTOM, T = CLayout::TOP;
const unsigned C = CLayout::CENTER, FH = CLayout::FILL_H, FV = CLayout::FILL_V;

// Shared by the nodes of all layouts; each layout gives its own back in Clear.
CFixedPool s_nodePool;

bool Has(unsigned flags, unsigned bits) {
    return (flags & bits) != 0;
}

// Each axis needs a placement, and CENTER counts for both since it is in both masks. LEFT with
// CENTER is valid: left, and centred vertically. Opposite edges, or a fill together with an edge
// of the same axis, are refused.
void ValidateFlags(unsigned marginFlags) {
    ASSERT_TEXT(marginFlags & CLayout::HORIZONTAL_MASK, "marginFlags & HORIZONTAL_MASK");
    ASSERT_TEXT(marginFlags & CLayout::VERTICAL_MASK, "marginFlags & VERTICAL_MASK");
    ASSERT_TEXT(!(Has(marginFlags, L) && Has(marginFlags, R)), "!(((marginFlags) & (LEFT)) && ((marginFlags) & (RIGHT)))");
    ASSERT_TEXT(!(Has(marginFlags, B) && Has(marginFlags, T)), "!(((marginFlags) & (BOTTOM)) && ((marginFlags) & (TOP)))");
    ASSERT_TEXT(!(Has(marginFlags, FH) && Has(marginFlags, L | R)),
                "!(((marginFlags) & (FILL_H)) && ((marginFlags) & (LEFT | RIGHT)))");
    ASSERT_TEXT(!(Has(marginFlags, FV) && Has(marginFlags, B | T)),
                "!(((marginFlags) & (FILL_V)) && ((marginFlags) & (BOTTOM | TOP)))");
}

// The flags of a node as its container's axis sees them: the occupy bit of
// the other axis goes, and a node centred on both axes occupies nothing.
unsigned AxisFilter(unsigned flags, CLayout::NodeType axis) {
    // Without its occupy bits such a node lies over its siblings instead of pushing them along.
    if ((flags & ~OCCUPY) == C)
        return flags & ~OCCUPY;
    return flags & ~(axis == CLayout::CODE_ROW ? CLayout::OCCUPY_V : CLayout::OCCUPY_H);
}

FrameVec2 Pad(const CLayout::SizeNode* node) {
    return {node->m_margins.x0 + node->m_margins.x1, node->m_margins.y0 + node->m_margins.y1};
}

// Where the content of one extent goes in [lo, hi] by the flags of its axis.
void PlaceExtent(unsigned flags, unsigned low, unsigned high, unsigned fill, float size, float* lo, float* hi) {
    if (flags & low)
        *hi = *lo + size;
    else if (flags & high)
        *lo = *hi - size;
    else if (!(flags & fill) && (flags & C)) {
        // In 0 to 100 a size of 40 goes to 30 to 70. A fill never gets here and keeps the whole
        // range.
        const float start = *lo + (*hi - *lo - size) * 0.5f;
        *lo = start;
        *hi = start + size;
    }
}

}  // namespace

unsigned CLayout::MakeFlags(unsigned hPlace, unsigned vPlace, unsigned occupy) {
    unsigned flags = 0;
    switch (hPlace) {
    case 0: flags |= LEFT; break;
    case 1: break;
    case 2: flags |= RIGHT; break;
    case 3: flags |= FILL_H; break;
    default: ASSERT_SWITCH_UNREACHED(hPlace);
    }
    switch (vPlace) {
    case 0: flags |= TOP; break;
    case 1: flags |= CENTER; break;
    case 2: flags |= BOTTOM; break;
    case 3: flags |= FILL_V; break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'hPlace'");
    }
    // A centred axis gets no occupy bit: places 0 and 1 with occupy set give LEFT, CENTER and
    // OCCUPY_H.
    if (occupy) {
        if (hPlace != 1)
            flags |= OCCUPY_H;
        if (vPlace != 1)
            flags |= OCCUPY_V;
    }
    return flags;
}

// Zero is read per axis: for a maximum it becomes the unbounded value, while for a minimum or
// exact size it stays zero and leaves that axis to the measured content.
CLayout::SizeNode* CLayout::SizeNode::SetDims(FrameVec2 dims, unsigned dimsType) {
    uint8_t kind = 0;
    switch (dimsType) {
    case DIMS_MAX:
        kind = NODE_DIMS_MAX;
        dims = {dims.x ? dims.x : UNBOUNDED, dims.y ? dims.y : UNBOUNDED};
        break;
    case DIMS_MIN: kind = NODE_DIMS_MIN; break;
    case DIMS_EXACT: kind = NODE_DIMS_EXACT; break;
    default: ASSERT_SWITCH_UNREACHED(dimsType); return this;
    }
    m_dims = dims;
    // Only the kind is replaced, so a keep-when-hidden flag set earlier survives.
    m_nodeFlags = (uint8_t)((m_nodeFlags & ~NODE_DIMS_MASK) | kind);
    return this;
}

CLayout::SizeNode* CLayout::SizeNode::SetMargins(float left, float bottom, float right, float top) {
    m_margins = {left, bottom, right, top};
    return this;
}

// Matters for frame nodes only, since TakesPart accepts the other types before it looks at this
// flag.
CLayout::SizeNode* CLayout::SizeNode::SetKeepWhenHidden(bool keep) {
    m_nodeFlags = (uint8_t)(keep ? m_nodeFlags | NODE_KEEP_WHEN_HIDDEN : m_nodeFlags & ~NODE_KEEP_WHEN_HIDDEN);
    return this;
}

// Node pointers returned by the builders are dead after this. The null end entries own nothing and
// are skipped.
void CLayout::Clear() {
    for (SizeNode* node : m_nodes) {
        if (node)
            s_nodePool.Free(node);
    }
    m_nodes.Clear();
}

CLayout::SizeNode* CLayout::Append(NodeType type, unsigned flags, FrameVec2 dims, unsigned dimsType) {
    SizeNode* node = new (s_nodePool.Alloc(sizeof(SizeNode), "Ui::CLayout::SizeNode")) SizeNode;
    node->m_childCode = 0;
    node->m_dims = {0, 0};
    // Must be zero before SetDims, which keeps the bits outside its mask; pool memory gets no
    // initial values from the class.
    node->m_nodeFlags = 0;
    node->m_margins = {0, 0, 0, 0};
    node->m_marginFlags = flags;
    node->m_nodeType = type;
    node->SetDims(dims, dimsType);
    m_nodes.Add(node);
    return node;
}

CLayout::SizeNode* CLayout::BeginColumn(unsigned hPlace, unsigned vPlace, unsigned occupy) {
    return BeginColumnEx(MakeFlags(hPlace, vPlace, occupy), {0, 0}, DIMS_MAX);
}

CLayout::SizeNode* CLayout::BeginColumnEx(unsigned flags, FrameVec2 dims, unsigned dimsType) {
    // Only the first container may have no flags at all. It then takes the whole rectangle given
    // to Layout.
    if (m_nodes.Count() || flags)
        ValidateFlags(flags);
    return Append(CODE_COLUMN, flags, dims, dimsType);
}

CLayout::SizeNode* CLayout::BeginRow(unsigned hPlace, unsigned vPlace, unsigned occupy) {
    return BeginRowEx(MakeFlags(hPlace, vPlace, occupy), {0, 0}, DIMS_MAX);
}

CLayout::SizeNode* CLayout::BeginRowEx(unsigned flags, FrameVec2 dims, unsigned dimsType) {
    if (m_nodes.Count() || flags)
        ValidateFlags(flags);
    return Append(CODE_ROW, flags, dims, dimsType);
}

CLayout::SizeNode* CLayout::AddFrame(unsigned childCode, unsigned hPlace, unsigned vPlace, unsigned occupy) {
    return AddFrameEx(childCode, MakeFlags(hPlace, vPlace, occupy), {0, 0}, DIMS_MAX);
}

CLayout::SizeNode* CLayout::AddFrameEx(unsigned childCode, unsigned flags, FrameVec2 dims, unsigned dimsType) {
    // A frame cannot be the root: a column or row has to come first.
    ASSERT_TEXT(m_nodes.Count() != 0, "m_nodes.Count() != 0");
    ValidateFlags(flags);
    SizeNode* node = Append(CODE_FRAME, flags, dims, dimsType);
    node->m_childCode = childCode;
    return node;
}

CLayout::SizeNode* CLayout::AddSpace(float amount, unsigned hPlace, unsigned vPlace) {
    unsigned marginFlags = MakeFlags(hPlace, vPlace, 1);
    if (marginFlags & (LEFT | RIGHT))
        marginFlags |= OCCUPY_H;
    if (marginFlags & (BOTTOM | TOP))
        marginFlags |= OCCUPY_V;
    ASSERT(marginFlags);
    // A spacer has a fixed amount, so filling an axis makes no sense for it.
    ASSERT_TEXT(!(marginFlags & (FILL_H | FILL_V)), "!IS_TRUE(marginFlags & (FILL_H | FILL_V))");
    SizeNode* node = Append(CODE_SPACER, marginFlags, {0, 0}, DIMS_MAX);
    // Shares its storage with m_childCode, so it is written after Append has zeroed that.
    node->m_amount = amount;
    return node;
}

void CLayout::End() {
    ASSERT(m_nodes.Count());
    m_nodes.Add(nullptr);
}

// Expects flags already through AxisFilter, which leaves at most one occupy bit. In a column, LEFT
// and TOP with both occupy bits come down to TOP and OCCUPY_V, so the amount counts as height.
unsigned CLayout::AdjustSpacerFlags(unsigned flags) const {
    if (!(flags & OCCUPY_H))
        flags &= ~HORIZONTAL_MASK;
    if (!(flags & OCCUPY_V))
        flags &= ~VERTICAL_MASK;
    return flags;
}

// A frame whose child does not exist takes no part, even with the keep flag; that flag only helps
// a child that is hidden.
bool CLayout::TakesPart(const SizeNode* node) const {
    if (node->m_nodeType != CODE_FRAME)
        return true;
    const FrameId child = FrameGetChild(m_frameId, node->m_childCode);
    return child && (FrameIsShown(child) || (node->m_nodeFlags & NODE_KEEP_WHEN_HIDDEN));
}

// The walk must end on the root's own end entry. A missing End, or a second root after the first,
// fails here.
void CLayout::CheckWalked(unsigned index) const {
    ASSERT(index == m_nodes.Count() - 1);
    ASSERT(*m_nodes.Top() == NULL);
}

FrameVec2 CLayout::Measure(FrameVec2 bounds) const {
    ASSERT(m_frameId);
    if (!m_nodes.Count())
        return {0, 0};
    const FrameVec2 bound = {bounds.x ? bounds.x : UNBOUNDED, bounds.y ? bounds.y : UNBOUNDED};
    unsigned index = 0;
    // The root is treated as the child of a column, so its OCCUPY_H is dropped.
    const FrameVec2 size = MeasureNode(&index, bound, CODE_COLUMN);
    CheckWalked(index);
    return size;
}

void CLayout::Layout(const FrameRect& rect) const {
    ASSERT(m_frameId);
    if (!m_nodes.Count())
        return;
    // A copy, because PlaceNode cuts down the rectangle it is given.
    FrameRect remaining = rect;
    unsigned index = 0;
    PlaceNode(&index, &remaining, CODE_COLUMN);
    CheckWalked(index);
}

// Measures the node at *index, leaving *index on the node's last entry (its
// own, or its container's end entry).
FrameVec2 CLayout::MeasureNode(unsigned* index, FrameVec2 bound, NodeType axis) const {
    const SizeNode* node = m_nodes[*index];
    ASSERT(node);
    const bool takesPart = TakesPart(node);
    const unsigned flags = AxisFilter(node->m_marginFlags, axis);
    const FrameVec2 pad = Pad(node);
    FrameVec2 local = bound;
    // The maximum is applied before the margins come off, so it includes them: 100 with margins of
    // 10 and 10 leaves 80 for the content.
    if (node->m_nodeFlags & NODE_DIMS_MAX)
        local = {std::fmin(local.x, node->m_dims.x), std::fmin(local.y, node->m_dims.y)};
    bool known = false;
    if (node->m_nodeFlags & NODE_DIMS_EXACT) {
        // With only one dimension given, it replaces the bound on its axis, and the other axis is
        // measured under it.
        if (!node->m_dims.x && node->m_dims.y)
            local.y = node->m_dims.y;
        if (!node->m_dims.y && node->m_dims.x)
            local.x = node->m_dims.x;
        // With both given the child need not be asked; the size is filled in after the switch.
        known = node->m_dims.x && node->m_dims.y;
    }
    // Margins larger than the bound leave zero room, never a negative bound.
    local = {std::fmax(local.x - pad.x, 0.0f), std::fmax(local.y - pad.y, 0.0f)};
    FrameVec2 size = {0, 0};

    switch (node->m_nodeType) {
    case CODE_FRAME:
        if (takesPart && !known)
            size = FrameMeasure(FrameGetChild(m_frameId, node->m_childCode), local);
        break;
    case CODE_SPACER: {
        const unsigned spacer = AdjustSpacerFlags(flags);
        if (spacer & (LEFT | RIGHT))
            size.x = node->m_amount;
        else if (spacer & (BOTTOM | TOP))
            size.y = node->m_amount;
        break;
    }
    case CODE_COLUMN:
    case CODE_ROW: {
        const bool row = node->m_nodeType == CODE_ROW;
        // The recursive call stops on the child's last entry, so one step reaches the next sibling
        // or this container's end.
        for (++*index;; ++*index) {
            ASSERT_TEXT(*index < m_nodes.Count(), "node == NULL");
            const SizeNode* child = m_nodes[*index];
            if (!child)
                break;
            if (row)
                ASSERT_TEXT(child->m_marginFlags & HORIZONTAL_MASK, "node->m_marginFlags.TestBits(HORIZONTAL_MASK)");
            else
                ASSERT_TEXT(child->m_marginFlags & VERTICAL_MASK, "node->m_marginFlags.TestBits(VERTICAL_MASK)");
            const unsigned childFlags = AxisFilter(child->m_marginFlags, node->m_nodeType);
            FrameVec2 childSize = MeasureNode(index, local, node->m_nodeType);
            // A child with a minimum or exact size can report more than is left. With 30 left, a
            // child of 50 counts as 30, which keeps the remaining room from going negative.
            childSize = {std::fmin(childSize.x, local.x), std::fmin(childSize.y, local.y)};
            if (row) {
                size.y = std::fmax(size.y, childSize.y);
                if (childFlags & OCCUPY_H) {
                    size.x += childSize.x;
                    local.x -= childSize.x;
                    ASSERT_TEXT(local.x >= 0.0f, "localMaxDims.x >= 0.0f");
                }
            } else {
                size.x = std::fmax(size.x, childSize.x);
                // Only occupying children add up. Children of 100 by 20 and 60 by 30 make a column
                // of 100 by 50; one that does not occupy only widens it.
                if (childFlags & OCCUPY_V) {
                    size.y += childSize.y;
                    local.y -= childSize.y;
                    ASSERT_TEXT(local.y >= 0.0f, "localMaxDims.y >= 0.0f");
                }
            }
        }
        break;
    }
    }

    // A node that takes no part adds neither its dimensions nor its margins.
    if (takesPart) {
        if (node->m_nodeFlags & NODE_DIMS_EXACT) {
            if (node->m_dims.x)
                size.x = node->m_dims.x;
            if (node->m_dims.y)
                size.y = node->m_dims.y;
        } else if (node->m_nodeFlags & NODE_DIMS_MIN) {
            size = {std::fmax(size.x, node->m_dims.x), std::fmax(size.y, node->m_dims.y)};
        }
        // Exact and minimum sizes exclude the margins: an exact width of 50 with margins of 5 and
        // 5 reports 60.
        size = {size.x + pad.x, size.y + pad.y};
    }
    // An axis without room left takes all it was given.
    if (local.x == 0)
        size.x = bound.x;
    // Margins of 30 in a bound of 20 leave no room, and the node reports 20 rather than 30.
    if (local.y == 0)
        size.y = bound.y;
    return size;
}

// Places the node at *index inside *rect, which shrinks by what it uses.
void CLayout::PlaceNode(unsigned* index, FrameRect* rect, NodeType axis) const {
    const SizeNode* node = m_nodes[*index];
    ASSERT(node);
    const bool takesPart = TakesPart(node);
    const unsigned flags = AxisFilter(node->m_marginFlags, axis);
    const FrameVec2 pad = Pad(node);
    const FrameRect& m = node->m_margins;
    // Taken before the margins are cut off, because MeasureNode subtracts them itself.
    FrameVec2 inner = {rect->x1 - rect->x0, rect->y1 - rect->y0};
    if (node->m_nodeFlags & NODE_DIMS_MAX)
        inner = {std::fmin(inner.x, node->m_dims.x), std::fmin(inner.y, node->m_dims.y)};

    // Kept so that an axis the node does not occupy can be given back to its siblings at the end.
    const FrameRect before = *rect;
    const bool centreH = !(flags & (LEFT | RIGHT | FILL_H)) && (flags & CENTER);
    const bool centreV = !(flags & (BOTTOM | TOP | FILL_V)) && (flags & CENTER);
    // An edge placement cuts only the margin on its own edge here; the opposite one follows once
    // the node's size is used. Centred and filled axes lose both now.
    if (takesPart) {
        if (flags & LEFT || centreH || flags & FILL_H)
            FrameMarginsShrink(m.x0, LEFT, rect);
        if (flags & RIGHT || centreH || flags & FILL_H)
            FrameMarginsShrink(m.x1, RIGHT, rect);
        if (flags & BOTTOM || centreV || flags & FILL_V)
            FrameMarginsShrink(m.y0, BOTTOM, rect);
        if (flags & TOP || centreV || flags & FILL_V)
            FrameMarginsShrink(m.y1, TOP, rect);
    }

    switch (node->m_nodeType) {
    case CODE_COLUMN:
    case CODE_ROW: {
        // Measuring walks the whole subtree, so it gets its own index and the placing walk still
        // starts at the container.
        unsigned measureIndex = *index;
        const FrameVec2 measured = MeasureNode(&measureIndex, inner, axis);
        // The margins are already off *rect, so they are taken out of the measured size too.
        const FrameVec2 content = {std::fmax(measured.x - pad.x, 0.0f), std::fmax(measured.y - pad.y, 0.0f)};
        FrameRect box = *rect;
        // BOTTOM is the low edge because y grows upward.
        PlaceExtent(flags, BOTTOM, TOP, FILL_V, content.y, &box.y0, &box.y1);
        PlaceExtent(flags, LEFT, RIGHT, FILL_H, content.x, &box.x0, &box.x1);
        ASSERT(MathRectIsValid(&box.x0));
        for (++*index;; ++*index) {
            ASSERT_TEXT(*index < m_nodes.Count(), "node == NULL");
            const SizeNode* child = m_nodes[*index];
            if (!child)
                break;
            ASSERT_TEXT(node->m_nodeType != CODE_ROW || (child->m_marginFlags & HORIZONTAL_MASK),
                        "thisNode->m_nodeType != CODE_ROW || IS_TRUE(node->m_marginFlags & HORIZONTAL_MASK)");
            ASSERT_TEXT(node->m_nodeType != CODE_COLUMN || (child->m_marginFlags & VERTICAL_MASK),
                        "thisNode->m_nodeType != CODE_COLUMN || IS_TRUE(node->m_marginFlags & VERTICAL_MASK)");
            // Children cut from the box, not from *rect, so nothing they use reaches the
            // container's siblings directly.
            PlaceNode(index, &box, node->m_nodeType);
        }
        // What the container used leaves the edge it sits on: a column at the top with 30 of
        // content turns 0 to 100 into 0 to 70. A filled axis gives up nothing here.
        if ((flags & OCCUPY_V) && (flags & (BOTTOM | TOP)))
            FrameMarginsShrink(content.y, flags & (BOTTOM | TOP), rect);
        if ((flags & OCCUPY_H) && (flags & (LEFT | RIGHT)))
            FrameMarginsShrink(content.x, flags & (LEFT | RIGHT), rect);
        break;
    }
    case CODE_FRAME:
        if (takesPart) {
            FrameMarginsParams params = {};
            const struct {
                float dim, marginSum;
                bool fill;
                unsigned exact, atLeast, atMost;
                float* out;
            } axes[2] = {
                {node->m_dims.x, pad.x, (flags & FILL_H) != 0, FRAME_INPUT_WIDTH, FRAME_INPUT_WIDTH_MAX,
                 FRAME_INPUT_WIDTH_MIN, &params.width},
                {node->m_dims.y, pad.y, (flags & FILL_V) != 0, FRAME_INPUT_HEIGHT, FRAME_INPUT_HEIGHT_MAX,
                 FRAME_INPUT_HEIGHT_MIN, &params.height},
            };
            for (const auto& a : axes) {
                // Zero means no limit on this axis, so its input bit stays clear.
                if (!a.dim)
                    continue;
                if (node->m_nodeFlags & NODE_DIMS_EXACT) {
                    // Fill wins over an exact size, which is then ignored on that axis.
                    if (!a.fill) {
                        params.inputMask |= a.exact;
                        *a.out = a.dim;
                    }
                } else if (node->m_nodeFlags & NODE_DIMS_MIN) {
                    params.inputMask |= a.atLeast;
                    *a.out = a.dim;
                } else {
                    // The maximum includes the margins, as in MeasureNode, so they come off here.
                    // One left open arrives as 100000.
                    params.inputMask |= a.atMost;
                    *a.out = std::fmax(a.dim - a.marginSum, 0.0f);
                }
            }
            // The occupy bits left in the flags decide whether the space the frame uses also
            // leaves *rect.
            FrameMarginsPlace(FrameGetChild(m_frameId, node->m_childCode), flags, rect, &params);
        }
        break;
    case CODE_SPACER: {
        // A spacer across its container's axis has no edge left: it takes nothing.
        const unsigned spacer = AdjustSpacerFlags(flags);
        if (spacer & EDGE_FLAGS)
            FrameMarginsShrink(node->m_amount, spacer, rect);
        break;
    }
    }

    if (takesPart) {
        // The far margin separates this node from the next. From 0 to 200, margins of 4 and 6
        // around a width of 50 at the left leave 60 to 200.
        if (flags & OCCUPY_H) {
            if (flags & LEFT)
                FrameMarginsShrink(m.x1, LEFT, rect);
            else if (flags & RIGHT)
                FrameMarginsShrink(m.x0, RIGHT, rect);
        } else if (pad.x) {
            // Undoes the margin cuts, so siblings sharing this axis see its full extent.
            rect->x0 = before.x0;
            rect->x1 = before.x1;
        }
        if (flags & OCCUPY_V) {
            if (flags & BOTTOM)
                FrameMarginsShrink(m.y1, BOTTOM, rect);
            else if (flags & TOP)
                FrameMarginsShrink(m.y0, TOP, rect);
        } else if (pad.y) {
            rect->y0 = before.y0;
            rect->y1 = before.y1;
        }
    }
    ASSERT(MathRectIsValid(&rect->x0));
}

}  // namespace Ui
