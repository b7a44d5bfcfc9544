// Colour adjustment: an affine colour matrix (brightness, contrast, gain,
// hue, saturation, value) applied in place to every level of an image in its
// stored format. Block formats change only their endpoints where they can.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgreg.h"

// Rows are the output channels blue, green, red; in a row the first three
// values weigh the input blue, green and red and the fourth is added, in
// 8-bit units (1 keeps a channel, 255 fills it).
struct ImgAdjMatrix {
    float m[3][4];
};

// The same values times 65536, cut toward zero: what the adjusters see.
struct ImgAdjFixed {
    int32_t m[3][4];
};

void ImgAdjIdentity(ImgAdjMatrix* matrix);
// dest becomes source applied after dest.
void ImgAdjConcat(const ImgAdjMatrix* source, ImgAdjMatrix* dest);
// A channel becomes c * x + 128 * (1 - c) + 256 * b: contrast pivots about 128.
void ImgAdjBrightnessContrastRgb(float brightnessBlue, float brightnessGreen, float brightnessRed, float contrast,
                                 ImgAdjMatrix* matrix);
void ImgAdjBrightnessContrast(float brightness, float contrast, ImgAdjMatrix* matrix);
void ImgAdjScaleRgb(float scaleBlue, float scaleGreen, float scaleRed, ImgAdjMatrix* matrix);
// Turns the colour-difference plane by angle (radians), scales it by
// saturation and the grey axis by value.
void ImgAdjHueSaturation(float angle, float saturation, float value, ImgAdjMatrix* matrix);

// Float matrix to fixed point (out-of-range values saturate).
void ImgAdjToFixed(ImgAdjFixed* fixed, const ImgAdjMatrix* matrix);

// Adjusts levels 0 .. levelCount - 1 (packed rows); dims are those of level 0.
void ImgAdjApply(void* const levels[], EGrFormat format, Coord2u dims, unsigned levelCount,
                 const ImgAdjMatrix* matrix);

// One adjuster per format, keyed by the format.
class CImgAdjNode : public CStaticNode, public TImgNodeKey<1> {
public:
    explicit CImgAdjNode(EGrFormat format);

    virtual void Adjust(void* bits, unsigned width, unsigned height, const ImgAdjFixed& matrix) const = 0;

    THashLink m_link;
};

unsigned ImgAdjHash(const unsigned key[1]);
using CImgAdjRegistry = TImgRegistry<CImgAdjNode, 1, ImgAdjHash>;
CImgAdjRegistry& ImgAdjRegistry();

void ImgAdjNodeInit(CImgAdjNode* node, EGrFormat format);

inline const CImgAdjNode* ImgAdjFindNode(EGrFormat format) { return ImgAdjRegistry().Find({{(unsigned)format}}); }

// One pixel: blue, green, red in, blue, green, red out (each 0..255).
void ImgAdjPixel(const ImgAdjFixed& matrix, const unsigned in[3], unsigned out[3]);
