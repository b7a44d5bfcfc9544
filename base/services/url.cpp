/*
 * Turns an id into a web address and hands addresses to the Windows shell. The id picks a table
 * entry whose type decides how UrlBuild puts the address together, often with the abbreviation of
 * the current language, which UrlSetLanguage must have set by then. Searches are converted to
 * UTF-8, escaped and passed to the same builder as a wiki page. Opening by id builds the address
 * first and then goes through the same check as opening a given address. The language and the two
 * open procs are process-wide state with no locking here.
 */
#include "base/services/url.h"
#include "base/services/urltest.h"

#include <windows.h>
#include <shellapi.h>

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

// The type also settles what happens to a caller's page name. Wiki entries use it, news, absolute
// and help entries assert that it is empty, and site, account, support and paged news entries
// ignore it.
enum EUrlType {
    URL_TYPE_SITE,
    URL_TYPE_ACCOUNT,
    URL_TYPE_NEWS,
    URL_TYPE_ABSOLUTE,
    URL_TYPE_HELP,
    URL_TYPE_WIKI,
    URL_TYPE_SUPPORT,
    URL_TYPE_NEWS_PAGED,
    URL_TYPE_NONE,
};

// What page holds depends on the type: a path piece, a news id or a whole address. It is null for
// the support and none types, whose cases never read it.
struct UrlData {
    EUrlType type;
    const char* page;
};

}  // namespace

// These are literals so that they join with the text beside them at compile time. All but STORE
// also begin StrPrintf formats, where a percent sign would be taken as a conversion.
#define SITE "https://www.quillmoor.com"
#define ACCOUNT "https://account.quillmoor-studios.com"
#define HELP "https://help.quillmoor-studios.com"
#define WIKI "https://wiki.quillmoor.com"
#define PUBLISHER "https://www.quillmoor-platform.com"
#define STORE "https://store.quillmoor.com/"

// Indexed by language number, so the order must agree with the LANGUAGE_ constants below.
static const char* const s_languageAbbrev[] = {
    "en", "kr", "fr", "de", "it", "es", "cht", "chs", "jpn", "pl", "ru",
};

