// The card carousel: the front end's choices as 3D cards standing on a
// curved arc before a perspective camera. Cards flip up one after another
// when the carousel is shown, scroll sideways when the mouse nears an edge,
// grow under the mouse and when chosen, and the selected card shows a light
// running round its edge. The owner adds cards with a material and hears
// about hovering, choosing and clicks on cards that cannot be chosen.
// Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatrix.h"

// The create parameter (copied).
struct UiCardSelectParams {
    float cardWidth;   // in view units: the view spans 2 across at the default field of view
    float cardHeight;
    float depthEnds;   // z of the arc at its ends
    float depthMiddle;  // with depthEnds, the bulge of the arc
    float scale;       // divides a card's pixel size where its text is laid out
    uint32_t visibleCards;  // how many fit on the arc; at least 2
};

int UiCardSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Messages (payloads in p1; answers in p2).
enum : unsigned {
    UI_CARD_MSG_ADD = 70,          // const UiCardAdd*: a card at the end
    UI_CARD_MSG_CLEAR = 71,
    UI_CARD_MSG_DISABLE = 72,      // index: no longer selectable
    UI_CARD_MSG_ENABLE = 73,       // index: selectable again
    UI_CARD_MSG_GET_SELECTED = 74,  // p2: int32_t*, -1 none
    UI_CARD_MSG_IS_SHOWN = 75,      // index; p2: uint32_t*, 1 while the card stands on the arc
    UI_CARD_MSG_FADE_IN = 76,      // the cards flip up again
    UI_CARD_MSG_SELECT = 77,       // index (-1 none): selected without a notification, scrolled to
    UI_CARD_MSG_SET_MATERIAL = 78,  // const UiCardSetMaterial*: the card's picture
};
struct UiCardAdd {
    uint32_t selectable;
    HGrMaterial material;  // the carousel takes its own reference
    float u0, v0, u1, v1;  // the picture's part of the texture
};
struct UiCardSetMaterial {
    uint32_t index;
    HGrMaterial material;
};

// Notifications to the owner (parameters point at the records).
enum : unsigned {
    UI_CARD_NOTIFY_HOVER = 6,    // const UiCardNotice*: the card's hovered-or-selected state changed; flag: under the mouse
    UI_CARD_NOTIFY_CHOSEN = 7,   // const UiCardNotice*: flag: activated (a double click)
    UI_CARD_NOTIFY_REFUSED = 8,  // the index of an unselectable card that was clicked
};
struct UiCardNotice {
    uint32_t flag;
    int32_t index;
};

// --- the arc, for the control and its tests

// The view that fits a frame of that size (a 1 x 1 frame before the first
// layout), and the arc's control points.
struct UiCardView {
    float viewWidth;  // across the view at z = 0
    float fov;        // horizontal, radians
    TArray<Coord3f> points{8};
};
void UiCardSelectLayoutCurve(const UiCardSelectParams& params, float width, float height, UiCardView* view);
// The point of the arc at t (0..1) and its tangent (Catmull-Rom through the points).
void UiCardSelectCurve(const TArray<Coord3f>& points, float t, Coord3f* position, Coord3f* tangent);
// Where card i of n stands on the arc (0..1 while shown), at a scroll.
float UiCardSelectCardPos(unsigned n, unsigned visibleCards, unsigned i, float scroll);
// How far the arc scrolls either way (0: it holds still).
float UiCardSelectScrollLimit(unsigned n, unsigned visibleCards);
