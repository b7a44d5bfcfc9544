// The decode's passes over coded text: which ids can be asked for, the key of
// an id, and a decoded string put in place with its parameters formatted.
#include "engine/text/tests/texttest.h"
#include "engine/text/textparseri.h"

namespace {

// Checks the steps that turn coded text into plain text: Collect lists the ids that can be asked
// for, FindKey reads an id's key, and Substitute puts an arrived string in place. Strings nested
// in a parameter must be resolved before their parent, so Substitute also reports the ids its own
// change made ready. Coded texts are written as hex words, where 0105 names string 5, 0002 joins
// segments and 0001 ends a literal or a nested text.
class TextParser : public TextTest {
protected:
    static std::vector<unsigned> Collect(const Words& words) {
        TArray<unsigned> ids;
        CParser::Collect(words.data(), words.data() + words.size(), &ids);
        return std::vector<unsigned>(ids.begin(), ids.end());
    }

    struct Substituted {
        Words text;
        std::vector<unsigned> ids;
    };
    static Substituted Substitute(const Words& words, unsigned id, const wchar_t string[]) {
        TArray<wchar_t> target;
        TArray<unsigned> ids;
        CParser::Substitute(words.data(), words.data() + words.size(), id, string, &target, &ids);
        return {Words(target.begin(), target.end()), std::vector<unsigned>(ids.begin(), ids.end())};
    }

    // The string formatted with the parameters of a segment of string 5.
    static std::wstring Format(const wchar_t string[], const char params[]) {
        // String 5 is the whole text, so the result is one literal: 0003, the formatted
        // characters, 0001 and the final 0000. The last line strips those three words.
        const Words text = Substitute(Hex("0105") + Hex(params) + Hex("0000"), 5, string).text;
        EXPECT_EQ(text.front(), CONCAT_LITERAL);
        EXPECT_EQ(text.substr(text.size() - 2), Hex("0001 0000"));
        return text.substr(1, text.size() - 3);
    }
};

// A literal segment's words.
Words Lit(const std::wstring& text) {
    return Hex("0003") + text + Hex("0001");
}

}  // namespace

