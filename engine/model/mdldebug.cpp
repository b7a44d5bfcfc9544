// Debug overlays: an extra graphics model drawn with an instance that shows
// data of its model file that is otherwise invisible: its line-of-sight
// planes, collision layers and paths, normals and skinning, bounds, whether
// it has lights and where its sound events play.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/model/mdldebug.h"

namespace {

// Each entry point ends up at Close and Build: Close drops the overlay the instance holds, and
// Build switches on m_debugKind, lets the helpers add shapes to a local CMdlOverlay and keeps the
// resulting model in m_debugModel. Build asserts that no overlay is held, so Close has to run
// first. The kind stays stored on the instance, which is what lets a later rebuild repeat the same
// overlay. The sight plane code cuts large squares against each other; the other shapes built here
// are boxes and cylinders.
enum : unsigned {
    DEBUG_SIGHT_PLANES = 1,
    DEBUG_COLLISION = 2,
    DEBUG_COLLISION_AND_PLANES = 3,
    DEBUG_FLAT_PATHS = 4,
    DEBUG_NORMALS = 5,
    DEBUG_SKINNING = 6,
    DEBUG_BOUND_0 = 7,
    DEBUG_BOUND_1 = 8,
    DEBUG_LIGHTS = 9,
    DEBUG_SOUNDS = 10,
};
const unsigned SIDES = 30;
const uint32_t BOUND_COLOUR = 0x80808080;
const uint32_t LIGHTS_COLOUR = 0xA8FFFF00, LIGHTS_MTL_FLAGS = 0x100;
const float LIGHTS_RADIUS = 100, LIGHTS_HALF_HEIGHT = 5000;
const uint32_t SOUND_BOX_COLOUR = 0xA80000FF, SOUND_BOX_MTL_FLAGS = 0x180;
const uint32_t SOUND_RANGE_COLOUR = 0x7F00FF00, SOUND_RANGE_MTL_FLAGS = 0x140;
const float SOUND_BOX_HALF = 5, SOUND_DEFAULT_RADIUS = 1080, SOUND_RANGE_DEPTH = 50;
const unsigned SOUND_DEF_BYTES = 18;
const uint32_t OVERLAY_TAG = 0xD0000000;

// An uncut plane is drawn 200000 units across. The two tolerances serve different tests: the first
// decides whether a corner counts as off a plane in Clip, the second whether a normal is close
// enough to unit length in Shows.
const float SIGHT_HALF_SIDE = 100000, SIGHT_CLIP_TOLERANCE = 1e-8f, SIGHT_ON_PLANE = 1e-2f;
const uint32_t SIGHT_ALPHA = 96;

struct Plane {
    Coord3f n;
    float d;
    float Distance(Coord3f p) const { return Dot(n, p) + d; }
};

// The part of the polygon on the plane's negative side.
void Clip(const Plane& plane, TArray<Coord3f>* polygon) {
    bool above = false, below = false;
    for (Coord3f p : *polygon) {
        const float t = plane.Distance(p);
        above = above || t > SIGHT_CLIP_TOLERANCE;
        below = below || t < -SIGHT_CLIP_TOLERANCE;
    }
    // A polygon with no corner above, which includes one lying in the plane, stays as it is. One
    // with corners above and none below falls through with an empty list and vanishes.
    if (!above)
        return;
    TArray<Coord3f> kept;
    if (below) {
        for (unsigned i = 0; i < polygon->Count(); ++i) {
            const Coord3f a = (*polygon)[i], b = (*polygon)[(i + 1) % polygon->Count()];
            const float ta = plane.Distance(a), tb = plane.Distance(b);
            if (ta <= 0)
                kept.Add(a);
            // Strict signs on both ends mean that a corner exactly on the plane, already kept by
            // the test before, adds no second point, and that the divisor cannot be zero. With ta
            // = -30 and tb = 10 the cut lies at -30 / -40 = 0.75 of the way from a to b.
            if ((ta < 0 && tb > 0) || (ta > 0 && tb < 0))
                kept.Add(a + (b - a) * (ta / (ta - tb)));
        }
    }
    polygon->Swap(kept);
}

// The vector must not be zero. SightGroup meets this by passing planes through Shows first and
// choosing an axis well away from the normal.
Coord3f Unit(Coord3f v) {
    return v * (1 / std::sqrt(Dot(v, v)));
}

uint32_t SightColour(uint8_t flags) {
    // The order decides: bit 0x01 wins over everything else, and the exact value 12 has to come
    // before the test of 0x04, which would otherwise take it.
    const uint32_t rgb = flags & 0x01 ? 0x00FF00
                         : flags & 0x02 ? 0x0000FF
                         : flags == 12  ? 0xCF6060
                         : flags & 0x04 ? 0xFFFF00
                         : flags & 0x08 ? 0x00FFFF
                                        : 0;
    // Flags of 1 give 0x6000FF00, a translucent green; flags of 0 give opaque black.
    return (flags ? SIGHT_ALPHA : 0xFF) << 24 | rgb;
}

// A plane of a unit normal; any other shows nothing and cuts nothing. The
// length is tested on its own as well: a plane through the origin passes the
// first test whatever its normal, and a tiny one makes every corner infinite.
bool Shows(const Plane& p) {
    // The first distance works out as d * (1 - |n|²), so it grows stricter with d: at d = 100 a
    // squared length of 1.001 is off by 0.1 and fails, though the second test alone would pass it.
    // A NaN fails both comparisons.
    return std::fabs(p.Distance(p.n * -p.d)) < SIGHT_ON_PLANE && std::fabs(Dot(p.n, p.n) - 1) < SIGHT_ON_PLANE;
}

// Each plane of a group as a square in it, cut by the group's other planes,
// fanned into one geoset of positions.
HGrGeoset SightGroup(const Plane planes[], unsigned count) {
    TArray<Coord3f> vertices;
    TArray<uint16_t> indices;
    for (unsigned i = 0; i < count; ++i) {
        const Plane& p = planes[i];
        if (!Shows(p))
            continue;
        // For a unit normal this is the plane's point nearest the origin.
        const Coord3f centre = p.n * -p.d;
        // A normal close to the z axis would make the cross product with that axis nearly zero, so
        // x takes its place.
        const Coord3f aux = std::fabs(p.n.z) > 0.95f ? Coord3f{1, 0, 0} : Coord3f{0, 0, -1};
        const Coord3f u = Unit(Cross(aux, p.n)) * SIGHT_HALF_SIDE;
        const Coord3f v = Unit(Cross(p.n, u)) * SIGHT_HALF_SIDE;
        TArray<Coord3f> polygon;
        // The corners go round the square in order. Clip keeps that order and the fan below relies
        // on it.
        for (Coord3f corner : {centre - u - v, centre + u - v, centre + u + v, centre - u + v})
            polygon.Add(corner);
        for (unsigned j = 0; j < count && polygon.Count(); ++j) {
            if (j != i && Shows(planes[j]))
                Clip(planes[j], &polygon);
        }
        const unsigned base = vertices.Count();
        // Indices are 16 bits wide. A plane that would pass the limit is left out whole, while
        // later ones with fewer corners may still fit.
        if (polygon.Count() < 3 || base + polygon.Count() > 0xFFFF)
            continue;
        vertices.AppendArray(polygon);
        // Five corners starting at base give the triangles 0 1 2, 0 2 3 and 0 3 4, each offset by
        // base.
        for (unsigned k = 1; k + 1 < polygon.Count(); ++k) {
            for (unsigned corner : {0u, k, k + 1})
                indices.Add((uint16_t)(base + corner));
        }
    }
    return indices.Count() ? GrGeosetCreate(vertices.Count(), GR_FVF_POSITION, vertices.Ptr(), indices.Count(),
                                            indices.Ptr(), 0)
                           : nullptr;
}

}  // namespace

