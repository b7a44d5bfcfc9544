// Gathering of the path builder's input: seeds from the map's start points,
// segments, links and seeds from the collision records.
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/path/pathint.h"

// Converts start points and collision records into the segments, links and seeds the path builder
// takes. Both gatherers append to the caller's arrays and stop with false at the first bad record,
// leaving what was added before it. PathSegmentMake stores a segment from its end with the greater
// y, or the greater x on a tie, so the stored direction may be opposite to the drawn one, and the
// sides of a link are swapped to match. A segment of no length is refused and its output left
// untouched.
bool PathSegmentMake(double ax, double ay, double bx, double by, uint16_t map, int16_t link, PathSegment* segment) {
    if (ax == bx && ay == by)
        return false;
    const bool bHigher = by > ay || (by == ay && bx >= ax);
    if (bHigher)
        *segment = PathSegment{bx, by, ax, ay, ax - bx, ay - by, map, link};
    else
        *segment = PathSegment{ax, ay, bx, by, bx - ax, by - ay, map, link};
    return true;
}

bool PathGatherStartSeeds(unsigned startCount, const float* startPoints, TArray<PathBuildSeed>* seeds) {
    ASSERT(startPoints || !startCount);
    for (unsigned i = 0; i < startCount; ++i) {
        const float x = startPoints[2 * i], y = startPoints[2 * i + 1];
        // Written so that a NaN fails too.
        if (!(x < PATH_START_LIMIT && x > -PATH_START_LIMIT && y < PATH_START_LIMIT && y > -PATH_START_LIMIT)) {
            PathLogAt(LOG_ERROR, "Path: start point %u at (%g, %g) lies outside the map", i, x, y);
            return false;
        }
        // Seeds lie on multiples of 4, snapped toward zero.
        const int16_t sx = (int16_t)(MathRoundToInt(x) / 4), sy = (int16_t)(MathRoundToInt(y) / 4);
        // 7.6 rounds to 8 and stays 8; -7.2 rounds to -7, divides to -1 and gives -4.
        seeds->Add(PathBuildSeed{sx * 4.0, sy * 4.0, 0});
    }
    return true;
}

namespace {

// The side values of a link; reversed when the stored segment runs from the
// next record to this one.
uint8_t SideFlags(int32_t flags, bool reversed) {
    // Bit 1 and bit 2 stand for the two sides along the stored direction, so a reversed segment
    // exchanges them.
    uint8_t side = 0;
    if (flags & PATH_POINT_SIDE_A)
        side |= reversed ? 2 : 1;
    if (flags & PATH_POINT_SIDE_B)
        side |= reversed ? 1 : 2;
    return side;
}

}  // namespace

bool PathGatherCollision(unsigned pointCount, const PathCollisionPoint* points, PathGathered* out) {
    ASSERT(points || !pointCount);
    int plane = -1;
    unsigned planeFirstLink = out->links.Count();
    for (unsigned i = 0; i < pointCount; ++i) {
        const PathCollisionPoint& a = points[i];
        if (a.plane < 0 || a.plane < plane || a.plane > 0xFFFF) {
            PathLogAt(LOG_ERROR, "Path: collision point %u has plane %d after plane %d", i, a.plane, plane);
            return false;
        }
        if (!PathCoordInRange(a.x) || !PathCoordInRange(a.y)) {
            PathLogAt(LOG_ERROR, "Path: collision point %u lies outside any map (%g, %g)", i, a.x, a.y);
            return false;
        }
        // Planes arrive in ascending order, so one running start is enough to number links within
        // their plane: after three links on plane 0, the first link of plane 1 is again 0.
        if (a.plane != plane) {
            plane = a.plane;
            planeFirstLink = out->links.Count();
        }
        if (a.flags & PATH_POINT_SEED) {
            out->seeds.Add(PathBuildSeed{a.x, a.y, a.plane});
            continue;
        }
        // The last record has no next one to join.
        if ((a.flags & PATH_POINT_LAST) || i + 1 == pointCount)
            continue;
        const PathCollisionPoint& b = points[i + 1];
        PathSegment segment;
        if (!PathSegmentMake(a.x, a.y, b.x, b.y, (uint16_t)a.plane, -1, &segment)) {
            PathLogAt(LOG_INFO, "Degenerate pathing segment at (%g, %g)", a.x, a.y);
            continue;
        }
        if (a.flags & PATH_POINT_LINK) {
            const unsigned index = out->links.Count() - planeFirstLink;
            // The segment's link is a signed 16-bit number in which -1 stands for no link.
            if (index > 0x7FFF) {
                PathLogAt(LOG_ERROR, "Path: plane %d has more links than a segment can name", plane);
                return false;
            }
            segment.link = (int16_t)index;
            // PathSegmentMake has refused equal ends, so a start that matches b can only mean that
            // the ends were exchanged.
            const bool reversed = segment.sx == b.x && segment.sy == b.y;
            out->links.Add(PathLink{(uint16_t)a.plane, a.otherPlane, a.linkId, SideFlags(a.flags, reversed)});
        }
        out->segments.Add(segment);
    }
    return true;
}
