// The active heroes and their flag points, the explored area, and the
// orders and drawings that go out on the character channel.
#include "qm/char/cli/charclihero.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// The character context holds the hero list, the party-wide point and the explored bits; the
// setters here check or take what arrives and store it there, and all but CharCliHeroSetAll
// broadcast the change. Minimap strokes and quest locations are broadcast without being stored.
// Orders and drawings run the other way, packed into words and handed to ICharCliSend. A hero has
// to be in the list from CharCliHeroSetAll before CharCliHeroSetFlag accepts a point for it.
uint32_t Bits(float f) {
    uint32_t v;
    memcpy(&v, &f, sizeof v);
    return v;
}

// A null agent selects the party-wide layout, which is one word shorter. Coordinates travel as raw
// float bits, so +inf arrives unchanged. Off a game map the order is dropped without a log line.
void SendPoint(uint32_t id, const AgentId* agent, const AgentPoint& p) {
    if (MissionCliGetMap() != MISSION_MAP_GAME)
        return;
    if (agent) {
        const uint32_t words[] = {id, *agent, Bits(p.x), Bits(p.y), p.plane, p.extra};
        ICharCliSend(words, (unsigned)std::size(words));
    } else {
        const uint32_t words[] = {id, Bits(p.x), Bits(p.y), p.plane, p.extra};
        ICharCliSend(words, (unsigned)std::size(words));
    }
}

}  // namespace

// The cursor moves past the hero returned. The pointer leads into the context's own array, so it
// should not be kept across a CharCliHeroSetAll, which resizes that array.
const CharCliHero* CharCliHeroEnum(unsigned* cursor) {
    ASSERT(cursor);
    const TArray<CharCliHero>& heroes = ICharCliContext()->heroes;
    return *cursor < heroes.Count() ? &heroes[(*cursor)++] : nullptr;
}

unsigned CharCliHeroGetCount() {
    return ICharCliContext()->heroes.Count();
}

bool CharCliHeroSetAll(unsigned count, const CharCliHero heroes[]) {
    // The whole list is checked before the held one is touched, so a refused list leaves the
    // former heroes in place.
    bool ok = count <= CHAR_HEROES_MAX;
    for (unsigned i = 0; ok && i < count; ++i)
        ok = heroes[i].agent != 0;
    if (!ok) {
        LogPrintf(LOG_ERROR, "CharCli: refused a list of %u heroes", count);
        return false;
    }
    TArray<CharCliHero>& held = ICharCliContext()->heroes;
    held.SetCount(count);
    for (unsigned i = 0; i < count; ++i)
        held[i] = heroes[i];
    return true;
}

bool CharCliHeroSetFlag(AgentId agent, const AgentPoint& point) {
    for (CharCliHero& hero : ICharCliContext()->heroes) {
        if (hero.agent != agent)
            continue;
        // The hero record has no room for point.extra; listeners still get it, because the
        // broadcast carries the full point.
        hero.x = point.x, hero.y = point.y, hero.plane = point.plane;
        CharCliHeroFlag flag = {agent, point};
        FrameBroadcast(UI_MSG_HERO_FLAG, &flag, 0);
        return true;
    }
    LogPrintf(LOG_ERROR, "CharCli: a flag for agent %u, which is no active hero, is dropped", agent);
    return false;
}

void CharCliSetMarkedPoint(const AgentPoint& point) {
    // Listeners are handed the address of a local copy, not of the stored point.
    AgentPoint copy = ICharCliContext()->markedPoint = point;
    FrameBroadcast(UI_MSG_HERO_FLAG_ALL, &copy, 0);
}

void CharCliGetMarkedPoint(AgentPoint* out) {
    *out = ICharCliContext()->markedPoint;
}

void CharCliCommandMoveToPoint(AgentId hero, const AgentPoint& point) {
    SendPoint(CHAR_C_HERO_MOVE_TO_POINT, &hero, point);
}