// Indexed by id. The numbers in front are only comments, so an entry inserted in the middle shifts
// the ids of all that follow.
static const UrlData s_urls[] = {
    /*  0 */ {URL_TYPE_NONE, nullptr},
    /*  1 */ {URL_TYPE_HELP, "3d-init-failure"},
    /*  2 */ {URL_TYPE_HELP, "unsupported-hardware"},
    /*  3 */ {URL_TYPE_WIKI, "List_of_fansites"},
    /*  4 */ {URL_TYPE_SITE, ""},
    /*  5 */ {URL_TYPE_WIKI, "Category:Guides"},
    /*  6 */ {URL_TYPE_HELP, "graphics-driver-failure"},
    /*  7 */ {URL_TYPE_HELP, "hardware-failure"},
    /*  8 */ {URL_TYPE_HELP, "networknews"},
    /*  9 */ {URL_TYPE_HELP, "new-player-faq"},
    /* 10 */ {URL_TYPE_ABSOLUTE, ACCOUNT "/"},
    /* 11 */ {URL_TYPE_ACCOUNT, "password-reset"},
    /* 12 */ {URL_TYPE_ABSOLUTE, ACCOUNT "/modals/change-pw"},
    /* 13 */ {URL_TYPE_HELP, "blocked-region"},
    /* 14 */ {URL_TYPE_HELP, "gold-buying"},
    /* 15 */ {URL_TYPE_ABSOLUTE, HELP "/hc/en-us/articles/360001804087"},
    /* 16 */ {URL_TYPE_HELP, "open-proxy"},
    /* 17 */ {URL_TYPE_ABSOLUTE, HELP "/hc"},
    /* 18 */ {URL_TYPE_SUPPORT, nullptr},
    /* 19 */ {URL_TYPE_WIKI, "Game_updates"},
    /* 20 */ {URL_TYPE_WIKI, ""},
    /* 21 */ {URL_TYPE_NEWS, "2"},
    /* 22 */ {URL_TYPE_NEWS, "4"},
    /* 23 */ {URL_TYPE_NEWS, "5"},
    /* 24 */ {URL_TYPE_NEWS, "1"},
    /* 25 */ {URL_TYPE_NEWS, "3"},
    /* 26 */ {URL_TYPE_ABSOLUTE, SITE "/support/account_create-chs.html"},
    /* 27 */ {URL_TYPE_ABSOLUTE, SITE "/support/account_create-jpn.html"},
    /* 28 */ {URL_TYPE_ABSOLUTE, SITE "/support/account_create-kr.html"},
    /* 29 */ {URL_TYPE_ABSOLUTE, STORE},
    /* 30 */ {URL_TYPE_ABSOLUTE, SITE "/support/account_create-cht.html"},
    /* 31 */ {URL_TYPE_ABSOLUTE, SITE "/support/account_edit-chs.html"},
    /* 32 */ {URL_TYPE_ABSOLUTE, SITE "/support/account_edit-jpn.html"},
    /* 33 */ {URL_TYPE_ABSOLUTE, PUBLISHER "/cgi-bin/accountManagement.pl"},
    /* 34 */ {URL_TYPE_ABSOLUTE, SITE "/support/account_edit-ormix.html"},
    /* 35 */ {URL_TYPE_ABSOLUTE, SITE "/support/account_edit-cht.html"},
    /* 36 */ {URL_TYPE_ABSOLUTE, SITE "/support/account_edit_password-cht.html"},
    /* 37 */ {URL_TYPE_ABSOLUTE, PUBLISHER "/login"},
    /* 38 */ {URL_TYPE_ABSOLUTE, "https://companion.quillmoor-studios.com/"},
    /* 39 */ {URL_TYPE_HELP, "articles/115015910888-Error-Code-45"},
    /* 40 */ {URL_TYPE_NEWS_PAGED, "11"},
    /* 41 */ {URL_TYPE_NEWS_PAGED, "12"},
    /* 42 */ {URL_TYPE_NEWS_PAGED, "13"},
    /* 43 */ {URL_TYPE_NEWS_PAGED, "14"},
    /* 44 */ {URL_TYPE_NEWS_PAGED, "15"},
    /* 45 */ {URL_TYPE_NEWS_PAGED, "16"},
    /* 46 */ {URL_TYPE_NEWS_PAGED, "17"},
    /* 47 */ {URL_TYPE_NEWS_PAGED, "18"},
    /* 48 */ {URL_TYPE_ABSOLUTE, STORE},
    /* 49 */ {URL_TYPE_NEWS_PAGED, "20"},
    /* 50 */ {URL_TYPE_NEWS_PAGED, "21"},
    /* 51 */ {URL_TYPE_NEWS_PAGED, "23"},
};
static_assert(std::size(s_urls) == URL_IDS);
static_assert(std::size(s_languageAbbrev) == 11);

// Must name a wiki entry, because a search travels as the page name.
static const unsigned URL_SEARCH_ENTRY = 20;
static const int LANGUAGE_FRENCH = 2;
static const int LANGUAGE_GERMAN = 3;
static const int LANGUAGE_ITALIAN = 4;
static const int LANGUAGE_SPANISH = 5;
static const int LANGUAGE_JAPANESE = 8;

// Until a language is set, building a site, news, help or support address asserts, while account,
// absolute and wiki addresses do not need one.
static int s_language = LANGUAGE_INVALID;
// ShellExecute returns a value above 32 on success and a smaller one on failure. It is passed back
// unchanged.
static intptr_t ShellOpenA(const char url[]) {
    return (intptr_t)ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWDEFAULT);
}
static intptr_t ShellOpenW(const wchar_t url[]) {
    return (intptr_t)ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOWDEFAULT);
}

static UrlOpenProcA s_openA = ShellOpenA;
static UrlOpenProcW s_openW = ShellOpenW;

void UrlSetLanguage(int language) {
    // The cast turns a negative number into a huge one, so a single comparison covers both ends:
    // -5 and 11 both give 0.
    s_language = ((unsigned)language < std::size(s_languageAbbrev)) ? language : 0;
}

