/*
 * Keeps the statistics and faction maxima in the character context's stats record and raises a UI
 * notification on each store. Experience and level bypass the value table: reads take them from
 * the experience record and the setter refuses them, so the two can't disagree. The readers assert
 * on an index past its table, while the setters log it and return false.
 */
#include "qm/char/cli/charclistat.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliint.h"

namespace {

CharCliStats& Stats() {
    return ICharCliContext()->stats;
}

}  // namespace

uint32_t CharCliStatGet(unsigned stat) {
    ASSERT_TEXT(stat < CHAR_STATS, "charStat < CHAR_STATS");
    CharCliExperience experience;
    const bool known = CharCliGetExperience(&experience);
    if (stat == CHAR_STAT_EXPERIENCE)
        return known ? experience.experience : 0;
    if (stat == CHAR_STAT_LEVEL)
        return known ? experience.level : 0;
    return Stats().values[stat];
}

void CharCliExperienceGetSkillBounds(uint32_t* start, uint32_t* end) {
    ASSERT(start && end);
    CharCliExperience experience;
    // With no record yet the bounds span the whole range, 0 to 0xFFFFFFFF.
    if (!CharCliGetExperience(&experience)) {
        *start = 0;
        *end = 0xFFFFFFFF;
        return;
    }
    *start = experience.levelStart;
    *end = experience.levelEnd;
}

uint32_t CharCliFactionGetMax(unsigned faction) {
    ASSERT_TEXT(faction < CHAR_FACTIONS, "charFaction < CHAR_FACTIONS");
    return Stats().factionMax[faction];
}

bool CharCliStatSet(unsigned stat, uint32_t value) {
    if (stat >= CHAR_STATS || stat == CHAR_STAT_EXPERIENCE || stat == CHAR_STAT_LEVEL) {
        LogPrintf(LOG_ERROR, "CharCli: statistic %u refused", stat);
        return false;
    }
    Stats().values[stat] = value;
    // Stored first, so a listener reading the statistic back gets the new value. The index travels
    // as the pointer itself with size 0, so a listener must not dereference it.
    FrameBroadcast(UI_MSG_STAT_CHANGED, (void*)(uintptr_t)stat, 0);
    return true;
}

bool CharCliFactionSetMax(unsigned faction, uint32_t max) {
    if (faction >= CHAR_FACTIONS) {
        LogPrintf(LOG_ERROR, "CharCli: maximum of faction %u refused", faction);
        return false;
    }
    Stats().factionMax[faction] = max;
    uint32_t note[2] = {faction, max};
    FrameBroadcast(UI_MSG_FACTION_MAX[faction], note, sizeof(note));
    return true;
}
