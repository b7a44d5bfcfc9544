// What the floating dialogs offer their tests alone: a stand-in window on a
// row that has none yet, so that the table's memory can be driven.
#pragma once

#include "engine/frame/frame.h"

// Null gives the row its own procedure back.
void GmViewDialogsTestSetProc(unsigned dialog, FrameProc proc);
