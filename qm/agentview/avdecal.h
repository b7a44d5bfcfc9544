// Decals: timed ground overlays that show, fade in, scale, fade out and end by
// the rules of their class. Nothing of the game adds decals yet; the list
// runs over whatever is added. Game thread only.
#pragma once

#include "engine/map/mapoverlay.h"

const unsigned AV_DECAL_CLASSES = 2;

void AvDecalInit();
// Every decal's overlay is closed.
void AvDecalDestroy();
void AvDecalUpdate(float seconds);
// The decal takes over the overlay handle, hidden until its class shows it;
// the class is below AV_DECAL_CLASSES (asserted).
void AvDecalAdd(HMapOverlay overlay, unsigned decalClass);
unsigned AvDecalCount();
