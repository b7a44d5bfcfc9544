// Name rules: modes, lengths and the per-script validators.
#include "net/gamelib/gmname.h"

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/services/charclass.h"

namespace {

const wchar_t NAME_REJECT_MARK = L'#';

// Extra flags of a validation.
const unsigned EXTRA_ONE_WORD = 0x1;      // no two-word requirement
const unsigned EXTRA_INNER_START = 0x2;   // may begin like a word's inside; capitals may follow letters
const unsigned EXTRA_IDEO_SINGLE = 0x4;   // ideographs count once
const unsigned EXTRA_SHORT = EXTRA_INNER_START | EXTRA_IDEO_SINGLE;
const unsigned RULES_SHORT = 0x73;

const unsigned s_rules[NAME_MODES] = {0x77, 0x77, 0x3b, 0x77, 0x17};

struct Limits {
    unsigned min, max;
};
// Rows go by kind: 0 the normal form, 1 the long one, 2 the short one, as the public functions at
// the end pass them. The values are length units, not characters: outside the short form an
// ideograph or kana takes two.
const Limits s_lengths[3][NAME_MODES] = {
    {{4, 16}, {3, 16}, {3, 19}, {4, 16}, {3, 19}},
    {{4, 16}, {3, 16}, {3, 31}, {4, 16}, {3, 31}},
    {{2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 4}},
};

const unsigned s_modes0[] = {NAME_MODE_ENGLISH};
const unsigned s_modes1[] = {NAME_MODE_KOR, NAME_MODE_ENGLISH};
const unsigned s_modes3[] = {NAME_MODE_CHT, NAME_MODE_ENGLISH};
const unsigned s_modes4[] = {NAME_MODE_JPN, NAME_MODE_ENGLISH};
const unsigned s_modes5[] = {NAME_MODE_CHS, NAME_MODE_ENGLISH};
struct ModeList {
    const unsigned* modes;
    unsigned count;
};
const ModeList s_territoryModes[7] = {
    {s_modes0, 1}, {s_modes1, 2}, {s_modes0, 1}, {s_modes3, 2}, {s_modes4, 2}, {s_modes5, 2}, {s_modes5, 2},
};
const unsigned s_shortModes[7][1] = {{NAME_MODE_ENGLISH}, {NAME_MODE_KOR}, {NAME_MODE_ENGLISH}, {NAME_MODE_CHT},
                                     {NAME_MODE_JPN},     {NAME_MODE_CHS}, {NAME_MODE_CHS}};

// What the previous character was, for the order rules.
enum CharClass { CLS_START, CLS_SPACE, CLS_UPPER, CLS_LOWER, CLS_DIGIT, CLS_NATIVE, CLS_REJECTED, CLS_MIDDOT };

bool IsUpper(wchar_t c) {
    return c >= L'A' && c <= L'Z';
}
bool IsLower(wchar_t c) {
    return c >= L'a' && c <= L'z';
}
bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
bool IsIdeograph(wchar_t c) {
    return c >= CHAR_CJK_FIRST && c <= CHAR_CJK_LAST;
}
// The range takes in the middle dot and the prolonged sound mark, which ClassifyCjk must handle
// before it accepts kana in general.
bool IsKana(wchar_t c) {
    return (c >= 0x3041 && c <= 0x3094) || (c >= 0x30A1 && c <= 0x30FC);
}
const wchar_t KATAKANA_MIDDLE_DOT = 0x30FB;
const wchar_t PROLONGED_SOUND_MARK = 0x30FC;
const wchar_t HANGUL_FIRST = 0xAC00;
const wchar_t HANGUL_LAST = 0xD7A3;

// One character's verdict.
struct Verdict {
    CharClass cls;    // what it counts as for the next character
    unsigned fail;    // flags when rejected, 0 when accepted
    unsigned units;   // length units
    bool native;      // a character of the mode's own script
};

Verdict Accept(CharClass cls, unsigned units = 1, bool native = false) {
    return {cls, 0, units, native};
}
// A rejected character still takes one unit, so it counts towards the length limits.
Verdict Reject(unsigned flag) {
    return {CLS_REJECTED, flag, 1, false};
}

// Run passes the text through Classify from left to right, handing each character the class of the
// one before it. The object holds only the mode and rules and is not changed by a run; all
// progress is in Run's locals.
class CNameValidator {
public:
    CNameValidator(unsigned mode, unsigned rules, unsigned extra) : m_mode(mode), m_rules(rules), m_extra(extra) {}

