// Art that windows of many screens share: the selection and hover frame
// around list and menu entries, a textured quad for icons drawn as models,
// and the border art and margins of a panel.
#pragma once

#include "engine/frame/frame.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"

// Neither flag draws nothing and returns false.
bool UiArtAddHighlighted(FrameId frameId, const FrameRect& rect, unsigned contentLayer, bool selected,
                         bool highlighted, HGrModel* outModel);
// A w x h quad from (0, 0) with texSets texture-coordinate sets (1..8), each
// spanning its extent from its origin, v growing downward.
HGrGeoset UiArtCreateQuadGeoset(FrameVec2 size, unsigned texSets, const FrameVec2 extents[],
                                const FrameVec2 origins[]);
// Pushed on panel frames: the border art behind and margins around the content.
int UiArtPanelBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
