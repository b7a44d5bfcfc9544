// The cinematic client: what the running cinematic shows. Its begin and end
// as the server says them, raised to the UI, with the skip the player asks
// for; and its camera: a script of shots, each a view held for its seconds,
// reached by a cut or by a blend from the view before it. Its state lives in
// the cinematic slot of each context; game thread only.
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
// Between a begin and its end, or while a camera script runs.
bool CinematicCliIsRunning();

// The server's messages on the game connection (this client's own numbers,
// in the character channel's table).
enum : uint32_t {
    CINEMATIC_S_BEGIN = 0x1f0,       // resume flag: 0 a new cinematic, 1 one resumed
    CINEMATIC_S_END = 0x1f1,         // (none)
    CINEMATIC_S_SKIP_COUNT = 0x1f2,  // players who asked to skip, players in all
    CINEMATIC_C_SKIP = 0x1f0,        // client to server: the player asks to skip (none)
};
// The UI notifications the cinematic raises.
enum : unsigned {
    CINEMATIC_MSG_SKIP_COUNT = 0x10000074,    // {count, total}
    CINEMATIC_MSG_BEGIN = 0x10000075,         // the resume flag as the value
    CINEMATIC_MSG_SUBTITLE = 0x10000076,      // {coded text, ms}
    CINEMATIC_MSG_TITLE = 0x10000077,         // {text 1, text 2, ms}
    CINEMATIC_MSG_BARS = 0x10000078,          // show flag as the value
    CINEMATIC_MSG_END = 0x10000079,           // (none)
    CINEMATIC_MSG_SKIP_DISABLE = 0x1000007a,  // (none)
    CINEMATIC_MSG_FADE_OUT = 0x1000007b,      // {seconds (float)}
    CINEMATIC_MSG_FADE_IN = 0x1000007c,       // {seconds (float), colour, texture operation}
    CINEMATIC_MSG_REKEY = 0x1000008a,         // (none)
};
// What the server says. A begin while one runs is taken as that one, an end
// without a begin is ignored, each with a log line (false); a resume flag
// other than 0 and 1 is dropped so.
bool CinematicCliBegin(uint32_t resume);
bool CinematicCliEnd();
// The count is told to the UI as it comes; a count above the total is dropped.
bool CinematicCliSkipCount(uint32_t count, uint32_t total);
// Asks the server to skip the running cinematic; nothing while none runs.
void CinematicCliRequestSkip();

// Flags of CinematicCliUpdateCamera.
const uint32_t CINEMATIC_CAMERA_ENDED = 0x1;  // the script's camera has ended
const uint32_t CINEMATIC_CAMERA_BLEND = 0x2;  // blend toward the view instead of cutting to it

// The script's camera seconds later: the shot's view and its flags, the
// ended flag with the last shot once the script has run out (the script then
// ends). Without a script: the ended flag alone, the outputs untouched.
void CinematicCliUpdateCamera(float seconds, Coord3f* eye, Coord3f* target, float* fov, uint32_t* flags);