    // Judges a character by itself and by its predecessor. After CLS_REJECTED both capitals and
    // small letters pass, so one mistake does not mark the rest of the word: in English "Ab cd"
    // becomes "Ab #d", where c fails for following a space and d is accepted after the rejected c.
    Verdict Classify(wchar_t c, CharClass prev) const {
        const bool afterLetter = prev == CLS_UPPER || prev == CLS_LOWER;
        switch (m_mode) {
            case NAME_MODE_ENGLISH:
                // A capital belongs at the beginning of a word, so "AB" gives "A#"; the short form
                // also lets it follow a letter.
                if (IsUpper(c))
                    return prev == CLS_START || prev == CLS_SPACE || prev == CLS_REJECTED ||
                                   ((m_extra & EXTRA_INNER_START) && afterLetter)
                               ? Accept(CLS_UPPER)
                               : Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
                if (IsLower(c))
                    return prev == CLS_START || prev == CLS_SPACE ? Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS)
                                                                  : Accept(CLS_LOWER);
                if (c == L' ') {
                    if (m_rules & NAME_RULE_FLAG_NO_SPACES)
                        return Reject(NAME_RULE_FLAG_NO_SPACES);
                    return prev == CLS_START || prev == CLS_SPACE ? Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS)
                                                                  : Accept(CLS_SPACE);
                }
                // Digits fail here whatever the rules say; only the Korean mode looks at the rule
                // bit.
                if (IsDigit(c))
                    return Reject(NAME_RULE_FLAG_NO_DIGITS);
                return Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
            case NAME_MODE_KOR:
                if (c >= HANGUL_FIRST && c <= HANGUL_LAST)
                    return Accept(CLS_NATIVE, 1, true);
                if (IsDigit(c))
                    return m_rules & NAME_RULE_FLAG_NO_DIGITS ? Reject(NAME_RULE_FLAG_NO_DIGITS) : Accept(CLS_DIGIT);
                if (c == L' ') {
                    if (m_rules & NAME_RULE_FLAG_NO_SPACES)
                        return Reject(NAME_RULE_FLAG_NO_SPACES);
                    return prev == CLS_START || prev == CLS_SPACE ? Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS)
                                                                  : Accept(CLS_SPACE);
                }
                // A Latin letter cannot follow a space in this mode: CapitalAllowed and the test
                // for small letters both leave CLS_SPACE out.
                if (IsUpper(c))
                    return CapitalAllowed(prev) ? Accept(CLS_UPPER) : Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
                if (IsLower(c))
                    return afterLetter || prev == CLS_DIGIT || prev == CLS_NATIVE || prev == CLS_REJECTED
                               ? Accept(CLS_LOWER)
                               : Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
                return Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
            default:  // Chinese and Japanese
                return ClassifyCjk(c, prev);
        }
    }

    // Serves the modes other than English. Normally a capital may open the name but not a later
    // word. The short form starts from CLS_REJECTED, so it accepts one at the start too, and also
    // after letters, native characters and the middle dot.
    bool CapitalAllowed(CharClass prev) const {
        if (prev == CLS_START || prev == CLS_REJECTED)
            return true;
        return (m_extra & EXTRA_INNER_START) &&
               (prev == CLS_UPPER || prev == CLS_LOWER || prev == CLS_NATIVE || prev == CLS_MIDDOT);
    }

    Verdict ClassifyCjk(wchar_t c, CharClass prev) const {
        // At two units each, a limit of 16 holds eight ideographs or kana; in the short form a
        // limit of 4 holds four.
        const unsigned wide = m_extra & EXTRA_IDEO_SINGLE ? 1 : 2;
        if (IsIdeograph(c)) {
            // The class byte must have the bit tested for this mode, so an ideograph can pass in
            // one mode and fail in another.
            const unsigned bit = m_mode == NAME_MODE_CHS ? 0x40 : m_mode == NAME_MODE_CHT ? 0x10 : 0x04;
            return CharGetCjkClass(c) & bit ? Accept(CLS_NATIVE, wide, true) : Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
        }
        if (m_mode == NAME_MODE_JPN && IsKana(c)) {
            if (c == KATAKANA_MIDDLE_DOT) {
                if (prev == CLS_START || prev == CLS_REJECTED)
                    return Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
                // Kept apart from CLS_NATIVE so that Run can recognise a dot at the end of the
                // name, though it counts as native all the same.
                return {CLS_MIDDOT, 0, wide, true};
            }
            // The mark lengthens the sound before it, so it cannot follow a Latin letter, a
            // rejected character or the start.
            if (c == PROLONGED_SOUND_MARK && prev != CLS_NATIVE && prev != CLS_MIDDOT)
                return Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
            return Accept(CLS_NATIVE, wide, true);
        }
        if (IsUpper(c))
            return CapitalAllowed(prev) ? Accept(CLS_UPPER) : Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
        if (IsLower(c))
            return prev == CLS_UPPER || prev == CLS_LOWER || prev == CLS_NATIVE || prev == CLS_MIDDOT ||
                           prev == CLS_REJECTED
                       ? Accept(CLS_LOWER)
                       : Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
        if (IsDigit(c))
            return Reject(NAME_RULE_FLAG_NO_DIGITS);
        if (c == L' ')
            return Reject(NAME_RULE_FLAG_NO_SPACES);
        return Reject(NAME_RULE_FLAG_NO_FOREIGN_CHARS);
    }

    // Copies src to dst with '#' for each refused character and gathers all broken rules instead
    // of stopping at the first. The free length is reported in units: five ideographs of two units
    // against a limit of 16 leave 6, and an overlong name leaves 0.
    void Run(wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, Limits limits, unsigned* failedRuleFlags,
             unsigned* vacantEnglishCount) const {
        ASSERT(1 < cchMaxDst);
        ASSERT(1 < limits.max);
        unsigned failed = 0;
        unsigned units = 0;
        unsigned positions[256];  // length units before each character, for the cut
        bool native = false;
        unsigned spaces = 0;
        // The inner-start form treats the beginning as a rejected character.
        CharClass prev = m_extra & EXTRA_INNER_START ? CLS_REJECTED : CLS_START;
        CharClass last = CLS_START;
        unsigned count = 0;
        for (; src[count] && count < cchMaxDst - 1; ++count) {
            const Verdict v = Classify(src[count], prev);
            // Characters from the 257th on get no entry; the cut below marks them without looking
            // one up.
            if (count < std::size(positions))
                positions[count] = units;
            units += v.units;
            failed |= v.fail;
            native = native || v.native;
            spaces += v.cls == CLS_SPACE && !v.fail;
            dst[count] = v.fail ? NAME_REJECT_MARK : src[count];
            prev = v.cls;
            last = v.fail ? CLS_REJECTED : v.cls;
        }
        dst[count] = 0;
        // src must be a separate buffer: if it were dst, the terminator just written would hide
        // the rest of an overlong name.
        if (src[count])
            failed |= NAME_RULE_FLAG_MAXIMUM_CHARS;
        // A name may not end in a space, nor in Japanese in a middle dot.
        if (count && (last == CLS_SPACE || (m_mode == NAME_MODE_JPN && last == CLS_MIDDOT))) {
            // A space at the end separates no words, so it is taken back from the count: "Ab "
            // becomes "Ab#" and, where two words are required, fails that rule too.
            dst[count - 1] = NAME_REJECT_MARK;
            failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
            spaces -= last == CLS_SPACE;
        }
        if (units > limits.max)
            failed |= NAME_RULE_FLAG_MAXIMUM_CHARS;
        if (units < limits.min && (m_rules & NAME_RULE_FLAG_MINIMUM_CHARS))
            failed |= NAME_RULE_FLAG_MINIMUM_CHARS;
        if (m_mode != NAME_MODE_ENGLISH && !native && (m_rules & NAME_RULE_FLAG_NATIVE_CHARS))
            failed |= NAME_RULE_FLAG_NATIVE_CHARS;
        if (m_mode == NAME_MODE_ENGLISH && !spaces && (m_rules & NAME_RULE_FLAG_TWO_WORDS) &&
            !(m_extra & EXTRA_ONE_WORD))
            failed |= NAME_RULE_FLAG_TWO_WORDS;
        // Marks characters that begin at or beyond the limit. With two-unit ideographs and a limit
        // of 16, the eighth begins at 14 and stays, while the ninth begins at 16 and is marked.
        // The last cell of dst is written even for a shorter text, so cchMaxDst must not exceed
        // the real buffer.
        if (failed & NAME_RULE_FLAG_MAXIMUM_CHARS) {
            dst[cchMaxDst - 1] = 0;
            for (unsigned i = 0; i < count; ++i)
                if (i >= std::size(positions) || positions[i] >= limits.max)
                    dst[i] = NAME_REJECT_MARK;
        }
        *failedRuleFlags = failed;
        *vacantEnglishCount = units < limits.max ? limits.max - units : 0;
    }

