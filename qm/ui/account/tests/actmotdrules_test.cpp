// The message of the day's rules: the flag tokens, which sections a client
// sees, the seasonal rows by date and the weekly announcements.
#include <gtest/gtest.h>

#include <vector>

#include "base/os/win32/ostime.h"
#include "base/rtl/handle.h"
#include "base/rtl/time.h"
#include "base/services/profile.h"
#include "qm/const/constrotation.h"
#include "qm/ui/account/actaccount.h"

namespace {

// The zero between day and hour fills a member of the time description that these tests leave at
// zero, so the hour is the fifth value, not the fourth. Utc(2026, 6, 1, 12) therefore builds the
// same description as the list written out in the ActMotdEntries test.
uint64_t Utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    return OsTimeFromDesc({year, month, day, 0, hour, minute, second});
}

// The seasonal announcements in force at a time (the two weekly ones, which
// every week has, left off the end).
std::vector<uint32_t> SeasonHeaders(uint64_t when) {
    ActMotdAnnouncement out[ACT_MOTD_BUILT_INS];
    const unsigned count = ActMotdBuiltIns(when, CONST_ROTATION_EPOCH_MINUTES, out);
    std::vector<uint32_t> headers;
    // Adding 2 to i, rather than taking 2 from the unsigned count, keeps a count below 2 from
    // wrapping round to a huge limit. With a count of 3 the loop keeps entry 0; with a count of 2
    // it keeps nothing.
    for (unsigned i = 0; i + 2 < count; ++i)
        headers.push_back(out[i].headerId);
    return headers;
}

}  // namespace

TEST(ActMotdFlags, TokensByTheirBits) {
    // Flags from separate words are combined by OR: LangGerman and LangFrench give 0x8 | 0x4 =
    // 0xC. Spaces and tabs both separate words, case does not matter, and text without words is
    // valid with no flags. One unknown word fails the whole text, even between two known ones.
    const struct {
        const wchar_t* text;
        bool known;
        uint32_t flags;
    } cases[] = {
        {L"", true, 0},
        {L"  \t ", true, 0},
        {L"LangEnglish LocEurope", true, 0x40001},
        {L"langgerman\tLANGFRENCH", true, 0xC},
        {L"LangCHT LangCHS LocCHT LocCHS LocCHN", true, 0x6800C0},
        {L"LangKorean LangItalian LangSpanish LangJPN LangPolish LangRussian", true, 0x732},
        {L"LocAmerica LocKorea LocJPN", true, 0x130000},
        {L"LangEnglishUK", true, 0x1},  // a known token begins the word
        {L"LangEnglish Klingon LocEurope", false, 0},
        {L"Lang", false, 0},
    };
    for (const auto& c : cases) {
        // The odd starting value shows whether the parser writes its result. Without it, a parser
        // that returned true for empty text but left the flags alone could pass, since 0 is
        // expected there. After a failed parse the flags are not looked at.
        uint32_t flags = 0xDEAD;
        EXPECT_EQ(ActMotdParseFlags(c.text, &flags), c.known) << (const void*)c.text;
        if (c.known) {
            EXPECT_EQ(flags, c.flags);
        }
    }
}

