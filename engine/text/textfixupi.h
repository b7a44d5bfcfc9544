// Text fixups: the last step of every decode. Localized strings and their
// parameters carry tags in square brackets ([an], [s], [der], [sep], [plur]
// ...) that become articles, endings and particles fitting the words around
// them in the text's language.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

enum : unsigned {
    SPAN_TYPE_FIXUP = 0,   // a tag, "[" to "]"
    SPAN_TYPE_MARKUP = 1,  // "<" to ">", for the renderer, written unchanged
    SPAN_TYPE_WORD = 2,    // word characters
    SPAN_TYPE_TEXT = 3,    // other characters, escapes and the coded text's words 1 and 3
};

enum : unsigned {
    FIXUP_TYPE_BOUNDARY = 0,  // writes nothing; ends every search
    FIXUP_TYPE_ESCAPE = 1,    // a fixed character or nothing
    FIXUP_TYPE_GENDER = 2,    // the preceding word's female form
    FIXUP_TYPE_PLURAL = 3,    // a plural ending or form of the preceding word
    FIXUP_TYPE_MARKER = 4,    // read by other tags, writes nothing
    FIXUP_TYPE_ARTICLE = 5,   // chosen by the following word and markers; ends searches
    FIXUP_TYPE_PARTICLE = 6,  // chosen by the sound of the preceding word
};

// Where a tag stands.
enum : unsigned {
    FIXUP_AFTER_WORD = 0,      // directly after a word
    FIXUP_NOT_AFTER_WORD = 1,  // anywhere else
    FIXUP_EITHER = 2,
};

const unsigned FIXUP_LANGUAGE_ANY = 18;
const unsigned FIXUP_RECORDS = 59;

// Tags by the hash of their names (StrHashI of what lies between the
// brackets; of a quoted tag, up to and including its first double quote).
const uint32_t FIXUP_HASH_SUBJECT_MALE = 0x0477e01a;
const uint32_t FIXUP_HASH_M = 0x0b81b762;
const uint32_t FIXUP_HASH_PROPER = 0x0c5aefec;
const uint32_t FIXUP_HASH_U = 0x0ee05402;
const uint32_t FIXUP_HASH_E = 0x0ee05432;
const uint32_t FIXUP_HASH_KO_GWA = 0x0f42f2a2;  // [과와]
const uint32_t FIXUP_HASH_EINEM = 0x16b35bf5;
const uint32_t FIXUP_HASH_PN = 0x1bffde88;
const uint32_t FIXUP_HASH_PF = 0x25a194eb;
const uint32_t FIXUP_HASH_DEN = 0x2bf9bd5e;
const uint32_t FIXUP_HASH_AN = 0x2d1887e4;
const uint32_t FIXUP_HASH_NOSEP = 0x2f8de7be;
const uint32_t FIXUP_HASH_S = 0x33a5eac2;
const uint32_t FIXUP_HASH_UNDERSCORE = 0x37ca9163;
const uint32_t FIXUP_HASH_F = 0x41cd9892;
const uint32_t FIXUP_HASH_RBRACKET = 0x45fb21b0;
const uint32_t FIXUP_HASH_KO_EUN = 0x46e6b73d;  // [은는]
const uint32_t FIXUP_HASH_EN = 0x47988030;
const uint32_t FIXUP_HASH_UN = 0x47988080;
const uint32_t FIXUP_HASH_PLUR = 0x48d633b8;
const uint32_t FIXUP_HASH_A = 0x5b0236bf;
const uint32_t FIXUP_HASH_EINES = 0x5eaf9055;
const uint32_t FIXUP_HASH_EL = 0x66ddf346;
const uint32_t FIXUP_HASH_LBRACKET = 0x69d5f712;
const uint32_t FIXUP_HASH_HI = 0x6e0d3f25;
const uint32_t FIXUP_HASH_I = 0x6f0d9d1d;
const uint32_t FIXUP_HASH_KO_EURO = 0x733972c1;  // [으로로]
const uint32_t FIXUP_HASH_ER = 0x7754090c;
const uint32_t FIXUP_HASH_SEP = 0x782d2cf2;
const uint32_t FIXUP_HASH_DER = 0x7a253792;
const uint32_t FIXUP_HASH_SUBJECT_FEMALE = 0x7e23dcaa;
const uint32_t FIXUP_HASH_FEMALE_FORM = 0x81ff8db2;  // [f:"..."]
const uint32_t FIXUP_HASH_DES = 0x820b988d;
const uint32_t FIXUP_HASH_EINEN = 0x86a175a2;
const uint32_t FIXUP_HASH_NULL = 0x9439a742;
const uint32_t FIXUP_HASH_N = 0x9bb7ceb3;
const uint32_t FIXUP_HASH_SING = 0x9f439ecd;
const uint32_t FIXUP_HASH_LE = 0x9fafbbcc;
const uint32_t FIXUP_HASH_P = 0x9ffddb59;
const uint32_t FIXUP_HASH_ES = 0xaf66ac63;
const uint32_t FIXUP_HASH_EIN = 0xb3910700;
const uint32_t FIXUP_HASH_THE = 0xc067241e;
const uint32_t FIXUP_HASH_AL = 0xcfddb272;
const uint32_t FIXUP_HASH_PM = 0xd2d31168;
const uint32_t FIXUP_HASH_DEM = 0xdbefe72d;
const uint32_t FIXUP_HASH_KO_I = 0xe55cd33a;  // [이가]
const uint32_t FIXUP_HASH_IL = 0xe7dd7daa;
const uint32_t FIXUP_HASH_PLURAL_FORM = 0xe87b47c7;  // ["..."]
const uint32_t FIXUP_HASH_B = 0xe87b47e7;
const uint32_t FIXUP_HASH_KO_EUL = 0xf29c088e;  // [을를]
const uint32_t FIXUP_HASH_PLURAL_FORM_PL = 0xf327ad12;  // [pl:"..."]
const uint32_t FIXUP_HASH_X = 0xf86832cc;

