// The six languages' rules for articles, endings and particles.
#include "engine/text/tests/fixuptest.h"

namespace {

// Pairs a tagged text with the text a player should see, in one table for each of languages 0 to
// 5. Check runs the pairs of a table through the inherited Fix, so each rule is tested through a
// whole fixup run and not by calling a language's code directly. Articles take their form from
// marks and letters that come after them, while endings and particles depend on what stands before
// them.
struct Case {
    const wchar_t* text;
    const wchar_t* shown;
};

// Deriving from TextFixup brings in Fix and gives these tests a suite name of their own. The
// gender stays at its default of 0, so no case here depends on the player.
class TextLanguageRules : public TextFixup {
protected:
    // A mismatch does not stop the loop, so one run reports every wrong case of a language, each
    // with its language number and source text.
    static void Check(unsigned language, const std::vector<Case>& cases) {
        for (const Case& c : cases)
            EXPECT_EQ(Fix(c.text, language), c.shown)
                << language << ": " << std::string(c.text, c.text + wcslen(c.text));
    }
};

}  // namespace

// [an] looks past spaces and markup to the next word and ignores its case. Digits go by their
// spoken sound: an 8, but a 7. With nothing after it the choice stays open as a(n). [proper] and
// [u] remove the article together with its space, unless a [b] stands between: "[the]
// [b][proper]Bo" keeps its article.
TEST_F(TextLanguageRules, English) {
    Check(0, {
                 {L"[an] apple", L"an apple"},
                 {L"[an] Orange", L"an Orange"},
                 {L"[an] 8 swords", L"an 8 swords"},
                 {L"[an] 7 swords", L"a 7 swords"},
                 {L"[an] sword", L"a sword"},
                 {L"[an] <c>umbrella", L"an <c>umbrella"},
                 {L"take [an]", L"take a(n)"},
                 {L"[the] [proper]Brightwater", L"Brightwater"},
                 {L"to [the] [u]water", L"to water"},
                 {L"[an] [proper]Bo", L"Bo"},
                 {L"[the] sword", L"the sword"},
                 {L"[the] [b][proper]Bo", L"the Bo"},
                 {L"2[plur] sword[s]", L"2 swords"},
                 {L"1[sing] sword[s]", L"1 sword"},
                 {L"sword[s]", L"sword"},
                 {L"[p]sword[s]", L"swords"},
             });
}

// The particle depends on whether the syllable before it ends in a consonant. In Unicode that is
// (code - 0xAC00) % 28: 0xBB38 gives 4, a final consonant, and 0xC544 gives 0, a vowel. Digits
// count as they are read aloud, so 3 (sam) and 10 (sip) end in a consonant, 2 (i) and 9 (gu) in a
// vowel. After Latin letters, or with no word before, both forms are shown.
TEST_F(TextLanguageRules, KoreanParticlesFollowTheSoundBefore) {
    Check(1, {
                 {L"\xbb38[\xc740\xb294]", L"\xbb38\xc740"},                  // 문: a consonant
                 {L"\xc544[\xc740\xb294]", L"\xc544\xb294"},                  // 아: a vowel
                 {L"Bob[\xc740\xb294]", L"Bob\xc740(\xb294)"},                // undecided
                 {L"[\xc740\xb294]", L"\xc740(\xb294)"},                      // no word before
                 {L"\xbb38 [\xc774\xac00]", L"\xbb38 \xc774"},
                 {L"\xc544[\xc774\xac00]", L"\xc544\xac00"},
                 {L"\xbb38[\xc744\xb97c]", L"\xbb38\xc744"},
                 {L"\xc544[\xc744\xb97c]", L"\xc544\xb97c"},
                 {L"\xbb38[\xacfc\xc640]", L"\xbb38\xacfc"},
                 {L"\xc544[\xacfc\xc640]", L"\xc544\xc640"},
                 {L"\xbb38[\xc73c\xb85c\xb85c]", L"\xbb38\xc73c\xb85c"},
                 {L"\xc544[\xc73c\xb85c\xb85c]", L"\xc544\xb85c"},
                 {L"X[\xc73c\xb85c\xb85c]", L"X(\xc73c)\xb85c"},
                 {L"3[\xc774\xac00]", L"3\xc774"},
                 {L"2[\xc774\xac00]", L"2\xac00"},
                 {L"10[\xc740\xb294]", L"10\xc740"},
                 {L"9[\xc740\xb294]", L"9\xb294"},
             });
}

