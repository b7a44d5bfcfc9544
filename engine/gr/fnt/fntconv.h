// Converters: coverage bands into pixels through a colour ramp, one text
// effect each (widening, inverse, halos, shadows).
#pragma once

#include <cstdint>

#include "base/rtl/hash.h"
#include "engine/gr/img/imgcalc.h"

// Effect bits of the text flags; 0x2 (mnemonic) never selects a converter.
const unsigned FONT_EFFECT_BOLD = 0x1;
const unsigned FONT_EFFECT_INVERSE = 0x4;
const unsigned FONT_EFFECT_HALO3 = 0x8;
const unsigned FONT_EFFECT_SHADOW_DOWN = 0x10;
const unsigned FONT_EFFECT_SHADOW_UP = 0x20;
const unsigned FONT_EFFECT_HALO5 = 0x40;
const unsigned FONT_EFFECT_MASK = 0x7D;

struct FontConverterKey {
    uint32_t m_bytesPerPixel;
    uint32_t m_effects;
    unsigned GetHash() const { return (m_effects << 2) ^ m_bytesPerPixel; }
    bool operator==(const FontConverterKey& other) const {
        return m_bytesPerPixel == other.m_bytesPerPixel && m_effects == other.m_effects;
    }
};

class IFontConverter;

// A converter's entry in the registry.
struct FontConverterNode : FontConverterKey {
    THashLink m_link;
    const IFontConverter* m_converter;
};

// A converter registers itself when constructed (as a static object).
class IFontConverter {
public:
    IFontConverter(unsigned bytesPerPixel, unsigned effects);
    IFontConverter(const IFontConverter&) = delete;
    IFontConverter& operator=(const IFontConverter&) = delete;

    // The band is one packed image of dims.x columns; dest advances destPitch pixels a row.
    virtual void Convert(void* dest, unsigned destPitch, const uint8_t* band, Coord2u dims,
                         const uint32_t* ramp) const = 0;

private:
    FontConverterNode m_node;

protected:
    ~IFontConverter() = default;
};

const IFontConverter* FontConverterFind(unsigned bytesPerPixel, unsigned effects);

// Converts the band's levels into the destination's levels at (x, y).
void FontConvert(void* const destLevels[], Coord2u pos, unsigned destWidth, const uint8_t* const bandLevels[],
                 Coord2u bandDims, unsigned levelCount, unsigned textFlags, const uint32_t* ramp,
                 unsigned bytesPerPixel);
