// Post-processing effects: bloom, tint and desaturation, a screen wave and a
// zoom trail, each blended from its base to its target by one transition.
// Game thread only; everything acts on the default device.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"

// Whether the default device can run the effects (PostProcInitCaps enables them there only).
unsigned PostProcIsSupported();
void PostProcInitCaps();
void PostProcShutdown();
unsigned PostProcIsEnabled();
void PostProcUpdate(float seconds);
void PostProcBeginTransition(float duration);
void PostProcEndTransition(float duration);
void PostProcSetBloomTarget(float strength);
void PostProcSetWave(float amplitude, float frequency, float speed);
void PostProcSetZoomTarget(float amount, float scale);
void PostProcSetTintTarget(float amount, const uint32_t* color, float saturation);
void PostProcSetBloom(float strength, uint32_t addSmooth);
void PostProcSetTint(float amount, const uint32_t* color, float saturation);
void PostProcReset();
// Draws the scene, the effect chain and the overlays (null for none).
void PostProcRender(const TArray<HGrModel>& scene, const TArray<HGrModel>* overlays, uint32_t clearColor,
                    const uint32_t* color);

// What the last update computed, for the client's own displays and the tests.
struct PostProcOutputs {
    uint32_t activeBits;
    uint32_t targetBits;
    float bloom;
    float zoom[2];
    float tint[2];
    float color[3];
    float transition;
    float wavePhase;
};
void PostProcGetOutputs(PostProcOutputs* outputs);
