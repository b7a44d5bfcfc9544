// The fixup run: split the text into spans, identify the tags, write the
// display text with each tag replaced by what its rule makes of it.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/coded.h"
#include "engine/text/textfixupi.h"

namespace {

// Turns decoded source text into display text in three passes: Split cuts it into spans, Identify
// attaches a table record to each tag, and CFixupWriter writes the spans in order. Spans point
// into the source, which must stay unchanged until the run ends. After Identify every span still
// typed as a fixup has a record, and the searches and WriteTag rely on that.
const wchar_t ESCAPE = L'\\';
const wchar_t QUOTE = L'"';
const unsigned LOGGED_TAG_CHARS = 15;

// Spans of one type in a row; a new one at every type change and every "[".
void Split(const wchar_t source[], TArray<TextSpan>* spans) {
    bool inTag = false, inMarkup = false;
    for (const wchar_t* ch = source; *ch;) {
        const wchar_t* next = ch + 1;
        const wchar_t c = *ch;
        unsigned type;
        bool opens = false;
        if (c == TERM_INTERMEDIATE || c == CONCAT_LITERAL) {
            type = SPAN_TYPE_TEXT;
        } else if (c == ESCAPE) {
            // Comes first: an escape inside a tag ends the tag.
            type = SPAN_TYPE_TEXT;
            // A lone escape at the end stays one character long, so ch never steps past the
            // terminator.
            if (*next)
                ++next;
            inTag = inMarkup = false;
        } else if (c == L'[') {
            type = SPAN_TYPE_FIXUP;
            opens = true;
            inTag = true;
            inMarkup = false;
        } else if (inTag) {
            type = SPAN_TYPE_FIXUP;
            inTag = c != L']';
        } else if (inMarkup) {
            type = SPAN_TYPE_MARKUP;
            inMarkup = c != L'>';
        } else if (c == L'<') {
            type = SPAN_TYPE_MARKUP;
            inMarkup = true;
        } else {
            type = TextIsWordChar(c) ? SPAN_TYPE_WORD : SPAN_TYPE_TEXT;
        }
        // Without opens, [s][sep] would become one span, since both tags have the same type.
        // Neighbouring markup does merge, as it is written unchanged anyway.
        if (opens || !spans->Count() || spans->Top()->type != type)
            spans->Add({ch, next, type, nullptr});
        else
            spans->Top()->end = next;
        ch = next;
    }
}

// The hash of a tag's name; false for a tag that does not close.
bool TagHash(const TextSpan& span, uint32_t* hash) {
    const unsigned chars = (unsigned)(span.end - span.first);
    if (chars < 2 || span.first[0] != L'[' || span.end[-1] != L']')
        return false;
    const wchar_t* name = span.first + 1;
    unsigned nameChars = chars - 2;
    // For a quoted tag the hash stops after the first quote, so the form inside plays no part:
    // ["mice"] has 6 characters between its brackets but hashes only 1, the quote.
    if (chars >= 3 && span.end[-2] == QUOTE)
        nameChars = (unsigned)(StrChr(name, QUOTE, nameChars) - name) + 1;
    *hash = StrHashI(name, nameChars);
    return true;
}

void Identify(TArray<TextSpan>* spans, unsigned language, const wchar_t source[]) {
    // Tags leave the position alone, so in cat[s][sep] both count as directly after the word.
    unsigned position = FIXUP_NOT_AFTER_WORD;
    for (TextSpan& span : *spans) {
        if (span.type == SPAN_TYPE_WORD) {
            position = FIXUP_AFTER_WORD;
            continue;
        }
        if (span.type != SPAN_TYPE_FIXUP) {
            position = FIXUP_NOT_AFTER_WORD;
            continue;
        }
        uint32_t hash = 0;
        if (TagHash(span, &hash)) {
            span.fixup = TextFixupFind(hash, language, position);
            // English rules serve every language that lacks its own tag.
            if (!span.fixup && language)
                span.fixup = TextFixupFind(hash, 0, position);
        }
        if (!span.fixup) {
            const unsigned chars = (unsigned)(span.end - span.first);
            wchar_t tag[LOGGED_TAG_CHARS + 1];
            StrCopy(tag, span.first, (chars < LOGGED_TAG_CHARS ? chars : LOGGED_TAG_CHARS) + 1);
            LogPrintf(LOG_ERROR, L"Invalid text fixup %s hash %u language %u position %u", tag, hash, language,
                      position);
            LogPrintf(LOG_ERROR, L"in text string \"%s\"", source);
            // As text it is shown with its brackets, and the searches no longer take it for a tag
            // with a record.
            span.type = SPAN_TYPE_TEXT;
        }
    }
}

}  // namespace