TEST(ActMotdFlags, SectionsByClient) {
    // Exact flags must all be in the client's mask, while one match is enough for partial flags.
    // Region 2 with language 0 has both 0x40000 and 0x1, so englishEurope shows. Two languages in
    // the exact flags match neither client tried, as a client has one language. When both sets are
    // given both must pass, and two empty sets show to everyone. Region -1 still satisfies
    // 0x10000.
    const uint32_t englishEurope = 0x1 | 0x40000, germanOrFrench = 0x8 | 0x4;
    const struct {
        uint32_t exact, partial;
        int region;
        unsigned language;
        bool shown;
    } cases[] = {
        {englishEurope, 0, 2, 0, true},   {englishEurope, 0, 0, 0, false}, {englishEurope, 0, 2, 3, false},
        {0, germanOrFrench, 5, 2, true},  {0, germanOrFrench, 0, 3, true}, {0, germanOrFrench, 2, 0, false},
        {0x1 | 0x8, 0, 2, 0, false},      {0x1 | 0x8, 0, 2, 3, false},     {0, 0, 6, 10, true},
        {0x10000, 0, -1, 0, true},        {0x20000, 0x1, 1, 0, true},      {0x20000, 0x1, 1, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActMotdApplies(c.exact, c.partial, ActMotdClientMask(c.region, c.language)), c.shown)
            << c.exact << " " << c.partial << " region " << c.region << " language " << c.language;
}

// Each row's span, as the table gives it, in a leap year and in another.
TEST(ActMotdSeasons, RowSpans) {
    // The last member is added to the year for the end date. It is 1 in row 3 alone, which for
    // 2026 runs from December 12, 2026 at 20:00 to January 2, 2027 at 20:00.
    const struct {
        int startMonth, startDay, startHour, endMonth, endDay, endHour, endYear;
    } rows[ACT_MOTD_SEASONS] = {
        {1, 24, 20, 2, 7, 20, 0},  {6, 20, 19, 7, 4, 19, 0},  {10, 11, 19, 11, 2, 20, 0}, {12, 12, 20, 1, 2, 20, 1},
        {1, 1, 0, 1, 2, 20, 0},    {3, 7, 19, 3, 21, 19, 0},  {4, 1, 7, 4, 2, 7, 0},      {4, 3, 19, 4, 17, 19, 0},
        {4, 15, 19, 5, 6, 19, 0},  {7, 17, 19, 7, 31, 19, 0}, {8, 18, 19, 9, 1, 19, 0},   {9, 6, 19, 9, 20, 19, 0},
        {10, 1, 7, 11, 1, 8, 0},   {11, 14, 20, 11, 28, 20, 0},
    };
    for (int year : {2026, 2028}) {
        for (unsigned row = 0; row < ACT_MOTD_SEASONS; ++row) {
            uint64_t start = 0, end = 0;
            ActMotdSeasonSpan(row, year, &start, &end);
            const auto& r = rows[row];
            EXPECT_EQ(start, Utc(year, r.startMonth, r.startDay, r.startHour)) << row;
            EXPECT_EQ(end, Utc(year + r.endYear, r.endMonth, r.endDay, r.endHour)) << row;
        }
    }
}

TEST(ActMotdSeasons, ShownStrictlyInsideTheirSpans) {
    using H = std::vector<uint32_t>;
    EXPECT_EQ(SeasonHeaders(Utc(2026, 1, 24, 20, 0, 0)), H{});  // the start itself is outside
    EXPECT_EQ(SeasonHeaders(Utc(2026, 1, 24, 20, 0, 1)), H{99835});
    EXPECT_EQ(SeasonHeaders(Utc(2026, 2, 7, 19, 59, 59)), H{99835});
    EXPECT_EQ(SeasonHeaders(Utc(2026, 2, 7, 20)), H{});
    // This falls in the one-day row that runs from April 1 at 07:00 to April 2 at 07:00.
    EXPECT_EQ(SeasonHeaders(Utc(2026, 4, 1, 12)), H{99839});
    // April 16 is inside both row 7 (April 3 to 17) and row 8 (April 15 to May 6). The extra
    // parentheses keep the macro from taking the comma inside the braces as the start of another
    // argument.
    EXPECT_EQ(SeasonHeaders(Utc(2026, 4, 16, 12)), (H{99841, 99843}));  // two rows overlap, in row order
    // Row 2 begins on October 11 and row 12 on October 1, yet row 2's header comes first: the
    // order follows the table, not the start dates.
    EXPECT_EQ(SeasonHeaders(Utc(2026, 10, 20, 12)), (H{99855, 99853}));
    EXPECT_EQ(SeasonHeaders(Utc(2026, 6, 1, 12)), H{});
    EXPECT_EQ(SeasonHeaders(Utc(2028, 2, 29, 12)), H{});
}

// The year's turn: row 3 from December 12, row 4 on January 1 and 2, never both.
TEST(ActMotdSeasons, TheYearsTurnListsOneOfRowsThreeAndFour) {
    using H = std::vector<uint32_t>;
    EXPECT_EQ(SeasonHeaders(Utc(2026, 12, 12, 20, 0, 1)), H{99859});
    EXPECT_EQ(SeasonHeaders(Utc(2026, 12, 31, 23, 59, 59)), H{99859});
    // Rows 3 and 4 share the header 99859, and the row 3 span that began in December 2026 still
    // runs on this day. Expecting a single entry catches the notice being listed twice, as well as
    // a gap at midnight.
    EXPECT_EQ(SeasonHeaders(Utc(2027, 1, 1, 0, 0, 1)), H{99859});
    EXPECT_EQ(SeasonHeaders(Utc(2027, 1, 2, 19, 59, 59)), H{99859});
    EXPECT_EQ(SeasonHeaders(Utc(2027, 1, 2, 20)), H{});
}

TEST(ActMotdWeekly, EachRotationValueHasItsAnnouncement) {
    const uint64_t quiet = Utc(2026, 6, 1, 12);  // no season
    // The two columns repeat at different rates: a returns to 100069 after nine weeks, b to 100057
    // after six. Week 9 therefore pairs the first a with the fourth b, which a single shared
    // counter would get wrong.
    const struct {
        unsigned week;
        uint32_t a, b;
    } cases[] = {
        {0, 100069, 100057}, {1, 100071, 100065}, {2, 100073, 100063}, {3, 100075, 100067}, {4, 100077, 100059},
        {5, 100079, 100061}, {6, 100081, 100057}, {7, 100083, 100065}, {8, 100085, 100063}, {9, 100069, 100067},
    };
    for (const auto& c : cases) {
        ActMotdAnnouncement out[ACT_MOTD_BUILT_INS];
        // The extra minute puts the time just inside the week rather than on its boundary.
        const unsigned minutes = CONST_ROTATION_EPOCH_MINUTES + c.week * CONST_ROTATION_WEEK_MINUTES + 1;
        // This has to stop the test on failure, because a seasonal entry would come first in the
        // array and shift the weekly pair away from indexes 0 and 1.
        ASSERT_EQ(ActMotdBuiltIns(quiet, minutes, out), 2u) << c.week;
        EXPECT_EQ(out[0].headerId, c.a) << c.week;
        EXPECT_EQ(out[0].bodyId, c.a + 1) << c.week;
        EXPECT_EQ(out[1].headerId, c.b) << c.week;
        EXPECT_EQ(out[1].bodyId, c.b + 1) << c.week;
    }
}

// The file's sections for this client, in file order, then the built-ins;
// only the first entry starts open.
TEST(ActMotdEntries, FileSectionsThenBuiltIns) {
    HProfile file = ProfileCreate();
    // The text starts with a byte order mark, which must not spoil the first section's name. The
    // escape ends at the bracket because that is not a hexadecimal digit. Section Three has an
    // unknown token and so is dropped whole, while Four has no flags and suits any client.
    ProfileParseText(file, L"\xFEFF[ChatFilter]\r\nbadword=Censor\r\n"
                           L"[One]\r\nexact=LangEnglish LocEurope\r\nheader=For Europe\r\ntext=<a=1>Read</a>\r\n"
                           L"[Two]\r\npartial=LangGerman LangFrench\r\nheader=Deutsch\r\n"
                           L"[Three]\r\nexact=LangEnglish Klingon\r\nheader=Never\r\n"
                           L"[Four]\r\nheader=Everyone\r\n");
    const uint64_t quiet = OsTimeFromDesc({2026, 6, 1, 0, 12, 0, 0});
    const std::vector<ActMotdEntryRecord> english = ActMotdEntries(file, 2, 0, quiet, CONST_ROTATION_EPOCH_MINUTES);
    ASSERT_EQ(english.size(), 4u);  // One, Four and the two weekly ones
    EXPECT_EQ(english[0].header, L"For Europe");
    EXPECT_EQ(english[0].body, L"<a=1>Read</a>");
    // Entries from the file carry their own strings and no text number; the built-in ones are
    // checked by number instead.
    EXPECT_EQ(english[0].headerId, ACT_TEXT_NONE);
    EXPECT_TRUE(english[0].first);
    EXPECT_EQ(english[1].header, L"Everyone");
    EXPECT_FALSE(english[1].first);
    EXPECT_EQ(english[2].headerId, 100069u);
    // Language 2 matches one of the partial flags of section Two, so the four entries are Two,
    // Four and the weekly pair.
    const std::vector<ActMotdEntryRecord> french = ActMotdEntries(file, 0, 2, quiet, CONST_ROTATION_EPOCH_MINUTES);
    ASSERT_EQ(french.size(), 4u);
    EXPECT_EQ(french[0].header, L"Deutsch");
    HandleClose(HandleToRec(file));
    // No file: the built-ins alone, the first of them open.
    const std::vector<ActMotdEntryRecord> none = ActMotdEntries(nullptr, 0, 0, quiet, CONST_ROTATION_EPOCH_MINUTES);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_TRUE(none[0].first);
}

TEST(ActMotdEntries, OnlyWebLinksOpen) {
    const struct {
        const wchar_t* url;
        bool allowed;
    } cases[] = {{L"https://example.com/news", true}, {L"HTTP://example.com", true}, {L"http://", false},
                 {L"file:///C:/Windows/system32/calc.exe", false}, {L"javascript:alert(1)", false},
                 {L"C:\\Windows\\notepad.exe", false}, {L"", false}, {L"httpx://example.com", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ActMotdLinkAllowed(c.url), c.allowed) << (const void*)c.url;
}
