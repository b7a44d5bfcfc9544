#include "qm/agentview/avpending.h"

namespace {
unsigned s_shadowQuality = 3;
}

unsigned AvPendingShadowGetQuality() {
    return s_shadowQuality;
}

void AvPendingShadowSetQuality(unsigned quality) {
    s_shadowQuality = quality;
}

void AvPendingMannequinsAnimate(Coord3f, float, TArray<HGrModel>*) {}

void AvPendingVisibilitySets(unsigned, const uint32_t** main, const uint32_t** reflection) {
    *main = *reflection = nullptr;
}

void AvPendingFootprintAdd(const AgentPoint&, Coord3f, const float[2], float, unsigned) {}

float AvPendingModelSeqTime(HModel, unsigned) {
    return 0;
}

void AvPendingModelSetRenderFlags(HModel, uint32_t) {}
void AvPendingModelSetTextureRect(HModel, unsigned, const float[4]) {}

HGrTexture AvPendingModelGetTexture(HModel, unsigned) {
    return nullptr;
}

float AvPendingMapWaterHeight() {
    return 0;
}

float AvPendingSndGetTime(HSound) {
    return 0;
}