static const char* GetLanguageAbbrev() {
    int language = s_language;
    ASSERT(LANGUAGE_INVALID != language);
    ASSERT_TEXT((unsigned)language < std::size(s_languageAbbrev), "(unsigned)language < arrsize(s_languageAbbrev)");
    return s_languageAbbrev[language];
}

// Japanese has its own address and is handled by the caller before this is reached.
static unsigned GetSupportAnswer(int language) {
    switch (language) {
        case LANGUAGE_FRENCH: return 5215;
        case LANGUAGE_GERMAN: return 2536;
        case LANGUAGE_ITALIAN: return 2482;
        case LANGUAGE_SPANISH: return 5235;
        default: return 4401;
    }
}

void UrlBuild(unsigned urlId, const char pageName[], unsigned chars, char buffer[]) {
    ASSERT(urlId != URL_ID_NONE);
    ASSERT_TEXT(urlId < std::size(s_urls), "urlId < arrsize(s_urls)");
    ASSERT(pageName);
    ASSERT(chars > 0);
    ASSERT(buffer);

    const UrlData& urlData = s_urls[urlId];
    switch (urlData.type) {
        case URL_TYPE_SITE:
            if (urlData.page[0])
                StrPrintf(buffer, chars, SITE "/%s/%s", urlData.page, GetLanguageAbbrev());
            else
                StrPrintf(buffer, chars, SITE "/%s", GetLanguageAbbrev());
            break;

        case URL_TYPE_ACCOUNT:
            StrPrintf(buffer, chars, ACCOUNT "/%s", urlData.page);
            break;

        case URL_TYPE_NEWS:
            // Only plain news entries refuse a page name; from here on both news types build the
            // same address.
            ASSERT(!pageName[0]);
            [[fallthrough]];
        case URL_TYPE_NEWS_PAGED:
            StrPrintf(buffer, chars, SITE "/herald/default.php?id=%s&lang=%s", urlData.page,
                      GetLanguageAbbrev());
            break;

        case URL_TYPE_ABSOLUTE:
            ASSERT(!pageName[0]);
            StrCopy(buffer, urlData.page, chars);
            break;

        case URL_TYPE_HELP: {
            ASSERT(!pageName[0]);
            // The call comes before the test for English so that an unset language asserts.
            const char* locale = GetLanguageAbbrev();
            if (s_language == 0)
                locale = "en-us";
            StrPrintf(buffer, chars, HELP "/hc/%s/%s", locale, urlData.page);
            break;
        }

        case URL_TYPE_WIKI: {
            // The page goes in as it is, so a caller whose text may hold reserved characters must
            // escape it first, as UrlBuildSearch does.
            const char* page = pageName[0] ? pageName : urlData.page[0] ? urlData.page : "Main_Page";
            StrPrintf(buffer, chars, WIKI "/wiki/%s", page);
            break;
        }

        case URL_TYPE_SUPPORT:
            // Called for its assertions alone; the cases below read the language directly.
            GetLanguageAbbrev();
            if (s_language == LANGUAGE_JAPANESE)
                StrCopy(buffer, "https://www.quillmoor.jp/account/password-recovery", chars);
            else
                StrPrintf(buffer, chars, PUBLISHER "/support/answers/%u", GetSupportAnswer(s_language));
            break;

        case URL_TYPE_NONE:
        default:
            ASSERT_SWITCH_UNREACHED(urlData.type);
    }
}

void UrlBuild(unsigned urlId, unsigned chars, char buffer[]) {
    UrlBuild(urlId, "", chars, buffer);
}