private:
    unsigned m_mode;
    unsigned m_rules;
    unsigned m_extra;
};

// Catches a rule set that lacks bits its mode requires. For Korean one of the tested bits is
// enough; the other modes need all of theirs.
void CheckRules(unsigned mode, unsigned rules) {
    switch (mode) {
        case NAME_MODE_ENGLISH:
            ASSERT((rules & NAME_RULE_FLAGS_ENGLISH_FORCE) == NAME_RULE_FLAGS_ENGLISH_FORCE);
            break;
        case NAME_MODE_KOR:
            ASSERT(rules & 0x13);
            break;
        default:
            ASSERT((rules & NAME_RULE_FLAGS_CHS_FORCE) == NAME_RULE_FLAGS_CHS_FORCE);
            break;
    }
}

// Shared by the three public forms. nameMode indexes the tables, so it must be below NAME_MODES.
// The short form uses one rule set for all modes and is the only one with extra flags.
void Validate(unsigned kind, wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, unsigned nameMode,
              unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(cchMaxDst);
    ASSERT(failedRuleFlags);
    ASSERT(vacantEnglishCount);
    ASSERT((unsigned)nameMode < NAME_MODES);
    const unsigned rules = kind == 2 ? RULES_SHORT : s_rules[nameMode];
    CheckRules(nameMode, rules);
    CNameValidator validator(nameMode, rules, kind == 2 ? EXTRA_SHORT : 0);
    validator.Run(dst, src, cchMaxDst, s_lengths[kind][nameMode], failedRuleFlags, vacantEnglishCount);
}

