// Where the body-scale slider stands beside the character.
#include <cmath>

#include "qm/ui/game/charcreate/crbodyscale.h"

namespace {

// Pixel distances for CrBodyScalePlace, measured from the foot line or from half the root's width.
const float SLIDER_BELOW = 48, SLIDER_EXTRA = 32, MARKER = 32, LABEL_LEFT = 144, LABEL_ABOVE = 82;
const float CHANGE_LIMIT = 0.1f, FADED = 0.2f;

}  // namespace

bool CrBodyScaleExtentValid(float bottom, float top) {
    return !(bottom == 0 && top == 0) && top <= 1 && bottom >= -1;
}

bool CrBodyScaleNeedsPlace(float storedTop, float top, float sliderOpacity) {
    // The change is relative to the stored top, so a stored 0 counts as infinite and forces a
    // placement. From 0.5 to 0.56 is 0.12, over the limit.
    const float change = storedTop != 0 ? (top - storedTop) / storedTop : INFINITY;
    return std::fabs(change) > CHANGE_LIMIT || sliderOpacity < FADED;
}

CrBodyScalePlacement CrBodyScalePlace(float bottomPx, float topPx, float halfWidth) {
    CrBodyScalePlacement p;
    p.sliderPos = {0, bottomPx - SLIDER_BELOW};
    // With a bottom of 100 and a top of 300 the slider starts at 52 and is 232 high.
    p.sliderSize = {halfWidth, topPx - bottomPx + SLIDER_EXTRA};
    p.markerPos = {halfWidth - MARKER, bottomPx - MARKER};
    p.markerSize = {MARKER, p.sliderSize.y - MARKER};
    p.labelPos = {halfWidth - LABEL_LEFT, bottomPx + LABEL_ABOVE};
    return p;
}

float CrBodyScaleToPixels(float units, float height) {
    return (units + 1) / 2 * height;
}
