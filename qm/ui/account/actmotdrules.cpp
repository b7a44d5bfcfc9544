// The message of the day's rules: which file sections apply to this client
// by their flag tokens, and which built-in announcements the date and the
// week bring.
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/log.h"
#include "base/services/tokentable.h"
#include "qm/const/constrotation.h"
#include "qm/ui/account/actaccount.h"

namespace {

// Decides by bit masks and calendar spans what a client gets to see, without touching any frame.
// ActMotdParseFlags turns a section's words into bits, ActMotdClientMask expresses the client in
// the same bits, and ActMotdApplies compares the two. Separately, ActMotdBuiltIns tests the time
// against the SEASONS rows and looks up the two weekly rotations.
const uint32_t REGION_BIT = 0x10000;
const unsigned REGIONS = 7, LANGUAGES = 11;

// The bits must agree with ActMotdClientMask: a language's bit is 1 shifted by its number, a
// region's is 0x10000 shifted by its number. Language 6 thus gives 0x40, LangCHT. The assertion
// below checks only the number of rows.
const TokenPair TOKENS[] = {
    {L"LangEnglish", 0x1},     {L"LangKorean", 0x2},     {L"LangFrench", 0x4},   {L"LangGerman", 0x8},
    {L"LangItalian", 0x10},    {L"LangSpanish", 0x20},   {L"LangCHT", 0x40},     {L"LangCHS", 0x80},
    {L"LangJPN", 0x100},       {L"LangPolish", 0x200},   {L"LangRussian", 0x400}, {L"LocAmerica", 0x10000},
    {L"LocKorea", 0x20000},    {L"LocEurope", 0x40000},  {L"LocCHT", 0x80000},   {L"LocJPN", 0x100000},
    {L"LocCHS", 0x200000},     {L"LocCHN", 0x400000},
};
static_assert(sizeof(TOKENS) / sizeof(TOKENS[0]) == LANGUAGES + REGIONS);

const CTokenTable& Tokens() {
    static CTokenTable s_table;
    static bool s_made = false;
    if (!s_made) {
        s_table.Init(sizeof(TOKENS) / sizeof(TOKENS[0]), TOKENS);
        s_made = true;
    }
    return s_table;
}

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// A yearly span without a year; ActMotdSeasonSpan adds it. endsNextYear puts the end into the
// following year.
struct Season {
    int startMonth, startDay, startHour;
    int endMonth, endDay, endHour;
    bool endsNextYear;
    ActMotdAnnouncement announcement;
};
// The span over the new year needs two rows. On 1 January the December row, taken with the new
// year, starts only eleven months later, so the row from 1 January carries the same announcement
// on. Rows may overlap: on 20 October two apply, and both are shown in table order.
const Season SEASONS[] = {
    {1, 24, 20, 2, 7, 20, false, {99835, 99836}},   {6, 20, 19, 7, 4, 19, false, {99845, 99846}},
    {10, 11, 19, 11, 2, 20, false, {99855, 99856}}, {12, 12, 20, 1, 2, 20, true, {99859, 99860}},
    {1, 1, 0, 1, 2, 20, false, {99859, 99860}},     {3, 7, 19, 3, 21, 19, false, {99837, 99838}},
    {4, 1, 7, 4, 2, 7, false, {99839, 99840}},      {4, 3, 19, 4, 17, 19, false, {99841, 99842}},
    {4, 15, 19, 5, 6, 19, false, {99843, 99844}},   {7, 17, 19, 7, 31, 19, false, {99847, 99848}},
    {8, 18, 19, 9, 1, 19, false, {99849, 99850}},   {9, 6, 19, 9, 20, 19, false, {99851, 99852}},
    {10, 1, 7, 11, 1, 8, false, {99853, 99854}},    {11, 14, 20, 11, 28, 20, false, {99857, 99858}},
};
static_assert(sizeof(SEASONS) / sizeof(SEASONS[0]) == ACT_MOTD_SEASONS);

struct Weekly {
    unsigned value;
    ActMotdAnnouncement announcement;
};
const Weekly WEEKLY_A[] = {
    {24, {100075, 100076}},  {12, {100069, 100070}},  {25, {100073, 100074}},
    {23, {100081, 100082}},  {128, {100085, 100086}}, {129, {100079, 100080}},
    {130, {100071, 100072}}, {131, {100077, 100078}}, {132, {100083, 100084}},
};
const Weekly WEEKLY_B[] = {
    {28, {100057, 100058}}, {9, {100065, 100066}}, {14, {100063, 100064}},
    {92, {100067, 100068}}, {6, {100059, 100060}}, {30, {100061, 100062}},
};

// Returns null for a rotation value without a row, and that week then has no announcement from
// this table.
template <unsigned N>
const ActMotdAnnouncement* WeeklyFor(const Weekly (&rows)[N], unsigned value) {
    for (const Weekly& row : rows)
        if (row.value == value)
            return &row.announcement;
    return nullptr;
}

}  // namespace

