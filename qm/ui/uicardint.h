// The card carousel's shared pieces: the card body every card clones and
// the edge art's glow texture.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"

// The body's vertex: position, transform group (0 top left, 1 top right, 2
// bottom left, 3 bottom right), normal, texture coordinates.
struct UiCardBodyVertex {
    float x, y, z;
    uint32_t group;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(UiCardBodyVertex) == 36);
const uint32_t UI_CARD_BODY_FVF = 0x107;
const unsigned UI_CARD_BODY_GROUPS = 4;
// Where the body's border meets the picture, from the centre: the corner
// groups move so that this lands on the picture's corners.
const float UI_CARD_BODY_INSET = 0.18036f;

// The body's mesh: a border round the picture at the front, the back, and
// the sides between them; triangles that join two corner groups stretch
// when the groups move apart, so one mesh serves any card size.
void UiCardBodyMesh(TArray<UiCardBodyVertex>* vertices, TArray<uint16_t>* indices);
// The body: the mesh under the card face art and the glow.
HGrModel UiCardBodyModelCreate();
// The glow's texel (i, j) of its 32 x 32: grey, brightest at the centre.
const unsigned UI_CARD_GLOW_SIDE = 32;
uint8_t UiCardGlowValue(unsigned i, unsigned j);
