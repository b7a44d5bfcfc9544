/*
 * Finds which grid cells the view frustum covers when seen from above. The eye and far corners
 * give the overall cell rectangle; the frustum edges that form the outline become lines with an
 * outer side, and each requested row inside the rectangle starts at the full x extent and is
 * narrowed by every line. Rounding is outward, so a partly covered cell counts as covered. The
 * frustum is either passed in or taken from the current transform.
 */
#include "engine/gr/grcull.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grxform.h"

namespace {

// Per frustum edge: its two planes, its endpoints, and the points that must
// lie within the edge's length of both endpoints when plane A (N) or plane
// B (M) is vertical; otherwise the vertical plane's edge is not on the
// footprint's outline.
struct EdgeRow {
    unsigned char planeA, planeB, p, q, n1, n2, m1, m2;
};

const EdgeRow EDGES[GR_CULL_EDGES] = {
    {0, 1, 0, 1, 4, 4, 2, 2}, {1, 2, 0, 2, 1, 1, 3, 3}, {2, 3, 0, 3, 2, 2, 4, 4}, {3, 0, 0, 4, 3, 3, 1, 1},
    {0, 4, 1, 4, 0, 0, 3, 2}, {1, 4, 2, 1, 0, 0, 4, 4}, {2, 4, 3, 2, 0, 0, 1, 4}, {3, 4, 4, 3, 0, 0, 2, 1},
};

// Row overallBounds may cross by rounding, not by more.
const float TOLERANCE = 0.1f;

float DistanceSquared(Coord3f a, Coord3f b) {
    const Coord3f d = a - b;
    return Dot(d, d);
}

// Whether both test points lie within sqrt(length) of both endpoints.
bool WithinEdge(Coord3f p, Coord3f q, float length, Coord3f t1, Coord3f t2) {
    return DistanceSquared(p, t1) <= length && DistanceSquared(q, t1) <= length && DistanceSquared(p, t2) <= length &&
           DistanceSquared(q, t2) <= length;
}

}  // namespace

void GrCullAddEdgeLine(unsigned* lineCount, GrCullLine lines[MAX_LINE_COUNT], const float (*planes)[4],
                       const Coord3f* points, unsigned edge) {
    ASSERT(edge < GR_CULL_EDGES);
    const EdgeRow& row = EDGES[edge];
    const Coord3f p = points[row.p];
    const Coord3f q = points[row.q];
    // Seen from above, such an edge is a single point; returning here also keeps the squared
    // length below from being zero.
    if (p.x == q.x && p.y == q.y)
        return;
    const float* normalA = planes[row.planeA];
    const float* normalB = planes[row.planeB];
    // Both planes face up or both face down, so the edge lies inside the outline. An outline edge
    // separates an upward plane from a downward one; a zero z means a vertical plane, which the
    // tests below settle.
    if ((normalA[2] < 0 && normalB[2] < 0) || (normalA[2] > 0 && normalB[2] > 0))
        return;
    const float length = DistanceSquared(p, q);
    if (normalA[2] == 0 && !WithinEdge(p, q, length, points[row.n1], points[row.n2]))
        return;
    if (normalB[2] == 0 && !WithinEdge(p, q, length, points[row.m1], points[row.m2]))
        return;

    // The pair (dy, dx) is perpendicular to the edge: for p (0, 0) and q (0, 10) it is (-10, 0),
    // scaled to about (-1, 0).
    const float dy = p.y - q.y;
    const float dx = q.x - p.x;
    float scale = dx * dx + dy * dy;
    MathFastInvSqrt(&scale);
    GrCullLine line = {dy * scale, dx * scale, 0};
    line.c = -(line.a * p.x + line.b * p.y);
    // Lines along the x axis add nothing to the overall overallBounds' horzLineData.
    if (line.a == 0)
        return;

    // The summed outward normals show which side is outside. If the line's normal lies on the
    // other side of the edge, the whole line is negated, which leaves its points the same: in the
    // case above, a sum pointing to +x turns (-1, 0) into (1, 0).
    const float sx = normalA[0] + normalB[0];
    const float sy = normalA[1] + normalB[1];
    const float ex = q.x - p.x;
    const float ey = q.y - p.y;
    if ((sx * ey - sy * ex > 0) != (line.a * ey - line.b * ex > 0))
        line = {-line.a, -line.b, -line.c};

    for (unsigned i = 0; i < *lineCount; ++i) {
        if (lines[i].a == line.a && lines[i].b == line.b && lines[i].c == line.c)
            return;
    }
    // Five projected points have an outline of at most five sides.
    ASSERT(*lineCount < MAX_LINE_COUNT);
    lines[(*lineCount)++] = line;
}

