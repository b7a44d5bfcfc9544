// The report dialog ("Vote", dialog 56 of the game view): the player picks
// one of the reasons to report another player for and sends it. The create
// parameter points at {leech allowed, the player's name}; the last reason
// chosen is the account's preference "Vote".
#pragma once

#include "engine/frame/frame.h"

int GmVoteProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The reason a stored preference selects: one of 6 or more is held as
// reason 2 (the first shown), and so is leech while it may not be chosen.
unsigned GmVoteReason(unsigned stored, bool leechAllowed);