void MdlDebugSightPlanes(HFile file, CMdlOverlay* overlay) {
    TArray<uint8_t> flags;
    TArray<uint32_t> counts;
    TArray<float> values;
    ModelLoadSightPlanes(file, &flags, &counts, &values);
    const Plane* planes = reinterpret_cast<const Plane*>(values.Ptr());
    static_assert(sizeof(Plane) == 16, "four floats a plane");
    // The counts are in planes, not floats. With counts of 3 and 5 the groups start at planes 0
    // and 3.
    for (unsigned g = 0, first = 0; g < flags.Count(); first += counts[g++]) {
        if (HGrGeoset geoset = SightGroup(planes + first, counts[g]))
            overlay->AddSolid(geoset, 0xFFFFFFFF, 0, GR_TEXOP_LOAD, SightColour(flags[g]));
    }
}

namespace {

void BuildSounds(const ModelSkeleton* s, CMdlOverlay* overlay) {
    const unsigned n = s->m_soundDefCount;
    for (unsigned i = 0; i < n; ++i) {
        // The records follow a table of n four-byte words: with three sounds they start at bytes
        // 12, 30 and 48.
        const uint8_t* def = s->m_soundDefs.Ptr() + 4 * n + SOUND_DEF_BYTES * i;
        // The casts through int16_t keep the sign: 0xFFF6 is -10, not 65526.
        const Coord3f p = {(float)(int16_t)LeGet16(def + 12), (float)(int16_t)LeGet16(def + 14),
                           (float)(int16_t)LeGet16(def + 16)};
        const float radius = MdlF32(def + 8) != 0 ? MdlF32(def + 8) : SOUND_DEFAULT_RADIUS;
        const Coord3f half = {SOUND_BOX_HALF, SOUND_BOX_HALF, SOUND_BOX_HALF};
        overlay->AddSolid(GrBuildBoxGeoset(p - half, p + half), SOUND_BOX_COLOUR, SOUND_BOX_MTL_FLAGS);
        // The file's value as it is: one beyond the model's reach (or no number) shows no range.
        if (std::fabs(radius) <= MDL_MAX_COORDINATE)
            overlay->AddSolid(GrBuildCylinderGeoset(p.x, p.y, radius, p.z, p.z + SOUND_RANGE_DEPTH, SIDES),
                              SOUND_RANGE_COLOUR, SOUND_RANGE_MTL_FLAGS);
    }
}

void Build(ModelInstance* inst) {
    ASSERT_TEXT(!inst->m_debugModel, "!m_grEffectModel");
    const ModelSkeleton* s = inst->m_skel;
    CMdlOverlay overlay;
    // Kinds 1 to 4 draw what the collision container holds: read once.
    HFile collision = nullptr;
    // The range test relies on the four kinds being numbered without gaps.
    if (inst->m_debugKind >= DEBUG_SIGHT_PLANES && inst->m_debugKind <= DEBUG_FLAT_PATHS) {
        unsigned error;
        collision = ModelLoadCollisionFile(s->Name(), &error);
    }
    switch (inst->m_debugKind) {
    case DEBUG_SIGHT_PLANES:
        MdlDebugSightPlanes(collision, &overlay);
        break;
    case DEBUG_COLLISION:
    case DEBUG_FLAT_PATHS:
        MdlDebugCollision(inst, inst->m_debugKind, collision, &overlay);
        break;
    case DEBUG_COLLISION_AND_PLANES:
        MdlDebugCollision(inst, inst->m_debugKind, collision, &overlay);
        MdlDebugSightPlanes(collision, &overlay);
        break;
    case DEBUG_NORMALS:
    case DEBUG_SKINNING:
        // An instance not yet built adds nothing, so no overlay model is made for it.
        if (inst->m_flags & MODEL_FLAG_BUILT)
            MdlDebugMesh(inst, inst->m_debugKind, &overlay);
        break;
    case DEBUG_BOUND_0:
    case DEBUG_BOUND_1: {
        const Coord3f b = s->m_bounds[inst->m_debugKind - DEBUG_BOUND_0];
        overlay.AddSolid(GrBuildCylinderGeoset(0, 0, b.x, -b.y, -b.z, SIDES), BOUND_COLOUR, 0);
        break;
    }
    case DEBUG_LIGHTS:
        if (inst->m_geom->m_lights.Count())
            overlay.AddSolid(GrBuildCylinderGeoset(0, 0, LIGHTS_RADIUS, -LIGHTS_HALF_HEIGHT, LIGHTS_HALF_HEIGHT, SIDES),
                             LIGHTS_COLOUR, LIGHTS_MTL_FLAGS);
        break;
    case DEBUG_SOUNDS:
        BuildSounds(s, &overlay);
        break;
    default:
        break;  // no overlay of another kind
    }
    // Closed only after the switch, because kind 3 reads the container twice.
    HandleCloseSafe(HandleToRec(collision));
    inst->m_debugModel = overlay.Build();
    if (!inst->m_debugModel)
        return;
    // Set once the overlay exists, so a build that yields nothing does not mark the model as
    // replaced.
    if (inst->m_debugKind == DEBUG_NORMALS || inst->m_debugKind == DEBUG_SKINNING)
        inst->m_flags |= MODEL_FLAG_DEBUG_REPLACES;
    unsigned stream;
    GrModelSetUserTag(inst->m_debugModel, ExtractArchiveFileId(s->Name(), &stream) | OVERLAY_TAG);
    inst->m_flags |= MODEL_FLAG_CHANGED;
}

// Can be called with no overlay present. It leaves m_debugKind alone, which ModelRebuildDebugModel
// reads before building again.
void Close(ModelInstance* inst) {
    if (inst->m_debugModel)
        GrModelClose(inst->m_debugModel);
    inst->m_debugModel = nullptr;
    inst->m_flags &= ~MODEL_FLAG_DEBUG_REPLACES;
}

}  // namespace

