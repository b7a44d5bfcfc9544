/*
 * Owns a system's occlusion objects and the world tree they stand in. Changes are only queued;
 * occlusion() first brings the waiting objects up to date and then sends its segment through the
 * tree. Objects unhook themselves from the tree as they go, so a tree must outlive its objects or
 * be exchanged through setWorld first.
 */
#include "external/src/tonal/src/tonal_geometry_mgr.h"

#include <new>

#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_geometry_mgr"

namespace tonal {

namespace {

const float kWorldOrigin[3] = {0.0f, 0.0f, 0.0f};

// Built in place in a block from the library's allocator, so FreeTree has to call the destructor
// itself. The scale is the inverse of the size: 1000 gives 0.001.
GeoTree* MakeTree(float worldSize) {
    void* block = TONAL_ALLOC(uint32_t(sizeof(GeoTree)));
    return block ? new (block) GeoTree(kWorldOrigin, 1.0f / worldSize) : nullptr;
}

void FreeTree(GeoTree* tree) {
    if (!tree)
        return;
    tree->~GeoTree();
    TONAL_FREE(tree);
}

}  // namespace

TonalResult GeometryMgr::createObject(int32_t maxPolygons, int32_t maxVertices, GeoObject** object) {
    if (!object || maxPolygons <= 0 || maxVertices <= 0)
        return RESULT_INVALID_PARAM;
    *object = nullptr;
    if (!tree && !(tree = MakeTree(worldSize)))
        return RESULT_MEMORY;
    void* block = TONAL_ALLOC(uint32_t(sizeof(GeoObject)));
    if (!block)
        return RESULT_MEMORY;
    GeoObject* made = new (block) GeoObject(tree, maxPolygons, maxVertices);
    // The constructor reports failed arrays only through valid(). The world tree stays even if it
    // was just made, ready for the next attempt.
    if (!made->valid()) {
        made->~GeoObject();
        TONAL_FREE(block);
        return RESULT_MEMORY;
    }
    made->link.owner = made;
    objects.append(&made->link);
    queue(made);
    *object = made;
    return RESULT_OK;
}

// Compares addresses along the list and never reads through the pointer it was given, so null or a
// released object's address can be asked about too.
bool GeometryMgr::owns(const GeoObject* object) const {
    for (const TonalLink* l = objects.next; l != &objects; l = l->next)
        if (l->owner == object)
            return true;
    return false;
}

TonalResult GeometryMgr::releaseObject(GeoObject* object) {
    if (!owns(object))
        return RESULT_INVALID_HANDLE;
    // The waiting list runs through the objects themselves, so this one has to be cut out before
    // its memory goes.
    for (GeoObject** at = &waiting; *at; at = &(*at)->waitingNext)
        if (*at == object) {
            *at = object->waitingNext;
            break;
        }
    object->link.unlink();
    object->~GeoObject();  // leaves the world tree
    TONAL_FREE(object);
    changed = 1;
    return RESULT_OK;
}

void GeometryMgr::queue(GeoObject* object) {
    changed = 1;
    // Already in the list: linking it again would break the chain. `changed` is set before this
    // test, so a repeated change is noted as well.
    if (object->waiting)
        return;
    object->waiting = 1;
    object->waitingNext = waiting;
    waiting = object;
}

TonalResult GeometryMgr::setWorldSize(float size) {
    // Written this way round so that NaN is refused along with zero and negative sizes.
    if (!(size > 0.0f))
        return RESULT_INVALID_PARAM;
    worldSize = size;
    if (!tree)
        return RESULT_OK;
    GeoTree* fresh = MakeTree(size);
    if (!fresh)
        return RESULT_MEMORY;
    // Takes the objects out of the old tree before it is freed below. They enter the new one when
    // the next occlusion() works through the queue.
    for (TonalLink* l = objects.next; l != &objects; l = l->next) {
        GeoObject* object = static_cast<GeoObject*>(l->owner);
        object->setWorld(fresh);
        queue(object);
    }
    FreeTree(tree);
    tree = fresh;
    return RESULT_OK;
}

TonalResult GeometryMgr::occlusion(const float listener[3], const float point[3], float* direct, float* reverb) {
    // updatePolygons ends by placing the object, so one that only moved, with no polygon marked,
    // is served here too.
    while (waiting) {
        GeoObject* object = waiting;
        waiting = object->waitingNext;
        object->waiting = 0;
        object->updatePolygons();
    }
    float throughDirect = 1.0f, throughReverb = 1.0f;
    if (tree)
        GeoOcclusion(tree, listener, point, &throughDirect, &throughReverb);
    // Turns the remaining share into occlusion: 0.25 getting through is reported as 0.75, and an
    // empty world as 0.
    if (direct)
        *direct = 1.0f - throughDirect;
    if (reverb)
        *reverb = 1.0f - throughReverb;
    return RESULT_OK;
}

// releaseObject unlinks the first object each time, which ends the loop. The tree goes last
// because the objects' destructors still remove their nodes from it.
void GeometryMgr::release() {
    while (!objects.empty())
        releaseObject(static_cast<GeoObject*>(objects.next->owner));
    FreeTree(tree);
    tree = nullptr;
    waiting = nullptr;
}

}  // namespace tonal
