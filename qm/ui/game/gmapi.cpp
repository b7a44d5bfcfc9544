/*
 * Answers small questions for the UI and passes camera settings on. The camera functions hand
 * their values straight to the camera module, which keeps them, while the text and order lookups
 * read constant tables. The two side tests ask the mission, character and party clients afresh at
 * each call and store nothing, so an answer holds only for the moment it is given. Both settle the
 * null, observer and own-character cases before they search the party.
 */
#include "qm/ui/game/gmapi.h"

#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmcam.h"

namespace {

const float TEXT_SECONDS = 1.0f, TEXT_SECONDS_PER_CHAR = 0.075f;

// Allies count only while the own character is in a party, which is while
// the party client knows members of it (the character's view flag 0x10 is
// its death, not its party).
bool HasPartyFlag(AgentId agent) {
    // A null agent has no allies, whatever the party client still lists.
    return agent && PartyCliGetEntryCount(PARTY_OWN) > 0;
}

const GmOrderPair ORDER_16[] = {{2, 2}, {0, 0}, {1, 1}};
// Value 3 goes to position 7, so values 4 to 7 each move up by one.
const GmOrderPair ORDER_17[] = {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};
const GmOrderPair ORDER_18[] = {{2, 2}, {0, 0}, {1, 1}};

}  // namespace

void GmCamSetFovDegrees(float degrees) {
    // The value travels in degrees; GmCamSetFov turns it into radians.
    GmCamSetFov(degrees);
}

void GmCamSetRotationSpeed(float speed) {
    GmCamSetRotSpeed(speed);
}

void GmCamComputePointView(const MapPoint& point, float yaw, Coord3f* eye, Coord3f* target) {
    GmCamComputeDefaultView(point, yaw, eye, target);
}

float GmTextDisplaySeconds(const wchar_t text[]) {
    ASSERT_TEXT(text, "text");
    // The length is in wchar_t units: 40 of them give 1 + 40 * 0.075 = 4 s, and an empty text
    // still gets 1 s.
    return TEXT_SECONDS + TEXT_SECONDS_PER_CHAR * (float)wcslen(text);
}

unsigned GmItemTypeGetUnlockTextId(unsigned itemType, uint32_t flags) {
    // This flag wins over the table, so even an unlisted type gets a text.
    if (flags & GM_UNLOCK_FLAG_ALWAYS)
        return 39906;
    // By type: the text with the weapon flag (none: the flag changes nothing),
    // else with the focus flag, else without either.
    struct Row {
        unsigned type, weapon, focus, plain;
    };
    const unsigned N = GM_TEXT_NONE;
    static const Row ROWS[] = {
        {0, 53717, 8629, 8629},   {4, 53717, 8629, 8629},   {7, 53717, 8629, 8629},   {13, 53717, 8629, 8629},
        {16, 53717, 8629, 8629},  {19, 53717, 8629, 8629},  {2, 8624, 8636, N},       {5, 8625, 8637, N},
        {12, N, 39659, N},        {15, 8626, 8638, N},      {22, N, 39660, N},        {24, N, 39661, N},
        {26, 8627, 8639, N},      {27, 8628, 8640, N},      {32, 21694, 21697, N},    {35, 39535, 39539, N},
        {36, 39536, 39540, N},
    };
    for (const Row& row : ROWS) {
        if (row.type != itemType)
            continue;
        // A row without a weapon text goes on to the focus test: with both flags type 2 gives
        // 8624, but type 12 gives 39659.
        if ((flags & GM_UNLOCK_FLAG_WEAPON) && row.weapon != N)
            return row.weapon;
        return flags & GM_UNLOCK_FLAG_FOCUS ? row.focus : row.plain;
    }
    return N;
}

bool GmIsOwnSidePlayer(uint32_t player) {
    if (!player)
        return false;
    if (MissionCliIsObserver())
        return true;
    const uint32_t own = MissionCliGetPlayerId();
    if (player == own)
        return true;
    return HasPartyFlag(CharCliPlayerGetAgent(own)) && PartyCliFindPlayer(PARTY_OWN, player, nullptr);
}

bool GmIsOwnSideAgent(AgentId agent) {
    if (!agent)
        return false;
    if (MissionCliIsObserver())
        return true;
    // An agent that belongs to a player is judged by that player alone; the hero and henchman
    // search below is for the others.
    if (const uint32_t player = CharCliAgentGetPlayer(agent)) {
        const uint32_t own = MissionCliGetPlayerId();
        if (!own)
            return false;
        if (player == own)
            return true;
        return HasPartyFlag(CharCliPlayerGetAgent(own)) && PartyCliFindPlayer(PARTY_OWN, player, nullptr);
    }
    const AgentId controlled = CharCliAgentGetControlled();
    if (!controlled)
        return false;
    if (agent == controlled)
        return true;
    return HasPartyFlag(controlled) &&
           (PartyCliFindHero(PARTY_OWN, agent, nullptr) || PartyCliFindHenchman(PARTY_OWN, agent, nullptr));
}

void GmGetOrderTable(unsigned kind, const GmOrderPair** table, unsigned* count) {
    // Both outputs are required, and are cleared first so that a kind without a table leaves no
    // old pointer behind.
    ASSERT(table && count);
    *table = nullptr;
    *count = 0;
    switch (kind) {
    case 16: *table = ORDER_16, *count = (unsigned)std::size(ORDER_16); break;
    case 17: *table = ORDER_17, *count = (unsigned)std::size(ORDER_17); break;
    case 18: *table = ORDER_18, *count = (unsigned)std::size(ORDER_18); break;
    default: break;  // kind 0 is the tournament window's, not in the program yet
    }
}