struct FixupRecord {
    uint32_t language;  // 0-17, or FIXUP_LANGUAGE_ANY
    uint32_t type;
    uint32_t hash;
    uint32_t position;
};

struct TextSpan {
    const wchar_t* first;
    const wchar_t* end;  // one past its last character
    unsigned type;
    const FixupRecord* fixup;  // of an identified tag
};

// The table, sorted by hash.
const FixupRecord* TextFixupTable();
// The first record of the hash whose language and position fit the given
// ones (either side may be "any"); null when none does.
const FixupRecord* TextFixupFind(uint32_t hash, unsigned language, unsigned position);

// Writes the display text of source (zero-terminated) into target, ending
// with one zero word. spans is the context's span array, empty on entry and
// on return.
void TextRunFixups(TArray<TextSpan>* spans, TArray<wchar_t>* target, const wchar_t source[], unsigned language,
                   unsigned gender);

// Word characters: digits, ASCII letters and everything above 191.
inline bool TextIsWordChar(unsigned ch) {
    return (ch >= L'0' && ch <= L'9') || ((ch | 0x20) >= L'a' && (ch | 0x20) <= L'z') || ch > 191;
}

// --- what the language rules work with

enum FixupGender : unsigned {
    FIXUP_GENDER_M,
    FIXUP_GENDER_F,
    FIXUP_GENDER_N,
    FIXUP_GENDER_PM,
    FIXUP_GENDER_PF,
    FIXUP_GENDER_PN,
};

// One run of the fixups over the spans of a text. The searches start at the
// span of the tag being written (index) and look at tags only, unless said.
class CFixupWriter {
public:
    CFixupWriter(const TArray<TextSpan>& spans, TArray<wchar_t>* target, unsigned language, unsigned gender)
        : m_spans(spans), m_target(target), m_language(language), m_gender(gender) {}

    void Run();

    unsigned Language() const { return m_language; }

    // Backward from the span before the tag: is what it follows plural?
    bool PluralBefore(unsigned index) const;
    // Forward, for articles: is the noun that follows plural?
    bool PluralAfter(unsigned index) const;
    FixupGender GenderAfter(unsigned index) const;           // M, F or N
    FixupGender GenderAndNumberAfter(unsigned index) const;  // any of the six
    // Whether the marker comes before the next boundary or article.
    bool MarkerAfter(unsigned index, uint32_t hash) const;
    bool ProperAfter(unsigned index) const { return MarkerAfter(index, FIXUP_HASH_PROPER); }
    bool NoArticleAfter(unsigned index) const { return MarkerAfter(index, FIXUP_HASH_U); }
    // Characters of the next word (the first word span after the tag): the
    // nth of it, or 0 when there is none.
    wchar_t NextWordChar(unsigned index, unsigned nth) const;
    // The last character of the nearest word span before the tag, or 0.
    wchar_t PreviousWordChar(unsigned index) const;

    void Write(const wchar_t text[]);
    // Leaves out a space that begins the text span right after the tag.
    void DropFollowingSpace(unsigned index);
    wchar_t LastWritten() const { return m_target->Count() ? *m_target->Top() : 0; }
    void RemoveLastWritten() { m_target->Trunc(m_target->Count() - 1); }
    void RemoveWrittenWord();

private:
    bool IsTag(unsigned index) const { return m_spans[index].type == SPAN_TYPE_FIXUP; }
    bool EndsSearch(unsigned index) const;
    bool IsMarker(unsigned index, uint32_t hash) const;
    bool IsWordNotNumber(unsigned index) const;  // a word span that does not begin with a digit
    int MarkerGender(unsigned index) const;  // the gender a marker names, or -1
    void WriteText(const TextSpan& span, bool skipSpace);
    void WriteTag(unsigned index);
    void WriteQuoted(const TextSpan& span);

    const TArray<TextSpan>& m_spans;
    TArray<wchar_t>* m_target;
    unsigned m_language;
    unsigned m_gender;
    unsigned m_skipSpaceAt = ~0u;  // the span whose first space is left out
};

// The tag's language rule, chosen by the language of its record (0-5).
void TextFixupLanguageRule(CFixupWriter* writer, unsigned index, const FixupRecord& record);
