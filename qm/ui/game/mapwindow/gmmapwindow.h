// The world map window: the floating dialog "MapWindow" of the game view
// (and, docked, the world view's local map). A camera looks at the world
// map around the current map, its layers draw the map, and an arrow shows
// where the player stands and which way the game camera looks. The player
// drags to pan, zooms with the wheel or a middle-button drag, and the view
// follows the player while they walk (1 s after a drag).
#pragma once

#include "engine/frame/frame.h"
#include "engine/gr/grmaterial.h"
#include "qm/ui/game/map/gmmap.h"

int GmMapWindowProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Observing, or a mission of its own full-map picture played outside an
// outpost: the window shows the map's own image.
bool GmMapIsFullyRevealed();
// Whether a world-map point of the current map lies in an explored cell;
// true while there is no explored field.
bool GmMapIsExplored(const GmMapPoint& p);
// The hero flags are shown outside outposts when the player leads a party
// with heroes in it or controls heroes.
bool GmMapWantsFlagLayer();

// A material of one texture blended by its alpha (the texture keeps its own
// reference), and one of an archive file's texture.
HGrMaterial GmMapTextureMaterial(HGrTexture texture, uint32_t layer);
HGrMaterial GmMapFileMaterial(unsigned file, uint32_t textureFlags, uint32_t layer);
