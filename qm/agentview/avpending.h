// What the agent views call of the model system and the sound system that is
// not in them yet, each answering as that part does when it holds nothing.
// Each is replaced by the real call as its part arrives.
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

// The model system's calls that are not in it yet: the time left on a
// sequence channel, which a ghost's closing phase and a closing link wait for
// (none); the texture rectangles of an instance (ignored).
float AvPendingModelSeqTime(HModel model, unsigned channel);
void AvPendingModelSetTextureRect(HModel model, unsigned slot, const float rect[4]);

// The sound system's play position of a sound as a fraction of its length
// (the start, 0, until the sound system reports it).
float AvPendingSndGetTime(HSound sound);
