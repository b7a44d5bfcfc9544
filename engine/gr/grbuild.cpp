/*
 * Builds vertex and index lists for boxes, discs, cylinders and quads and turns them into geosets
 * or into models of one submodel. Each shape function fills a local Builder in a fixed vertex
 * order and then adds triangles that refer to that order by number, so a change to the vertex
 * order has to be matched in the index arithmetic. Vertices at one place are repeated where the
 * normal or the texture coordinate differs. The model functions hand the new geoset to ModelOf,
 * which passes it to a model and drops its own reference. No state is kept between calls.
 */
#include "engine/gr/grbuild.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmodel.h"

namespace {

struct BuildVertex {
    Coord3f position;
    Coord3f normal;
    float u, v;
};
// The array is handed over as raw memory described only by GR_BUILD_FVF, so its layout must be 12
// + 12 + 8 bytes without padding.
static_assert(sizeof(BuildVertex) == 32);

// The geoset copies both arrays; the temporaries go with the builder.
struct Builder {
    TArray<BuildVertex> vertices;
    TArray<uint16_t> indices;

    void Vertex(Coord3f position, Coord3f normal, float u, float v) { vertices.Add({position, normal, u, v}); }
    // Indices are narrowed to 16 bits, so a shape has to stay within 65536 vertices; for a
    // cylinder with its 4n + 6 that means at most 16382 rings.
    void Triangle(unsigned a, unsigned b, unsigned c) {
        indices.Add((uint16_t)a);
        indices.Add((uint16_t)b);
        indices.Add((uint16_t)c);
    }
    HGrGeoset Create() const {
        return GrGeosetCreate(vertices.Count(), GR_BUILD_FVF, vertices.Ptr(), indices.Count(), indices.Ptr(), 0);
    }
};

// The angle steps are accumulated in single precision, as the rims were always made.
const float TWO_PI = 6.2831855f;

// Takes over the caller's reference to the geoset and closes it whether or not a model came out. A
// null geoset passes through as a null model, which is how a refused shape reaches the caller.
HGrModel ModelOf(HGrGeoset geoset, HGrMaterial material) {
    if (!geoset)
        return nullptr;
    const HGrGeometry geometry = GrGeometry(geoset);
    const HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    GrGeosetClose(geoset);
    return model;
}

}  // namespace

