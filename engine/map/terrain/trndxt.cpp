/*
 * Decodes 4 x 4 colour blocks to small integer colours, blends or averages them there, and encodes
 * the result again as DXT1. Channels stay in their packed 5:6:5 ranges throughout, so no widening
 * or narrowing step is needed between decoding and packing. The encoder takes the darkest and
 * brightest texels as endpoints and places the rest between them by luminance. Alpha blocks follow
 * the same low-to-high scheme with eight steps, and both use the compile-time reciprocal tables
 * instead of dividing.
 */
#include "engine/map/terrain/trndxt.h"

#include <cstring>

#include "base/rtl/endian.h"

namespace {

const unsigned TEXELS = 16;
// The largest luminance is 31 + 5 * 63 + 3 * 31 = 439, so any luminance range is a valid index
// into the tables sized by this.
const unsigned LUMINANCE_TERM = 440;  // blue + 5 green + 3 red of a working colour, plus one

// A colour as the blocks hold it: 5-bit blue and red, 6-bit green.
struct Colour {
    unsigned b, g, r;
};

unsigned Luminance(const Colour& c) {
    return c.b + 5 * c.g + 3 * c.r;
}

Colour Unpack(unsigned rgb565) {
    return {rgb565 & 31, (rgb565 >> 5) & 63, rgb565 >> 11};
}

unsigned Pack(const Colour& c) {
    return c.r << 11 | c.g << 5 | c.b;
}

// Reciprocals in 16.16 fixed point: 7 / i for alpha steps and 3 / i for colour steps. The bias is
// about half a step in luminance units, so that the shift rounds. For a range of 30 the multiplier
// is 6553 and the bias 5; a texel 10 above the low end gives (10 + 5) * 6553 >> 16 = 1.
struct Tables {
    uint32_t sevenths[256];                 // 0x70000 / i
    uint32_t multiplier[LUMINANCE_TERM];    // 0x30000 / i
    uint32_t bias[LUMINANCE_TERM];          // 0x8000 / multiplier
};

// The divisions the blocks need, as table look-ups. The luminance multiplier
// is not held to 16 bits: capped at 65535 it would put the brightest texel of
// a range of 1 to 3 one step short, never reaching the bright endpoint.
constexpr Tables MakeTables() {
    Tables t{};
    t.sevenths[0] = 0;
    for (unsigned i = 1; i < 256; ++i)
        t.sevenths[i] = 0x70000 / i;
    t.multiplier[0] = 1;
    t.bias[0] = 0x8000;
    for (unsigned i = 1; i < LUMINANCE_TERM; ++i) {
        t.multiplier[i] = 0x30000 / i;
        t.bias[i] = 0x8000 / t.multiplier[i];
    }
    return t;
}

constexpr Tables s_tables = MakeTables();

// Ramp position 0 (the low end) .. 7 (the high end) to the alpha code of a
// block whose alpha0 is the low end's.
const uint8_t ALPHA_CODES[8] = {0, 2, 3, 4, 5, 6, 7, 1};

// The 16 texels of a colour block in row order. Three-colour blocks (c0 not
// above c1) exist only in DXT1; there, as on the graphics device, index 2 is
// the midpoint and index 3 black.
void DecodeColours(const uint8_t* colourBlock, bool dxt1, Colour texels[TEXELS]) {
    const unsigned c0 = LeGet16(colourBlock);
    const unsigned c1 = LeGet16(colourBlock + 2);
    const uint32_t indices = LeGet32(colourBlock + 4);
    const Colour a = Unpack(c0);
    const Colour b = Unpack(c1);
    Colour palette[4] = {a, b};
    if (!dxt1 || c0 > c1) {
        // The added 1 rounds to the nearest third: endpoints 10 and 12 give 33 / 3 = 11 here,
        // where plain truncation would give 10.
        palette[2] = {(2 * a.b + b.b + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.r + b.r + 1) / 3};
        palette[3] = {(a.b + 2 * b.b + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.r + 2 * b.r + 1) / 3};
    } else {
        palette[2] = {(a.b + b.b) / 2, (a.g + b.g) / 2, (a.r + b.r) / 2};
        palette[3] = {0, 0, 0};
    }
    for (unsigned t = 0; t < TEXELS; ++t)
        texels[t] = palette[(indices >> (2 * t)) & 3];
}

void EncodeColours(const Colour texels[TEXELS], uint8_t block[TRN_DXT1_BYTES]) {
    unsigned luminance[TEXELS];
    unsigned lowKey = ~0u, highKey = 0;
    for (unsigned t = 0; t < TEXELS; ++t) {
        luminance[t] = Luminance(texels[t]);
        // Texels of equal luminance are ordered by their place in column order.
        const unsigned key = luminance[t] * 16 + 4 * (t % 4) + t / 4;
        lowKey = key < lowKey ? key : lowKey;
        highKey = key > highKey ? key : highKey;
    }
    const unsigned low = lowKey / 16;
    const unsigned range = highKey / 16 - low;
    // Turns a key's low four bits, 4 * column + row, back into a texel index. Texel 6 (row 1,
    // column 2) has 9 there: 9 % 4 = 1 and 9 / 4 = 2, so 4 * 1 + 2 = 6.
    const unsigned darkest = Pack(texels[4 * (lowKey % 4) + (lowKey % 16) / 4]);
    const unsigned brightest = Pack(texels[4 * (highKey % 4) + (highKey % 16) / 4]);
    // The larger packed value must come first to select the four-colour mode, and it need not be
    // the brighter: full green packs to 2016, while a red of 10 packs to 20480 yet is darker. If
    // both are equal the range is 0, every texel takes step 0 and index 0, and the black of
    // three-colour mode is never used.
    const bool brightFirst = brightest > darkest;
    // Quantised step 0 (darkest) .. 3 (brightest) to the colour index.
    static const uint8_t BRIGHT_FIRST[4] = {1, 3, 2, 0};
    static const uint8_t DARK_FIRST[4] = {0, 2, 3, 1};
    const uint8_t* indexOf = brightFirst ? BRIGHT_FIRST : DARK_FIRST;
    const uint32_t multiplier = s_tables.multiplier[range];
    const uint32_t bias = s_tables.bias[range];
    uint32_t indices = 0;
    for (unsigned t = 0; t < TEXELS; ++t) {
        uint32_t q = ((luminance[t] - low + bias) * multiplier) >> 16;
        q = q > 3 ? 3 : q;
        indices |= (uint32_t)indexOf[q] << (2 * t);
    }
    LePut16(block, brightFirst ? brightest : darkest);
    LePut16(block + 2, brightFirst ? darkest : brightest);
    LePut32(block + 4, indices);
}

bool AlphaFull(const uint8_t layer[TRN_DXT3_BYTES]) {
    static const uint8_t FULL[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return memcmp(layer, FULL, 8) == 0;
}

bool AlphaEmpty(const uint8_t layer[TRN_DXT3_BYTES]) {
    static const uint8_t EMPTY[8] = {};
    return memcmp(layer, EMPTY, 8) == 0;
}

void CopyColour(const uint8_t layer[TRN_DXT3_BYTES], uint8_t block[TRN_DXT1_BYTES]) {
    memcpy(block, layer + 8, TRN_DXT1_BYTES);
}

}  // namespace

void TrnDxtAlphaBlock(const uint8_t* source, unsigned stride, uint32_t colourWord, uint8_t block[TRN_DXT5_BYTES],
                      uint8_t* reduced) {
    // The source is copied out in full before anything is written, which is what lets reduced
    // overlap it.
    uint8_t values[TEXELS];
    for (unsigned r = 0; r < 4; ++r)
        memcpy(values + 4 * r, source + (size_t)r * stride, 4);
    unsigned low = 255, high = 0;
    for (uint8_t v : values) {
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    // With values 10 .. 24 the step is 0x70000 / 14 = 32768, so 12 lands on ramp position 1 (code
    // 2) and 24 on position 7 (code 1). A flat block has step 0 and gets code 0 throughout, which
    // reads alpha0 even though the endpoints are equal.
    const uint32_t step = s_tables.sevenths[high - low];
    uint64_t codes = 0;
    for (unsigned t = 0; t < TEXELS; ++t) {
        const unsigned k = (step * (values[t] - low) + 0x8000) >> 16;
        codes |= (uint64_t)ALPHA_CODES[k] << (3 * t);
    }
    block[0] = (uint8_t)(255 - low);
    block[1] = (uint8_t)(255 - high);
    for (unsigned i = 0; i < 6; ++i)
        block[2 + i] = (uint8_t)(codes >> (8 * i));
    LePut32(block + 8, colourWord);
    LePut32(block + 12, 0);
    for (unsigned i = 0; i < 2; ++i) {
        for (unsigned j = 0; j < 2; ++j) {
            const uint8_t* v = values + 8 * i + 2 * j;
            reduced[(size_t)i * stride + j] = (uint8_t)((v[0] + v[1] + v[4] + v[5]) >> 2);
        }
    }
}

// The first layer is decoded unconditionally, so the range must hold at least one.
void TrnDxtBlend(const uint8_t (*first)[TRN_DXT3_BYTES], const uint8_t (*end)[TRN_DXT3_BYTES],
                 uint8_t block[TRN_DXT1_BYTES]) {
    Colour working[TEXELS];
    DecodeColours(*first + 8, false, working);
    for (const uint8_t(*layer)[TRN_DXT3_BYTES] = first + 1; layer < end; ++layer) {
        // Blending at alpha 0 would leave each channel unchanged, so skipping the layer only saves
        // work.
        if (AlphaEmpty(*layer))
            continue;
        Colour colours[TEXELS];
        DecodeColours(*layer + 8, false, colours);
        const uint64_t alpha = LeGet64(*layer);
        for (unsigned t = 0; t < TEXELS; ++t) {
            const unsigned a = 17 * ((alpha >> (4 * t)) & 15);
            Colour& w = working[t];
            const Colour& l = colours[t];
            // Multiplying by 258 and shifting stands in for dividing by 255. An opaque 31 gives
            // 255 * 31 * 258 >> 16 = 31, while a factor of 257 would lose a step and give 30.
            w.b = ((a * l.b + (255 - a) * w.b) * 258) >> 16;
            w.g = ((a * l.g + (255 - a) * w.g) * 258) >> 16;
            w.r = ((a * l.r + (255 - a) * w.r) * 258) >> 16;
        }
    }
    EncodeColours(working, block);
}

void TrnDxtComposite(const uint8_t layers[3][TRN_DXT3_BYTES], uint8_t block[TRN_DXT1_BYTES]) {
    const uint8_t(*bottom)[TRN_DXT3_BYTES] = layers;
    const uint8_t(*middle)[TRN_DXT3_BYTES] = layers + 1;
    const uint8_t(*top)[TRN_DXT3_BYTES] = layers + 2;
    if (AlphaFull(*top)) {
        CopyColour(*top, block);
    } else if (!AlphaEmpty(*top)) {
        // An opaque middle hides the bottom, so blending can start there because the first layer's
        // alpha is ignored.
        TrnDxtBlend(AlphaFull(*middle) ? middle : bottom, top + 1, block);
    } else if (AlphaFull(*middle)) {
        CopyColour(*middle, block);
    } else if (!AlphaEmpty(*middle)) {
        TrnDxtBlend(bottom, middle + 1, block);
    } else {
        CopyColour(*bottom, block);
    }
}

// Each source block fills one quadrant of the result, bit 0 of q choosing the column and bit 1 the
// row. The output is written only after all four are decoded, so block may be one of them.
void TrnDxtReduce(const uint8_t* blocks, unsigned stride, uint8_t block[TRN_DXT1_BYTES]) {
    Colour out[TEXELS];
    for (unsigned q = 0; q < 4; ++q) {
        const uint8_t* source = blocks + ((size_t)(q >> 1) * stride + (q & 1)) * TRN_DXT1_BYTES;
        Colour texels[TEXELS];
        DecodeColours(source, true, texels);
        for (unsigned i = 0; i < 2; ++i) {
            for (unsigned j = 0; j < 2; ++j) {
                const Colour* t = texels + 8 * i + 2 * j;
                Colour& o = out[4 * (2 * (q >> 1) + i) + 2 * (q & 1) + j];
                o.b = (t[0].b + t[1].b + t[4].b + t[5].b) / 4;
                o.g = (t[0].g + t[1].g + t[4].g + t[5].g) / 4;
                o.r = (t[0].r + t[1].r + t[4].r + t[5].r) / 4;
            }
        }
    }
    EncodeColours(out, block);
}
