// The records of the sight data, shared by its import, build and query.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/map/sight/sight.h"

const uint32_t SIGHT_MAGIC = 0x53474854;
const uint32_t SIGHT_VERSION = 2;
const unsigned SIGHT_NODE_BYTES = 16;  // before its placement indices
const unsigned SIGHT_PLACEMENT_BYTES = 56;

enum ESightSection {
    SIGHT_SECTION_NODES = 0,
    SIGHT_SECTION_PLACEMENTS = 1,
    SIGHT_SECTION_MODELS = 2,
    SIGHT_SECTION_END = 255,
};

// World to model space: local coordinate i = rows[i] . (x, y, z, 1).
struct StPlacement {
    uint32_t model;  // byte offset in the model bytes
    float rows[3][4];
    uint32_t sightId;
};

// Immutable once made; the stored sections exactly as in the chunk.
struct SightData : CHandleObject {
    ~SightData() override;
    float rectA[4];
    float rectB[4];
    TArray<uint8_t> nodes;
    TArray<StPlacement> placements;
    TArray<uint8_t> models;
    std::unordered_map<uint32_t, unsigned> ids;  // sight id to placement index
    // The largest world length of a model unit over the placements: a thick
    // line's radius applies in model space.
    float largestScale;
};

// A piece of a queried line still to walk down the tree from a node.
struct SightPart {
    uint32_t node;
    unsigned axis;
    float s[3];
    float e[3];
};

struct Sight {
    SightData* data;
    TArray<uint32_t> stamps;   // per placement: the query that last tested it
    TArray<uint32_t> options;  // per placement
    uint32_t queryCounter;
    TArray<SightPart> pending;  // the line query's stack, kept to spare an allocation a query
};

// A new sight over the data (which it owns), stamps and options sized to its placements.
Sight* SightCreate(SightData* data);

// The three content sections from the placements' solids: the nodes (the
// root at offset 0), the placements and the models.
void SightBuild(const float mapRect[4], const SightPlacementInput* placements, unsigned placementCount,
                TArray<uint8_t>* nodes, TArray<uint8_t>* placementBytes, TArray<uint8_t>* models);

// The solid test in model space (planes of four f32 in the chunk's bytes): a
// hit lowers *fraction. radius 0 is the thin line, which a line starting
// inside the solid does not hit; radius > 0 grows the solid and hits such a
// line at 0; radius < 0 shrinks it.
bool SightHitSolid(const uint8_t* planes, unsigned planeCount, const float s[3], const float e[3], float radius,
                   float* fraction);
