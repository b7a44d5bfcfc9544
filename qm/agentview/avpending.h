// What the agent views call of the model system that is not in it yet,
// answering as that part does when it holds nothing. Replaced by the real
// call as its part arrives.
#pragma once

#include "base/rtl/handle.h"

HANDLE_DECLARE(HModel);

// The texture rectangles of an instance (ignored).
void AvPendingModelSetTextureRect(HModel model, unsigned slot, const float rect[4]);