// Unlike Validate, this allows an unknown mode and reports 0 for both limits.
void GetLength(unsigned kind, unsigned mode, unsigned* cchMin, unsigned* cchMax) {
    ASSERT(cchMin);
    ASSERT(cchMax);
    const Limits limits = mode < NAME_MODES ? s_lengths[kind][mode] : Limits{0, 0};
    *cchMin = limits.min;
    *cchMax = limits.max;
}

bool IsWhite(wchar_t c) {
    return (c >= 9 && c <= 13) || c == L' ';
}

}  // namespace

unsigned GmNameGetRules(unsigned mode) {
    return mode < NAME_MODES ? s_rules[mode] : 0;
}

unsigned GmNameGetRulesShort(unsigned) {
    return RULES_SHORT;
}

const unsigned* GmNameGetModes(int territory, unsigned* nameModeCount) {
    ASSERT(nameModeCount);
    // A territory out of range gets the list of territory 0. The array is static, so the caller
    // must not free it.
    const ModeList& list = s_territoryModes[territory >= 0 && territory < 7 ? territory : 0];
    *nameModeCount = list.count;
    return list.modes;
}

const unsigned* GmNameGetModesShort(int territory, unsigned* nameModeCount) {
    ASSERT(nameModeCount);
    *nameModeCount = 1;
    return s_shortModes[territory >= 0 && territory < 7 ? territory : 0];
}

void GmNameGetLength(unsigned mode, unsigned* cchMin, unsigned* cchMax) {
    GetLength(0, mode, cchMin, cchMax);
}
void GmNameGetLengthLong(unsigned mode, unsigned* cchMin, unsigned* cchMax) {
    GetLength(1, mode, cchMin, cchMax);
}
void GmNameGetLengthShort(unsigned mode, unsigned* cchMin, unsigned* cchMax) {
    GetLength(2, mode, cchMin, cchMax);
}

void GmNameValidate(wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, unsigned nameMode,
                    unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    Validate(0, dst, src, cchMaxDst, nameMode, failedRuleFlags, vacantEnglishCount);
}
void GmNameValidateLong(wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, unsigned nameMode,
                        unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    Validate(1, dst, src, cchMaxDst, nameMode, failedRuleFlags, vacantEnglishCount);
}
void GmNameValidateShort(wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, unsigned nameMode,
                         unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    Validate(2, dst, src, cchMaxDst, nameMode, failedRuleFlags, vacantEnglishCount);
}

// Works in place: " rED  fOX " becomes "Red Fox". A space is written only when a further word
// follows, so blanks at either end vanish. It stands in for at least one skipped blank, so out
// never overtakes the reading position.
int GmNameNormalize(wchar_t name[]) {
    ASSERT(name);
    unsigned out = 0;
    unsigned letters = 0;
    bool wordStart = true;
    for (const wchar_t* in = name; *in; ++in) {
        if (IsWhite(*in)) {
            wordStart = true;
            continue;
        }
        if (wordStart && out)
            name[out++] = L' ';
        name[out++] = wordStart ? CharToUpperAscii(*in) : CharToLowerAscii(*in);
        wordStart = false;
        // Counts every character that is not white space, digits included; a single one is too
        // few.
        ++letters;
    }
    name[out] = 0;
    return letters < 2 ? NAME_RESULT_INCOMPLETE : NAME_RESULT_OK;
}

// Asks for at least seven characters and stops counting at the seventh, however long the password
// is.
bool GamePasswordIsValid(const wchar_t password[]) {
    ASSERT(password);
    unsigned chars = 0;
    while (password[chars] && chars <= 6)
        ++chars;
    return chars > 6;
}
