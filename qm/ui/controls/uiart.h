// Art that windows of many screens share: the selection and hover frame
// around list and menu entries, a textured quad for icons drawn as models,
// the border art and margins of a panel, a bullet before a text, a small
// image button whose picture follows its state, and a banner.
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

// Pushed on a text control: a 16 x 16 bullet left of its content.
int UiArtBulletProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The bullet's art: 16 x 16, also the marked-up text's list bullet.
const unsigned UI_ART_BULLET_FILE = 192402;
// Pushed on a 32 x 16 button: image 2 disabled, 1 under the mouse, pressed
// or checked, else 0.
int UiArtStateButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
unsigned UiArtStateButtonImage(bool enabled, bool mouseOver, bool pressedOrChecked);
// The 256 x 64 banner stretched over (0, 0)-(width, 64) of the frame.
void UiArtAddBanner(FrameId frameId, const float* width, unsigned contentLayer);
