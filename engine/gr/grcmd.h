// The device command stream: records are written in place into the device's
// three queues and handed, releases first, then resource updates, then frame
// commands, to the entry of the device's back-end.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grddi.h"

class CGrDevice;

// A new record of that many bytes at the end of the queue, its size field
// written; the caller writes type and body. The queue being flushed is never
// written: its records go to the next queue.
uint8_t* IGrDeviceAllocCommand(CGrDevice* device, unsigned queue, unsigned bytes);
// The queue that records for `queue` go to now.
TArray<uint8_t>* IGrDeviceQueue(CGrDevice* device, unsigned queue);
// A new record of a type with one size, its header written, for the caller to fill in order.
CDdiWriter IGrDeviceWriteCommand(CGrDevice* device, unsigned queue, unsigned type);
uint8_t* GrDeviceAllocCommandByIndex(int deviceIndex, unsigned queue, unsigned bytes);
// 1 when every queue handed over succeeded, 0 when any failed (its bytes are dropped).
unsigned IGrDeviceFlushQueues(CGrDevice* device);

// Back-end entries by interface id. The null back-end is always there; the
// Direct3D 9 back-end registers itself when it is linked in. An interface
// without an entry answers DDI_FAILED.
void GrDdiSetEntry(unsigned interfaceId, FDdiExecute entry);
int IGrDdiExecute(unsigned interfaceId, int deviceIndex, unsigned bytes, const uint8_t* data);
// The interface to create devices on, chosen by probing once per process.
unsigned IGrDeviceSelectInterface();

// The null back-end: fails every record.
int NullDdiExecute(int deviceIndex, unsigned bytes, const uint8_t* data);

// A back-end's handler of one record; null handlers answer DDI_UNKNOWN_COMMAND.
using FDdiRecord = int (*)(void* context, int deviceIndex, const uint8_t* record);
// Runs every record of a queue through the handlers and answers the first
// failure (device lost and recovery requested count as success), or DDI_OK.
// Batch records met outside a draw batch are fatal.
int DdiWalk(int deviceIndex, unsigned bytes, const uint8_t* data, const FDdiRecord handlers[DDI_CMDS],
            void* context);
// The same for the records inside a draw batch record.
int DdiWalkBatch(int deviceIndex, const uint8_t* batch, const FDdiRecord handlers[DDI_CMDS], void* context);
