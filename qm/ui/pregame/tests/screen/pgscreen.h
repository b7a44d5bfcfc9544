// What the pre-game scene's screen tests share: the scene's services kept
// quiet (no sound, no downloads: every file the scene asks for is absent)
// and a procedure for the screens a test leaves empty.
#pragma once

#include "qm/ui/pregame/pgint.h"

inline int PgScreenQuietProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return FrameCallBaseProc(hdr, p1, p2);
}

inline const PregameServices PG_SCREEN_QUIET = {
    [](unsigned) {},
    [](unsigned, uint32_t) {},
    [](unsigned, const unsigned[], unsigned) {},
    [](unsigned) { return false; },
    [] {},
    [] { return (unsigned)UI_STATE_PREGAME; },
};
