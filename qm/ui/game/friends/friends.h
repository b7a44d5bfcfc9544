// The friends list (the game view's floating dialog "Friends"): the player's
// own name and online status, and the friend module's entries in five
// collapsible groups (friends online, friends offline, ignored players and
// the two local lists). Names are added by the groups' fields; each entry's
// menu moves, removes or whispers it. Names are other players' text: shown
// as literal text, never as markup.
#pragma once

#include "engine/frame/frame.h"

int GmFriendsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
