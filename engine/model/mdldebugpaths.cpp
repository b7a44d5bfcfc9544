// Debug overlays of a model file's collision data: its collision layers and
// the path outlines of its collision container, as walls (kinds 2 and 3) or
// as flat ribbons and points on the ground (kind 4).
#include <cmath>

#include "base/rtl/log.h"
#include "engine/gr/grfvf.h"
#include "engine/model/mdldebug.h"

namespace {

const unsigned DEBUG_COLLISION = 2, DEBUG_COLLISION_AND_PLANES = 3;
const uint32_t MTL_FLAGS = 0x80;
const uint32_t TRANSLUCENT_RED = 0x60FF0000, TRANSLUCENT_GREEN = 0x6000FF00, TRANSLUCENT_BLUE = 0x600000FF;
const uint32_t OPAQUE_RED = 0xFFFF0000, OPAQUE_GREEN = 0xFF00FF00, OPAQUE_WHITE = 0xFFFFFFFF;
const uint8_t PATH_LONE_POINT = 0x01;
const uint8_t PATH_END = 0x02;  // ends a segment only
// Walls: a main path (kind 0) reaches this far below and above its points, others lie low.
const float MAIN_BELOW = 100, MAIN_ABOVE = 100, OTHER_BELOW = 25, OTHER_ABOVE = 0;
const float POINT_HALF = 20, MAIN_HALF_WIDTH = 10, OTHER_HALF_WIDTH = 5;

struct PathEntry {
    uint8_t flags, kind;
    Coord3f at;
};

// Quads of four corners each into one position-only geoset.
class CQuads {
public:
    void Add(Coord3f a, Coord3f b, Coord3f c, Coord3f d) {
        if (m_positions.Count() + 4 > 0xFFFF)
            return;  // 16-bit indices: a debug view shows what fits
        const uint16_t base = (uint16_t)m_positions.Count();
        for (Coord3f p : {a, b, c, d})
            m_positions.Add(p);
        for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u})
            m_indices.Add((uint16_t)(base + i));
    }
    HGrGeoset Make() const {
        return m_indices.Count() ? GrGeosetCreate(m_positions.Count(), GR_FVF_POSITION, m_positions.Ptr(),
                                                  m_indices.Count(), m_indices.Ptr(), 0)
                                 : nullptr;
    }

private:
    TArray<Coord3f> m_positions;
    TArray<uint16_t> m_indices;
};

// The path list, or false (logged) when a segment would start at its last
// entry or at an entry that only ends one.
bool ReadPaths(const ModelSkeleton* s, HFile file, TArray<PathEntry>* entries) {
    TArray<ModelCollisionShape> shapes;
    ModelLoadCollision(file, nullptr, nullptr, &shapes, nullptr);
    bool placed = true;
    for (const ModelCollisionShape& shape : shapes) {
        const uint8_t* p = shape.bytes;
        placed = placed && MdlPositionOk(p + 4);
        entries->Add({p[1], p[2], {MdlF32(p + 4), MdlF32(p + 8), MdlF32(p + 12)}});
    }
    for (unsigned i = 0; placed && i < entries->Count();) {
        const PathEntry& e = (*entries)[i];
        if (e.flags & PATH_LONE_POINT) {
            ++i;
            continue;
        }
        if ((e.flags & PATH_END) || i + 1 == entries->Count())
            placed = false;
        else
            i += (*entries)[i + 1].flags & PATH_END ? 2 : 1;
    }
    if (placed)
        return true;
    wchar_t key[PATH_MAX_CHARS];
    ModelFileNameKey(s->Name(), key, PATH_MAX_CHARS);
    LogPrintf(LOG_WARNING, L"Model: the paths of '%s' are broken; the overlay leaves them out", key);
    entries->Clear();
    return false;
}