void CharCliCommandMoveAllToPoint(const AgentPoint& point) {
    SendPoint(CHAR_C_HEROES_MOVE_TO_POINT, nullptr, point);
}

void CharCliRequestDrawMinimap(uint32_t stroke, unsigned knotCount, const int32_t knots[][2]) {
    ASSERT_TEXT(knotCount <= CHAR_DRAW_KNOTS_MAX, "knotCount <= arrsize(message.knotData)");
    // All 3 + 16 = 19 words are sent for any knot count, the unused knots as 0.
    uint32_t words[3 + CHAR_DRAW_KNOTS_MAX] = {CHAR_C_DRAW_MINIMAP, stroke, knotCount};
    // The masks keep the low 16 bits of each coordinate, y in the upper half: knot (-1, 2) becomes
    // 0x0002FFFF.
    for (unsigned i = 0; i < knotCount; ++i)
        words[3 + i] = ((uint32_t)knots[i][1] & 0xFFFF) << 16 | ((uint32_t)knots[i][0] & 0xFFFF);
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliMapGetExploredDims(unsigned dims[2]) {
    dims[0] = ICharCliContext()->exploredDims[0];
    dims[1] = ICharCliContext()->exploredDims[1];
}

const uint32_t* CharCliMapGetExplored(unsigned* wordCount) {
    const TArray<uint32_t>& words = ICharCliContext()->explored;
    *wordCount = words.Count();
    return words.Ptr();
}

bool CharCliMapSetExplored(const unsigned dims[2], unsigned wordCount, const uint32_t words[]) {
    // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 and pass with
    // any word count. A field of 33 x 1 needs two words.
    const uint64_t bits = (uint64_t)dims[0] * dims[1];
    if (bits > (uint64_t)wordCount * 32) {
        LogPrintf(LOG_ERROR, "CharCli: refused an explored field of %u x %u in %u words", dims[0], dims[1], wordCount);
        return false;
    }
    CharCliContext* context = ICharCliContext();
    context->exploredDims[0] = dims[0], context->exploredDims[1] = dims[1];
    context->explored.SetCount(wordCount);
    for (unsigned i = 0; i < wordCount; ++i)
        context->explored[i] = words[i];
    FrameBroadcast(UI_MSG_MAP_EXPLORED, nullptr, 0);
    return true;
}

bool CharCliMinimapStrokeArrived(uint32_t owner, uint32_t stroke, uint32_t knotCount, const uint32_t packed[]) {
    if (knotCount == 0 || knotCount > CHAR_DRAW_KNOTS_MAX) {
        LogPrintf(LOG_ERROR, "CharCli: a minimap stroke of %u knots is dropped", knotCount);
        return false;
    }
    int32_t knots[CHAR_DRAW_KNOTS_MAX][2];
    for (unsigned i = 0; i < knotCount; ++i) {
        // The cast to int16_t brings the sign back, so 0xFFFF is read as -1 and not 65535.
        knots[i][0] = (int16_t)(packed[i] & 0xFFFF);
        knots[i][1] = (int16_t)(packed[i] >> 16);
    }
    // The record points at the knots on this function's stack, so a listener that wants them later
    // must copy them.
    CharCliMinimapStroke note = {owner, stroke, knotCount, knots};
    FrameBroadcast(UI_MSG_MINIMAP_STROKE, &note, 0);
    return true;
}

bool CharCliQuestLocated(int32_t challenge, float x, float y) {
    const bool none = x == INFINITY && y == INFINITY;
    // One infinite coordinate is not a withdrawal: (+inf, 0) is refused here.
    if (!none && !(std::isfinite(x) && std::isfinite(y))) {
        LogPrintf(LOG_ERROR, "CharCli: the location of quest %d is no point; dropped", challenge);
        return false;
    }
    CharCliQuestLocation location = {challenge, x, y};
    FrameBroadcast(UI_MSG_QUEST_LOCATION, &location, sizeof location);
    return true;
}
