/*
 * Checks how a profile parses its text, answers lookups, takes new values and writes itself back,
 * all in memory. The tests feed wide text to ProfileParseText, then compare typed lookups or the
 * written text, in which line ends are made visible as "|". Log lines are part of the expected
 * result, so a capture has to exist before the call that logs. Handles are closed by the test that
 * made them, apart from the fixture's own profile, which TearDown closes.
 */
#include "base/services/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/services/profileint.h"

namespace {

// Collects what the log receives while it lives.
class CLogCapture {
public:
    CLogCapture() : m_queue(LogQueueCreate(0)) {}
    ~CLogCapture() { LogQueueDestroy(m_queue); }
    // Drains the queue until LogQueueGet returns null, so a second call yields just the lines
    // logged since the first.
    std::vector<std::pair<int, std::wstring>> Take() {
        std::vector<std::pair<int, std::wstring>> lines;
        int severity;
        while (const wchar_t* text = LogQueueGet(m_queue, &severity))
            lines.emplace_back(severity, text);
        return lines;
    }

private:
    LogQueue* m_queue;
};

// Takes the length from the array's count instead of looking for a terminator.
std::wstring WrittenText(HProfile profile) {
    TArray<wchar_t> text;
    ProfileWriteText(*ProfileFromHandle(profile), &text);
    return std::wstring(text.Ptr(), text.Count());
}

// What the profile writes, without the byte-order mark and with CR LF as "|".
std::wstring WrittenLines(HProfile profile) {
    std::wstring text = WrittenText(profile);
    // Even an empty profile writes the mark, so the first character can be checked in each case.
    EXPECT_EQ(text[0], L'\xFEFF');
    std::wstring lines;
    for (size_t i = 1; i < text.size(); ++i) {
        // A lone line feed stays as it is, which tells a line end inside a quoted value from one
        // that ends a line. "k=1" followed by two CR LF pairs becomes "k=1||".
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            lines += L'|', ++i;
        else
            lines += text[i];
    }
    return lines;
}

class Profile : public testing::Test {
protected:
    void SetUp() override { m_profile = ProfileCreate(); }
    // Closes whatever m_profile holds at the end, so a test that closes it early has to put a new
    // handle there.
    void TearDown() override { HandleClose(HandleToRec(m_profile)); }

    // Adds the byte-order mark, without which the parser refuses the text. The joined string is a
    // temporary that lives until the call returns.
    void Parse(const std::wstring& body) { ProfileParseText(m_profile, (L"\xFEFF" + body).c_str()); }
    std::wstring Written() { return WrittenLines(m_profile); }

