// The draw list of a batch: draws of one reorder group regrouped by vertex
// format into four buckets, so that streams and declarations change less.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "engine/gr/dx9/dx9draw.h"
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

}  // namespace

Dx9DrawEntry* Dx9DrawListEntries() {
    return s_list.Ptr();
}

int Dx9DrawBuildList(Dx9Context* context, const uint8_t* batch) {
    s_list.SetCount(0);
    Bucket buckets[BUCKETS];
    for (Bucket& bucket : buckets)
        bucket = {0, -1, -1};
    int head = -1, tail = -1;
    const uint8_t* material = nullptr;
    const uint8_t* shader = nullptr;
    uint32_t group = 0;
    const uint8_t* curr = batch + DdiFixedSize(DDI_CMD_DRAW_BATCH);
    const uint8_t* const term = batch + LeGet32(batch + 12);
    while (curr < term) {
        ASSERT((unsigned)(term - curr) >= DDI_HEADER_BYTES);
        const unsigned size = LeGet32(curr);
        ASSERT(size >= DDI_HEADER_BYTES && size <= (unsigned)(term - curr));
        const unsigned type = LeGet32(curr + 4);
        if (type == DDI_CMD_BATCH_SHADER || type == DDI_CMD_BATCH_MATERIAL) {
            ASSERT(size == DdiFixedSize(type));
            (type == DDI_CMD_BATCH_SHADER ? shader : material) = curr;
            curr += size;
            ASSERT_TEXT(curr != term, "curr != term");
            continue;
        }
        ASSERT(type == DDI_CMD_BATCH_DRAW_GEOSET || type == DDI_CMD_BATCH_DRAW_DYNASET);
        ASSERT(size == DdiFixedSize(type) && shader && material);
        Dx9DrawEntry entry;
        entry.item = ReadDraw(curr, type);
        if (entry.item.reorderGroup != group) {
            Flush(buckets, &head, &tail);
            group = entry.item.reorderGroup;
        }
        entry.material = material;
        entry.shader = shader;
        entry.next = -1;
        if (entry.item.dynaset)
            IDxBufferUploadDynaset(context, entry.item.geometry, &entry.buffers);
        else
            IDxBufferUploadGeoset(context, LeGet32(shader + 12), entry.item.geometry, &entry.buffers);
        const int index = (int)s_list.Add(entry);
        unsigned b = 0;
        while (b < BUCKETS - 1 && buckets[b].fvf && buckets[b].fvf != entry.buffers.fvf)
            ++b;
        Bucket& bucket = buckets[b];
        bucket.fvf = entry.buffers.fvf;
        if (bucket.last < 0)
            bucket.first = index;
        else
            s_list[bucket.last].next = index;
        bucket.last = index;
        curr += size;
    }
    Flush(buckets, &head, &tail);
    return head;
}
