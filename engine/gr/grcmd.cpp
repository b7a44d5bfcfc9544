/*
 * Queues commands for a device's back-end, hands them over and walks them on the receiving side.
 * Writers reserve a record at the end of a queue and fill it in place; a flush passes each
 * non-empty queue to the entry registered for the device's interface, which can run the records by
 * giving DdiWalk a table of handlers. The device's m_queueFlushing ties the two halves together,
 * keeping new records away from the bytes being read. The interface is chosen once and kept in
 * s_interface.
 */
#include "engine/gr/grcmd.h"

#include "engine/gr/grdevicei.h"
#include "engine/gr/grid.h"
#include "engine/gr/grtexture.h"

static FDdiExecute s_entries[GR_INTERFACE_NONE] = {nullptr, nullptr, NullDdiExecute};
static unsigned s_interface;  // 0 until chosen

TArray<uint8_t>* IGrDeviceQueue(CGrDevice* device, unsigned queue) {
    ASSERT(queue < GR_QUEUES);
    // With queue 0 in flight, its records go to queue 1 and still leave in the same flush; with
    // queue 2 in flight they wrap to queue 0, already passed, and wait for the next flush.
    // GR_QUEUES matches no queue, so nothing is diverted outside a flush.
    if (queue == device->m_queueFlushing)
        queue = (queue + 1) % GR_QUEUES;
    return &device->m_queues[queue];
}

uint8_t* IGrDeviceAllocCommand(CGrDevice* device, unsigned queue, unsigned bytes) {
    ASSERT(bytes >= DDI_HEADER_BYTES);
    TArray<uint8_t>& q = *IGrDeviceQueue(device, queue);
    const unsigned at = q.Count();
    q.SetCount(at + bytes);
    // Taken after the resize, which may move the storage; for the same reason the returned pointer
    // holds only until the queue grows again.
    uint8_t* record = q.Ptr() + at;
    LePut32(record, bytes);
    return record;
}

CDdiWriter IGrDeviceWriteCommand(CGrDevice* device, unsigned queue, unsigned type) {
    const unsigned size = DdiFixedSize(type);
    ASSERT(size);
    // The writer's destructor asserts that the whole size was filled, so write every field before
    // it goes out of scope.
    return CDdiWriter(IGrDeviceAllocCommand(device, queue, size), type);
}

uint8_t* GrDeviceAllocCommandByIndex(int deviceIndex, unsigned queue, unsigned bytes) {
    ASSERT_TEXT(queue < GR_QUEUES, "type < GR_QUEUES");
    return IGrDeviceAllocCommand(GrIdGet<CGrDevice>(DDI_DEVICE, deviceIndex), queue, bytes);
}

unsigned IGrDeviceFlushQueues(CGrDevice* device) {
    ASSERT(device->m_queueFlushing == GR_QUEUES);
    // Both run while no queue is marked as flushing, so any records they add land in the queues
    // they name and go out in this flush.
    IGrIdSendPreload(device->GetId());
    IGrTextureFlushRegions();
    bool ok = true;
    for (unsigned i = 0; i < GR_QUEUES; ++i) {
        device->m_queueFlushing = i;
        TArray<uint8_t>& q = device->m_queues[i];
        if (!q.Count())
            continue;
        const int result = IGrDdiExecute(device->m_interfaceId, device->GetId(), q.Count(), q.Ptr());
        q.Trunc(0);
        // An earlier queue's failure must not be hidden by a later success.
        ok = ok && result == DDI_OK;
    }
    device->m_queueFlushing = GR_QUEUES;
    IGrIdClearPreload(device->GetId());
    return ok ? 1 : 0;
}

void GrDdiSetEntry(unsigned interfaceId, FDdiExecute entry) {
    ASSERT(interfaceId == GR_INTERFACE_DX9 || interfaceId == GR_INTERFACE_NULL);
    s_entries[interfaceId] = entry;
}

int IGrDdiExecute(unsigned interfaceId, int deviceIndex, unsigned bytes, const uint8_t* data) {
    if (interfaceId != GR_INTERFACE_DX9 && interfaceId != GR_INTERFACE_NULL)
        ASSERT_SWITCH_UNREACHED(interfaceId);
    FDdiExecute entry = s_entries[interfaceId];
    return entry ? entry(deviceIndex, bytes, data) : DDI_FAILED;
}

// The reference rasteriser is no device to play on.
static const uint32_t ADAPTER_CAPS_REFERENCE = 0x40000;

