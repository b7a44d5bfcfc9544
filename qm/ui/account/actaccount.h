// The account screens and the login steps beside the login dialog: the
// rules they decide by (the message of the day's filters, the address and
// e-mail checks, the content list of an account) and their windows.
// Everything runs on the game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/frame/frame.h"
#include "qm/net/cli/netcliapi.h"

// --- the message of the day

const unsigned ACT_MOTD_FILE_ID = 10;  // the archive file the authentication server keeps
const unsigned ACT_TEXT_NONE = 100298;

// The flag tokens of one "exact" or "partial" value (words apart by spaces
// or tabs, each beginning with a known token, case ignored): true with their
// union, false after a warning naming the first unknown word.
bool ActMotdParseFlags(const wchar_t text[], uint32_t* flags);
// The client's own bits: its region (-1 counts as 0) and its text language.
uint32_t ActMotdClientMask(int region, unsigned textLanguage);
// A section applies when it asks for no bit the client lacks and, when it
// names partial bits, the client has one of them.
bool ActMotdApplies(uint32_t exact, uint32_t partial, uint32_t clientMask);

struct ActMotdAnnouncement {
    uint32_t headerId;
    uint32_t bodyId;
};
const unsigned ACT_MOTD_SEASONS = 14;
const unsigned ACT_MOTD_BUILT_INS = ACT_MOTD_SEASONS + 2;  // the seasons, then one of each rotation
// The built-in announcements in force: the seasonal rows whose span (dates
// of the time's UTC year) holds the time, then those of the weekly
// rotations' values for the minute (since 2001). Returns how many.
unsigned ActMotdBuiltIns(uint64_t utcFileTime, unsigned minutesSince2001, ActMotdAnnouncement out[ACT_MOTD_BUILT_INS]);
// A seasonal row's span in the given year (the last row ends in the next).
void ActMotdSeasonSpan(unsigned row, int year, uint64_t* start, uint64_t* end);

// --- the address and e-mail pages

// The address record of the address page's messages 70 and 71.
struct ActAddressRecord {
    uint32_t lead;
    NetCliAddress address;  // first, last name, line 1, line 2, postal code, city, country
};
const wchar_t* const ACT_COUNTRY_NONE = L"__";
enum : unsigned {
    ACT_ADDRESS_FIELDS_OK = 0x1,   // names, city, postal code and an address line
    ACT_ADDRESS_COUNTRY_OK = 0x2,  // a country chosen
};
unsigned ActAddressCheck(const NetCliAddress& address, const wchar_t countryCode[]);
// The order of the country list: no country, then the first countries of
// the list in their order, then the others by name, case ignored.
bool ActCountryBefore(const wchar_t codeA[], const wchar_t nameA[], const wchar_t codeB[], const wchar_t nameB[]);

const unsigned ACT_EMAIL_CHARS = 64;
const unsigned ACT_EMAIL_PASSWORD_CHARS = 101;
struct ActEmailRecord {
    wchar_t email[ACT_EMAIL_CHARS];
    wchar_t password[ACT_EMAIL_PASSWORD_CHARS];
};
enum : unsigned {
    ACT_EMAIL_OK = 0x1,
    ACT_EMAIL_VERIFY_OK = 0x2,
    ACT_PASSWORD_OK = 0x4,
    ACT_PASSWORD_VERIFY_OK = 0x8,
    ACT_EMAIL_ALL_OK = 0xF,
};
unsigned ActEmailCheck(const wchar_t email[], const wchar_t emailVerify[], const wchar_t password[],
                       const wchar_t passwordVerify[]);
// An address as an e-mail address ("*@*.*", 64 characters at most).
bool ActEmailValid(const wchar_t email[]);

// --- the account content list

// What the list knows of the account (from the login).
struct ActContentAccount {
    int territory;
    uint64_t flags1;
    uint64_t flags2;
    unsigned kind;
    unsigned (*itemCount)(unsigned itemType, void* user);
    void* user;
};
// One line: its text with a parameter of its kind.
enum : uint8_t {
    ACT_CONTENT_CHAPTER,   // param: the chapter whose title is nested
    ACT_CONTENT_TEXT,      // no parameter
    ACT_CONTENT_COUNT,     // count, then param: the item text nested
    ACT_CONTENT_TIME,      // param: seconds, as hours and minutes
    ACT_CONTENT_COUNT_SPAN,  // count, then param: seconds, in their largest unit
};
struct ActContentLine {
    uint32_t text;
    uint8_t kind;
    uint32_t param;
    uint32_t count;
};
struct ActContentLists {
    std::vector<ActContentLine> major;
    std::vector<ActContentLine> minor;
};
const uint64_t ACT_CONTENT_PLAY_TIME_FLAG = 0x4000000000000000ull;  // flag word 1: the account has play time
bool ActContentChinaBilling(unsigned kind);
// The lists as the page fills them on creation.
void ActContentBuild(const ActContentAccount& account, ActContentLists* lists);
// The play-time answer's lines (a record of any size; at most eight pairs).
// False when the record is refused or reports a failure.
bool ActContentAddPlayTime(const ActContentAccount& account, const void* record, unsigned bytes,
                           ActContentLists* lists);
