// Appearance choices: a choice index and the value it stores in the packed
// appearance, the number of choices, and the random appearance a new
// character starts with. Faces are numbered through the races; hair styles,
// and the colours of the later races, are values of the constant tables.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/composite/composite.h"
#include "qm/const/constappear.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crcontexttest.h"

// Converts between a choice's place in its list and the number stored in the packed word, and
// builds random words. Faces are shifted by the face count of the earlier races, while hair styles
// and colours go through table lookups. For race 0 an index is stored as it is.
// CrContextRandomAppearance picks indices and sends them through CrAppearanceIndexToValue, so
// random and chosen appearances are stored alike.
const CrContextServices& ICrServices();

namespace {

// With 10 faces for race 0 and 12 for race 1, race 2 starts at 22 and its face 3 is stored as 25.
// Race 0 gives 0.
unsigned FacesBefore(unsigned race, unsigned sex, unsigned profession) {
    unsigned faces = 0;
    for (unsigned r = 0; r < race; ++r)
        faces += ConstCharGetAppearanceCount(CHAR_APPEARANCE_FACE, r, profession, sex);
    return faces;
}

unsigned IdListCount(unsigned type, unsigned race, unsigned profession) {
    TArray<uint32_t> ids;
    // Only the returned count is used; the ids are dropped with the array.
    return CompositeDataGetIds(type, race, profession, &ids);
}

unsigned FaceType(unsigned sex) {
    return sex ? COMPOSITE_TYPE_FACE_FEMALE : COMPOSITE_TYPE_FACE_MALE;
}

unsigned HairType(unsigned sex) {
    return sex ? COMPOSITE_TYPE_HAIR_FEMALE : COMPOSITE_TYPE_HAIR_MALE;
}

const ConstColorEntry* Colors(unsigned property, unsigned race, unsigned sex, unsigned profession, unsigned* count) {
    return property == CHAR_APPEARANCE_HAIR_COLOR ? ConstColorHairGet(race, sex, profession, count)
                                                  : ConstColorSkinGet(race, sex, profession, count);
}

// The stored value of a colour choice of the race.
unsigned ColorValue(unsigned property, unsigned index, unsigned race, unsigned profession) {
    return property == CHAR_APPEARANCE_HAIR_COLOR ? ConstCharGetHairColor(index, race, profession)
                                                  : ConstCharGetSkinColor(index, race, profession);
}

// Must test the same flag over the same list as EligibleIndex, because the count bounds the pick
// given there.
unsigned EligibleCount(unsigned property, unsigned race, unsigned sex, unsigned profession) {
    unsigned count = 0, eligible = 0;
    const ConstColorEntry* entries = Colors(property, race, sex, profession, &count);
    for (unsigned i = 0; i < count; ++i)
        eligible += (entries[i].flags & CONST_COLOR_FLAG_RANDOM) != 0;
    return eligible;
}

// The pick-th colour offered for random appearances, as its index in the full list.
unsigned EligibleIndex(unsigned property, unsigned race, unsigned sex, unsigned profession, unsigned pick) {
    unsigned count = 0;
    const ConstColorEntry* entries = Colors(property, race, sex, profession, &count);
    // The pick counts down on flagged entries only, as the decrement is skipped for the others.
    // With entries 1, 3 and 4 flagged, pick 1 returns 3.
    for (unsigned i = 0; i < count; ++i)
        if ((entries[i].flags & CONST_COLOR_FLAG_RANDOM) && !pick--)
            return i;
    ASSERT(!"pick < eligible");
    return 0;
}

uint32_t Field(unsigned property, uint32_t value) {
    return CharCliAppearanceEncode(property, (int)value);
}

}  // namespace

uint32_t CrAppearanceIndexToValue(unsigned property, unsigned index, unsigned race, unsigned sex,
                                  unsigned profession) {
    switch (property) {
    case CHAR_APPEARANCE_FACE: return index + FacesBefore(race, sex, profession);
    case CHAR_APPEARANCE_HAIR_STYLE: return race ? ConstCharGetHairStyle(index, race, profession, sex) : index;
    case CHAR_APPEARANCE_HAIR_COLOR:
    case CHAR_APPEARANCE_SKIN_COLOR: return race ? ColorValue(property, index, race, profession) : index;
    default: return index;
    }
}