static bool ProbeInterface(unsigned interfaceId) {
    uint32_t caps = 0;
    uint8_t probe[DdiFixedSize(DDI_CMD_ADAPTER_INFO)];
    // The size goes in first because the temporary writer checks it at the end of the next
    // statement. On a 32-bit build it is 8 header bytes, two words and three pointers: 28.
    LePut32(probe, sizeof(probe));
    CDdiWriter(probe, DDI_CMD_ADAPTER_INFO).U32(0).U32(0).Ptr(nullptr).Ptr(&caps).Ptr(nullptr);
    return IGrDdiExecute(interfaceId, 0, sizeof(probe), probe) == DDI_OK && !(caps & ADAPTER_CAPS_REFERENCE);
}

unsigned IGrDeviceSelectInterface() {
    if (!s_interface) {
        // Stands when neither probe succeeds. NullDdiExecute fails the adapter query, so while it
        // is the null entry that probe is passed over.
        s_interface = GR_INTERFACE_DX9;
        for (unsigned id : {GR_INTERFACE_NULL, GR_INTERFACE_DX9}) {
            if (ProbeInterface(id)) {
                s_interface = id;
                break;
            }
        }
    }
    return s_interface;
}

static int NullRecord(void*, int, const uint8_t*) {
    return DDI_FAILED;
}

int NullDdiExecute(int deviceIndex, unsigned bytes, const uint8_t* data) {
    static FDdiRecord s_handlers[DDI_CMDS];
    // Slot 0 doubles as the filled flag. Types 19 and 31 do not exist, so their null handlers
    // answer DDI_UNKNOWN_COMMAND instead of DDI_FAILED.
    if (!s_handlers[0]) {
        for (unsigned type = 0; type < DDI_CMDS; ++type)
            s_handlers[type] = NullRecord;
        s_handlers[19] = s_handlers[31] = nullptr;
    }
    return DdiWalk(deviceIndex, bytes, data, s_handlers, nullptr);
}

static int WalkRecords(int deviceIndex, unsigned bytes, const uint8_t* data, bool inBatch,
                       const FDdiRecord handlers[DDI_CMDS], void* context) {
    int first = DDI_OK;
    for (unsigned at = 0; at < bytes;) {
        ASSERT(bytes - at >= DDI_HEADER_BYTES);
        const uint8_t* record = data + at;
        const unsigned size = LeGet32(record);
        const unsigned type = LeGet32(record + 4);
        ASSERT(size >= DDI_HEADER_BYTES && size <= bytes - at && size % 4 == 0);
        const unsigned fixedSize = DdiFixedSize(type);
        ASSERT(!fixedSize || size == fixedSize);
        // A batch header's own size is 16; its length covers the records inside it.
        const unsigned advance = type == DDI_CMD_DRAW_BATCH ? LeGet32(record + 12) : size;
        // At least size, hence at least 8, so the loop always moves on. A batch of length 64 steps
        // over its 16-byte header and 48 bytes of inner records, which are left to its handler.
        ASSERT(advance >= size && advance <= bytes - at && advance % 4 == 0);
        const bool batchPart = type >= DDI_CMD_BATCH_MATERIAL && type <= DDI_CMD_BATCH_SHADER;
        ASSERT_TEXT(inBatch || type < DDI_CMD_BATCH_MATERIAL || type > DDI_CMD_BATCH_DRAW_GEOSET,
                    "Encountered draw command outside of draw batch");
        int result = DDI_UNKNOWN_COMMAND;
        if (type < DDI_CMDS && handlers[type] && batchPart == inBatch)
            result = handlers[type](context, deviceIndex, record);
        if (result == DDI_DEVICE_LOST || result == DDI_RECOVERY_REQUESTED)
            result = DDI_OK;
        // Keeps the first failure but goes on, so later records still run.
        if (first == DDI_OK)
            first = result;
        at += advance;
    }
    return first;
}

int DdiWalk(int deviceIndex, unsigned bytes, const uint8_t* data, const FDdiRecord handlers[DDI_CMDS],
            void* context) {
    return WalkRecords(deviceIndex, bytes, data, false, handlers, context);
}

int DdiWalkBatch(int deviceIndex, const uint8_t* batch, const FDdiRecord handlers[DDI_CMDS], void* context) {
    ASSERT(LeGet32(batch + 4) == DDI_CMD_DRAW_BATCH);
    ASSERT(LeGet32(batch) == 16);
    // A length of 16 is an empty batch and gives DDI_OK. It is not compared with the queue here;
    // the outer walk does that before calling a handler.
    const unsigned length = LeGet32(batch + 12);
    ASSERT(length >= 16);
    return WalkRecords(deviceIndex, length - 16, batch + 16, true, handlers, context);
}
