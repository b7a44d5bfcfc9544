// What the manager and the base class call of the agent view's parts that
// are not in the tree yet (shadows, dropped items, mannequins) and of the
// map's overlays and visibility sets and the model system's texture
// rectangles, each answering as that part does when it holds nothing. Each
// is replaced by the real call as its part arrives.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"

class AgentView;
HANDLE_DECLARE(HMapOverlay);
HANDLE_DECLARE(HGrModel);
HANDLE_DECLARE(HGrTexture);
HANDLE_DECLARE(HModel);

// The map's round ground overlays (null: none): layers of a texture and
// flags each, layer parameters (layer, parameter below 7, value), placement,
// colour and close.
struct AvOverlayParam {
    unsigned layer, parameter;
    float value;
};
HMapOverlay AvPendingOverlayCreateRadius(float radius, unsigned layers, const HGrTexture textures[],
                                         const uint32_t flags[]);
void AvPendingOverlaySetLayerParams(HMapOverlay overlay, unsigned count, const AvOverlayParam params[]);
void AvPendingOverlayPlace(HMapOverlay overlay, const AgentPoint& point, const float dir[2]);
void AvPendingOverlaySetColor(HMapOverlay overlay, uint32_t color);
void AvPendingOverlayClose(HMapOverlay overlay);

// The model system's texture rectangle of an instance's slot (ignored).
void AvPendingModelSetTextureRect(HModel model, unsigned slot, const float rect[4]);

// The shadows' quality (0..4), the agent views' preference 0.
unsigned AvPendingShadowGetQuality();
void AvPendingShadowSetQuality(unsigned quality);

// Dropped items re-evaluate whether they are the focus agent's.
void AvPendingItemsRefreshAvailability();
// The mannequins near the eye animate into the frame's model array.
void AvPendingMannequinsAnimate(Coord3f eye, float seconds, TArray<HGrModel>* models);

// The map's visibility sets at a level, main and reflection (null: every cell).
void AvPendingVisibilitySets(unsigned level, const uint32_t** main, const uint32_t** reflection);
