// The client's start-up and shutdown: ClientInit on the main thread before
// the executive runs, ClientOnStart as the first event of the interactive
// context on the game thread, the client's event handlers there, and
// ClientShutdown on the main thread after the run.
#pragma once

#include <cstdint>

#include "engine/event/event.h"

const unsigned CLIENT_EMAIL_CHARS = 256;
const unsigned CLIENT_PASSWORD_CHARS = 256;
const unsigned CLIENT_CHARACTER_CHARS = 20;

// Handed by copy from start-up to the UI as the start event's data.
struct ClientStartInfo {
    uint32_t flags;  // bit 0 option flag 16, bit 1 option flag 24 (neither has a name)
    uint32_t prefFlag54;
    uint32_t prefFlag78;
    wchar_t email[CLIENT_EMAIL_CHARS];
    uint32_t modifierChord;  // Alt, Ctrl and Shift all held while the block was filled
    uint32_t prefFlag44;
    uint32_t prefFlag55;
    uint32_t prefFlag56;
    wchar_t password[CLIENT_PASSWORD_CHARS];
    wchar_t characterName[CLIENT_CHARACTER_CHARS];
    uint32_t prefEnumReflections;
    uint32_t prefEnumShadowQuality;
    uint32_t prefEnumTerrainQuality;
    uint32_t prefValue22;
    uint32_t prefFlag84;
    uint32_t prefValue39;
    uint32_t prefValue27;
    uint32_t prefValue24;
    uint32_t prefValue25;
    uint32_t prefValue26;
    uint32_t prefValue28;
    uint32_t prefValue19;
};
static_assert(sizeof(wchar_t) == 2);
static_assert(sizeof(ClientStartInfo) == 1140);

void ClientInit();
void ClientShutdown();
void ClientFillStartInfo(ClientStartInfo* info);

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
