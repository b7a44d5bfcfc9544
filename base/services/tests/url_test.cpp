/*
 * Checks the addresses built for each id and language, the escaping of search text, and which
 * addresses are handed on for opening. The builders write into a caller's buffer and read a
 * process-wide language, so the tests set that language before they build. Most comparisons drop
 * the scheme and host and look at the rest of the address. The opening tests put recording procs
 * in place of the Windows shell, so nothing is really launched.
 */
#include "base/services/url.h"
#include "base/services/urltest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The language set here stays in force after the call, so a test that calls UrlBuild directly sets
// its own.
std::string Build(unsigned id, int language, const char page[] = "") {
    UrlSetLanguage(language);
    char buffer[256];
    UrlBuild(id, page, sizeof(buffer), buffer);
    return buffer;
}

// The search starts past "://" so that the slashes of the scheme are not taken for the path. An
// address with neither a slash nor a question mark after the host gives an empty string.
std::string PathOf(const std::string& url) {
    size_t host = url.find("://");
    size_t path = url.find_first_of("/?", host + 3);
    return path == std::string::npos ? std::string() : url.substr(path);
}

}  // namespace

TEST(Url, OutOfRangeLanguageSelectsEnglish) {
    EXPECT_EQ(PathOf(Build(4, 11)), "/en");
    EXPECT_EQ(PathOf(Build(4, -5)), "/en");
}

// Help addresses use "en-us" where the others use "en"; in the other ten languages both use the
// same abbreviation.
TEST(Url, PathsPerLanguage) {
    static const char* const ABBREV[] = {"en", "kr", "fr", "de", "it", "es", "cht", "chs", "jpn", "pl", "ru"};
    for (int language = 0; language < 11; ++language) {
        SCOPED_TRACE(language);
        std::string abbrev = ABBREV[language];
        std::string locale = language == 0 ? "en-us" : abbrev;
        EXPECT_EQ(PathOf(Build(4, language)), "/" + abbrev);
        EXPECT_EQ(PathOf(Build(9, language)), "/hc/" + locale + "/new-player-faq");
        EXPECT_EQ(PathOf(Build(39, language)), "/hc/" + locale + "/articles/115015910888-Error-Code-45");
        EXPECT_EQ(PathOf(Build(21, language)), "/herald/default.php?id=2&lang=" + abbrev);
        // Entry 51 is of the paged news type, which accepts a page name and leaves it out of the
        // address. The same name with entry 21 would assert.
        EXPECT_EQ(PathOf(Build(51, language, "ignored")), "/herald/default.php?id=23&lang=" + abbrev);
    }
}

// Only the end of the address is compared, because Japanese (8) leads to another host with no
// answer number.
TEST(Url, SupportAnswerPerLanguage) {
    static const struct { int language; const char* tail; } CASES[] = {
        {0, "/4401"}, {1, "/4401"}, {2, "/5215"}, {3, "/2536"}, {4, "/2482"}, {5, "/5235"},
        {6, "/4401"}, {7, "/4401"}, {8, "password-recovery"}, {9, "/4401"}, {10, "/4401"},
    };
    for (const auto& c : CASES) {
        std::string url = Build(18, c.language);
        EXPECT_EQ(url.substr(url.size() - strlen(c.tail)), c.tail) << c.language;
    }
}

// A page name from the caller wins over the entry's own page, and entry 20, whose page is empty,
// falls back to the main page.
TEST(Url, Wiki) {
    EXPECT_EQ(PathOf(Build(3, 0, "Foo")), "/wiki/Foo");
    EXPECT_EQ(PathOf(Build(3, 0)), "/wiki/List_of_fansites");
    EXPECT_EQ(PathOf(Build(20, 0)), "/wiki/Main_Page");
    EXPECT_EQ(PathOf(Build(5, 0)), "/wiki/Category:Guides");
}

TEST(Url, FixedEntries) {
    EXPECT_EQ(PathOf(Build(11, 0)), "/password-reset");
    EXPECT_EQ(PathOf(Build(12, 0)), "/modals/change-pw");
    EXPECT_EQ(PathOf(Build(33, 0)), "/cgi-bin/accountManagement.pl");
    EXPECT_EQ(PathOf(Build(36, 0)), "/support/account_edit_password-cht.html");
    EXPECT_EQ(PathOf(Build(17, 0)), "/hc");
}

TEST(Url, EveryEntryIsAnOpenableAddress) {
    for (int language = 0; language < 11; ++language) {
        // Starts at 1 because id 0 asserts in UrlBuild.
        for (unsigned id = 1; id < URL_IDS; ++id)
            EXPECT_TRUE(UrlIsOpenable(Build(id, language).c_str())) << id << " " << language;
    }
}

// Eight chars hold seven characters of the address and the terminator.
TEST(Url, BuildTruncates) {
    UrlSetLanguage(0);
    char buffer[8];
    UrlBuild(4, sizeof(buffer), buffer);
    EXPECT_EQ(std::string(buffer), "https:/");
}

