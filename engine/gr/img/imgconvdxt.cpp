// Blit routines with a block-compressed side: decoding, encoding, writes of
// only the alpha or only the colour of blocks, conversions between block
// formats and blends into blocks.
#include "base/rtl/mem.h"
#include "engine/gr/img/imgbltnode.h"
#include "engine/gr/img/imgconvpix.h"
#include "engine/gr/img/imgdxt.h"

// Counterpart of IMG_REG_NEEDS_UNIT(imgconvdxt) in imgconv.cpp. The routines below have internal
// linkage and register themselves from constructors, so no other unit names them, and a linker
// taking this one from a static library would have no reason to keep it.
IMG_REG_UNIT(imgconvdxt);

namespace {

using namespace imgconv;

// In a 16-byte block the alpha block comes first and the colour block starts at this offset; DXT1
// has only the colour block and DXTA only the alpha block.
const unsigned HALF_BLOCK = 8;  // an alpha block, or a colour block

struct BlockFmt {
    unsigned alphaEnc, colorMode, bytes;
};

// DXTN is coded as DXT5; Decode and Encode move its red out of and into the alpha block. An
// unknown format asserts and yields a block size of 0.
BlockFmt GetBlockFmt(EGrFormat f) {
    switch (f) {
        case GR_FORMAT_DXT1: return {IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT, 8};
        case GR_FORMAT_DXT2: return {IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED, 16};
        case GR_FORMAT_DXT3: return {IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT, 16};
        case GR_FORMAT_DXT4: return {IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED, 16};
        case GR_FORMAT_DXT5:
        case GR_FORMAT_DXTN: return {IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT, 16};
        case GR_FORMAT_DXTA: return {IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, 8};
        case GR_FORMAT_DXTL: return {IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_SCALED, 16};
        default: ASSERT_SWITCH_UNREACHED(f); return {0, 0, 0};
    }
}

// Blocks are read and written through aligned local words.
struct Block {
    // Callers' block pointers may have any alignment, hence memcpy. An 8-byte block fills only the
    // first two words and leaves the rest unset.
    uint32_t w[DXT_BLOCK_MAX_WORDS];
    Block() = default;
    Block(const uint8_t* p, unsigned bytes) { memcpy(w, p, bytes); }
};

// colorMode is separate from the format so that BlendBlock can read a premultiplied block as
// stored. DXTA ignores it, having no colour: its pixels start white and get their alpha from the
// block.
void Decode(uint32_t px[DXT_BLOCK_PIXELS], EGrFormat f, const uint8_t* p, unsigned colorMode) {
    BlockFmt fmt = GetBlockFmt(f);
    Block b(p, fmt.bytes);
    if (f == GR_FORMAT_DXTA) {
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
            px[i] = 0xFFFFFFFF;
        ImgDxtDecodeInterpAlpha(px, b.w);
        return;
    }
    ImgDxtDecodeBlock(px, b.w, fmt.alphaEnc, colorMode);
    // A decoded 0x80FF4020 becomes 0xFF804020: alpha moves to red, green and blue stay, and the
    // pixel is opaque.
    if (f == GR_FORMAT_DXTN) {
        // Red lives in the interpolated block; the colour block's red is void.
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
            px[i] = 0xFF000000 | ChA(px[i]) << 16 | (px[i] & 0xFFFF);
    }
}
void Decode(uint32_t px[DXT_BLOCK_PIXELS], EGrFormat f, const uint8_t* p) {
    Decode(px, f, p, GetBlockFmt(f).colorMode);
}

// Returns the number of words written.
unsigned Encode(uint8_t* p, EGrFormat f, uint32_t px[DXT_BLOCK_PIXELS], unsigned maxWords = DXT_BLOCK_MAX_WORDS) {
    BlockFmt fmt = GetBlockFmt(f);
    // The reverse of Decode, done in place, so the caller's px is changed: 0xFF804020 becomes
    // 0x80804020. Red goes into the alpha block, the colour block gets a constant red, and the
    // incoming alpha is lost.
    if (f == GR_FORMAT_DXTN) {
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
            px[i] = ChR(px[i]) << 24 | 0x800000 | (px[i] & 0xFFFF);
    }
    Block b;
    unsigned count;
    ImgDxtEncodeBlock(b.w, &count, px, fmt.alphaEnc, fmt.colorMode);
    // maxWords limits only what is copied; the return value is the encoder's full count. With
    // maxWords 2 a 16-byte block has its alpha half written and 4 returned, as TEncode asserts.
    unsigned words = count < maxWords ? count : maxWords;
    memcpy(p, b.w, words * 4);
    return count;
}

void EncodeDxt1(uint8_t* p, uint32_t px[DXT_BLOCK_PIXELS], unsigned alphaEnc, unsigned colorMode) {
    Block b;
    unsigned resultCount;
    ImgDxtEncodeBlock(b.w, &resultCount, px, alphaEnc, colorMode);
    ASSERT(resultCount == 2);
    memcpy(p, b.w, HALF_BLOCK);
}

// Source blocks judged whole, for the blends' fast paths.
enum EBlockAlpha { ALPHA_MIXED, ALPHA_OPAQUE, ALPHA_CLEAR };

uint64_t Rd64(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}
unsigned Rd16At(const uint8_t* p) { return p[0] | (unsigned)p[1] << 8; }

// Sixteen 3-bit codes fill 48 bits; 0x249 is four codes of 1 (001 001 001 001), repeated four
// times.
const uint64_t CODES_ALL_1 = 0x249249249249ull;
const uint64_t CODES_ALL_7 = 0xFFFFFFFFFFFFull;

// Two endpoint bytes are followed by 16 three-bit codes; the shift drops the endpoints, which
// relies on little-endian order. Code 0 means a0, code 1 means a1, and when a0 <= a1 code 7 means
// 255. Only these spellings are recognised: a1 = 255 with every code 1 is opaque too, yet returns
// ALPHA_MIXED and takes the general path.
EBlockAlpha InterpAlpha(const uint8_t* p) {
    unsigned a0 = p[0], a1 = p[1];
    uint64_t codes = Rd64(p) >> 16;
    if ((a0 == 255 && !codes) || (a1 >= a0 && codes == CODES_ALL_7))
        return ALPHA_OPAQUE;
    if ((!a1 && codes == CODES_ALL_1) || (!a0 && !codes))
        return ALPHA_CLEAR;
    return ALPHA_MIXED;
}
EBlockAlpha ExplicitAlpha(const uint8_t* p) {
    uint64_t v = Rd64(p);
    return v == ~0ull ? ALPHA_OPAQUE : !v ? ALPHA_CLEAR : ALPHA_MIXED;
}
// The order of the two endpoints selects the mode: colour0 above colour1 gives four opaque
// colours; anything else, equality included, gives three colours with index 3 transparent.
bool FourColor(const uint8_t* colorBlock) { return Rd16At(colorBlock) > Rd16At(colorBlock + 2); }
// A pixel of a three-colour block with index 3.
bool Dxt1Transparent(const uint8_t* colorBlock, unsigned i) {
    // Indices take two bits each, one byte per row, lowest bits leftmost: pixel 6 is in byte 4 +
    // 1, bits 4 and 5.
    return !FourColor(colorBlock) && ((colorBlock[4 + i / 4] >> (2 * (i & 3))) & 3) == 3;
}
bool Dxt1Clear(const uint8_t* b) { return !FourColor(b) && b[4] == 0xFF && b[5] == 0xFF && b[6] == 0xFF && b[7] == 0xFF; }

// Walks the rectangle block by block. A side's step is its block bytes (or
// four pixels) across, and its pitch (or four pixel rows) down.
struct Side {
    unsigned stepX, stepY;
};
Side BlockSide(EGrFormat f, unsigned pitch) { return {GetBlockFmt(f).bytes, pitch}; }
Side PixelSide(EGrFormat f, unsigned pitch) { return {DXT_BLOCK_CX * PixelBytes(f), DXT_BLOCK_CY * pitch}; }

// cx and cy count the pixels of the block that lie in the rectangle: a width of 10 gives cx 4, 4,
// 2, and neither is ever 0. The rectangle must start on a block corner, as blocks are not split.
template <class FN>
void ForEachBlock(void* dest, Side d, const void* source, Side s, const Coord2u& size, FN fn) {
    uint8_t* dRow = (uint8_t*)dest;
    const uint8_t* sRow = (const uint8_t*)source;
    for (unsigned y = 0; y < size.y; y += DXT_BLOCK_CY, dRow += d.stepY, sRow += s.stepY) {
        uint8_t* dp = dRow;
        const uint8_t* sp = sRow;
        unsigned cy = size.y - y < DXT_BLOCK_CY ? size.y - y : DXT_BLOCK_CY;
        for (unsigned x = 0; x < size.x; x += DXT_BLOCK_CX, dp += d.stepX, sp += s.stepX)
            fn(dp, sp, size.x - x < DXT_BLOCK_CX ? size.x - x : DXT_BLOCK_CX, cy);
    }
}

// Gathers 16 pixels from a pixel rectangle; combine(i, pixel) makes each one,
// and pixels outside the rectangle repeat the last one made.
template <EGrFormat SF, class COMBINE>
void Gather(uint32_t px[DXT_BLOCK_PIXELS], const uint8_t* p, unsigned pitch, unsigned cx, unsigned cy,
            COMBINE combine) {
    // For cx 2 and cy 2 the rows become a b b b, c d d d, d d d d, d d d d, so the encoder sees no
    // unset pixels and no colours from beyond the rectangle. The initial 0 isn't used, because
    // pixel 0 lies inside whenever cx and cy are non-zero.
    uint32_t last = 0;
    for (unsigned y = 0; y < DXT_BLOCK_CY; ++y) {
        for (unsigned x = 0; x < DXT_BLOCK_CX; ++x) {
            unsigned i = y * DXT_BLOCK_CX + x;
            if (x < cx && y < cy)
                last = combine(i, Load<SF>(p + y * pitch + x * PixelBytes(SF), nullptr));
            px[i] = last;
        }
    }
}

class CBlockCopy : public CImgBltNode {
public:
    CBlockCopy(EGrFormat f, unsigned flags = 0) : CImgBltNode(f, f, flags) {}
    void Blt(void* dest, const unsigned*, const uint8_t*, unsigned destPitch, const void* source, const unsigned*,
             unsigned sourcePitch, const Coord2u* size) const override {
        // Sizes round up to whole blocks: 10 pixels of DXT1 are 3 blocks, 24 bytes. A partial edge
        // block is thus copied whole, including its pixels outside the rectangle. The pitch counts
        // bytes per row of blocks.
        unsigned rowBytes = (size->x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX * GetBlockFmt((EGrFormat)m_field[0]).bytes;
        unsigned rows = (size->y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY;
        if (destPitch == rowBytes && sourcePitch == rowBytes) {
            MemCopy(dest, source, (size_t)rowBytes * rows);
            return;
        }
        uint8_t* d = (uint8_t*)dest;
        const uint8_t* s = (const uint8_t*)source;
        for (unsigned y = 0; y < rows; ++y, d += destPitch, s += sourcePitch)
            MemCopy(d, s, rowBytes);
    }
};

// Blocks to pixels; pixels of a partial block outside the rectangle stay.
template <EGrFormat DF>
class TDecode : public CImgBltNode {
public:
    TDecode(EGrFormat source) : CImgBltNode(DF, source, 0) {}
    void Blt(void* dest, const unsigned*, const uint8_t*, unsigned destPitch, const void* source, const unsigned*,
             unsigned sourcePitch, const Coord2u* size) const override {
        EGrFormat sf = (EGrFormat)m_field[1];
        ForEachBlock(dest, PixelSide(DF, destPitch), source, BlockSide(sf, sourcePitch), *size,
                     [&](uint8_t* d, const uint8_t* s, unsigned cx, unsigned cy) {
                         uint32_t px[DXT_BLOCK_PIXELS];
                         Decode(px, sf, s);
                         for (unsigned y = 0; y < cy; ++y) {
                             // destPitch steps one pixel row inside the block. Store gets no
                             // inverse palette, so DF must not be a palette format.
                             for (unsigned x = 0; x < cx; ++x)
                                 Store<DF>(d + y * destPitch + x * PixelBytes(DF), px[y * DXT_BLOCK_CX + x], nullptr);
                         }
                     });
    }
};

// Pixels to blocks, whole or only their alpha or colour.
template <EGrFormat SF>
class TEncode : public CImgBltNode {
public:
    TEncode(EGrFormat dest, unsigned flags = 0) : CImgBltNode(dest, SF, flags) {}
    void Blt(void* dest, const unsigned*, const uint8_t*, unsigned destPitch, const void* source, const unsigned*,
             unsigned sourcePitch, const Coord2u* size) const override {
        EGrFormat df = (EGrFormat)m_field[0];
        unsigned flags = m_field[2];
        ForEachBlock(dest, BlockSide(df, destPitch), source, PixelSide(SF, sourcePitch), *size,
                     [&](uint8_t* d, const uint8_t* s, unsigned cx, unsigned cy) {
                         uint32_t px[DXT_BLOCK_PIXELS];
                         // DXT1 has no separate alpha block, so keeping alpha or colour means
                         // merging pixel by pixel. When RGB is kept, old 0xFF112233 and new
                         // 0x00AABBCC give 0x00112233; otherwise the old top byte is kept.
                         if (df == GR_FORMAT_DXT1 && flags) {
                             // Keep one side of the block: decode, combine, re-encode.
                             uint32_t old[DXT_BLOCK_PIXELS];
                             Decode(old, df, d);
                             uint32_t keep = flags & GR_BLT_PRESERVE_DEST_RGB ? 0xFFFFFF : 0xFF000000;
                             Gather<SF>(px, s, sourcePitch, cx, cy,
                                        [&](unsigned i, uint32_t c) { return (old[i] & keep) | (c & ~keep); });
                             EncodeDxt1(d, px, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
                             return;
                         }
                         Gather<SF>(px, s, sourcePitch, cx, cy, [](unsigned, uint32_t c) { return c; });
                         // Only DXT3 and DXT5 are registered with this flag and reach here. The
                         // whole block is encoded, but just its first 2 words are copied.
                         if (flags & GR_BLT_PRESERVE_DEST_RGB) {
                             // Only the alpha block; the colour block stays.
                             unsigned resultCount = Encode(d, df, px, 2);
                             ASSERT(resultCount == 4);
                             return;
                         }
                         Encode(d, df, px);
                     });
    }
};

// Block to block, one routine per key.
using BlockFn = void (*)(uint8_t* d, const uint8_t* s);

class CBlockConvert : public CImgBltNode {
public:
    CBlockConvert(EGrFormat dest, EGrFormat source, unsigned flags, BlockFn fn)
        : CImgBltNode(dest, source, flags), m_fn(fn) {}
    // m_fn gets whole blocks, partial edge ones included, so it can also change pixels outside the
    // rectangle. Block sizes come from the key, and the function must fit them.
    void Blt(void* dest, const unsigned*, const uint8_t*, unsigned destPitch, const void* source, const unsigned*,
             unsigned sourcePitch, const Coord2u* size) const override {
        ForEachBlock(dest, BlockSide((EGrFormat)m_field[0], destPitch), source,
                     BlockSide((EGrFormat)m_field[1], sourcePitch), *size,
                     [&](uint8_t* d, const uint8_t* s, unsigned, unsigned) { m_fn(d, s); });
    }

private:
    BlockFn m_fn;
};

void Wr32At(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

// Explicit alpha block from 16 alphas, each reduced to 4 bits.
void WriteExplicit(uint8_t* d, const uint32_t px[DXT_BLOCK_PIXELS]) {
    // The first pixel of a pair goes into the low nibble. Alpha 8 gives (120 + 128) / 255 = 0,
    // alpha 9 gives 263 / 255 = 1, and 255 gives 15.
    for (unsigned i = 0; i < HALF_BLOCK; ++i) {
        unsigned lo = (ChA(px[2 * i]) * 15 + 128) / 255, hi = (ChA(px[2 * i + 1]) * 15 + 128) / 255;
        d[i] = (uint8_t)(hi << 4 | lo);
    }
}

// Fits DXT3 onto DXT3 and DXT5 or DXTA onto DXT5, where both sides code alpha alike. The
// destination's colour block isn't touched.
void CopyAlphaBlock(uint8_t* d, const uint8_t* s) { memcpy(d, s, HALF_BLOCK); }

void Dxt3FromDxta(uint8_t* d, const uint8_t* s) {
    uint32_t px[DXT_BLOCK_PIXELS];
    Decode(px, GR_FORMAT_DXTA, s);
    WriteExplicit(d, px);
}

void Dxt1FromDxt1KeepColor(uint8_t* d, const uint8_t* s) {
    auto clear = [](const uint8_t* b) { return Rd16At(b) < Rd16At(b + 2) && Dxt1Clear(b); };
    // Two clear blocks or two four-colour blocks already agree on every pixel's transparency, so d
    // stays bit for bit.
    if ((clear(s) && clear(d)) || (FourColor(s) && FourColor(d)))
        return;
    unsigned c0 = Rd16At(d), c1 = Rd16At(d + 2);
    // Putting the smaller endpoint first selects the three-colour mode, the one in which index 3
    // is transparent; equal endpoints select it too.
    unsigned lo = c0 < c1 ? c0 : c1, hi = c0 < c1 ? c1 : c0;
    uint32_t indices = 0;
    for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
        if (Dxt1Transparent(s, i))
            indices |= 3u << (2 * i);
    }
    Wr32At(d, lo | hi << 16);
    Wr32At(d + 4, indices);
}

void Dxt3FromDxt1(uint8_t* d, const uint8_t* s) {
    for (unsigned i = 0; i < HALF_BLOCK; ++i) {
        // With pixel 0 transparent and pixel 1 not, the first byte is 0xF0.
        unsigned lo = Dxt1Transparent(s, 2 * i) ? 0 : 15, hi = Dxt1Transparent(s, 2 * i + 1) ? 0 : 15;
        d[i] = (uint8_t)(hi << 4 | lo);
    }
    memcpy(d + HALF_BLOCK, s, HALF_BLOCK);
}

void Dxt5FromDxt1(uint8_t* d, const uint8_t* s) {
    if (FourColor(s)) {
        // All bits set reads as a0 = a1 = 255 with every code 7, which is opaque.
        memset(d, 0xFF, HALF_BLOCK);
    } else {
        uint32_t px[DXT_BLOCK_PIXELS];
        for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i)
            px[i] = Dxt1Transparent(s, i) ? 0 : 0xFF000000;
        Block b;
        ImgDxtEncodeInterpAlpha(b.w, px);
        memcpy(d, b.w, HALF_BLOCK);
    }
    memcpy(d + HALF_BLOCK, s, HALF_BLOCK);
}

void Dxt5FromDxta(uint8_t* d, const uint8_t* s) {
    memcpy(d, s, HALF_BLOCK);
    Wr32At(d + HALF_BLOCK, 0xFFFEFFFF);  // white: colour0 0xFFFF, colour1 0xFFFE, indices 0
    Wr32At(d + HALF_BLOCK + 4, 0);
}

void Dxt3FromDxt5(uint8_t* d, const uint8_t* s) {
    uint32_t px[DXT_BLOCK_PIXELS];
    // Decoding as DXTA reads only the first 8 bytes of the DXT5 block, its alpha; the colour block
    // is then copied unchanged.
    Decode(px, GR_FORMAT_DXTA, s);
    WriteExplicit(d, px);
    memcpy(d + HALF_BLOCK, s + HALF_BLOCK, HALF_BLOCK);
}

void Dxt1FromDxt3(uint8_t* d, const uint8_t* s) {
    switch (ExplicitAlpha(s)) {
        case ALPHA_OPAQUE: memcpy(d, s + HALF_BLOCK, HALF_BLOCK); return;
        case ALPHA_CLEAR: {
            unsigned c0 = Rd16At(s + HALF_BLOCK);
            // Equal endpoints select the three-colour mode and all indices 3 make each pixel
            // transparent, so Dxt1Clear holds for the result.
            Wr32At(d, c0 | c0 << 16);
            Wr32At(d + 4, 0xFFFFFFFF);
            return;
        }
        default: {
            uint32_t px[DXT_BLOCK_PIXELS];
            Decode(px, GR_FORMAT_DXT3, s);
            EncodeDxt1(d, px, IMG_DXT_ALPHA_ONE_BIT, IMG_DXT_COLOR_STRAIGHT);
        }
    }
}

void Dxt1FromDxtl(uint8_t* d, const uint8_t* s) {
    switch (InterpAlpha(s)) {
        case ALPHA_OPAQUE: memcpy(d, s + HALF_BLOCK, HALF_BLOCK); return;
        case ALPHA_CLEAR:
            // colour0 must exceed colour1: that keeps the four-colour mode, so index 1 is opaque
            // black.
            Wr32At(d, 1);  // black: colour0 1, colour1 0, indices 1
            Wr32At(d + 4, 0x55555555);
            return;
        default: {
            // The palette colour with the value as alpha; premultiplying scales it.
            uint32_t px[DXT_BLOCK_PIXELS];
            // Read as DXT5, not DXTL, so the value stays in alpha and isn't applied twice. The
            // encoder is asked for no alpha because the value is a brightness, not a transparency.
            Decode(px, GR_FORMAT_DXT5, s);
            EncodeDxt1(d, px, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_PREMULTIPLIED);
        }
    }
}

// Blends into blocks.
class CBlendBlock : public CImgBltNode {
public:
    // GR_BLT_BLEND is added here, so the entries of s_blend list only the preserve flags.
    CBlendBlock(EGrFormat dest, EGrFormat source, unsigned flags) : CImgBltNode(dest, source, GR_BLT_BLEND | flags) {}
    void Blt(void* dest, const unsigned*, const uint8_t*, unsigned destPitch, const void* source, const unsigned*,
             unsigned sourcePitch, const Coord2u* size) const override {
        EGrFormat df = (EGrFormat)m_field[0], sf = (EGrFormat)m_field[1];
        bool pixels = !(ImgFmtClassify(sf) & IMG_FMT_COMPRESSED);
        Side s = pixels ? PixelSide(sf, sourcePitch) : BlockSide(sf, sourcePitch);
        ForEachBlock(dest, BlockSide(df, destPitch), source, s, *size,
                     [&](uint8_t* d, const uint8_t* sp, unsigned cx, unsigned cy) {
                         if (!pixels && FastPath(d, sp, cx == DXT_BLOCK_CX && cy == DXT_BLOCK_CY))
                             return;
                         BlendBlock(d, sp, sourcePitch, cx, cy, pixels);
                     });
    }

private:
    // True when the source block alone settles the destination block.
    bool FastPath(uint8_t* d, const uint8_t* s, bool whole) const {
        EGrFormat df = (EGrFormat)m_field[0], sf = (EGrFormat)m_field[1];
        unsigned flags = m_field[2];
        EBlockAlpha alpha;
        if (sf == GR_FORMAT_DXT1) {
            alpha = FourColor(s) ? ALPHA_OPAQUE : Dxt1Clear(s) ? ALPHA_CLEAR : ALPHA_MIXED;
            // An opaque copy would replace the alpha that must stay. The change also keeps this
            // pair away from the colour-half copy below, which would write past the end of an
            // 8-byte block.
            if (alpha == ALPHA_OPAQUE && (flags & GR_BLT_PRESERVE_DEST_ALPHA))
                alpha = ALPHA_MIXED;
        } else {
            alpha = GetBlockFmt(sf).alphaEnc == IMG_DXT_ALPHA_EXPLICIT ? ExplicitAlpha(s) : InterpAlpha(s);
            // DXT5 colours don't depend on endpoint order, but copied into DXT1 a block with
            // colour0 <= colour1 would turn index 3 transparent, so it is re-encoded.
            if (df == GR_FORMAT_DXT1 && sf == GR_FORMAT_DXT5 && alpha == ALPHA_OPAQUE && !FourColor(s + HALF_BLOCK))
                alpha = ALPHA_MIXED;
        }
        // A clear source leaves the destination as it is, so partial blocks can stop here too,
        // before whole is checked.
        if (alpha == ALPHA_CLEAR)
            return true;
        // A partial block is left to the per-pixel path, which spares the
        // destination pixels outside the rectangle.
        if (alpha != ALPHA_OPAQUE || !whole)
            return false;
        // A DXT1 destination takes just the colour half of a 16-byte source; in the other pairs
        // both blocks have the same layout. An opaque DXT2 block can go into DXT3 as it is, since
        // multiplying by full alpha changes nothing.
        unsigned bytes = GetBlockFmt(df).bytes;
        if (bytes == HALF_BLOCK && sf != GR_FORMAT_DXT1)
            memcpy(d, s + HALF_BLOCK, HALF_BLOCK);
        else if (flags & GR_BLT_PRESERVE_DEST_ALPHA)
            memcpy(d + HALF_BLOCK, s + HALF_BLOCK, HALF_BLOCK);
        else if (flags & GR_BLT_PRESERVE_DEST_RGB)
            memcpy(d, s, HALF_BLOCK);
        else
            memcpy(d, s, bytes);
        return true;
    }

    void BlendBlock(uint8_t* d, const uint8_t* s, unsigned sourcePitch, unsigned cx, unsigned cy,
                    bool pixels) const {
        EGrFormat df = (EGrFormat)m_field[0], sf = (EGrFormat)m_field[1];
        unsigned flags = m_field[2];
        uint32_t dst[DXT_BLOCK_PIXELS], src[DXT_BLOCK_PIXELS];
        // All 16 destination pixels are decoded first because the block is re-encoded whole: those
        // outside cx by cy pass through unblended, though encoding may shift them slightly.
        Decode(dst, df, d);
        bool premultiplied = false;
        if (pixels) {
            auto same = [](unsigned, uint32_t c) { return c; };
            if (sf == GR_FORMAT_ARGB4444)
                Gather<GR_FORMAT_ARGB4444>(src, s, sourcePitch, cx, cy, same);
            else
                Gather<GR_FORMAT_ARGB8888>(src, s, sourcePitch, cx, cy, same);
        } else {
            // A premultiplied source is read as stored.
            premultiplied = GetBlockFmt(sf).colorMode == IMG_DXT_COLOR_PREMULTIPLIED;
            Decode(src, sf, s, premultiplied ? (unsigned)IMG_DXT_COLOR_STRAIGHT : GetBlockFmt(sf).colorMode);
        }
        for (unsigned y = 0; y < cy; ++y) {
            for (unsigned x = 0; x < cx; ++x) {
                unsigned i = y * DXT_BLOCK_CX + x;
                dst[i] = Combine(dst[i], src[i], sf == GR_FORMAT_DXT1 && df == GR_FORMAT_DXT1, premultiplied, flags);
            }
        }
        Encode(d, df, dst);
    }

    static uint32_t Combine(uint32_t d, uint32_t s, bool oneBit, bool premultiplied, unsigned flags) {
        unsigned sa = ChA(s), da = ChA(d), a = (sa * 15 + 128) / 255;
        // The larger alpha wins, so blending never lowers it: 64 over 200 stays 200. a is the
        // source alpha on a scale of 0 to 15, for example 128 gives 8.
        unsigned alpha = flags & GR_BLT_PRESERVE_DEST_ALPHA ? da : sa > da ? sa : da;
        if (flags & GR_BLT_PRESERVE_DEST_RGB)
            return (d & 0xFFFFFF) | alpha << 24;
        uint32_t rgb;
        if (oneBit) {
            rgb = sa ? s : d;
        } else if (premultiplied) {
            // The row is picked by what the source leaves uncovered, 15 - a; the source is already
            // multiplied by its alpha and is added as stored. Each sum is capped at 255, since 200
            // + 100 would otherwise carry into the next channel.
            const unsigned* row = g_alphaBlendTable[15 - a];
            rgb = 0;
            for (unsigned shift = 0; shift < 24; shift += 8) {
                unsigned c = (s >> shift & 0xFF) + row[d >> shift & 0xFF];
                rgb |= (c > 255 ? 255 : c) << shift;
            }
        } else {
            rgb = Blend(d, s);
        }
        return (rgb & 0xFFFFFF) | alpha << 24;
    }
};

constexpr EGrFormat ARGB32 = GR_FORMAT_ARGB8888;
constexpr EGrFormat DXT1 = GR_FORMAT_DXT1, DXT2 = GR_FORMAT_DXT2, DXT3 = GR_FORMAT_DXT3, DXT4 = GR_FORMAT_DXT4,
                    DXT5 = GR_FORMAT_DXT5, DXTA = GR_FORMAT_DXTA, DXTL = GR_FORMAT_DXTL, DXTN = GR_FORMAT_DXTN;
constexpr unsigned B = GR_BLT_BLEND, KA = GR_BLT_PRESERVE_DEST_ALPHA, KC = GR_BLT_PRESERVE_DEST_RGB;

// Copies; blending into DXTA and DXTL is registered as a copy.
CBlockCopy s_copy[] = {{DXT1}, {DXT2}, {DXT3}, {DXT4}, {DXT5}, {DXTA}, {DXTL}, {DXTN}, {DXTA, B}, {DXTL, B}};

TDecode<ARGB32> s_dxtToArgb[] = {{DXT1}, {DXT2}, {DXT3}, {DXT4}, {DXT5}, {DXTA}, {DXTL}, {DXTN}};
TDecode<GR_FORMAT_ARGB4444> s_dxtTo4444[] = {{DXT2}, {DXT3}, {DXT4}, {DXT5}, {DXTA}};
TDecode<GR_FORMAT_ARGB1555> s_dxtTo1555[] = {{DXT1}};
TDecode<GR_FORMAT_RGB565> s_dxtTo565[] = {{DXT1}, {DXTL}};
TDecode<GR_FORMAT_L8> s_dxtToL8[] = {{DXT1}};
TDecode<GR_FORMAT_A8> s_dxtToA8[] = {{DXT1}};

TEncode<ARGB32> s_dxtFromArgb[] = {{DXT1}, {DXT2}, {DXT3}, {DXT4}, {DXT5}, {DXTA}, {DXTL}, {DXTN},
                              {DXT1, KA}, {DXT1, KC}, {DXT3, KC}, {DXT5, KC}};
TEncode<GR_FORMAT_ARGB4444> s_dxtFrom4444[] = {{DXT5}};

// Each entry is destination, source, flags, routine. The KC routines for DXT3 and DXT5 write only
// the alpha half; the ones without flags write the whole block.
CBlockConvert s_convert[] = {
    {DXT3, DXT3, KC, CopyAlphaBlock}, {DXT5, DXT5, KC, CopyAlphaBlock}, {DXT5, DXTA, KC, CopyAlphaBlock},
    {DXT3, DXTA, KC, Dxt3FromDxta},   {DXT1, DXT1, KC, Dxt1FromDxt1KeepColor},
    {DXT3, DXT1, 0, Dxt3FromDxt1},    {DXT5, DXT1, 0, Dxt5FromDxt1},    {DXT5, DXTA, 0, Dxt5FromDxta},
    {DXT3, DXT5, 0, Dxt3FromDxt5},    {DXT1, DXT3, 0, Dxt1FromDxt3},    {DXT1, DXTL, 0, Dxt1FromDxtl},
};

// BlendBlock reads any pixel source other than ARGB4444 as ARGB 8888, so a new pixel format here
// needs a branch there as well.
CBlendBlock s_blend[] = {
    // Onto themselves, and onto themselves keeping the alpha.
    {DXT1, DXT1, 0}, {DXT2, DXT2, 0}, {DXT3, DXT3, 0}, {DXT4, DXT4, 0}, {DXT5, DXT5, 0},
    {DXT1, DXT1, KA}, {DXT2, DXT2, KA}, {DXT3, DXT3, KA}, {DXT4, DXT4, KA}, {DXT5, DXT5, KA},
    {DXT5, DXT5, KC},
    // Across block formats.
    {DXT3, DXT2, 0}, {DXT3, DXT2, KA}, {DXT1, DXT2, 0}, {DXT1, DXT3, 0}, {DXT1, DXT5, KA},
    // From pixels.
    {DXT1, ARGB32, 0}, {DXT2, ARGB32, 0}, {DXT3, ARGB32, 0}, {DXT4, ARGB32, 0}, {DXT5, ARGB32, 0}, {DXTA, ARGB32, 0},
    {DXTL, ARGB32, 0}, {DXT1, ARGB32, KA}, {DXT2, ARGB32, KA}, {DXT3, ARGB32, KA}, {DXT4, ARGB32, KA}, {DXT5, ARGB32, KA},
    {DXTA, ARGB32, KA}, {DXTL, ARGB32, KA}, {DXT5, GR_FORMAT_ARGB4444, 0},
};

}  // namespace
