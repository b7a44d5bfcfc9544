// The equipment doll's record, shared by its object, its drawing and its
// frame procedure.
#pragma once

#include "base/rtl/smoothdamp.h"
#include "qm/ui/game/gmdoll.h"

const float DOLL_FOV_WHOLE = 0.90757126f;  // 52 degrees
const float DOLL_FOV_NARROW = 0.17453294f;

struct GmDoll {
    unsigned style = 0;
    uint32_t appearance = 0;
    SmoothDampVec3 target{0.25f, {0, 0, -34}, {0, 0, -34}, {0, 0, 0}};
    SmoothDampFloat fov{0.25f, DOLL_FOV_WHOLE, DOLL_FOV_WHOLE, 0};
    SmoothDampFloat yaw{0.25f, 1.5707964f, 1.5707964f, 0};
    SmoothDampFloat zoomBlend{0.5f, 0, 0, 0};
    uint32_t items[DOLL_SLOTS] = {};
    uint32_t colors[DOLL_SLOTS] = {};
    HGrLightZone zone = nullptr;
    HGrLight lights[2] = {};
    HModel model = nullptr;
    bool modelReady = false;
    bool rotation = true;
    bool narrow = false;
    bool handleShown = false;  // the composite came from a handle
    unsigned zoomPreset = DOLL_VIEW_NONE;
    unsigned framedPreset = DOLL_VIEW_NONE;
    unsigned pendingPreset = DOLL_VIEW_NONE;
    bool pendingSnap = false;
    float eyeOffset = 0;
    float hold = 0;
    float opacity = 1;
    bool hasTeamColor = false;
    GuildCliCape teamColor = {};
    uint32_t teamColorId = 0;
    uint32_t flags = 0;
    uint32_t partMask = 0;
    TArray<HGrModel> renderList{64};
    HCompositePlayer compositeBasic = nullptr;
    HCompositePlayer compositePlayer = nullptr;
};

// A preset's framing: where the camera looks, its field of view and the yaw
// that faces the attach point (with face set).
struct GmDollFraming {
    Coord3f target;
    float fov, facingYaw, eyeOffset;
    bool face;
};
bool GmDollFrameView(GmDoll* doll, unsigned preset, GmDollFraming* out);
void GmDollSetView(GmDoll* doll, unsigned preset, bool snap);
void GmDollTrackView(GmDoll* doll);
void GmDollZoom(GmDoll* doll, float delta);
