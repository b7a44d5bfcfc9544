/*
 * Asks Windows for the user's language, ANSI code page and country, and reduces each answer to a
 * small group number. Each of the three querying functions hands the system's value to a mapping
 * function that depends on its argument alone, so the mappings can be run on values this machine
 * does not have. Nothing is cached: a call queries the system again. The language and code page
 * results are numbered differently and must not be compared directly, since Korean is 1 as a
 * language but 2 as a code page.
 */
#include "base/os/win32/oslocale.h"

#include <windows.h>

#include <cstdlib>

enum {
    LANG_INDEX_ENGLISH,
    LANG_INDEX_KOREAN,
    LANG_INDEX_FRENCH,
    LANG_INDEX_GERMAN,
    LANG_INDEX_ITALIAN,
    LANG_INDEX_SPANISH,
    LANG_INDEX_CHINESE_TRADITIONAL,
    LANG_INDEX_CHINESE_SIMPLIFIED,
    LANG_INDEX_JAPANESE,
    LANG_INDEX_POLISH,
    LANG_INDEX_RUSSIAN,
};

int OsLanguageFromLangId(unsigned langId) {
    // The low 10 bits hold the primary language and the upper 6 the sublanguage: 0x0804 splits
    // into 4 and 2, which gives Simplified Chinese.
    switch (langId & 0x3FF) {
        case 3:   // Catalan
        case 10:  // Spanish
        case 45:  // Basque
        case 86:  // Galician
            return LANG_INDEX_SPANISH;
        case 4:
            switch ((langId >> 10) & 0x3F) {
                case 2:  // PRC
                case 4:  // Singapore
                    return LANG_INDEX_CHINESE_SIMPLIFIED;
                case 1:  // Taiwan
                case 3:  // Hong Kong
                case 5:  // Macau
                    return LANG_INDEX_CHINESE_TRADITIONAL;
                default:
                    return LANG_INDEX_ENGLISH;
            }
        case 7:
            return LANG_INDEX_GERMAN;
        case 12:
            return LANG_INDEX_FRENCH;
        case 16:
            return LANG_INDEX_ITALIAN;
        case 17:
            return LANG_INDEX_JAPANESE;
        case 18:
            return LANG_INDEX_KOREAN;
        case 21:
            return LANG_INDEX_POLISH;
        case 25:
            return LANG_INDEX_RUSSIAN;
        default:
            return LANG_INDEX_ENGLISH;
    }
}

int OsLanguageFromCodePage(unsigned codePage) {
    switch (codePage) {
        case 1252: return 1;
        case 949: return 2;
        case 950: return 3;
        case 936: return 4;
        case 932: return 5;
        case 1250: return 6;
        case 1251: return 7;
        default: return 0;
    }
}

int OsCountryGroupFromText(const char country[]) {
    // Text without a leading number converts to 0 and lands in the default, -1.
    switch (strtol(country, nullptr, 0)) {
        case 1:
        case 2:
            return 0;
        case 82:
            return 1;
        default:
            return -1;
    }
}

int OsGetUserLanguage() {
    return OsLanguageFromLangId(LANGIDFROMLCID(GetUserDefaultLCID()));
}

int OsGetCodePageLanguage() {
    return OsLanguageFromCodePage(GetACP());
}

int OsGetUserCountryGroup() {
    char country[16] = {};
    // A failed query leaves an empty string, which then maps to -1.
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, country, sizeof(country)))
        country[0] = 0;
    return OsCountryGroupFromText(country);
}
