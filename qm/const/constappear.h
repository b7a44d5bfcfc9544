// The appearance choices of new characters: how many faces each race, sex
// and profession offers, its hair styles, and the hair and skin colours of
// each race and profession, with the value each choice stores in the packed
// appearance. Game content from the constant tables' file; none until it
// names them (a race without choices gets the appearance word 0).
#pragma once

#include <cstdint>

const unsigned CONST_APPEARANCE_RACES = 3;
// The most choices a property's field holds.
const unsigned CONST_APPEARANCE_FACES_MAX = 32;
const unsigned CONST_APPEARANCE_HAIR_STYLES_MAX = 64;
const unsigned CONST_APPEARANCE_COLORS_MAX = 32;
// A colour offered for random appearances.
const uint8_t CONST_COLOR_FLAG_RANDOM = 0x1;

// The properties with choices, numbered as the packed appearance's slots
// (the character client holds the numbers to these).
enum : unsigned {
    CONST_APPEARANCE_FACE = 0,
    CONST_APPEARANCE_HAIR_COLOR = 1,
    CONST_APPEARANCE_HAIR_STYLE = 2,
    CONST_APPEARANCE_SKIN_COLOR = 7,
};
// The number of choices of a property: faces, hair colours, hair styles,
// skin colours; 0 for the other properties and for a race, profession or sex
// past the tables.
unsigned ConstCharGetAppearanceCount(unsigned property, unsigned race, unsigned profession, unsigned sex);
// The stored value of a choice below its count (an index past it is an assertion).
unsigned ConstCharGetHairStyle(unsigned index, unsigned race, unsigned profession, unsigned sex);
unsigned ConstCharGetHairColor(unsigned index, unsigned race, unsigned profession);
unsigned ConstCharGetSkinColor(unsigned index, unsigned race, unsigned profession);

// A race's and profession's colours in their order; the sex offers the same.
struct ConstColorEntry {
    uint8_t value;
    uint8_t flags;  // CONST_COLOR_FLAG_*
};
const ConstColorEntry* ConstColorHairGet(unsigned race, unsigned sex, unsigned profession, unsigned* count);
const ConstColorEntry* ConstColorSkinGet(unsigned race, unsigned sex, unsigned profession, unsigned* count);
inline uint8_t ConstColorHairGetFlags(const ConstColorEntry& entry) {
    return entry.flags;
}
inline uint8_t ConstColorSkinGetFlags(const ConstColorEntry& entry) {
    return entry.flags;
}
