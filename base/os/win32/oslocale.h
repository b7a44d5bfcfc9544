// The user's locale, as the groups the program chooses texts and rules by.
#pragma once

// Language index 0-10: English, Korean, French, German, Italian, Spanish,
// Traditional Chinese, Simplified Chinese, Japanese, Polish, Russian.
int OsGetUserLanguage();
// ANSI code page group: 0 other, 1 Western, 2 Korean, 3 Traditional Chinese,
// 4 Simplified Chinese, 5 Japanese, 6 Central European, 7 Cyrillic.
int OsGetCodePageLanguage();
// 0 North America, 1 Korea, -1 any other.
int OsGetUserCountryGroup();

// The rules apart from the system.
int OsLanguageFromLangId(unsigned langId);
int OsLanguageFromCodePage(unsigned codePage);
int OsCountryGroupFromText(const char country[]);  // the locale's country code as text
