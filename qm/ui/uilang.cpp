// The language rule, the chosen and shown languages of both uses, and the
// string files of every language.
#include "qm/ui/uilang.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/oslocale.h"
#include "base/services/url.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/const/consttextfile.h"
#include "qm/lang/lang.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/pref/pref.h"
#include "qm/ui/uiint.h"
#include "qm/ui/uios.h"

namespace {

const unsigned ENGLISH = 0, TRADITIONAL_CHINESE = 6, SIMPLIFIED_CHINESE = 7, LAST_LOCALE_LANGUAGE = 10;
const unsigned STRINGS_PER_FILE = 1024;
const unsigned DOWNLOAD_FLAGS = 0x10;
const unsigned SCALE_SHOWN = 2, SCALE_KEEP_FONTS = 1;
// The order in which the string files are registered.
const unsigned FILE_LANGUAGES[] = {0, 1, 2, 3, 4, 5, 6, 8, 17, 7, 9, 10};

// -1 means no language chosen yet.
int s_chosen[LANGUAGE_USES] = {-1, -1};
// A language shown for a while in place of the chosen one; -1 means that the chosen one is on
// screen.
int s_shown[LANGUAGE_USES] = {-1, -1};

bool ChinaTerritory(int territory) {
    return territory == 5 || territory == 6;
}

// Negative numbers cast to unsigned become huge and fail this test, so -1 is refused as well.
bool Valid(unsigned language) {
    return language < LANGUAGES;
}

void SetReason(unsigned* reason, unsigned value) {
    if (reason)
        *reason = value;
}

int OnScreen(unsigned use) {
    return s_shown[use] >= 0 ? s_shown[use] : s_chosen[use];
}

// The text system and the fonts of a shown language; English keeps the fonts loaded.
void ShowText(unsigned language) {
    TextSetLanguage(language);
    FrameSetUiScale(language, SCALE_SHOWN | (language == ENGLISH ? SCALE_KEEP_FONTS : 0));
}

// Makes a lasting choice: it ends any temporary showing, stores the preference and tells the
// network, URL and mission code. ShowText, in contrast, changes only the text system and the
// scale.
void ApplyText(unsigned language) {
    s_chosen[UI_LANGUAGE_TEXT] = (int)language;
    s_shown[UI_LANGUAGE_TEXT] = -1;
    PrefSetValue(PREF_VALUE_LANGUAGE, language);
    TextSetLanguage(language);
    NetCliSetLanguage(language);
    UrlSetLanguage((int)language);
    UI_HOOK(missionSetTextLanguage, language);
    FrameSetUiScale(language, 0);
}

void ApplyAudio(unsigned language) {
    s_chosen[UI_LANGUAGE_AUDIO] = (int)language;
    s_shown[UI_LANGUAGE_AUDIO] = -1;
    UI_HOOK(missionSetAudioLanguage, language);
    PrefSetValue(PREF_VALUE_LANGUAGE_AUDIO, language);
}

void DownloadFile(unsigned fileId) {
    // The hook is looked up at each request, so a download module installed after the registration
    // is still reached.
    UI_HOOK(downloadRequest, fileId);
}

// The first language the use accepts: the stored one, then 0..10.
void Choose(unsigned stored, unsigned use) {
    // UiLanguageSet both tests and applies, so the first success ends the search. If every
    // language is refused, the choice stays as it was.
    if (UiLanguageSet(stored, use, nullptr))
        return;
    for (unsigned language = 0; language <= LAST_LOCALE_LANGUAGE; ++language) {
        if (UiLanguageSet(language, use, nullptr))
            return;
    }
}

}  // namespace

