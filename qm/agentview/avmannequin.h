// Mannequins: posed character models that belong to no agent, in slots below
// AV_MANNEQUINS allocated on first use. Game thread only.
#pragma once

#include "base/rtl/array.h"
#include "engine/gr/grmatrix.h"
#include "engine/gr/grmodel.h"
#include "qm/composite/composite.h"

const float AV_MANNEQUIN_REACH = 5000;  // from the camera eye
const uint32_t AV_MANNEQUIN_SEQUENCE = 0x8985fc38;
const float AV_MANNEQUIN_SCALE = 2.5f;
const unsigned AV_MANNEQUIN_COMPOSITE_KIND = 2;

// The visual pass: the mannequins near the eye are posed (their sequences do
// not advance) into the frame's array.
void AvMannequinAnimate(Coord3f eye, TArray<HGrModel>* models);
void AvMannequinDestroyAll();

// What the tests read of a slot: false when it was never used.
bool AvMannequinGet(unsigned index, HCompositePlayer* composite, HModel* model, Coord3f* position);
