#include "base/os/win32/oslocale.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(OsLocale, LanguageFromLangId) {
    struct Case {
        unsigned langId;
        int index;
    } cases[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0},
        {MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), 1},
        {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_CANADIAN), 2},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN), 3},
        {MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), 4},
        {MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MEXICAN), 5},
        {MAKELANGID(LANG_CATALAN, SUBLANG_DEFAULT), 5},
        {MAKELANGID(LANG_BASQUE, SUBLANG_DEFAULT), 5},
        {MAKELANGID(LANG_GALICIAN, SUBLANG_DEFAULT), 5},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), 6},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), 6},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU), 6},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), 7},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE), 7},
        {MAKELANGID(LANG_CHINESE, 6), 0},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 8},
        {MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT), 9},
        {MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), 10},
        {MAKELANGID(LANG_DUTCH, SUBLANG_DEFAULT), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsLanguageFromLangId(c.langId), c.index) << std::hex << c.langId;
}

TEST(OsLocale, CodePageGroups) {
    const unsigned pages[] = {437, 1252, 949, 950, 936, 932, 1250, 1251, 65001};
    const int groups[] = {0, 1, 2, 3, 4, 5, 6, 7, 0};
    for (unsigned i = 0; i < sizeof(pages) / sizeof(pages[0]); ++i)
        EXPECT_EQ(OsLanguageFromCodePage(pages[i]), groups[i]) << pages[i];
}

TEST(OsLocale, CountryGroups) {
    EXPECT_EQ(OsCountryGroupFromText("1"), 0);
    EXPECT_EQ(OsCountryGroupFromText("2"), 0);
    EXPECT_EQ(OsCountryGroupFromText("82"), 1);
    EXPECT_EQ(OsCountryGroupFromText("0x52"), 1);  // automatic base
    EXPECT_EQ(OsCountryGroupFromText(""), -1);
    EXPECT_EQ(OsCountryGroupFromText("-1"), -1);
    EXPECT_EQ(OsCountryGroupFromText("49"), -1);
}

TEST(OsLocale, UserLocale) {
    EXPECT_EQ(OsGetUserLanguage(), OsLanguageFromLangId(LANGIDFROMLCID(GetUserDefaultLCID())));
    EXPECT_EQ(OsGetCodePageLanguage(), OsLanguageFromCodePage(GetACP()));
    int group = OsGetUserCountryGroup();
    EXPECT_TRUE(group >= -1 && group <= 1);
}
