// The combiner: turns a model's world transforms into one matrix per
// transform group. Compiled once per change of geometry into a slot map and a
// short program, so that storing a world transform is one store and bringing
// every group matrix up to date is one pass over the program.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmatrix.h"

// The transform groups of one submodel's geometry.
struct GrCombinerGeometry {
    unsigned groupCount;
    unsigned transformRange;         // one above the largest transform index used
    const uint32_t* transformCount;  // per group, 1..4
    const uint32_t* transformIndex;  // the groups' indexes one after another
};

// Program sections, from the most transforms to the fewest, each ended by this word.
const uint32_t GR_COMBINER_END = 0xFFFFFFFF;

struct GrBoundSphere {
    float s[4];
};

struct GrCombiner {
    // Submodel i owns groups ranges[i] .. ranges[i + 1] - 1.
    TArray<uint32_t> ranges;
    // Group matrices first, then the world transforms that cannot live in a group's slot.
    TArray<GrMatrix> worldToCombined;
    TArray<uint32_t> instructions;
    // Slot of each world transform index.
    TArray<uint32_t> transformMap;
    // Per group: its bound in the geometry's space, filled by the owner after
    // a compile, and its sphere (centre, radius) in world space.
    TArray<GrBound> combinedBound;
    TArray<GrBoundSphere> transformedBound;
    uint32_t dirty = 0;
};

void IGrCombinerCompile(GrCombiner* combiner, unsigned count, const GrCombinerGeometry geometry[]);
// Runs the program when dirty and clears the flag. Returns the position of the
// first word of a record that names a slot out of range (the run stops
// there), else GR_COMBINER_END.
uint32_t IGrCombinerRun(GrCombiner* combiner);

// Logs a program that stopped at a word position, then compiles it again.
void IGrCombinerDumpError(GrCombiner* combiner, unsigned count, const GrCombinerGeometry geometry[],
                          uint32_t position, uint32_t userTag);
// Moves the group spheres by their group matrices and gives each of the count
// submodels its world bound.
void IGrCombinerTransformBounds(GrCombiner* combiner, unsigned count, GrBound submodelBound[]);

// Widens a horizontal radius about a point (x and y only) and a height range
// [min z, max z] to take in every sphere of non-zero radius.
void IGrCombinerExtent(unsigned count, const GrBoundSphere spheres[], Coord3f point, float* radius,
                       float heightRange[2]);

unsigned IGrCombinerGetTransformCount(const GrCombiner& combiner);
GrMatrix* IGrCombinerGetTransform(GrCombiner* combiner, unsigned index);
// World transforms by index, to keep them across a recompile.
void IGrCombinerGather(const GrCombiner& combiner, TArray<GrMatrix>* out);
void IGrCombinerScatter(GrCombiner* combiner, unsigned count, const GrMatrix matrices[]);
