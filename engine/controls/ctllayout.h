// The layout tree of a window: columns that stack their children vertically,
// rows that stack them horizontally, child frames named by child code and
// fixed spacers. A window builds the tree once and then measures its content
// with it (FRAME_MSG_MEASURE) or places its children (FRAME_MSG_LAYOUT), both
// through the frame system's margin placement, whose flags the nodes carry.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

namespace Ui {

class CLayout {
public:
    // Margin flags: the frame system's placement flags.
    static const unsigned BOTTOM = FRAME_PLACE_BOTTOM;  // y0, y growing upward
    static const unsigned CENTER = FRAME_PLACE_CENTRE;  // every axis without another bit
    static const unsigned LEFT = FRAME_PLACE_LEFT;
    static const unsigned RIGHT = FRAME_PLACE_RIGHT;
    static const unsigned TOP = FRAME_PLACE_TOP;
    static const unsigned FILL_H = FRAME_PLACE_FILL_WIDTH;
    static const unsigned FILL_V = FRAME_PLACE_FILL_HEIGHT;
    static const unsigned OCCUPY_H = FRAME_PLACE_CONSUME_WIDTH;   // the width used leaves the remaining rectangle
    static const unsigned OCCUPY_V = FRAME_PLACE_CONSUME_HEIGHT;  // and the height
    static const unsigned HORIZONTAL_MASK = CENTER | LEFT | RIGHT | FILL_H;
    static const unsigned VERTICAL_MASK = BOTTOM | CENTER | TOP | FILL_V;

    // Placement codes of the builders: horizontal 0 left, 1 centred, 2 right,
    // 3 fill; vertical 0 top, 1 centred, 2 bottom, 3 fill.
    static unsigned MakeFlags(unsigned hPlace, unsigned vPlace, unsigned occupy);

    enum DimsKind : unsigned { DIMS_MAX = 0, DIMS_MIN = 1, DIMS_EXACT = 2 };
    enum NodeType : unsigned { CODE_COLUMN = 0, CODE_FRAME = 1, CODE_SPACER = 2, CODE_ROW = 3 };

    class SizeNode {
    public:
        // A maximum's zero dimension is unbounded.
        SizeNode* SetDims(FrameVec2 dims, unsigned dimsType);
        SizeNode* SetMargins(float left, float bottom, float right, float top);
        SizeNode* SetKeepWhenHidden(bool keep);  // the node keeps its space while its frame is hidden

        union {
            unsigned m_childCode;
            float m_amount;
        };
        FrameVec2 m_dims;
        uint8_t m_nodeFlags;
        FrameRect m_margins;  // left, bottom, right, top
        unsigned m_marginFlags;
        NodeType m_nodeType;
    };

    CLayout() : m_nodes(64) {}
    ~CLayout() { Clear(); }
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;

    void SetFrame(FrameId frameId) { m_frameId = frameId; }
    FrameId GetFrame() const { return m_frameId; }
    void Clear();

    // Builders: each returns the node it appended. A column or row is closed by End.
    SizeNode* BeginColumn(unsigned hPlace, unsigned vPlace, unsigned occupy);
    SizeNode* BeginColumnEx(unsigned flags, FrameVec2 dims, unsigned dimsType);
    SizeNode* BeginRow(unsigned hPlace, unsigned vPlace, unsigned occupy);
    SizeNode* BeginRowEx(unsigned flags, FrameVec2 dims, unsigned dimsType);
    SizeNode* AddFrame(unsigned childCode, unsigned hPlace, unsigned vPlace, unsigned occupy);
    SizeNode* AddFrameEx(unsigned childCode, unsigned flags, FrameVec2 dims, unsigned dimsType);
    SizeNode* AddSpace(float amount, unsigned hPlace, unsigned vPlace);
    void End();

    // A zero bound is unbounded; an empty layout needs {0, 0}.
    FrameVec2 Measure(FrameVec2 bounds) const;
    // Places the child frames inside the rectangle (the frame's client units).
    void Layout(const FrameRect& rect) const;

private:
    SizeNode* Append(NodeType type, unsigned flags, FrameVec2 dims, unsigned dimsType);
    unsigned AdjustSpacerFlags(unsigned flags) const;
    bool TakesPart(const SizeNode* node) const;
    FrameVec2 MeasureNode(unsigned* index, FrameVec2 bound, NodeType axis) const;
    void PlaceNode(unsigned* index, FrameRect* rect, NodeType axis) const;
    void CheckWalked(unsigned index) const;

    FrameId m_frameId = 0;
    TArray<SizeNode*> m_nodes;  // building order; null closes the innermost column or row
};

}  // namespace Ui
