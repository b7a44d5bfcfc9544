// The pass renderer: render targets, shader constants and the full-screen
// passes. Target 0 is the back buffer; 1 and 2 are quarter size, 3 and 4 full.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexture.h"

const unsigned POSTPROC_TARGETS = 5;
const uint32_t POSTPROC_WANT_CHAIN = 0x0E;  // targets 1, 2 and 3

// Target n's texture, null for 0 or when absent; no reference is added.
HGrTexture PostProcGetRenderTarget(unsigned n);

void IPostProcCreateResources(uint32_t wantedMask);
void IPostProcFreeResources();
unsigned IPostProcPrepareFrame();  // 1 when the targets are usable
void IPostProcGetTargetSize(unsigned n, unsigned* width, unsigned* height);
void IPostProcClear(unsigned n, unsigned clearFlags, const uint32_t* color);
void IPostProcRenderInto(unsigned n, const TArray<HGrModel>& models);
void IPostProcReleaseTarget();

void IPostProcDownsample(unsigned source, unsigned dest);
void IPostProcBlurH(unsigned source, unsigned dest, float scale);
void IPostProcBlurV(unsigned source, unsigned dest, float scale);
void IPostProcBloom(unsigned scene, unsigned blurred, unsigned dest, float bloom);
void IPostProcBloomAddSmooth(unsigned scene, unsigned blurred, unsigned dest, float bloom);
void IPostProcSaturation(unsigned scene, unsigned blurred, unsigned dest, float bloom, float saturation);
void IPostProcTint(unsigned scene, unsigned blurred, unsigned dest, float bloom, float amount, float saturation,
                   const float color[3]);
void IPostProcWave(unsigned scene, unsigned blurred, unsigned dest, float bloom, float amount, float saturation,
                   const float color[3], float amplitude, float frequency, float phase);
void IPostProcZoom(unsigned source, unsigned dest, float amount, float scale);
void IPostProcCopy(unsigned source, unsigned dest);
