/*
 * Works out how much sound gets past the polygons between two points. GeoOcclusion sends a segment
 * through the world tree, ObjectTest hands it to an object's testSegment, which turns it into
 * local space, and PolygonTest scales the two factors of the shared GeoRay at a crossing. Edits
 * only store data and mark polygons: updatePolygons has to run before a query to rebuild normals,
 * boxes and the local tree, and it ends in place(), which carries the result into the world tree.
 */
#include "external/src/tonal/src/tonal_geometry.h"

#include <cmath>
#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_geometry"

namespace tonal {

namespace {

// Both factors this small: the rest of the way cannot matter.
constexpr float kOccluded = 0.05f;
const float kLocalOrigin[3] = {0.0f, 0.0f, 0.0f};

float Dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void Sub(const float a[3], const float b[3], float out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

// The polygon test of a query: a crossing from the back (or, double-sided,
// from either side) inside every edge scales both factors.
bool PolygonTest(GeoNode* item, float start[3], float end[3], void* data) {
    const auto* p = static_cast<const GeoPolygon*>(item->owner);
    auto* ray = static_cast<GeoRay*>(data);
    // Signed distances from the plane, negative behind it. An end exactly on the plane gives 0 and
    // counts as no crossing.
    const float s = Dot(p->normal, start) - p->d;
    const float e = Dot(p->normal, end) - p->d;
    const bool hit = (s < 0.0f && e > 0.0f) || ((p->flags & GEO_POLYGON_DOUBLE_SIDED) && s > 0.0f && e < 0.0f);
    if (!hit)
        return true;
    // With s = -1 and e = 3 this is -1 / -4 = 0.25, a quarter of the way along. The hit test
    // guarantees opposite signs, so the divisor is not zero.
    const float t = s / (s - e);
    float x[3];
    for (int i = 0; i < 3; ++i)
        x[i] = start[i] + t * (end[i] - start[i]);
    // The normal comes from the same vertex order, so edge x normal points out of the polygon
    // whichever way it is wound. The point must not lie beyond any edge line, which describes a
    // convex outline; a point exactly on an edge is inside.
    for (int32_t i = 0; i < p->vertexCount; ++i) {
        const float* a = p->vertices[i];
        const float* b = p->vertices[i + 1 < p->vertexCount ? i + 1 : 0];
        float edge[3], outward[3], toX[3];
        Sub(b, a, edge);
        Cross(edge, p->normal, outward);
        Sub(x, a, toX);
        if (Dot(toX, outward) > 0.0f)
            return true;
    }
    // Factors multiply along the way: three crossings with an occlusion of 0.7 leave 0.3, 0.09 and
    // then 0.027. Only when both factors are below kOccluded does the false answer stop the query.
    ray->direct *= 1.0f - p->directOcclusion;
    ray->reverb *= 1.0f - p->reverbOcclusion;
    return !(ray->direct < kOccluded && ray->reverb < kOccluded);
}

// Lends the ray the segment as the world tree clipped it, since testSegment reads its ends from
// there, and puts the full one back afterwards. The two factors are not restored: they accumulate
// from object to object.
bool ObjectTest(GeoNode* item, float start[3], float end[3], void* data) {
    auto* ray = static_cast<GeoRay*>(data);
    float savedStart[3], savedEnd[3];
    memcpy(savedStart, ray->start, sizeof(savedStart));
    memcpy(savedEnd, ray->end, sizeof(savedEnd));
    memcpy(ray->start, start, sizeof(ray->start));
    memcpy(ray->end, end, sizeof(ray->end));
    const int goOn = static_cast<GeoObject*>(item->owner)->testSegment(ray);
    memcpy(ray->start, savedStart, sizeof(savedStart));
    memcpy(ray->end, savedEnd, sizeof(savedEnd));
    return goOn != 0;
}

}  // namespace

// The local tree is scaled for coordinates up to 1024. Those far outside are clamped when
// quantized, which affects only the tree's shape, as its boxes keep the real coordinates.
GeoObject::GeoObject(GeoTree* world, int32_t maxPolygons, int32_t maxVertices)
    : polygonTree(kLocalOrigin, 1.0f / 1024.0f), world_(world), maxPolygons_(maxPolygons), maxVertices_(maxVertices) {
    // Clear flags mean "not in a tree", so the first place() inserts the node and a remove before
    // that does nothing.
    memset(&node, 0, sizeof(node));
    node.owner = this;
    if (maxPolygons <= 0 || maxVertices <= 0)
        return;
    polygons_ = static_cast<GeoPolygon*>(TONAL_CALLOC_ARRAY(uint32_t(maxPolygons), uint32_t(sizeof(GeoPolygon))));
    vertexStore_ = static_cast<float(*)[3]>(TONAL_CALLOC_ARRAY(uint32_t(maxVertices), uint32_t(sizeof(float[3]))));
    // Both arrays or neither: valid() looks at polygons_ alone.
    if (!polygons_ || !vertexStore_) {
        TONAL_FREE(polygons_);
        TONAL_FREE(vertexStore_);
        polygons_ = nullptr;
        vertexStore_ = nullptr;
    }
}

// The world tree links to the node inside this object, so the node has to leave before the memory
// goes. The polygon tree is destroyed after this body, but its destructor frees only blocks it
// allocated and does not follow the polygons' nodes.
GeoObject::~GeoObject() {
    if (world_)
        world_->remove(&node);
    TONAL_FREE(polygons_);
    TONAL_FREE(vertexStore_);
}

int32_t GeoObject::addPolygon(float directOcclusion, float reverbOcclusion, bool doubleSided, int32_t count,
                              const float (*vertices)[3]) {
    // The vertex test subtracts rather than adds, so a huge count cannot overflow it. The last
    // limit is what the 16-bit vertexCount can hold.
    if (!polygons_ || count < 3 || polygonCount_ == maxPolygons_ || count > maxVertices_ - vertexCount_ ||
        count > 0xFFFF)
        return -1;
    GeoPolygon* p = &polygons_[polygonCount_];
    p->node.owner = p;
    p->spare.owner = p;
    p->directOcclusion = directOcclusion < 0.0f ? 0.0f : directOcclusion > 1.0f ? 1.0f : directOcclusion;
    p->reverbOcclusion = reverbOcclusion < 0.0f ? 0.0f : reverbOcclusion > 1.0f ? 1.0f : reverbOcclusion;
    p->flags = doubleSided ? GEO_POLYGON_DOUBLE_SIDED : 0;
    p->vertexCount = uint16_t(count);
    // Vertices of the object's polygons sit one after another in a shared store that never moves,
    // so this pointer stays good for the object's life.
    p->vertices = vertexStore_ + vertexCount_;
    memcpy(p->vertices, vertices, size_t(count) * 3 * sizeof(float));
    vertexCount_ += count;
    markChanged(polygonCount_);
    return polygonCount_++;
}

void GeoObject::markChanged(int32_t index) {
    GeoPolygon* p = &polygons_[index];
    // A polygon may be in the list only once. Linking the head a second time would point it at
    // itself, and updatePolygons would never finish.
    if (p->changed)
        return;
    p->changed = 1;
    p->changedNext = changed_;
    changed_ = p;
}

// Only stores the value. The box in the world tree follows at the next place(), so the object has
// to be queued with its manager; the same goes for rotation and activity.
void GeoObject::setPosition(const float at[3]) {
    memcpy(position, at, sizeof(position));
}

void GeoObject::setRotation(const float rows[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rotation[i][j] = rows[i][j];
    const float(*m)[3] = rows;
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // A singular matrix has no inverse, so the identity stands in and keeps a division by zero out
    // of testSegment's coordinates.
    if (det == 0.0f) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                inverse[i][j] = i == j ? 1.0f : 0.0f;
        return;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cofactor of (j, i) over the determinant.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            // Taking the rows and columns cyclically builds the cofactor's sign in, so no separate
            // alternating sign is needed.
            inverse[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
}

void GeoObject::setActive(bool on) {
    active = on;
}

// Has to be called while the old tree still exists, because remove works on that tree's nodes.
void GeoObject::setWorld(GeoTree* world) {
    if (world_)
        world_->remove(&node);
    world_ = world;
}

void GeoObject::updatePolygons() {
    while (changed_) {
        GeoPolygon* p = changed_;
        changed_ = p->changedNext;
        p->changed = 0;

        // Adds up the cross products of a triangle fan around vertex 0. The sum points along the
        // normal even when some neighbouring vertices are collinear; (0,0,0), (1,0,0), (0,1,0)
        // give (0,0,1).
        float sum[3] = {};
        for (int32_t k = 1; k + 1 < p->vertexCount; ++k) {
            float a[3], b[3], c[3];
            Sub(p->vertices[k], p->vertices[0], a);
            Sub(p->vertices[k + 1], p->vertices[0], b);
            Cross(a, b, c);
            for (int i = 0; i < 3; ++i)
                sum[i] += c[i];
        }
        const float length = std::sqrt(Dot(sum, sum));
        if (length > 0.0f) {
            for (int i = 0; i < 3; ++i)
                p->normal[i] = sum[i] / length;
            p->flags &= uint16_t(~GEO_POLYGON_DEGENERATE);
        } else {
            // No area, so no usable plane: the polygon stays out of the tree until a later update
            // finds it has one.
            memcpy(p->normal, sum, sizeof(sum));
            p->flags |= GEO_POLYGON_DEGENERATE;
        }
        p->d = Dot(p->normal, p->vertices[0]);

        // An insert takes at most one inner node, so a spare from each polygon covers the local
        // tree's needs. It is handed over once only; a second time could put a node in use onto
        // the free list.
        if (!(p->spare.flags & GEO_NODE_HANDED)) {
            p->spare.flags |= GEO_NODE_HANDED;
            polygonTree.giveFree(&p->spare);
        }
        // Taken out even if it is not going back, since a polygon that has become degenerate must
        // not stay in the tree.
        polygonTree.remove(&p->node);
        float* box = p->node.box;
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = box[2 * a + 1] = p->vertices[0][a];
            for (int32_t k = 1; k < p->vertexCount; ++k) {
                box[2 * a] = p->vertices[k][a] < box[2 * a] ? p->vertices[k][a] : box[2 * a];
                box[2 * a + 1] = p->vertices[k][a] > box[2 * a + 1] ? p->vertices[k][a] : box[2 * a + 1];
            }
        }
        float largest = 0.0f;
        for (int a = 0; a < 3; ++a)
            largest = box[2 * a + 1] - box[2 * a] > largest ? box[2 * a + 1] - box[2 * a] : largest;
        // An axis-aligned polygon has a box without thickness, and clipping to that would leave
        // both ends of a segment on the plane, where PolygonTest sees no crossing. The margin
        // prevents this: a 10 by 10 wall gets 0.1 on either side.
        for (int a = 0; a < 3; ++a) {
            box[2 * a] -= 0.01f * largest;
            box[2 * a + 1] += 0.01f * largest;
        }
        if (!(p->flags & GEO_POLYGON_DEGENERATE))
            polygonTree.insert(&p->node);
    }
    // Without polygons in the tree this is a zero box, which place() turns into a point at the
    // object's position.
    polygonTree.boxOfEverything(localBox);
    place();
}

void GeoObject::place() {
    float c[3], h[3];
    for (int a = 0; a < 3; ++a) {
        c[a] = (localBox[2 * a] + localBox[2 * a + 1]) * 0.5f;
        h[a] = (localBox[2 * a + 1] - localBox[2 * a]) * 0.5f;
    }
    // Box around the rotated box: the centre goes through the matrix, the half sizes through its
    // absolute values. Half sizes of 2 in x and 1 in y, turned 90 degrees about z, become 1 in x
    // and 2 in y.
    for (int i = 0; i < 3; ++i) {
        float centre = position[i], half = 0.0f;
        for (int j = 0; j < 3; ++j) {
            centre += rotation[i][j] * c[j];
            half += std::fabs(rotation[i][j]) * h[j];
        }
        node.box[2 * i] = centre - half;
        node.box[2 * i + 1] = centre + half;
    }
    if (!world_)
        return;
    if (active)
        world_->move(&node);
    else
        world_->remove(&node);
}

// Moves the segment into local space instead of moving the polygons into the world, so a moved
// object needs only a new world box. The factors reach PolygonTest through the ray itself.
int GeoObject::testSegment(GeoRay* ray) {
    float s[3], e[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = e[i] = 0.0f;
        for (int j = 0; j < 3; ++j) {
            s[i] += inverse[i][j] * (ray->start[j] - position[j]);
            e[i] += inverse[i][j] * (ray->end[j] - position[j]);
        }
    }
    return polygonTree.query(s, e, PolygonTest, ray);
}

// Gives the share that gets through, not the share that is blocked. A stopped query leaves small
// factors rather than exact zeros, and a null world leaves both at 1. Either output may be null.
void GeoOcclusion(GeoTree* world, const float start[3], const float end[3], float* direct, float* reverb) {
    GeoRay ray = {{start[0], start[1], start[2]}, {end[0], end[1], end[2]}, 1.0f, 1.0f};
    if (world)
        world->query(start, end, ObjectTest, &ray);
    if (direct)
        *direct = ray.direct;
    if (reverb)
        *reverb = ray.reverb;
}

}  // namespace tonal
