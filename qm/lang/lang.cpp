/*
 * Answers voice-over and name-text questions by range checks on the language number, keeping no
 * state.
 */
#include "qm/lang/lang.h"

#include "base/os/win32/oslocale.h"

bool LangIsAudioLanguage(unsigned language) {
    return language <= 5 || language == 7;
}

unsigned LangGetValidAudioLanguage(unsigned language) {
    if (LangIsAudioLanguage(language))
        return language;
    // Held to the same test as the argument: 6 or a negative gives 0.
    const int system = OsGetUserLanguage();
    return system >= 0 && LangIsAudioLanguage((unsigned)system) ? (unsigned)system : 0;
}

unsigned LangGetNameTextId(unsigned language) {
    return language <= 10 ? LANG_NAME_TEXT_FIRST + language : 0;
}
