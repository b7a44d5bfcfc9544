// The cinematic overlay: the game view's child 1 over the world while a
// cinematic plays, with black bars at the top and bottom, a skip button and
// the count of players who asked to skip, subtitles, a title label and an
// image for fades to and from a colour. It follows the cinematic client's
// notifications alone. Game thread only.
#pragma once

#include "engine/frame/frame.h"

// The overlay's children.
enum : unsigned {
    GMCINE_CHILD_BUTTON_SKIP,
    GMCINE_CHILD_IMAGE_BAR_BOTTOM,
    GMCINE_CHILD_IMAGE_BAR_TOP,
    GMCINE_CHILD_IMAGE_FADE,
    GMCINE_CHILD_LABEL,
    GMCINE_CHILD_TEXT_SKIP_COUNT,
    GMCINE_CHILD_TEXT_SUBTITLE,
};
// The overlay starts black (a map entered during a cinematic).
const unsigned GMCINE_STYLE_BLACK = 0x1000;

int GmCinematicEffectsProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Each bar's height on a screen of the size: the bars leave a picture of
// 1.85:1, each never below 1/16 and never above 1/4 of the height.
float GmCinematicBarHeight(float width, float height);
// {left 0, bottom bar, right 0, top bar} for the root frame's size.
void GmCinematicGetBarMargins(float margins[4]);
