/*
 * Hands out small integer ids for graphics objects and tracks, device by device, which of those
 * ids the back-end holds. An object gets its id through Register, which fills a slot in its kind's
 * locked table, and gives it back through Unregister or its destructor. Residency lives in
 * per-device bit sets: DdiIdSetResident sets a bit, and a release or a changed texture region
 * reads the bits to decide which devices get a command. The id tables carry their own locks, while
 * the device records have none and rely on the game thread. A release has to be queued before its
 * id is freed, because freed ids are soon handed out again.
 */
#include "engine/gr/grid.h"

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"

namespace {

// Slot table where the index is the id. Removed slots are set to null and their ids pushed on a
// stack: after adds give 1, 2 and 3, Remove(2) makes the next Add return 2 again.
class CIdMgr {
public:
    CIdMgr() : m_refArray(64), m_freeIds(64) {
        CritSectInit(&m_lock, CRITSECT_RANK_GR_IDS);
        // Takes up slot 0, so the first real id is 1 and 0 can stand for no object.
        m_refArray.Add(nullptr);
    }
    ~CIdMgr() { CritSectDestroy(&m_lock); }

    int Add(CGrIdObject* object) {
        ASSERT(object);
        CCritSectLock lock(&m_lock);
        if (m_freeIds.Count()) {
            const unsigned id = m_freeIds.Pop();
            m_refArray[id] = object;
            return (int)id;
        }
        return (int)m_refArray.Add(object);
    }
    void Remove(unsigned index) {
        CCritSectLock lock(&m_lock);
        ASSERT(index < m_refArray.Count());
        ASSERT(m_refArray[index]);
        m_refArray[index] = nullptr;
        m_freeIds.Add(index);
    }
    // The lock covers the lookup only and no reference is added, so the caller must keep the
    // object alive while using the pointer.
    CGrIdObject* Get(unsigned index) {
        CCritSectLock lock(&m_lock);
        ASSERT(index < m_refArray.Count());
        ASSERT(!index || m_refArray[index]);
        return m_refArray[index];
    }
    // Accepts any number: a negative id cast to unsigned falls past the end, and 0 or a freed id
    // finds a null slot.
    bool IsValid(unsigned index) {
        CCritSectLock lock(&m_lock);
        return index < m_refArray.Count() && m_refArray[index];
    }

private:
    CritSect m_lock;
    TArray<CGrIdObject*> m_refArray;  // entry 0 stays null
    TArray<unsigned> m_freeIds;
};

// Each kind counts separately, so the same number can name one object in several kinds; an id
// means nothing without its kind.
CIdMgr s_idMgr[DDI_IDS];

// What one device holds, and what it is to preload.
struct DeviceRecord {
    // One bit per id, grown on demand by SetBit.
    TArray<uint32_t> resident[DDI_IDS];
    TArray<uint32_t> preload;
};

// Indexed by device index, which starts at 1. Entries may be null, so readers check before use.
TArray<DeviceRecord*> s_devices;
// Set by the first resident of a kind and never cleared; until then releases and texture changes
// of that kind skip the device scan.
bool s_kindHasResidents[DDI_IDS];

// Creates the record on first use. Queries test s_devices themselves instead, so that asking about
// a device does not create one.
DeviceRecord* GetRecord(int deviceIndex) {
    ASSERT(deviceIndex > 0);
    s_devices.EnsureIndex((unsigned)deviceIndex, true);
    DeviceRecord*& rec = s_devices[(unsigned)deviceIndex];
    if (!rec)
        rec = new DeviceRecord;
    return rec;
}

// Id 70 goes to word 70 / 32 = 2, bit 70 % 32 = 6, growing the array to reach word 2.
void SetBit(TArray<uint32_t>* bits, unsigned id) {
    bits->EnsureIndex(id / 32, true);
    (*bits)[id / 32] |= 1u << (id % 32);
}

// An id beyond the stored words counts as unset, and the array does not grow.
bool TestBit(const TArray<uint32_t>& bits, unsigned id) {
    return id / 32 < bits.Count() && (bits[id / 32] >> (id % 32) & 1);
}

}  // namespace

