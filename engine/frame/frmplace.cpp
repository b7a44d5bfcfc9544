// Placement, measuring, point mapping, pixel snapping and the margin operations.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/frame/frmint.h"

// Rounds to the nearest integer and then narrows to 16 bits, so each dimension must fit int16_t.
static FrameSize16 WholePixels(FrameVec2 size) {
    return {(int16_t)MathRoundToInt(size.x), (int16_t)MathRoundToInt(size.y)};
}

void FrameSetPosition(FrameId frameId, const FramePosition& position) {
    ASSERT(frameId);
    FrameRectSetPosition(FrameFromId(frameId), position);
}

void FrameGetPosition(FrameId frameId, FramePosition* position) {
    ASSERT(frameId);
    ASSERT(position);
    *position = FrameFromId(frameId)->m_rect.m_position;
}

void FrameSetAnchoredRect(FrameId frameId, FrameVec2 offset, FrameVec2 size, unsigned anchors) {
    ASSERT(frameId);
    FrameRectSetAnchored(FrameFromId(frameId), offset, size, anchors);
}

// The offset is that of the lower left corner, with y upward, which is the form
// FrameMarginsPlaceEx computes.
void FrameSetRect(FrameId frameId, FrameVec2 offset, FrameVec2 size) {
    FrameSetAnchoredRect(frameId, offset, size, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
}

void FrameMoveTo(FrameId frameId, FrameVec2 point) {
    ASSERT(frameId);
    FrameRectMoveTo(FrameFromId(frameId), point);
}

void FrameSetSize(FrameId frameId, FrameVec2 size) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    FrameRectSetWidth(frame, size.x);
    FrameRectSetHeight(frame, size.y);
}

void FrameSetWidth(FrameId frameId, float width) {
    ASSERT(frameId);
    FrameRectSetWidth(FrameFromId(frameId), width);
}

void FrameSetHeight(FrameId frameId, float height) {
    ASSERT(frameId);
    FrameRectSetHeight(FrameFromId(frameId), height);
}

void FrameSetDefSize(FrameId frameId, FrameVec2 size) {
    ASSERT(frameId);
    FrameRectSetDefSize(FrameFromId(frameId), WholePixels(size));
}

FrameVec2 FrameGetDefSize(FrameId frameId) {
    ASSERT(frameId);
    return FrameRectGetDefSize(FrameFromId(frameId));
}

void FrameSetSizeField(FrameId frameId, FrameVec2 size) {
    ASSERT(frameId);
    FrameRectSetSizeField(FrameFromId(frameId), WholePixels(size));
}

void FrameSetScrollOffset(FrameId frameId, FrameVec2 offset) {
    ASSERT(frameId);
    FrameRectSetScrollOffset(FrameFromId(frameId), offset);
}

void FrameInvalidateLayout(FrameId frameId) {
    ASSERT(frameId);
    FrameQueueLayout(FrameFromId(frameId), true);
}

void FrameContentSizeChanged(FrameId frameId) {
    ASSERT(frameId);
    FrameRectContentSizeChanged(FrameFromId(frameId));
}

// --- queries

FrameRect FrameGetRect(FrameId frameId) {
    ASSERT(frameId);
    // Reads the clip rectangle, while FrameGetGeometry takes its size from m_frame; the two can
    // differ.
    return FrameFromId(frameId)->m_rect.m_clip;
}

FrameRect FrameGetMargins(FrameId frameId) {
    ASSERT(frameId);
    return FrameRectGetMargins(FrameFromId(frameId));
}

// Each output may be null and is then skipped. The parent's size is that of its client area; a
// frame without a parent gets the root size.
void FrameGetGeometry(FrameId frameId, FrameVec2* position, FrameVec2* size, FrameVec2* parentSize,
                      unsigned* anchors) {
    Frame* frame = FrameFromIdOrRoot(frameId);
    const FrameRect& r = frame->m_rect.m_frame;
    Frame* parent = frame->Parent();
    if (position)
        *position = FrameRectGetParentRelative(frame);
    if (size)
        *size = {r.x1 - r.x0, r.y1 - r.y0};
    if (parentSize) {
        if (parent) {
            const FrameRect& c = parent->m_rect.m_client;
            *parentSize = {c.x1 - c.x0, c.y1 - c.y0};
        } else {
            *parentSize = FrameGetRootSize();
        }
    }
    if (anchors)
        *anchors = frame->m_rect.m_position.anchors;
}

FrameVec2 FrameMeasure(FrameId frameId, FrameVec2 limit) {
    ASSERT(frameId);
    return FrameRectMeasure(FrameFromId(frameId), limit);
}

// Zero in both dimensions is how a measurement without limits is asked for.
FrameVec2 FrameMeasureUnbounded(FrameId frameId) {
    return FrameMeasure(frameId, {0, 0});
}

unsigned FrameHitTest(FrameId frameId, FrameVec2 point) {
    ASSERT(frameId);
    return FrameRectHitTest(FrameFromId(frameId), point);
}

// --- points and pixels