HGrGeoset GrBuildBoxGeoset(Coord3f minPoint, Coord3f maxPoint) {
    ASSERT(maxPoint.x >= minPoint.x);
    ASSERT(maxPoint.y >= minPoint.y);
    ASSERT(maxPoint.z >= minPoint.z);
    const float x0 = minPoint.x, y0 = minPoint.y, z0 = minPoint.z;
    const float x1 = maxPoint.x, y1 = maxPoint.y, z1 = maxPoint.z;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // Bottom and top fans, then the sides going once around (u 0 to 1).
    static const struct {
        uint8_t corner;  // bit 0 x, bit 1 y, bit 2 z; 8 the centre of the z0 cap, 9 of the z1 cap
        int8_t nx, ny, nz;
        float u, v;
    } VERTICES[26] = {
        {8, 0, 0, -1, 0, 0},       {0, 0, 0, -1, 0, 0.25f},    {1, 0, 0, -1, 0.25f, 0.25f},
        {3, 0, 0, -1, 0.5f, 0.25f}, {2, 0, 0, -1, 0.75f, 0.25f}, {9, 0, 0, 1, 0, 1},
        {4, 0, 0, 1, 0, 0.75f},    {5, 0, 0, 1, 0.25f, 0.75f}, {7, 0, 0, 1, 0.5f, 0.75f},
        {6, 0, 0, 1, 0.75f, 0.75f}, {0, 0, -1, 0, 0, 0.25f},    {1, 0, -1, 0, 0.25f, 0.25f},
        {4, 0, -1, 0, 0, 0.75f},    {5, 0, -1, 0, 0.25f, 0.75f}, {1, 1, 0, 0, 0.25f, 0.25f},
        {3, 1, 0, 0, 0.5f, 0.25f},  {5, 1, 0, 0, 0.25f, 0.75f}, {7, 1, 0, 0, 0.5f, 0.75f},
        {3, 0, 1, 0, 0.5f, 0.25f},  {2, 0, 1, 0, 0.75f, 0.25f}, {7, 0, 1, 0, 0.5f, 0.75f},
        {6, 0, 1, 0, 0.75f, 0.75f}, {2, -1, 0, 0, 0.75f, 0.25f}, {0, -1, 0, 0, 1, 0.25f},
        {6, -1, 0, 0, 0.75f, 0.75f}, {4, -1, 0, 0, 1, 0.75f},
    };
    // The first 24 indices are two fans of four triangles around vertices 0 and 5, wound opposite
    // ways because the caps face opposite ways. The other 24 are two triangles for each side,
    // whose four vertices start at 10, 14, 18 and 22. The last side ends at u = 1 rather than 0,
    // so the texture does not run backwards across it.
    static const uint8_t INDICES[48] = {0,  2,  1,  0,  3,  2,  0,  4,  3,  0,  1,  4,  5,  6,  7,  5,
                                        7,  8,  5,  8,  9,  5,  9,  6,  10, 11, 12, 12, 11, 13, 14, 15,
                                        16, 16, 15, 17, 18, 19, 20, 20, 19, 21, 22, 23, 24, 24, 23, 25};
    Builder b;
    for (const auto& row : VERTICES) {
        Coord3f p;
        // Corner 5 is binary 101 and gives x1, y0, z1.
        if (row.corner >= 8)
            p = {cx, cy, row.corner == 8 ? z0 : z1};
        else
            p = {row.corner & 1 ? x1 : x0, row.corner & 2 ? y1 : y0, row.corner & 4 ? z1 : z0};
        b.Vertex(p, {(float)row.nx, (float)row.ny, (float)row.nz}, row.u, row.v);
    }
    for (unsigned i = 0; i < 48; i += 3)
        b.Triangle(INDICES[i], INDICES[i + 1], INDICES[i + 2]);
    return b.Create();
}

HGrGeoset GrBuildDiscGeoset(Coord3f centre, float radius, unsigned rings, unsigned texMode) {
    ASSERT(rings >= 3);
    if (rings < 3)
        return nullptr;
    const bool unit = texMode == GR_BUILD_TEX_UNIT;
    Builder b;
    const Coord3f down = {0, 0, -1};
    // In unit mode v falls as y rises, so the top of the rim has v = 0; in signed mode the
    // coordinates are simply the cosine and sine.
    b.Vertex(centre, down, unit ? 0.5f : 0, unit ? 0.5f : 0);
    const float step = TWO_PI / (float)rings;
    float angle = 0;
    for (unsigned i = 0; i < rings; ++i, angle += step) {
        const float c = cosf(angle), s = sinf(angle);
        b.Vertex({centre.x + radius * c, centre.y + radius * s, centre.z}, down, unit ? 0.5f + 0.5f * c : c,
                 unit ? 0.5f - 0.5f * s : s);
    }
    // The rim has no repeated seam vertex, so the last triangle goes back to vertex 1: four rings
    // give (0, 2, 1), (0, 3, 2), (0, 4, 3) and (0, 1, 4).
    for (unsigned k = 1; k <= rings; ++k)
        b.Triangle(0, k == rings ? 1 : k + 1, k);
    return b.Create();
}

