// The heroes' flags: which hero a flag commands, whether it is set, and the
// orders that set and withdraw it.
#include <cmath>

#include "base/rtl/log.h"
#include "qm/char/cli/charclihero.h"
#include "qm/ui/game/compass/compassint.h"

// Ties flag numbers to heroes by counting through the client's hero enumeration: flag 3 is the
// third hero it yields. Flag 0 belongs to no hero and stands for the whole party, so it is handled
// apart. The numbers are positions, not stored ids, and a change in the enumeration changes which
// hero a flag means.
AgentId CompassIntGetHeroAgent(unsigned flag) {
    ASSERT_TEXT(flag < COMPASS_FLAGS, "commandFlag < AI_COMMAND_FLAGS");
    unsigned cursor = 0;
    const CharCliHero* hero = nullptr;
    for (unsigned i = 0; i < flag; ++i)
        if (!(hero = CharCliHeroEnum(&cursor)))
            return 0;
    return hero ? hero->agent : 0;
}

unsigned CompassIntGetHeroFlag(AgentId agent) {
    unsigned cursor = 0, place = 0;
    while (const CharCliHero* hero = CharCliHeroEnum(&cursor)) {
        ++place;
        if (hero->agent == agent)
            return place;
    }
    return 0;
}

bool CompassIsFlagSet(unsigned flag) {
    ASSERT_TEXT(flag < COMPASS_FLAGS, "aiFlag < AI_COMMAND_FLAGS");
    if (flag == 0) {
        AgentPoint p;
        CharCliGetMarkedPoint(&p);
        // Infinity in both coordinates means no point is marked.
        return p.x != INFINITY || p.y != INFINITY;
    }
    unsigned cursor = 0;
    const CharCliHero* hero = nullptr;
    for (unsigned i = 0; i < flag; ++i)
        if (!(hero = CharCliHeroEnum(&cursor)))
            return false;
    // hero cannot be null here: flag is at least 1, so the loop ran and would have returned.
    return hero->x != INFINITY || hero->y != INFINITY;
}

void CompassOrderFlag(unsigned flag, const AgentPoint& point) {
    ASSERT_TEXT(flag < COMPASS_FLAGS, "aiFlag < AI_COMMAND_FLAGS");
    if (flag == 0) {
        CharCliCommandMoveAllToPoint(point);
        return;
    }
    // An order for one hero; agent 0 means the enumeration ended before this flag's place.
    if (const AgentId hero = CompassIntGetHeroAgent(flag))
        CharCliCommandMoveToPoint(hero, point);
    else
        LogPrintf(LOG_ERROR, "Compass: flag %u has no hero, and orders nothing", flag);
}
