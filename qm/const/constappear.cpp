// The appearance choices from their chunks:
//   faces and hair styles, rows {u32 (race x 2 + sex) x CHAR_PROFESSIONS +
//   profession, face count, style count, 64 x u32 style values};
//   colours, rows {u32 race x CHAR_PROFESSIONS + profession, hair count,
//   skin count, 32 x u32 hair entries, 32 x u32 skin entries}, an entry's
//   value in its low byte and its flags in the next.
// Faces are numbered through the races, so a sex's and profession's faces of
// all three races must fit the face field together.
#include "qm/const/constappear.h"

#include "base/os/win32/core/ederror.h"
#include "qm/const/constchar.h"
#include "qm/const/constint.h"

namespace {

// Two loaders fill tables that the getters only read. Each loader builds its rows in a scratch
// table, checks them there and copies them over the live table as its last step, so a refused
// chunk leaves the earlier choices in force. Styles are kept by race, sex and profession, colours
// by race and profession alone. Callers ask for a count first, which is 0 for anything outside the
// tables, and then for values below it, where a bad index is an assertion.
const unsigned SEXES = 2;
const unsigned STYLE_ROWS = CONST_APPEARANCE_RACES * SEXES * CHAR_PROFESSIONS;
const unsigned COLOR_ROWS = CONST_APPEARANCE_RACES * CHAR_PROFESSIONS;
// Two counts come first, then arrays of fixed length, so a row is 66 words however few of its
// slots are used.
const unsigned STYLE_WORDS = 2 + CONST_APPEARANCE_HAIR_STYLES_MAX;
const unsigned COLOR_WORDS = 2 + 2 * CONST_APPEARANCE_COLORS_MAX;

struct Styles {
    unsigned faces;
    unsigned styleCount;
    uint8_t styles[CONST_APPEARANCE_HAIR_STYLES_MAX];
};
struct Colors {
    unsigned hairCount, skinCount;
    ConstColorEntry hair[CONST_APPEARANCE_COLORS_MAX];
    ConstColorEntry skin[CONST_APPEARANCE_COLORS_MAX];
};
Styles s_styles[STYLE_ROWS];
Colors s_colors[COLOR_ROWS];

// Each argument is checked on its own because a combined index can hide a bad one: profession 11
// of race 0 would land on profession 0 of the next block.
bool InTables(unsigned race, unsigned profession, unsigned sex) {
    return race < CONST_APPEARANCE_RACES && profession < CHAR_PROFESSIONS && sex < SEXES;
}

const Styles& StylesOf(unsigned race, unsigned profession, unsigned sex) {
    ASSERT(InTables(race, profession, sex));
    // Profession varies fastest, then sex, then race: race 1, sex 1, profession 4 is row (1 x 2 +
    // 1) x 11 + 4 = 37. The loader's sum over the races uses the same formula, so the two must
    // change together.
    return s_styles[(race * SEXES + sex) * CHAR_PROFESSIONS + profession];
}

const Colors& ColorsOf(unsigned race, unsigned profession) {
    // The 0 stands in for the sex, which has no part in a colour row.
    ASSERT(InTables(race, profession, 0));
    return s_colors[race * CHAR_PROFESSIONS + profession];
}

// Colour fields are five bits: an entry's value must fit them.
bool ReadEntries(const uint32_t words[], unsigned count, ConstColorEntry out[]) {
    for (unsigned i = 0; i < count; ++i) {
        // 0x0105 passes as value 5 with flags 1; 0x0020 fails because 32 needs a sixth bit, and
        // 0x10000 fails for a bit above the flag byte. The flag bits themselves are not checked.
        if ((words[i] & 0xff) >= CONST_APPEARANCE_COLORS_MAX || words[i] >> 16)
            return false;
        out[i] = {(uint8_t)words[i], (uint8_t)(words[i] >> 8)};
    }
    return true;
}

}  // namespace

unsigned ConstCharGetAppearanceCount(unsigned property, unsigned race, unsigned profession, unsigned sex) {
    // The sex is tested for the colour properties too, so a sex of 2 gets 0 hair colours although
    // the colour rows ignore it.
    if (!InTables(race, profession, sex))
        return 0;
    switch (property) {
    case CONST_APPEARANCE_FACE: return StylesOf(race, profession, sex).faces;
    case CONST_APPEARANCE_HAIR_STYLE: return StylesOf(race, profession, sex).styleCount;
    case CONST_APPEARANCE_HAIR_COLOR: return ColorsOf(race, profession).hairCount;
    case CONST_APPEARANCE_SKIN_COLOR: return ColorsOf(race, profession).skinCount;
    default: return 0;
    }
}

unsigned ConstCharGetHairStyle(unsigned index, unsigned race, unsigned profession, unsigned sex) {
    const Styles& styles = StylesOf(race, profession, sex);
    ASSERT(index < styles.styleCount);
    return styles.styles[index];
}

