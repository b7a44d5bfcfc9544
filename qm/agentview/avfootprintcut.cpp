// Building one print: a quad of the atlas on the ground, cut along the tile
// lines and the tile diagonals it crosses, so that each piece lies on one
// terrain triangle and follows the ground.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/terrain.h"
#include "qm/agentview/avfootprintint.h"

namespace {

const float SIDE = 3.5f, ALONG = 7.0f;  // half sizes at scale 1
const float ON_PLANE = 1e-8f;
const float DIAGONAL = 0.70710677f;
const unsigned EXTRA_ROOM = 16;  // the work lists reserve this much more

// a x + b y + c z + d = 0; every cut is upright (c = 0).
struct Plane {
    float a, b, c, d;
};

// Indices into the print's vertices.
using Poly = TArray<uint16_t>;

struct Work {
    TArray<Plane> planes;
    TArray<Poly> polys;  // the first count are live; the rest keep their storage
    unsigned count = 0;
    TArray<float> distances;
    TArray<AvPrintVertex>* vertices = nullptr;
    bool full = false;  // the print passed its vertex bound
};
Work s_work;

// n more polygons at the end of the list, empty; the first one's place.
unsigned NewPolys(unsigned n) {
    const unsigned first = s_work.count;
    if (first + n > s_work.polys.Count())
        s_work.polys.Reserve(first + n + EXTRA_ROOM, first + n);
    s_work.count += n;
    for (unsigned i = first; i < s_work.count; ++i)
        s_work.polys[i].Trunc(0);
    return first;
}

uint16_t AddVertex(const AvPrintVertex& v) {
    TArray<AvPrintVertex>& vertices = *s_work.vertices;
    if (vertices.Count() >= AV_PRINT_MAX_VERTICES)
        s_work.full = true;
    vertices.Add(v);
    return (uint16_t)(vertices.Count() - 1);
}

// Splits the polygon when it has vertices on both sides: front part and back
// part, each vertex on the plane in both, a new vertex where an edge crosses.
bool Split(const Poly& poly, const Plane& plane, Poly* front, Poly* back) {
    ASSERT_TEXT(poly.Count(), "poly.Count()");
    const unsigned n = poly.Count();
    TArray<float>& d = s_work.distances;
    d.SetCount(n);
    bool anyFront = false, anyBack = false;
    for (unsigned i = 0; i < n; ++i) {
        const AvPrintVertex& v = (*s_work.vertices)[poly[i]];
        d[i] = plane.a * v.x + plane.b * v.y + plane.c * v.z + plane.d;
        anyFront |= d[i] > ON_PLANE;
        anyBack |= d[i] < -ON_PLANE;
    }
    if (!anyFront || !anyBack)
        return false;
    auto side = [](float distance) { return distance > ON_PLANE ? 1 : distance < -ON_PLANE ? -1 : 0; };
    for (unsigned i = 0; i < n; ++i) {
        const int here = side(d[i]);
        if (here == 0) {
            front->Add(poly[i]);
            back->Add(poly[i]);
            continue;
        }
        (here > 0 ? front : back)->Add(poly[i]);
        const unsigned j = (i + 1) % n;
        const int next = side(d[j]);
        if (next == 0 || next == here)
            continue;
        const float t = d[i] / (d[i] - d[j]);
        const AvPrintVertex a = (*s_work.vertices)[poly[i]], b = (*s_work.vertices)[poly[j]];
        AvPrintVertex c;
        c.x = a.x + t * (b.x - a.x);
        c.y = a.y + t * (b.y - a.y);
        c.z = AvFootprintGroundZ(c.x, c.y);
        c.u = a.u + t * (b.u - a.u);
        c.v = a.v + t * (b.v - a.v);
        const uint16_t index = AddVertex(c);
        front->Add(index);
        back->Add(index);
    }
    return true;
}

void Triangulate(const Poly& poly, unsigned base, TArray<uint16_t>* indices) {
    for (unsigned i = 1; i + 1 < poly.Count(); ++i) {
        indices->Add((uint16_t)(base + poly[0]));
        indices->Add((uint16_t)(base + poly[i]));
        indices->Add((uint16_t)(base + poly[i + 1]));
    }
}

void AddPlane(float a, float b, float d) {
    s_work.planes.Add({a, b, 0, d});
}

// The polygons of the list are split by each plane in turn; a polygon that
// splits becomes its front part and its back part joins the end of the list.
void CutAll() {
    for (const Plane& plane : s_work.planes) {
        const unsigned live = s_work.count;
        for (unsigned i = 0; i < live && !s_work.full; ++i) {
            const unsigned front = NewPolys(2), back = front + 1;
            TArray<Poly>& polys = s_work.polys;
            if (Split(polys[i], plane, &polys[front], &polys[back])) {
                polys[i].Swap(polys[front]);
                polys[front].Swap(polys[back]);  // the back part keeps the first new place
                --s_work.count;
            } else {
                s_work.count -= 2;
            }
        }
    }
}

}  // namespace

