// The path's debug model: the ground plane's boundary as walls reaching 100
// units below and above the ground, and every obstacle as a cylinder standing
// on the ground, in one colour.
#include <algorithm>
#include <utility>

#include "base/rtl/handle.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/map/path/pathint.h"

namespace {

const float WALL_REACH = 100;
// Kept below what 16-bit indices can address: 60000 indices are 10000 quads of 4 vertices, so the
// highest vertex index is 39999.
const unsigned GEOSET_INDICES_MAX = 60000;
const unsigned OBSTACLE_SIDES = 16;
const uint32_t LAYER_FLAGS = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE;

// Wall quads into geosets of at most 60000 indices each.
class CWalls {
public:
    explicit CWalls(FPathGroundHeight ground) : m_ground(ground) {}

    void Add(float ax, float ay, float bx, float by) {
        // Tested before adding, so a quad is never split between geosets: 59994 + 6 still fits,
        // and the next quad starts a new one.
        if (m_indices.Count() + 6 > GEOSET_INDICES_MAX)
            Close();
        // Each end takes its own ground height, so the wall slopes straight between them and does
        // not follow the ground along the way.
        const float ha = m_ground(ax, ay), hb = m_ground(bx, by);
        const uint16_t base = (uint16_t)m_positions.Count();
        // Heights grow downward: below is + reach.
        for (Coord3f p : {Coord3f{ax, ay, ha - WALL_REACH}, Coord3f{ax, ay, ha + WALL_REACH},
                          Coord3f{bx, by, hb + WALL_REACH}, Coord3f{bx, by, hb - WALL_REACH}})
            m_positions.Add(p);
        // Two triangles sharing the diagonal from the top at a to the bottom at b. With base 4 the
        // indices are 4, 5, 6 and 4, 6, 7.
        for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u})
            m_indices.Add((uint16_t)(base + i));
    }
    // Must also be called after the last Add, or the remaining quads reach no geoset. With nothing
    // pending it creates none. Emptying the positions makes the next geoset's indices start at 0
    // again.
    void Close() {
        if (m_indices.Count())
            m_geosets.Add(GrGeosetCreate(m_positions.Count(), GR_FVF_POSITION, m_positions.Ptr(), m_indices.Count(),
                                         m_indices.Ptr(), 0));
        m_positions.Trunc(0);
        m_indices.Trunc(0);
    }
    // The list is open to the caller, who adds to it and has to close the handles; this class does
    // not release them.
    TArray<HGrGeoset>& Geosets() { return m_geosets; }

private:
    FPathGroundHeight m_ground;
    TArray<Coord3f> m_positions{256};
    TArray<uint16_t> m_indices{384};
    TArray<HGrGeoset> m_geosets{4};
};

// The stretches of an edge from left to right that no neighbour's facing edge covers.
template <class F>
void Uncovered(float left, float right, float y, const std::pair<float, float>* spans, unsigned count, F wall) {
    // The second index is 1 only when there are two spans; otherwise the first is copied and the
    // loop leaves the copy unread. Sorting by left end lets one pass find the gaps.
    std::pair<float, float> sorted[2] = {spans[0], spans[count > 1]};
    if (count > 1 && sorted[1] < sorted[0])
        std::swap(sorted[0], sorted[1]);
    // x is how far the edge has been dealt with. For an edge from 0 to 10 with spans 2 to 4 and 6
    // to 10, the walls are 0 to 2 and 4 to 6, and nothing remains at the end. With no spans the
    // whole edge is a wall.
    float x = left;
    for (unsigned i = 0; i < count; ++i) {
        if (sorted[i].first > x)
            wall(x, y, std::min(sorted[i].first, right), y);
        // The maximum keeps x from moving back when the second span lies inside the first.
        x = std::max(x, sorted[i].second);
    }
    if (right > x)
        wall(x, y, right, y);
}

}  // namespace

