/*
 * Checks the language rules at the edges of their ranges; the expected fallback follows the
 * machine's own system language.
 */
#include <gtest/gtest.h>

#include "base/os/win32/oslocale.h"
#include "qm/lang/lang.h"

TEST(Lang, VoiceOverLanguages) {
    for (unsigned language = 0; language <= LANGUAGES + 1; ++language)
        EXPECT_EQ(LangIsAudioLanguage(language), language <= 5 || language == 7) << language;
    EXPECT_FALSE(LangIsAudioLanguage((unsigned)-1));
}

TEST(Lang, ALanguageWithoutVoiceOverTakesTheSystemsOrEnglish) {
    const unsigned system = (unsigned)OsGetUserLanguage();
    // A negative system language becomes a huge number in the cast, fails the test and gives 0
    // here too.
    const unsigned fallback = LangIsAudioLanguage(system) ? system : 0;
    struct Case {
        unsigned language;
        unsigned expected;
    };
    const Case cases[] = {{0, 0}, {5, 5}, {7, 7}, {6, fallback}, {8, fallback}, {17, fallback}, {LANGUAGES, fallback}};
    for (const Case& c : cases)
        EXPECT_EQ(LangGetValidAudioLanguage(c.language), c.expected) << c.language;
}

TEST(Lang, NameTextsOfTheElevenLanguages) {
    // 10 is the last with a name, 68170 + 10 = 68180; from 11 up the id is 0.
    const struct {
        unsigned language, text;
    } cases[] = {{0, 68170}, {1, 68171}, {10, 68180}, {11, 0}, {17, 0}, {LANGUAGES, 0}, {(unsigned)-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LangGetNameTextId(c.language), c.text) << c.language;
}
