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

// The tabard designer's record: GuildCliCape's seven words. Its rules: a
// pattern and variant stepped as one sequence of 288 (a small step moves the
// variant, into the next or previous pattern at the ends; a large step the
// pattern, the variant kept), and the emblem a random draw picks (never the
// selected one while there is another).
const unsigned VN_TABARD_PATTERNS = 9, VN_TABARD_VARIANTS = 32, VN_TABARD_EMBLEMS = 172;
const unsigned VN_TABARD_COLORS = 16, VN_TABARD_BRIGHTNESS = 16, VN_TABARD_BRIGHTNESS_DEFAULT = 8;
void VnTabardStep(unsigned* pattern, unsigned* variant, int step, bool large);
unsigned VnTabardRandomEmblem(unsigned selected, unsigned random);
// A packed guild colour (colour id and brightness each below 16, asserted).
uint32_t VnTabardPack(unsigned color, unsigned brightness);
// The pickers (VnGuildTabardColorProc, ...Pattern..., ...Emblem...): create
// parameter the guild's current cape or null; message 70 chooses at random,
// 71 writes the picker's words into the record in p2, 72 takes them from
// the record in p1; notification 6 when the player changed something.
enum : unsigned { VN_TABARD_MSG_RANDOM = 70, VN_TABARD_MSG_WRITE = 71, VN_TABARD_MSG_READ = 72 };
const unsigned VN_TABARD_NOTIFY_CHANGED = 6;
int VnGuildTabardColorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnGuildTabardPatternProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnGuildTabardEmblemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
