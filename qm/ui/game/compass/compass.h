// The compass of the HUD: a circular radar of the player's surroundings that
// turns with the camera. The game view makes it (child code 13, "Compass")
// with CompassProc and hands it the camera's target offset through
// CompassSetCameraProc, as the camera stands above it.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grmatrix.h"
#include "qm/char/cli/charclihero.h"

int CompassProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The camera's look-at minus its eye; without it the compass faces north.
using CompassCameraProc = void (*)(Coord3f* out, bool allowReverse);
void CompassSetCameraProc(CompassCameraProc proc);

// The compass's own messages (FrameSendMsg).
enum : unsigned {
    COMPASS_MSG_DROP_ON_WORLD = 70,  // p1 the drop's record, p2 s32 out: 1 when a flag was being placed
    COMPASS_MSG_DROP_AT_POINT = 71,  // p1 two floats (world)
    COMPASS_MSG_IS_PLACING = 72,     // p2 s32 out
    COMPASS_MSG_SHOW_PATH = 73,      // p1 the point count, p2 the points (16 bytes each, x and y first)
    COMPASS_MSG_FLAG_KEY = 74,       // p1 the flag 0..7, or 8 to cancel
    COMPASS_MSG_CANCEL_ALL = 75,
    COMPASS_MSG_GET_PLACING = 76,  // p2 s32 out: the flag being placed, 8 none
    COMPASS_MSG_IS_FLAG_SET = 77,  // p1 the flag, p2 s32 out
};

const unsigned COMPASS_FLAGS = 8;  // flag 0 for every hero and henchman, 1..7 for each hero
const unsigned COMPASS_FLAG_NONE = 8;

// The party's minimap notifications the compass takes.
using CompassStrokeNote = CharCliMinimapStroke;
using CompassPingNote = CharCliMinimapPing;

// The pulse effect: two orange rings turning and swelling for a second, then
// gone; other windows mark a change with it. The create parameter points to
// the size (a float).
int CompassQuestEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
