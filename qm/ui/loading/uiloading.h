// The loading screen, shown while the client travels to a map: a backdrop
// (a render of the destination map when it is the one already loaded, else
// the picture of the mission's region) over black, so that nothing of the
// screen before stays where no picture lies, a strip of art along the top and a
// band along the bottom, the mission's name, the map server's address once
// known, and a progress bar with two lines about the download of the map's
// data, driven by the download module's progress tracking. While it exists
// the display's frame-rate limit (device metric 3) of the full-screen and
// windowed modes is 60. One loading screen at a time, on the game thread.
#pragma once

#include <cstdint>

#include "base/os/win32/exe/exeaddr.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/download/dntrack.h"

// What the loading screen asks of modules that are not in the tree yet; the
// program installs it. A null entry answers its stated default.
struct UiLoadingHooks {
    // The mission's client record: the loading-art region (word 2; 0) and the
    // name text (word 29; 0: no name line).
    unsigned (*missionGetRegion)(unsigned mission);
    unsigned (*missionGetNameTextId)(unsigned mission);
    // The map server's socket address from the mission client's map
    // information; false (the default) while none is known.
    bool (*missionGetMapServer)(NetAddress* address);
    // The destination map is the one already loaded (the default: false).
    bool (*mapIsCreated)();
    // Renders the loaded map, seen over the mission's bounds, into the back
    // buffer of width x height with the agent views locked, and flushes the
    // device; false when nothing was drawn. mapRenderEnd unlocks the views.
    bool (*mapRender)(unsigned width, unsigned height);
    void (*mapRenderEnd)();
};
void UiLoadingSetHooks(const UiLoadingHooks* hooks);  // null removes them; the table is copied

// The create parameter's three words (a pointer to them): the mission, the
// backdrop flag (non-zero only when the destination map is loaded) and the
// tracking argument of the download progress.
int UiLoadingProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Control message, no payload: the game view exists; the screen fades out
// over 1.5 s and from then on changes nothing.
const unsigned UI_LOADING_MSG_FADE = 70;

// Its children.
enum : unsigned {
    UI_LOADING_CHILD_TOP = 0,
    UI_LOADING_CHILD_SERVER = 1,
    UI_LOADING_CHILD_BAR = 2,
    UI_LOADING_CHILD_MISSION = 3,
    UI_LOADING_CHILD_STATE = 4,
    UI_LOADING_CHILD_FILES = 5,
    UI_LOADING_CHILD_BACKDROP = 6,
    UI_LOADING_CHILD_BAND = 8,
};

// The missions whose map never makes a backdrop.
const unsigned UI_LOADING_MISSION_NO_RENDER = 855;
// The device capability that a map render needs (metric 19).
const uint32_t UI_LOADING_CAP_RENDER = 0x80000;

// --- the pieces, for the screen and its tests

// The state line: its text id and parameters (kind 0 ends them). Faults on a
// phase the download module never reports.
unsigned UiLoadingStateText(const DnTrackOut& progress, TextParam params[4]);
// The file-count line: text 1 (nothing) while the count is unknown, else 686.
unsigned UiLoadingFilesText(const DnTrackOut& progress, TextParam params[2]);
// The region picture's archive file; regions outside 1..26 use the default.
unsigned UiLoadingRegionArt(unsigned region);
// The texture that holds a capture of the screen: each side rounded up to a
// power of two, at most 1024.
Coord2u UiLoadingBackdropTextureSize(unsigned width, unsigned height);

// The bottom band: one model of three quads, 128 units high along the
// bottom edge, added to a frame's content of size (w, h).
void UiArtAddBottomBand(FrameId frameId, FrameVec2 size, unsigned contentLayer);
struct UiBandVertex {
    float x, y, z, u, v;
};
struct UiBand {
    UiBandVertex vertices[8];
    uint16_t indices[18];
};
void UiArtBottomBand(FrameVec2 size, UiBand* band);
int UiLoadingBandProc(const FrameMsgHdr* hdr, void* p1, void* p2);
