// The collision build of the props bloat: each prop's own outline as a
// ground obstacle, and its model's collision outlines placed by the prop's
// position, heading and scale, with the model's planes and portals numbered
// over the whole map.
#include <algorithm>
#include <cwctype>
#include <map>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/props/propsint.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/services/msput.h"

namespace {

// Builds the collision lists of a whole map, one placement after another. Run adds the prop's own
// outline to the ground list, gets the model's points from Load, and has Place thin, transform and
// number them into the ground or the plane list. The plane and portal bases grow with each placed
// model, so the numbers depend on the order of the placements. At the end Run joins the lists and
// takes the portal edges from the ground part. Any failure ends the whole build, and the partly
// filled output is then not to be used.
const uint32_t MODEL_POINT_SEED = 0x1;
const float STRAIGHT = 2.0f;  // a point nearer the line of its neighbours is dropped
const float WHOLE_UNITS = 0x1FFFFF;  // rounded to whole units below this
const unsigned MAX_NUMBER = 0xFFFF;  // of a plane or portal over the map

// A collision point as the model's collision data holds it.
struct ModelPoint {
    // plane, portal and target count from 1 within the model, with 0 for the ground or no portal.
    // Place shifts them to numbers over the map.
    uint8_t plane, flags, portal, target;
    float x, y, z;
};

// A model that cannot be read keeps this empty state: no points and radius 0.
struct ModelCollision {
    std::vector<ModelPoint> points;
    float radius = 0;
};

// Serves a single Run, since the lists and bases are not reset. The names and the output are
// borrowed and must outlive the object.
class CCollisionBuild {
public:
    CCollisionBuild(const PropsNames& names, PropsCollisionOut* out) : m_names(names), m_out(out) {}
    bool Run(std::vector<PropsPlacement>* placements, const std::vector<std::vector<float>>& outlines,
             MsProgress* progress);

private:
    const ModelCollision& Load(const wchar_t* name);
    bool Place(const ModelCollision& model, const PropsPlacement& placement, unsigned propIndex);
    // The model's points without those on straight runs.
    void Straighten(const std::vector<ModelPoint>& points);

