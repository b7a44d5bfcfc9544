// Text fixups: the tag table, spans, escapes, digit separators, gendered and
// plural forms, and tags that are not in the table.
#include "base/rtl/hash.h"
#include "engine/text/tests/fixuptest.h"

// Runs texts with bracket tags through the fixups and compares what is shown. Most tests hand one
// string, a language and a gender to Fix; two go below that, to the hash that stands for a tag's
// name and to the table found by hash, language and position. Tests that expect log output create
// a LogLines before the run and take its lines afterwards.
TEST_F(TextFixup, TagNamesHashToTheTable) {
    const struct {
        const wchar_t* name;
        uint32_t hash;
    } cases[] = {
        {L"m", 0x0b81b762},       {L"proper", 0x0c5aefec},   {L"u", 0x0ee05402},        {L"e", 0x0ee05432},
        {L"\xacfc\xc640", 0x0f42f2a2}, {L"einem", 0x16b35bf5}, {L"pn", 0x1bffde88},      {L"pf", 0x25a194eb},
        {L"den", 0x2bf9bd5e},     {L"an", 0x2d1887e4},       {L"nosep", 0x2f8de7be},    {L"s", 0x33a5eac2},
        {L"_", 0x37ca9163},       {L"f", 0x41cd9892},        {L"rbracket", 0x45fb21b0}, {L"\xc740\xb294", 0x46e6b73d},
        {L"en", 0x47988030},      {L"un", 0x47988080},       {L"plur", 0x48d633b8},     {L"a", 0x5b0236bf},
        {L"eines", 0x5eaf9055},   {L"el", 0x66ddf346},       {L"lbracket", 0x69d5f712}, {L"hi", 0x6e0d3f25},
        {L"i", 0x6f0d9d1d},       {L"\xc73c\xb85c\xb85c", 0x733972c1}, {L"er", 0x7754090c}, {L"sep", 0x782d2cf2},
        {L"der", 0x7a253792},     {L"f:\"", 0x81ff8db2},     {L"des", 0x820b988d},      {L"einen", 0x86a175a2},
        {L"null", 0x9439a742},    {L"n", 0x9bb7ceb3},        {L"sing", 0x9f439ecd},     {L"le", 0x9fafbbcc},
        {L"p", 0x9ffddb59},       {L"es", 0xaf66ac63},       {L"ein", 0xb3910700},      {L"the", 0xc067241e},
        {L"al", 0xcfddb272},      {L"pm", 0xd2d31168},       {L"dem", 0xdbefe72d},      {L"\xc774\xac00", 0xe55cd33a},
        {L"il", 0xe7dd7daa},      {L"\"", 0xe87b47c7},       {L"b", 0xe87b47e7},        {L"\xc744\xb97c", 0xf29c088e},
        {L"pl:\"", 0xf327ad12},   {L"x", 0xf86832cc},        {L"SeP", 0x782d2cf2},
        {MALE_SUBJECT, FIXUP_HASH_SUBJECT_MALE}, {FEMALE_SUBJECT, FIXUP_HASH_SUBJECT_FEMALE},
    };
    // SeP has the same hash as sep, so names match in either case. The two subject names must give
    // the marker constants, which the gender test relies on.
    for (const auto& c : cases)
        EXPECT_EQ(StrHashI(c.name), c.hash) << c.hash;
}

