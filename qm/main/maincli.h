// The client's start-up and shutdown: ClientInit on the main thread before
// the executive runs, ClientOnStart as the first event of the interactive
// context on the game thread, the client's event handlers there, and
// ClientShutdown on the main thread after the run.
#pragma once

#include <cstdint>

#include "engine/event/event.h"

struct UiStartInfo;


void ClientInit();
void ClientShutdown();
// The start block handed by copy to the UI as the start event's data.
void ClientFillStartInfo(UiStartInfo* info);

void ClientOnStart(const EventHdr* hdr, const void* data);
void ClientOnQuit(const EventHdr* hdr, const void* data);
void ClientOnActivateApp(const EventHdr* hdr, const void* data);
void ClientOnFocusGained(const EventHdr* hdr, const void* data);
void ClientOnFocusLost(const EventHdr* hdr, const void* data);
void ClientOnTick(const EventHdr* hdr, const void* data);
void ClientSetActive(unsigned active);

// Each step of start-up and shutdown, logged with the milliseconds since the
// process began, so that the log shows their order and their cost.
void ClientLogStep(const char step[]);
