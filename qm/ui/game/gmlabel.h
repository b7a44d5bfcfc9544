// The label: a two-line title card fading in and out in the middle of its
// parent, the map's name when a map is entered and labels other windows ask
// for (the cinematic's title). At most one is visible: each new label hides
// the others first. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// A label asked for (UI message 0x10000029 and the cinematic's title).
struct GmLabelRequest {
    const wchar_t* title;     // coded text, first line
    const wchar_t* subtitle;  // coded text, second line; may be null or empty
    uint32_t flag;            // with a subtitle: its text style 8 instead of 9
    float stay;               // seconds from the title's start to the fade-out; 0 or less is 4
    uint32_t colour;          // ARGB of both lines; 0 the controls' own
};

// The label's creation record (its frame's create parameter).
struct GmLabelCreate {
    const wchar_t* title;
    const wchar_t* subtitle;
    unsigned subtitleStyle;  // text style
    uint32_t colour;
    float delay;  // seconds before the title starts
    float stay;
    float fade;  // seconds of each fade
};

// Hides every label, then makes the request's as the parent's child (no
// delay, fades of 2 seconds).
FrameId GmLabelShow(FrameId parent, unsigned childCode, const GmLabelRequest* request);
// Hides every label, then makes the map's name label as the view's child 0:
// the title 3 seconds after, the subtitle a second later, gone from 9.
// Nothing for a mission without one.
FrameId GmLabelShowMapName(FrameId view);
// Every live label fades out over a second and is gone.
void GmLabelHideAll();
int GmLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The map's name label's subtitle text for a map icon kind; 0 for none.
// Kind 4 (a guild hall) names the guild and has none here.
unsigned GmLabelMapSubtitle(unsigned iconKind);
// Whether the mission gets a map's name label on a map of the kind.
bool GmLabelMapWanted(unsigned mission, unsigned iconKind, unsigned map);

const unsigned GMLABEL_CHILD_TITLE = 0, GMLABEL_CHILD_SUBTITLE = 1;