uint32_t CrAppearanceValueToIndex(unsigned property, uint32_t value, unsigned race, unsigned sex,
                                  unsigned profession) {
    switch (property) {
    case CHAR_APPEARANCE_FACE: {
        const unsigned before = FacesBefore(race, sex, profession);
        // A value below the race's first face is returned as it is, since the unsigned subtraction
        // would wrap to a huge index.
        return race && value >= before ? value - before : value;
    }
    case CHAR_APPEARANCE_HAIR_STYLE: {
        const unsigned count = ConstCharGetAppearanceCount(property, race, profession, sex);
        for (unsigned i = 0; i < count; ++i)
            if (ConstCharGetHairStyle(i, race, profession, sex) == value)
                return i;
        // A value missing from the table comes back unchanged, so the result is not sure to be a
        // valid index. The colours below do the same.
        return value;
    }
    case CHAR_APPEARANCE_HAIR_COLOR:
    case CHAR_APPEARANCE_SKIN_COLOR: {
        if (!race)
            return value;
        const unsigned count = ConstCharGetAppearanceCount(property, race, profession, sex);
        for (unsigned i = 0; i < count; ++i)
            if (ColorValue(property, i, race, profession) == value)
                return i;
        return value;
    }
    default: return value;
    }
}

unsigned CrAppearanceGetCount(unsigned race, unsigned sex, unsigned profession, unsigned property) {
    unsigned count = 0;
    switch (property) {
    case CHAR_APPEARANCE_FACE: return IdListCount(FaceType(sex), race, profession);
    case CHAR_APPEARANCE_HAIR_STYLE: return IdListCount(HairType(sex), race, profession);
    case CHAR_APPEARANCE_HAIR_COLOR:
    // Called for the count it fills in. This is the full list, not just the colours offered for
    // random picks.
    case CHAR_APPEARANCE_SKIN_COLOR: Colors(property, race, sex, profession, &count); return count;
    // Properties without a list, the body scale among them, report 0 choices.
    default: return 0;
    }
}

uint32_t CrContextRandomAppearance(unsigned race, unsigned profession, unsigned sex) {
    const unsigned faces = IdListCount(FaceType(sex), race, profession);
    const unsigned styles = IdListCount(HairType(sex), race, profession);
    const unsigned hairs = EligibleCount(CHAR_APPEARANCE_HAIR_COLOR, race, sex, profession);
    const unsigned skins = EligibleCount(CHAR_APPEARANCE_SKIN_COLOR, race, sex, profession);
    // Each count is a divisor below, so an empty list must end here. The 0 replaces the whole
    // word, including race, profession and sex.
    if (!faces || !styles || !hairs || !skins)
        return 0;
    const CrContextServices& s = ICrServices();
    // Each draw has its own statement, so the order is fixed and the same random sequence gives
    // the same appearance.
    const unsigned face = s.random() % faces;
    const unsigned style = s.random() % styles;
    const unsigned hair = EligibleIndex(CHAR_APPEARANCE_HAIR_COLOR, race, sex, profession, s.random() % hairs);
    const unsigned skin = EligibleIndex(CHAR_APPEARANCE_SKIN_COLOR, race, sex, profession, s.random() % skins);
    // The low four bits give 0 to 15, so the scale runs from -8 to 7.
    const int bodyScale = (int)(s.random() & 0xf) - 8;
    auto value = [&](unsigned property, unsigned index) {
        return Field(property, CrAppearanceIndexToValue(property, index, race, sex, profession));
    };
    // The fields are joined by OR, which works because each one fills its own bits. The body scale
    // skips the index translation, being already the signed value to store.
    return CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, bodyScale) | value(CHAR_APPEARANCE_SKIN_COLOR, skin) |
           value(CHAR_APPEARANCE_HAIR_COLOR, hair) | value(CHAR_APPEARANCE_HAIR_STYLE, style) |
           value(CHAR_APPEARANCE_FACE, face) | Field(CHAR_APPEARANCE_RACE, race) |
           Field(CHAR_APPEARANCE_PROFESSION, profession) | Field(CHAR_APPEARANCE_SEX, sex);
}