TEST_F(TextFixup, TheTableIsSortedAndFoundByLanguageAndPosition) {
    const FixupRecord* table = TextFixupTable();
    // Neighbours may be equal: [n] has one record under language 3 and another under 18, so a
    // strict comparison would fail.
    for (unsigned i = 1; i < FIXUP_RECORDS; ++i)
        EXPECT_LE(table[i - 1].hash, table[i].hash) << i;
    const struct {
        uint32_t hash;
        unsigned language, position;
        int found;  // the record's language, -1 for none
    } cases[] = {
        {FIXUP_HASH_S, 2, FIXUP_AFTER_WORD, 2},      {FIXUP_HASH_S, 2, FIXUP_NOT_AFTER_WORD, -1},
        {FIXUP_HASH_S, 4, FIXUP_AFTER_WORD, -1},     {FIXUP_HASH_N, 3, FIXUP_AFTER_WORD, 3},
        {FIXUP_HASH_N, 3, FIXUP_NOT_AFTER_WORD, 18}, {FIXUP_HASH_N, 0, FIXUP_AFTER_WORD, -1},
        {FIXUP_HASH_SEP, 7, FIXUP_AFTER_WORD, 18},   {FIXUP_HASH_UN, 4, FIXUP_NOT_AFTER_WORD, 4},
        {FIXUP_HASH_E, 3, FIXUP_AFTER_WORD, 3},      {0x12345678, 0, FIXUP_EITHER, -1},
    };
    for (const auto& c : cases) {
        // Position can decide the record: in language 3, [n] finds the German one after a word, as
        // in Katze[n], and record 18 elsewhere, as in [n]Haus. Null becomes -1 below.
        const FixupRecord* record = TextFixupFind(c.hash, c.language, c.position);
        EXPECT_EQ(record ? (int)record->language : -1, c.found) << std::hex << c.hash << " " << c.language;
    }
}

TEST_F(TextFixup, DigitSeparatorsFollowTheLanguage) {
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
        const bool dot = language >= 2 && language <= 5;
        EXPECT_EQ(Fix(L"1[sep]234[sep]567[plur]", language), dot ? L"1.234.567" : L"1,234,567") << language;
    }
    // [nosep] reaches the separator across digits and markup such as <c>, but plain text or a [b]
    // in between leaves the comma in place.
    EXPECT_EQ(Fix(L"[nosep]1[sep]234[plur]"), L"1234");
    EXPECT_EQ(Fix(L"[nosep] x 1[sep]234"), L" x 1,234");  // the text between ends the search
    EXPECT_EQ(Fix(L"[nosep][b]1[sep]234"), L"1,234");
    EXPECT_EQ(Fix(L"[nosep]<c>1[sep]234"), L"<c>1234");
}

TEST_F(TextFixup, EscapesAndBracketTagsShowBrackets) {
    EXPECT_EQ(Fix(L"[lbracket]x[rbracket]"), L"[x]");
    EXPECT_EQ(Fix(L"a[null]b"), L"ab");
    // The backslash goes and its bracket opens no tag. Below, a doubled backslash leaves one, and
    // one at the very end is dropped.
    EXPECT_EQ(Fix(L"\\[an] apple"), L"[an] apple");
    EXPECT_EQ(Fix(L"a\\\\b\\"), L"a\\b");
    EXPECT_EQ(Fix(L"<c=#ff0000>[an] apple</c>"), L"<c=#ff0000>an apple</c>");
    // In coded text 3 and 1 open and close a literal segment; here they vanish, even in mid-word.
    EXPECT_EQ(Fix(L"\x0003" L"ab\x0001\x0003" L"cd\x0001"), L"abcd");
}

TEST_F(TextFixup, TagsNotInTheTableAreShownAndLogged) {
    LogLines log;
    EXPECT_EQ(Fix(L"[zz] and [s]", 2), L"[zz] and [s]");
    const std::wstring zz = std::to_wstring(StrHashI(L"zz"));
    // [s] is in the table, but here it follows a space, where language 2 has no record for it; so
    // it is refused like the unknown [zz], with two log lines per tag.
    const std::wstring s = std::to_wstring(FIXUP_HASH_S);
    EXPECT_EQ(log.Take(), (std::vector<std::wstring>{
                              L"Invalid text fixup [zz] hash " + zz + L" language 2 position 1",
                              L"in text string \"[zz] and [s]\"",
                              L"Invalid text fixup [s] hash " + s + L" language 2 position 1",
                              L"in text string \"[zz] and [s]\"",
                          }));
    EXPECT_EQ(Fix(L"[averyveryverylongtagname]"), L"[averyveryverylongtagname]");
    // The log cuts the name to 14 characters, while the hash covers the whole name and the shown
    // text keeps it in full.
    EXPECT_EQ(log.Take()[0], L"Invalid text fixup [averyveryveryl hash " +
                                 std::to_wstring(StrHashI(L"averyveryverylongtagname")) + L" language 0 position 1");
    // Tags that never close, or are cut by an escape, are text.
    EXPECT_EQ(Fix(L"x [an"), L"x [an");
    EXPECT_EQ(Fix(L"[a\\]b]"), L"[a]b]");
    EXPECT_EQ(Fix(L"[[an] x"), L"[a x");
}

