// The game view: the frame the world is drawn in while a character is in a
// map, child 6 of the Game frame, made when the player's agent reports
// itself ready. It drives the game camera and the world's rendering each
// frame (the map, the agent views, the projection of its frame), owns the
// HUD windows as children by name and shows or hides them by the reasons of
// their hidden bits. One view at a time; its state is file-level, reset
// when it is made. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grmatrix.h"

// Child codes of the view.
enum : unsigned {
    GMVIEW_CHILD_ANIM_MONITOR = 0,
    GMVIEW_CHILD_CINEMATIC = 1,
    GMVIEW_CHILD_ERROR = 4,
    GMVIEW_CHILD_PERF = 7,
    GMVIEW_CHILD_PARTY_MAIN = 89,  // CONTROL_PARTY_MAIN
    GMVIEW_CHILD_WORLD_MAP = 133,
    CONTROL_DIRECTLY_MAPPED_TERM = 134,
    GMVIEW_CHILD_PARTY_SPAWNED = 134,  // CONTROL_PARTY_SPAWNED
};
// Ranges of the texts over agents: the range plus an id below 0x1000000.
const unsigned GMVIEW_CHILD_FLOATERS = 0x1000000;
const unsigned GMVIEW_CHILD_BUBBLES = 0x2000000;
const unsigned GMVIEW_CHILD_NAMES = 0x3000000;
const unsigned GMVIEW_CHILD_PARTY_TAGS = 0x4000000;
// The child code of an agent text; the id must fit 24 bits (asserted).
unsigned GmViewAgentTextCode(unsigned rangeBegin, unsigned id);

// Why a control is hidden (bits of its hidden byte): 1 a cinematic, 2 the
// world map filling the screen, 3 the player's HUD customisation.
enum : unsigned {
    GMVIEW_SHOW_CINEMATIC = 1,
    GMVIEW_SHOW_WORLD_MAP = 2,
    GMVIEW_SHOW_CUSTOMIZE = 3,
    SHOW_TYPES = 4,
};

// View flags (GmViewGetFlags).
const uint32_t GMVIEW_FLAG_CURSOR_MOVED = 0x1;
const uint32_t GMVIEW_FLAG_OVER_VIEW = 0x100;
const uint32_t GMVIEW_FLAG_DRAG_HOVER = 0x200;
const uint32_t GMVIEW_FLAG_NO_GROUND_WALK = 0x400;
const uint32_t GMVIEW_FLAG_REFLECT_MODELS = 0x800;
const uint32_t GMVIEW_FLAG_POST_PROCESS = 0x1000;
const uint32_t GMVIEW_FLAG_CINEMATIC_ENTRY = 0x40000;
const uint32_t GMVIEW_FLAG_WORLD_MAP_FULL = 0x80000;

int GmViewProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The size of the last layout, in pixels.
void GmViewGetSize(float out[2]);
uint32_t GmViewGetFlags();
// Sets or clears the show type's bit of the control and shows the child with
// that code, if there is one, exactly while no bit is set.
void GmViewSetControlShown(FrameId view, unsigned controlCode, bool shown, unsigned showType);
// The HUD's controls for a cinematic (codes 10..133) or the world map (11..131).
void GmViewSetHudShown(FrameId view, unsigned showType, bool shown);
bool GmViewIsControlShown(unsigned controlCode);
void GmViewDestroyChildren(FrameId view, unsigned code);

// The customisable controls: their codes, whether each is always shown,
// their window preferences.
struct GmViewCustomizeInfo {
    FrameId view;
    unsigned codeCount;
    const unsigned* codes;
    const uint8_t* defaultShown;
    const unsigned* windowPrefs;
    unsigned prefCount;  // the window preferences' count
};
void GmViewGetCustomizeInfo(FrameId view, GmViewCustomizeInfo* out);
void GmViewApplyCustomization(FrameId view, unsigned customizeIndex);

// The view transform looks from eye to target, the frame gets its 3D
// projection, and a view whose corners lie past a million units from the
// origin is logged and reset.
void GmViewApplyProjection(FrameId view, Coord3f eye, Coord3f target, float fov);
