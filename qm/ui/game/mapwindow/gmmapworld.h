// The world view: the game view's full-screen map of the player's world
// (its child 133), with a tag for every location the player may see, the
// player's marker, and the map info window a tag's click opens, from whose
// Travel button (or a tag's double click) the player travels.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Message 70: p1 non-zero while the view is open (it takes the mouse), 0 while it closes.
const unsigned GM_MAP_WORLD_MSG_OPEN = 70;
// Raised by the world view to close it (its close button, after a travel).
const unsigned GM_MAP_WORLD_NOTIFY_CLOSE = 6;
const unsigned GM_MAP_WORLD_CHILD_CLOSE = 0, GM_MAP_WORLD_CHILD_PLAYER = 4, GM_MAP_WORLD_CHILD_INFO = 5,
               GM_MAP_WORLD_CHILD_TITLE = 7, GM_MAP_WORLD_CHILD_TAG_FIRST = 8;
// Create parameter: the world index.
int GmMapWorldProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// {mission, territory, language, district}: where the map info window
// travels to, asked by message 70 (p2 the record).
struct GmMapTravel {
    uint32_t mission;
    int32_t territory;
    uint32_t language;
    uint32_t district;
};
const unsigned GM_MAP_INFO_MSG_DESTINATION = 70;
const unsigned GM_MAP_INFO_NOTIFY_TRAVEL = 6;
enum : unsigned {
    GM_MAP_INFO_CHILD_CANCEL = 1,
    GM_MAP_INFO_CHILD_TRAVEL = 2,
    GM_MAP_INFO_CHILD_DISTRICT = 3,
    GM_MAP_INFO_CHILD_DESCRIPTION = 8,
    GM_MAP_INFO_CHILD_TITLE = 10,
};
// Create parameter: const GmMapInfoCreate*.
struct GmMapInfoCreate {
    uint32_t mission;
    float anchor[2];
};
int GmMapInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A location's label: its name above its tag (each when the location's
// flags show it); message 70 answers its mission (p2 uint32_t*); message 71
// (p1) the zoomed-out look, which hides the name; the tag's click and double
// click are raised as the label's. Create parameter: the mission.
const unsigned GM_MAP_TAG_MSG_MISSION = 70, GM_MAP_TAG_MSG_LOOK = 71;
const unsigned GM_MAP_TAG_NOTIFY_CLICK = 6, GM_MAP_TAG_NOTIFY_DOUBLE = 7;
int GmMapLocationLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The tag: the image of the location's kind, lit under the pointer.
int GmMapLocationTagProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A label's size from its tag's and name's: the wider, and the tag's height
// with twice the name's; the name's alone without a tag.
FrameVec2 GmMapLabelSize(FrameVec2 tag, FrameVec2 name, bool hasTag);