void TextRunFixups(TArray<TextSpan>* spans, TArray<wchar_t>* target, const wchar_t source[], unsigned language,
                   unsigned gender) {
    ASSERT_TEXT(!spans->Count(), "!m_spanArray.Count()");
    ASSERT(source);
    Split(source, spans);
    Identify(spans, language, source);
    target->SetCount(0);
    CFixupWriter(*spans, target, language, gender).Run();
    // The zero is part of the count: FinishStep takes Count() - 1 as the length.
    target->Add(0);
    spans->SetCount(0);
}

// --- writing

void CFixupWriter::Run() {
    // A tag's rule may set m_skipSpaceAt for the span after it or take back what is already
    // written, so spans must be written in order.
    for (unsigned index = 0; index < m_spans.Count(); ++index) {
        const TextSpan& span = m_spans[index];
        if (span.type == SPAN_TYPE_FIXUP)
            WriteTag(index);
        else
            WriteText(span, index == m_skipSpaceAt);
    }
}

void CFixupWriter::WriteText(const TextSpan& span, bool skipSpace) {
    const wchar_t* ch = span.first;
    if (skipSpace && *ch == L' ')
        ++ch;
    while (ch < span.end) {
        const wchar_t c = *ch++;
        if (c == TERM_INTERMEDIATE || c == CONCAT_LITERAL)
            continue;
        if (c == ESCAPE) {
            if (ch < span.end)
                m_target->Add(*ch++);  // whatever it is
            continue;
        }
        ASSERT_TEXT(c >= STRING_CHAR_FIRST, "ch >= STRING_CHAR_FIRST");
        m_target->Add(c);
    }
}

// The characters between a quoted tag's first and last double quotes.
void CFixupWriter::WriteQuoted(const TextSpan& span) {
    const unsigned chars = (unsigned)(span.end - span.first);
    const wchar_t* open = StrChr(span.first, QUOTE, chars);
    // A quoted hash comes only from a tag that ends in a quote and a bracket, so this is the last
    // quote. In ["mice"] the quotes stand at 1 and 6, and 6 - 1 - 1 = 4 characters are written.
    const wchar_t* close = span.end - 2;
    if (open && open < close)
        m_target->Append(open + 1, (unsigned)(close - open - 1));
}

