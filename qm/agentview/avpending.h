// What the manager and the base class call of the agent view's parts that
// are not in the tree yet (dropped items) and of the map's visibility sets
// and the model system, each answering as that part does when it
// holds nothing. Each is replaced by the real call as its part arrives.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"

HANDLE_DECLARE(HGrModel);
HANDLE_DECLARE(HGrTexture);
HANDLE_DECLARE(HModel);

// Dropped items re-evaluate whether they are the focus agent's.
void AvPendingItemsRefreshAvailability();

// The map's visibility sets at a level, main and reflection (null: every cell).
void AvPendingVisibilitySets(unsigned level, const uint32_t** main, const uint32_t** reflection);

// The model system's calls that are not in it yet: whether a model file can
// be made at once (every file can, until files are read ahead); the time left
// on a sequence channel, which a ghost's closing phase waits for (none); the
// render flags and texture rectangles of an instance (ignored); a slot's
// texture, a new handle (none).
bool AvPendingModelPreload(const wchar_t fileName[]);
float AvPendingModelSeqTime(HModel model, unsigned channel);
void AvPendingModelSetRenderFlags(HModel model, uint32_t flags);
void AvPendingModelSetTextureRect(HModel model, unsigned slot, const float rect[4]);
HGrTexture AvPendingModelGetTexture(HModel model, unsigned slot);
