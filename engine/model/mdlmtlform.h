// The forms a model material's layer list takes as a graphics material: the
// plain layer stack, the pixel-program and built-in image forms with their
// multi-pass replacement, and the single-pass, two-layer and alpha-test forms
// of the materials a model fades with. Each answers null when its form does
// not fit the layers, they are layers the graphics layer would refuse, or
// the device cannot draw what it built.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/gr/grmaterial.h"
#include "engine/model/mdlamet.h"

// Whose set a program form serves: the normal and key-2 sets, or the fading one.
enum EMtlKind : unsigned { MTL_KIND_NORMAL = 0, MTL_KIND_ALTERNATE = 1 };

// Layers the graphics layer takes: each form builds only from such a list.
bool MtlLayersValid(const MdlLayerList& layers);
unsigned MtlAlternateSort(unsigned sort, int op);

// Null (logged) for layers the graphics layer would refuse.
HGrMaterial MtlCreateLayers(const MdlLayerList& layers, uint32_t mtlFlags, unsigned sort);
// effectTint: an effect's record with its tint bit lies over the layers.
HGrMaterial MtlCreateProgram(const MdlLayerList& layers, uint32_t mtlFlags, unsigned sort, bool effectTint,
                             EMtlKind kind);
HGrMaterial MtlCreatePasses(const MdlLayerList& layers, uint32_t mtlFlags, unsigned sort, bool effectTint,
                            EMtlKind kind);
HGrMaterial MtlCreateSinglePass(const MdlLayerList& layers, uint32_t mtlFlags, unsigned sort);
HGrMaterial MtlCreateTwoLayer(const MdlLayerList& layers, uint32_t mtlFlags, unsigned sort);
HGrMaterial MtlCreateAlphaTest(const MdlLayerList& layers, uint32_t mtlFlags, unsigned sort);
// The fading set's forms in their order of preference; null when none fits
// (the caller then builds the layered material without effects).
HGrMaterial MtlCreateAlternate(const MdlLayerList& layers, unsigned pixelShaderId, uint32_t mtlFlags, unsigned sort);

void MtlFormsShutdown();

// Material images of the graphics layer's file format: parameters and a
// fixed-function layer stack, every layer on vertex coordinates 0, layer i
// drawing texture i through texture transform slot `transform` (-1: none).
// Layer flags in the file's codes: 0x2 modulate, 0x200000 modulate twice,
// 0x4 / 0x8 the constant colour / alpha and 0x10 / 0x20 the diffuse colour /
// alpha as argument, 0x40 / 0x80 clamp u / v, 0x400 transformed. Op codes:
// 0 load, 3 add, 6 blend by alpha, 13 modulate twice.
struct MtlImageLayer {
    uint32_t op, flags;
    int transform = -1;
};
const unsigned MTL_SORT_CODE_OPAQUE = 1, MTL_SORT_CODE_FADING = 9;  // sort orders 2 and 15
TArray<uint8_t> MtlImage(unsigned sortCode, std::initializer_list<MtlImageLayer> layers);
