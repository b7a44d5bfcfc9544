/*
 * Fills in the smaller levels of a mip chain: the format's registered node is looked up once, then
 * one of its three halving routines runs per level, so each level computed is the source of the
 * next. Nodes register from their constructor, keyed by format number. The level table must
 * already point at memory for the levels to be written.
 */
#include "engine/gr/img/imgmip.h"

#include "base/os/win32/core/ederror.h"

unsigned ImgMipHash(const unsigned key[1]) { return key[0]; }

IMG_REG_DEFINE(CImgMipRegistry, ImgMipRegistry)
IMG_REG_NEEDS_UNIT(imgmippacked);
IMG_REG_NEEDS_UNIT(imgmipdxt);

void ImgMipNodeInit(CImgMipNode* node, EGrFormat format) { ImgMipRegistry().Register(node, {{(unsigned)format}}); }

CImgMipNode::CImgMipNode(EGrFormat format) { ImgMipNodeInit(this, format); }

static unsigned HalveDim(unsigned value) { return value > 1 ? value >> 1 : 1; }

void ImgMipGenerate(void* const levels[], EGrFormat format, Coord2u dims, const unsigned pitches[],
                    unsigned levelsProvided, unsigned levelsRequested) {
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT(levelsProvided);
    ASSERT(levelsProvided <= levelsRequested);
    const CImgMipNode* shrink = ImgMipFindNode(format);
    ASSERT(shrink);

    // With one level provided, the first source is level 0 itself.
    Coord2u prevDims = ImgCalcLevelDims(dims, levelsProvided - 1);
    unsigned sourcePitch = pitches ? pitches[levelsProvided - 1] : 0;
    for (unsigned n = levelsProvided; n < levelsRequested; ++n) {
        ASSERT((prevDims.x == 1) || !(prevDims.x & 1));
        ASSERT((prevDims.y == 1) || !(prevDims.y & 1));
        const Coord2u nextDims(HalveDim(prevDims.x), HalveDim(prevDims.y));
        const unsigned destPitch = pitches ? pitches[n] : 0;
        // A dimension of 1 stays 1: 8x2 becomes 4x1 by both, then 2x1 and 1x1 by width alone.
        if (nextDims.x < prevDims.x) {
            if (nextDims.y < prevDims.y)
                shrink->HalveBoth(levels[n], destPitch, nextDims, levels[n - 1], sourcePitch);
            else
                shrink->HalveWidth(levels[n], destPitch, nextDims, levels[n - 1], sourcePitch);
        } else {
            // A 1x1 source cannot be halved, so levelsRequested must not go past the full chain.
            ASSERT(prevDims.y > nextDims.y);
            shrink->HalveHeight(levels[n], destPitch, nextDims, levels[n - 1], sourcePitch);
        }
        prevDims = nextDims;
        sourcePitch = destPitch;
    }
}
