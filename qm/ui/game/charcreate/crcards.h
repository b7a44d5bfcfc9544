// What the card pages of creation share: a carousel as child 0, rebuilt
// with cards of art files, and the choice it reports.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grmaterial.h"
#include "qm/ui/uicardselect.h"

// A new carousel in place of the old one.
FrameId CrCardsCreate(FrameId page, const UiCardSelectParams& params);
// A selectable card of an art file's rectangle (u1, v1 from the origin).
void CrCardsAdd(FrameId cards, HGrMaterial material, float u1, float v1);
void CrCardsAddArt(FrameId cards, unsigned artFile, float u1, float v1);
// The carousel's choice notification: true with its activate flag and card index.
bool CrCardsChosen(const FrameMsgNotify& n, bool* activate, int* index);