CMdlOverlay::~CMdlOverlay() {
    for (HGrGeometry g : m_geometry)
        HandleClose(HandleToRec(g));
    for (HGrMaterial m : m_materials)
        GrMaterialClose(m);
}

void CMdlOverlay::Add(HGrGeometry geometry, HGrMaterial material, uint32_t submodelColour) {
    // The material belongs to the overlay from the call on, so it is closed here too when there is
    // no geometry to go with it.
    if (!geometry) {
        GrMaterialClose(material);
        return;
    }
    // The three arrays run in parallel, one entry per submodel; Build passes them on under a
    // single count.
    m_geometry.Add(geometry);
    m_materials.Add(material);
    m_colours.Add(submodelColour);
}

void CMdlOverlay::AddSolid(HGrGeoset geoset, uint32_t colour, uint32_t materialFlags, int op,
                           uint32_t submodelColour) {
    // The material is created only for a real geoset, so callers may pass on a null one.
    if (geoset)
        Add(GrGeometry(geoset), ModelMaterialCreateSolid(colour, materialFlags, op), submodelColour);
}

HGrModel CMdlOverlay::Build() const {
    return m_geometry.Count()
               ? GrModelCreate(m_geometry.Count(), m_geometry.Ptr(), m_materials.Ptr(), nullptr, m_colours.Ptr())
               : nullptr;
}

void ModelSetDebugModel(HModel model, unsigned kind) {
    ModelInstance* inst = ModelFromHandle(model);
    Close(inst);
    // Stored before Build, which reads the kind from the instance. Kind 0 just removes the
    // overlay.
    inst->m_debugKind = kind;
    if (kind)
        Build(inst);
}

void ModelRebuildDebugModel(ModelInstance* inst) {
    if (!inst->m_debugKind)
        return;
    Close(inst);
    Build(inst);
}

void ModelRefreshDebugMaterials(ModelInstance* inst) {
    // Only the overlays that stand in for the model show its materials.
    if (inst->m_debugKind == DEBUG_NORMALS || inst->m_debugKind == DEBUG_SKINNING)
        ModelRebuildDebugModel(inst);
}
