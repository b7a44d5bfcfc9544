// The glue to the outside path-finding library "PathEngine.dll", loaded from
// beside the program. A map that carries the library's navigation mesh keeps
// a loaded glue object and sends its walks, routes and altitude queries to it;
// without the library or the mesh the object stays empty and the map uses its
// trapezoid path system. Game thread only.
#pragma once

#include <cstdint>

#include "engine/map/path/path.h"

struct PathEngine;

// Loads the library; no mesh.
PathEngine* PeCreate();
// Loads the library and the mesh; a length of 0 gives an object without mesh.
// Null when the mesh does not load.
PathEngine* PeLoad(unsigned meshDataLength, const void* meshData);
void PeDestroy(PathEngine* pe);
bool PeIsLoaded(const PathEngine* pe);

// The ground height at the point; false (height 0) off the mesh.
bool PeQueryAltitude(PathEngine* pe, const MapPoint& point, float* height);
// A route from start to goal of at most maxCount waypoints (plane 0); smooth
// asks for the library's curved version. distance is not used.
void PeFindPath(PathEngine* pe, const MapPoint& start, const MapPoint& goal, bool smooth, float distance,
                unsigned maxCount, unsigned* pathCount, PathWaypoint* pathArray);
// A walk by movement, sliding once along a blocking edge unless single is set;
// at most two waypoints.
void PeWalkDirection(PathEngine* pe, const MapPoint& start, const float movement[2], bool single, unsigned maxCount,
                     unsigned* pathCount, PathWaypoint* pathArray);
