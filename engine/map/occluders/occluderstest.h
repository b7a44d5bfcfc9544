// What the occluders offer tests.
#pragma once

#include "engine/map/occluders/occludersapi.h"

// The ids of the occluders near a point, in the order found.
void MapOccludersTestQuery(MapOccluders* part, const float point[3], TArray<unsigned>* ids);
