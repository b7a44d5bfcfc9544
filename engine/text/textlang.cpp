// The language rules of the fixup tags: English, Korean, French, German,
// Italian and Spanish articles, endings and particles.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/text/textfixupi.h"

namespace {

// The numbers that TextFixupLanguageRule compares with a record's language, so their order
// matters: EN is 0 and ES is 5.
enum : unsigned { EN, KO, FR, DE, IT, ES };

wchar_t Lower(wchar_t ch) {
    return CharToLower(ch);
}

// Zero is in no set: callers pass it when there is no such word character, and a search for it
// could stop at the set's own terminator.
bool IsIn(wchar_t ch, const wchar_t set[]) {
    return ch && StrChr(set, ch);
}

// An article left out for [u] (or [proper]) takes its space along.
bool NoArticle(CFixupWriter* w, unsigned index) {
    // True means the tag is finished, so a caller must return without writing an article.
    if (!w->NoArticleAfter(index))
        return false;
    w->DropFollowingSpace(index);
    return true;
}

// --- English

void English(CFixupWriter* w, unsigned index, uint32_t hash) {
    switch (hash) {
    case FIXUP_HASH_AN:
    case FIXUP_HASH_THE:
        if (w->NoArticleAfter(index) || w->ProperAfter(index)) {
            // Before a proper name English drops both articles, while French, German, Italian and
            // Spanish turn the indefinite one into the definite.
            w->DropFollowingSpace(index);
        } else if (hash == FIXUP_HASH_THE) {
            w->Write(L"the");
        } else {
            // The character is lowered because the set holds small letters only. "Apple" gives a
            // and so "an", "Sword" gives "a", "8" gives "an" as in eight, and 0, with no word to
            // go by, gives "a(n)".
            const wchar_t next = Lower(w->NextWordChar(index, 0));
            w->Write(!next ? L"a(n)" : IsIn(next, L"aeiou8") ? L"an" : L"a");
        }
        return;
    case FIXUP_HASH_S:
        if (w->PluralBefore(index))
            w->Write(L"s");
        return;
    }
}

// --- Korean: the particle fits the sound that ends the word before it.

enum KoreanEnding { KO_CONSONANT, KO_VOWEL, KO_UNDECIDED };

KoreanEnding KoreanEndingOf(wchar_t ch) {
    // Hangul syllables are laid out in runs of 28 that differ only in the final consonant, and the
    // first of each run has none. 0xAC00 has remainder 0 and ends in a vowel; 0xAC01 has remainder
    // 1 and ends in a consonant.
    const unsigned HANGUL_FIRST = 0xAC00, HANGUL_LAST = 0xD7A3, FINALS = 28;
    if (ch >= HANGUL_FIRST && ch <= HANGUL_LAST)
        return (ch - HANGUL_FIRST) % FINALS ? KO_CONSONANT : KO_VOWEL;
    // Digits go by the sound of their Korean names: 1 is "il" and ends in a consonant, 2 is "i"
    // and ends in a vowel.
    if (IsIn(ch, L"013678"))
        return KO_CONSONANT;
    if (IsIn(ch, L"2459"))
        return KO_VOWEL;
    // Latin letters, signs and the 0 of a missing word end here and get the form that shows both
    // particles.
    return KO_UNDECIDED;
}

struct KoreanParticle {
    uint32_t hash;
    // Indexed by KoreanEnding, so the order of its enumerators and of these forms must change
    // together.
    const wchar_t* forms[3];  // consonant, vowel, undecided
};

const KoreanParticle s_particles[] = {
    {FIXUP_HASH_KO_I, {L"\uc774", L"\uac00", L"\uc774(\uac00)"}},
    {FIXUP_HASH_KO_EUN, {L"\uc740", L"\ub294", L"\uc740(\ub294)"}},
    {FIXUP_HASH_KO_EUL, {L"\uc744", L"\ub97c", L"\uc744(\ub97c)"}},
    {FIXUP_HASH_KO_GWA, {L"\uacfc", L"\uc640", L"\uacfc(\uc640)"}},
    {FIXUP_HASH_KO_EURO, {L"\uc73c\ub85c", L"\ub85c", L"(\uc73c)\ub85c"}},
};

void Korean(CFixupWriter* w, unsigned index, uint32_t hash) {
    for (const KoreanParticle& particle : s_particles) {
        if (particle.hash == hash) {
            w->Write(particle.forms[KoreanEndingOf(w->PreviousWordChar(index))]);
            return;
        }
    }
}

// --- French

void FrenchLe(CFixupWriter* w, unsigned index) {
    if (NoArticle(w, index))
        return;
    // The plural comes before the test for a vowel because "les" is never shortened: "les amis",
    // but "l'ami".
    if (w->PluralAfter(index)) {
        w->Write(L"les");
        return;
    }
    // Only unaccented vowels and y take the elided form.
    if (IsIn(Lower(w->NextWordChar(index, 0)), L"aeiouy")) {
        w->Write(L"l'");
        w->DropFollowingSpace(index);
        return;
    }
    const FixupGender gender = w->GenderAfter(index);
    w->Write(gender == FIXUP_GENDER_M ? L"le" : gender == FIXUP_GENDER_F ? L"la" : L"le(la)");
}

void French(CFixupWriter* w, unsigned index, uint32_t hash) {
    switch (hash) {
    case FIXUP_HASH_S:
    case FIXUP_HASH_X:
        if (w->PluralBefore(index))
            w->Write(hash == FIXUP_HASH_S ? L"s" : L"x");
        return;
    case FIXUP_HASH_AL:
        // cheval, chevaux
        if (w->PluralBefore(index) && w->LastWritten() == L'l') {
            // The word before the tag is already written, so its end is changed in place: "cheval"
            // loses its l and takes "ux". A word that ends otherwise stays as it is.
            w->RemoveLastWritten();
            w->Write(L"ux");
        }
        return;
    case FIXUP_HASH_UN:
        if (NoArticle(w, index))
            return;
        if (w->ProperAfter(index)) {
            FrenchLe(w, index);
        } else if (w->PluralAfter(index)) {
            w->Write(L"des");
        } else {
            const FixupGender gender = w->GenderAfter(index);
            w->Write(gender == FIXUP_GENDER_M ? L"un" : gender == FIXUP_GENDER_F ? L"une" : L"un(e)");
        }
        return;
    case FIXUP_HASH_LE:
        FrenchLe(w, index);
        return;
    }
}

// --- German

// Forms by masculine, feminine, neuter and plural.
struct GermanArticle {
    uint32_t hash;
    uint32_t definite;  // what a proper name after the indefinite article takes; 0 for the definite ones
    const wchar_t* forms[4];  // null in the plural: nothing, and no space
};

const GermanArticle s_germanArticles[] = {
    {FIXUP_HASH_DER, 0, {L"der", L"die", L"das", L"die"}},
    {FIXUP_HASH_DEN, 0, {L"den", L"die", L"das", L"die"}},
    {FIXUP_HASH_DEM, 0, {L"dem", L"der", L"dem", L"den"}},
    {FIXUP_HASH_DES, 0, {L"des", L"der", L"des", L"der"}},
    {FIXUP_HASH_EIN, FIXUP_HASH_DER, {L"ein", L"eine", L"ein", nullptr}},
    {FIXUP_HASH_EINEN, FIXUP_HASH_DEN, {L"einen", L"eine", L"ein", nullptr}},
    {FIXUP_HASH_EINEM, FIXUP_HASH_DEM, {L"einem", L"einer", L"einem", nullptr}},
    {FIXUP_HASH_EINES, FIXUP_HASH_DES, {L"eines", L"einer", L"eines", nullptr}},
};

const GermanArticle* FindGermanArticle(uint32_t hash) {
    for (const GermanArticle& article : s_germanArticles) {
        if (article.hash == hash)
            return &article;
    }
    // Null makes German ignore a hash it has no rule for. The lookup by the definite field needs
    // no test, since each of those hashes has its own row in the table.
    return nullptr;
}

void GermanArticleRule(CFixupWriter* w, unsigned index, const GermanArticle& article) {
    if (NoArticle(w, index))
        return;
    if (article.definite && w->ProperAfter(index)) {
        // This goes one level deep at most: the row found is a definite one, whose own definite
        // field is 0.
        GermanArticleRule(w, index, *FindGermanArticle(article.definite));
        return;
    }
    if (w->PluralAfter(index)) {
        // The indefinite article has no plural, so its tag and the space after it both go, leaving
        // the bare noun.
        if (article.forms[3])
            w->Write(article.forms[3]);
        else
            w->DropFollowingSpace(index);
        return;
    }
    // The gender is used as the index itself, so the first three forms must stay in the order of
    // FixupGender's values.
    w->Write(article.forms[w->GenderAfter(index)]);
}

void German(CFixupWriter* w, unsigned index, uint32_t hash) {
    static const struct {
        uint32_t hash;
        const wchar_t* ending;
    } s_endings[] = {
        {FIXUP_HASH_E, L"e"},   {FIXUP_HASH_S, L"s"}, {FIXUP_HASH_EN, L"en"},
        {FIXUP_HASH_ER, L"er"}, {FIXUP_HASH_N, L"n"},
    };
    for (const auto& ending : s_endings) {
        if (ending.hash == hash) {
            if (w->PluralBefore(index))
                w->Write(ending.ending);
            return;
        }
    }
    if (const GermanArticle* article = FindGermanArticle(hash))
        GermanArticleRule(w, index, *article);
}

// --- Italian

bool ItalianVowel(wchar_t ch) {
    return IsIn(Lower(ch), L"aeiou\u00e0\u00e4\u00e8\u00eb\u00ec\u00ef\u00f2\u00f6\u00f9\u00fc");
}

// How the next word begins: 0 a consonant, 1 a vowel, 2 the sounds that take
// "lo" and "uno", 3 no next word.
unsigned ItalianSoundClass(const CFixupWriter* w, unsigned index) {
    const wchar_t first = Lower(w->NextWordChar(index, 0));
    const wchar_t second = Lower(w->NextWordChar(index, 1));
    if (!first)
        return 3;
    // An i before another vowel sounds like a consonant and counts with "lo": "iodio" is 2,
    // "isola" is 1. A word that starts with h or y counts as starting with a vowel.
    if (ItalianVowel(first) || first == L'h' || first == L'y')
        return IsIn(first, L"i\u00ec\u00ef") && ItalianVowel(second) ? 2 : 1;
    // "gnomo", "psicologo", "zaino" and "studente" are 2. An s counts only when no vowel follows
    // it, so "sole" falls through to 0 and takes "il".
    if ((first == L'g' && second == L'n') || (first == L'p' && (second == L'n' || second == L's')) || first == L'x' ||
        first == L'z' || (first == L's' && !ItalianVowel(second)))
        return 2;
    return 0;
}

// By sound class, then [m] [n] [pn], [f], [pm], [pf]; a form ending in an
// apostrophe takes the following space along.
const wchar_t* const s_italianUn[3][4] = {
    {L"un", L"una", L"dei", L"delle"},
    {L"un", L"un'", L"degli", L"delle"},
    {L"uno", L"una", L"degli", L"delle"},
};
const wchar_t* const s_italianIl[3][4] = {
    {L"il", L"la", L"i", L"le"},
    {L"l'", L"l'", L"gli", L"le"},
    {L"lo", L"la", L"gli", L"le"},
};

void ItalianArticle(CFixupWriter* w, unsigned index, const wchar_t* const forms[3][4]) {
    const unsigned sound = ItalianSoundClass(w, index);
    // The tables have rows for the classes 0 to 2 only, so class 3 must not reach them.
    if (sound == 3)
        return;
    unsigned column = 0;
    switch (w->GenderAndNumberAfter(index)) {
    case FIXUP_GENDER_F:
        column = 1;
        break;
    case FIXUP_GENDER_PM:
        column = 2;
        break;
    case FIXUP_GENDER_PF:
        column = 3;
        break;
    default:
        break;
    }
    // A feminine "amica" has class 1 and column 1: the definite form is "l'", the following space
    // is dropped and the text reads "l'amica".
    const wchar_t* form = forms[sound][column];
    w->Write(form);
    if (form[StrLen(form) - 1] == L'\'')
        w->DropFollowingSpace(index);
}

void Italian(CFixupWriter* w, unsigned index, uint32_t hash) {
    static const struct {
        uint32_t hash;
        const wchar_t* ending;
    } s_endings[] = {
        {FIXUP_HASH_A, L"a"},   {FIXUP_HASH_E, L"e"}, {FIXUP_HASH_I, L"i"},
        {FIXUP_HASH_HI, L"hi"}, {FIXUP_HASH_UNDERSCORE, L""},
    };
    for (const auto& ending : s_endings) {
        if (ending.hash == hash) {
            // The ending takes the place of the word's last vowel: plural "libro" with "i" loses
            // its o and becomes "libri". The empty ending only removes the vowel, and a word such
            // as "bar" stays as it is.
            if (w->PluralBefore(index) && ItalianVowel(w->LastWritten())) {
                w->RemoveLastWritten();
                w->Write(ending.ending);
            }
            return;
        }
    }
    if (hash != FIXUP_HASH_UN && hash != FIXUP_HASH_IL)
        return;
    if (NoArticle(w, index))
        return;
    const bool definite = hash == FIXUP_HASH_IL || w->ProperAfter(index);
    ItalianArticle(w, index, definite ? s_italianIl : s_italianUn);
}

// --- Spanish

void Spanish(CFixupWriter* w, unsigned index, uint32_t hash) {
    switch (hash) {
    case FIXUP_HASH_S:
    case FIXUP_HASH_ES:
        if (w->PluralBefore(index))
            w->Write(hash == FIXUP_HASH_S ? L"s" : L"es");
        return;
    case FIXUP_HASH_UN:
    case FIXUP_HASH_EL: {
        if (NoArticle(w, index))
            return;
        const bool definite = hash == FIXUP_HASH_EL || w->ProperAfter(index);
        switch (w->GenderAndNumberAfter(index)) {
        case FIXUP_GENDER_PF:
            w->Write(definite ? L"las" : L"unas");
            return;
        case FIXUP_GENDER_F:
            w->Write(definite ? L"la" : L"una");
            return;
        case FIXUP_GENDER_PM:
            w->Write(definite ? L"los" : L"unos");
            return;
        // Masculine, and each gender without a case above, takes the masculine singular.
        default:
            w->Write(definite ? L"el" : L"un");
            return;
        }
    }
    }
}

}  // namespace

// Runs one tag's rule at the place index gives. A language without a case here, or a hash its
// rules do not know, leaves the output as it is.
void TextFixupLanguageRule(CFixupWriter* writer, unsigned index, const FixupRecord& record) {
    switch (record.language) {
    case EN:
        English(writer, index, record.hash);
        return;
    case KO:
        Korean(writer, index, record.hash);
        return;
    case FR:
        French(writer, index, record.hash);
        return;
    case DE:
        German(writer, index, record.hash);
        return;
    case IT:
        Italian(writer, index, record.hash);
        return;
    case ES:
        Spanish(writer, index, record.hash);
        return;
    }
}
