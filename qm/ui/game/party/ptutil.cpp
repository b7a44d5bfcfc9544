// The party utilities: sizes, the current mission's rules for parties, the
// membership notifications, hero keys, the search categories' order, the
// tint and names.
#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclipet.h"
#include "qm/const/constmission.h"
#include "qm/const/constteamcolor.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/party/party.h"

namespace {

// One list feeds both the test and the registration below, so a frame is registered for exactly
// the messages that the test recognises.
const unsigned MEMBER_MSGS[] = {PARTY_MSG_HENCHMAN_ADD, PARTY_MSG_HENCHMAN_REMOVE, PARTY_MSG_HENCHMAN_CLEAR,
                                PARTY_MSG_HERO_ADD,     PARTY_MSG_HERO_REMOVE,     PARTY_MSG_PLAYER_ADD,
                                PARTY_MSG_PLAYER_REMOVE, PARTY_MSG_EXTRA_COUNT};
// Indexed by position and holding categories: position 0 shows category 1, and category 0 comes
// third.
const unsigned SEARCH_ORDER[] = {1, 2, 0, 4, 3};
const unsigned SEARCH_END = 5;
const unsigned SEARCH_NAMES[] = {57782, 57784, 57785, 57786, 57833};
const unsigned SEARCH_NO_NAME = 100298;
const uint32_t TINT_ALPHA = 0xbe000000;
const unsigned TEXT_UNKNOWN = 704;
const uint32_t UTIL_FLAG_NO_FORMING = 0x80000, UTIL_FLAG_NO_START = 0x1000000;
// Bits 0, 1, 4 to 9, 11, 12 and 15 are set; types 2, 3, 10, 13 and 14 have no start button.
const uint32_t UTIL_START_TYPES = 0x9bf3;  // a bit a mission type
const uint32_t UTIL_TYPE_MATCH = 4, UTIL_TYPE_TRIAL = 15;

// A word of the current mission's record; 0 while there is none.
uint32_t CurrentMissionWord(unsigned word) {
    // The fallback 0 looks the same as a stored 0, so callers for whom 0 is meaningful also ask
    // HasCurrentMission.
    const unsigned mission = MissionCliGetMission();
    return mission < MISSIONS ? ConstMissionGetClientData(mission).words[word] : 0;
}
bool HasCurrentMission() {
    return MissionCliGetMission() < MISSIONS;
}

}  // namespace

// Without a mission the flags read 0, which would pass as allowed; the first test prevents that.
bool PtUtilIsFormationAllowed() {
    return HasCurrentMission() && !(CurrentMissionWord(CONST_MISSION_WORD_FLAGS) & UTIL_FLAG_NO_FORMING);
}

bool PtUtilHasStartButton() {
    const uint32_t type = CurrentMissionWord(CONST_MISSION_WORD_TYPE);
    // Type 0 has its bit set, so the mission test must stand beside the type test. The bound of 32
    // keeps the shift defined. Type 4 shifts 0x9bf3 to 0x9bf, whose low bit is 1; type 2 gives
    // 0x26fc, whose low bit is 0.
    return HasCurrentMission() && type < 32 && (UTIL_START_TYPES >> type & 1) &&
           !(CurrentMissionWord(CONST_MISSION_WORD_FLAGS) & UTIL_FLAG_NO_START);
}

bool PtUtilIsType4Or15Outpost() {
    const uint32_t type = CurrentMissionWord(CONST_MISSION_WORD_TYPE);
    return HasCurrentMission() && MissionCliGetMap() == MISSION_MAP_OUTPOST && (type == UTIL_TYPE_MATCH || type == UTIL_TYPE_TRIAL);
}

// Gives 0 while there is no current mission, so 0 must not be taken for a real limit.
unsigned PtUtilGetMissionPartyLimit() {
    return CurrentMissionWord(CONST_MISSION_WORD_PARTY_LIMIT);
}

