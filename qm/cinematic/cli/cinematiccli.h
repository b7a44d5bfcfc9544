// The cinematic client: what the running cinematic shows. So far its camera:
// a script of shots, each a view held for its seconds, reached by a cut or
// by a blend from the view before it. Its state lives in the cinematic slot
// of each context; game thread only.
#pragma once

#include <cstdint>

#include "engine/gr/grmatrix.h"

struct CinematicCliShot {
    float seconds;  // how long the shot is held, above 0
    Coord3f eye, target;
    float fov;   // radians, above 0 and below pi
    bool blend;  // the camera moves from the view before; else it cuts
};

// A new script replaces the running one, from its start. A script whose shots
// are not all usable (a time not above 0, a point or field of view that is
// not finite, an eye on its target, a field of view outside 0..pi) is
// refused with a log line and the running one kept; no shots end the script.
bool CinematicCliSetCamera(unsigned count, const CinematicCliShot shots[]);
bool CinematicCliIsRunning();

// Flags of CinematicCliUpdateCamera.
const uint32_t CINEMATIC_CAMERA_ENDED = 0x1;  // the script's camera has ended
const uint32_t CINEMATIC_CAMERA_BLEND = 0x2;  // blend toward the view instead of cutting to it

// The script's camera seconds later: the shot's view and its flags, the
// ended flag with the last shot once the script has run out (the script then
// ends). Without a script: the ended flag alone, the outputs untouched.
void CinematicCliUpdateCamera(float seconds, Coord3f* eye, Coord3f* target, float* fov, uint32_t* flags);