TEST(Url, Search) {
    UrlSetLanguage(0);
    char buffer[256];
    UrlBuildSearch(L"a b/c", sizeof(buffer), buffer);
    EXPECT_EQ(PathOf(buffer), "/wiki/?search=a+b%2Fc");
    // The underscore ends the hex escape in the literal; a digit right after e9 would be read as
    // part of it. The one character becomes two UTF-8 bytes, each escaped by itself.
    UrlBuildSearch(L"\x00e9_1", sizeof(buffer), buffer);
    EXPECT_EQ(PathOf(buffer), "/wiki/?search=%C3%A9_1");
}

TEST(Url, Escape) {
    // With "abc%", three characters are used and the escape needs three more plus the terminator:
    // 7 chars hold it, while 6 drop it whole.
    static const struct { const char* text; unsigned chars; const char* expected; } CASES[] = {
        {"abc%", 6, "abc"},
        {"abc%", 7, "abc%25"},
        {"Az09_ -.~", 64, "Az09_+%2D%2E%7E"},
        {"\xff\x01", 64, "%FF%01"},
        {"ab", 2, "a"},
        {"ab", 1, ""},
        {"", 1, ""},
    };
    for (const auto& c : CASES) {
        char buffer[64];
        // Filled with a visible character so that a missing terminator shows up in the comparison.
        memset(buffer, 'x', sizeof(buffer));
        UrlEscape(buffer, c.text, c.chars);
        EXPECT_STREQ(buffer, c.expected) << c.text << " " << c.chars;
        EXPECT_LE(strlen(c.expected) + 1, UrlEscapedSize(c.text));
    }
    EXPECT_EQ(UrlEscapedSize("abcd"), 13u);
}

namespace {

std::string s_openedA;
std::wstring s_openedW;

// The two recorders return different numbers, so a result also tells which of them was called.
intptr_t RecordA(const char url[]) {
    s_openedA = url;
    return 42;
}

intptr_t RecordW(const wchar_t url[]) {
    s_openedW = url;
    return 43;
}

class UrlOpening : public testing::Test {
protected:
    void SetUp() override {
        s_openedA.clear();
        s_openedW.clear();
        UrlSetOpenProcs(RecordA, RecordW);
    }
    // The procs are process-wide, so they are put back for whatever test runs next.
    void TearDown() override { UrlSetOpenProcs(nullptr, nullptr); }
};

}  // namespace

TEST_F(UrlOpening, OpensWebAddressesOnly) {
    EXPECT_EQ(UrlOpen("https://example.test/a?b=c"), 42);
    EXPECT_EQ(s_openedA, "https://example.test/a?b=c");
    EXPECT_EQ(UrlOpen(L"HTTP://example.test/"), 43);
    EXPECT_EQ(s_openedW, L"HTTP://example.test/");

    s_openedA.clear();
    s_openedW.clear();
    // Among these are a scheme with nothing after it, one with a single slash, one that differs in
    // its fifth letter, and web addresses spoilt by a space, a quote or a line break.
    static const char* const REFUSED[] = {
        "file:///c:/windows/system32/calc.exe", "c:\\windows\\notepad.exe", "cmd /c del x",
        "http://", "https:/x", "httpx://x", "javascript:alert(1)", "http://x \"-arg\"",
        "http://x\ny", "mailto:a@b",
    };
    for (const char* url : REFUSED)
        EXPECT_EQ(UrlOpen(url), 0) << url;
    EXPECT_EQ(UrlOpen(L"ftp://x"), 0);
    // Still empty, so the refused addresses never reached a proc; the 0 alone would not show that.
    EXPECT_EQ(s_openedA, "");
    EXPECT_EQ(s_openedW, L"");
}

TEST_F(UrlOpening, OpenId) {
    UrlSetLanguage(3);
    EXPECT_EQ(UrlOpenId(9), 42);
    EXPECT_EQ(PathOf(s_openedA), "/hc/de/new-player-faq");
}

// The first check has to come before UrlSetLanguage, which cannot bring LANGUAGE_INVALID back: -1
// is out of range and becomes 0. It uses entry 4 because a site address needs the language.
TEST(UrlDeath, Assertions) {
    char buffer[64];
    EXPECT_EXIT(UrlBuild(4, sizeof(buffer), buffer), testing::ExitedWithCode(1), "LANGUAGE_INVALID != language");
    UrlSetLanguage(0);
    EXPECT_EXIT(UrlBuild(URL_ID_NONE, sizeof(buffer), buffer), testing::ExitedWithCode(1), "urlId != URL_ID_NONE");
    EXPECT_EXIT(UrlBuild(URL_IDS, sizeof(buffer), buffer), testing::ExitedWithCode(1),
                "urlId < arrsize\\(s_urls\\)");
    // The dots in the pattern match the square brackets of the asserted expression.
    EXPECT_EXIT(UrlBuild(10, "page", sizeof(buffer), buffer), testing::ExitedWithCode(1), "!pageName.0.");
    EXPECT_EXIT(UrlOpen(""), testing::ExitedWithCode(1), "url.0.");
}
