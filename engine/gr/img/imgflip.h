// Mirroring of images in place, horizontally, vertically or both. Block
// formats are mirrored by moving blocks and re-ordering the codes inside
// them, without decoding, so the result is exact.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgreg.h"

// Flip kinds: bits per texel for uncompressed formats, else a block layout.
enum {
    IMG_FLIP_KIND_DXT1,           // colour block
    IMG_FLIP_KIND_EXPLICIT,       // explicit alpha block, colour block
    IMG_FLIP_KIND_INTERP,         // interpolated alpha block, colour block
    IMG_FLIP_KIND_INTERP_ALONE,   // interpolated alpha block
};

// A flip routine mirrors one level. The pitch is the byte distance between
// rows of texels, or rows of blocks for block formats. Texel routines never
// touch bytes of a row beyond its width.
class CImgFlipNode : public CStaticNode, public TImgNodeKey<3> {
public:
    // Registers the node under (kind, horizontal, vertical).
    CImgFlipNode(unsigned kind, unsigned horizontal, unsigned vertical);

    virtual void Flip(void* bits, Coord2u dims, unsigned pitch) const = 0;

    THashLink m_link;
};

unsigned ImgFlipHash(const unsigned key[3]);
using CImgFlipRegistry = TImgRegistry<CImgFlipNode, 3, ImgFlipHash>;
CImgFlipRegistry& ImgFlipRegistry();

void ImgFlipNodeInit(CImgFlipNode* node, unsigned kind, unsigned horizontal, unsigned vertical);

// Null when no routine has that key.
inline const CImgFlipNode* ImgFlipFindNode(unsigned kind, unsigned horizontal, unsigned vertical) {
    return ImgFlipRegistry().Find({{kind, horizontal, vertical}});
}

// The flip kind of a format. DXTN shares the layout of DXT5 (an interpolated
// block, then a colour block), so it is mirrored as DXT5 is.
unsigned ImgFlipGetKind(EGrFormat format);

// Mirrors a whole block of the given kind inside: every code moves, the
// endpoints stay.
void ImgFlipBlock(void* block, unsigned kind, unsigned horizontal, unsigned vertical);

// Mirrors the codes of the texels inside dims (at most 4 x 4) of one block
// of the given kind; codes outside and the endpoints stay. Used for levels
// that fit one block, and by the full-block routines' tests.
void ImgFlipBlockRegion(void* block, unsigned kind, Coord2u dims, unsigned horizontal, unsigned vertical);

// Mirrors levels 0 .. levelCount - 1 in place (packed rows). A non-zero flag
// selects a direction; none changes nothing.
void ImgFlip(void* const levels[], EGrFormat format, unsigned width, unsigned height, unsigned levelCount,
             unsigned horizontal, unsigned vertical);