void CFixupWriter::WriteTag(unsigned index) {
    const TextSpan& span = m_spans[index];
    const FixupRecord& record = *span.fixup;
    // These tags act by hash alone. Others go to the language rule below, or write nothing if
    // their record is for any language.
    switch (record.hash) {
    case FIXUP_HASH_RBRACKET:
        Write(L"]");
        return;
    case FIXUP_HASH_LBRACKET:
        Write(L"[");
        return;
    case FIXUP_HASH_SEP:
        // Looks back through words, markup and tags, up to text or a boundary, for a marker that
        // suppresses the separator. In language 0, 1[sep]234 gives 1,234 while [nosep]1[sep]234
        // gives 1234.
        for (unsigned i = index; i--;) {
            const TextSpan& before = m_spans[i];
            if (before.type == SPAN_TYPE_TEXT)
                break;
            if (IsMarker(i, FIXUP_HASH_NOSEP))
                return;
            if (IsTag(i) && before.fixup->type == FIXUP_TYPE_BOUNDARY)
                break;
        }
        Write(m_language >= 2 && m_language <= 5 ? L"." : L",");
        return;
    case FIXUP_HASH_FEMALE_FORM: {
        bool female = m_gender != 0;
        // The first subject marker anywhere in the text, even after this tag, overrides the gender
        // given for the decode. Boundaries and articles do not stop this search.
        for (unsigned i = 0; i < m_spans.Count(); ++i) {
            if (IsMarker(i, FIXUP_HASH_SUBJECT_MALE) || IsMarker(i, FIXUP_HASH_SUBJECT_FEMALE)) {
                female = IsMarker(i, FIXUP_HASH_SUBJECT_FEMALE);
                break;
            }
        }
        if (female) {
            // The base form stands before the tag and is already in the target, so it must go
            // before the quoted form is written.
            RemoveWrittenWord();
            WriteQuoted(span);
        }
        return;
    }
    case FIXUP_HASH_PLURAL_FORM:
    case FIXUP_HASH_PLURAL_FORM_PL:
        if (PluralBefore(index)) {
            RemoveWrittenWord();
            WriteQuoted(span);
        }
        return;
    }
    if (record.language < FIXUP_LANGUAGE_ANY)
        TextFixupLanguageRule(this, index, record);
}

void CFixupWriter::Write(const wchar_t text[]) {
    m_target->Append(text, StrLen(text));
}

void CFixupWriter::DropFollowingSpace(unsigned index) {
    if (index + 1 < m_spans.Count() && m_spans[index + 1].type == SPAN_TYPE_TEXT && *m_spans[index + 1].first == L' ')
        m_skipSpaceAt = index + 1;
}

// Works on the target, back to the nearest character that is not a word character: of co-pilot
// only pilot goes.
void CFixupWriter::RemoveWrittenWord() {
    while (m_target->Count() && TextIsWordChar(*m_target->Top()))
        RemoveLastWritten();
}

// --- searches

bool CFixupWriter::EndsSearch(unsigned index) const {
    const unsigned type = m_spans[index].fixup->type;
    return type == FIXUP_TYPE_BOUNDARY || type == FIXUP_TYPE_ARTICLE;
}

bool CFixupWriter::IsWordNotNumber(unsigned index) const {
    const TextSpan& span = m_spans[index];
    // Only the first character decides, so 3rd counts as a number.
    return span.type == SPAN_TYPE_WORD && !(*span.first >= L'0' && *span.first <= L'9');
}

bool CFixupWriter::IsMarker(unsigned index, uint32_t hash) const {
    const FixupRecord* fixup = m_spans[index].fixup;
    // IsTag comes first because the record pointer is null in words, markup and text.
    return IsTag(index) && fixup->type == FIXUP_TYPE_MARKER && fixup->hash == hash;
}

int CFixupWriter::MarkerGender(unsigned index) const {
    // In the order of FixupGender, since the index found is used as its value.
    static const uint32_t s_genders[] = {FIXUP_HASH_M,  FIXUP_HASH_F,  FIXUP_HASH_N,
                                         FIXUP_HASH_PM, FIXUP_HASH_PF, FIXUP_HASH_PN};
    for (unsigned g = 0; g < 6; ++g) {
        if (IsMarker(index, s_genders[g]))
            return (int)g;
    }
    return -1;
}

// The nearest tag that settles the number wins; markers that say nothing of it, such as
// FIXUP_HASH_M, are passed over.
bool CFixupWriter::PluralBefore(unsigned index) const {
    for (unsigned i = index; i--;) {
        if (!IsTag(i))
            continue;
        if (EndsSearch(i) || IsMarker(i, FIXUP_HASH_SING))
            return false;
        if (IsMarker(i, FIXUP_HASH_PN) || IsMarker(i, FIXUP_HASH_PF) || IsMarker(i, FIXUP_HASH_PLUR) ||
            IsMarker(i, FIXUP_HASH_P) || IsMarker(i, FIXUP_HASH_PM))
            return true;
    }
    return false;
}

