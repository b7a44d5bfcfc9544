// What the agent views call of the map's visibility sets, the model system
// and the sound system that is not in them yet, each answering as that part
// does when it holds nothing. Each is replaced by the real call as its part
// arrives.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"

HANDLE_DECLARE(HGrModel);
HANDLE_DECLARE(HGrTexture);
HANDLE_DECLARE(HModel);
HANDLE_DECLARE(HSound);

// The map's visibility sets at a level, main and reflection (null: every cell).
void AvPendingVisibilitySets(unsigned level, const uint32_t** main, const uint32_t** reflection);

// The model system's calls that are not in it yet: the time left on a
// sequence channel, which a ghost's closing phase and a closing link wait for
// (none); the render flags and texture rectangles of an instance (ignored); a
// slot's texture, a new handle (none).
float AvPendingModelSeqTime(HModel model, unsigned channel);
void AvPendingModelSetRenderFlags(HModel model, uint32_t flags);
void AvPendingModelSetTextureRect(HModel model, unsigned slot, const float rect[4]);
HGrTexture AvPendingModelGetTexture(HModel model, unsigned slot);

// The sound system's play position of a sound as a fraction of its length
// (the start, 0, until the sound system reports it).
float AvPendingSndGetTime(HSound sound);
