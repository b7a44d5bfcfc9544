/*
 * Runs names, e-mail addresses, passwords and chat text through the validators and the filter, and
 * compares both the returned flags or codes and the rewritten text. The name tests share Validate,
 * which picks one of the three validators by kind and gathers its outputs in a Result. Expected
 * flags are sums of the NAME_RULE_FLAG bits, so 0x18 means a rejected character and a missing
 * second word. Ideographs finds its test characters in the class table instead of spelling them
 * out.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/services/charclass.h"
#include "net/gamelib/gmname.h"

namespace {

struct Result {
    std::wstring shown;
    unsigned flags;
    unsigned vacant;
};

// Kind 0 is the normal name, 1 the long and any other value the short one. cchMaxDst must not
// exceed 64, the size of dst.
Result Validate(unsigned kind, unsigned mode, const std::wstring& name, unsigned cchMaxDst = 64) {
    wchar_t dst[64] = {};
    Result r = {};
    if (kind == 0)
        GmNameValidate(dst, name.c_str(), cchMaxDst, mode, &r.flags, &r.vacant);
    else if (kind == 1)
        GmNameValidateLong(dst, name.c_str(), cchMaxDst, mode, &r.flags, &r.vacant);
    else
        GmNameValidateShort(dst, name.c_str(), cchMaxDst, mode, &r.flags, &r.vacant);
    r.shown = dst;
    return r;
}

// The first count ideographs whose class byte has the bit.
std::wstring Ideographs(unsigned bit, unsigned count) {
    std::wstring s;
    // Stops at the end of the range even when too few characters matched, so the result can be
    // shorter than count; callers check its size.
    for (wchar_t c = CHAR_CJK_FIRST; c <= CHAR_CJK_LAST && s.size() < count; ++c)
        if (CharGetCjkClass(c) & bit)
            s += c;
    return s;
}

}  // namespace

// A capital inside a word is rejected and starts no new word, so "JohnSmith" gets 0x10 for the S
// and 0x08 for the missing second word. The empty name gets 0x02 and 0x08. In the short kind the
// fifth letter passes the maximum of 4 and turns into '#'.
TEST(GmName, EnglishNames) {
    struct Case {
        unsigned kind;
        const wchar_t* name;
        unsigned flags;
        const wchar_t* shown;
    } cases[] = {
        {0, L"John Smith", 0, L"John Smith"},
        {0, L"john smith", 0x10, L"#ohn #mith"},
        {0, L"JohnSmith", 0x18, L"John#mith"},
        {0, L"Bob", 0x08, L"Bob"},
        {0, L"Jo Bob1", 0x20, L"Jo Bob#"},
        {0, L"Jo  Bob", 0x10, L"Jo #Bob"},
        {0, L"Jo Bob ", 0x10, L"Jo Bob#"},
        {0, L"Bo ", 0x18, L"Bo#"},
        {0, L"", 0x0a, L""},
        {0, L"J\u00e9 Bob", 0x10, L"J# Bob"},
        {2, L"ab", 0, L"ab"},
        {2, L"a b", 0x40, L"a#b"},
        {2, L"aBc", 0, L"aBc"},
        {2, L"abcde", 0x01, L"abcd#"},
    };
    for (const Case& c : cases) {
        const Result r = Validate(c.kind, NAME_MODE_ENGLISH, c.name);
        EXPECT_EQ(r.flags, c.flags) << c.name;
        EXPECT_EQ(r.shown, c.shown) << c.name;
    }
    // The maximum is 19 and "Jo Bob" takes 6, which leaves 13 vacant.
    EXPECT_EQ(Validate(0, NAME_MODE_ENGLISH, L"Jo Bob").vacant, 19u - 6);
    // Longer than the maximum of the long kind: flagged and cut at it.
    const Result r = Validate(1, NAME_MODE_ENGLISH, L"Abcdefghijklmno Pqrstuvwxyzabcdefg");
    EXPECT_EQ(r.flags, 0x01u);
    // The name has 34 characters against a maximum of 31, so the last three are replaced, not
    // dropped.
    EXPECT_EQ(r.shown.substr(31), L"###");
    EXPECT_EQ(r.vacant, 0u);
}

TEST(GmName, TheBufferEndsTheName) {
    // The name's 13 characters are within the maximum of 19, so the flag comes from the buffer: 8
    // places hold 7 characters and the terminator.
    const Result r = Validate(0, NAME_MODE_ENGLISH, L"Jo Bobbington", 8);
    EXPECT_EQ(r.flags & 0x01u, 0x01u);
    EXPECT_EQ(r.shown, L"Jo Bobb");
}

TEST(GmName, ChineseIdeographsCountTwice) {
    const std::wstring eight = Ideographs(0x40, 8);
    ASSERT_EQ(eight.size(), 8u);
    Result r = Validate(0, NAME_MODE_CHS, eight);
    EXPECT_EQ(r.flags, 0u);
    // Eight ideographs at two units each fill the maximum of 16 exactly; a ninth would make 18.
    EXPECT_EQ(r.vacant, 0u);
    const std::wstring nine = Ideographs(0x40, 9);
    r = Validate(0, NAME_MODE_CHS, nine);
    EXPECT_EQ(r.flags, 0x01u);
    EXPECT_EQ(r.shown, eight + L"#");
    // Latin letters and the script rules.
    EXPECT_EQ(Validate(0, NAME_MODE_CHS, L"Abcd").flags, 0x04u);
    EXPECT_EQ(Validate(0, NAME_MODE_CHS, eight.substr(0, 2) + L"1").flags, 0x20u);
    EXPECT_EQ(Validate(0, NAME_MODE_CHS, eight.substr(0, 2) + L" x").flags, 0x40u);  // x follows a rejected space
    // Too short and without a native character: 0x02 and 0x04.
    EXPECT_EQ(Validate(0, NAME_MODE_CHS, L"").flags, 0x06u);
    // An ideograph of the other kind only.
    std::wstring other;
    // Picks characters that have a class but lack the 0x40 bit which the Simplified Chinese mode
    // accepts.
    for (wchar_t c = CHAR_CJK_FIRST; c <= CHAR_CJK_LAST && other.size() < 2; ++c)
        if (CharGetCjkClass(c) && !(CharGetCjkClass(c) & 0x40))
            other += c;
    ASSERT_EQ(other.size(), 2u);
    // Both are rejected (0x10), so no native character is left (0x04), and at one unit each they
    // make 2, below the minimum (0x02).
    EXPECT_EQ(Validate(0, NAME_MODE_CHS, other).flags, 0x16u);  // rejected characters count once
}

TEST(GmName, JapaneseKana) {
    const std::wstring kana = L"\u30af\u30a4\u30eb";  // three katakana
    EXPECT_EQ(Validate(0, NAME_MODE_JPN, kana).flags, 0u);
    EXPECT_EQ(Validate(0, NAME_MODE_JPN, L"\u30fc\u30af\u30a4").flags, 0x10u);  // prolonged mark first
    EXPECT_EQ(Validate(0, NAME_MODE_JPN, L"\u30af\u30fc\u30a4").flags, 0u);
    // The middle dot is rejected at the end of a name, and only the dot is replaced.
    const Result dot = Validate(0, NAME_MODE_JPN, L"\u30af\u30a4\u30fb");
    EXPECT_EQ(dot.flags, 0x10u);
    EXPECT_EQ(dot.shown, L"\u30af\u30a4#");
}

TEST(GmName, KoreanNames) {
    // A digit passes here, unlike in the Chinese mode above: the Korean rules, 0x17, lack the 0x20
    // bit.
    EXPECT_EQ(Validate(0, NAME_MODE_KOR, L"\uac00\ub098" L"7").flags, 0u);
    const Result trailing = Validate(0, NAME_MODE_KOR, L"\uac00\ub098\ub2e4 ");
    EXPECT_EQ(trailing.flags, 0x10u);
    EXPECT_EQ(trailing.shown, L"\uac00\ub098\ub2e4#");
    // The small first letter is rejected on top of the missing native character; with a capital,
    // only 0x04 remains.
    EXPECT_EQ(Validate(0, NAME_MODE_KOR, L"abc").flags, 0x14u);
    EXPECT_EQ(Validate(0, NAME_MODE_KOR, L"Abc").flags, 0x04u);
}

TEST(GmName, ModesRulesAndLengths) {
    EXPECT_EQ(GmNameGetRules(0), 0x77u);
    // English has every rule but the native character (0x04) and the ban on spaces (0x40).
    EXPECT_EQ(GmNameGetRules(2), 0x3bu);
    EXPECT_EQ(GmNameGetRules(4), 0x17u);
    // The rule and length getters answer 0 for a mode out of range, while GmNameValidate ends the
    // process.
    EXPECT_EQ(GmNameGetRules(5), 0u);
    // The short Korean name bans digits and spaces, which the normal one does not, and needs no
    // native character.
    EXPECT_EQ(GmNameGetRulesShort(4), 0x73u);
    unsigned count = 0;
    const unsigned* modes = GmNameGetModes(4, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(modes[0], (unsigned)NAME_MODE_JPN);
    EXPECT_EQ(modes[1], (unsigned)NAME_MODE_ENGLISH);
    // Territory 9 gets English alone.
    modes = GmNameGetModes(9, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(modes[0], (unsigned)NAME_MODE_ENGLISH);
    modes = GmNameGetModesShort(3, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(modes[0], (unsigned)NAME_MODE_CHT);
    unsigned lo, hi;
    GmNameGetLength(1, &lo, &hi);
    EXPECT_EQ(lo, 3u);
    EXPECT_EQ(hi, 16u);
    GmNameGetLengthLong(4, &lo, &hi);
    EXPECT_EQ(hi, 31u);
    GmNameGetLengthShort(0, &lo, &hi);
    EXPECT_EQ(lo, 2u);
    EXPECT_EQ(hi, 4u);
    // lo and hi still hold 2 and 4 from the call before, so the getter has to write zeros for an
    // unknown mode.
    GmNameGetLength(7, &lo, &hi);
    EXPECT_EQ(lo + hi, 0u);
    wchar_t dst[8];
    unsigned flags, vacant;
    // The call runs in a child process that must exit with code 1. The pattern is a regular
    // expression matched against its error output, hence the escaped parentheses.
    EXPECT_EXIT(GmNameValidate(dst, L"x", 8, NAME_MODES, &flags, &vacant), testing::ExitedWithCode(1),
                "\\(unsigned\\)nameMode < NAME_MODES");
}

TEST(GmName, Normalize) {
    wchar_t name[] = L"  dark   KNIGHT ";
    EXPECT_EQ(GmNameNormalize(name), 0);
    EXPECT_STREQ(name, L"Dark Knight");
    wchar_t one[] = L" x\t";
    // The text is rewritten even when the result is 27: the blanks go and the x is capitalised.
    EXPECT_EQ(GmNameNormalize(one), 27);
    EXPECT_STREQ(one, L"X");
}

// An unfinished pattern gives 27 and leaves the text as it was, while a bad character gives 28 and
// a '#'. Capitals are rejected, '+' passes only before the '@', and a second '@', a doubled dot or
// a final '-' is replaced.
TEST(GmName, Email) {
    struct Case {
        const wchar_t* address;
        unsigned flags;
        int result;
        const wchar_t* shown;
    } cases[] = {
        {L"someone@example.com", 0, 0, L"someone@example.com"},
        {L"some.one+x@mail.example.net", 0, 0, L"some.one+x@mail.example.net"},
        {L"someone@examplecom", 0, 27, L"someone@examplecom"},
        {L"someone@examplecom", NAME_EMAIL_NO_DOMAIN_DOT, 0, L"someone@examplecom"},
        {L"someOne@example.com", 0, 28, L"some#ne@example.com"},
        {L"some..one@example.com", 0, 28, L"some.#one@example.com"},
        {L"@example.com", 0, 27, L"@example.com"},
        {L"a@b+c.com", 0, 28, L"a@b#c.com"},
        {L"a@b@c.com", 0, 28, L"a@b#c.com"},
        {L"a@b.com-", 0, 28, L"a@b.com#"},
        {L"a\\b.com", NAME_EMAIL_LIST, 0, L"a\\b.com"},
    };
    for (const Case& c : cases) {
        // Not initialised, so the comparison below also relies on the validator ending the text in
        // every case.
        wchar_t dst[64];
        EXPECT_EQ(GmNameValidateEmail(dst, c.address, 64, c.flags), c.result) << c.address;
        EXPECT_STREQ(dst, c.shown) << c.address;
    }
    wchar_t dst[8];
    // Seven characters fit before the terminator. The cut text has no '@' either, but the result
    // is 30, not 27.
    EXPECT_EQ(GmNameValidateEmail(dst, L"someone@example.com", 8, 0), 30);
    EXPECT_STREQ(dst, L"someone");
    EXPECT_TRUE(GmNameIsEmailChar(L'_', 0));
    EXPECT_FALSE(GmNameIsEmailChar(L';', 0));
    EXPECT_TRUE(GmNameIsEmailChar(L';', NAME_EMAIL_LIST));
}

TEST(GmName, Password) {
    // Six characters are too few and seven are enough.
    EXPECT_FALSE(GamePasswordIsValid(L"123456"));
    EXPECT_TRUE(GamePasswordIsValid(L"1234567"));
    EXPECT_FALSE(GamePasswordIsValid(L""));
}

TEST(ChatText, ScriptsPerTerritory) {
    wchar_t dst[32];
    unsigned flags = 0;
    EXPECT_EQ(ChatTextValidate(dst, L"hi \uac00\tx", 32, 0, false, &flags), CHAT_RESULT_BAD_TEXT);
    // The Hangul syllable gives 0x08 and the tab 0x02; each becomes one '#'.
    EXPECT_EQ(flags, 0x0au);
    EXPECT_STREQ(dst, L"hi ##x");
    EXPECT_EQ(ChatTextValidate(dst, L"hi \uac00", 32, 1, false, &flags), 0);
    // The flags were 0x0a after the previous call, so a valid text must reset them.
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(ChatTextValidate(dst, L"\uac00", 32, 9, false, &flags), CHAT_RESULT_BAD_TEXT);  // counts as 0
    EXPECT_EQ(ChatTextValidate(dst, L"\uac00", 32, 0, true, &flags), 0);
    EXPECT_EQ(ChatTextValidate(dst, L"abcdefgh", 4, 0, false, &flags), CHAT_RESULT_BAD_TEXT);
    EXPECT_EQ(flags, 0x01u);
    EXPECT_STREQ(dst, L"abc");
}

// Only the letters of a match are masked and separators stay, so the text keeps its length. In
// "c-k" the middle '-' is the original one. Higher levels match more: "dickens" changes at level 3
// but not at 2.
TEST(ChatFilter, Levels) {
    struct Case {
        int level;
        const wchar_t* text;
        const wchar_t* filtered;
    } cases[] = {
        {0, L"well shit", L"well shit"},
        {4, L"well shit", L"well shit"},
        {1, L"well shit", L"well ----"},
        {1, L"well SHIT", L"well ----"},
        {1, L"well \uff33\uff28\uff29\uff34", L"well ----"},  // full-width letters
        {3, L"f.u c-k off", L"-.- --- off"},                   // spread out with spaces
        {1, L"s h i t", L"s h i t"},                           // only spread at level 2
        {2, L"s h i t", L"- - - -"},
        {3, L"hell no", L"---- no"},                           // whole word only
        {3, L"hello", L"hello"},
        {3, L"shell", L"shell"},
        {3, L"dickens", L"----ens"},                           // word start: inside a longer word too
        {3, L"prodick", L"prodick"},
        {2, L"dickens", L"dickens"},                           // level 2: whole word only
        {1, L"bitchshit", L"---------"},                       // two matches side by side
        {2, L"\u30af\u30bd", L"--"},                           // katakana folds to hiragana
        {2, L"\uff78\uff7f", L"--"},                           // half-width katakana
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        // The filter writes straight into the string's buffer, and the comparison covers the whole
        // string, length included.
        ChatFilterApply(text.data(), c.level);
        EXPECT_EQ(text, c.filtered) << c.level << " " << std::string(text.begin(), text.end());
    }
    wchar_t text[] = L"x";
    // A negative level ends the process, whereas 0 and 4 simply change nothing.
    EXPECT_EXIT(ChatFilterApply(text, -1), testing::ExitedWithCode(1), "filterLevelIndex < marrsize");
}
