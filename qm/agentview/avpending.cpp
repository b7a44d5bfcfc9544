#include "qm/agentview/avpending.h"

#include "qm/agentview/avview.h"

void AvPendingSelectLeaveCycle(AgentView* view) {
    view->m_selectLink.Unlink();
}

void AvPendingSelectForget(AgentId, bool) {}
void AvPendingSelectSave() {}
void AvPendingSelectRestore() {}

HMapOverlay AvPendingSelectOverlay(unsigned, float) {
    return nullptr;
}

void AvPendingOverlayPlace(HMapOverlay, const AgentPoint&, const float[2]) {}
void AvPendingOverlaySetColor(HMapOverlay, uint32_t) {}
void AvPendingOverlayClose(HMapOverlay) {}

void AvPendingCharAdvanceRows(float) {}

bool AvPendingCharSequenceStalled() {
    return false;
}

void AvPendingCharSequenceFlush() {}
void AvPendingCharPointerAdvance(float) {}
void AvPendingCharFocus(AgentView*, bool) {}
void AvPendingCharCinematicEnd(AgentView*) {}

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

float AvPendingMapWaterHeight() {
    return 0;
}
