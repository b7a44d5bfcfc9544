// The completion celebration's table of models and sequences.
#include "qm/ui/game/gmquestcomplete.h"

#include <algorithm>

#include "base/rtl/log.h"

namespace {

// Maps a completion to a model file and a sequence, first by its message and then by mission kind,
// party flag, medal or objectives. Each case without an entry goes through Refuse, which logs the
// reason, and leaves the output as it was.
const uint32_t SEQ_PLAIN = 0x35E6AE29, SEQ_DONE_3 = 0xD08981E2;
const uint32_t SEQ_BOTH = 0x36375250, SEQ_PRIMARY = 0xEED59343, SEQ_SECONDARY = 0xEFFC3528;
const uint32_t SEQ_PRIMARY_AFTER_SECONDARY = 0xCB8A2E7F, SEQ_SECONDARY_AFTER_PRIMARY = 0xB23844D1;
const uint32_t MEDAL_SEQUENCES[2][3] = {{0xEED59343, 0x36375250, 0x3000A470}, {0x31E4DA33, 0x36375250, 0x3000A470}};
const uint32_t FILE_DONE = 0x1049D25, FILE_DONE_2 = 0x1049D32, FILE_PARTY = 0x1047DB3;
const uint32_t FILE_MEDAL_KIND_2 = 0x102AF55, FILE_MEDAL_KIND_4 = 0x1038474, FILE_NON_MEDAL = 0x10024DA;

bool Refuse(const GmQuestCompleteCase& c, const char* why) {
    LogPrintf(LOG_ERROR, "GmQuestComplete: completion 0x%08x of mission kind %u shows no celebration: %s", c.msg,
              c.missionKind, why);
    return false;
}

// Kind 2 has a model of its own; 4 and 5 share the other.
bool MedalKind(unsigned kind) {
    return kind == 2 || kind == 4 || kind == 5;
}

}  // namespace

bool GmQuestCompleteChoose(const GmQuestCompleteCase& c, GmQuestCompleteModel* out) {
    const uint32_t BOTH = QUEST_FLAG_PRIMARY | QUEST_FLAG_SECONDARY;
    switch (c.msg) {
    case QUEST_MSG_DONE: *out = {FILE_DONE, SEQ_PLAIN}; return true;
    case QUEST_MSG_DONE_2: *out = {FILE_DONE_2, SEQ_PLAIN}; return true;
    case QUEST_MSG_DONE_3: *out = {FILE_PARTY, SEQ_DONE_3}; return true;
    case QUEST_MSG_MEDAL:
        // Must come before the tables are read, since the medal less one is the index: medal 3
        // reads column 2.
        if (c.medal < 1 || c.medal > 3)
            return Refuse(c, "no such medal");
        if (!MedalKind(c.missionKind))
            return Refuse(c, "not a medal mission");
        if (c.partyFlag4) {
            *out = {FILE_PARTY, MEDAL_SEQUENCES[0][c.medal - 1]};
            return true;
        }
        *out = {c.missionKind == 2 ? FILE_MEDAL_KIND_2 : FILE_MEDAL_KIND_4, MEDAL_SEQUENCES[1][c.medal - 1]};
        return true;
    case QUEST_MSG_NON_MEDAL: {
        if (c.missionKind > 1)
            return Refuse(c, "a medal mission's kind");
        if (c.partyFlag4) {
            // Here objectives held before count like those just gained: held 2 and gained 1 make
            // 3, which plays the sequence for both.
            const uint32_t f = (c.held | c.gained) & BOTH;
            if (!f)
                return Refuse(c, "no objective");
            *out = {FILE_PARTY, f == BOTH ? SEQ_BOTH : f == QUEST_FLAG_PRIMARY ? SEQ_PRIMARY : SEQ_SECONDARY};
            return true;
        }
        // The primary objective is tested first, so gaining both at once, with neither held, plays
        // SEQ_PRIMARY.
        if (c.gained & QUEST_FLAG_PRIMARY) {
            *out = {FILE_NON_MEDAL, (c.held & QUEST_FLAG_SECONDARY) ? SEQ_PRIMARY_AFTER_SECONDARY : SEQ_PRIMARY};
            return true;
        }
        if (c.gained & QUEST_FLAG_SECONDARY) {
            *out = {FILE_NON_MEDAL, (c.held & QUEST_FLAG_PRIMARY) ? SEQ_SECONDARY_AFTER_PRIMARY : SEQ_SECONDARY};
            return true;
        }
        return Refuse(c, "no objective gained");
    }
    default: return Refuse(c, "no such completion");
    }
}

float GmUnlockBlurbDisplaySeconds(unsigned descriptionChars) {
    const float MIN_SECONDS = 6;
    // 100 characters give 8.5 seconds; 40 would give 4 and are raised to 6.
    return std::max(MIN_SECONDS, 1 + 0.075f * (float)descriptionChars);
}