FrameVec2 FrameMapPoint(FrameId srcFrameId, FrameVec2 point, FrameId dstFrameId) {
    ASSERT(srcFrameId != dstFrameId);
    const FrameRect& src = FrameFromIdOrRoot(srcFrameId)->m_rect.m_client;
    const FrameRect& dst = FrameFromIdOrRoot(dstFrameId)->m_rect.m_client;
    // Goes through the space both client rectangles are given in: x 5 in a client starting at 100
    // is 105 there, and 75 in one starting at 30. Nothing is clamped to either frame.
    return {point.x + src.x0 - dst.x0, point.y + src.y0 - dst.y0};
}

FrameVec2 FrameMapNormalized(FrameId frameId, FrameVec2 point) {
    ASSERT(frameId);
    const FrameRect& c = FrameFromId(frameId)->m_rect.m_client;
    // Maps -1..1 across the client area, relative to its lower left corner: for a width of 200, -1
    // gives 0, 0 gives 100 and 1 gives 200.
    return {(point.x + 1) / 2 * (c.x1 - c.x0), (point.y + 1) / 2 * (c.y1 - c.y0)};
}

float FrameSnapToPixel(float value) {
    float pixel = FrameGetPixelSize();
    // Rounds up, but forgives a hundredth of a pixel so that float error doesn't cost a whole one:
    // with a pixel of 1, 10.005 stays 10 while 10.5 becomes 11.
    return std::ceil(value / pixel - 0.01f) * pixel;
}

// Snaps edges, not sizes: rectangles sharing an edge still share it afterwards, though a width may
// change by a fraction of a pixel.
FrameRect FrameSnapRect(FrameRect rect) {
    return {FrameSnapToPixel(rect.x0), FrameSnapToPixel(rect.y0), FrameSnapToPixel(rect.x1),
            FrameSnapToPixel(rect.y1)};
}

// To nearest, ties to even, at any distance: a frame placed far off the
// screen by what it shows still gets a camera.
FrameVec2 FrameSnapPoint(FrameVec2 point) {
    float pixel = FrameGetPixelSize();
    return {std::nearbyint(point.x / pixel) * pixel, std::nearbyint(point.y / pixel) * pixel};
}

// --- margins

void FrameMarginsShrink(float amount, unsigned marginsFlags, FrameRect* margins) {
    ASSERT(margins);
    // At least one edge must be named; FrameMarginsPlaceEx passes on only part of its flags, so
    // this limits what it can consume.
    ASSERT(marginsFlags & EDGE_FLAGS);
    // An edge stops at the opposite one, so the rectangle can become empty but not inverted. Edges
    // move in turn: 0..10 shrunk by 8 from left and right puts x0 at 8, then x1 stops at 8 too.
    if (marginsFlags & FRAME_PLACE_BOTTOM)
        margins->y0 = std::fmin(margins->y0 + amount, margins->y1);
    if (marginsFlags & FRAME_PLACE_LEFT)
        margins->x0 = std::fmin(margins->x0 + amount, margins->x1);
    if (marginsFlags & FRAME_PLACE_RIGHT)
        margins->x1 = std::fmax(margins->x1 - amount, margins->x0);
    if (marginsFlags & FRAME_PLACE_TOP)
        margins->y1 = std::fmax(margins->y1 - amount, margins->y0);
}

void FrameMarginsApply(float amount, unsigned marginsFlags, FrameRect* margins, FrameVec2* occupiedDims) {
    ASSERT(margins);
    ASSERT(occupiedDims);
    FrameRect old = *margins;
    FrameMarginsShrink(amount, marginsFlags, margins);
    // Counts how far the edges really moved, not the amount asked for: in a 10 wide rectangle
    // shrunk by 8 from both sides this adds 10, not 16.
    occupiedDims->x += (margins->x0 - old.x0) + (old.x1 - margins->x1);
    occupiedDims->y += (margins->y0 - old.y0) + (old.y1 - margins->y1);
}

// One dimension's size from the flags and the input mask.
static float ChooseSize(bool fill, float marginSize, unsigned mask, unsigned exact, unsigned min, unsigned max,
                        float input, float measured) {
    // The order is the precedence: filling beats an exact input, which beats the two bounds; with
    // no flag the measured size stands.
    if (fill)
        return marginSize;
    if (mask & exact)
        return input;
    // The min flag takes the smaller value, so the input acts as an upper bound: input 100 and
    // measured 140 give 100. The max flag below would give 140.
    if (mask & min)
        return std::fmin(input, measured);
    if (mask & max)
        return std::fmax(input, measured);
    return measured;
}

