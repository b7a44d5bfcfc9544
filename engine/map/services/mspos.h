// A point of a map: x and y in map units on a walkable plane (0 the ground,
// n > 0 a walkable surface of a prop).
#pragma once

struct MapPoint {
    float x;
    float y;
    unsigned plane;
};
