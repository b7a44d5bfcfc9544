// The network status light: a 16 x 16 light of the connection's latency, a
// download icon while content is coming in, and a tip with the frame rate,
// the latency, the server's address and the amount downloaded.
#pragma once

#include <cstdint>

#include "base/os/win32/exe/exeaddr.h"
#include "engine/frame/frame.h"

// What the light asks of modules that are not in the tree yet; the program
// installs it. A null entry answers nothing known.
struct UiNetStatusHooks {
    // The current round trip and the average of the last ten non-zero ones, in ms.
    void (*getLatency)(unsigned* current, unsigned* average);
    // The map server's address from the mission client's map information.
    bool (*getMapServer)(NetAddress* address);
};
void UiNetStatusSetHooks(const UiNetStatusHooks* hooks);  // null removes them; the table is copied

int UiNetStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Switches the light's download tracking; switching it off ends a tracking.
void UiNetStatusEnable(bool enable);

// The light's image: 0 below 250 ms, 1 below 750, else 2; 3 (none) without
// any round trip.
unsigned UiNetStatusLight(unsigned current, unsigned average);
// The tip: coded text, empty ("") when there is nothing to tell.
const wchar_t* UiNetStatusTipText(unsigned frameRate, unsigned current, unsigned average, const NetAddress* server,
                                  unsigned downloadBytes);