    const PropsNames& m_names;
    PropsCollisionOut* m_out;
    // References from Load stay good while further models are added, because a std::map does not
    // move its entries.
    std::map<std::wstring, ModelCollision> m_cache;  // by lower-case name
    std::vector<PropsCollisionPoint> m_ground, m_planes;
    // Scratch between Straighten and Place; each way out of Place must empty it, or the next
    // Straighten asserts.
    std::vector<ModelPoint> m_tmpPointArray;
    // The highest plane and portal numbers given out so far.
    unsigned m_planeBase = 0, m_portalBase = 0;
};

const ModelCollision& CCollisionBuild::Load(const wchar_t* name) {
    std::wstring key(name);
    for (wchar_t& c : key)
        c = (wchar_t)std::towlower(c);
    auto found = m_cache.find(key);
    if (found != m_cache.end())
        return found->second;
    // The entry is made before the file is read, so a model that fails is remembered as empty, and
    // neither tried nor logged again for its other props.
    ModelCollision& model = m_cache[key];
    unsigned stream;
    if (const unsigned fileId = ExtractArchiveFileId(name, &stream); fileId && !FileExists(nullptr, fileId)) {
        // The bloat goes on without this model's outlines.
        LogPrintf(LOG_ERROR, L"Prop FileExists: %08x", fileId);
        return model;
    }
    HFile file = ModelLoadCollisionFile(name, nullptr);
    if (!file)
        return model;
    TArray<ModelCollisionShape> shapes;
    TArray<ModelCylinder> bounds;
    ModelLoadCollision(file, nullptr, nullptr, &shapes, &bounds);
    HandleClose(HandleToRec(file));
    for (const ModelCollisionShape& shape : shapes) {
        const uint8_t* b = shape.bytes;
        model.points.push_back(ModelPoint{b[0], b[1], b[2], b[3], MsGetF32(b + 4), MsGetF32(b + 8), MsGetF32(b + 12)});
    }
    // Takes the bound with index 0, or the last one when there is none; without bounds the radius
    // stays 0.
    if (bounds.Count()) {
        const ModelCylinder* chosen = &bounds[bounds.Count() - 1];
        for (const ModelCylinder& bound : bounds) {
            if (bound.index == 0) {
                chosen = &bound;
                break;
            }
        }
        model.radius = chosen->x;
    }
    return model;
}

// Seed points and last points are kept and start no run. From any other point, followers are
// dropped as long as they share its plane, portal and flags and lie near the line from it to their
// own successor. The height plays no part.
void CCollisionBuild::Straighten(const std::vector<ModelPoint>& points) {
    ASSERT_TEXT(!m_tmpPointArray.size(), "!m_tmpPointArray.Count()");
    size_t i = 0;
    while (i < points.size()) {
        const ModelPoint& start = points[i];
        m_tmpPointArray.push_back(start);
        ++i;
        if (start.flags & (MODEL_POINT_SEED | PROPS_POINT_LAST))
            continue;
        // Drop the points after the start that lie on the line to the point after them.
        while (i + 1 < points.size()) {
            const ModelPoint& p = points[i];
            const ModelPoint& next = points[i + 1];
            if (p.plane != start.plane || p.portal != start.portal || p.flags != start.flags ||
                (p.flags & PROPS_POINT_LAST))
                break;
            float line[2] = {next.x - start.x, next.y - start.y};
            float lengthSq = line[0] * line[0] + line[1] * line[1];
            // Two points at the same place give no direction to measure from; the negated test
            // also stops on a NaN.
            if (!(lengthSq > 0))
                break;
            MathFastInvSqrt(&lengthSq);
            // The cross product over the line's length is the distance from the line. For start
            // (0, 0), p (10, 1) and next (20, 0) it is -20 / 20 = -1, so p is dropped; at y 3 it
            // would be -3 and p would stay.
            const float off = ((p.x - start.x) * line[1] - (p.y - start.y) * line[0]) * lengthSq;
            if (!(MathAbs(off) < STRAIGHT))
                break;
            ++i;
        }
    }
}

bool CCollisionBuild::Place(const ModelCollision& model, const PropsPlacement& placement, unsigned propIndex) {
    Straighten(model.points);
    const float* p = placement.position;
    const float fx = placement.forward[0], fy = placement.forward[1], s = placement.scale;
    unsigned maxPlane = 0, maxPortal = 0;
    PropsCollisionPoint previous{};
    bool havePrevious = false;
    for (const ModelPoint& point : m_tmpPointArray) {
        // Turns by the heading alone, then scales and moves. With forward (1, 0), scale 2 and
        // position (100, 100), the model point (10, 0) lands on (100, 80).
        const float x = p[0] + s * (fy * point.x + fx * point.y), y = p[1] + s * (fy * point.y - fx * point.x);
        // Written as a negation so that a NaN is refused too, before the rounding below.
        if (!(MathAbs(x) < WHOLE_UNITS && MathAbs(y) < WHOLE_UNITS)) {
            m_tmpPointArray.clear();
            LogPrintf(LOG_ERROR, L"Props: prop %u's collision outline lies out of range", propIndex);
            return false;
        }
        // Portals and the planes beyond them are stored in 16 bits, the
        // pathable list holds one entry a plane: numbers past it would wrap.
        const unsigned plane = point.plane ? point.plane + m_planeBase : 0;
        // Zero must stay zero, as it means no portal. With a base of 5 the model's portal 2
        // becomes 7.
        const unsigned portal = point.portal ? point.portal + m_portalBase : 0;
        // The target is a plane, so it takes the plane base and not the portal base.
        const unsigned otherPlane = point.target ? point.target + m_planeBase : 0;
        if (plane > MAX_NUMBER || portal > MAX_NUMBER || otherPlane > MAX_NUMBER) {
            m_tmpPointArray.clear();
            LogPrintf(LOG_ERROR, L"Props: prop %u's collision planes or portals number past %u", propIndex,
                      MAX_NUMBER);
            return false;
        }
        PropsCollisionPoint record;
        record.x = (float)MathRoundToInt(x);
        record.y = (float)MathRoundToInt(y);
        record.z = p[2] + s * point.z;
        record.plane = plane;
        // Rounding can bring neighbours together: x 9.9 and 10.2 both become 10. Such a repeat is
        // skipped unless the previous point ended its outline, for then this one begins another.
        if (havePrevious && !(previous.flags & PROPS_POINT_LAST) && previous.x == record.x &&
            previous.y == record.y && previous.z == record.z && previous.plane == record.plane)
            continue;
        record.flags = point.flags | (point.portal ? PROPS_POINT_PORTAL : 0);
        record.portal = (uint16_t)portal;
        record.otherPlane = (uint16_t)otherPlane;
        // Maxima are kept in the model's own numbers, because the bases are added to them after
        // the loop.
        maxPlane = std::max<unsigned>(maxPlane, point.plane);
        maxPortal = std::max<unsigned>(maxPortal, point.portal);
        (record.plane ? m_planes : m_ground).push_back(record);
        previous = record;
        havePrevious = true;
    }
    m_tmpPointArray.clear();
    m_portalBase += maxPortal;
    if (maxPlane) {
        // With a base of 5 and two planes the list grows to 8 entries, and 6 and 7 name this prop.
        // The base moves only after they are filled.
        m_out->pathable.resize(m_planeBase + maxPlane + 1, 0);
        for (unsigned k = 1; k <= maxPlane; ++k)
            m_out->pathable[m_planeBase + k] = (uint16_t)propIndex;
        m_planeBase += maxPlane;
    }
    return true;
}

bool CCollisionBuild::Run(std::vector<PropsPlacement>* placements, const std::vector<std::vector<float>>& outlines,
                          MsProgress* progress) {
    const unsigned count = (unsigned)placements->size();
    for (unsigned i = 0; i < count; ++i) {
        PropsPlacement& placement = (*placements)[i];
        if (placement.nameIndex >= m_names.count)
            return false;
        const ModelCollision& model = Load(m_names.names[placement.nameIndex]);
        const std::vector<float>& outline = outlines[i];
        // These points are in world units already and go in at height 0 on plane 0, without
        // thinning or rounding.
        for (size_t k = 0; k < outline.size(); k += 2)
            m_ground.push_back(PropsCollisionPoint{outline[k], outline[k + 1], 0, 0, 0, 0, 0});
        // The check keeps the flag off an earlier prop's point, and back() off an empty list.
        if (!outline.empty())
            m_ground.back().flags |= PROPS_POINT_LAST;
        // Set for every prop, also when its flags keep the model's outline out of the collision.
        placement.radius = PropsScaledRadius(placement.scale, model.radius);
        if (!model.points.empty() && !(placement.flags & PROPS_FLAG_NO_MODEL_COLLISION) &&
            !Place(model, placement, i))
            return false;
        if (progress)
            MsProgressSet(progress, (float)(i + 1) / (float)count);
    }
    // Ground points come first, then all plane points, whatever the order of the props.
    m_out->points = m_ground;
    m_out->points.insert(m_out->points.end(), m_planes.begin(), m_planes.end());
    // A portal flag on the ground list's last point has no edge: no pair.
    for (size_t k = 0; k + 1 < m_ground.size(); ++k) {
        if (m_ground[k].flags & PROPS_POINT_PORTAL) {
            const float pair[4] = {m_ground[k].x, m_ground[k].y, m_ground[k + 1].x, m_ground[k + 1].y};
            m_out->portalPoints.insert(m_out->portalPoints.end(), pair, pair + 4);
        }
    }
    return true;
}

}  // namespace

// Expects an empty out: points is replaced, but portalPoints is appended to and pathable is
// indexed from plane 1.
bool PropsBuildCollision(std::vector<PropsPlacement>* placements, const std::vector<std::vector<float>>& outlines,
                         const PropsNames& names, MsProgress* progress, PropsCollisionOut* out) {
    CCollisionBuild build(names, out);
    return build.Run(placements, outlines, progress);
}
