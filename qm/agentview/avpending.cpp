#include "qm/agentview/avpending.h"

void AvPendingItemsRefreshAvailability() {}

void AvPendingVisibilitySets(unsigned, const uint32_t** main, const uint32_t** reflection) {
    *main = *reflection = nullptr;
}

bool AvPendingModelPreload(const wchar_t[]) {
    return true;
}

float AvPendingModelSeqTime(HModel, unsigned) {
    return 0;
}

void AvPendingModelSetRenderFlags(HModel, uint32_t) {}
void AvPendingModelSetTextureRect(HModel, unsigned, const float[4]) {}

HGrTexture AvPendingModelGetTexture(HModel, unsigned) {
    return nullptr;
}
