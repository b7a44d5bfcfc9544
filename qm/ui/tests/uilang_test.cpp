// The language rule by screen, rights and territories, and the chosen and
// shown languages.
#include <gtest/gtest.h>

#include "qm/ui/tests/uitest.h"
#include "qm/ui/uilang.h"

namespace {

const unsigned TEXT = UI_LANGUAGE_TEXT, AUDIO = UI_LANGUAGE_AUDIO;
// Put into reason before each call. The allowed rows expect it back, so the rule must leave the
// reason untouched when it allows a language.
const unsigned NO_REASON = 99;

TEST(UiLanguageRule, ByScreenRightsAndTerritory) {
    // The situations differ by one value at a time, so a changed answer can be traced to it.
    // Between account2 and china it is the last value, 2 or 5, which turns language 7 as audio
    // from refused to allowed.
    const UiLanguageSituation account2 = {UI_STATE_PREGAME, 0, false, 2};
    const UiLanguageSituation store = {UI_STATE_STORE, 0, false, 2};
    // Differs from store in the third value alone, which is enough to allow language 12 as text.
    const UiLanguageSituation storeGm = {UI_STATE_STORE, 0, true, 2};
    const UiLanguageSituation china = {UI_STATE_PREGAME, 0, false, 5};
    // Before login the second value decides, since the last is 0 in both login rows: language 3 as
    // text is refused with 6 and allowed with 2.
    const UiLanguageSituation loginChina = {UI_STATE_PREGAME_LOGIN, 6, false, 0};
    const UiLanguageSituation login = {UI_STATE_PREGAME_LOGIN, 2, false, 0};
    const struct {
        unsigned language, use;
        UiLanguageSituation at;
        bool allowed;
        unsigned reason;
    } cases[] = {
        {7, AUDIO, account2, false, UI_LANGUAGE_REFUSED_SIMPLIFIED_CHINESE},
        {7, TEXT, account2, false, UI_LANGUAGE_REFUSED_USE},
        {8, AUDIO, account2, false, UI_LANGUAGE_REFUSED_USE},  // no voice-over in Japanese
        {8, TEXT, store, true, NO_REASON},
        {12, TEXT, store, false, UI_LANGUAGE_REFUSED_STORE},
        {6, TEXT, store, false, UI_LANGUAGE_REFUSED_STORE},
        {12, TEXT, storeGm, true, NO_REASON},
        {7, AUDIO, china, true, NO_REASON},
        {0, AUDIO, china, true, NO_REASON},
        {0, TEXT, china, false, UI_LANGUAGE_REFUSED_ONLY_CHINESE},
        {3, TEXT, login, true, NO_REASON},
        {3, TEXT, loginChina, false, UI_LANGUAGE_REFUSED_BEFORE_LOGIN},
        {0, AUDIO, loginChina, true, NO_REASON},
    };
    for (const auto& c : cases) {
        unsigned reason = NO_REASON;
        EXPECT_EQ(UiLanguageRule(c.language, c.use, c.at, &reason), c.allowed) << c.language << " use " << c.use;
        EXPECT_EQ(reason, c.reason) << c.language << " use " << c.use;
    }
}

using UiLanguageTest = UiTest;

TEST_F(UiLanguageTest, ChoosingStoresAndClearsTheShownLanguage) {
    UiLanguageApply(3, TEXT);
    EXPECT_EQ(UiLanguageGet(TEXT), 3);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LANGUAGE), 3u);
    UiLanguageShow(0, 3, TEXT);  // German on screen: English is shown
    EXPECT_EQ(UiLanguageGetShown(TEXT), 0);
    EXPECT_EQ(UiLanguageGet(TEXT), 3);
    UiLanguageShow(0, 3, TEXT);  // English on screen: the alternate
    EXPECT_EQ(UiLanguageGetShown(TEXT), 3);
    // Puts 0 back on screen while 3 is the choice, so that the next call has a differing shown
    // language to clear. Without this step both would already be 3.
    UiLanguageShow(0, 3, TEXT);
    UiLanguageApply(2, TEXT);
    EXPECT_EQ(UiLanguageGetShown(TEXT), 2);
}

TEST_F(UiLanguageTest, PendingShownLanguageDropsWhenTheChoiceIsAllowed) {
    UiLanguageApply(3, TEXT);
    // With both arguments 0 the result is 0 whatever is on screen. The choice stays 3, and that is
    // what UiLanguageApplyPending returns to.
    UiLanguageShow(0, 0, TEXT);
    EXPECT_EQ(UiLanguageGetShown(TEXT), 0);
    UiLanguageApplyPending();
    EXPECT_EQ(UiLanguageGetShown(TEXT), 3);
}

TEST_F(UiLanguageTest, StartTakesTheStoredLanguagesOrTheFirstAllowed) {
    PrefSetValue(PREF_VALUE_LANGUAGE, 8);
    PrefSetValue(PREF_VALUE_LANGUAGE_AUDIO, 3);
    // With the match flag off, the start takes the stored audio language, 3, though the text
    // language is 8.
    PrefSetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT, 0);
    UiLanguageStart();
    EXPECT_EQ(UiLanguageGet(TEXT), 8);
    EXPECT_EQ(UiLanguageGet(AUDIO), 3);
    // Voice-over matching a text language without voice-over: the first of 0..10 that has.
    UiLanguageReset();
    // With the flag on, text language 8 decides and the stored 3 does not. As 8 has no voice-over,
    // the search from 0 upward settles on 0.
    PrefSetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT, 1);
    UiLanguageStart();
    EXPECT_EQ(UiLanguageGet(AUDIO), 0);
}

}  // namespace
