// The camera's footprint on a horizontal grid: the view frustum projected
// onto the ground plane, described conservatively by an overall cell
// rectangle and, per grid row, the columns it covers, so that a caller walks
// a row's cells without testing them against planes.
#pragma once

#include "engine/gr/grmatrix.h"

// A footprint edge a x + b y + c = 0, (a, b) about unit length and pointing
// out of the footprint: inside points give a x + b y + c <= 0.
struct GrCullLine {
    float a;
    float b;
    float c;
};

const unsigned MAX_LINE_COUNT = 5;

struct GrCullGridStep {
    float x;
    float y;
};

struct GrCullRowRange {
    int min;  // inclusive
    int max;  // exclusive
};

struct GrCullRow {
    int first;
    int end;
};

struct GrCullBounds {
    int x0;
    int y0;
    int x1;
    int y1;
};

const unsigned GR_CULL_FRUSTUM_PLANES = 5;  // left, bottom, right, top, far
const unsigned GR_CULL_FRUSTUM_POINTS = 5;  // the eye, then the far corners
const unsigned GR_CULL_EDGES = 8;

// From the current camera. horzLineData gets one entry per row of
// horzLineRange; without it the range must be empty and overallBounds given.
void GrCullComputeFootprint(GrCullGridStep gridStep, GrCullRowRange horzLineRange, GrCullRow* horzLineData,
                            GrCullBounds* overallBounds);
// The same for a given frustum (normals pointing out of it).
void GrCullComputeFootprintFrom(const float (*planes)[4], const Coord3f* points, GrCullGridStep gridStep,
                                GrCullRowRange horzLineRange, GrCullRow* horzLineData, GrCullBounds* overallBounds);
// Adds the ground line of frustum edge `edge`, if it bounds the footprint.
void GrCullAddEdgeLine(unsigned* lineCount, GrCullLine lines[MAX_LINE_COUNT], const float (*planes)[4],
                       const Coord3f* points, unsigned edge);