// Each segment (from an entry to the next) and each lone point.
template <class SEGMENT, class POINT>
void WalkPaths(const TArray<PathEntry>& entries, SEGMENT segment, POINT point) {
    for (unsigned i = 0; i < entries.Count();) {
        if (entries[i].flags & PATH_LONE_POINT) {
            point(entries[i]);
            ++i;
            continue;
        }
        segment(entries[i], entries[i + 1]);
        i += entries[i + 1].flags & PATH_END ? 2 : 1;
    }
}

void Walls(const TArray<PathEntry>& entries, CQuads* main, CQuads* other) {
    WalkPaths(
        entries,
        [&](const PathEntry& q, const PathEntry& r) {
            const bool isMain = !q.kind;
            const float below = isMain ? MAIN_BELOW : OTHER_BELOW, above = isMain ? MAIN_ABOVE : OTHER_ABOVE;
            // z grows downward: z - below is the top.
            (isMain ? main : other)
                ->Add({q.at.x, q.at.y, q.at.z - below}, {q.at.x, q.at.y, q.at.z + above},
                      {r.at.x, r.at.y, r.at.z + above}, {r.at.x, r.at.y, r.at.z - below});
        },
        [](const PathEntry&) {});
}

void Flat(const TArray<PathEntry>& entries, CQuads* main, CQuads* other, CQuads* points) {
    WalkPaths(
        entries,
        [&](const PathEntry& q, const PathEntry& r) {
            const float half = q.kind ? OTHER_HALF_WIDTH : MAIN_HALF_WIDTH;
            const float dx = r.at.x - q.at.x, dy = r.at.y - q.at.y, length = std::sqrt(dx * dx + dy * dy);
            if (!(length > 0))
                return;
            const Coord3f side = {-dy / length * half, dx / length * half, 0};
            (q.kind ? other : main)->Add(q.at - side, r.at - side, r.at + side, q.at + side);
        },
        [&](const PathEntry& p) {
            const Coord3f a = p.at;
            points->Add({a.x - POINT_HALF, a.y - POINT_HALF, a.z}, {a.x + POINT_HALF, a.y - POINT_HALF, a.z},
                        {a.x + POINT_HALF, a.y + POINT_HALF, a.z}, {a.x - POINT_HALF, a.y + POINT_HALF, a.z});
        });
}

HGrGeoset Duplicate(HGrGeoset geoset) {
    return HandleFromRec<HGrGeoset>(HandleDuplicate(HandleToRec(geoset)));
}

}  // namespace

void MdlDebugCollision(const ModelInstance* inst, unsigned kind, HFile collision, CMdlOverlay* overlay) {
    TArray<PathEntry> entries;
    ReadPaths(inst->m_skel, collision, &entries);
    if (kind == DEBUG_COLLISION || kind == DEBUG_COLLISION_AND_PLANES) {
        // Together with the planes every wall is white.
        const bool white = kind == DEBUG_COLLISION_AND_PLANES;
        for (const MdlCollisionLayer& layer : inst->m_geom->m_collision)
            overlay->AddSolid(Duplicate(layer.geoset), white ? OPAQUE_WHITE : TRANSLUCENT_BLUE, MTL_FLAGS,
                              white ? GR_TEXOP_LOAD : GR_TEXOP_BLEND_ALPHA);
        CQuads main, other;
        Walls(entries, &main, &other);
        overlay->AddSolid(main.Make(), white ? OPAQUE_WHITE : TRANSLUCENT_RED, MTL_FLAGS,
                          white ? GR_TEXOP_LOAD : GR_TEXOP_BLEND_ALPHA);
        overlay->AddSolid(other.Make(), white ? OPAQUE_WHITE : TRANSLUCENT_GREEN, MTL_FLAGS,
                          white ? GR_TEXOP_LOAD : GR_TEXOP_BLEND_ALPHA);
        return;
    }
    CQuads main, other, points;
    Flat(entries, &main, &other, &points);
    overlay->AddSolid(main.Make(), OPAQUE_RED, MTL_FLAGS);
    overlay->AddSolid(other.Make(), OPAQUE_GREEN, MTL_FLAGS);
    overlay->AddSolid(points.Make(), OPAQUE_WHITE, MTL_FLAGS);
}
