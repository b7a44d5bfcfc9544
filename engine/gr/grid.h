// DDI ids: objects the back-end may reference travel as small integer ids,
// one id space per kind. Per device the module records which objects the
// back-end holds resources for, so that a release or a changed texture region
// is queued to exactly those devices, and which textures to preload.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/gr/grddi.h"

// The base of every object with a DDI id. An object has an id exactly when it
// has a kind; the reference count is the handle object's.
class CGrIdObject : public CHandleObject {
public:
    CGrIdObject() : m_id(DDI_INVALID_ID), m_type(DDI_IDS) {}
    explicit CGrIdObject(EDdiKind kind) : CGrIdObject() { Register(kind); }
    ~CGrIdObject() override;

    // Once, for kinds that register after construction.
    void Register(EDdiKind kind);
    // Releases the id (queueing releases to the devices holding the object)
    // and leaves the object unregistered.
    void Unregister();

    int GetId() const { return m_id; }
    unsigned GetType() const { return m_type; }

protected:
    int m_id;
    unsigned m_type;
};

// The id managers, one per kind. Each locks itself; ids are reused last freed first.
int GrIdMgrAdd(unsigned kind, CGrIdObject* object);
void GrIdMgrRemove(unsigned kind, int id);
// Id 0 gives null; any other id must name a live object.
CGrIdObject* GrIdMgrGetObject(unsigned kind, int id);
bool GrIdMgrIsValid(unsigned kind, int id);

// An object reached by handle must be of its handle's kind: another is logged and fatal.
void GrIdCheckType(const CGrIdObject* ptr, unsigned kind);
// The object of a kind by id: a missing one is logged and fatal, as is one of another kind.
CGrIdObject* GrIdGetTyped(unsigned kind, int id);
template <class T>
T* GrIdGet(unsigned kind, int id) {
    return static_cast<T*>(GrIdGetTyped(kind, id));
}

// Residency, on the game thread. The back-end marks what it holds.
void DdiIdSetResident(int deviceIndex, unsigned kind, int id);
bool IGrIdIsResident(int deviceIndex, unsigned kind, int id);
// Queues a release (command 28, queue 0) to every device holding the object.
void IGrIdRelease(unsigned kind, int id);
// Queues the changed rectangle (x0, y0, x1, y1) of level 0 (command 34, queue 1)
// to every device holding the texture.
void IGrIdTextureChanged(int textureId, const uint32_t rect[4]);
// Marks ids for preloading: all of them when count is 32 or more, else those
// whose bit in mask is set; -1 entries are skipped.
void IGrIdPreload(int deviceIndex, unsigned count, const int ids[], uint32_t mask, float depth);
// At each flush: once a device has preloaded, every flush sends its set (command 33, queue 1).
void IGrIdSendPreload(int deviceIndex);
void IGrIdClearPreload(int deviceIndex);
void IGrIdFreeDevice(int deviceIndex);
