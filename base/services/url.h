// Web addresses the client opens or shows, by id, in the player's language.
#pragma once

#include <cstdint>

const int LANGUAGE_INVALID = -1;
const unsigned URL_ID_NONE = 0;
const unsigned URL_IDS = 52;
const unsigned URL_OPEN_CHARS = 256;

// Any language outside 0..10 selects 0 (English).
void UrlSetLanguage(int language);

// Cut to fit chars; pageName is "" when the entry takes none.
void UrlBuild(unsigned urlId, const char pageName[], unsigned chars, char buffer[]);
void UrlBuild(unsigned urlId, unsigned chars, char buffer[]);
void UrlBuildSearch(const wchar_t searchText[], unsigned chars, char buffer[]);

// Never writes half an escape; UrlEscapedSize bytes always suffice.
void UrlEscape(char buffer[], const char text[], unsigned chars);
unsigned UrlEscapedSize(const char text[]);

// Only http and https addresses without control characters are handed on;
// anything else is refused and logged, and 0 is returned. Addresses go to the
// Windows shell, or to the procs a test puts in its place (urltest.h).
bool UrlIsOpenable(const char url[]);
bool UrlIsOpenable(const wchar_t url[]);
intptr_t UrlOpen(const char url[]);
intptr_t UrlOpen(const wchar_t url[]);
intptr_t UrlOpenId(unsigned urlId);
