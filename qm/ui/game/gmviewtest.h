// What the game view offers its benchmark: a mark at the start and the end of
// each part of its frame's work (null, the default, marks nothing).
#pragma once

enum : unsigned {
    GMVIEW_PART_UPDATE,  // the walk, the frame services, the camera
    GMVIEW_PART_AGENTS,  // the agent views' update and their visuals
    GMVIEW_PART_MAP,     // the map's update and render
    GMVIEW_PART_SCENE,   // the scene's draw: the map's and the views' models, through the post process
    GMVIEW_PARTS,
};
using FGmViewPartMark = void (*)(unsigned part, bool begin);
void GmViewTestSetPartMark(FGmViewPartMark mark);
