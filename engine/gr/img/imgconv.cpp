// Blit routines between uncompressed formats, and the blit registry itself.
// Anything without a routine of its own goes through ARGB 8888.
#include "base/rtl/mem.h"
#include "engine/gr/img/imgbltnode.h"
#include "engine/gr/img/imgconvpix.h"
#include "engine/gr/img/imgmem.h"

// The shifts overlap once a field reaches 8, so different keys may share a hash. Destination 2,
// source 1 and flags 1 give (8 | 2) << 3 | 1 = 81.
unsigned ImgBltHash(const unsigned key[3]) {
    // OR, not addition: it only spreads keys, and a match compares every field.
    return ((key[1] << 3) | key[0]) << 3 | key[2];
}

IMG_REG_DEFINE(CImgBltRegistry, ImgBltRegistry)
// The block-compressed routines live in a unit of their own.
IMG_REG_NEEDS_UNIT(imgconvdxt);

// Creating a node is what makes it available: it files itself under {destination, source, flags},
// the order in which derived classes later read m_field. Only the base part exists at this point,
// so registration must not call Blt.
CImgBltNode::CImgBltNode(EGrFormat dest, EGrFormat source, unsigned flags) {
    ImgBltRegistry().Register(this, {{(unsigned)dest, (unsigned)source, flags}});
}

