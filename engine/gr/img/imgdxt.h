// The block codec of the DXT formats: one 4x4 block of ARGB 8888 pixels to
// one compressed block and back. Blocks are little-endian 32-bit words.
//
// A block is an alpha block (explicit or interpolated, 2 words) followed by a
// colour block (2 words: colour0 | colour1 << 16 in RGB 565, then a 2-bit
// index per pixel, pixel 0 in the low bits). The formats use these pairs of
// (alphaEnc, colorMode): DXT1 (1, 0), DXT2 (2, 1), DXT3 (2, 0), DXT4 (3, 1),
// DXT5 (3, 0), DXTA (3, 3), DXTL (3, 2).
#pragma once

#include <cstdint>

const unsigned DXT_BLOCK_CX = 4;
const unsigned DXT_BLOCK_CY = 4;
const unsigned DXT_BLOCK_PIXELS = DXT_BLOCK_CX * DXT_BLOCK_CY;
const unsigned DXT_BLOCK_MAX_WORDS = 4;

// alphaEnc: the alpha a block carries.
enum {
    IMG_DXT_ALPHA_NONE,      // all pixels opaque
    IMG_DXT_ALPHA_ONE_BIT,   // the colour block's three-colour mode marks transparent pixels
    IMG_DXT_ALPHA_EXPLICIT,  // 4 bits per pixel
    IMG_DXT_ALPHA_INTERP,    // two 8-bit ends and a 3-bit code per pixel
};

// colorMode: how the colour relates to the alpha.
enum {
    IMG_DXT_COLOR_STRAIGHT,
    IMG_DXT_COLOR_PREMULTIPLIED,  // stored multiplied by alpha
    IMG_DXT_COLOR_SCALED,         // alpha holds max(R, G, B), colour stored divided by it
    IMG_DXT_COLOR_NONE,           // no colour block
};

// Encodes 16 pixels in row order into out; *wordCount receives 2 or 4. The
// pixels are scratch: their alphas and colours are rewritten.
void ImgDxtEncodeBlock(uint32_t out[DXT_BLOCK_MAX_WORDS], unsigned* wordCount, uint32_t pixels[DXT_BLOCK_PIXELS],
                       unsigned alphaEnc, unsigned colorMode);
// alphaEnc is 1, 2 or 3.
void ImgDxtDecodeBlock(uint32_t pixels[DXT_BLOCK_PIXELS], const uint32_t block[], unsigned alphaEnc,
                       unsigned colorMode);

// The colour block alone: endpoints[0], endpoints[1] get colour0 and colour1.
// Pixels with alpha below alphaThreshold are transparent.
void ImgDxtEncodeColorBlock(uint32_t endpoints[2], uint32_t* indices, const uint32_t pixels[DXT_BLOCK_PIXELS],
                            unsigned alphaThreshold);

// The alpha blocks alone. The decoders change only the alpha byte.
void ImgDxtEncodeExplicitAlpha(uint32_t block[2], const uint32_t pixels[DXT_BLOCK_PIXELS]);
void ImgDxtDecodeExplicitAlpha(uint32_t pixels[DXT_BLOCK_PIXELS], const uint32_t block[2]);
void ImgDxtEncodeInterpAlpha(uint32_t block[2], const uint32_t pixels[DXT_BLOCK_PIXELS]);
void ImgDxtDecodeInterpAlpha(uint32_t pixels[DXT_BLOCK_PIXELS], const uint32_t block[2]);

// The colour block that best gives one colour in all 16 pixels. A non-zero
// allowThreeColor lets it use the three-colour midpoint (DXT1 targets only).
void ImgDxtEncodeSolidColor(uint32_t block[2], uint32_t color, unsigned allowThreeColor);
// The interpolated alpha block of one alpha 0..255.
void ImgDxtEncodeSolidAlpha(uint32_t block[2], unsigned alpha);
