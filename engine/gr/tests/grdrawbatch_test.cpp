// Draw batches, byte for byte: state records only on change, the reorder
// counter, halved colours, and a new batch where the light slots run out.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grdrawbatch.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

// Takes one slot per lit item: a batch holds at most `slots` of them.
class SlotLights : public IGrDrawLights {
public:
    explicit SlotLights(unsigned slots) : m_slots(slots) {}
    // Called as each batch starts: all slots are free again, so the masks restart at 1.
    void BeginBatch() override {
        m_used = 0;
        ++m_batches;
    }
    // The slot number becomes a bit of the mask, so the third lit item of a batch gets 1 << 2 = 4.
    // A false return tells the writer that the item needs a new batch.
    bool Assign(GrDrawItem* item) override {
        if (m_used == m_slots)
            return false;
        item->lightMask = 1u << m_used++;
        return true;
    }
    unsigned m_batches = 0;

private:
    unsigned m_slots;
    unsigned m_used = 0;
};

// With no dynaset (-1) the geoset is drawn, whose id follows from the model: model 3 draws geoset
// 43.
GrDrawItem Item(uint32_t group, uint32_t shader, uint32_t material, uint32_t model, uint32_t flags = GR_SHADER_LIT) {
    GrDrawItem item{};
    item.key = {group, 1, shader, material, 7};
    item.modelId = model;
    item.submodel = 1;
    item.dynasetId = -1;
    item.geosetId = 40 + model;
    item.shaderFlags = flags;
    item.colour = 0xFF806040;
    return item;
}

// Colour, reorder count and light mask are passed in rather than read from the item, because the
// writer works them out and they are what the tests check. The constants are expected as an
// address and a count.
Bytes& Draw(Bytes& b, unsigned type, const GrDrawItem& item, uint32_t geometry, uint32_t colour, uint32_t reorder,
            uint32_t mask) {
    return b.U32(DdiFixedSize(type))
        .U32(type)
        .U32(item.modelId)
        .U32(item.submodel)
        .U32(geometry)
        .U32(item.key.camera)
        .U32(item.drawFlags)
        .U32(colour)
        .U32(reorder)
        .U32(mask)
        .Ptr(item.constants)
        .U32(item.constantCount);
}

struct DrawBatch : testing::Test {
    std::vector<GrDrawItem> items;
    GrDrawMinDepths depths;
    TArray<uint8_t> queue;

    // The item and key lists hold pointers into `items` in the same order. The minimum depths are
    // worked out from the keys first because the writer takes them as input.
    unsigned Write(IGrDrawLights* lights) {
        std::vector<GrDrawItem*> list;
        std::vector<const GrDrawKey*> keys;
        for (GrDrawItem& i : items) {
            list.push_back(&i);
            keys.push_back(&i.key);
        }
        IGrDrawMinDepths(&depths, (unsigned)keys.size(), keys.data());
        return IGrDrawWriteBatches(&queue, 0xFF102030, (unsigned)list.size(), list.data(), depths, lights);
    }
    std::vector<uint8_t> Written() const { return std::vector<uint8_t>(queue.Ptr(), queue.Ptr() + queue.Count()); }
};

TEST_F(DrawBatch, OneBatchWithStateRecordsOnChange) {
    const int constants[2] = {};
    items = {Item(1, 3, 9, 1), Item(1, 3, 9, 2), Item(5, 3, 9, 3, 0), Item(5, 4, 9, 4, 0)};
    items[1].dynasetId = 77;
    items[1].drawFlags = GR_DRAW_HALF_COLOR;
    items[3].constants = constants;
    items[3].constantCount = 2;
    items[0].key.depth = 2.5f;
    SlotLights lights(8);
    EXPECT_EQ(Write(&lights), 1u);

    const unsigned DRAW = DdiFixedSize(DDI_CMD_BATCH_DRAW_GEOSET);
    Bytes expected;
    // The last word is the size of the whole batch, its own 16-byte header included: header,
    // shader, material, four draws and the second shader record.
    expected.U32(16).U32(DDI_CMD_DRAW_BATCH).U32(0xFF102030).U32(16 + 16 + 16 + 4 * DRAW + 16);
    expected.U32(16).U32(DDI_CMD_BATCH_SHADER).U32(3).U32(GR_SHADER_LIT);
    expected.U32(16).U32(DDI_CMD_BATCH_MATERIAL).U32(9).F32(1);
    // Group 1 (rule 1) counts once; every draw of group 5 (rule 2) counts.
    Draw(expected, DDI_CMD_BATCH_DRAW_GEOSET, items[0], 41, 0xFF806040, 1, 1);
    // Halving applies to each byte, alpha too: 0xFF806040 becomes 0x7F403020. The dynaset id 77
    // takes the place of the geoset.
    Draw(expected, DDI_CMD_BATCH_DRAW_DYNASET, items[1], 77, 0x7F403020, 1, 2);
    // Unlit items get mask 0. The shader flags differ from the item before, but the shader id is
    // the same, so no new shader record is expected; nor is the material sent again after the
    // shader changes below.
    Draw(expected, DDI_CMD_BATCH_DRAW_GEOSET, items[2], 43, 0xFF806040, 2, 0);
    expected.U32(16).U32(DDI_CMD_BATCH_SHADER).U32(4).U32(0);
    Draw(expected, DDI_CMD_BATCH_DRAW_GEOSET, items[3], 44, 0xFF806040, 3, 0);
    EXPECT_EQ(Written(), expected.Get());
}

TEST_F(DrawBatch, ANewBatchWhereTheLightSlotsRunOut) {
    // Four slots: the fifth lit item starts a second batch, with its state again.
    for (uint32_t m = 1; m <= 6; ++m)
        items.push_back(Item(2, 3, 9, m));
    SlotLights lights(4);
    EXPECT_EQ(Write(&lights), 2u);
    EXPECT_EQ(lights.m_batches, 2u);

    const unsigned DRAW = DdiFixedSize(DDI_CMD_BATCH_DRAW_GEOSET);
    Bytes expected;
    // Both batches land in the one queue, back to back, with four draws and then two. Each repeats
    // its shader and material records, and its light masks start again at 1.
    for (unsigned first : {0u, 4u}) {
        const unsigned n = first ? 2 : 4;
        expected.U32(16).U32(DDI_CMD_DRAW_BATCH).U32(0xFF102030).U32(16 + 16 + 16 + n * DRAW);
        expected.U32(16).U32(DDI_CMD_BATCH_SHADER).U32(3).U32(GR_SHADER_LIT);
        expected.U32(16).U32(DDI_CMD_BATCH_MATERIAL).U32(9).F32(1);
        for (unsigned i = 0; i < n; ++i)
            Draw(expected, DDI_CMD_BATCH_DRAW_GEOSET, items[first + i], 41 + first + i, 0xFF806040, 1, 1u << i);
    }
    EXPECT_EQ(Written(), expected.Get());
}

TEST_F(DrawBatch, TheFirstItemOfABatchIsDrawnEvenWhenItsLightsDoNotFit) {
    items = {Item(2, 3, 9, 1), Item(2, 3, 9, 2)};
    SlotLights lights(0);
    // Every Assign fails here, so each item gets a batch to itself. If a refused first item were
    // put off as well, a new batch could never get past it.
    EXPECT_EQ(Write(&lights), 2u);
}

}  // namespace
