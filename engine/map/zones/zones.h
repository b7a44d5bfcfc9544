// Ground cover: the grass, flowers and stones a map scatters over polygonal
// zones of its ground instead of storing each instance. A map's "Zones" part
// holds zone definitions (recipes of layers of models) and zone polygons with
// coverage masks; around the camera five levels of square cells (96 units
// and each level twice the one before) are kept populated in windows that
// follow the camera, every cell filled by a procedure seeded from the cell
// alone, so a cell that leaves and comes back holds the same instances.
// Levels 1-4 are model instances; level 0 is drawn as one merged model per
// 4 x 4 cells over a texture atlas of the map's level-0 models. The whole map
// can also be populated once to export every placement for the path and
// line-of-sight builds. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"

HANDLE_DECLARE(HGrModel);

struct SightPlacementInput;
struct Terrain;
struct Zones;

const unsigned ZONE_LEVEL_COUNT = 5;

// The map's visibility grids around the camera, for each view (0 direct, 1
// reflected in the water) and level l: 400 >> l rows from the north of
// ((400 >> l) + 31) / 32 words, bit b of word w the column 32 w + b from the
// west, one bit a square of 2^l x 2^l cells of 192 units; the camera's chunk
// is chunk 12 of the grid in both directions. words[v][l] to ends[v][l].
const unsigned ZN_VIS_VIEWS = 2;
const unsigned ZN_VIS_LEVELS = 5;
struct ZnVisibility {
    const uint32_t* words[ZN_VIS_VIEWS][ZN_VIS_LEVELS];
    const uint32_t* ends[ZN_VIS_VIEWS][ZN_VIS_LEVELS];
};

// One exported placement. The name is lent for the zones' life.
struct ZonePlacement {
    const wchar_t* modelName;
    float position[3];
    float forward[3];
    float up[3];
    float radius;  // the model's collision radius times the scale
    float scale;
};

// ---------------------------------------------------------------------------
// Creation. mapRect: x0, y0, x1, y1 in whole terrain chunks; mapFlags the map
// parameters' flag word (bit 5: the map's alternate cluster materials).

// A map without ground cover.
Zones* ZnCreateDefault(const float mapRect[4], uint32_t mapFlags);
// From the bloated chunk and the part's file-name list (names each ending
// with a zero, closed by an empty one: the definitions' model names in
// order). Null, with a log line, when the chunk is damaged.
Zones* ZnLoad(const float mapRect[4], uint32_t mapFlags, unsigned bloatDataLength, const void* bloatData,
              const wchar_t* filenames);
// Appends the bloated chunk made from the stored one: the coverage masks
// computed. False, with a log line, when the stored chunk is damaged.
bool ZnBloat(const float mapRect[4], uint32_t mapFlags, unsigned storedDataLength, const void* storedData,
             TArray<uint8_t>* out);
void ZnDestroy(Zones* zones);

// The terrain the population stands on, handed over whenever the terrain
// part is made; population needs it (without one nothing is placed).
void ZnSetTerrain(Zones* zones, Terrain* terrain);
// Props of levels 2-4 that hide the camera's target fade to a fifth; off in
// cinematic mode.
void ZnSetOcclusionFade(Zones* zones, bool on);
// The detail of zones made afterwards: 1 normal, 2 high (0 counts as 1).
void ZnSetDetail(unsigned detail);

// ---------------------------------------------------------------------------
// Every frame.

// Moves the windows with the camera and, when the camera or its target
// moved, culls the cells against the visibility grids (null: every cell
// shows in both views).
void ZnUpdate(Zones* zones, const float eye[3], const float target[3], const ZnVisibility* visibility);
// Pass 0 the direct view, 1 the reflection: animates the pass's visible
// props (once a frame: stamp is the map's frame counter), fades them and
// appends their render models and the clusters' to models. swayRate: the
// wind speed / 800.
void ZnGetRenderModels(Zones* zones, unsigned pass, float elapsed, float swayRate, int stamp,
                       TArray<HGrModel>* models);

// ---------------------------------------------------------------------------
// Export: every placement of levels minLevel..4 of the whole map, appended
// (models flagged "never exported" left out, and with skipZeroRadius those
// without a collision radius). The windows are populated again after.
void ZnGetPlacements(Zones* zones, unsigned minLevel, bool skipZeroRadius, TArray<ZonePlacement>* placements);

// The line-of-sight build's share: the placements of levels 1-4 with a
// collision radius, turned only by their up vectors, without ids.
void ZnGatherSightPlacements(Zones* zones, TArray<SightPlacementInput>* placements);