void GrCullComputeFootprintFrom(const float (*planes)[4], const Coord3f* points, GrCullGridStep gridStep,
                                GrCullRowRange horzLineRange, GrCullRow* horzLineData, GrCullBounds* overallBounds) {
    ASSERT(gridStep.x > 0);
    ASSERT(gridStep.y > 0);
    ASSERT(horzLineData || (horzLineRange.min == horzLineRange.max));
    ASSERT(horzLineData || overallBounds);
    ASSERT(horzLineRange.min <= horzLineRange.max);

    float minX = points[0].x, maxX = points[0].x;
    float minY = points[0].y, maxY = points[0].y;
    for (unsigned i = 1; i < GR_CULL_FRUSTUM_POINTS; ++i) {
        minX = points[i].x < minX ? points[i].x : minX;
        maxX = points[i].x > maxX ? points[i].x : maxX;
        minY = points[i].y < minY ? points[i].y : minY;
        maxY = points[i].y > maxY ? points[i].y : maxY;
    }
    const float invStepX = 1.0f / gridStep.x;
    const float invStepY = 1.0f / gridStep.y;
    // With a step of 10, x from -3 to 25 gives x0 = -1 and x1 = 3, the end excluded.
    const GrCullBounds overall = {MathFloorToInt(minX * invStepX), MathFloorToInt(minY * invStepY),
                                  MathCeilToInt(maxX * invStepX), MathCeilToInt(maxY * invStepY)};

    GrCullLine lines[MAX_LINE_COUNT];
    unsigned lineCount = 0;
    for (unsigned edge = 0; edge < GR_CULL_EDGES; ++edge)
        GrCullAddEdgeLine(&lineCount, lines, planes, points, edge);

    for (int i = horzLineRange.min; i < horzLineRange.max; ++i) {
        GrCullRow& out = horzLineData[i - horzLineRange.min];
        if (i < overall.y0 || i >= overall.y1) {
            out = {0, 0};
            continue;
        }
        const float yLow = gridStep.y * (float)i;
        const float yHigh = yLow + gridStep.y;
        float x0 = minX;
        float x1 = maxX;
        for (unsigned l = 0; l < lineCount; ++l) {
            const GrCullLine* curr = &lines[l];
            ASSERT_TEXT(curr->a != 0, "curr->x");
            // The end of the row where the line lies furthest out.
            const float y = curr->b > 0 ? yLow : yHigh;
            // For 0.6x + 0.8y - 8 = 0 and the row from 0 to 10, y = 0 gives x = 13.3 and y = 10
            // gives 0; using 13.3 keeps the widest part of the row.
            const float x = (-y * curr->b - curr->c) / curr->a;
            // The sign of a tells which end the line limits: a negative one points towards lower
            // x, so the line raises x0.
            if (curr->a < 0)
                x0 = x > x0 ? x : x0;
            else
                x1 = x < x1 ? x : x1;
        }
        ASSERT(x1 + TOLERANCE >= x0);
        out = {MathFloorToInt(x0 * invStepX), MathCeilToInt(x1 * invStepX)};
    }
    if (overallBounds)
        *overallBounds = overall;
}

void GrCullComputeFootprint(GrCullGridStep gridStep, GrCullRowRange horzLineRange, GrCullRow* horzLineData,
                            GrCullBounds* overallBounds) {
    const float (*planes)[4];
    const Coord3f* points;
    GrTransformGetFrustum(GrTransformGetCurrent(), &planes, &points);
    GrCullComputeFootprintFrom(planes, points, gridStep, horzLineRange, horzLineData, overallBounds);
}
