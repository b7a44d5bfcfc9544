#include "qm/agentview/avpending.h"

#include "qm/agentview/avview.h"

HMapOverlay AvPendingOverlayCreateRadius(float, unsigned, const HGrTexture[], const uint32_t[]) {
    return nullptr;
}

void AvPendingOverlaySetLayerParams(HMapOverlay, unsigned, const AvOverlayParam[]) {}

void AvPendingOverlayPlace(HMapOverlay, const AgentPoint&, const float[2]) {}
void AvPendingOverlaySetColor(HMapOverlay, uint32_t) {}
void AvPendingOverlayClose(HMapOverlay) {}

void AvPendingModelSetTextureRect(HModel, unsigned, const float[4]) {}

namespace {
unsigned s_shadowQuality = 3;
}

unsigned AvPendingShadowGetQuality() {
    return s_shadowQuality;
}

void AvPendingShadowSetQuality(unsigned quality) {
    s_shadowQuality = quality;
}

void AvPendingItemsRefreshAvailability() {}
void AvPendingMannequinsAnimate(Coord3f, float, TArray<HGrModel>*) {}

void AvPendingVisibilitySets(unsigned, const uint32_t** main, const uint32_t** reflection) {
    *main = *reflection = nullptr;
}
