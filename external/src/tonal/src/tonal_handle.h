#pragma once

#include "external/src/tonal/win32/src/tonal_result.h"

// Live objects whose addresses the caller holds as handles. A handle is only
// followed after it is found here, so a released object answers its error
// without its memory being read.
TonalResult TonalHandleAdd(const void* object);
void TonalHandleRemove(const void* object);
bool TonalHandleIsLive(const void* object);
