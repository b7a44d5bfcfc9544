// A map's line of sight: convex solids attached to its placed models (props
// and ground cover), sorted into a two-dimensional k-d tree, answering
// whether anything blocks the straight line between two points. The map core
// makes one per map (SightImport of the bloated chunk, SightCreateDefault
// without one, SightBloat while expanding a stripped map) and frees it with
// SightDestroy. Game thread only: a query writes the sight's visit stamps.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

struct Props;
struct Sight;

// Solid kinds a query mask selects; a mask of 0 means SIGHT_KIND_B.
const unsigned SIGHT_KIND_A = 0x4;
const unsigned SIGHT_KIND_B = 0x8;
// Solids that block only while their placement's option has the value 1 or 2.
const unsigned SIGHT_SOLID_OPTION_1 = 0x1;
const unsigned SIGHT_SOLID_OPTION_2 = 0x2;

const uint32_t SIGHT_NO_ID = 0xFFFFFFFF;

// Rectangles are x0, y0, x1, y1; both are kept with the data for the map core.
Sight* SightCreateDefault(const float rectA[4], const float rectB[4]);
// Null, with a log line, when the chunk is damaged: every child offset,
// placement index, model offset and solid offset is checked here, so a query
// never follows a reference outside its section.
Sight* SightImport(const float rectA[4], const float rectB[4], unsigned bloatDataLength, const void* bloatData);
void SightDestroy(Sight* sight);  // null is ignored

// 1 when a solid of the mask blocks the line from start to end; *fraction
// (set to 1 first) receives the nearest block along the whole line. Without
// any tree the answer is 0 and *fraction is left alone. radius > 0 thickens
// the line (every solid grows by it); radius < 0 shrinks the solids.
unsigned SightQueryLine(Sight* sight, const float start[3], const float end[3], unsigned mask, float* fraction,
                        float radius);
// The placement with the id takes the value (solids that wait for option 1 or 2).
void SightSetOption(Sight* sight, uint32_t sightId, unsigned value);

// One placed model for the tree build; the map core gathers them from the
// props (PropsGetSightPlacements, leaving out those whose flag byte is
// negative) and from the zones' ground cover (forward (0, 1, 0), no id).
struct SightPlacementInput {
    const wchar_t* modelFileName;  // its collision file holds the solids
    float position[3];
    float forward[3];
    float up[3];
    float scale;
    uint32_t sightId;  // SIGHT_NO_ID for none
};

// Appends the props' placements; a prop whose flag byte is negative is left out.
void SightGatherProps(const Props* props, TArray<SightPlacementInput>* placements);

// Expands the stripped chunk: the tree built over the rectangle from the
// placements' solids. False, with a log line, when the stripped chunk is damaged.
bool SightBloat(const float mapRect[4], unsigned stripDataLength, const void* stripData,
                const SightPlacementInput* placements, unsigned placementCount, TArray<uint8_t>* buffer);
