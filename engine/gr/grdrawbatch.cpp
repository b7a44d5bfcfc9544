/*
 * Turns a list of sorted draw items into a byte stream of records, split into batches by how many
 * lights fit. For each batch the lights are assigned first, which fixes where it ends; then the
 * header, the state changes and the draws are appended, and the header is patched with the batch's
 * length. The items must arrive in sorted order, because shader and material records are saved
 * only between neighbours.
 */
#include "engine/gr/grdrawbatch.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "engine/gr/grddi.h"

namespace {

CDdiWriter Append(TArray<uint8_t>* queue, unsigned type) {
    const unsigned bytes = DdiFixedSize(type);
    const unsigned at = queue->Count();
    queue->SetCount(at + bytes);
    // Taken after the array has grown, since growing may move it. For the same reason a writer
    // must be finished before the next Append.
    uint8_t* record = queue->Ptr() + at;
    LePut32(record, bytes);
    return CDdiWriter(record, type);
}

// The items of one batch: from first up to the one whose lights no longer fit.
unsigned AssignLights(unsigned first, unsigned count, GrDrawItem* const items[], IGrDrawLights* lights) {
    lights->BeginBatch();
    for (unsigned i = first; i < count; ++i) {
        GrDrawItem* item = items[i];
        if (!lights->IsLit(*item)) {
            item->lightMask = 0;
            continue;
        }
        // The first item stays in the batch even when its lights do not fit. Otherwise the batch
        // would be empty and the caller's loop would never move on.
        if (!lights->Assign(item) && i != first)
            return i;
    }
    return count;
}

}  // namespace

unsigned IGrDrawWriteBatches(TArray<uint8_t>* queue, uint32_t ambient, unsigned count, GrDrawItem* const items[],
                             const GrDrawMinDepths& depths, IGrDrawLights* lights) {
    unsigned batches = 0;
    for (unsigned first = 0; first < count; ++batches) {
        const unsigned end = AssignLights(first, count, items, lights);
        // Kept as an offset because the appends below may move the queue's memory.
        const unsigned header = queue->Count();
        Append(queue, DDI_CMD_DRAW_BATCH).U32(ambient).U32(0);
        uint32_t shader = 0xFFFFFFFF;
        uint32_t material = 0xFFFFFFFF;
        uint32_t reorder = 0;
        uint32_t lastGroup = 0xFFFFFFFF;
        for (unsigned i = first; i < end; ++i) {
            ASSERT_TEXT(items[i], "curr");
            const GrDrawItem& item = *items[i];
            if (item.key.shader != shader) {
                shader = item.key.shader;
                Append(queue, DDI_CMD_BATCH_SHADER).U32(shader).U32(item.shaderFlags);
            }
            if (item.key.material != material) {
                material = item.key.material;
                // The material must already have an entry in depths, so IGrDrawMinDepths or
                // IGrDrawCoverDepths has to run over these keys first.
                Append(queue, DDI_CMD_BATCH_MATERIAL).U32(material).F32(depths.material[material]);
            }
            // Draws with equal numbers must keep their order. Items of groups 4, 4, 12, 12 get 1,
            // 2, 3, 3: group 4 sorts by state and counts up per item, group 12 sorts by depth and
            // shares one number.
            if (item.key.sortGroup != lastGroup || IGrDrawSortRule(item.key.sortGroup) == GR_SORT_BY_STATE)
                ++reorder;
            lastGroup = item.key.sortGroup;
            const bool dynaset = item.dynasetId != -1;
            // Halves all four channels at once. The mask removes the bit each byte would pass to
            // its lower neighbour: 0xFF804020 becomes 0x7F402010.
            const uint32_t colour =
                item.drawFlags & GR_DRAW_HALF_COLOR ? (item.colour >> 1) & 0x7F7F7F7F : item.colour;
            Append(queue, dynaset ? DDI_CMD_BATCH_DRAW_DYNASET : DDI_CMD_BATCH_DRAW_GEOSET)
                .U32(item.modelId)
                .U32(item.submodel)
                .U32(dynaset ? (uint32_t)item.dynasetId : item.geosetId)
                .U32(item.key.camera)
                .U32(item.drawFlags)
                .U32(colour)
                .U32(reorder)
                .U32(item.lightMask)
                .Ptr(item.constants)
                .U32(item.constantCount);
        }
        const unsigned batchBytesOffset = queue->Count() - header;
        ASSERT(batchBytesOffset);
        // Fills in the zero written after ambient: the length from the header's start to the
        // batch's end.
        LePut32(queue->Ptr() + header + 12, batchBytesOffset);
        first = end;
    }
    return batches;
}