HGrGeoset GrBuildCylinderGeoset(float cx, float cy, float radius, float z0, float z1, unsigned rings) {
    ASSERT(rings >= 3);
    if (rings < 3)
        return nullptr;
    const unsigned n = rings;
    // The side spans the angle it subtends from the axis, centred on v = 0.5.
    const float half = atan2f(fabsf(z1 - z0) / 2, radius) / 3.1415927f;
    // For height 2 and radius 1 the angle is a quarter of pi, half is 0.25, and the side runs from
    // v = 0.25 at z0 to 0.75 at z1.
    const float p = 0.5f - half, q = 0.5f + half;
    const float step = TWO_PI / (float)n;
    TArray<float> cosines, sines;
    float angle = 0;
    // There is one more column than rings: the first and last share a place but need u = 0 and u =
    // 1.
    for (unsigned i = 0; i <= n; ++i, angle += step) {
        // The seam closes exactly.
        const float a = i == n ? 0 : angle;
        cosines.Add(cosf(a));
        sines.Add(sinf(a));
    }
    Builder b;
    const Coord3f up = {0, 0, 1}, down = {0, 0, -1};
    b.Vertex({cx, cy, z1}, up, 0.5f, 1);
    for (unsigned i = 0; i <= n; ++i)
        b.Vertex({cx + radius * cosines[i], cy + radius * sines[i], z1}, up, (float)i / (float)n, q);
    b.Vertex({cx, cy, z0}, down, 0.5f, 0);
    for (unsigned i = 0; i <= n; ++i)
        b.Vertex({cx + radius * cosines[i], cy + radius * sines[i], z0}, down, (float)i / (float)n, p);
    for (unsigned i = 0; i <= n; ++i) {
        const float x = cx + radius * cosines[i], y = cy + radius * sines[i], u = (float)i / (float)n;
        const Coord3f out = {cosines[i], sines[i], 0};
        b.Vertex({x, y, z1}, out, u, q);
        b.Vertex({x, y, z0}, out, u, p);
    }
    for (unsigned j = 0; j < n; ++j)
        b.Triangle(0, j + 1, j + 2);
    // The bottom centre is vertex n + 2, after the top centre and its n + 1 rim vertices. The
    // winding is the reverse of the top cap's, as this cap faces down.
    for (unsigned k = 0; k < n; ++k)
        b.Triangle(n + 2, n + k + 4, n + k + 3);
    for (unsigned k = 0; k < n; ++k) {
        // The two caps take 2n + 4 vertices, and the side follows as pairs of top and bottom. With
        // n = 8 the first pair is 20, 21 and the last index used is 37, the final vertex.
        const unsigned s = 2 * n + 4 + 2 * k;
        b.Triangle(s, s + 1, s + 2);
        b.Triangle(s + 2, s + 1, s + 3);
    }
    return b.Create();
}

HGrGeoset GrBuildQuadGeoset(const float rect[4], float z, unsigned texMode) {
    static const float UNIT[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    static const float SIGNED[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    // A mode other than GR_BUILD_TEX_UNIT is taken as signed. The rows follow the vertex order
    // below: (x0, y0), (x0, y1), (x1, y0), (x1, y1).
    const float(*uv)[2] = texMode == GR_BUILD_TEX_UNIT ? UNIT : SIGNED;
    Builder b;
    const Coord3f down = {0, 0, -1};
    b.Vertex({rect[0], rect[1], z}, down, uv[0][0], uv[0][1]);
    b.Vertex({rect[0], rect[3], z}, down, uv[1][0], uv[1][1]);
    b.Vertex({rect[2], rect[1], z}, down, uv[2][0], uv[2][1]);
    b.Vertex({rect[2], rect[3], z}, down, uv[3][0], uv[3][1]);
    b.Triangle(0, 1, 2);
    b.Triangle(2, 1, 3);
    return b.Create();
}

HGrModel GrBuildDiscModel(Coord3f centre, float radius, unsigned rings, unsigned texMode, HGrMaterial material) {
    ASSERT(rings >= 3);
    if (rings < 3)
        return nullptr;
    // The material is resolved before the geoset is built, so a refusal here leaves nothing to
    // release.
    const void* materialPtr = HandleGetObject(HandleToRec(material), HANDLE_KEY_GRMATERIAL);
    ASSERT(materialPtr);
    if (!materialPtr)
        return nullptr;
    return ModelOf(GrBuildDiscGeoset(centre, radius, rings, texMode), material);
}

HGrModel GrBuildCylinderModel(float cx, float cy, float radius, float z0, float z1, unsigned rings,
                              HGrMaterial material) {
    return ModelOf(GrBuildCylinderGeoset(cx, cy, radius, z0, z1, rings), material);
}

HGrModel GrBuildQuadModel(const float rect[4], float z, unsigned texMode, HGrMaterial material) {
    return ModelOf(GrBuildQuadGeoset(rect, z, texMode), material);
}
