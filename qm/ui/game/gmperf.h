// The performance overlay ("Perf", the game view's child 7 with the option
// "perf"): a line of the frame rates, the message rate and the game server's
// load, refreshed every second, and the sound system's counters as a graph
// of the graphics layer's. Game thread only.
#pragma once

#include "engine/frame/frame.h"

int GmPerfProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The overlays there are (the graph lives while one does).
unsigned GmPerfCount();
