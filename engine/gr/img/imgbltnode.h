// Blit routine nodes: one constant node per (destination format, source
// format, flags) key, each converting a rectangle of pixels.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgreg.h"

// Blit flags; part of the routine key.
const unsigned GR_BLT_BLEND = 1;
const unsigned GR_BLT_PRESERVE_DEST_ALPHA = 2;  // write only the colour
const unsigned GR_BLT_PRESERVE_DEST_RGB = 4;    // write only the alpha

class CImgBltNode : public CStaticNode, public TImgNodeKey<3> {
public:
    // Registers the node under (dest, source, flags).
    CImgBltNode(EGrFormat dest, EGrFormat source, unsigned flags);

    // Both pointers address the first pixel (or block) of the rectangle; a
    // pitch is the byte distance between pixel rows (or block rows). Palettes
    // hold 256 ARGB 8888 entries; the inverse palette is that of imgpal.h.
    // The caller has validated everything; routines check nothing.
    virtual void Blt(void* dest, const unsigned* destPalette, const uint8_t* destInverse,
                     unsigned destPitch, const void* source, const unsigned* sourcePalette,
                     unsigned sourcePitch, const Coord2u* size) const = 0;

    THashLink m_link;
};

unsigned ImgBltHash(const unsigned key[3]);
using CImgBltRegistry = TImgRegistry<CImgBltNode, 3, ImgBltHash>;
CImgBltRegistry& ImgBltRegistry();

// Null when no routine has that key.
inline const CImgBltNode* ImgBltFindNode(EGrFormat dest, EGrFormat source, unsigned flags) {
    return ImgBltRegistry().Find({{(unsigned)dest, (unsigned)source, flags}});
}