bool CFixupWriter::PluralAfter(unsigned index) const {
    bool wordSeen = false;  // a word that is not a number
    for (unsigned i = index + 1; i < m_spans.Count(); ++i) {
        // Must run before the tag test, which skips words. In [the] 3[plur] cats the 3 is a
        // number, so [plur] makes the article plural; in [the] cat 3[plur] the word cat comes
        // first and [plur] is ignored.
        wordSeen |= IsWordNotNumber(i);
        if (!IsTag(i))
            continue;
        if (EndsSearch(i) || IsMarker(i, FIXUP_HASH_SING))
            return false;
        if (IsMarker(i, FIXUP_HASH_PN) || IsMarker(i, FIXUP_HASH_PF) || IsMarker(i, FIXUP_HASH_P) ||
            IsMarker(i, FIXUP_HASH_PM))
            return true;
        // A number's plural counts only before the noun it would belong to.
        if (IsMarker(i, FIXUP_HASH_PLUR) && !wordSeen)
            return true;
    }
    return false;
}

FixupGender CFixupWriter::GenderAfter(unsigned index) const {
    for (unsigned i = index + 1; i < m_spans.Count(); ++i) {
        if (!IsTag(i))
            continue;
        if (EndsSearch(i))
            break;
        const int gender = MarkerGender(i);
        // Folds the plural genders into the singular ones: PF is 4, and 4 % 3 = 1, which is F.
        if (gender >= 0)
            return (FixupGender)(gender % 3);
    }
    return FIXUP_GENDER_N;
}

FixupGender CFixupWriter::GenderAndNumberAfter(unsigned index) const {
    int gender = -1;
    bool plural = false, wordSeen = false;
    for (unsigned i = index + 1; i < m_spans.Count(); ++i) {
        wordSeen |= IsWordNotNumber(i);
        if (!IsTag(i))
            continue;
        if (EndsSearch(i))
            break;
        // The first gender marker is kept, but for number the last marker before the search ends
        // wins, unlike in PluralAfter, which returns at the first.
        if (gender < 0)
            gender = MarkerGender(i);
        if (IsMarker(i, FIXUP_HASH_P) || (IsMarker(i, FIXUP_HASH_PLUR) && !wordSeen))
            plural = true;
        else if (IsMarker(i, FIXUP_HASH_SING))
            plural = false;
    }
    if (gender < 0)
        gender = FIXUP_GENDER_N;
    // Genders that are plural already stay as they are, or the sum would pass PN. F with a plural
    // marker gives 1 + 3 = 4, PF.
    if (plural && gender <= (int)FIXUP_GENDER_N)
        gender += FIXUP_GENDER_PM;
    return (FixupGender)gender;
}

bool CFixupWriter::MarkerAfter(unsigned index, uint32_t hash) const {
    for (unsigned i = index + 1; i < m_spans.Count(); ++i) {
        if (IsTag(i) && EndsSearch(i))
            return false;
        if (IsMarker(i, hash))
            return true;
    }
    return false;
}

wchar_t CFixupWriter::NextWordChar(unsigned index, unsigned nth) const {
    for (unsigned i = index + 1; i < m_spans.Count(); ++i) {
        const TextSpan& span = m_spans[i];
        // The first word settles it: one too short gives 0, not a character of a later word.
        // Boundaries and articles do not stop this search, and numbers count as words.
        if (span.type == SPAN_TYPE_WORD)
            return nth < (unsigned)(span.end - span.first) ? span.first[nth] : 0;
    }
    return 0;
}

wchar_t CFixupWriter::PreviousWordChar(unsigned index) const {
    for (unsigned i = index; i--;) {
        // Reads the source word, so a form that an earlier tag put in its place is not seen here;
        // LastWritten looks at the target instead.
        if (m_spans[i].type == SPAN_TYPE_WORD)
            return m_spans[i].end[-1];
    }
    return 0;
}