bool AvFootprintBuild(const AvPrintPlace& place, unsigned base, TArray<AvPrintVertex>* vertices,
                      TArray<uint16_t>* indices, Coord3f* tangent, Coord3f* bitangent) {
    ASSERT(place.kind < AV_PRINT_KINDS && place.row < 2);
    s_work.vertices = vertices;
    s_work.full = false;
    s_work.count = 0;
    s_work.planes.Trunc(0);
    vertices->Trunc(0);
    indices->Trunc(0);

    const Coord3f side = Cross(place.normal, place.forward) * (SIDE * place.scale);
    const Coord3f along = place.forward * (ALONG * place.scale);
    const float left = (place.kind < 2 ? 0.5f : 0.0f) + 0.25f * (float)(RandomGetUnsigned() & 1);
    const bool mirrored = place.kind & 1;
    const float uA = mirrored ? left + 0.25f : left, uB = mirrored ? left : left + 0.25f;
    *tangent = mirrored ? side * -1 : side;
    *bitangent = along * -1;
    const float vFront = place.row ? 0.5f : 0.0f, vBack = place.row ? 1.0f : 0.5f;

    const Coord3f corners[4] = {place.foot - side + along, place.foot + side + along, place.foot + side - along,
                                place.foot - side - along};
    const float us[4] = {uA, uB, uB, uA}, vs[4] = {vFront, vFront, vBack, vBack};
    Poly* quad = &s_work.polys[NewPolys(1)];
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (unsigned i = 0; i < 4; ++i) {
        const Coord3f c = corners[i];
        quad->Add(AddVertex({c.x, c.y, AvFootprintGroundZ(c.x, c.y), us[i], vs[i]}));
        minX = std::fmin(minX, c.x);
        maxX = std::fmax(maxX, c.x);
        minY = std::fmin(minY, c.y);
        maxY = std::fmax(maxY, c.y);
    }

    const int tx0 = MathFloorToInt(minX / TRN_XY_DIST), tx1 = MathCeilToInt(maxX / TRN_XY_DIST);
    const int ty0 = MathFloorToInt(minY / TRN_XY_DIST), ty1 = MathCeilToInt(maxY / TRN_XY_DIST);
    const int spanX = tx1 - tx0, spanY = ty1 - ty0;
    if (spanX > 1 || spanY > 1) {
        // Over a tile line: every x line, y line and diagonal of the span.
        for (int k = tx0; k <= tx1; ++k)
            AddPlane(1, 0, -TRN_XY_DIST * (float)k);
        for (int j = ty0; j <= ty1; ++j)
            AddPlane(0, 1, -TRN_XY_DIST * (float)j);
        if (spanX + spanY > 0) {
            for (int c = ty0 - tx0 - spanX + 1; c <= ty0 - tx0 + spanY; ++c)
                AddPlane(-DIAGONAL, DIAGONAL, DIAGONAL * TRN_XY_DIST * (float)-c);
        }
    } else {
        // Inside one tile: only its diagonal.
        AddPlane(-DIAGONAL, DIAGONAL, DIAGONAL * TRN_XY_DIST * (float)-(ty0 - tx0));
    }
    s_work.planes.ReserveExtra(EXTRA_ROOM);
    CutAll();
    if (s_work.full)
        return false;
    for (unsigned i = 0; i < s_work.count; ++i)
        Triangulate(s_work.polys[i], base, indices);
    return true;
}

void AvFootprintBuildFree() {
    s_work.planes.Clear();
    s_work.polys.Clear();
    s_work.distances.Clear();
    s_work.count = 0;
    s_work.vertices = nullptr;
}