    HProfile m_profile = nullptr;
};

// Each text read into an empty profile, and what the profile then writes.
struct GrammarCase {
    // Given without the byte-order mark, which the test puts in front.
    const wchar_t* text;
    const wchar_t* written;  // CR LF shown as "|"
};

// Some rules the rows pin down: a semicolon starts a comment at the start of a line or after white
// space, so "a;b" stays whole but "a ;b" gives "a". Quotes keep spaces and commas. A repeated key
// replaces values index by index, so "a,b" then "c" gives "c,b". Names match without regard to
// case and keep their first spelling. Keys before a section header land in a section with an empty
// name.
const GrammarCase GRAMMAR_CASES[] = {
    {L"[s]\r\nkey = a , b ,c", L"[s]|key=a,b,c||"},
    {L"[s]\nk=a,,b", L"[s]|k=a,,b||"},
    {L"[s]\nk=a,b,", L"[s]|k=a,b||"},
    {L"[s]\nk=\nj", L"[s]|k=|j=||"},
    {L"[s]\nk=\"\",x", L"[s]|k=,x||"},
    {L"[s]\nk=\" a, \"", L"[s]|k= a, ||"},
    {L"[s]\nk=a;b", L"[s]|k=a;b||"},
    {L"[s]\nk=a ;b", L"[s]|k=a||"},
    {L"[s]\nk ;x=1", L"[s]|k=||"},
    {L"; leading comment\n[s]\nk=1", L"[s]|k=1||"},
    {L"[Sect] x", L"[Sect]|x=||"},
    {L"top=1\n[s]\nk=2", L"[]|top=1||[s]|k=2||"},
    {L"[ spaced ]\nk=1", L"[ spaced ]|k=1||"},
    {L"[s]\nk=a,b\nk=c", L"[s]|k=c,b||"},
    {L"[s]\nK=1\n[S]\nk=2", L"[s]|K=2||"},
    {L"[s]\r\nk = v \t", L"[s]|k=v||"},
    {L"[s]\r\nk \t", L"[s]|k=||"},
    {L"[s]\nk=\"open\r\n[t]\nj=1", L"[s]|k=open\"\n[t]\nj=1\"||"},
    {L"[s]\n  \t\n\r\n k=1", L"[s]|k=1||"},
    {L"[s\nk=1", L"[s]|k=1||"},
    {L"=x", L"[]|=x=||"},
};

TEST(ProfileGrammar, Table) {
    for (const GrammarCase& c : GRAMMAR_CASES) {
        // A new profile for each row, because parsing adds to what a profile already holds.
        HProfile profile = ProfileCreate();
        ProfileParseText(profile, (L"\xFEFF" + std::wstring(c.text)).c_str());
        EXPECT_EQ(WrittenLines(profile), c.written) << "text: " << testing::PrintToString(std::wstring(c.text));
        HandleClose(HandleToRec(profile));
    }
}

TEST_F(Profile, GetAndSetValues) {
    // The values of port by index: 0 is "0x10", 1 is "12abc", 2 is "abc", 3 is empty and 4 is
    // "-5".
    Parse(L"[Net]\nport=0x10,12abc,abc,,-5\nname=  Quill  \n");
    EXPECT_STREQ(ProfileGetString(m_profile, L"net", L"NAME", L"d"), L"Quill");
    EXPECT_STREQ(ProfileGetString(m_profile, L"net", L"port", L"d", 3), L"d");  // empty
    EXPECT_STREQ(ProfileGetString(m_profile, L"net", L"port", L"d", 9), L"d");  // past the end
    EXPECT_STREQ(ProfileGetString(m_profile, L"none", L"port", L"d"), L"d");

    CLogCapture log;
    // The 0x prefix selects hexadecimal, and a clean number logs nothing.
    EXPECT_EQ(ProfileGetInt(m_profile, L"Net", L"port", 7, 0), 16);
    EXPECT_TRUE(log.Take().empty());
    // The leading digits are used and the rest is reported with severity 1. With no digits at all,
    // as in "abc", the default is returned and the severity is 2.
    EXPECT_EQ(ProfileGetInt(m_profile, L"Net", L"port", 7, 1), 12);
    auto lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, 1);
    EXPECT_EQ(lines[0].second, L"The profile string [Net]:port:'12abc' contains trailing non-whitespace characters.");
    EXPECT_EQ(ProfileGetInt(m_profile, L"Net", L"port", 7, 2), 7);
    lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, 2);
    EXPECT_EQ(lines[0].second, L"The profile string [Net]:port:'abc' is not a valid integer.");
    EXPECT_EQ(ProfileGetInt(m_profile, L"Net", L"port", 7, 3), 7);  // empty: logged
    EXPECT_EQ(log.Take().size(), 1u);
    EXPECT_EQ(ProfileGetInt(m_profile, L"Net", L"port", 7, 9), 7);  // missing: silent
    EXPECT_EQ(ProfileGetInt(m_profile, L"Net", L"nokey", 7), 7);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(ProfileGetInt(m_profile, L"Net", L"port", 7, 4), -5);
    // The negative number wraps modulo 2^32: 4294967296 - 5 is 0xFFFFFFFB.
    EXPECT_EQ(ProfileGetUnsigned(m_profile, L"Net", L"port", 7, 4), 0xFFFFFFFBu);
    EXPECT_EQ(ProfileGetUnsigned(m_profile, L"Net", L"port", 7, 2), 7u);
    // Element 0 is the message for "abc", which also shows that reading "-5" just before, signed
    // and unsigned, logged nothing.
    EXPECT_EQ(log.Take()[0].second, L"The profile string [Net]:port:'abc' is not a valid unsigned integer.");

    // A value that is set keeps its trailing space, as the written text below shows, while a
    // parsed one is trimmed.
    ProfileSetString(m_profile, L"Audio", L"volume", L"0.25 ");
    EXPECT_FLOAT_EQ(ProfileGetFloat(m_profile, L"audio", L"volume", 1.0f), 0.25f);
    EXPECT_TRUE(log.Take().empty());  // trailing white space is fine

    // The integer is stored as unsigned decimal text, so -1 becomes 4294967295.
    ProfileSetInt(m_profile, L"Audio", L"flags", -1);
    EXPECT_STREQ(ProfileGetString(m_profile, L"Audio", L"flags", nullptr), L"4294967295");
    // Setting index 3 of a new key fills indexes 0 to 2 with empty values, written as "k=,,,v".
    ProfileSetString(m_profile, L"New", L"k", L"v", 3);
    ProfileSetString(m_profile, L"New", L"list", L"a,b");
    EXPECT_EQ(Written(), L"[Net]|port=0x10,12abc,abc,,-5|name=Quill||[Audio]|volume=0.25 |flags=4294967295||"
                         L"[New]|k=,,,v|list=a,b||");

    // A value set to a list is written unquoted and reads back as two values.
    HProfile reread = ProfileCreate();
    ProfileParseText(reread, WrittenText(m_profile).append(1, L'\0').c_str());
    EXPECT_STREQ(ProfileGetString(reread, L"New", L"list", nullptr, 1), L"b");
    HandleClose(HandleToRec(reread));
}

