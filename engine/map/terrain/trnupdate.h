// The per-frame terrain update: the window of resident chunks follows the
// camera, and the build task queue is worked through within a budget of
// abstract work units per frame.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/terrain/terrain.h"

struct Terrain;

namespace ITerrain {

struct Chunk;

// Update flags.
const uint32_t UPDATE_WANTS_HIRES = 0x1;     // a chunk next to the camera waits for high detail
const uint32_t UPDATE_DISABLED = 0x2;
const uint32_t UPDATE_WINDOW_DIRTY = 0x4;    // the chunks' distance levels need a refresh
const uint32_t UPDATE_TASKS_SKIPPED = 0x8;   // the last update ran no tasks

// Burst and budget levels in thousands of units.
const uint32_t BURST_IDLE = 3;
const uint32_t BURST_HIRES = 10;
const uint32_t BURST_JUMP = 5000;
const uint32_t BUDGET_FLUSH = 5000;

const unsigned TEMPLATE_VERTICES = 33 * 33;

// The standard vertex: position, normal (not normalised), chunk-wide texture coordinate.
struct LodVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(LodVertex) == 32);

const unsigned HIRES_VERTICES = 4 * 32 * 32;  // four per tile
const unsigned HIRES_INDICES = 6 * 32 * 32;   // two triangles per tile

// The high-detail vertex: four of a chunk's own per tile, each with the
// texturing's three blending-layer coordinates, then the chunk-wide u, v
// (0 to 1, no inset).
struct HiresVertex {
    float position[3];
    float normal[3];
    float atlas[3][2];
    float uv[2];
};
static_assert(sizeof(HiresVertex) == 56);

struct StitchEntry {
    TrnCoord coord;
    unsigned side;
};

struct UpdateState {
    uint32_t lastStamp;
    TrnCoordRect window;
    uint32_t stampCounter;
    uint32_t burst;
    uint32_t budgetLevel;
    float camera[3];
    float target[3];
    int32_t cameraChunk[2];
    int32_t cameraCell[2];
    uint32_t flags;
    unsigned modelingPos;
    unsigned stitchPos;
    unsigned decimatePos;
    TArray<TrnCoord> installList;
    TArray<TrnCoord> modelingList;
    TArray<StitchEntry> stitchList;
    TArray<TrnCoord> decimateList;
    LodVertex vertexTemplate[TEMPLATE_VERTICES];
    TArray<HiresVertex> hiresVertices;  // the last high-detail build's
    int32_t templateChunk[2];  // the chunk the template holds, -1 for none
    unsigned buildRadius;      // in chunks
    uint64_t lastRunUnits;     // the budget of the last run, for measurements

    void Init();
    // From the terrain data's radius in world units.
    void SetBuildRadius(float radius);
};

// A run of the task loop; budget 0 takes the frame's own (burst and level).
// The units spent.
uint64_t Run(Terrain* terrain, uint32_t budget);
// TrnUpdate, answering the units its run spent.
uint64_t UpdateFrame(Terrain* terrain, const float camera[3], const float target[3], int runTasks);
// One run with the flush budget when tasks are queued.
void Flush(Terrain* terrain);
// Runs tasks (even while updates are disabled) until the chunk's first build
// is done or the queue holds nothing more for it.
void BuildNow(Terrain* terrain, Chunk* chunk, uint32_t budget);
// Queues a built chunk's pending pieces for installation, once.
void AddToInstallList(UpdateState* update, Chunk* chunk);
// Queues every resident chunk's build again under a new stamp.
void Rebuild(Terrain* terrain);
// Refresh flags: the textures must be made again (high-detail chunks are
// rebuilt), or the lighting changed (the intensities too).
const unsigned REFRESH_TEXTURE = 1;
const unsigned REFRESH_LIGHT = 2;
// Queues the retexturing of the built chunks of a rectangle under a new stamp.
void Refresh(Terrain* terrain, const TrnCoordRect& rect, unsigned flags);

// The units of one run: 1000 x (budget, or the larger of burst and level).
uint64_t RunUnits(const UpdateState& update, uint32_t budget);

}  // namespace ITerrain