namespace {

using namespace imgconv;

// Both pitches count bytes from one row start to the next, so padding after the last pixel of a
// row is skipped and not written. fn gets one destination and one source pixel at a time, left to
// right; a zero width or height means no call at all.
template <EGrFormat DF, EGrFormat SF, class FN>
inline void ForEachPixel(void* dest, unsigned destPitch, const void* source, unsigned sourcePitch,
                         const Coord2u& size, FN fn) {
    uint8_t* dRow = (uint8_t*)dest;
    const uint8_t* sRow = (const uint8_t*)source;
    for (unsigned y = 0; y < size.y; ++y, dRow += destPitch, sRow += sourcePitch) {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        for (unsigned x = 0; x < size.x; ++x, d += PixelBytes(DF), s += PixelBytes(SF))
            fn(d, s);
    }
}

// A source palette is read from a local copy.
struct CLocalPalette {
    // Pixel writes can't change the colours still to be read, even if the destination overlaps the
    // caller's palette.
    unsigned m_entry[IMG_PALETTE_ENTRIES];
    // When no palette is needed the argument isn't touched, so it may be null. The result points
    // into this object and lives no longer than it does.
    const unsigned* Take(const unsigned* palette, bool needed) {
        if (!needed)
            return nullptr;
        MemCopy(m_entry, palette, sizeof(m_entry));
        return m_entry;
    }
};

// BYTES, the pixel size, is all the copy needs to know about a format, so one instantiation serves
// several formats of that width, blend keys included.
template <unsigned BYTES>
class TCopy : public CImgBltNode {
public:
    using CImgBltNode::CImgBltNode;
    void Blt(void* dest, const unsigned*, const uint8_t*, unsigned destPitch, const void* source,
             const unsigned*, unsigned sourcePitch, const Coord2u* size) const override {
        unsigned rowBytes = size->x * BYTES;
        // One copy does for the whole image only if neither side has padding. Three 3-byte pixels
        // with a pitch of 12 make rowBytes 9, so rows are copied singly and the 3 padding bytes
        // stay.
        if (destPitch == rowBytes && sourcePitch == rowBytes) {
            MemCopy(dest, source, (size_t)rowBytes * size->y);
            return;
        }
        uint8_t* d = (uint8_t*)dest;
        const uint8_t* s = (const uint8_t*)source;
        for (unsigned y = 0; y < size->y; ++y, d += destPitch, s += sourcePitch)
            MemCopy(d, s, rowBytes);
    }
};

// Widening, narrowing and the direct routines: through one ARGB 8888 value.
template <EGrFormat DF, EGrFormat SF>
class TConvert : public CImgBltNode {
public:
    // The arguments set only the registered key, while Blt works by the template's formats. They
    // differ where two formats share pixel code: s_toLuma files the L8 routine under AL8 too.
    TConvert(EGrFormat dest = DF, EGrFormat source = SF) : CImgBltNode(dest, source, 0) {}
    void Blt(void* dest, const unsigned*, const uint8_t* destInverse, unsigned destPitch, const void* source,
             const unsigned* sourcePalette, unsigned sourcePitch, const Coord2u* size) const override {
        CLocalPalette local;
        const unsigned* palette = local.Take(sourcePalette, SF == GR_FORMAT_P8);
        ForEachPixel<DF, SF>(dest, destPitch, source, sourcePitch, *size, [&](uint8_t* d, const uint8_t* s) {
            Store<DF>(d, Load<SF>(s, palette), destInverse);
        });
    }
};

// Both pixels widened, blended, narrowed back. KEEP_TOP leaves the
// destination's top byte as it was (XRGB 8888 under an ARGB 8888 source).
template <EGrFormat DF, EGrFormat SF, bool KEEP_TOP = false>
class TBlend : public CImgBltNode {
public:
    // There are no default arguments here: the key is written out at each object and must name
    // formats whose pixels have the layout of the template's. A mismatch would compile and misread
    // the pixels.
    TBlend(EGrFormat dest, EGrFormat source) : CImgBltNode(dest, source, GR_BLT_BLEND) {}
    void Blt(void* dest, const unsigned* destPalette, const uint8_t* destInverse, unsigned destPitch,
             const void* source, const unsigned* sourcePalette, unsigned sourcePitch,
             const Coord2u* size) const override {
        CLocalPalette local;
        const unsigned* palette = local.Take(sourcePalette, SF == GR_FORMAT_P8);
        ForEachPixel<DF, SF>(dest, destPitch, source, sourcePitch, *size, [&](uint8_t* d, const uint8_t* s) {
            // The destination is read as well as written, so a P8 destination needs both
            // destPalette, to turn its index into a colour, and destInverse, to turn the result
            // back.
            unsigned c = Blend(Load<DF>(d, destPalette), Load<SF>(s, palette));
            // With a blend result of 0xFFAABBCC over a stored 0x12345678, 0x12AABBCC is written.
            // Rd32 must come before Store, which overwrites d.
            if constexpr (KEEP_TOP)
                c = (c & 0xFFFFFFu) | (Rd32(d) & 0xFF000000u);
            Store<DF>(d, c, destInverse);
        });
    }
};

// P 8 onto P 8: one-bit choice of colour, then the inverse palette.
class CBlendP8 : public CImgBltNode {
public:
    CBlendP8() : CImgBltNode(GR_FORMAT_P8, GR_FORMAT_P8, GR_BLT_BLEND) {}
    void Blt(void* dest, const unsigned* destPalette, const uint8_t* destInverse, unsigned destPitch,
             const void* source, const unsigned* sourcePalette, unsigned sourcePitch,
             const Coord2u* size) const override {
        CLocalPalette local;
        const unsigned* palette = local.Take(sourcePalette, true);
        ForEachPixel<GR_FORMAT_P8, GR_FORMAT_P8>(dest, destPitch, source, sourcePitch, *size,
                                                 [&](uint8_t* d, const uint8_t* s) {
                                                     unsigned c = palette[s[0]];
                                                     // Alpha 127 keeps the destination's colour and 128
                                                     // takes the source's; nothing is mixed. A kept pixel
                                                     // also goes through destInverse, so its index may
                                                     // change if the inverse palette prefers another
                                                     // entry for that colour.
                                                     if (ChA(c) < 128)
                                                         c = destPalette[d[0]];
                                                     Store<GR_FORMAT_P8>(d, c, destInverse);
                                                 });
    }
};

constexpr EGrFormat ARGB = GR_FORMAT_ARGB8888;

// Copies, and blend keys of formats without alpha, where blending copies.
TCopy<4> s_copy32[] = {{ARGB, ARGB, 0},
                       {GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, 0},
                       {GR_FORMAT_R32F, GR_FORMAT_R32F, 0}};
TCopy<3> s_copy24[] = {{GR_FORMAT_RGB888, GR_FORMAT_RGB888, 0},
                       {GR_FORMAT_RGB888, GR_FORMAT_RGB888, GR_BLT_BLEND}};
// ARGB4444, ARGB1555 and AL88 carry alpha, so they have only the plain key here; their blends are
// TBlend objects below.
TCopy<2> s_copy16[] = {{GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444, 0}, {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, 0},
                       {GR_FORMAT_RGB565, GR_FORMAT_RGB565, 0},     {GR_FORMAT_RGB565, GR_FORMAT_RGB565, GR_BLT_BLEND},
                       {GR_FORMAT_RGB555, GR_FORMAT_RGB555, 0},     {GR_FORMAT_RGB555, GR_FORMAT_RGB555, GR_BLT_BLEND},
                       {GR_FORMAT_AL88, GR_FORMAT_AL88, 0},         {GR_FORMAT_VU88, GR_FORMAT_VU88, 0},
                       {GR_FORMAT_VU88, GR_FORMAT_VU88, GR_BLT_BLEND}};
// Of these only L8 has a blend key, since it has neither alpha nor a palette.
TCopy<1> s_copy8[] = {{GR_FORMAT_AL44, GR_FORMAT_AL44, 0}, {GR_FORMAT_AL8, GR_FORMAT_AL8, 0},
                      {GR_FORMAT_L8, GR_FORMAT_L8, 0},     {GR_FORMAT_L8, GR_FORMAT_L8, GR_BLT_BLEND},
                      {GR_FORMAT_A8, GR_FORMAT_A8, 0},     {GR_FORMAT_P8, GR_FORMAT_P8, 0}};

// Widening to ARGB 8888.
TConvert<ARGB, GR_FORMAT_XRGB8888> s_fromXrgb;
TConvert<ARGB, GR_FORMAT_ARGB4444> s_from4444;
TConvert<ARGB, GR_FORMAT_ARGB1555> s_from1555;
TConvert<ARGB, GR_FORMAT_RGB888> s_from888;
TConvert<ARGB, GR_FORMAT_RGB565> s_from565;
TConvert<ARGB, GR_FORMAT_RGB555> s_from555;
TConvert<ARGB, GR_FORMAT_R32F> s_fromR32f;
TConvert<ARGB, GR_FORMAT_AL88> s_fromAl88;
TConvert<ARGB, GR_FORMAT_AL44> s_fromAl44;
TConvert<ARGB, GR_FORMAT_AL8> s_fromAl8;
TConvert<ARGB, GR_FORMAT_L8> s_fromL8;
TConvert<ARGB, GR_FORMAT_A8> s_fromA8;
TConvert<ARGB, GR_FORMAT_P8> s_fromP8;
TConvert<ARGB, GR_FORMAT_VU88> s_fromVu88;

// Narrowing from ARGB 8888 (AL 8 and L 8 share the luma routine).
TConvert<GR_FORMAT_XRGB8888, ARGB> s_toXrgb;
TConvert<GR_FORMAT_ARGB4444, ARGB> s_to4444;
TConvert<GR_FORMAT_ARGB1555, ARGB> s_to1555;
TConvert<GR_FORMAT_RGB888, ARGB> s_to888;
TConvert<GR_FORMAT_RGB565, ARGB> s_to565;
TConvert<GR_FORMAT_RGB555, ARGB> s_to555;
TConvert<GR_FORMAT_AL88, ARGB> s_toAl88;
TConvert<GR_FORMAT_AL44, ARGB> s_toAl44;
TConvert<GR_FORMAT_L8, ARGB> s_toLuma[] = {{GR_FORMAT_L8, ARGB}, {GR_FORMAT_AL8, ARGB}};
TConvert<GR_FORMAT_A8, ARGB> s_toA8;
TConvert<GR_FORMAT_P8, ARGB> s_toP8;
TConvert<GR_FORMAT_VU88, ARGB> s_toVu88;

// Direct routines for frequent pairs.
TConvert<GR_FORMAT_RGB888, GR_FORMAT_P8> s_888FromP8;
TConvert<GR_FORMAT_ARGB4444, GR_FORMAT_A8> s_4444FromA8;
TConvert<GR_FORMAT_RGB565, GR_FORMAT_L8> s_565FromL8;

// Blends. XRGB 8888 onto itself treats the source's top byte as its alpha.
TBlend<ARGB, ARGB> s_blend32[] = {{ARGB, ARGB}, {GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888}};
TBlend<GR_FORMAT_XRGB8888, ARGB, true> s_blendXrgb(GR_FORMAT_XRGB8888, ARGB);
TBlend<GR_FORMAT_ARGB4444, ARGB> s_blend4444(GR_FORMAT_ARGB4444, ARGB);
TBlend<GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444> s_blend4444Self(GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444);
TBlend<GR_FORMAT_ARGB1555, ARGB> s_blend1555(GR_FORMAT_ARGB1555, ARGB);
TBlend<GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555> s_blend1555Self(GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555);
TBlend<GR_FORMAT_RGB888, ARGB> s_blend888(GR_FORMAT_RGB888, ARGB);
TBlend<GR_FORMAT_RGB565, ARGB> s_blend565(GR_FORMAT_RGB565, ARGB);
TBlend<GR_FORMAT_RGB555, ARGB> s_blend555(GR_FORMAT_RGB555, ARGB);
TBlend<GR_FORMAT_AL88, ARGB> s_blendAl88(GR_FORMAT_AL88, ARGB);
TBlend<GR_FORMAT_AL88, GR_FORMAT_AL88> s_blendAl88Self(GR_FORMAT_AL88, GR_FORMAT_AL88);
TBlend<GR_FORMAT_AL44, ARGB> s_blendAl44(GR_FORMAT_AL44, ARGB);
TBlend<GR_FORMAT_AL44, GR_FORMAT_AL44> s_blendAl44Self(GR_FORMAT_AL44, GR_FORMAT_AL44);
TBlend<GR_FORMAT_AL8, ARGB> s_blendAl8(GR_FORMAT_AL8, ARGB);
TBlend<GR_FORMAT_AL8, GR_FORMAT_AL8> s_blendAl8Self(GR_FORMAT_AL8, GR_FORMAT_AL8);
TBlend<GR_FORMAT_L8, ARGB> s_blendL8(GR_FORMAT_L8, ARGB);
TBlend<GR_FORMAT_A8, ARGB> s_blendA8(GR_FORMAT_A8, ARGB);
TBlend<GR_FORMAT_A8, GR_FORMAT_A8> s_blendA8Self(GR_FORMAT_A8, GR_FORMAT_A8);
// Here colours are blended before the inverse palette is applied, where s_blendP8Self only picks
// one of the two.
TBlend<GR_FORMAT_P8, ARGB> s_blendP8(GR_FORMAT_P8, ARGB);
CBlendP8 s_blendP8Self;

}  // namespace