TEST_F(Profile, ValuesWithLineEndsCannotAddKeys) {
    // Written bare, this value would read back as a section "evil" with a key "admin". The writer
    // puts quotes around the line ends, so it stays one value.
    ProfileSetString(m_profile, L"s", L"motd", L"hello\r\n[evil]\r\nadmin=1");
    // The value's own quote mark does not come back: the text reads as "say hi", a line feed, then
    // "there".
    ProfileSetString(m_profile, L"s", L"quote", L"say \"hi\nthere");
    ProfileSetString(m_profile, L"s", L"odd", L"a\"b");
    // Set last to show that the quotes in the values before it are closed again; an open one would
    // swallow this key.
    ProfileSetString(m_profile, L"s", L"after", L"1");
    HProfile reread = ProfileCreate();
    ProfileParseText(reread, WrittenText(m_profile).append(1, L'\0').c_str());
    // The carriage returns inside quotes are dropped on reading; nothing else changes.
    EXPECT_STREQ(ProfileGetString(reread, L"s", L"motd", nullptr), L"hello\n[evil]\nadmin=1");
    EXPECT_STREQ(ProfileGetString(reread, L"s", L"quote", nullptr), L"say hi\nthere");
    EXPECT_STREQ(ProfileGetString(reread, L"s", L"odd", nullptr), L"ab");
    EXPECT_STREQ(ProfileGetString(reread, L"s", L"after", nullptr), L"1");
    HProfSectionEnum sections = ProfileSectionEnumCreate(reread);
    EXPECT_STREQ(ProfileSectionEnumNext(sections), L"s");
    // One section in all: "[evil]" stayed data.
    EXPECT_EQ(ProfileSectionEnumNext(sections), nullptr);
    HandleClose(HandleToRec(sections));
    HandleClose(HandleToRec(reread));
}

TEST_F(Profile, NotUnicodeIsLoggedAndIgnored) {
    CLogCapture log;
    ProfileParseText(m_profile, L"[s]\nk=1");
    auto lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::make_pair(2, std::wstring(L"Profile: Invalid unicode file")));
    // The whole text is refused, not just its first line.
    EXPECT_EQ(Written(), L"");
}

TEST_F(Profile, EnumeratorsKeepOrderAndTheProfile) {
    // The last section has neither keys nor a line end, and is still enumerated.
    Parse(L"[b]\nz=1\ny=2\n[A]\nk=1\n[c]");
    HProfSectionEnum sections = ProfileSectionEnumCreate(m_profile);
    HProfKeyEnum keys = ProfileKeyEnumCreate(m_profile, L"B");
    HProfKeyEnum none = ProfileKeyEnumCreate(m_profile, L"missing");
    HandleClose(HandleToRec(m_profile));  // the enumerators keep it alive
    // Gives TearDown a handle to close in place of the one closed above.
    m_profile = ProfileCreate();
    std::wstring names;
    while (const wchar_t* name = ProfileSectionEnumNext(sections))
        names += name + std::wstring(L";");
    while (const wchar_t* name = ProfileKeyEnumNext(keys))
        names += name + std::wstring(L";");
    EXPECT_EQ(names, L"b;A;c;z;y;");
    // A missing section still gives an enumerator, one that ends at once, and its handle has to be
    // closed like the others.
    EXPECT_EQ(ProfileKeyEnumNext(none), nullptr);
    HandleClose(HandleToRec(sections));
    HandleClose(HandleToRec(keys));
    HandleClose(HandleToRec(none));
}

TEST_F(Profile, LongPiecesAreCutWhenWritten) {
    std::wstring longValue(5000, L'x');
    ProfileSetString(m_profile, L"s", L"k", longValue.c_str());
    EXPECT_EQ(ProfileGetString(m_profile, L"s", L"k", nullptr), longValue);  // kept whole in memory
    // The cut applies to the value alone: 4095 characters are kept and the line end still follows.
    EXPECT_EQ(Written(), L"[s]|k=" + std::wstring(4095, L'x') + L"||");
}

TEST(ProfileDeath, NullArgumentsNameThemselves) {
    HProfile profile = ProfileCreate();
    // EXPECT_EXIT runs the statement in a child process and matches its error output, so the
    // profile here lives on. Each pattern is the name of the argument that was null.
    EXPECT_EXIT(ProfileGetString(nullptr, L"s", L"k", nullptr), testing::ExitedWithCode(1), "profile");
    EXPECT_EXIT(ProfileSetString(profile, L"s", L"k", nullptr), testing::ExitedWithCode(1), "valuestr");
    EXPECT_EXIT(ProfileGetInt(profile, nullptr, L"k", 0), testing::ExitedWithCode(1), "sectionStr");
    HandleClose(HandleToRec(profile));
}

}  // namespace
