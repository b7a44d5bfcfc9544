// One walk of a window's children for both its layout and its measure: each
// child is placed along the shrinking margins or, when measuring, only adds
// to the size taken.
#pragma once

#include "engine/frame/frame.h"

class CUiMargins {
public:
    CUiMargins(float width, float height, bool place) : m_margins{0, 0, width, height}, m_place(place) {}

    // Parameters that fix the child's width.
    static FrameMarginsParams Width(float width) {
        FrameMarginsParams params = {};
        params.inputMask = FRAME_INPUT_WIDTH;
        params.width = width;
        return params;
    }
    // The child's size as placed.
    FrameVec2 Put(FrameId child, unsigned flags, FrameMarginsParams params = {}) {
        if (m_place)
            FrameMarginsPlace(child, flags, &m_margins, &params);
        else
            FrameMarginsAdd(child, flags, &m_margins, &m_occupied, &params);
        return {params.resultWidth, params.resultHeight};
    }
    void Gap(float amount, unsigned edges) {
        if (m_place)
            FrameMarginsShrink(amount, edges, &m_margins);
        else
            FrameMarginsApply(amount, edges, &m_margins, &m_occupied);
    }
    bool Placing() const { return m_place; }
    // The size taken (measuring only).
    FrameVec2 Occupied() const { return m_occupied; }

private:
    FrameRect m_margins;
    FrameVec2 m_occupied = {0, 0};
    bool m_place;
};