// Narrower than what URLs allow unescaped: the hyphen, dot and tilde are escaped too. The explicit
// ranges keep the answer independent of the C locale.
static bool IsUnescaped(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void UrlEscape(char buffer[], const char text[], unsigned chars) {
    ASSERT(chars);
    static const char HEX[] = "0123456789ABCDEF";
    unsigned used = 0;
    for (; *text; ++text) {
        // Where char is signed, a byte such as 0xE9 would be negative and index HEX out of bounds.
        // As unsigned it gives the digits E and 9.
        unsigned char c = (unsigned char)*text;
        char piece[3];
        unsigned len = 1;
        if (IsUnescaped(c)) {
            piece[0] = (char)c;
        } else if (c == ' ') {
            piece[0] = '+';
        } else {
            piece[0] = '%';
            piece[1] = HEX[c >> 4];
            piece[2] = HEX[c & 15];
            len = 3;
        }
        // Counts one more for the terminator, so the write after the loop stays inside the buffer.
        // The first piece that does not fit ends the text, even if a later one would.
        if (used + len + 1 > chars)
            break;
        for (unsigned i = 0; i < len; ++i)
            buffer[used++] = piece[i];
    }
    buffer[used] = 0;
}

unsigned UrlEscapedSize(const char text[]) {
    // The worst case is three characters for each byte, plus the terminator: "abcd" needs at most
    // 13.
    return 3 * StrLen(text) + 1;
}

// The search text must not be empty. Both temporary buffers can be freed before the address is
// built, because page holds its own copy of the text.
void UrlBuildSearch(const wchar_t searchText[], unsigned chars, char buffer[]) {
    ASSERT(searchText[0]);
    unsigned utf8Bytes = StrUtf8Bytes(searchText);
    char* utf8 = (char*)ALLOC(utf8Bytes);
    StrToUtf8(utf8, searchText, utf8Bytes);
    unsigned escapedBytes = UrlEscapedSize(utf8);
    char* escaped = (char*)ALLOC(escapedBytes);
    UrlEscape(escaped, utf8, escapedBytes);
    char page[URL_OPEN_CHARS];
    StrPrintf(page, std::size(page), "?search=%s", escaped);
    FREE(escaped);
    FREE(utf8);
    UrlBuild(URL_SEARCH_ENTRY, page, chars, buffer);
}

// Each proc is replaced or restored on its own, so passing null for one leaves the other replaced.
void UrlSetOpenProcs(UrlOpenProcA openA, UrlOpenProcW openW) {
    s_openA = openA ? openA : ShellOpenA;
    s_openW = openW ? openW : ShellOpenW;
}

// The shell runs whatever it is given, so only web addresses reach it, and
// nothing that could end the address early or smuggle arguments.
template <typename T>
static bool IsOpenable(const T url[]) {
    static const char* const SCHEMES[] = {"http://", "https://"};
    for (const char* scheme : SCHEMES) {
        unsigned i = 0;
        // Setting bit 0x20 lowers the letters and leaves the colon and slash as they are. It also
        // maps the control characters 0x1A and 0x0F to those two, but the loop below refuses them.
        // The terminator becomes a space, which no scheme contains, so the loop cannot run past
        // the end of the address.
        while (scheme[i] && (url[i] | 0x20) == scheme[i])
            ++i;
        // The scheme must match in full and have something after it. An https address fails the
        // first scheme at its "s" and is tried against the second.
        if (scheme[i] || !url[i])
            continue;
        for (const T* p = url; *p; ++p) {
            // With a signed char the cast makes bytes from 0x80 up very large, so UTF-8 text
            // passes this test instead of counting as control characters.
            if ((unsigned)*p <= ' ' || *p == 0x7f || *p == '"')
                return false;
        }
        return true;
    }
    return false;
}

bool UrlIsOpenable(const char url[]) {
    return IsOpenable(url);
}

bool UrlIsOpenable(const wchar_t url[]) {
    return IsOpenable(url);
}

intptr_t UrlOpen(const char url[]) {
    ASSERT(url[0]);
    if (!IsOpenable(url)) {
        // The precision keeps a long refused address from flooding the log.
        LogPrintf(LOG_WARNING, "Url: Refusing to open '%.200s'", url);
        return 0;
    }
    return s_openA(url);
}

intptr_t UrlOpen(const wchar_t url[]) {
    ASSERT(url[0]);
    if (!IsOpenable(url)) {
        LogPrintf(LOG_WARNING, L"Url: Refusing to open '%.200s'", url);
        return 0;
    }
    return s_openW(url);
}

// No page name is passed, so wiki entries open their own page. An id that is 0 or out of range
// asserts in UrlBuild before anything is opened.
intptr_t UrlOpenId(unsigned urlId) {
    char url[URL_OPEN_CHARS];
    UrlBuild(urlId, URL_OPEN_CHARS, url);
    return UrlOpen(url);
}
