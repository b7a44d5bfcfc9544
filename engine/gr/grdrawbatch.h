// Writes sorted draw items as draw batches: a header, then per item its
// shader and material records when they change and its draw record. A batch
// ends where the light slots of the back-end run out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/rtl/array.h"
#include "engine/gr/grdrawsort.h"

const uint32_t GR_DRAW_HALF_COLOR = 0x2000;

struct GrDrawItem {
    GrDrawKey key;
    uint32_t modelId;
    uint32_t submodel;
    int32_t dynasetId;  // -1: draw the geoset
    uint32_t geosetId;
    uint32_t shaderFlags;
    uint32_t drawFlags;
    uint32_t colour;  // 0xAARRGGBB
    uint32_t lightMask;
    const void* constants;
    uint32_t constantCount;
};

// The item a key belongs to (sort groups hold keys).
inline GrDrawItem* IGrDrawItemOf(const GrDrawKey* key) {
    static_assert(std::is_standard_layout_v<GrDrawItem> && offsetof(GrDrawItem, key) == 0);
    return const_cast<GrDrawItem*>(reinterpret_cast<const GrDrawItem*>(key));
}

// Light assignment into the light set of the batch being built.
class IGrDrawLights {
public:
    virtual void BeginBatch() = 0;
    // Items that are not lit get no lights (mask 0).
    virtual bool IsLit(const GrDrawItem& item) { return item.shaderFlags & GR_SHADER_LIT; }
    // Writes the item's light mask; false when the batch's slots cannot take its lights.
    virtual bool Assign(GrDrawItem* item) = 0;

protected:
    ~IGrDrawLights() = default;
};

// Appends the batches to the queue; answers how many were written.
unsigned IGrDrawWriteBatches(TArray<uint8_t>* queue, uint32_t ambient, unsigned count, GrDrawItem* const items[],
                             const GrDrawMinDepths& depths, IGrDrawLights* lights);
