// The in-game store: a full-screen window of the game UI, opened from the
// pre-game screen as the "Game" frame's child with a three-word parameter
// {open argument, offer flags, show the promotion}. It notifies its parent
// with 6 once it has closed itself (faded out, then destroyed).
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

struct StoreOpenParam {
    uint32_t openArg;
    uint32_t offerFlags;
    uint32_t showPromo;
};

// Every page the store shows is logged ("Store: state N").
int StoreProc(const FrameMsgHdr* hdr, void* p1, void* p2);
