/*
 * Blends up to four world transforms into each group matrix by means of a small precompiled
 * program. Compile gives every transform a slot, where possible that of a group using it, and
 * writes a record (target slot, then source slots) for each group whose matrix is not simply its
 * transform. Callers store transforms through the slot map and Run replays the records in place.
 * Inputs and results share slots, so a run overwrites some transforms it has read, and those must
 * be stored again before the next one. TransformBounds needs the group matrices of a finished run.
 */
#include "engine/gr/grcombiner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"

namespace {

const uint32_t NONE = 0xFFFFFFFF;
// Group numbers are subtracted from multiples of this to form ranking keys, so they must stay
// below it for the transform count to dominate.
const uint32_t KEY_PER_TRANSFORM = 0x1000000;
const unsigned MAX_GROUP_TRANSFORMS = 4;
const float WEIGHT[MAX_GROUP_TRANSFORMS + 1] = {0, 1, 0.5f, 0.33333334f, 0.25f};

// Reused between compiles.
TArray<uint32_t> s_bestKey;

// dest = the average of the sources, flags or-ed; a single source is copied.
void Combine(GrMatrix* slots, const uint32_t record[], unsigned sources) {
    GrMatrix& dest = slots[record[0]];
    if (sources == 1) {
        dest = slots[record[1]];
        return;
    }
    // Summed in a local because the target slot can be one of the sources.
    GrMatrix sum = slots[record[1]];
    for (unsigned s = 2; s <= sources; ++s) {
        const GrMatrix& m = slots[record[s]];
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 4; ++j)
                sum.m[i][j] += m.m[i][j];
        sum.flags |= m.flags;
    }
    for (auto& row : sum.m)
        for (float& v : row)
            v *= WEIGHT[sources];
    dest = sum;
}

}  // namespace

void IGrCombinerCompile(GrCombiner* combiner, unsigned count, const GrCombinerGeometry geometry[]) {
    GrCombiner& c = *combiner;
    unsigned transformRange = 0;
    c.ranges.SetCountExact(count + 1);
    c.ranges[0] = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (geometry[i].transformRange > transformRange)
            transformRange = geometry[i].transformRange;
        // Running totals: group counts 2, 0 and 3 give ranges 0, 2, 2, 5.
        c.ranges[i + 1] = c.ranges[i] + geometry[i].groupCount;
    }
    const uint32_t combinedTransformRange = c.ranges[count];
    ASSERT_TEXT(combinedTransformRange, "combinedTransformRange");

    s_bestKey.SetCount(transformRange);
    c.transformMap.SetCount(transformRange);
    memset(s_bestKey.Ptr(), 0xFF, s_bestKey.Bytes());
    memset(c.transformMap.Ptr(), 0xFF, c.transformMap.Bytes());

    // Each transform goes to the group with the fewest transforms that uses
    // it; between equal sizes, to the higher group number.
    unsigned totalTransformCount = 0;
    uint32_t group = 0;
    for (unsigned i = 0; i < count; ++i) {
        const GrCombinerGeometry& geo = geometry[i];
        const uint32_t* index = geo.transformIndex;
        for (unsigned g = 0; g < geo.groupCount; ++g, ++group) {
            const uint32_t n = geo.transformCount[g];
            ASSERT_TEXT(n, "transformCount");
            ASSERT_TEXT(n <= MAX_GROUP_TRANSFORMS, "transformCount <= 4");
            totalTransformCount += n;
            // Smaller is better: two transforms in group 5 give 0x1FFFFFB, while one in group 3
            // gives 0xFFFFFD and wins. With equal counts the higher group number gives the smaller
            // key.
            const uint32_t key = n * KEY_PER_TRANSFORM - group;
            for (unsigned k = 0; k < n; ++k, ++index) {
                const uint32_t t = *index;
                ASSERT(t < transformRange);
                if (key < s_bestKey[t]) {
                    s_bestKey[t] = key;
                    c.transformMap[t] = group;
                }
            }
        }
    }

    // Only the lowest transform of a shared group lives in the group's slot;
    // the others, and transforms no group uses, get slots above the groups.
    unsigned directPlacements = 0;
    uint32_t next = combinedTransformRange;
    // Runs downwards so that every lower transform still holds its group number when t is compared
    // with it; the lowest one therefore keeps the slot. With a single group using transforms 0 and
    // 1, transform 1 moves to slot 1 and transform 0 stays in slot 0.
    for (unsigned t = transformRange; t-- > 0;) {
        uint32_t& slot = c.transformMap[t];
        // Only a one-transform group yields a key this low (group 0 gives exactly this value). Its
        // matrix is the transform itself, so it needs no record.
        if (s_bestKey[t] <= KEY_PER_TRANSFORM) {
            ++directPlacements;
            continue;
        }
        if (slot == NONE) {
            slot = next++;
            continue;
        }
        for (unsigned u = 0; u < t; ++u) {
            if (c.transformMap[u] == slot) {
                slot = next++;
                break;
            }
        }
    }
    c.worldToCombined.SetCountExact(next);
    // Every slot starts as zero, so transforms must be stored after a compile; gather them
    // beforehand to keep them.
    memset((void*)c.worldToCombined.Ptr(), 0, c.worldToCombined.Bytes());
    ASSERT_TEXT(combinedTransformRange >= directPlacements, "combinedTransformRange >= directPlacements");
    ASSERT_TEXT(totalTransformCount >= combinedTransformRange, "totalTransformCount >= combinedTransformRange");

    // One target word per group, one word per source and four end words, less the two words of
    // each directly placed transform. Groups {0} and {0, 1} give 2 + 3 - 2 + 4 = 7: two bare ends,
    // then 1 0 1 end, then a last end.
    const unsigned instructionCount = combinedTransformRange + totalTransformCount - 2 * directPlacements + 4;
    c.instructions.SetCountExact(instructionCount);
    unsigned instruction = 0;
    // This order keeps sources intact. A transform placed in a group's slot sits in the smallest
    // group using it, the highest numbered among equals. Larger groups run in earlier sections and
    // equal ones earlier in the same section, so every other reader is done before that slot is
    // overwritten.
    for (unsigned sources = MAX_GROUP_TRANSFORMS; sources >= 1; --sources) {
        group = 0;
        for (unsigned i = 0; i < count; ++i) {
            const GrCombinerGeometry& geo = geometry[i];
            const uint32_t* index = geo.transformIndex;
            for (unsigned g = 0; g < geo.groupCount; ++g, ++group) {
                const uint32_t n = geo.transformCount[g];
                // A one-transform group still needs a copy when its transform was placed in a
                // higher-numbered group.
                if (n == sources && !(n == 1 && c.transformMap[*index] == group)) {
                    ASSERT(instruction + 1 + n <= instructionCount);
                    c.instructions[instruction++] = group;
                    for (unsigned k = 0; k < n; ++k)
                        c.instructions[instruction++] = c.transformMap[index[k]];
                }
                index += n;
            }
        }
        ASSERT(instruction < instructionCount);
        c.instructions[instruction++] = GR_COMBINER_END;
    }
    ASSERT_TEXT(instruction == instructionCount, "instruction == instructionCount");
    c.combinedBound.SetCountExact(combinedTransformRange);
    c.transformedBound.SetCountExact(combinedTransformRange);
    c.dirty = 1;
}

