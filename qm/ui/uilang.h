// The languages of the interface: use 0 the text language, use 1 the
// voice-over language. Each use has a chosen language (kept in the
// preferences and told to the text system, the network client and the
// mission client) and optionally a shown language that replaces it on screen
// for a while without changing the choice. One rule decides which languages a
// use may take, by screen, rights and territories.
#pragma once

const unsigned LANGUAGE_USES = 2;
const unsigned UI_LANGUAGE_TEXT = 0;
const unsigned UI_LANGUAGE_AUDIO = 1;

// Refusal reasons of UiLanguageCheck.
enum : unsigned {
    UI_LANGUAGE_REFUSED_BEFORE_LOGIN = 0,
    UI_LANGUAGE_REFUSED_SIMPLIFIED_CHINESE = 1,  // outside territories 5 and 6
    UI_LANGUAGE_REFUSED_USE = 2,                 // not a language of this use
    UI_LANGUAGE_REFUSED_STORE = 3,               // refused on the store screen
    UI_LANGUAGE_REFUSED_ONLY_CHINESE = 4,        // territories 5 and 6
};

// What the rule depends on.
struct UiLanguageSituation {
    unsigned uiState;
    int installTerritory;
    bool gameMaster;
    int accountTerritory;
};
bool UiLanguageRule(unsigned language, unsigned use, const UiLanguageSituation& at, unsigned* reason);

int UiLanguageGet(unsigned use);
int UiLanguageGetShown(unsigned use);
bool UiLanguageCheck(unsigned language, unsigned use, unsigned* reason);
bool UiLanguageSet(unsigned language, unsigned use, unsigned* reason);
void UiLanguageApply(unsigned language, unsigned use);
void UiLanguageShow(unsigned primary, unsigned alternate, unsigned use);
void UiLanguageToggleShown();
void UiLanguageShowDefault();
void UiLanguageApplyPending();
void UiLanguageSetDefaults();
unsigned UiLanguageGetSystemDefault();
bool UiLanguageIsSimplifiedChinese(unsigned language);
void UiLanguageRegisterFiles();
// The start's choice: the string files, then each use's stored language or
// the first of 0..10 the rule allows.
void UiLanguageStart();
// Forgets the choices (for a new start).
void UiLanguageReset();
