#include "qm/agentview/avpending.h"

void AvPendingVisibilitySets(unsigned, const uint32_t** main, const uint32_t** reflection) {
    *main = *reflection = nullptr;
}

float AvPendingModelSeqTime(HModel, unsigned) {
    return 0;
}

void AvPendingModelSetRenderFlags(HModel, uint32_t) {}
void AvPendingModelSetTextureRect(HModel, unsigned, const float[4]) {}

HGrTexture AvPendingModelGetTexture(HModel, unsigned) {
    return nullptr;
}

float AvPendingSndGetTime(HSound) {
    return 0;
}
