// The forms a model material's layer list takes as a graphics material: the
// plain layer stack, the pixel-program and built-in image forms with their
// multi-pass replacement, and the single-pass, two-layer and alpha-test forms
// of the materials a model fades with. Each answers null when its form does
// not fit the layers, they are layers the graphics layer would refuse, or
// the device cannot draw what it built.
#pragma once

#include <cstdint>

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