void FrameMarginsPlaceEx(FrameId frameId, unsigned flags, FrameRect* margins, FrameMarginsParams* params,
                         bool place) {
    ASSERT(frameId);
    ASSERT(margins);
    // Hands over the address of the first of the four floats, so they must stay adjacent in
    // FrameRect.
    ASSERT(MathRectIsValid(&margins->x0));
    unsigned mask = params ? params->inputMask : 0;
    ASSERT(mask < FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST);
    float inputWidth = params ? params->width : 0, inputHeight = params ? params->height : 0;
    float marginWidth = margins->x1 - margins->x0, marginHeight = margins->y1 - margins->y0;

    bool fillWidth = flags & FRAME_PLACE_FILL_WIDTH, fillHeight = flags & FRAME_PLACE_FILL_HEIGHT;
    bool widthFixed = fillWidth || (mask & FRAME_INPUT_WIDTH);
    bool heightFixed = fillHeight || (mask & FRAME_INPUT_HEIGHT);
    FrameVec2 measured = {0, 0};
    // Measuring is skipped when both dimensions are already settled. Otherwise a known one is the
    // limit for the other, so a frame given a width of 200 reports the height it needs at 200.
    if (!widthFixed || !heightFixed) {
        FrameVec2 limit = {mask & FRAME_INPUT_WIDTH ? inputWidth : marginWidth,
                           mask & FRAME_INPUT_HEIGHT ? inputHeight : marginHeight};
        measured = FrameMeasure(frameId, limit);
    }
    float width = ChooseSize(fillWidth, marginWidth, mask, FRAME_INPUT_WIDTH, FRAME_INPUT_WIDTH_MIN,
                             FRAME_INPUT_WIDTH_MAX, inputWidth, measured.x);
    float height = ChooseSize(fillHeight, marginHeight, mask, FRAME_INPUT_HEIGHT, FRAME_INPUT_HEIGHT_MIN,
                              FRAME_INPUT_HEIGHT_MAX, inputHeight, measured.y);

    float x = 0, y = 0;
    // An edge flag or filling wins over centring, and the one centre flag serves both axes: left
    // with centre puts the frame at the left edge, centred vertically. A 40 wide frame centred in
    // 0..100 gets x 30.
    if (flags & (FRAME_PLACE_LEFT | FRAME_PLACE_FILL_WIDTH))
        x = margins->x0;
    else if (flags & FRAME_PLACE_RIGHT)
        x = margins->x1 - width;
    else if (flags & FRAME_PLACE_CENTRE)
        x = margins->x0 + (marginWidth - width) * 0.5f;
    else
        ASSERT_TEXT(false, "No horizontal placement flags were specified.");
    if (flags & (FRAME_PLACE_BOTTOM | FRAME_PLACE_FILL_HEIGHT))
        y = margins->y0;
    else if (flags & FRAME_PLACE_TOP)
        y = margins->y1 - height;
    else if (flags & FRAME_PLACE_CENTRE)
        y = margins->y0 + (marginHeight - height) * 0.5f;
    else
        ASSERT_TEXT(false, "No vertical placement flags were specified.");

    // Measuring may have run the frame's own code, so the id is checked again. The margins and
    // results below are updated even if the frame is gone.
    if (place && FrameIsValid(frameId))
        FrameSetRect(frameId, {x, y}, {width, height});

    // A filled width uses up everything, so the margins collapse to their middle. Otherwise the
    // cut is made at the side the frame sits on; a frame that is only centred has no such side,
    // and consuming its width trips the edge assertion in FrameMarginsShrink.
    if (flags & FRAME_PLACE_CONSUME_WIDTH) {
        if (fillWidth)
            margins->x0 = margins->x1 = (margins->x0 + margins->x1) * 0.5f;
        else
            FrameMarginsShrink(width, flags & (FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT), margins);
    }
    if (flags & FRAME_PLACE_CONSUME_HEIGHT) {
        if (fillHeight)
            margins->y0 = margins->y1 = (margins->y0 + margins->y1) * 0.5f;
        else
            FrameMarginsShrink(height, flags & (FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP), margins);
    }
    // Written without regard to place, since FrameMarginsAdd reads its sizes from here.
    if (params) {
        params->x = x;
        params->y = y;
        params->resultWidth = width;
        params->resultHeight = height;
    }
}

void FrameMarginsPlace(FrameId frameId, unsigned flags, FrameRect* margins, FrameMarginsParams* params) {
    FrameMarginsPlaceEx(frameId, flags, margins, params, true);
}

// Totals what a layout would need without moving any frame. Dimensions that consume add up, the
// others keep the largest: from zero, frames of 40 by 20 and 60 by 30 that consume only width give
// 100 by 30. The caller sets the starting value.
void FrameMarginsAdd(FrameId frameId, unsigned flags, FrameRect* margins, FrameVec2* occupiedDims,
                     FrameMarginsParams* params) {
    ASSERT(occupiedDims);
    // All zero means an empty input mask, which acts just like passing no params, but leaves
    // somewhere to read the resulting size.
    FrameMarginsParams local = {};
    if (!params)
        params = &local;
    FrameMarginsPlaceEx(frameId, flags, margins, params, false);
    if (flags & FRAME_PLACE_CONSUME_WIDTH)
        occupiedDims->x += params->resultWidth;
    else
        occupiedDims->x = std::fmax(occupiedDims->x, params->resultWidth);
    if (flags & FRAME_PLACE_CONSUME_HEIGHT)
        occupiedDims->y += params->resultHeight;
    else
        occupiedDims->y = std::fmax(occupiedDims->y, params->resultHeight);
}
