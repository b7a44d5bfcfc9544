#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/win32/src/tonal_result.h"

// Occlusion geometry: polygons with direct and reverb occlusion factors, held
// by objects placed in the world, found along a segment through a spatial tree.

namespace tonal {

enum GeoNodeFlags : uint32_t {
    GEO_NODE_AXIS_MASK = 0x3,  // split axis of an inner node: 0 x, 1 y, 2 z
    GEO_NODE_LEAF = 0x4,
    GEO_NODE_BOX_VALID = 0x8,
    GEO_NODE_IN_LIST = 0x10,
    GEO_NODE_FREE = 0x20,
    GEO_NODE_INSERTED = 0x40,
    GEO_NODE_OWNED = 0x100,     // allocated by the tree itself, freed with it
    GEO_NODE_HANDED = 0x400,    // a polygon's spare node already given to the free list
};

// Every item of a tree starts with a node; inner nodes are nodes alone.
struct GeoNode {
    float box[6];  // min x, max x, min y, max y, min z, max z
    uint32_t flags;
    uint32_t sizeClass;  // a power of two in tree units; inner nodes: the largest below them
    uint32_t centre[3];  // tree units; inner nodes: the centre of an item below them
    GeoNode* parent;
    GeoNode* children[2];  // at or above the split, then below it
    GeoNode* listNext;     // in the list of the node above, or in the free list
    GeoNode* list;         // items too large to split from this node's others
    uint32_t splitBit;
    void* owner;  // the polygon or object of an item
};

// Stops the query by answering false.
using GeoQueryFn = bool (*)(GeoNode* item, float start[3], float end[3], void* data);

class GeoTree {
public:
    GeoTree(const float origin[3], float scale);
    ~GeoTree();

    void insert(GeoNode* item);
    void remove(GeoNode* item);
    // After the item's box changed.
    void move(GeoNode* item);
    void boxOfEverything(float box[6]) const;
    // 1 when the whole query ran, 0 when the callback stopped it.
    int query(const float start[3], const float end[3], GeoQueryFn callback, void* data);
    // Lends an inner node to the tree.
    void giveFree(GeoNode* node);

    GeoNode* root = nullptr;

private:
    void quantize(GeoNode* item) const;
    GeoNode* takeFree();
    void refresh(GeoNode* node);
    void place(GeoNode* item, GeoNode* at);
    void reinsertList(GeoNode* list);
    void insertLoose(GeoNode* item);
    void detach(GeoNode* node);
    int walk(GeoNode* node, float start[3], float end[3], GeoQueryFn callback, void* data);

    float origin_[3];
    float scale_;
    GeoNode* free_ = nullptr;
    void* owned_ = nullptr;     // the blocks of every node the tree allocated itself
    GeoNode* loose_ = nullptr;  // items no node could be found for
};

enum GeoPolygonFlags : uint16_t { GEO_POLYGON_DOUBLE_SIDED = 0x1, GEO_POLYGON_DEGENERATE = 0x2 };

struct GeoPolygon {
    GeoNode node;
    GeoNode spare;  // lent to the polygon tree as an inner node
    float d;
    float normal[3];
    float directOcclusion;
    float reverbOcclusion;
    uint16_t vertexCount;
    uint16_t flags;
    float (*vertices)[3];
    GeoPolygon* changedNext;
    uint8_t changed;
};

struct GeoRay {
    float start[3];
    float end[3];
    float direct;  // both start at 1
    float reverb;
};

// A set of polygons placed by a position and a rotation. Its operations for
// building polygons are this library's own: nothing in the system makes
// geometry yet, so a fresh world tree answers no occlusion.
class GeoObject {
public:
    GeoObject(GeoTree* world, int32_t maxPolygons, int32_t maxVertices);
    ~GeoObject();
    bool valid() const { return polygons_ != nullptr; }

    // The polygon's index, or -1 when the object is full.
    int32_t addPolygon(float directOcclusion, float reverbOcclusion, bool doubleSided, int32_t count,
                       const float (*vertices)[3]);
    GeoPolygon* polygon(int32_t index) { return &polygons_[index]; }
    void markChanged(int32_t index);
    void setPosition(const float position[3]);
    // Three rows; the inverse is worked out here.
    void setRotation(const float rows[3][3]);
    void setActive(bool active);
    // Leaves the world it was placed in; the next place puts it into this one.
    void setWorld(GeoTree* world);

    void updatePolygons();
    void place();
    // 0 when the segment is fully occluded and the query stopped, 1 otherwise.
    int testSegment(GeoRay* ray);

    GeoNode node;  // in the world tree
    float localBox[6] = {};
    float position[3] = {};
    float rotation[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float inverse[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    bool active = true;
    GeoTree polygonTree;
    // The manager's bookkeeping: every object, and those waiting to be placed again.
    TonalLink link = {nullptr, nullptr, nullptr};
    GeoObject* waitingNext = nullptr;
    uint8_t waiting = 0;

private:
    GeoTree* world_;
    GeoPolygon* polygons_ = nullptr;
    float (*vertexStore_)[3] = nullptr;
    int32_t polygonCount_ = 0;
    int32_t maxPolygons_;
    int32_t vertexCount_ = 0;
    int32_t maxVertices_;
    GeoPolygon* changed_ = nullptr;
};

// The segment's occlusion by every object of a world tree: two factors, 1 when
// nothing is in the way.
void GeoOcclusion(GeoTree* world, const float start[3], const float end[3], float* direct, float* reverb);

}  // namespace tonal
