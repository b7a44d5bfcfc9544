// The animated selection's ring over any rectangle: its vertices and its model,
// shared by the animated selection and the card carousel's edge light.
#pragma once

#include "engine/frame/frame.h"
#include "engine/gr/grmodel.h"

struct UiRingVertex {
    float x, y, z;
    float u, v;
};
const unsigned UI_RING_VERTICES = 10;
// The ring's vertices at height z, outer (on the rectangle's edge) and inner
// (thickness in from it) in turn through its five stations from the lower
// left corner; v runs from vOuter to vInner across it.
void UiAnimSelectionRing(const FrameRect& rect, float thickness, float z, float vOuter, float vInner,
                         UiRingVertex out[UI_RING_VERTICES]);
// The ring as a model of two geosets, the halves of the edge art's height
// (0.5..1 and 0..0.5 of its v), whose texture transform moves the light round.
HGrModel UiRingModelCreate(const FrameRect& rect, float thickness, float z);