// A parent is left out while a string nested in it is still unresolved: 5 around 6 gives just 6,
// and 5 around a literal gives 5. Repeated ids are listed as often as they occur.
TEST_F(TextParser, CollectFindsTheSegmentsWhoseNestedTextIsResolved) {
    const struct {
        const char* words;
        std::vector<unsigned> ids;
    } cases[] = {
        {"0105 0000", {5}},
        {"0105 0002 0106 0000", {5, 6}},
        {"0105 0002 0105 0000", {5, 5}},
        {"0105 010a 0106 0001 0000", {6}},
        {"0105 010a 0106 010b 0107 0001 0001 0000", {7}},
        {"0105 010a 0106 0001 010b 0107 0001 0000", {6, 7}},
        {"0105 010a 0003 0041 0001 0001 0000", {5}},
        {"0003 0041 0001 0105 0101 0101 0000", {5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Collect(Hex(c.words)), c.ids) << c.words;
}

TEST_F(TextParser, TheLastSegmentOfAnIdGivesItsKey) {
    // Key digits are in base 32512, stored plus 0x100, with 0x8000 set when another follows.
    // String 5 first has key 0 * 32512 + 7, then, nested in 6, 1 * 32512 + 0; the later one
    // counts.
    const Words words = Hex("0105 8100 0107 0002 0106 010a 0105 8101 0100 0001 0002 0107 8102 0103 0000");
    EXPECT_EQ(CParser::FindKey(words.data(), words.data() + words.size(), 5), 32512u);
    EXPECT_EQ(CParser::FindKey(words.data(), words.data() + words.size(), 6), 0u);
    EXPECT_EQ(CParser::FindKey(words.data(), words.data() + words.size(), 7), 2u * 32512 + 3);
    EXPECT_EQ(CParser::FindKey(words.data(), words.data() + words.size(), 8), 0u);
    // The last segment has no key, so the result is 0 and not the 7 of the earlier one.
    const Words lastWithout = Hex("0105 8100 0107 0002 0105 0000");
    EXPECT_EQ(CParser::FindKey(lastWithout.data(), lastWithout.data() + lastWithout.size(), 5), 0u);
}

TEST_F(TextParser, NestedStringsArePutInPlaceBeforeTheirParents) {
    const Words words = Hex("0105 010a 0106 0001 0000");
    const Substituted inner = Substitute(words, 6, L"bee");
    EXPECT_EQ(inner.text, Hex("0105 010a") + Lit(L"bee") + Hex("0001 0000"));
    // Filling in 6 leaves nothing unresolved inside 5, so 5 can now be asked for.
    EXPECT_EQ(inner.ids, std::vector<unsigned>{5});
    const Substituted outer = Substitute(inner.text, 5, L"A:%str1%.");
    EXPECT_EQ(outer.text, Lit(L"A:bee.") + Hex("0000"));
    EXPECT_TRUE(outer.ids.empty());
    // Nothing of the id arrived yet in the nested text: the parent waits.
    EXPECT_EQ(Substitute(words, 5, L"x").text, words);
}

TEST_F(TextParser, ASegmentWaitingForItsNestedTextIsLeftAlone) {
    // The first 5 still waits for 6, while the second is replaced and loses the join before it. 6
    // is not reported, since this run did not make it ready.
    const Substituted both = Substitute(Hex("0105 010a 0106 0001 0002 0105 0000"), 5, L"five");
    EXPECT_EQ(both.text, Hex("0105 010a 0106 0001") + Lit(L"five") + Hex("0000"));
    EXPECT_TRUE(both.ids.empty());
    // Two nested strings: the parent becomes requestable with the last.
    const Words two = Hex("0105 010a 0106 0001 010b 0107 0001 0000");
    const Substituted first = Substitute(two, 6, L"a");
    EXPECT_TRUE(first.ids.empty());
    EXPECT_EQ(Substitute(first.text, 7, L"b").ids, std::vector<unsigned>{5});
}

TEST_F(TextParser, AReplacedSegmentKeepsItsTerminatorAndDropsItsJoin) {
    // The key words 8100 0107 go with their segment. In the next case the join belongs to the
    // segment after it and stays.
    EXPECT_EQ(Substitute(Hex("0106 0002 0105 8100 0107 0000"), 5, L"v").text, Hex("0106") + Lit(L"v") + Hex("0000"));
    EXPECT_EQ(Substitute(Hex("0105 0002 0106 0000"), 5, L"v").text, Lit(L"v") + Hex("0002 0106 0000"));
    EXPECT_EQ(Substitute(Hex("0105 0003 006f 0001 0000"), 5, L"v").text, Lit(L"v") + Lit(L"o") + Hex("0000"));
}

// Numbers use the same digits as keys: 8125 7c87 is 37 * 32512 + 31623 = 1234567. They are written
// with tags, so that the fixups can later choose the separator and the plural; 1 gets [sing], and
// 0 gets [plur].
TEST_F(TextParser, NumbersCarryTheirSeparatorsAndNumber) {
    const struct {
        const char* param;
        const wchar_t* text;
    } cases[] = {
        {"0101 0101", L"1[sing]"},
        {"0101 0100", L"0[plur]"},
        {"0101 0102", L"2[plur]"},
        {"0101 04e8", L"1[sep]000[plur]"},
        {"0101 8125 7c87", L"1[sep]234[sep]567[plur]"},
        {"0101 8104 8908 08ff", L"4[sep]294[sep]967[sep]295[plur]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(L"%num1%", c.param), c.text) << c.param;
}

TEST_F(TextParser, PlaceholdersAreFoundByTheirNames) {
    // These set num1 to 3, num6 to 9, str1 to a literal with an escaped bracket, and str2 to two
    // nested literals that print as bc. Placeholders for anything else print nothing.
    const char* params = "0101 0103 0106 0109 0107 0061 005c 005b 0001 010b 0003 0062 0001 0003 0063 0001 0001";
    const struct {
        const wchar_t* string;
        const wchar_t* text;
    } cases[] = {
        {L"<%num1%>", L"<3[plur]>"},
        {L"<%NUM1%><%Str2%>", L"<3[plur]><bc>"},
        {L"%num6%", L"9[plur]"},
        {L"a%num7%b%foo%c%num%d", L"abcd"},
        {L"100%%", L"100%"},
        {L"%%num1%%", L"%num1%"},
        {L"x%num1", L"x"},
        {L"%num1%%num1%", L"3[plur]3[plur]"},
        {L"%str1%", L"a\\["},  // the escape stays for the fixups
        {L"%str3%", L""},
        {L"no placeholder", L"no placeholder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.string, params), c.text) << std::string(c.string, c.string + wcslen(c.string));
}

TEST_F(TextParser, PlaceholdersTakeTheFirstParameterOfTheirKind) {
    // A literal str1 (0107) and a nested one (010a) compete for the same placeholder; whichever
    // comes first is used, as the next case shows in reverse.
    EXPECT_EQ(Format(L"%num2%,%str1%", "0102 0107 0102 0108 0107 0078 0001 010a 0003 0079 0001 0001"), L"7[plur],x");
    EXPECT_EQ(Format(L"%str1%", "010a 0003 0079 0001 0001 0107 0078 0001"), L"y");
    // Player kinds are read but never printed.
    EXPECT_EQ(Format(L"[%num1%]", "010d 0107"), L"[]");
}
