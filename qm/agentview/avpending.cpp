/*
 * Gives the call an empty body, so callers can already use it.
 */
#include "qm/agentview/avpending.h"

void AvPendingModelSetTextureRect(HModel, unsigned, const float[4]) {}
