// The guild master's pages of the vendor window: guild services bought,
// faction points given to the alliance, a guild registered and its tabard
// designed; and what they share. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int VnGuildAddServiceProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnGuildAdjustFactionProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnGuildRegisterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnGuildTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A guild service's name text (the none text for service 0 or past the services).
unsigned VnGuildServiceName(unsigned service);
// The service detail (VnGuildServiceProc): name, cost or the owned mark, description.
struct VnGuildServiceCreate {
    unsigned service;  // CONST_GUILD_SERVICES: none yet
    bool owned;
};
const unsigned VN_GUILD_SERVICE_MSG_OWNED = 72;    // p1: flag
const unsigned VN_GUILD_SERVICE_MSG_SERVICE = 73;  // p1: service
int VnGuildServiceProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The faction page's choices: the description row for the character's
// state, and whether the points may be given.
enum : unsigned {
    VN_FACTION_ELIGIBLE,
    VN_FACTION_FAVOURS_OTHER,
    VN_FACTION_LOW,
    VN_FACTION_ALLIANCE_OTHER,
    VN_FACTION_MIDDLE,
    VN_FACTION_NO_GUILD,
};
struct VnFactionState {
    bool guilded;
    unsigned balance;       // CharCliStatGetBalance
    unsigned allianceSide;  // GuildCliGetAllianceFaction's side
    uint32_t points;        // the character's points of the faction
};
unsigned VnFactionDescriptionRow(unsigned faction, const VnFactionState& s);
bool VnFactionCanAdjust(unsigned faction, const VnFactionState& s);
const uint32_t VN_FACTION_AMOUNT = 5000, VN_FACTION_MIDDLE_FROM = 2500;
// Whether typed text confirms the player's name: equal over the name room's 20 characters.
const unsigned VN_PLAYER_NAME_CHARS = 20;
bool VnNameConfirmed(const wchar_t* typed, const wchar_t* name);
