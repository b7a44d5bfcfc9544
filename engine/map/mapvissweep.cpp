// The horizon rays: from the camera's cell to every cell of the grid's
// perimeter, a Bresenham walk over the lattice of cell corners that keeps
// the line of sight over the highest ground met so far. A cell that rises
// above the line is seen (and, once the line has reached the water level,
// seen in the water too); one under it is hidden.
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/map/mapvisint.h"

namespace {

const float INFINITE = std::numeric_limits<float>::infinity();
// A ray that met a hidden cell this close to the camera gets a second one
// from the cell's other corners, for the neighbouring targets too.
const unsigned NEAR_HIDDEN_STEPS = 10;

struct Point {
    int x, y;
};

struct Ray {
    Point from;
    Point major, minor;  // unit steps
    unsigned majorDelta, minorDelta;
    Point offset1, offset2;  // corner to the cell entered by a major / minor step
    float eye;
};

int Sign(int v) {
    return (v > 0) - (v < 0);
}

Ray SetupRay(Point from, Point to, float eye) {
    Ray ray;
    ray.from = from;
    ray.eye = eye;
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int sx = Sign(dx), sy = Sign(dy);
    const bool xMajor = std::abs(dy) <= std::abs(dx);
    ray.major = xMajor ? Point{sx, 0} : Point{0, sy};
    ray.minor = xMajor ? Point{0, sy} : Point{sx, 0};
    ray.majorDelta = (unsigned)std::abs(xMajor ? dx : dy);
    ray.minorDelta = (unsigned)std::abs(xMajor ? dy : dx);
    // Offsets by direction: y-major first, x-major second.
    struct Offsets {
        Point yMajor1, yMajor2, xMajor1, xMajor2;
    };
    static const Offsets TABLE[4] = {
        {{0, -1}, {-1, 0}, {-1, 0}, {-1, 0}},      // east, south or level
        {{-1, -1}, {-1, -1}, {0, 0}, {-1, -1}},    // south, west or straight
        {{-1, 0}, {0, -1}, {0, -1}, {0, -1}},      // west, north or level
        {{0, 0}, {0, 0}, {-1, -1}, {0, 0}},        // north, east or straight
    };
    unsigned row;
    if (sx > 0 && sy >= 0) {
        row = 0;
    } else if (sy > 0 && sx <= 0) {
        row = 1;
    } else if (sx < 0 && sy <= 0) {
        row = 2;
    } else {
        ASSERT_TEXT(sy < 0, "dirSign.y < 0");
        ASSERT_TEXT(sx >= 0, "dirSign.x >= 0");
        row = 3;
    }
    ray.offset1 = xMajor ? TABLE[row].xMajor1 : TABLE[row].yMajor1;
    ray.offset2 = xMajor ? TABLE[row].xMajor2 : TABLE[row].yMajor2;
    return ray;
}

class CRayWalk {
public:
    CRayWalk(MapVisState& s, const Ray& ray) : m_s(s), m_ray(ray), m_h(ray.eye) {}

    // The steps from the camera to the nearest hidden cell, +infinity for none.
    float Cast() {
        Point pos = m_ray.from;
        unsigned error = 0;
        for (;;) {
            pos.x += m_ray.major.x;
            pos.y += m_ray.major.y;
            m_h += m_slope;
            ++m_steps;
            if (!Test({pos.x + m_ray.offset1.x, pos.y + m_ray.offset1.y}))
                break;
            error += m_ray.minorDelta;
            if (error >= m_ray.majorDelta) {
                error -= m_ray.majorDelta;
                pos.x += m_ray.minor.x;
                pos.y += m_ray.minor.y;
                if (!Test({pos.x + m_ray.offset2.x, pos.y + m_ray.offset2.y}))
                    break;
            }
        }
        // A line of sight that still fell when it ran off the terrain would
        // meet the water beyond it.
        if (m_h == MAP_VIS_WALL && m_slope > 0)
            SetBit(MAP_VIS_TYPE_REFLECTION, m_last);
        return m_hiddenSteps;
    }

private:
    // False when the ray ends here.
    bool Test(Point cell) {
        ASSERT_TEXT((unsigned)cell.x < MAP_CX, "testPos.x < MAP_CX");
        ASSERT_TEXT((unsigned)cell.y < MAP_CY, "testPos.y < MAP_CY");
        m_last = cell;
        if (m_h <= m_s.heightCeiling)
            return false;
        const MapVisHeight& height = m_s.heightGrid[cell.y][cell.x];
        if (m_h <= height.min) {
            m_hiddenSteps = std::fmin(m_hiddenSteps, (float)m_steps);
        } else {
            if (height.max < m_h) {
                m_h = height.max;
                if (m_h <= m_s.heightCeiling)
                    return false;
                ASSERT_TEXT(m_steps, "steps");
                m_slope = (m_h - m_ray.eye) / (float)m_steps;
            }
            if (m_h >= m_s.waterLevel)
                m_reflecting = true;
            SetBit(MAP_VIS_TYPE_NORMAL, cell);
            if (m_reflecting)
                SetBit(MAP_VIS_TYPE_REFLECTION, cell);
        }
        ASSERT_TEXT(!std::isnan(height.max), "!isnan(height.max)");
        ASSERT_TEXT(!std::isnan(m_s.heightCeiling), "!isnan(s_heightCeiling)");
        ASSERT_TEXT(height.max > m_s.heightCeiling, "height.max > s_heightCeiling");
        return true;
    }

    void SetBit(unsigned type, Point cell) { m_s.visBits[type][cell.y][cell.x >> 5] |= 1u << (cell.x & 31); }

    MapVisState& m_s;
    const Ray& m_ray;
    float m_h;
    float m_slope = INFINITE;
    unsigned m_steps = 0;
    float m_hiddenSteps = INFINITE;
    bool m_reflecting = false;
    Point m_last = {0, 0};
};

float CastRay(MapVisState& s, Point from, Point to) {
    return CRayWalk(s, SetupRay(from, to, s.eyeHeight)).Cast();
}

// The perimeter from (399, y) south, west, north, east and south again to y: 4 x 399 targets.
Point NextTarget(Point t) {
    const int last = (int)MAP_CX - 1;
    if (t.x == last && t.y != last)
        return {t.x, t.y + 1};
    if (t.y == 0)
        return {t.x + 1, t.y};
    if (t.x == 0)
        return {t.x, t.y - 1};
    ASSERT_TEXT(t.y == last, "occluder.y == MAP_CY - 1");
    return {t.x - 1, t.y};
}

}  // namespace

void MapVisSweep() {
    MapVisState& s = MapVisGetState();
    memset(s.visBits, 0, sizeof(s.visBits));
    s.heightCeiling = std::fmin(s.eyeHeight, s.heightMin - 1);
    const Point c = {(int)s.cameraBlock[0], (int)s.cameraBlock[1]};
    Point t = {(int)MAP_CX - 1, c.y};
    bool previousNear = false;
    do {
        const int a = c.x < t.x || (t.x == c.x && t.y < c.y);
        const int b = t.y < c.y || (t.y == c.y && t.x < c.x);
        const bool near = CastRay(s, {c.x + 1 - b, c.y + 1 - a}, {t.x + b, t.y + a}) < NEAR_HIDDEN_STEPS;
        if (near || previousNear)
            CastRay(s, {c.x + b, c.y + a}, {t.x + 1 - b, t.y + 1 - a});
        previousNear = near;
        t = NextTarget(t);
    } while (!(t.x == (int)MAP_CX - 1 && t.y == c.y));
}