// A kind of DDI_IDS marks an object that never registered or has already unregistered; it has no
// id to give back.
CGrIdObject::~CGrIdObject() {
    if (m_type < DDI_IDS)
        Unregister();
}

void CGrIdObject::Register(EDdiKind kind) {
    ASSERT(m_id == DDI_INVALID_ID);
    ASSERT(m_type == DDI_IDS);
    ASSERT(kind < DDI_IDS);
    m_id = GrIdMgrAdd(kind, this);
    m_type = kind;
}

void CGrIdObject::Unregister() {
    ASSERT((m_id != DDI_INVALID_ID) == (m_type < DDI_IDS));
    ASSERT(m_type < DDI_IDS);
    // Must come before the removal: once the id is free, another thread's Add could take it, and
    // the old residency bits would then be applied to the new object.
    IGrIdRelease(m_type, m_id);
    GrIdMgrRemove(m_type, m_id);
    // Back to the constructor's state, so the destructor does not unregister twice and Register's
    // asserts hold again.
    m_id = DDI_INVALID_ID;
    m_type = DDI_IDS;
}

int GrIdMgrAdd(unsigned kind, CGrIdObject* object) {
    ASSERT(kind < DDI_IDS);
    return s_idMgr[kind].Add(object);
}

void GrIdMgrRemove(unsigned kind, int id) {
    ASSERT(kind < DDI_IDS);
    s_idMgr[kind].Remove((unsigned)id);
}

CGrIdObject* GrIdMgrGetObject(unsigned kind, int id) {
    ASSERT(kind < DDI_IDS);
    return s_idMgr[kind].Get((unsigned)id);
}

bool GrIdMgrIsValid(unsigned kind, int id) {
    ASSERT(kind < DDI_IDS);
    return s_idMgr[kind].IsValid((unsigned)id);
}

CGrIdObject* GrIdGetTyped(unsigned kind, int id) {
    CGrIdObject* ptr = GrIdMgrGetObject(kind, id);
    // In practice this is id 0, as Get already asserts on any other empty slot.
    if (!ptr)
        LogPrintf(LOG_ERROR, "Dereferenced id object of type %u is null.\n", kind);
    ASSERT(ptr);
    GrIdCheckType(ptr, kind);
    return ptr;
}

void GrIdCheckType(const CGrIdObject* ptr, unsigned kind) {
    if (ptr->GetType() == kind)
        return;
    LogPrintf(LOG_ERROR, "Unexpected type on id object.  Expected %u, got %u.\n", kind, ptr->GetType());
    ASSERT_TEXT(ptr->GetType() == kind, "ptr->m_type == type");
}

// Marking an id twice leaves one bit, so still only one release is queued for that device.
void DdiIdSetResident(int deviceIndex, unsigned kind, int id) {
    ASSERT_TEXT(kind < DDI_IDS, "type < DDI_IDS");
    ASSERT(id > 0);
    s_kindHasResidents[kind] = true;
    SetBit(&GetRecord(deviceIndex)->resident[kind], (unsigned)id);
}

bool IGrIdIsResident(int deviceIndex, unsigned kind, int id) {
    ASSERT(kind < DDI_IDS);
    if (deviceIndex <= 0 || (unsigned)deviceIndex >= s_devices.Count() || !s_devices[(unsigned)deviceIndex])
        return false;
    return TestBit(s_devices[(unsigned)deviceIndex]->resident[kind], (unsigned)id);
}

