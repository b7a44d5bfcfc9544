// The help guide's recent missions and skills, and its search address.
#include "qm/ui/game/gmhelpguide.h"

#include <algorithm>

#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/frame/frame.h"
#include "qm/const/constmission.h"
#include "qm/const/constskill.h"

namespace {

// A list newest first, at most N long.
template <class T, unsigned N>
struct Recent {
    // Only the first count entries mean anything, with the newest at index 0.
    T nodes[N];
    unsigned count = 0;
    // False when the value is the newest already.
    bool Note(const T& value) {
        if (count && Same(nodes[0], value))
            return false;
        // Finds the value's present place, or count when it is not in the list.
        unsigned at = 0;
        while (at < count && !Same(nodes[at], value))
            ++at;
        if (at == count)
            at = count < N ? count++ : N - 1;  // a new one: the oldest goes past the limit
        // Moves the entries before that place down by one, which overwrites the old copy. Noting C
        // in A B C gives C A B with the count still 3; a new value in a full list overwrites the
        // last entry.
        for (; at > 0; --at)
            nodes[at] = nodes[at - 1];
        nodes[0] = value;
        return true;
    }
    // The caller's array must have room for N entries; those past the returned count are left
    // untouched.
    unsigned Copy(T out[]) const {
        std::copy(nodes, nodes + count, out);
        return count;
    }
    // The same mission as an outpost and as a game map counts as two entries.
    static bool Same(const HelpGuideMission& a, const HelpGuideMission& b) {
        return a.mission == b.mission && a.mapKind == b.mapKind;
    }
    static bool Same(unsigned a, unsigned b) { return a == b; }
};

Recent<HelpGuideMission, HELP_RECENT_MISSIONS> s_missions;
Recent<unsigned, HELP_RECENT_SKILLS> s_skills;

}  // namespace

void HelpGuideNoteMission(unsigned mission, unsigned mapKind) {
    if (mission >= MISSIONS || mapKind > 1) {
        LogPrintf(LOG_ERROR, "HelpGuide: mission %u on map kind %u not remembered", mission, mapKind);
        return;
    }
    // Repeating the newest value sends no broadcast, so listeners do not refill for nothing.
    if (s_missions.Note({mission, mapKind}))
        FrameBroadcast(HELP_MSG_RECENT_MISSIONS, nullptr, 0);
}

void HelpGuideNoteSkill(unsigned skill) {
    if (skill >= SKILLS) {
        LogPrintf(LOG_ERROR, "HelpGuide: skill %u not remembered", skill);
        return;
    }
    if (s_skills.Note(skill))
        FrameBroadcast(HELP_MSG_RECENT_SKILLS, nullptr, 0);
}

unsigned HelpGuideGetRecentMissions(HelpGuideMission out[HELP_RECENT_MISSIONS]) {
    return s_missions.Copy(out);
}

unsigned HelpGuideGetRecentSkills(unsigned out[HELP_RECENT_SKILLS]) {
    return s_skills.Copy(out);
}

// Setting the counts to 0 is enough to empty the lists. No broadcast is sent, so a listener is not
// told.
void HelpGuideClearRecent() {
    s_missions.count = 0;
    s_skills.count = 0;
}

// The chars argument is the capacity of the address buffer, not the length of the text.
void HelpGuideSearchAddress(const wchar_t text[], unsigned chars, char address[]) {
    if (text && text[0])
        UrlBuildSearch(text, chars, address);
    else
        UrlBuild(HELP_URL_WIKI, chars, address);
}