// [le] elides before a plain vowel or y, but not before an accented e. Without a gender mark both
// forms are shown, as in le(la). A [plur] after a number counts as well as [p], so "[le] 2[plur]
// livres" gives les. Before a proper name [un] turns into the definite article. The ending [al]
// replaces letters: cheval loses al and gains aux.
TEST_F(TextLanguageRules, French) {
    Check(2, {
                 {L"[le] [f]\x00e9p\x00e9" L"e", L"la \x00e9p\x00e9" L"e"},  // only plain vowels elide
                 {L"[le] [m]arbre", L"l'arbre"},
                 {L"[le] [f]yole", L"l'yole"},
                 {L"[le] [m]livre", L"le livre"},
                 {L"[le] [f]table", L"la table"},
                 {L"[le] livre", L"le(la) livre"},
                 {L"[le] [p]livres", L"les livres"},
                 {L"[le] 2[plur] livres", L"les 2 livres"},
                 {L"[le] [u]eau", L"eau"},
                 {L"[un] [m]livre", L"un livre"},
                 {L"[un] [f]table", L"une table"},
                 {L"[un] table", L"un(e) table"},
                 {L"[un] [pf]tables", L"des tables"},
                 {L"[un] [proper][f]Marie", L"la Marie"},
                 {L"[un] [u]eau", L"eau"},
                 {L"2[plur] cheval[al]", L"2 chevaux"},
                 {L"1[sing] cheval[al]", L"1 cheval"},
                 {L"2[plur] chat[s]", L"2 chats"},
                 {L"2[plur] jeu[x]", L"2 jeux"},
             });
}

// The tag names the case and the mark after it picks the form, so [dem] gives der for [f], dem for
// [n] and den for [p]. With no mark [der] falls back to the neuter das. The indefinite article has
// no plural: "[ein] 3[plur] Klingen" loses the article and its space. Before a proper name it
// becomes the definite one, der or den.
TEST_F(TextLanguageRules, German) {
    Check(3, {
                 {L"[ein] [f]Klinge", L"eine Klinge"},
                 {L"[ein] 3[plur] Klingen", L"3 Klingen"},
                 {L"[ein] [m]Hund", L"ein Hund"},
                 {L"[ein] [proper][m]Hans", L"der Hans"},
                 {L"[der] [m]Hund", L"der Hund"},
                 {L"[der] [f]Katze", L"die Katze"},
                 {L"[der] [n]Haus", L"das Haus"},
                 {L"[der] Haus", L"das Haus"},
                 {L"[der] [pm]Hunde", L"die Hunde"},
                 {L"[der] [u]Wasser", L"Wasser"},
                 {L"[den] [m]Hund", L"den Hund"},
                 {L"[den] [n]Haus", L"das Haus"},
                 {L"[dem] [f]Katze", L"der Katze"},
                 {L"[dem] [n]Haus", L"dem Haus"},
                 {L"[dem] [p]Katzen", L"den Katzen"},
                 {L"[des] [m]Hundes", L"des Hundes"},
                 {L"[des] [p]Hunde", L"der Hunde"},
                 {L"[einen] [m]Hund", L"einen Hund"},
                 {L"[einen] [n]Haus", L"ein Haus"},
                 {L"[einen] [proper][m]Hans", L"den Hans"},
                 {L"[einem] [f]Katze", L"einer Katze"},
                 {L"[einem] [p]Katzen", L"Katzen"},
                 {L"[eines] [n]Hauses", L"eines Hauses"},
                 {L"[eines] [f]Katze", L"einer Katze"},
                 {L"2[plur] Hund[e]", L"2 Hunde"},
                 {L"1[sing] Hund[e]", L"1 Hund"},
                 {L"2[plur] Katze[n]", L"2 Katzen"},
                 {L"2[plur] Kind[er]", L"2 Kinder"},
                 {L"2[plur] Frau[en]", L"2 Frauen"},
                 {L"2[plur] Auto[s]", L"2 Autos"},
             });
}