void IGrIdRelease(unsigned kind, int id) {
    ASSERT_TEXT(kind < DDI_IDS, "type < DDI_IDS");
    if (!s_kindHasResidents[kind])
        return;
    // Releases go into the devices' queues, which only the game thread writes;
    // an object the back-end holds must die there.
    for (unsigned device = s_devices.Count(); device-- > 1;) {
        // With 3 entries the loop visits devices 2 and 1; with 0 or 1 entries it does not run.
        DeviceRecord* rec = s_devices[device];
        if (!rec || !TestBit(rec->resident[kind], (unsigned)id))
            continue;
        // Checked only when a device holds the object, so releasing one that was never resident
        // does not demand the game thread.
        IGrDeviceAssertGameThread();
        // Clearing the bit keeps a second release from being queued and lets the next owner of
        // this id start as not resident.
        rec->resident[kind][(unsigned)id / 32] &= ~(1u << (id % 32));
        CDdiWriter(GrDeviceAllocCommandByIndex((int)device, GR_QUEUE_RELEASE, DdiFixedSize(DDI_CMD_RELEASE)), DDI_CMD_RELEASE)
            .U32(kind)
            .I32(id);
    }
}

void IGrIdTextureChanged(int textureId, const uint32_t rect[4]) {
    if (!s_kindHasResidents[DDI_TEXTURE])
        return;
    for (unsigned device = s_devices.Count(); device-- > 1;) {
        DeviceRecord* rec = s_devices[device];
        if (!rec || !TestBit(rec->resident[DDI_TEXTURE], (unsigned)textureId))
            continue;
        // The residency bit stays set, since the device goes on holding the texture.
        CDdiWriter(GrDeviceAllocCommandByIndex((int)device, GR_QUEUE_UPDATE, DdiFixedSize(DDI_CMD_TEXTURE_CHANGED)),
                   DDI_CMD_TEXTURE_CHANGED)
            .I32(textureId)
            .U32(rect[0])
            .U32(rect[1])
            .U32(rect[2])
            .U32(rect[3]);
    }
}

void IGrIdPreload(int deviceIndex, unsigned count, const int ids[], uint32_t mask, float depth) {
    ASSERT(depth >= 0);
    DeviceRecord* rec = GetRecord(deviceIndex);
    for (unsigned i = 0; i < count; ++i) {
        if (ids[i] == DDI_INVALID_ID)
            continue;
        // With count 3 and mask 5 (binary 101), ids[0] and ids[2] are marked. Marks add to those
        // of earlier calls until the set is cleared.
        if (count >= 32 || (mask >> (i % 32) & 1))
            SetBit(&rec->preload, (unsigned)ids[i]);
    }
}

void IGrIdSendPreload(int deviceIndex) {
    if (deviceIndex <= 0 || (unsigned)deviceIndex >= s_devices.Count() || !s_devices[(unsigned)deviceIndex])
        return;
    const TArray<uint32_t>& words = s_devices[(unsigned)deviceIndex]->preload;
    // Tests for words, not for set bits, so a set whose bits are all zero is still sent.
    if (!words.Count())
        return;
    // The size has to match what is written below: 3 words take 12 + 4 * 3 = 24 bytes.
    CDdiWriter writer(GrDeviceAllocCommandByIndex(deviceIndex, GR_QUEUE_UPDATE, 12 + 4 * words.Count()),
                      DDI_CMD_PRELOAD);
    writer.U32(words.Count());
    for (uint32_t word : words)
        writer.U32(word);
}

void IGrIdClearPreload(int deviceIndex) {
    if (deviceIndex <= 0 || (unsigned)deviceIndex >= s_devices.Count() || !s_devices[(unsigned)deviceIndex])
        return;
    TArray<uint32_t>& words = s_devices[(unsigned)deviceIndex]->preload;
    words.ClearRange(0, words.Count());
}

void IGrIdFreeDevice(int deviceIndex) {
    if (deviceIndex <= 0 || (unsigned)deviceIndex >= s_devices.Count())
        return;
    // Drops the residency bits without queueing releases. The null slot makes later scans skip the
    // device, keeps other indices in place and lets GetRecord start afresh.
    delete s_devices[(unsigned)deviceIndex];
    s_devices[(unsigned)deviceIndex] = nullptr;
}
