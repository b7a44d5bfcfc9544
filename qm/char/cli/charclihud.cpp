// An agent's speech, the mission clock's row and the character's
// experience: checked where they enter and raised to the game view.
#include <cwchar>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"

namespace {

// Agent ids run from 1 to 0xffffff here; a speech for 0, or for this value and above, is refused.
const uint32_t AGENT_LIMIT = 0x1000000;

CharCliExperience s_experience;
// False until the first report, which then counts as a level change even if its level equals the
// zeroed s_experience.
bool s_experienceKnown;

// The order of the tests matters: wcsnlen reads at most CHAR_ANNOUNCEMENT_CHARS, so a text with no
// end inside that room is refused before TextValidateCoded gets it.
bool Coded(const wchar_t text[]) {
    return text && text[0] && wcsnlen(text, CHAR_ANNOUNCEMENT_CHARS) < CHAR_ANNOUNCEMENT_CHARS && TextValidateCoded(text);
}

}  // namespace

bool CharCliSpeech(uint32_t agent, const wchar_t codedText[]) {
    if (!agent || agent >= AGENT_LIMIT || !Coded(codedText)) {
        LogPrintf(LOG_ERROR, "CharCli: speech of agent %u dropped: no such agent, or not coded text", (unsigned)agent);
        return false;
    }
    // The payload lives on this call's stack and borrows the caller's text, so a listener that
    // keeps the text has to copy it.
    struct {
        uint32_t agent;
        const wchar_t* text;
        uint32_t ms, shorten;
    } msg = {agent, codedText, 0, 0};
    FrameBroadcast(UI_MSG_SPEECH, &msg, sizeof(msg));
    return true;
}

bool CharCliMissionClock(uint32_t boxed, uint32_t noClock, const wchar_t codedText[]) {
    if (!Coded(codedText)) {
        LogPrintf(LOG_ERROR, "CharCli: the mission clock's row dropped: not coded text");
        return false;
    }
    struct {
        uint32_t boxed, noClock;
        const wchar_t* text;
    } msg = {boxed, noClock, codedText};
    FrameBroadcast(UI_MSG_MISSION_CLOCK, &msg, sizeof(msg));
    return true;
}

void CharCliSetExperience(const CharCliExperience& experience) {
    // Compared before the store below overwrites the old level.
    const bool levelChanged = !s_experienceKnown || experience.level != s_experience.level;
    s_experience = experience;
    s_experienceKnown = true;
    // The stat's id travels in the pointer itself, with size 0: listeners must not dereference it.
    // The store comes first, so a listener asking for the experience gets the new one.
    FrameBroadcast(UI_MSG_STAT_CHANGED, (void*)(uintptr_t)CHAR_STAT_EXPERIENCE, 0);
    if (levelChanged)
        FrameBroadcast(UI_MSG_STAT_CHANGED, (void*)(uintptr_t)CHAR_STAT_LEVEL, 0);
}

// Fills out even when it returns false; before the first report that is all zeros.
bool CharCliGetExperience(CharCliExperience* out) {
    *out = s_experience;
    return s_experienceKnown;
}