// The tests run from the general to the particular, and the first that decides gives the answer.
// The reason is written only on refusal, so the caller must not read it after true.
bool UiLanguageRule(unsigned language, unsigned use, const UiLanguageSituation& at, unsigned* reason) {
    ASSERT_TEXT(use < LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
    ASSERT_TEXT(Valid(language), "ValidateLanguage(language)");
    const bool ofUse = use == UI_LANGUAGE_TEXT ? language != SIMPLIFIED_CHINESE : LangIsAudioLanguage(language);
    if (!ofUse) {
        SetReason(reason, UI_LANGUAGE_REFUSED_USE);
        return false;
    }
    // Under the Chinese territories' rule audio may also be English, while text has no such
    // exception.
    const bool chineseOnlyAllows = language == SIMPLIFIED_CHINESE || (use == UI_LANGUAGE_AUDIO && language == ENGLISH);
    // Before login the installation's territory decides. With territory 5, English audio passes,
    // and any other audio language except Simplified Chinese is refused.
    if (at.uiState == UI_STATE_PREGAME_LOGIN || at.uiState == UI_STATE_NONE) {
        if (!ChinaTerritory(at.installTerritory) || chineseOnlyAllows)
            return true;
        SetReason(reason, UI_LANGUAGE_REFUSED_BEFORE_LOGIN);
        return false;
    }
    // A game master skips the store and account rules, but not the test of use above.
    if (at.gameMaster)
        return true;
    // The store refuses languages above 10, such as 17, and Traditional Chinese, whatever the
    // account's territory.
    if (at.uiState == UI_STATE_STORE && (language > LAST_LOCALE_LANGUAGE || language == TRADITIONAL_CHINESE)) {
        SetReason(reason, UI_LANGUAGE_REFUSED_STORE);
        return false;
    }
    if (!ChinaTerritory(at.accountTerritory)) {
        if (language != SIMPLIFIED_CHINESE)
            return true;
        SetReason(reason, UI_LANGUAGE_REFUSED_SIMPLIFIED_CHINESE);
        return false;
    }
    if (chineseOnlyAllows)
        return true;
    SetReason(reason, UI_LANGUAGE_REFUSED_ONLY_CHINESE);
    return false;
}

bool UiLanguageCheck(unsigned language, unsigned use, unsigned* reason) {
    UiLanguageSituation at;
    at.uiState = UiGetState();
    at.installTerritory = UiInstallGetTerritory();
    // Without the mission hook nobody counts as a game master, so the stricter rules apply.
    at.gameMaster = UI_HOOK_OR(false, missionIsGameMaster);
    at.accountTerritory = NetCliGetAccountTerritory();
    return UiLanguageRule(language, use, at, reason);
}

int UiLanguageGet(unsigned use) {
    ASSERT_TEXT(use < LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
    return s_chosen[use];
}

int UiLanguageGetShown(unsigned use) {
    ASSERT_TEXT(use < LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
    return OnScreen(use);
}

bool UiLanguageSet(unsigned language, unsigned use, unsigned* reason) {
    // This must come first: UiLanguageRule asserts a valid language, while a stored preference may
    // hold any number.
    if (!Valid(language)) {
        SetReason(reason, UI_LANGUAGE_REFUSED_USE);
        return false;
    }
    if (!UiLanguageCheck(language, use, reason))
        return false;
    UiLanguageApply(language, use);
    return true;
}

// Applies without asking the rule, so the caller must have checked it. A language already chosen
// changes nothing, not even a temporary showing.
void UiLanguageApply(unsigned language, unsigned use) {
    ASSERT_TEXT(use < LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
    ASSERT_TEXT(Valid(language), "ValidateLanguage(language)");
    if ((int)language == s_chosen[use])
        return;
    if (use == UI_LANGUAGE_TEXT)
        ApplyText(language);
    else
        ApplyAudio(language);
}

void UiLanguageShow(unsigned primary, unsigned alternate, unsigned use) {
    ASSERT_TEXT(use < LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
    ASSERT_TEXT(Valid(primary), "ValidateLanguage(primaryLanguage)");
    ASSERT_TEXT(Valid(alternate), "ValidateLanguage(alternateLanguage)");
    const int current = OnScreen(use);
    // Flips between the two: with 0 on screen, primary 0 and alternate 3 show 3, and the same call
    // again shows 0. Any other language on screen gives way to the primary.
    const unsigned target = current == (int)primary ? alternate : primary;
    if ((int)target == current || !UiLanguageCheck(target, use, nullptr))
        return;
    // Only the shown language changes. The choice and the preference stay, so
    // UiLanguageApplyPending can return to them.
    s_shown[use] = (int)target;
    if (use == UI_LANGUAGE_TEXT)
        ShowText(target);
}

void UiLanguageToggleShown() {
    const int current = OnScreen(UI_LANGUAGE_TEXT);
    // When the system default is English too, the target equals the current language and nothing
    // happens.
    const unsigned target = current == (int)ENGLISH ? UiLanguageGetSystemDefault() : ENGLISH;
    if ((int)target == current || !UiLanguageCheck(target, UI_LANGUAGE_TEXT, nullptr))
        return;
    s_shown[UI_LANGUAGE_TEXT] = (int)target;
    ShowText(target);
}

void UiLanguageShowDefault() {
    const unsigned language = UiLanguageGetSystemDefault();
    // With both languages equal there is nothing to flip to: the default is shown, or the call
    // does nothing if it is on screen already.
    UiLanguageShow(language, language, UI_LANGUAGE_TEXT);
}

// Goes back from the shown languages to the chosen ones, text and audio separately. If the rule
// refuses a chosen language at this moment, the temporary one stays and a later call can try
// again.
void UiLanguageApplyPending() {
    const int text = s_chosen[UI_LANGUAGE_TEXT];
    if (s_shown[UI_LANGUAGE_TEXT] >= 0 && Valid((unsigned)s_shown[UI_LANGUAGE_TEXT]) && text >= 0 &&
        Valid((unsigned)text) && UiLanguageCheck((unsigned)text, UI_LANGUAGE_TEXT, nullptr)) {
        s_shown[UI_LANGUAGE_TEXT] = -1;
        TextSetLanguage((unsigned)text);
        FrameSetUiScale((unsigned)text, SCALE_SHOWN);
    }
    const int audio = s_chosen[UI_LANGUAGE_AUDIO];
    if (s_shown[UI_LANGUAGE_AUDIO] >= 0 && Valid((unsigned)s_shown[UI_LANGUAGE_AUDIO]) && audio >= 0 &&
        Valid((unsigned)audio) && LangIsAudioLanguage((unsigned)audio) &&
        UiLanguageCheck((unsigned)audio, UI_LANGUAGE_AUDIO, nullptr))
        s_shown[UI_LANGUAGE_AUDIO] = -1;
}

unsigned UiLanguageGetSystemDefault() {
    const int system = OsGetUserLanguage();
    if (system >= 0 && Valid((unsigned)system) && UiLanguageCheck((unsigned)system, UI_LANGUAGE_TEXT, nullptr))
        return (unsigned)system;
    // The system's language is unknown or refused, so the lowest allowed number from 0 to 10 is
    // taken.
    for (unsigned language = 0; language <= LAST_LOCALE_LANGUAGE; ++language) {
        if (UiLanguageCheck(language, UI_LANGUAGE_TEXT, nullptr))
            return language;
    }
    // Nothing is allowed: the rule is set aside here so that the answer is still a valid language.
    return system >= 0 && Valid((unsigned)system) ? (unsigned)system : ENGLISH;
}

void UiLanguageSetDefaults() {
    const unsigned text = UiLanguageGetSystemDefault();
    if ((int)text != s_chosen[UI_LANGUAGE_TEXT])
        ApplyText(text);
    // Read after ApplyText, so that the audio follows the new text language, or a valid substitute
    // where that language has no audio.
    const unsigned chosen = (unsigned)s_chosen[UI_LANGUAGE_TEXT];
    const unsigned audio = LangIsAudioLanguage(chosen) ? chosen : LangGetValidAudioLanguage(chosen);
    if ((int)audio != s_chosen[UI_LANGUAGE_AUDIO])
        ApplyAudio(audio);
}

bool UiLanguageIsSimplifiedChinese(unsigned language) {
    return language == SIMPLIFIED_CHINESE;
}

void UiLanguageRegisterFiles() {
    TextSetDownloadFunc(DownloadFile, STRINGS_PER_FILE);
    for (unsigned language : FILE_LANGUAGES) {
        const ConstTextFileInfo& info = ConstTextGetFileInfo(language);
        // A language without string files is left unregistered.
        if (info.count)
            TextSetLanguageFiles(language, info.count, info.paths);
    }
}

void UiLanguageStart() {
    // The files must be registered before a choice is made, since choosing a text language
    // switches the text system to it.
    UiLanguageRegisterFiles();
    const unsigned text = PrefGetValue(PREF_VALUE_LANGUAGE);
    Choose(text, UI_LANGUAGE_TEXT);
    // Matching audio starts from the stored text language, not from the one Choose settled on; the
    // audio rule may accept a number that was refused for text.
    Choose(PrefGetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT) ? text : PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO),
           UI_LANGUAGE_AUDIO);
}

// The preferences are untouched. As -1 equals no language, the next UiLanguageApply does its full
// work again.
void UiLanguageReset() {
    s_chosen[0] = s_chosen[1] = -1;
    s_shown[0] = s_shown[1] = -1;
}
