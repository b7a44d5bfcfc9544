// Mip-map generation: fills the smaller levels of an image by halving each
// level into the next with 2x2 (or 2x1) box filters in integer arithmetic.
#pragma once

#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgreg.h"

// A format's mip builder. Each routine writes a level of destDims from the
// level above it. A pitch is the byte distance between rows of texels (rows
// of blocks for compressed formats); 0 means the packed pitch of that level.
class CImgMipNode : public CStaticNode, public TImgNodeKey<1> {
public:
    explicit CImgMipNode(EGrFormat format);

    virtual void HalveBoth(void* dest, unsigned destPitch, Coord2u destDims, const void* source,
                           unsigned sourcePitch) const = 0;
    virtual void HalveWidth(void* dest, unsigned destPitch, Coord2u destDims, const void* source,
                            unsigned sourcePitch) const = 0;
    virtual void HalveHeight(void* dest, unsigned destPitch, Coord2u destDims, const void* source,
                             unsigned sourcePitch) const = 0;

    THashLink m_link;
};

// One level of a format's filter: halves the source into dest.
using FImgMipHalve = void (*)(void* dest, unsigned destPitch, Coord2u destDims, const void* source,
                              unsigned sourcePitch);

// A node whose three operations are given as functions.
template <FImgMipHalve BOTH, FImgMipHalve WIDTH, FImgMipHalve HEIGHT>
class TImgMipNode final : public CImgMipNode {
public:
    using CImgMipNode::CImgMipNode;
    void HalveBoth(void* d, unsigned dp, Coord2u dd, const void* s, unsigned sp) const override {
        BOTH(d, dp, dd, s, sp);
    }
    void HalveWidth(void* d, unsigned dp, Coord2u dd, const void* s, unsigned sp) const override {
        WIDTH(d, dp, dd, s, sp);
    }
    void HalveHeight(void* d, unsigned dp, Coord2u dd, const void* s, unsigned sp) const override {
        HEIGHT(d, dp, dd, s, sp);
    }
};

unsigned ImgMipHash(const unsigned key[1]);
using CImgMipRegistry = TImgRegistry<CImgMipNode, 1, ImgMipHash>;
CImgMipRegistry& ImgMipRegistry();

// The node constructor's work: keys the node by format and registers it.
void ImgMipNodeInit(CImgMipNode* node, EGrFormat format);

// Null when the format has no builder.
inline const CImgMipNode* ImgMipFindNode(EGrFormat format) { return ImgMipRegistry().Find({{(unsigned)format}}); }

// Computes levels levelsProvided .. levelsRequested - 1 of the level table
// from levels above, into memory the table already points at. pitches holds
// one row pitch per level, or is null for packed levels. Every dimension
// halved on the way down must be even or 1.
void ImgMipGenerate(void* const levels[], EGrFormat format, Coord2u dims, const unsigned pitches[],
                    unsigned levelsProvided, unsigned levelsRequested);
