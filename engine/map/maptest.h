// What the map core offers tests.
#pragma once

#include "engine/map/mapint.h"

// A test's view of the steps the per-frame update and render take, in order.
using FMapTrace = void (*)(const char step[]);
void MapSetTrace(FMapTrace trace);

// A test's view of the bloat state once every part has bloated.
using FMapBloatStateHook = void (*)(const MapBloatState& state);
void MapSetBloatStateHook(FMapBloatStateHook hook);
