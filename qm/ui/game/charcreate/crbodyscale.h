// The body-scale page of create state 4: a vertical slider of the body
// scale (-8..7) stretched beside the character, from its feet to its head
// as the pre-game scene reports them.
#pragma once

#include "engine/frame/frame.h"

// The character's extent in the scene's normalised units (-1..1): usable
// when not both 0 and within the units.
bool CrBodyScaleExtentValid(float bottom, float top);
// Whether the slider must be placed again: the height changed by more than a
// tenth, or the slider is still faded out.
bool CrBodyScaleNeedsPlace(float storedTop, float top, float sliderOpacity);
// The slider, marker and label places for the extent in pixels of the page's
// parent and half the root's width.
struct CrBodyScalePlacement {
    FrameVec2 sliderPos, sliderSize;
    FrameVec2 markerPos, markerSize;
    FrameVec2 labelPos;
};
CrBodyScalePlacement CrBodyScalePlace(float bottomPx, float topPx, float halfWidth);
// The normalised units as pixels of a frame of that height.
float CrBodyScaleToPixels(float units, float height);