TEST_F(TextFixup, EnglishServesLanguagesWithoutTagsOfTheirOwn) {
    EXPECT_EQ(Fix(L"[an] apple", 9), L"an apple");
    EXPECT_EQ(Fix(L"2[plur] sword[s]", 10), L"2 swords");
    // Another language's tag never runs.
    LogLines log;
    EXPECT_EQ(Fix(L"[der] [m]Hund", 2), L"[der] Hund");
    EXPECT_EQ(log.Take().size(), 2u);
}

TEST_F(TextFixup, FemaleFormsFollowTheSubjectOrThePlayer) {
    const std::wstring male = std::wstring(L"[") + MALE_SUBJECT + L"]";
    const std::wstring female = std::wstring(L"[") + FEMALE_SUBJECT + L"]";
    // A subject marker before the form outranks the gender passed in, and one after it has no
    // effect. With female then male in front, the female form shows. The form replaces a single
    // word, so in the last case "Er ist" stays.
    const struct {
        std::wstring text;
        unsigned gender;
        const wchar_t* shown;
    } cases[] = {
        {L"il[f:\"elle\"] part", 0, L"il part"},
        {L"il[f:\"elle\"] part", 1, L"elle part"},
        {male + L"il[f:\"elle\"] part", 1, L"il part"},
        {L"il[f:\"elle\"] part " + male, 1, L"il part "},
        {female + L"il[f:\"elle\"] part", 0, L"elle part"},
        {female + male + L"il[f:\"elle\"]", 0, L"elle"},
        {L"Er ist m\x00fc" L"de[f:\"Sie ist m\x00fc" L"de\"]", 1, L"Er ist Sie ist m\x00fc" L"de"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fix(c.text, 3, c.gender), c.shown) << std::string(c.text.begin(), c.text.end());
}

TEST_F(TextFixup, PluralFormsReplaceTheWordBefore) {
    // The form looks back for a number mark: after [plur] mouse becomes mice, after [sing] or with
    // no mark it stays.
    EXPECT_EQ(Fix(L"3[plur] mouse[\"mice\"]"), L"3 mice");
    EXPECT_EQ(Fix(L"1[sing] mouse[\"mice\"]"), L"1 mouse");
    EXPECT_EQ(Fix(L"[p]mouse[pl:\"mice\"]"), L"mice");
    EXPECT_EQ(Fix(L"mouse[\"mice\"]"), L"mouse");
    EXPECT_EQ(Fix(L"3[plur][b] cat[s]"), L"3 cat");  // a boundary ends the search
    EXPECT_EQ(Fix(L"3[plur] cat[s]"), L"3 cats");
    EXPECT_EQ(Fix(L"x[\"]"), L"x");
}

TEST_F(TextFixup, TheSpanArrayIsEmptyAfterEveryRun) {
    TArray<TextSpan> spans;
    TArray<wchar_t> target;
    TextRunFixups(&spans, &target, L"[an] apple, 3[plur] pears", 0, 0);
    EXPECT_EQ(spans.Count(), 0u);
    EXPECT_STREQ(target.Ptr(), L"an apple, 3 pears");
    // The shown text has 17 characters and the zero makes 18; the string comparison above would
    // not notice a second zero.
    EXPECT_EQ(target.Count(), 18u);  // one zero at the end
}
