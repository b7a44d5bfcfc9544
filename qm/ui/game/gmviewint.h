// What the game view's files share: its file-level state, reset when the
// view is made.
#pragma once

#include "qm/ui/game/gmview.h"

struct GmViewState {
    FrameId frame;
    uint32_t flags;
    uint8_t hidden[CONTROL_DIRECTLY_MAPPED_TERM];  // bit n: hidden by show type n
    Coord3f eye, target;
    float fov;
    float cursor[2];
    float viewSize[2];
    float clickPressure;
    unsigned tradeTime;
    int spawnedParties;
    uint32_t cursorAgentType;
    unsigned renderCount;
    uint32_t vendorAgent;  // of the last vendor or service window
    uint32_t upgrade[4];   // target item, kind, the inspection's answer, upgrade item
    uint32_t salvage[2];   // target item, kit item
};
GmViewState& IGmView();

inline bool GmViewSamePoint(Coord3f a, Coord3f b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The world view overlay (child 133): the key's toggle, its close, its
// opening timer and its place over the whole view.
void GmViewToggleWorldMap(FrameId view);
void GmViewHideWorldMap(FrameId view);
void GmViewWorldMapTimer(FrameId view, unsigned code);
void GmViewPlaceWorldMap(FrameId view);
bool GmViewIsWorldMapOpen();

// The HUD: its windows made in their order, the customisable controls.
void GmViewHudCreate(FrameId view);
void GmViewCustomizeAll(FrameId view);

// The benchmark's marks of the frame's parts (gmviewtest.h).
void GmViewMark(unsigned part, bool begin);

// The frame's per-frame work.
void GmViewPreRender(FrameId view, float seconds);
void GmViewRender(FrameId view, float seconds);
void GmViewDraw(FrameId view);
void GmViewRenderFree();
