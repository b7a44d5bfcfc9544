// The ground queries on generated terrains (flat, a slope, a ridge, a pit, a peak)
// against answers known in closed form and against a reference computed here
// from the generator's heights by sampling: the surface is interpolated on
// each tile's two triangles independently of the terrain's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grtexture.h"
#include "engine/map/terrain/tests/trngen.h"
#include "engine/map/terrain/tests/trnlodtest.h"
#include "engine/map/terrain/tests/trntest.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnquery.h"

namespace {

using trntest::Generated;

const float TILE = 96.0f;
const float SLOPE = 16.0f / TILE;  // height change per unit of the slope, ridge and pit
const float ROOT2 = 1.41421356f;

struct TerrainDeleter {
    void operator()(Terrain* terrain) const { TrnDestroy(terrain); }
};
using TerrainPtr = std::unique_ptr<Terrain, TerrainDeleter>;

// A generated shape imported, with the generator's heights as a reference grid
// of (dims + 1)^2 vertices, the last column and row repeating the stored ones.
class Shape {
public:
    explicit Shape(const char* name, unsigned flags = 0) : m_g(trntest::GenerateShape(name)) {
        trntest::Progress progress;
        m_terrain.reset(TrnImport(trntest::MapRect(m_g.dimsX, m_g.dimsY), flags, (unsigned)m_g.bloat.size(),
                                  m_g.bloat.data(), L"", &progress.progress));
        m_rect = trntest::MapRect(m_g.dimsX, m_g.dimsY);
    }
    Terrain* Get() const { return m_terrain.get(); }
    const TrnRect& Rect() const { return m_rect; }

    float Vertex(unsigned x, unsigned y) const {
        x = std::min(x, m_g.dimsX - 1);
        y = std::min(y, m_g.dimsY - 1);
        return m_g.decoded[y * m_g.dimsX + x];
    }
    // The world position of vertex (x, y).
    float X(float x) const { return m_rect.x0 + TILE * x; }
    float Y(float y) const { return m_rect.y1 - TILE * y; }

    // The surface at a world point inside the terrain, by barycentric weights.
    float Height(float x, float y) const {
        const float u = (x - m_rect.x0) / TILE, v = (m_rect.y1 - y) / TILE;
        const unsigned tx = std::min((unsigned)std::floor(std::max(u, 0.0f)), m_g.dimsX - 1);
        const unsigned ty = std::min((unsigned)std::floor(std::max(v, 0.0f)), m_g.dimsY - 1);
        const float fu = u - (float)tx, fv = v - (float)ty;
        const float h00 = Vertex(tx, ty), h10 = Vertex(tx + 1, ty), h01 = Vertex(tx, ty + 1),
                    h11 = Vertex(tx + 1, ty + 1);
        if (fu + fv <= 1)
            return h00 + fu * (h10 - h00) + fv * (h01 - h00);
        return h11 + (1 - fu) * (h01 - h11) + (1 - fv) * (h10 - h11);
    }

    // The smallest height over the disc (clipped to the terrain), sampled on
    // rings and at the vertices inside: an upper bound of the true minimum.
    float SampledMin(float cx, float cy, float r) const {
        float low = INFINITY;
        auto sample = [&](float x, float y) {
            if (x >= m_rect.x0 && x <= m_rect.x1 && y >= m_rect.y0 && y <= m_rect.y1)
                low = std::min(low, Height(x, y));
        };
        const unsigned rings = 48, around = 720;
        for (unsigned i = 0; i <= rings; ++i) {
            const float rr = r * 0.999f * (float)i / rings;
            for (unsigned k = 0; k < around; ++k) {
                const float a = 6.2831853f * (float)k / around;
                sample(cx + rr * std::cos(a), cy + rr * std::sin(a));
            }
        }
        for (unsigned y = 0; y <= m_g.dimsY; ++y)
            for (unsigned x = 0; x <= m_g.dimsX; ++x)
                if (std::hypot(X((float)x) - cx, Y((float)y) - cy) < r)
                    sample(X((float)x), Y((float)y));
        return low;
    }

    // The first t where the segment passes from above the surface to on or
    // below it, marched in small steps and then bisected; -1 for none. A
    // segment entering under the ground through the terrain's side, where
    // there is no surface, does not hit it there.
    float MarchedHit(const float from[3], const float to[3]) const {
        auto inside = [&](float t) {
            const float x = from[0] + t * (to[0] - from[0]), y = from[1] + t * (to[1] - from[1]);
            return x >= m_rect.x0 && x <= m_rect.x1 && y >= m_rect.y0 && y <= m_rect.y1;
        };
        auto below = [&](float t) {
            const float x = from[0] + t * (to[0] - from[0]), y = from[1] + t * (to[1] - from[1]);
            return from[2] + t * (to[2] - from[2]) >= Height(x, y);
        };
        const unsigned steps = 20000;
        bool above = inside(0) && !below(0);
        for (unsigned i = 1; i <= steps; ++i) {
            float hi = (float)i / steps;
            if (!inside(hi)) {
                above = false;
                continue;
            }
            if (!below(hi)) {
                above = true;
                continue;
            }
            if (!above)
                continue;
            float lo = (float)(i - 1) / steps;
            for (unsigned k = 0; k < 30; ++k) {
                const float mid = (lo + hi) / 2;
                (below(mid) ? hi : lo) = mid;
            }
            return hi;
        }
        return -1;
    }

private:
    const Generated& m_g;
    TerrainPtr m_terrain;
    TrnRect m_rect;
};

// A fixed sequence of values in a range, the same every run.
struct Lcg {
    uint32_t state;
    float operator()(float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * (float)(state >> 8) / 16777216.0f;
    }
};

// The fast reciprocal square root is good to 0.4%.
void ExpectNormal(const float got[3], float x, float y, float z, const char* what) {
    const float length = std::sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(got[0], x / length, 0.005f) << what;
    EXPECT_NEAR(got[1], y / length, 0.005f) << what;
    EXPECT_NEAR(got[2], z / length, 0.005f) << what;
}

class TrnQuery : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TrnBuildTables(); }
};