unsigned ConstCharGetHairColor(unsigned index, unsigned race, unsigned profession) {
    const Colors& colors = ColorsOf(race, profession);
    ASSERT(index < colors.hairCount);
    return colors.hair[index].value;
}

unsigned ConstCharGetSkinColor(unsigned index, unsigned race, unsigned profession) {
    const Colors& colors = ColorsOf(race, profession);
    ASSERT(index < colors.skinCount);
    return colors.skin[index].value;
}

const ConstColorEntry* ConstColorHairGet(unsigned race, unsigned sex, unsigned profession, unsigned* count) {
    ASSERT(count);
    *count = InTables(race, profession, sex) ? ColorsOf(race, profession).hairCount : 0;
    // A count of 0 covers arguments outside the tables as well, so ColorsOf and its assertion are
    // reached only with valid ones. The pointer leads into the live table, whose entries change
    // with the next load or reset.
    return *count ? ColorsOf(race, profession).hair : nullptr;
}

const ConstColorEntry* ConstColorSkinGet(unsigned race, unsigned sex, unsigned profession, unsigned* count) {
    ASSERT(count);
    *count = InTables(race, profession, sex) ? ColorsOf(race, profession).skinCount : 0;
    return *count ? ColorsOf(race, profession).skin : nullptr;
}

bool IConstAppearanceStylesLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, STYLE_ROWS, STYLE_WORDS, "appearance style"))
        return false;
    static Styles loaded[STYLE_ROWS];
    // The scratch table is static and still holds the previous load's rows; without clearing, a
    // row this chunk lacks would bring its old choices back.
    for (Styles& styles : loaded)
        styles = {};
    uint32_t words[STYLE_WORDS];
    for (unsigned r = 0; r < rows.Count(); ++r) {
        rows.GetWords(r, words);
        Styles& styles = loaded[rows.Index(r)];
        // This must come before the loop below, which trusts the count to index both arrays. A
        // count may equal the maximum, while a style value must stay below it.
        if (words[0] > CONST_APPEARANCE_FACES_MAX || words[1] > CONST_APPEARANCE_HAIR_STYLES_MAX)
            return IConstDamaged("appearance style", "a count past its field");
        styles.faces = words[0];
        styles.styleCount = words[1];
        for (unsigned i = 0; i < styles.styleCount; ++i) {
            if (words[2 + i] >= CONST_APPEARANCE_HAIR_STYLES_MAX)
                return IConstDamaged("appearance style", "a hair style past its field");
            styles.styles[i] = (uint8_t)words[2 + i];
        }
    }
    // The sum needs all rows in place, since the races' rows lie 22 apart: sex 0, profession 1
    // adds rows 1, 23 and 45. Faces of 12, 12 and 8 make 32 and pass; 12, 12 and 9 are refused.
    for (unsigned sex = 0; sex < SEXES; ++sex)
        for (unsigned profession = 0; profession < CHAR_PROFESSIONS; ++profession) {
            unsigned faces = 0;
            for (unsigned race = 0; race < CONST_APPEARANCE_RACES; ++race)
                faces += loaded[(race * SEXES + sex) * CHAR_PROFESSIONS + profession].faces;
            if (faces > CONST_APPEARANCE_FACES_MAX)
                return IConstDamaged("appearance style", "more faces than the field numbers");
        }
    // Nothing can fail from here on, so the live table changes only as a whole.
    for (unsigned i = 0; i < STYLE_ROWS; ++i)
        s_styles[i] = loaded[i];
    return true;
}

bool IConstAppearanceColorsLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, COLOR_ROWS, COLOR_WORDS, "appearance colour"))
        return false;
    static Colors loaded[COLOR_ROWS];
    for (Colors& colors : loaded)
        colors = {};
    uint32_t words[COLOR_WORDS];
    for (unsigned r = 0; r < rows.Count(); ++r) {
        rows.GetWords(r, words);
        Colors& colors = loaded[rows.Index(r)];
        if (words[0] > CONST_APPEARANCE_COLORS_MAX || words[1] > CONST_APPEARANCE_COLORS_MAX)
            return IConstDamaged("appearance colour", "a count past its field");
        colors.hairCount = words[0];
        colors.skinCount = words[1];
        // The skin entries start at word 34 even when a row has only 5 hair colours, because the
        // hair array keeps its full 32 slots.
        if (!ReadEntries(words + 2, colors.hairCount, colors.hair) ||
            !ReadEntries(words + 2 + CONST_APPEARANCE_COLORS_MAX, colors.skinCount, colors.skin))
            return IConstDamaged("appearance colour", "a colour past its field");
    }
    for (unsigned i = 0; i < COLOR_ROWS; ++i)
        s_colors[i] = loaded[i];
    return true;
}

// Afterwards every count is 0, so the enumerating getters return null and the value getters assert
// on any index.
void IConstAppearanceReset() {
    for (Styles& styles : s_styles)
        styles = {};
    for (Colors& colors : s_colors)
        colors = {};
}