uint32_t IGrCombinerRun(GrCombiner* combiner) {
    GrCombiner& c = *combiner;
    if (!c.dirty)
        return GR_COMBINER_END;
    // Cleared even if the run stops at a bad record; IGrCombinerDumpError sets it again by
    // recompiling.
    c.dirty = 0;
    const uint32_t* program = c.instructions.Ptr();
    const unsigned words = c.instructions.Count();
    const unsigned slots = c.worldToCombined.Count();
    unsigned position = 0;
    for (unsigned sources = MAX_GROUP_TRANSFORMS; sources >= 1; --sources) {
        for (;;) {
            if (position >= words)
                return position;
            if (program[position] == GR_COMBINER_END)
                break;
            if (position + sources >= words)
                return position;
            // All words are checked before anything is written, so a bad record changes no slot. A
            // stray end word fails too, being above every slot number.
            for (unsigned k = 0; k <= sources; ++k)
                if (program[position + k] >= slots)
                    return position;
            Combine(c.worldToCombined.Ptr(), program + position, sources);
            position += sources + 1;
        }
        ++position;
    }
    return GR_COMBINER_END;
}

unsigned IGrCombinerGetTransformCount(const GrCombiner& combiner) {
    return combiner.transformMap.Count();
}

GrMatrix* IGrCombinerGetTransform(GrCombiner* combiner, unsigned index) {
    ASSERT_TEXT(index < combiner->transformMap.Count(), "index < m_worldToCombined.Count()");
    // Writing through the pointer does not set dirty, so the caller must do that for the next run
    // to take effect. After a run the slot may hold a group's average instead of the transform.
    return &combiner->worldToCombined[combiner->transformMap[index]];
}

void IGrCombinerGather(const GrCombiner& combiner, TArray<GrMatrix>* out) {
    const unsigned count = combiner.transformMap.Count();
    out->SetCount(count);
    for (unsigned k = 0; k < count; ++k)
        (*out)[k] = combiner.worldToCombined[combiner.transformMap[k]];
}

