// The draw list of a batch: draws of one reorder group regrouped by vertex
// format into four buckets, so that streams and declarations change less.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "engine/gr/dx9/dx9draw.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grddi.h"

namespace {

const unsigned BUCKETS = 4;

struct Bucket {
    uint32_t fvf;  // 0: free
    int first, last;
};

TArray<Dx9DrawEntry> s_list{256};

// Chains the buckets' entries after *tail and empties them.
void Flush(Bucket buckets[BUCKETS], int* head, int* tail) {
    Dx9DrawEntry* entries = s_list.Ptr();
    for (unsigned b = 0; b < BUCKETS; ++b) {
        Bucket& bucket = buckets[b];
        if (bucket.first >= 0) {
            if (*tail < 0)
                *head = bucket.first;
            else
                entries[*tail].next = bucket.first;
            *tail = bucket.last;
        }
        bucket = {0, -1, -1};
    }
}

Dx9DrawRecord ReadDraw(const uint8_t* record, unsigned type) {
    CDdiReader reader(record);
    Dx9DrawRecord item;
    item.geometry.modelId = reader.I32();
    item.geometry.submodel = reader.U32();
    item.geometry.geometryId = reader.I32();
    item.geometry.cameraId = reader.I32();
    item.geometry.drawFlags = reader.U32();
    item.colour = reader.U32();
    item.reorderGroup = reader.U32();
    item.lightMask = reader.U32();
    item.constants = reader.Ptr<const uint8_t>();
    item.constantCount = reader.U32();
    item.dynaset = type == DDI_CMD_BATCH_DRAW_DYNASET;
    return item;
}

// The walk of one batch's records.
struct Builder {
    Dx9Context* context;
    Bucket buckets[BUCKETS];
    int head, tail;
    const uint8_t* material;
    const uint8_t* shader;
    uint32_t group;
    bool stateLast;  // the last record named a shader or material: a draw must follow
    // The last geoset uploaded: the draws that follow it with the same one
    // and the same shader flags take its buffers without looking it up again.
    int lastGeoset;
    uint32_t lastShaderFlags;
    Dx9DrawBuffers lastBuffers;
};

int OnState(void* walk, int, const uint8_t* record) {
    Builder& b = *static_cast<Builder*>(walk);
    (LeGet32(record + 4) == DDI_CMD_BATCH_SHADER ? b.shader : b.material) = record;
    b.stateLast = true;
    return DDI_OK;
}

int OnDraw(void* walk, int, const uint8_t* record) {
    Builder& b = *static_cast<Builder*>(walk);
    ASSERT(b.shader && b.material);
    b.stateLast = false;
    Dx9DrawEntry entry;
    entry.item = ReadDraw(record, LeGet32(record + 4));
    if (entry.item.reorderGroup != b.group) {
        Flush(b.buckets, &b.head, &b.tail);
        b.group = entry.item.reorderGroup;
    }
    entry.material = b.material;
    entry.shader = b.shader;
    entry.next = -1;
    const Dx9DrawGeometry& geometry = entry.item.geometry;
    const uint32_t shaderFlags = LeGet32(b.shader + 12);
    if (entry.item.dynaset) {
        IDxBufferUploadDynaset(b.context, geometry, &entry.buffers);
    } else if (geometry.geometryId == b.lastGeoset && shaderFlags == b.lastShaderFlags &&
               IDxBufferGeosetReusable(geometry, b.lastBuffers)) {
        entry.buffers = b.lastBuffers;
        IDxBufferCountVertices(entry.buffers);
    } else {
        IDxBufferUploadGeoset(b.context, shaderFlags, geometry, &entry.buffers);
        b.lastGeoset = geometry.geometryId;
        b.lastShaderFlags = shaderFlags;
        b.lastBuffers = entry.buffers;
    }
    const int index = (int)s_list.Add(entry);
    unsigned i = 0;
    while (i < BUCKETS - 1 && b.buckets[i].fvf && b.buckets[i].fvf != entry.buffers.fvf)
        ++i;
    Bucket& bucket = b.buckets[i];
    bucket.fvf = entry.buffers.fvf;
    if (bucket.last < 0)
        bucket.first = index;
    else
        s_list[bucket.last].next = index;
    bucket.last = index;
    return DDI_OK;
}

const FDdiRecord* BatchHandlers() {
    static FDdiRecord s_handlers[DDI_CMDS];
    s_handlers[DDI_CMD_BATCH_SHADER] = s_handlers[DDI_CMD_BATCH_MATERIAL] = OnState;
    s_handlers[DDI_CMD_BATCH_DRAW_DYNASET] = s_handlers[DDI_CMD_BATCH_DRAW_GEOSET] = OnDraw;
    return s_handlers;
}

}  // namespace

Dx9DrawEntry* Dx9DrawListEntries() {
    return s_list.Ptr();
}

int Dx9DrawBuildList(Dx9Context* context, const uint8_t* batch) {
    s_list.SetCount(0);
    Builder b = {context, {}, -1, -1, nullptr, nullptr, 0, false, DDI_INVALID_ID, 0, {}};
    for (Bucket& bucket : b.buckets)
        bucket = {0, -1, -1};
    // The graphics layer writes batches of batch records only.
    const int walked = DdiWalkBatch(context->deviceIndex, batch, BatchHandlers(), &b);
    ASSERT(walked == DDI_OK);
    ASSERT_TEXT(!b.stateLast, "curr != term");
    Flush(b.buckets, &b.head, &b.tail);
    return b.head;
}
