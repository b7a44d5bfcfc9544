// The categories of agents the compass and the world map draw as dots, in
// drawing order: each an agent-view filter and a style. The map window
// reads them too, so that both show the same agents alike.
#pragma once

#include <cstdint>

struct CompassGroup {
    uint32_t filter;
    unsigned style;  // 0 plain, 1 dimmed, 2 the second sprite
};
const unsigned COMPASS_GROUPS = 7;
extern const CompassGroup COMPASS_GROUP[COMPASS_GROUPS];
uint32_t CompassDotColor(uint32_t colour, unsigned style);