// Null or blank text succeeds with no flags. "LangEnglish LocKorea" gives 0x1 | 0x20000 = 0x20001.
// On failure the flags hold the words before the unknown one, so callers must not use them.
bool ActMotdParseFlags(const wchar_t text[], uint32_t* flags) {
    ASSERT_TEXT(flags, "flags");
    *flags = 0;
    const wchar_t* c = text ? text : L"";
    while (*c) {
        while (IsSpace(*c))
            ++c;
        if (!*c)
            break;
        const wchar_t* word = c;
        while (*c && !IsSpace(*c))
            ++c;
        const wchar_t* cursor = word;
        int value = 0;
        // A match that runs past the end of this word is refused too, so each word has to stand
        // for a token by itself.
        if (!Tokens().Parse(&cursor, &value) || cursor > c) {
            wchar_t unknown[64];
            unsigned n = 0;
            // Copies at most 63 characters, which leaves room for the terminator; a longer word is
            // cut in the log only.
            for (const wchar_t* w = word; w < c && n + 1 < sizeof(unknown) / sizeof(unknown[0]); ++w)
                unknown[n++] = *w;
            unknown[n] = 0;
            LogPrintf(LOG_ERROR, L"Unknown flag token '%s' in MotD file", unknown);
            return false;
        }
        *flags |= (uint32_t)value;
    }
    return true;
}

// Sets one region bit and at most one language bit. Region 2 with language 3 gives 0x40000 | 0x8 =
// 0x40008. A region out of range counts as region 0, while a language out of range sets no bit.
uint32_t ActMotdClientMask(int region, unsigned textLanguage) {
    const unsigned r = region < 0 || (unsigned)region >= REGIONS ? 0 : (unsigned)region;
    const uint32_t language = textLanguage < LANGUAGES ? 1u << textLanguage : 0;
    return (REGION_BIT << r) | language;
}

// Every exact bit must be the client's, but one partial bit is enough, and no partial bits means
// no restriction. For client 0x40008, exact 0x40000 with partial 0xC applies, as 0x8 is shared.
bool ActMotdApplies(uint32_t exact, uint32_t partial, uint32_t clientMask) {
    return (exact & clientMask) == exact && (partial == 0 || (partial & clientMask) != 0);
}

void ActMotdSeasonSpan(unsigned row, int year, uint64_t* start, uint64_t* end) {
    ASSERT_TEXT(row < ACT_MOTD_SEASONS, "row < SEASONS");
    const Season& s = SEASONS[row];
    *start = OsTimeFromDesc({year, s.startMonth, s.startDay, 0, s.startHour, 0, 0});
    *end = OsTimeFromDesc({s.endsNextYear ? year + 1 : year, s.endMonth, s.endDay, 0, s.endHour, 0, 0});
}

unsigned ActMotdBuiltIns(uint64_t utcFileTime, unsigned minutesSince2001, ActMotdAnnouncement out[ACT_MOTD_BUILT_INS]) {
    unsigned count = 0;
    OsTimeDesc now;
    OsTimeToDesc(utcFileTime, &now);
    // Without a year no span can be formed, so the seasons are skipped; the weekly ones depend
    // only on the minutes.
    if (now.year) {
        for (unsigned row = 0; row < ACT_MOTD_SEASONS; ++row) {
            uint64_t start = 0, end = 0;
            ActMotdSeasonSpan(row, now.year, &start, &end);
            // Both ends are exclusive.
            if (start < utcFileTime && utcFileTime < end)
                out[count++] = SEASONS[row].announcement;
        }
    }
    if (const ActMotdAnnouncement* a = WeeklyFor(WEEKLY_A, ConstWeeklyRotationAt(CONST_ROTATION_A, minutesSince2001)))
        out[count++] = *a;
    if (const ActMotdAnnouncement* b = WeeklyFor(WEEKLY_B, ConstWeeklyRotationAt(CONST_ROTATION_B, minutesSince2001)))
        out[count++] = *b;
    return count;
}
