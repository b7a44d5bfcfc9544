// The unlock services' notifications, checked where they enter.
#include "qm/char/cli/charcliunlock.h"

#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/const/constskill.h"

namespace {

// The lists of the profession the server is sending.
std::vector<uint32_t> s_lists[2];

bool SkillOk(uint32_t skill) {
    return skill && skill < SKILLS;
}

}  // namespace

bool CharCliOnHeroOffer(uint32_t word, const CharCliHeroRecord& hero) {
    const uint32_t id = hero.words[CHAR_HERO_WORD_ID], profession = hero.words[CHAR_HERO_WORD_PROFESSION];
    if (!id || id >= HEROES || profession >= CHAR_UNLOCK_PROFESSIONS) {
        LogPrintf(LOG_WARNING, "CharCli: hero offer dropped: hero %u of profession %u", id, profession);
        return false;
    }
    const CharCliHeroOffer offer = {word, 1, &hero};
    FrameBroadcast(UI_MSG_HERO_OFFER, (void*)&offer, sizeof(offer));
    return true;
}

bool CharCliOnSkillUnlockPart(uint32_t list, unsigned count, const uint32_t ids[]) {
    std::vector<uint32_t>& into = s_lists[list ? 1 : 0];
    const char* bad = nullptr;
    if (into.size() + count > CHAR_SKILL_UNLOCK_LIST_MAX)
        bad = "past the list's bound";
    for (unsigned i = 0; !bad && i < count; ++i)
        if (!SkillOk(ids[i]))
            bad = "a skill past the table";
    if (bad) {
        LogPrintf(LOG_WARNING, "CharCli: skill unlock list %u dropped: %s", list, bad);
        into.clear();
        return false;
    }
    into.insert(into.end(), ids, ids + count);
    return true;
}

void CharCliOnSkillUnlockEnd() {
    const CharCliSkillUnlockLists lists = {CHAR_TRANSACTION_UNLOCK_SKILL, (uint32_t)s_lists[0].size(), s_lists[0].data(),
                                           (uint32_t)s_lists[1].size(), s_lists[1].data()};
    FrameBroadcast(UI_MSG_SKILL_UNLOCK_LISTS, (void*)&lists, sizeof(lists));
    s_lists[0].clear();
    s_lists[1].clear();
}

bool CharCliOnSkillUnlocked(uint32_t skill) {
    if (!SkillOk(skill)) {
        LogPrintf(LOG_WARNING, "CharCli: unlocked skill %u past the table dropped", skill);
        return false;
    }
    FrameBroadcast(UI_MSG_SKILL_UNLOCKED, &skill, sizeof(skill));
    return true;
}
