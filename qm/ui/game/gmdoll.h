// The equipment doll (GmDollProc): a character composite dressed in up to
// nine equipment slots, drawn in its frame by a camera and two lights of its
// own, turned and zoomed with the mouse. Windows that show a character create
// a frame with the procedure and drive it with the messages below. The doll's
// object (GmDoll) also serves without a frame, for tests. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/model/model.h"
#include "qm/composite/composite.h"

// The frame's style word.
const unsigned DOLL_STYLE_BACKGROUND = 0x1000;
const unsigned DOLL_STYLE_PLAYER_FLAG = 0x2000;  // the own composite's second creation flag
const unsigned DOLL_STYLE_SCALED = 0x4000;       // nearer camera, the model scaled to height 72
const unsigned DOLL_STYLE_STAGED = 0x8000;
const unsigned DOLL_STYLE_KIND_7 = 0x10000;
const unsigned DOLL_STYLE_FIXED = 0x20000;  // slot messages are ignored

const unsigned DOLL_SLOTS = 9;
const unsigned DOLL_VIEWS = 14;
const unsigned DOLL_VIEW_NONE = 14;
const unsigned DOLL_VIEW_WHOLE = 6;
const unsigned DOLL_VIEW_COMPUTED = 3;  // a preset whose field of view fits the figure

// Each message's whole parameter is its first parameter: a value or a
// pointer to the words in the comment.
enum : unsigned {
    DOLL_MSG_HOLD = 70,         // {f32 seconds}: the animation stands still
    DOLL_MSG_APPEARANCE = 71,   // packed appearance word
    DOLL_MSG_BACKGROUND = 72,   // {colour, snap}; needs DOLL_STYLE_BACKGROUND
    DOLL_MSG_PART_MASK = 73,    // mask
    DOLL_MSG_COMPOSITE = 74,    // const GmDollHolder*: show that composite (null or empty: none)
    DOLL_MSG_COMPOSITE_NARROW = 75,
    DOLL_MSG_SLOT = 76,         // {item, slot, colour}
    DOLL_MSG_MOUSE = 77,        // {rotation enabled, rotate cursor, zoom preset}
    DOLL_MSG_OPACITY = 78,      // {f32 0..1}
    DOLL_MSG_TEAM_COLOR = 79,   // const GuildCliCape* or null
    DOLL_MSG_TEAM_COLOR_ID = 80,
    DOLL_MSG_FLAGS = 81,        // {mask, values}
    DOLL_MSG_VIEW = 82,         // {preset, snap}
    DOLL_MSG_ITEM = 83,         // {item id, flag, data}
};
// A composite shown from elsewhere and its model (the doll takes references).
struct GmDollHolder {
    HCompositePlayer composite;
    HModel model;
};
// Flags of message 81.
const uint32_t DOLL_FLAG_PLAIN = 0x1;  // rebuilt without team colour
const uint32_t DOLL_FLAG_HIDE_SLOT_4 = 0x2;
const uint32_t DOLL_FLAG_HIDE_SLOT_7 = 0x4;
const uint32_t DOLL_FLAG_HIDE_SLOT_8 = 0x8;

// Notifications to the parent.
const unsigned DOLL_NOTIFY_BUTTON = 6;      // the mouse-button payload
const unsigned DOLL_NOTIFY_MOUSE_OVER = 7;  // the mouse-over payload

int GmDollProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmDoll;
GmDoll* GmDollCreate(unsigned style);
void GmDollDestroy(GmDoll* doll);
// One of the messages above; returns whether it was one.
bool GmDollMessage(GmDoll* doll, unsigned msg, const void* param);
// Advances the damped values and the animation by the seconds and draws the
// figure in the current viewport of the aspect (width / height).
void GmDollRender(GmDoll* doll, float seconds, float aspect);
// A drag by the pixels (a turn, and a zoom with a zoom preset) and the wheel.
void GmDollDrag(GmDoll* doll, float dx, float dy);
void GmDollWheel(GmDoll* doll, int delta);

// What the doll's camera is now, for tests and the windows that aim at it.
struct GmDollCamera {
    Coord3f eye, target;
    float fov, yaw, zoomBlend;
};
GmDollCamera GmDollGetCamera(const GmDoll* doll);
HModel GmDollGetModel(const GmDoll* doll);
HCompositePlayer GmDollGetComposite(const GmDoll* doll);
HGrLightZone GmDollGetLightZone(const GmDoll* doll);
// The render models of the last frame drawn; they belong to the model.
const TArray<HGrModel>& GmDollGetRenderList(const GmDoll* doll);
uint32_t GmDollGetSlotItem(const GmDoll* doll, unsigned slot);

// The eye between the close one (110 units at 7 degrees above, looking
// down) and the far one (level, at the eye offset) by the zoom blend.
Coord3f GmDollEye(Coord3f target, float yaw, float eyeOffset, float zoomBlend);
// The way light `index` (0 or 1) shines for the camera's yaw.
Coord3f GmDollLightDirection(unsigned index, float yaw);