// The opening letters choose the article: lo stands before z, x, ps, pn, gn, s with a consonant,
// and i with a vowel, hence lo studente but il sale, and lo iato but l'isola. Endings replace a
// final vowel, so gatto[i] gives gatti and [_] just cuts it; bar ends in a consonant and stays. An
// [il] with no word after it shows nothing.
TEST_F(TextLanguageRules, Italian) {
    Check(4, {
                 {L"[il] [m]zaino", L"lo zaino"},
                 {L"[il] [pm]zaini", L"gli zaini"},
                 {L"[un] [f]ascia", L"un'ascia"},
                 {L"[il] [m]libro", L"il libro"},
                 {L"[il] [f]casa", L"la casa"},
                 {L"[il] [pm]libri", L"i libri"},
                 {L"[il] [pf]case", L"le case"},
                 {L"[il] [m]albero", L"l'albero"},
                 {L"[il] [f]isola", L"l'isola"},
                 {L"[il] [m]iato", L"lo iato"},
                 {L"[il] [m]psicologo", L"lo psicologo"},
                 {L"[il] [m]pneumatico", L"lo pneumatico"},
                 {L"[il] [m]gnomo", L"lo gnomo"},
                 {L"[il] [m]studente", L"lo studente"},
                 {L"[il] [m]sale", L"il sale"},
                 {L"[il] [m]xilofono", L"lo xilofono"},
                 {L"[il] [pm]alberi", L"gli alberi"},
                 {L"[il] [m]\x00c8" L"den", L"l'\x00c8" L"den"},
                 {L"[il] 2[plur] [m]libri", L"i 2 libri"},
                 {L"prendi [il]", L"prendi "},
                 {L"[il] [u]acqua", L"acqua"},
                 {L"[un] [m]libro", L"un libro"},
                 {L"[un] [m]albero", L"un albero"},
                 {L"[un] [m]zaino", L"uno zaino"},
                 {L"[un] [f]casa", L"una casa"},
                 {L"[un] [f]zebra", L"una zebra"},
                 {L"[un] [pm]libri", L"dei libri"},
                 {L"[un] [pm]zaini", L"degli zaini"},
                 {L"[un] [pf]case", L"delle case"},
                 {L"[un] [proper][m]Marco", L"il Marco"},
                 {L"2[plur] gatto[i]", L"2 gatti"},
                 {L"2[plur] casa[e]", L"2 case"},
                 {L"2[plur] uovo[a]", L"2 uova"},
                 {L"2[plur] lago[hi]", L"2 laghi"},
                 {L"2[plur] gatto[_]", L"2 gatt"},
                 {L"2[plur] bar[i]", L"2 bar"},
                 {L"1[sing] gatto[i]", L"1 gatto"},
             });
}

// Number and gender may come from separate marks: in "[el] 3[plur] [m]perros" the two together
// give los. With no mark [un] is masculine singular. Endings are added to the word and replace
// nothing, so flor[es] gives flores.
TEST_F(TextLanguageRules, Spanish) {
    Check(5, {
                 {L"[el] [m]perro", L"el perro"},
                 {L"[el] [f]casa", L"la casa"},
                 {L"[el] [pm]perros", L"los perros"},
                 {L"[el] [pf]casas", L"las casas"},
                 {L"[el] 3[plur] [m]perros", L"los 3 perros"},
                 {L"[el] [u]agua", L"agua"},
                 {L"[un] perro", L"un perro"},
                 {L"[un] [f]casa", L"una casa"},
                 {L"[un] [pm]perros", L"unos perros"},
                 {L"[un] [pf]casas", L"unas casas"},
                 {L"[un] [proper][f]Mar\x00ed" L"a", L"la Mar\x00ed" L"a"},
                 {L"2[plur] perro[s]", L"2 perros"},
                 {L"2[plur] flor[es]", L"2 flores"},
                 {L"1[sing] flor[es]", L"1 flor"},
             });
}