// Counts players, heroes and extra members; PtUtilGetPartySize builds on this sum, so a new kind
// of member added here reaches both.
unsigned PtUtilGetPartySizeWithoutHenchmen(unsigned partyId) {
    return PartyCliGetPlayerCount(partyId) + PartyCliGetHeroEntryCount(partyId) +
           PartyCliGetExtraMemberCount(partyId);
}

unsigned PtUtilGetPartySize(unsigned partyId) {
    return PtUtilGetPartySizeWithoutHenchmen(partyId) + PartyCliGetHenchmanEntryCount(partyId);
}

bool PtUtilIsMemberNotification(unsigned msgId) {
    for (unsigned m : MEMBER_MSGS)
        if (m == msgId)
            return true;
    return false;
}

void PtUtilRegisterMemberNotifications(FrameId frame) {
    for (unsigned m : MEMBER_MSGS)
        FrameRegisterBroadcast(frame, m);
}

// The player fills the high half and the hero the low half: player 3 with agent 0x12 gives
// 0x30012. The asserts keep an agent id from spilling into the player's bits.
uint32_t PtUtilMakeHeroKey(uint32_t playerId, uint32_t heroAgentId) {
    ASSERT_TEXT(playerId < PARTY_ID_LIMIT, "playerId < 0xFFFF");
    ASSERT_TEXT(heroAgentId < PARTY_ID_LIMIT, "heroAgentId < 0xFFFF");
    return playerId << 16 | heroAgentId;
}

// Either output may be null when the caller wants just one half.
void PtUtilSplitHeroKey(uint32_t key, uint32_t* playerId, uint32_t* heroAgentId) {
    if (playerId)
        *playerId = key >> 16;
    if (heroAgentId)
        *heroAgentId = key & 0xFFFF;
}

// Positions past the last give SEARCH_END, which is no category, so it can end a walk over the
// positions.
unsigned PtUtilGetSearchCategory(unsigned position) {
    return position < std::size(SEARCH_ORDER) ? SEARCH_ORDER[position] : SEARCH_END;
}

// The inverse of the lookup above: category 0 gives 2, and a value not in the table gives -1.
int PtUtilGetSearchCategoryPosition(unsigned category) {
    for (unsigned i = 0; i < std::size(SEARCH_ORDER); ++i)
        if (SEARCH_ORDER[i] == category)
            return (int)i;
    return -1;
}

// Takes a category, not a position; convert a position with PtUtilGetSearchCategory first.
unsigned PtUtilGetSearchCategoryName(unsigned category) {
    return category < std::size(SEARCH_NAMES) ? SEARCH_NAMES[category] : SEARCH_NO_NAME;
}

// 0 stands for no tint. A real tint cannot be 0, because the fixed alpha byte replaces the
// colour's own: 0xff112233 becomes 0xbe112233.
uint32_t PtUtilPartyTint(unsigned partyId) {
    if (!partyId)
        return 0;
    const unsigned teamColor = MissionCliGetTeamColor(partyId);
    if (!teamColor)
        return 0;
    return (ConstColorTeamGetColor(teamColor) & 0x00ffffff) | TINT_ALPHA;
}

const wchar_t* PtUtilAgentName(AgentId agent) {
    const wchar_t* name = CharCliAgentGetName(agent);
    // Names are compared in encoded form, so the empty string has to be encoded too before wcscmp
    // can match it.
    return wcscmp(name, TextEncodeLiteral(L"")) ? name : TextEncodeId(TEXT_UNKNOWN);
}

// Pets are numbered after the heroes this player owns; heroes of other players in the party do not
// count. With two own heroes, a pet found when the cursor stands at 1 gets number 3. A pet that
// the enumeration does not yield gets 0.
uint32_t PtUtilPetNumber(AgentId pet) {
    const uint32_t player = MissionCliGetPlayerId();
    uint32_t heroes = 0;
    for (unsigned i = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, i); ++i)
        heroes += h->owner == player;
    unsigned cursor = 0;
    while (const CharCliPet* p = CharCliPetEnum(&cursor))
        if (p->agent == pet)
            return heroes + cursor;
    return 0;
}