// Appends four floats per wall, ax, ay, bx, by, without emptying the array first. Sides are walls
// unless they have a portal; top and bottom edges are walls where no neighbour adjoins.
void PathDebugBoundary(const PathMap& plane, TArray<float>* walls) {
    const auto wall = [walls](float ax, float ay, float bx, float by) {
        for (float v : {ax, ay, bx, by})
            walls->Add(v);
    };
    for (unsigned i = 0; i < plane.trapezoidCount; ++i) {
        const PathTrapezoid& t = plane.trapezoids[i];
        // A side whose two ends coincide, as at the tip of a triangle, has no length and is
        // skipped.
        if (t.portalLeft == PATH_NO_PORTAL && !(t.upperLeftX == t.lowerLeftX && t.upperY == t.lowerY))
            wall(t.upperLeftX, t.upperY, t.lowerLeftX, t.lowerY);
        if (t.portalRight == PATH_NO_PORTAL && !(t.upperRightX == t.lowerRightX && t.upperY == t.lowerY))
            wall(t.upperRightX, t.upperY, t.lowerRightX, t.lowerY);
        std::pair<float, float> spans[2] = {};
        unsigned count = 0;
        // The facing edge of an upper neighbour is its lower one, and the reverse holds below.
        // Null entries are passed over, so the spans in use stay packed from index 0.
        for (const PathTrapezoid* n : t.upperNeighbours) {
            if (n)
                spans[count++] = {n->lowerLeftX, n->lowerRightX};
        }
        Uncovered(t.upperLeftX, t.upperRightX, t.upperY, spans, count, wall);
        count = 0;
        for (const PathTrapezoid* n : t.lowerNeighbours) {
            if (n)
                spans[count++] = {n->upperLeftX, n->upperRightX};
        }
        Uncovered(t.lowerLeftX, t.lowerRightX, t.lowerY, spans, count, wall);
    }
}

void PathDrawDebug(Path* path, uint32_t colour, FPathGroundHeight ground) {
    ASSERT(path);
    // The old model goes first and the pointer is cleared, so the early returns below leave no
    // closed handle behind. Colour 0 therefore just removes the model, and ground may be null in
    // that case.
    HandleCloseSafe(HandleToRec(path->debugModel));
    path->debugModel = nullptr;
    if (!colour)
        return;
    ASSERT(ground);
    CWalls walls(ground);
    const PathStaticData* data = path->staticData;
    TArray<float> boundary;
    if (data->map.Count())
        PathDebugBoundary(data->map[0], &boundary);
    for (unsigned i = 0; i + 4 <= boundary.Count(); i += 4)
        walls.Add(boundary[i], boundary[i + 1], boundary[i + 2], boundary[i + 3]);
    // Flushes the last walls before the geosets are used.
    walls.Close();
    TArray<HGrGeoset>& geosets = walls.Geosets();
    for (const PathObstacle& o : data->obstacles.entries) {
        // Heights grow downward, so base - WALL_REACH is the cylinder's top and base its foot.
        // Obstacles that yield no geoset are left out.
        const float base = ground(o.x, o.y);
        if (HGrGeoset cylinder = GrBuildCylinderGeoset(o.x, o.y, o.radius, base - WALL_REACH, base, OBSTACLE_SIDES))
            geosets.Add(cylinder);
    }
    if (!geosets.Count())
        return;
    HGrTexture texture = GrTextureCreateSolid(colour);
    const int op = GR_TEXOP_LOAD;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &LAYER_FLAGS, nullptr, nullptr, GR_MATERIAL_DISABLE_CULLING, GR_SORT_DEFAULT);
    HandleClose(HandleToRec(texture));
    TArray<HGrGeometry> geometry;
    TArray<HGrMaterial> materials;
    // The two arrays run in parallel: one material entry for each geometry, all of them the same
    // material.
    for (HGrGeoset g : geosets) {
        geometry.Add(GrGeometry(g));
        materials.Add(material);
    }
    path->debugModel = GrModelCreate(geometry.Count(), geometry.Ptr(), materials.Ptr(), nullptr, nullptr);
    if (path->debugModel) {
        // The vertices are already in world coordinates, so the model gets the identity. The push
        // and pop restore the world transform that was current before.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(path->debugModel, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    // This list holds walls and cylinders alike, so one loop closes them, after the model has been
    // created from them.
    for (HGrGeoset g : geosets)
        HandleClose(HandleToRec(g));
    HandleClose(HandleToRec(material));
}

void PathCollectDebugModel(const Path* path, TArray<HGrModel>* models) {
    ASSERT(models);
    if (path->debugModel)
        models->Add(path->debugModel);
}