// ---------------------------------------------------------------------------
// Coordinates.

TEST_F(TrnQuery, ElementSizes) {
    float size[2];
    TrnGetElementSize(size, TRN_ELEMENT_CHUNK);
    EXPECT_EQ(size[0], 3072.0f);
    EXPECT_EQ(size[1], 3072.0f);
    TrnGetElementSize(size, TRN_ELEMENT_TILE);
    EXPECT_EQ(size[0], 96.0f);
    EXPECT_EQ(size[1], 96.0f);
    EXPECT_DEATH(TrnGetElementSize(size, 2), "No valid case for switch variable 'element'");
}

TEST_F(TrnQuery, TileCoordOfPoints) {
    Shape shape("flat");
    const TrnRect r = shape.Rect();
    TrnCoordRect full;
    TrnGetFullVertexRect(&full, shape.Get());
    EXPECT_EQ(full.x1, 65u);
    EXPECT_EQ(full.y1, 65u);
    const struct {
        const char* what;
        float x, y;
        int result;
        unsigned vx, vy;
    } cases[] = {
        {"top-left vertex", r.x0, r.y1, 1, 0, 0},
        {"47 left", r.x0 - 47, r.y1 - 200, 1, 0, 2},
        {"48 left, half a tile out", r.x0 - 48, r.y1 - 200, 0, 0, 0},
        {"48 above", r.x0 + 10, r.y1 + 48, 0, 0, 0},
        {"right edge + 47", r.x1 + 47, r.y1 - 10, 1, 64, 0},
        {"right edge + 48", r.x1 + 48, r.y1 - 10, 0, 0, 0},
        {"bottom edge + 47", r.x0 + 150, r.y0 - 47, 1, 2, 64},
        {"nearest, past the middle", r.x0 + 49, r.y1 - 143, 1, 1, 1},
        {"nearest, before the middle", r.x0 + 47, r.y1 - 145, 1, 0, 2},
        {"far outside", r.x0 - 1e6f, r.y1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const float point[2] = {c.x, c.y};
        TrnCoord coord = {99, 99};
        EXPECT_EQ(TrnQueryTileCoord(shape.Get(), point, &coord), c.result) << c.what;
        if (c.result) {
            EXPECT_EQ(coord.x, c.vx) << c.what;
            EXPECT_EQ(coord.y, c.vy) << c.what;
        }
    }
}

TEST_F(TrnQuery, VertexRectangles) {
    Shape shape("flat");
    const TrnRect r = shape.Rect();
    const float vx = shape.X(10), vy = shape.Y(20);  // vertex (10, 20)
    const struct {
        const char* what;
        TrnRect world;
        unsigned alignment;
        int result;
        TrnCoordRect vertices;
        TrnCoord centre, size;
    } cases[] = {
        {"192 square on a vertex", {vx - 96, vy - 96, vx + 96, vy + 96}, 1, 1, {9, 19, 12, 22}, {10, 20}, {3, 3}},
        {"off the lattice, snapped", {vx - 66, vy - 96, vx + 126, vy + 96}, 1, 1, {9, 19, 12, 22}, {10, 20}, {3, 3}},
        {"aligned to 4", {vx - 96, vy - 96, vx + 96, vy + 96}, 4, 1, {8, 16, 12, 24}, {10, 20}, {3, 3}},
        {"aligned, stops at dims", {r.x1 - 96, r.y0, r.x1 + 96, r.y0 + 192}, 4, 1, {60, 60, 64, 64}, {64, 63}, {3, 3}},
        {"partly outside, clipped", {r.x0 - 192, r.y1 - 96, r.x0 + 192, r.y1 + 96}, 1, 1, {0, 0, 3, 2}, {0, 0}, {5, 3}},
        {"wholly outside", {r.x0 - 1000, r.y1 + 500, r.x0 - 800, r.y1 + 700}, 1, 0, {0, 0, 0, 0}, {0, 0}, {3, 3}},
        {"one point", {vx, vy, vx, vy}, 1, 1, {10, 20, 11, 21}, {10, 20}, {1, 1}},
    };
    for (const auto& c : cases) {
        TrnCoordRect got;
        TrnCoord centre, size;
        EXPECT_EQ(TrnGetVertexRect(shape.Get(), c.world, c.alignment, &got, &centre, &size), c.result) << c.what;
        EXPECT_EQ(got.x0, c.vertices.x0) << c.what;
        EXPECT_EQ(got.y0, c.vertices.y0) << c.what;
        EXPECT_EQ(got.x1, c.vertices.x1) << c.what;
        EXPECT_EQ(got.y1, c.vertices.y1) << c.what;
        EXPECT_EQ(centre.x, c.centre.x) << c.what;
        EXPECT_EQ(centre.y, c.centre.y) << c.what;
        EXPECT_EQ(size.x, c.size.x) << c.what;
        EXPECT_EQ(size.y, c.size.y) << c.what;
    }
    TrnCoordRect got;
    EXPECT_DEATH(TrnGetVertexRect(shape.Get(), {0, 0, 1, 1}, 3, &got, nullptr, nullptr),
                 "MathBitCount\\(alignment\\) == 1");
}

// ---------------------------------------------------------------------------
// Altitude.

struct AltitudeCase {
    const char* what;
    const char* shape;
    float x, y, radius;  // x, y in vertex units
    float altitude;
};

TEST_F(TrnQuery, AltitudeKnownAnswers) {
    const AltitudeCase cases[] = {
        {"flat", "flat", 20.3f, 41.7f, 150, -100},
        {"flat, radius 0 reads as 1", "flat", 5, 5, 0, -100},
        // The rim point facing up the slope, not the centre.
        {"slope, small circle", "slope", 10.5f, 30.25f, 5, -16 * 10.5f - SLOPE * 5},
        {"slope, radius 0", "slope", 10.5f, 30.25f, 0, -16 * 10.5f - SLOPE * 1},
        {"slope, a tile wide", "slope", 40.2f, 7.9f, 96, -16 * 40.2f - SLOPE * 96},
        // A summit inside the circle, every edge running down from it: the
        // edges' rim crossings alone lie lower.
        {"peak inside the circle", "peak", 32, 32, 50, -256},
        {"peak off centre", "peak", 32.3f, 31.6f, 70, -256},
        {"ridge crest inside the circle", "ridge", 32, 20, 50, -512},
        {"ridge crest off the vertices", "ridge", 32, 20.5f, 50, -512},
        {"ridge flank", "ridge", 32 + 200 / TILE, 12, 50, -512 + SLOPE * 150},
        // Beside the bottom, two quadrants' tiles are split across the pit's
        // creases: the ground there falls along the diagonal, 16 per tile each way.
        {"pit bottom", "pit", 32, 32, 50, 256 - SLOPE * 50 * ROOT2},
        {"pit, a diagonal tile", "pit", 35.125f, 35.125f, 10, 204 - SLOPE * 10 * ROOT2},
    };
    for (const AltitudeCase& c : cases) {
        Shape shape(c.shape);
        const TrnCircle circle = {shape.X(c.x), shape.Y(c.y), c.radius};
        float altitude = 1e9f;
        EXPECT_EQ(TrnQueryAltitude(shape.Get(), circle, &altitude, nullptr), 1) << c.what;
        EXPECT_NEAR(altitude, c.altitude, 0.01f) << c.what;
    }
}

TEST_F(TrnQuery, AltitudeMatchesTheSampledSurface) {
    for (const char* name : {"slope", "ridge", "pit", "peak"}) {
        Shape shape(name);
        Lcg next{12345u};
        for (unsigned i = 0; i < 60; ++i) {
            const float x = shape.X(next(-1, 65)), y = shape.Y(next(-1, 65)), r = next(1, 300);
            const float sampled = shape.SampledMin(x, y, r);
            float altitude;
            const int result = TrnQueryAltitude(shape.Get(), {x, y, r}, &altitude, nullptr);
            if (std::isinf(sampled)) {
                // Wholly beside the terrain.
                EXPECT_EQ(result, 0) << name << " " << i;
                EXPECT_EQ(altitude, 0) << name << " " << i;
                continue;
            }
            ASSERT_EQ(result, 1) << name << " " << i;
            // Never below the true surface minimum, never above any sample.
            EXPECT_LE(altitude, sampled + 0.01f) << name << " " << x << "," << y << " r " << r;
            EXPECT_GE(altitude, sampled - 0.05f * r * SLOPE - 0.01f) << name << " " << x << "," << y << " r " << r;
        }
    }
}

TEST_F(TrnQuery, AltitudeAtAndOutsideTheBorder) {
    Shape shape("slope");
    const TrnRect r = shape.Rect();
    float altitude = 7, normal[3] = {7, 7, 7};
    EXPECT_EQ(TrnQueryAltitude(shape.Get(), {r.x0 - 50, r.y1 - 500, 40}, &altitude, normal), 0);
    EXPECT_EQ(altitude, 0);
    EXPECT_EQ(normal[0], 0);
    EXPECT_EQ(normal[2], 0);
    // Reaching half a unit into the border column still tests its tiles.
    EXPECT_EQ(TrnQueryAltitude(shape.Get(), {r.x0 - 0.5f, r.y1 - 500, 1}, &altitude, nullptr), 1);
    EXPECT_NEAR(altitude, -SLOPE * 0.5f, 0.01f);
    EXPECT_DEATH(TrnQueryAltitude(shape.Get(), {0, 0, -1}, &altitude, nullptr), "circle.radius >= 0");
}

TEST_F(TrnQuery, GroundBelowHeightZeroReadsAsZero) {
    Shape plain("pit");
    Shape floored("pit", TRN_CREATE_SELECT_HEIGHT_ZERO);
    const TrnCircle bottom = {plain.X(32), plain.Y(32), 10};
    float altitude, normal[3];
    EXPECT_EQ(TrnQueryAltitude(plain.Get(), bottom, &altitude, normal), 1);
    EXPECT_NEAR(altitude, 256 - SLOPE * 10 * ROOT2, 0.01f);
    EXPECT_EQ(TrnQueryAltitude(floored.Get(), bottom, &altitude, normal), 1);
    EXPECT_EQ(altitude, 0);
    EXPECT_EQ(normal[0], 0);
    EXPECT_EQ(normal[1], 0);
    EXPECT_EQ(normal[2], -1);
    // Ground above height 0 is untouched by the flag.
    const TrnCircle rim = {plain.X(2), plain.Y(32), 10};
    EXPECT_EQ(TrnQueryAltitude(floored.Get(), rim, &altitude, nullptr), 1);
    EXPECT_NEAR(altitude, 256 - 16 * 30 - SLOPE * 10, 0.01f);
}

// ---------------------------------------------------------------------------
// Normals.

TEST_F(TrnQuery, NormalsKnownAnswers) {
    const struct {
        const char* what;
        const char* shape;
        float x, y;  // vertex units
        float n[3];
    } cases[] = {
        {"flat", "flat", 12.3f, 40.6f, {0, 0, -1}},
        {"slope, upper-left triangle", "slope", 20.2f, 20.3f, {-1536, 0, -9216}},
        {"slope, lower-right triangle", "slope", 20.8f, 20.7f, {-1536, 0, -9216}},
        // Tile (32, 32) beside the pit's bottom: a tilted upper-left triangle, a level lower-right one.
        {"pit, on the diagonal", "pit", 32.5f, 32.5f, {-1536, 1536, -9216}},
        {"pit, just past the diagonal", "pit", 32.6f, 32.5f, {0, 0, -1}},
        {"outside: the nearest border tile", "slope", -3, 10, {-1536, 0, -9216}},
    };
    for (const auto& c : cases) {
        Shape shape(c.shape);
        const float point[2] = {shape.X(c.x), shape.Y(c.y)};
        float normal[3];
        TrnQueryNormal(shape.Get(), point, normal);
        ExpectNormal(normal, c.n[0], c.n[1], c.n[2], c.what);
    }
}

TEST_F(TrnQuery, AltitudeNormalIsTheTouchedTrianglesMean) {
    Shape flat("flat");
    float altitude, normal[3];
    ASSERT_EQ(TrnQueryAltitude(flat.Get(), {flat.X(9), flat.Y(9), 200}, &altitude, normal), 1);
    ExpectNormal(normal, 0, 0, -1, "flat");
    Shape slope("slope");
    ASSERT_EQ(TrnQueryAltitude(slope.Get(), {slope.X(9.3f), slope.Y(9.6f), 200}, &altitude, normal), 1);
    ExpectNormal(normal, -1536, 0, -9216, "slope");
    // Either flank of the ridge alike: the sum leans neither way.
    Shape ridge("ridge");
    ASSERT_EQ(TrnQueryAltitude(ridge.Get(), {ridge.X(32), ridge.Y(9), 96}, &altitude, normal), 1);
    ExpectNormal(normal, 0, 0, -1, "ridge crest");
}

TEST_F(TrnQuery, AreaNormals) {
    Shape flat("flat");
    Shape slope("slope");
    Shape pit("pit");
    const TrnRect r = slope.Rect();
    const struct {
        const char* what;
        const Shape& shape;
        TrnCircle circle;
        float n[3];
    } cases[] = {
        {"flat", flat, {flat.X(30), flat.Y(30), 500}, {0, 0, -1}},
        {"slope", slope, {slope.X(30.2f), slope.Y(17), 400}, {-1536, 0, -9216}},
        {"small circle: the point normal", pit, {pit.X(32.5f), pit.Y(32.5f), 95}, {-1536, 1536, -9216}},
        // The last stored column repeats into the border one: a level strip
        // there would tilt the normal if the border vertices were used.
        {"slope at the right border", slope, {r.x1, slope.Y(30), 200}, {-1536, 0, -9216}},
        // Only border vertices under the circle: nothing to average.
        {"corner circle, no usable vertex", slope, {r.x0, r.y1, 100}, {0, 0, -1}},
        {"off the terrain", slope, {r.x0 - 5000, r.y1, 200}, {0, 0, -1}},
        // Symmetric about the pit's bottom: the tilts cancel.
        {"pit bottom", pit, {pit.X(32), pit.Y(32), 300}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        float normal[3];
        TrnQueryAreaNormal(c.shape.Get(), c.circle, normal);
        ASSERT_TRUE(std::isfinite(normal[0]) && std::isfinite(normal[1]) && std::isfinite(normal[2])) << c.what;
        ExpectNormal(normal, c.n[0], c.n[1], c.n[2], c.what);
    }
}

// ---------------------------------------------------------------------------
// Segments and rays.

TEST_F(TrnQuery, RaysKnownAnswers) {
    Shape flat("flat");
    Shape slope("slope");
    const float down[3] = {0, 0, 1};
    const struct {
        const char* what;
        const Shape& shape;
        float origin[3];  // x, y in vertex units
        float direction[3];
        float distance;
        int result;
        float hit;
    } cases[] = {
        {"flat, straight down", flat, {20.5f, 20.5f, -1000}, {0, 0, 1}, 2000, 1, 900},
        {"flat, too short", flat, {20.5f, 20.5f, -1000}, {0, 0, 1}, 800, 0, 800},
        {"cut at 40000", flat, {20.5f, 20.5f, -50000}, {0, 0, 1}, 100000, 0, 100000},
        {"just inside 40000", flat, {20.5f, 20.5f, -39000}, {0, 0, 1}, 100000, 1, 38900},
        {"straight up from below", flat, {20.5f, 20.5f, 500}, {0, 0, -1}, 2000, 0, 2000},
        {"vertical on a vertex", flat, {20, 20, -1000}, {0, 0, 1}, 2000, 1, 900},
        {"slope, straight down", slope, {30.25f, 3, -1000}, {0, 0, 1}, 2000, 1, 1000 - 16 * 30.25f},
        // Along x at 45 degrees: u (1 + 1/6) = 1000 - 16 * 10 gives the run u.
        {"slope, oblique", slope, {10, 40.5f, -1000}, {0.70710678f, 0, 0.70710678f}, 3000, 1,
         (1000 - 160) / (1 + SLOPE) * 1.41421356f},
        {"outside the terrain", flat, {-10, 20, -1000}, {0, 0, 1}, 2000, 0, 2000},
    };
    (void)down;
    for (const auto& c : cases) {
        const float origin[3] = {c.shape.X(c.origin[0]), c.shape.Y(c.origin[1]), c.origin[2]};
        float distance = c.distance;
        EXPECT_EQ(TrnQueryIntersect(c.shape.Get(), origin, c.direction, &distance), c.result) << c.what;
        EXPECT_NEAR(distance, c.hit, 0.05f) << c.what;
    }
}

TEST_F(TrnQuery, SegmentEdgeCases) {
    Shape flat("flat");
    float t = 5;
    // Lying in the ground's plane.
    const float a[3] = {flat.X(3.3f), flat.Y(7.1f), -100}, b[3] = {flat.X(9.8f), flat.Y(4.2f), -100};
    EXPECT_EQ(TrnQuerySegment(flat.Get(), a, b, &t), 1);
    EXPECT_EQ(t, 0);
    // Rising through the ground from below: a back face.
    const float low[3] = {flat.X(3.3f), flat.Y(7.1f), 200}, high[3] = {flat.X(9.8f), flat.Y(4.2f), -400};
    t = 5;
    EXPECT_EQ(TrnQuerySegment(flat.Get(), low, high, &t), 0);
    EXPECT_EQ(t, 0);
    // Falling through it: half way.
    EXPECT_EQ(TrnQuerySegment(flat.Get(), high, low, &t), 1);
    EXPECT_NEAR(t, 0.5f, 1e-5f);
}

TEST_F(TrnQuery, FloorBelowHeightZero) {
    Shape plain("pit");
    Shape floored("pit", TRN_CREATE_SELECT_HEIGHT_ZERO);
    const float origin[3] = {plain.X(32), plain.Y(32), -1000}, down[3] = {0, 0, 1};
    float distance = 5000;
    EXPECT_EQ(TrnQueryIntersect(plain.Get(), origin, down, &distance), 1);
    EXPECT_NEAR(distance, 1256, 0.01f);
    distance = 5000;
    EXPECT_EQ(TrnQueryIntersect(floored.Get(), origin, down, &distance), 1);
    EXPECT_NEAR(distance, 1000, 0.01f);
    // Where the ground is above the floor it is nearer.
    const float rim[3] = {plain.X(5), plain.Y(32), -1000};
    distance = 5000;
    EXPECT_EQ(TrnQueryIntersect(floored.Get(), rim, down, &distance), 1);
    EXPECT_NEAR(distance, 1000 + 256 - 16 * 27, 0.01f);
    // The floor stops at the terrain's edge.
    const float outside[3] = {plain.X(-3), plain.Y(32), -1000};
    distance = 5000;
    EXPECT_EQ(TrnQueryIntersect(floored.Get(), outside, down, &distance), 0);
}

TEST_F(TrnQuery, SegmentsMatchAMarchedSurface) {
    for (const char* name : {"slope", "ridge", "pit", "peak"}) {
        Shape shape(name);
        Lcg next{777u};
        unsigned hits = 0;
        for (unsigned i = 0; i < 150; ++i) {
            const float from[3] = {shape.X(next(-5, 69)), shape.Y(next(-5, 69)), next(-1200, -1050)};
            const float to[3] = {shape.X(next(-5, 69)), shape.Y(next(-5, 69)), next(-900, 600)};
            const float expected = shape.MarchedHit(from, to);
            float t;
            const int result = TrnQuerySegment(shape.Get(), from, to, &t);
            EXPECT_EQ(result, expected >= 0) << name << " " << i << " from " << from[0] << "," << from[1] << ","
                                             << from[2] << " to " << to[0] << "," << to[1] << "," << to[2] << " t "
                                             << expected;
            if (result && expected >= 0) {
                EXPECT_NEAR(t, expected, 2e-4f) << name << " " << i;
                ++hits;
            }
        }
        EXPECT_GT(hits, 30u) << name;
    }
}

// ---------------------------------------------------------------------------
// Altitude on the mesh as drawn.

// Builds every chunk of the shape for a camera over its middle, then gives
// every chunk the same box map: each tile its own box, or one box a chunk.
void BuildAll(Terrain* terrain) {
    const TrnRect r = TrnGetMapRect(terrain);
    const float camera[3] = {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, -400};
    ITerrain::UpdateFrame(terrain, camera, camera, 1);
    while (terrain->taskQueue.Count())
        ITerrain::Run(terrain, ITerrain::BUDGET_FLUSH);
}

// With hires the chunks are drawn at full resolution, two triangles a tile,
// whatever their box maps say.
void SetBoxes(Terrain* terrain, bool full, bool hires = false) {
    for (unsigned y = 0; y < terrain->chunkDims.y; ++y) {
        for (unsigned x = 0; x < terrain->chunkDims.x; ++x) {
            ITerrain::Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
            ASSERT_TRUE(chunk && !chunk->FlagTest(CHUNK_FLAG_FIRST_BUILD)) << x << "," << y;
            if (hires)
                chunk->FlagSet(CHUNK_FLAG_HIRES_INSTALLED);
            else
                chunk->FlagClear(CHUNK_FLAG_HIRES_INSTALLED);
            // Whole tiles everywhere is the nearest chunks' selection.
            if (full) {
                chunk->boxes[0].ResetToFull();
                chunk->FlagSet(CHUNK_FLAG_NEAREST);
            } else {
                chunk->boxes[0].ResetToRoot();
                chunk->FlagClear(CHUNK_FLAG_NEAREST);
            }
        }
    }
    trntest::TriangulateAll(terrain);
}

TEST_F(TrnQuery, MeshAtFullDetailIsTheHeightfield) {
    for (const char* name : {"ridge", "pit", "peak"}) {
        Shape shape(name);
        BuildAll(shape.Get());
        SetBoxes(shape.Get(), true);
        ASSERT_FALSE(HasFailure());
        Lcg next{99u};
        for (unsigned i = 0; i < 80; ++i) {
            const TrnCircle circle = {shape.X(next(0, 64)), shape.Y(next(0, 64)), next(0, 400)};
            float full, mesh;
            const int fullResult = TrnQueryAltitude(shape.Get(), circle, &full, nullptr);
            EXPECT_EQ(TrnQueryMeshAltitude(shape.Get(), circle, &mesh), fullResult) << name << " " << i;
            EXPECT_NEAR(mesh, full, 1e-3f) << name << " " << i << " r " << circle.radius;
        }
    }
}

TEST_F(TrnQuery, MeshFollowsTheTrianglesDrawn) {
    Shape shape("pit");
    Terrain* terrain = shape.Get();
    // Not resident yet: the heightfield answers.
    const TrnCircle inner = {shape.X(8.25f), shape.Y(8.5f), 10};
    float full, mesh;
    ASSERT_EQ(TrnQueryAltitude(terrain, inner, &full, nullptr), 1);
    ASSERT_EQ(TrnQueryMeshAltitude(terrain, inner, &mesh), 1);
    EXPECT_EQ(mesh, full);
    BuildAll(terrain);
    SetBoxes(terrain, false);
    ASSERT_FALSE(HasFailure());
    // One box a chunk: chunk (0, 0)'s upper-left triangle joins three corners
    // of the rim at -256, a level floor over the pit's wall.
    ASSERT_EQ(TrnQueryMeshAltitude(terrain, inner, &mesh), 1);
    EXPECT_NEAR(mesh, -256, 1e-3f);
    EXPECT_GT(full, -256 + 100);
    // Its lower-right triangle falls from the rim to the bottom at 256:
    // the rim point up the slope on the plane through (32, 0), (32, 32), (0, 32).
    const TrnCircle lower = {shape.X(24), shape.Y(24), 20};
    ASSERT_EQ(TrnQueryMeshAltitude(terrain, lower, &mesh), 1);
    // (x + y - 32) / 32 of the way down: 16 per tile along each axis.
    const float centre = -256 + 512 * (24 + 24 - 32) / 32.0f;
    EXPECT_NEAR(mesh, centre - SLOPE * 20 * ROOT2, 0.01f);
    // A footprint over the whole terrain covers every box: the highest peak.
    const TrnCircle all = {(shape.Rect().x0 + shape.Rect().x1) / 2, (shape.Rect().y0 + shape.Rect().y1) / 2, 5000};
    EXPECT_EQ(TrnQueryMeshAltitude(terrain, all, &mesh), 1);
    EXPECT_EQ(mesh, -256);
    // Outside the terrain.
    EXPECT_EQ(TrnQueryMeshAltitude(terrain, {shape.Rect().x0 - 500, shape.Rect().y1, 100}, &mesh), 0);
    EXPECT_EQ(mesh, 0);
}

// ---------------------------------------------------------------------------
// Ground geometry under overlays.

using Triangle = std::tuple<float, float, float, float, float, float, float, float, float>;

// The geoset's triangles, each rotated to start at its smallest corner so that
// sets compare whatever corner a triangle was listed from.
std::multiset<Triangle> Triangles(HGrGeoset geoset) {
    std::multiset<Triangle> triangles;
    const GrGeosetData* data = IGrGeosetFromHandle(geoset)->m_data;
    const float* p = (const float*)data->m_vertices.Ptr();
    EXPECT_EQ(data->m_fvf, GR_FVF_POSITION);
    EXPECT_EQ(data->m_indices.Count(), data->m_vertexCount);
    for (unsigned i = 0; i + 2 < data->m_vertexCount; i += 3, p += 9) {
        unsigned first = 0;
        for (unsigned k = 1; k < 3; ++k)
            if (std::make_pair(p[3 * k], p[3 * k + 1]) < std::make_pair(p[3 * first], p[3 * first + 1]))
                first = k;
        const float* a = p + 3 * first;
        const float* b = p + 3 * ((first + 1) % 3);
        const float* c = p + 3 * ((first + 2) % 3);
        triangles.insert({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
    }
    return triangles;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Full-resolution triangles within r of the centre (or holding it), judged
// by distances here; corners as the mesh lists them (clockwise), or, with
// tileOrder, the lower-right triangle as the tile path lists it (c11, c10, c01).
std::multiset<Triangle> TouchedTiles(const Shape& shape, float cx, float cy, float r, bool tileOrder = false) {
    std::multiset<Triangle> triangles;
    for (unsigned y = 0; y < 64; ++y) {
        for (unsigned x = 0; x < 64; ++x) {
            const float c[4][3] = {{shape.X((float)x), shape.Y((float)y), shape.Vertex(x, y)},
                                   {shape.X((float)x + 1), shape.Y((float)y), shape.Vertex(x + 1, y)},
                                   {shape.X((float)x), shape.Y((float)y + 1), shape.Vertex(x, y + 1)},
                                   {shape.X((float)x + 1), shape.Y((float)y + 1), shape.Vertex(x + 1, y + 1)}};
            for (const auto& t : {std::array<int, 3>{0, 1, 2},
                                  tileOrder ? std::array<int, 3>{3, 1, 2} : std::array<int, 3>{3, 2, 1}}) {
                const float* p[3] = {c[t[0]], c[t[1]], c[t[2]]};
                float nearest = INFINITY;
                bool inside = true;
                for (unsigned k = 0; k < 3; ++k) {
                    const float* a = p[k];
                    const float* b = p[(k + 1) % 3];
                    nearest = std::min(nearest, SegmentDistance(cx, cy, a[0], a[1], b[0], b[1]));
                    inside &= (b[0] - a[0]) * (cy - a[1]) - (b[1] - a[1]) * (cx - a[0]) <= 0;
                }
                if (!inside && nearest > r)
                    continue;
                unsigned first = 0;
                for (unsigned k = 1; k < 3; ++k)
                    if (std::make_pair(p[k][0], p[k][1]) < std::make_pair(p[first][0], p[first][1]))
                        first = k;
                const float* a = p[first];
                const float* b = p[(first + 1) % 3];
                const float* d = p[(first + 2) % 3];
                triangles.insert({a[0], a[1], a[2], b[0], b[1], b[2], d[0], d[1], d[2]});
            }
        }
    }
    return triangles;
}

void CircleGeometryCases(bool hires) {
    Shape shape("pit");
    BuildAll(shape.Get());
    SetBoxes(shape.Get(), !hires, hires);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const struct {
        const char* what;
        float x, y, r;  // vertex units
    } cases[] = {
        {"inside one triangle", 10.2f, 10.3f, 5},
        {"across a chunk corner", 31.7f, 32.4f, 150},
        {"over the bottom", 32.1f, 31.8f, 260},
        {"half off the terrain", 0.4f, 20.6f, 200},
    };
    for (const auto& c : cases) {
        HGrGeoset geoset = nullptr;
        uint32_t signature = 0;
        int changed = 0;
        const TrnCircle circle = {shape.X(c.x), shape.Y(c.y), c.r};
        TrnGetCircleGeometry(shape.Get(), circle, &geoset, &signature, &changed);
        ASSERT_TRUE(geoset) << c.what;
        EXPECT_EQ(changed, 1) << c.what;
        EXPECT_TRUE(Triangles(geoset) == TouchedTiles(shape, circle.x, circle.y, c.r, hires)) << c.what;
        // Asked again unchanged: the same geoset is kept.
        const HGrGeoset first = geoset;
        TrnGetCircleGeometry(shape.Get(), circle, &geoset, &signature, &changed);
        EXPECT_EQ(changed, 0) << c.what;
        EXPECT_EQ(geoset, first) << c.what;
        GrGeosetClose(geoset);
    }
}

// One box a tile, or the chunks drawn at full resolution: only the triangles
// the circle reaches, not every one in its square.
TEST_F(TrnQuery, CircleGeometryAtFullDetail) {
    for (const bool hires : {false, true}) {
        SCOPED_TRACE(hires ? "drawn at full resolution" : "one box a tile");
        CircleGeometryCases(hires);
    }
}

TEST_F(TrnQuery, GeometryFootprintsAndWindow) {
    Shape shape("flat");
    const TrnRect r = shape.Rect();
    HGrGeoset geoset = nullptr;
    uint32_t signature = 7;
    int changed = 0;
    // Nothing resident: the window is empty, so no chunk contributes.
    TrnGetCircleGeometry(shape.Get(), {shape.X(10), shape.Y(10), 50}, &geoset, &signature, &changed);
    EXPECT_FALSE(geoset);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(signature, 0u);
    BuildAll(shape.Get());
    SetBoxes(shape.Get(), false);
    ASSERT_FALSE(HasFailure());
    // One box a chunk: the circle inside chunk (0, 0)'s upper-left half gets that one triangle.
    TrnGetCircleGeometry(shape.Get(), {shape.X(8), shape.Y(8), 50}, &geoset, &signature, &changed);
    ASSERT_TRUE(geoset);
    const std::multiset<Triangle> one = Triangles(geoset);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(*one.begin(), Triangle(r.x0, shape.Y(32), -100, r.x0, r.y1, -100, shape.X(32), r.y1, -100));
    // A radius of 0 covers nothing and drops the geoset.
    TrnGetCircleGeometry(shape.Get(), {shape.X(8), shape.Y(8), 0}, &geoset, &signature, &changed);
    EXPECT_FALSE(geoset);
    EXPECT_EQ(changed, 1);
    // A square over the middle of the terrain, (20, 20) to (44, 44): of each
    // chunk's two triangles (split from its top-right corner to its bottom-left
    // one) it misses the upper-left one of chunk (0, 0) and the lower-right one
    // of chunk (1, 1). One inside chunk (1, 1)'s lower-right half gets that one.
    const float across[4][2] = {{shape.X(20), shape.Y(20)}, {shape.X(44), shape.Y(20)},
                                {shape.X(44), shape.Y(44)}, {shape.X(20), shape.Y(44)}};
    TrnGetRectGeometry(shape.Get(), across, &geoset, &signature, &changed);
    ASSERT_TRUE(geoset);
    EXPECT_EQ(Triangles(geoset).size(), 6u);
    const float small[4][2] = {{shape.X(56), shape.Y(56)}, {shape.X(60), shape.Y(56)},
                               {shape.X(60), shape.Y(60)}, {shape.X(56), shape.Y(60)}};
    TrnGetRectGeometry(shape.Get(), small, &geoset, &signature, &changed);
    ASSERT_TRUE(geoset);
    const std::multiset<Triangle> corner = Triangles(geoset);
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(*corner.begin(), Triangle(shape.X(32), shape.Y(64), -100, shape.X(64), shape.Y(32), -100,
                                        shape.X(64), shape.Y(64), -100));
    // Wholly beside the terrain.
    const float beside[4][2] = {{r.x0 - 900, r.y1}, {r.x0 - 100, r.y1}, {r.x0 - 100, r.y1 - 800},
                                {r.x0 - 900, r.y1 - 800}};
    TrnGetRectGeometry(shape.Get(), beside, &geoset, &signature, &changed);
    EXPECT_FALSE(geoset);
    EXPECT_EQ(changed, 1);
}

// A footprint over more triangles than one geoset holds (about 3000 tiles
// here) gets the ones that fit.
TEST_F(TrnQuery, GeometryStopsAtItsVertexLimit) {
    for (const bool hires : {false, true}) {
        SCOPED_TRACE(hires ? "drawn at full resolution" : "one box a tile");
        Shape shape("flat");
        BuildAll(shape.Get());
        SetBoxes(shape.Get(), !hires, hires);
        ASSERT_FALSE(HasFailure());
        HGrGeoset geoset = nullptr;
        uint32_t signature = 0;
        int changed = 0;
        TrnGetCircleGeometry(shape.Get(), {shape.X(32), shape.Y(32), 3000}, &geoset, &signature, &changed);
        ASSERT_TRUE(geoset);
        EXPECT_EQ(changed, 1);
        const unsigned count = IGrGeosetFromHandle(geoset)->m_data->m_vertexCount;
        EXPECT_LT(count, 16u * 1024);
        EXPECT_GT(count, 16u * 1024 - 6);
        EXPECT_EQ(count % 3, 0u);
        GrGeosetClose(geoset);
    }
}

// ---------------------------------------------------------------------------
// Ground line profiles.

// found, when given, takes the query's answer: 1 for the terrain's own points, 0 for the fallback.
std::vector<TrnLinePoint> Profile(Terrain* terrain, float x0, float y0, float x1, float y1, int* found = nullptr) {
    TArray<TrnLinePoint> points;
    const float from[2] = {x0, y0}, to[2] = {x1, y1};
    const int result = TrnQueryLine(terrain, from, to, &points);
    if (found)
        *found = result;
    return std::vector<TrnLinePoint>(points.begin(), points.end());
}

// One box a tile, or one box a chunk with the chunk drawn at full resolution.
TEST_F(TrnQuery, LineProfileAtFullDetail) {
    for (const auto& [name, hires] : {std::pair("pit", false), std::pair("peak", false), std::pair("pit", true)}) {
        SCOPED_TRACE(hires ? "drawn at full resolution" : "one box a tile");
        Shape shape(name);
        BuildAll(shape.Get());
        SetBoxes(shape.Get(), !hires, hires);
        ASSERT_FALSE(HasFailure());
        // Across chunks and through the middle; from a tile's inside to another's.
        const float x0 = shape.X(3.3f), y0 = shape.Y(5.6f), x1 = shape.X(50.2f), y1 = shape.Y(41.7f);
        int found = 0;
        const std::vector<TrnLinePoint> points = Profile(shape.Get(), x0, y0, x1, y1, &found);
        EXPECT_EQ(found, 1) << name;
        ASSERT_GT(points.size(), 2u * 47) << name;  // at least a vertical and a diagonal edge a column
        float last = -1;
        for (const TrnLinePoint& p : points) {
            // On the line, in order along it, and on the surface.
            const float along = ((p.x - x0) * (x1 - x0) + (p.y - y0) * (y1 - y0)) /
                                ((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
            const float offLine = ((p.x - x0) * (y1 - y0) - (p.y - y0) * (x1 - x0)) / std::hypot(x1 - x0, y1 - y0);
            EXPECT_NEAR(offLine, 0, 0.01f) << name;
            EXPECT_GT(along, last) << name;
            last = along;
            if (&p != &points.front()) {
                EXPECT_NEAR(p.z, shape.Height(p.x, p.y), 0.01f) << name << " at " << p.x << "," << p.y;
            }
        }
        // The start takes the mesh altitude under it (a circle of radius 1).
        float start;
        TrnQueryMeshAltitude(shape.Get(), {x0, y0, 0}, &start);
        EXPECT_EQ(points.front().z, start);
        EXPECT_NEAR(points.front().x, x0, 0.01f);
        EXPECT_NEAR(points.back().x, x1, 0.01f);
        EXPECT_NEAR(points.back().y, y1, 0.01f);
    }
}

TEST_F(TrnQuery, LineProfileEdgeCases) {
    Shape shape("pit");
    const TrnRect r = shape.Rect();
    // Wholly outside: the two ends at height 0, and the caller told so.
    int found = -1;
    std::vector<TrnLinePoint> points = Profile(shape.Get(), r.x0 - 900, r.y1, r.x0 - 100, r.y0, &found);
    EXPECT_EQ(found, 0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, r.x0 - 900);
    EXPECT_EQ(points[0].z, 0);
    EXPECT_EQ(points[1].y, r.y0);
    EXPECT_EQ(points[1].z, 0);
    // Nothing resident: only the start, so the fallback, which is no profile of the ground.
    found = -1;
    points = Profile(shape.Get(), shape.X(4), shape.Y(4), shape.X(20), shape.Y(4), &found);
    EXPECT_EQ(found, 0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].z, 0);
    BuildAll(shape.Get());
    SetBoxes(shape.Get(), false);
    ASSERT_FALSE(HasFailure());
    // Inside chunk (0, 0)'s upper-left triangle, level at -256: its start and its end.
    found = -1;
    points = Profile(shape.Get(), shape.X(4), shape.Y(4), shape.X(20), shape.Y(4.5f), &found);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, shape.X(4));
    EXPECT_NEAR(points[0].z, -256, 1e-3f);
    EXPECT_EQ(points[1].x, shape.X(20));
    EXPECT_NEAR(points[1].z, -256, 1e-3f);
    // Across the chunk's diagonal into its lower-right triangle, which falls to the bottom.
    points = Profile(shape.Get(), shape.X(4), shape.Y(8), shape.X(30), shape.Y(8));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[1].x, shape.X(24), 0.01f);
    EXPECT_NEAR(points[1].z, -256, 1e-3f);
    EXPECT_NEAR(points[2].z, -256 + 512 * (30 + 8 - 32) / 32.0f, 1e-3f);
    // Points closer than 0.1 merge into the later: a line along chunk (0, 0)'s
    // diagonal meets both ends of it and nothing between.
    points = Profile(shape.Get(), shape.X(0.5f), shape.Y(31.5f), shape.X(31.5f), shape.Y(0.5f));
    for (size_t i = 1; i < points.size(); ++i) {
        const bool apart = std::fabs(points[i].x - points[i - 1].x) > 0.1f ||
                           std::fabs(points[i].y - points[i - 1].y) > 0.1f ||
                           std::fabs(points[i].z - points[i - 1].z) > 0.1f;
        EXPECT_TRUE(apart) << i;
    }
}

// ---------------------------------------------------------------------------
// The light map.

TEST_F(TrnQuery, LightAtPoints) {
    Shape shape("flat");
    const TrnRect r = shape.Rect();
    const float inside[2] = {shape.X(8), shape.Y(8)};
    EXPECT_EQ(TrnGetLightAt(shape.Get(), inside), 0);  // not resident
    BuildAll(shape.Get());
    EXPECT_EQ(TrnGetLightAt(shape.Get(), inside), 0);  // no light texture yet
    // An 8 x 4 light texture: the left block fully dark, the right one lit.
    uint8_t blocks[32] = {};
    blocks[0] = blocks[1] = 255;
    blocks[16] = blocks[17] = 0;
    const void* bits[] = {blocks};
    const HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_DXT5, {8, 4}, 1, 0);
    ASSERT_TRUE(texture);
    ITerrain::Chunk* chunk = shape.Get()->chunkMgr.Lookup({0, 0});
    ASSERT_TRUE(chunk);
    chunk->SetLightTexture(HandleToRec(texture));
    chunk->textureLevel = 2;
    const struct {
        const char* what;
        float x, y;
        int dark;
    } cases[] = {
        {"left half", shape.X(8), shape.Y(8), 1},
        {"right half", shape.X(24), shape.Y(20), 0},
        {"left edge", r.x0, shape.Y(3), 1},
        {"beside the terrain", r.x0 - 1, shape.Y(3), 0},
        {"top edge is outside", shape.X(3), r.y1, 0},
        {"another chunk", shape.X(40), shape.Y(8), 0},
    };
    for (const auto& c : cases) {
        const float point[2] = {c.x, c.y};
        EXPECT_EQ(TrnGetLightAt(shape.Get(), point), c.dark) << c.what;
    }
    HandleClose(HandleToRec(texture));
}

}  // namespace
