#include "qm/agentview/avpending.h"

float AvPendingModelSeqTime(HModel, unsigned) {
    return 0;
}

void AvPendingModelSetTextureRect(HModel, unsigned, const float[4]) {}

float AvPendingSndGetTime(HSound) {
    return 0;
}