void IGrCombinerScatter(GrCombiner* combiner, unsigned count, const GrMatrix matrices[]) {
    const unsigned transforms = combiner->transformMap.Count();
    // Surplus matrices are ignored; transforms without one keep what their slot holds.
    for (unsigned k = 0; k < count && k < transforms; ++k)
        combiner->worldToCombined[combiner->transformMap[k]] = matrices[k];
    combiner->dirty = 1;
}

void IGrCombinerDumpError(GrCombiner* combiner, unsigned count, const GrCombinerGeometry geometry[],
                          uint32_t position, uint32_t userTag) {
    const TArray<uint32_t>& program = combiner->instructions;
    const unsigned words = program.Count();
    LogPrintf(LOG_ERROR, "GrCombiner: Invalid combine instruction at %u of %u for model 0x%x", position, words,
              userTag);
    const unsigned SHOWN = 8;
    const bool all = words < SHOWN;
    const unsigned first = all ? 0 : position;
    // Shows at most eight words from the stop position: position 17 of 20 shows three.
    const unsigned last = all ? words : (words - position < SHOWN ? words : position + SHOWN);
    char line[64 + 9 * SHOWN];
    int length = snprintf(line, sizeof(line), "%s", all ? "GrCombiner: All instructions: " : "GrCombiner: Instructions: ");
    for (unsigned i = first; i < last; ++i)
        length += snprintf(line + length, sizeof(line) - length, "%08x ", program[i]);
    LogPrintf(LOG_ERROR, "%s", line);
    // Comes after the logging because it replaces the program. It also zeroes the matrices, so the
    // caller must store the transforms again.
    IGrCombinerCompile(combiner, count, geometry);
}

void IGrCombinerTransformBounds(GrCombiner* combiner, unsigned count, GrBound submodelBound[]) {
    GrCombiner& c = *combiner;
    ASSERT_TEXT(c.transformedBound.Count(), "m_combinedTransformedBound.Count()");
    ASSERT_TEXT(c.transformedBound.Count() == c.combinedBound.Count(),
                "m_combinedTransformedBound.Count() == m_combinedBound.Count()");
    const uint32_t MOVES = GR_MATRIX_ROTATE | GR_MATRIX_SCALE;
    for (unsigned g = c.combinedBound.Count(); g-- > 0;) {
        const GrBound& bound = c.combinedBound[g];
        const GrMatrix& m = c.worldToCombined[g];
        float* sphere = c.transformedBound[g].s;
        Coord3f centre = bound.m_centre;
        float radius = bound.m_sphereRadius;
        if (m.flags & MOVES) {
            centre = GrMatrixTransformPoint(m, centre);
            // The largest scale keeps the sphere big enough under uneven scaling.
            radius *= GrMatrixGetMaxScale(m);
        } else {
            centre = centre + Coord3f{m.m[0][3], m.m[1][3], m.m[2][3]};
        }
        sphere[0] = centre.x;
        sphere[1] = centre.y;
        sphere[2] = centre.z;
        sphere[3] = radius;
    }
    ASSERT(c.ranges.Count() == count + 1);
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t a = c.ranges[i];
        const uint32_t b = c.ranges[i + 1];
        const GrMatrix& m = c.worldToCombined[a];
        // A lone group that is only translated keeps its own bound, moved by the matrix; otherwise
        // the bound is built anew from the group spheres.
        if (b - a == 1 && !(m.flags & MOVES)) {
            submodelBound[i] = c.combinedBound[a];
            submodelBound[i].m_centre = submodelBound[i].m_centre + Coord3f{m.m[0][3], m.m[1][3], m.m[2][3]};
        } else {
            GrBoundFromSpheres(&submodelBound[i], b - a, reinterpret_cast<const float(*)[4]>(&c.transformedBound[a]));
        }
    }
}

void IGrCombinerExtent(unsigned count, const GrBoundSphere spheres[], Coord3f point, float* radius,
                       float heightRange[2]) {
    for (unsigned i = 0; i < count; ++i) {
        const float* s = spheres[i].s;
        if (s[3] == 0)
            continue;
        // The caller presets the radius and height range, which only ever widen. A sphere at (3,
        // 4, 10) of radius 2, measured from the origin, asks for radius 7 and heights 8 to 12.
        const float dx = s[0] - point.x;
        const float dy = s[1] - point.y;
        *radius = std::max(*radius, std::sqrt(dx * dx + dy * dy) + s[3]);
        heightRange[0] = std::min(heightRange[0], s[2] - s[3]);
        heightRange[1] = std::max(heightRange[1], s[2] + s[3]);
    }
}
