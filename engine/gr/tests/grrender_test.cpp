// Render submission through the recording back-end: draw batches byte for
// byte in the sort groups' orders, a new batch where the light slots run
// out, kept minimum depths, and batches written while queue 2 is flushed.
#include "engine/gr/grrender.h"

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/endian.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grrendertest.h"
#include "engine/gr/tests/grmodeltest.h"

namespace {

struct Sent {
    std::vector<std::vector<uint8_t>> batches;  // each with all its records
    std::vector<unsigned> types;                // of the records outside batches, and 21
    std::vector<uint32_t> lightSlots;           // of the set-lights records, in order
};

// Every record starts with its size and type, four bytes each. A draw batch has its full length in
// the fourth word, and that is used to step over the whole batch, so the records inside it do not
// appear in types.
Sent Parse(const std::vector<uint8_t>& bytes) {
    Sent sent;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t size = LeGet32(&bytes[at]);
        const uint32_t type = LeGet32(&bytes[at + 4]);
        sent.types.push_back(type);
        if (type == DDI_CMD_DRAW_BATCH) {
            const uint32_t length = LeGet32(&bytes[at + 12]);
            sent.batches.emplace_back(bytes.begin() + (ptrdiff_t)at, bytes.begin() + (ptrdiff_t)(at + length));
            at += length;
            continue;
        }
        // The slot is the first word after the size and type.
        if (type == DDI_CMD_SET_LIGHTS)
            sent.lightSlots.push_back(LeGet32(&bytes[at + 8]));
        at += size;
    }
    return sent;
}

// Records as rows of 32-bit words: byte-exact, and a difference reads as a record.
std::vector<std::vector<uint32_t>> Records(const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<uint32_t>> records;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t type = LeGet32(&bytes[at + 4]);
        // Takes the 16-byte batch header as a record by itself and not the whole batch, so that
        // the records inside become rows of their own.
        const size_t size = type == DDI_CMD_DRAW_BATCH ? 16 : LeGet32(&bytes[at]);
        std::vector<uint32_t> words;
        for (size_t i = 0; i < size && at + i + 4 <= bytes.size(); i += 4)
            words.push_back(LeGet32(&bytes[at + i]));
        records.push_back(words);
        at += size;
    }
    return records;
}

class Render : public ModelTest {
protected:
    // Flushes the device and reads what it sent.
    Sent Flush() {
        // Reset also clears s_onRecord. A test that needs its hook during the flush must therefore
        // call GrDeviceFlush directly.
        Recorder::Reset();
        GrDeviceFlush(m_dev);
        return Parse(Recorder::Sent(m_device));
    }
    // Looks at the first submodel alone, which suffices for the models here as each has one
    // geometry.
    static const GrSubmodel& Sub(HGrModel model) { return Ptr(model)->m_submodel[0]; }
    // The length covers the whole batch, including these 16 bytes.
    static void Header(Bytes& b, uint32_t length) { b.U32(16).U32(DDI_CMD_DRAW_BATCH).U32(0).U32(length); }
    static void Shader(Bytes& b, HGrModel model) {
        b.U32(16).U32(DDI_CMD_BATCH_SHADER).U32(Sub(model).key.shader).U32(Sub(model).shaderFlags);
    }
    static void MaterialRecord(Bytes& b, HGrModel model, float depth) {
        b.U32(16).U32(DDI_CMD_BATCH_MATERIAL).U32(Sub(model).key.material).F32(depth);
    }
    // Builds the expected record from the submodel's current state, so it has to be called after
    // the render call that fills in the key. Constants appear as an address and a count, not as
    // values. The light mask has one bit for each light slot.
    static void Draw(Bytes& b, HGrModel model, uint32_t colour, uint32_t reorder, uint32_t lightMask = 0) {
        const GrSubmodel& s = Sub(model);
        b.U32(DdiFixedSize(DDI_CMD_BATCH_DRAW_GEOSET))
            .U32(DDI_CMD_BATCH_DRAW_GEOSET)
            .U32(s.modelId)
            .U32(0)
            .U32(s.geosetId)
            .U32(s.key.camera)
            .U32(s.drawFlags)
            .U32(colour)
            .U32(reorder)
            .U32(lightMask)
            .Ptr(s.overrides.Count() ? s.overrides.Ptr() : nullptr)
            .U32(s.overrides.Count());
    }
    static float Depth(HGrModel model) { return Sub(model).key.depth; }
};

// Shader and material records are both four words long, so one size serves for either when a batch
// length is added up.
const unsigned STATE = 16;
const unsigned DRAW = DdiFixedSize(DDI_CMD_BATCH_DRAW_GEOSET);

TEST_F(Render, RecordsInTheSortOrdersByteForByte) {
    // Group 2 (nearest first by shader, then material): b is nearer than a.
    HGrModel a = Model({Triangle(30)}, {Material(2, 0, false, 0, 0x2000)});
    HGrModel b = Model({Triangle(10)}, {Material(2, 0, false, 1)});
    // Group 5 (by state) and group 12 (far to near).
    HGrModel e = Model({Triangle(40)}, {Material(5, GR_TEXOP_BLEND_ALPHA, false, 3)});
    HGrModel d = Model({Triangle(20)}, {Material(12, 0, false, 2)});
    HGrModel c = Model({Triangle(50)}, {Material(12, 0, false, 2)});
    // The draw record is expected to hold each channel halved and rounded down: FF to 7F, 80 to
    // 40, 60 to 30 and 40 to 20.
    GrModelSetColor(a, 0xFF806040);
    const float value[4] = {1, 2, 3, 4};
    // Gives b a constant of its own, so its draw record has an address and a count of 1 where the
    // others have null and 0.
    GrModelSetSubmodelConstant(b, 0, 60, value);
    // The order of the list differs from the expected order b, a, e, c, d, so the result must come
    // from sorting.
    const HGrModel list[] = {a, b, c, d, e};
    GrDeviceRender(m_dev, 5, list, 0);
    // The expected bytes rest on these: a and b share a shader record but need two material
    // records, while c and d share both.
    ASSERT_EQ(Sub(a).key.shader, Sub(b).key.shader);
    ASSERT_NE(Sub(a).key.material, Sub(b).key.material);
    ASSERT_EQ(Sub(c).key.material, Sub(d).key.material);
    EXPECT_EQ(Sub(a).drawFlags, 0x2000u);
    EXPECT_LT(Depth(b), Depth(a));
    EXPECT_LT(Depth(d), Depth(c));
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_RENDER_CALLS, GR_PERIOD_CURRENT_FRAME) >= 1, true);

    Bytes expected;
    // Seven state records are three shaders (b, e, c) and four materials (b, a, e, c); then come
    // five draws.
    Header(expected, 16 + 7 * STATE + 5 * DRAW);
    Shader(expected, b);
    MaterialRecord(expected, b, Depth(b));
    Draw(expected, b, 0xFFFFFFFF, 1);
    MaterialRecord(expected, a, Depth(a));
    Draw(expected, a, 0x7F403020, 1);  // halved; the same rule-1 group counts once
    Shader(expected, e);
    // The number after the colour grows with each sort group: 1 for group 2, 2 for group 5 and 3
    // for group 12. Draws with the same number belong to the same group.
    MaterialRecord(expected, e, Depth(e));
    Draw(expected, e, 0xFFFFFFFF, 2);
    Shader(expected, c);
    MaterialRecord(expected, c, Depth(d));  // the material's nearest item
    // In the far-to-near group c at 50 comes before d at 20, although the shared material record
    // above carries the depth of d.
    Draw(expected, c, 0xFFFFFFFF, 3);
    Draw(expected, d, 0xFFFFFFFF, 3);
    const Sent sent = Flush();
    ASSERT_EQ(sent.batches.size(), 1u);
    EXPECT_EQ(Records(sent.batches[0]), Records(expected.Get()));
    // The queued draw holds a reference to its model, and the flush must give it back.
    EXPECT_EQ(Ptr(a)->m_renderRefCount, 0u);
}

TEST_F(Render, TheFifthItemWhoseLightsDoNotFitStartsASecondBatch) {
    // Five models of one lit material, each in a zone of eight lights of its own.
    const uint32_t white = 0xFFFFFFFF;
    HGrMaterial lit = Material(2, 0, true);
    std::vector<HGrModel> models;
    std::vector<HGrLightZone> zones;
    std::vector<HGrLight> lights;
    // Makes the device forget which lights occupy its slots, so each light has to be sent again
    // and the set-lights records can be counted.
    IGrLightForgetSlots(nullptr);
    for (unsigned m = 0; m < 5; ++m) {
        // Leaves the global light out, so each model has exactly the eight lights of its zone:
        // four models fill the 32 slots and the fifth finds none free.
        zones.push_back(GrLightZoneCreate(GR_LIGHTZONE_NO_GLOBAL));
        for (unsigned l = 0; l < 8; ++l)
            lights.push_back(GrLightCreate(zones.back(), GR_LIGHT_DIRECTIONAL, &white, 1));
        // The depths 10, 20, 30, 40 and 50 make the nearest-first order the same as the index
        // order, which the masks and batches below rely on.
        models.push_back(Model({Triangle(10.0f * (float)(m + 1))}, {lit}));
        GrModelSetLightZone(1, &models.back(), zones.back());
    }
    ASSERT_TRUE(Sub(models[0]).shaderFlags & GR_SHADER_LIT);
    GrDeviceRender(m_dev, 5, models.data(), 0);
    const Sent sent = Flush();
    // 32 slots filled before the first batch, 8 reused before the second.
    std::vector<unsigned> frame;
    for (unsigned type : sent.types)
        if (type == DDI_CMD_SET_LIGHTS || type == DDI_CMD_DRAW_BATCH)
            frame.push_back(type);
    // The first batch must be written before slots are reused, because its masks refer to the
    // lights that are in them at that time.
    std::vector<unsigned> order(32, DDI_CMD_SET_LIGHTS);
    order.push_back(DDI_CMD_DRAW_BATCH);
    order.insert(order.end(), 8, DDI_CMD_SET_LIGHTS);
    order.push_back(DDI_CMD_DRAW_BATCH);
    EXPECT_EQ(frame, order);
    ASSERT_EQ(sent.lightSlots.size(), 40u);
    uint32_t masks[5] = {};
    // Set-lights records come eight to a model and in model order, so record i belongs to model i
    // / 8. The slots are taken from the records, and no assumption is made about which ones are
    // chosen.
    for (unsigned i = 0; i < 40; ++i)
        masks[i / 8] |= 1u << sent.lightSlots[i];

    ASSERT_EQ(sent.batches.size(), 2u);
    for (unsigned batch = 0; batch < 2; ++batch) {
        // Models 0 to 3 make up the first batch and model 4 the second.
        const unsigned first = batch ? 4 : 0, count = batch ? 1 : 4;
        Bytes expected;
        Header(expected, 16 + 2 * STATE + count * DRAW);
        Shader(expected, models[first]);
        // A new batch repeats the shader and material records, since nothing carries over from the
        // one before. The depth is still that of models[0], the nearest item of the whole call.
        MaterialRecord(expected, models[first], Depth(models[0]));
        for (unsigned i = first; i < first + count; ++i)
            Draw(expected, models[i], 0xFFFFFFFF, 1, masks[i]);
        EXPECT_EQ(Records(sent.batches[batch]), Records(expected.Get())) << batch;
    }
    // Eight bits from each of four models can fill the mask only if no slot was given out twice.
    EXPECT_EQ(masks[0] | masks[1] | masks[2] | masks[3], 0xFFFFFFFFu);
    for (HGrLight light : lights)
        GrLightClose(light);
    // The models are detached from their zones before the zones are closed.
    for (HGrModel m : models)
        GrModelSetLightZone(1, &m, nullptr);
    for (HGrLightZone zone : zones)
        GrLightZoneClose(zone);
}

TEST_F(Render, KeptDepthsAreTheLastCallsAndZeroForKeysNeverSeen) {
    // Forgets the depths kept from other tests, so the keys below count as never seen.
    GrDeviceRenderTestReset();
    HGrModel near = Model({Triangle(10)}, {Material(2)});
    HGrModel far = Model({Triangle(60)}, {Material(2)});
    HGrModel other = Model({Triangle(70)}, {Material(2, 0, false, 3)});
    const HGrModel both[] = {far, other};
    GrDeviceRender(m_dev, 2, both, GR_RENDER_KEEP_DEPTHS);
    // Equal minima of 0: the smaller material id first.
    const bool otherFirst = Sub(other).key.material < Sub(far).key.material;
    Bytes expected;
    Header(expected, 16 + 3 * STATE + 2 * DRAW);
    Shader(expected, far);
    for (HGrModel m : otherFirst ? std::vector<HGrModel>{other, far} : std::vector<HGrModel>{far, other}) {
        // Both models have a depth of their own, but with the flag set it is not used: a key
        // without a kept depth gets 0.
        MaterialRecord(expected, m, 0.0f);
        Draw(expected, m, 0xFFFFFFFF, 1);
    }
    Sent sent = Flush();
    ASSERT_EQ(sent.batches.size(), 1u);
    EXPECT_EQ(Records(sent.batches[0]), Records(expected.Get()));

    // A call without the flag sets them; the next call with it keeps them.
    GrDeviceRender(m_dev, 1, &near, 0);
    const float nearDepth = Depth(near);
    // Sends the batch with near, so the next flush holds the batch with far alone.
    Flush();
    GrDeviceRender(m_dev, 1, &far, GR_RENDER_KEEP_DEPTHS);
    // If far's own depth were not larger, the test could not tell a kept minimum from a new one.
    // Both models use equal materials and so share the key the depth is kept under.
    EXPECT_GT(Depth(far), nearDepth);
    Bytes kept;
    Header(kept, 16 + 2 * STATE + DRAW);
    Shader(kept, far);
    MaterialRecord(kept, far, nearDepth);
    Draw(kept, far, 0xFFFFFFFF, 1);
    sent = Flush();
    ASSERT_EQ(sent.batches.size(), 1u);
    EXPECT_EQ(Records(sent.batches[0]), Records(kept.Get()));
}

TEST_F(Render, ACallDuringTheFlushOfQueueTwoWritesIntoQueueZero) {
    HGrModel first = Model({Triangle(10)}, {Material(2)});
    HGrModel second = Model({Triangle(20)}, {Material(2)});
    GrDeviceRender(m_dev, 1, &first, 0);
    // Must come before the hook is set, because Reset clears it.
    Recorder::Reset();
    bool rendered = false;
    Recorder::s_onRecord = [&](int, unsigned type) {
        // The flag limits the hook to the first batch; otherwise the batch written from inside it
        // would cause another one when it is flushed.
        if (type == DDI_CMD_DRAW_BATCH && !rendered) {
            rendered = true;
            GrDeviceRender(m_dev, 1, &second, 0);
        }
    };
    // Called directly because the fixture's Flush would remove the hook before it could run.
    GrDeviceFlush(m_dev);
    Recorder::s_onRecord = nullptr;
    ASSERT_TRUE(rendered);
    // The second model's batch is complete and still waiting: header, shader, material and one
    // draw. The frame queue has been emptied by the flush.
    EXPECT_EQ(IGrDeviceFromHandle(m_dev)->m_queues[GR_QUEUE_RELEASE].Count(), 16 + 2 * STATE + DRAW);
    EXPECT_EQ(IGrDeviceFromHandle(m_dev)->m_queues[GR_QUEUE_FRAME].Count(), 0u);
    const Sent sent = Flush();
    ASSERT_EQ(sent.batches.size(), 1u);
    // Skips the batch header and two state records; the model id is the third word of the draw
    // record that follows.
    EXPECT_EQ(LeGet32(&sent.batches[0][16 + 2 * STATE + 8]), Sub(second).modelId);
}

TEST_F(Render, ModelsWithNothingVisibleWriteNothing) {
    HGrModel hidden = Model({Triangle(10)}, {Material(2)});
    GrModelSetVisible(hidden, 0);
    GrDeviceRender(m_dev, 1, &hidden, 0);
    // Not even a batch header may be sent when no draw would follow it.
    EXPECT_TRUE(Flush().batches.empty());
}

}  // namespace

namespace {

TEST_F(Render, ADynasetWithoutNormalsIsDrawnUnlit) {
    const uint32_t white = 0xFFFFFFFF;
    // With the global light left out, the light made next is the only one that can reach the two
    // models.
    HGrLightZone zone = GrLightZoneCreate(GR_LIGHTZONE_NO_GLOBAL);
    HGrLight light = GrLightCreate(zone, GR_LIGHT_DIRECTIONAL, &white, 1);
    HGrMaterial lit = Material(2, 0, true);
    HGrModel plain = Model({Dynaset(GR_FVF_POSITION)}, {lit});
    HGrModel normals = Model({Dynaset(GR_FVF_POSITION | GR_FVF_NORMAL)}, {lit});
    const HGrModel list[] = {plain, normals};
    GrModelSetLightZone(2, list, zone);
    IGrLightForgetSlots(nullptr);
    GrDeviceRender(m_dev, 2, list, 0);
    const Sent sent = Flush();
    // Both models are in the zone, but the light takes one slot and is sent once.
    ASSERT_EQ(sent.lightSlots.size(), 1u);
    ASSERT_EQ(sent.batches.size(), 1u);
    const std::vector<std::vector<uint32_t>> records = Records(sent.batches[0]);
    // Header, shader, material and two draws: the missing normals do not split the batch, they
    // change the light mask alone.
    ASSERT_EQ(records.size(), 5u);
    const unsigned words = DdiFixedSize(DDI_CMD_BATCH_DRAW_DYNASET) / 4;
    for (unsigned i = 0; i < 2; ++i) {
        const GrSubmodel& s = Sub(list[i]);
        // The words up to the light mask. The model without normals gets mask 0, the other the bit
        // of the slot the light was sent to.
        std::vector<uint32_t> draw = {DdiFixedSize(DDI_CMD_BATCH_DRAW_DYNASET),
                                      DDI_CMD_BATCH_DRAW_DYNASET,
                                      s.modelId,
                                      0,
                                      (uint32_t)s.dynasetId,
                                      s.key.camera,
                                      0,
                                      0xFFFFFFFF,
                                      1,
                                      i ? 1u << sent.lightSlots[0] : 0u};
        // The constants' address and count come last and are both zero here. Filling up to the
        // fixed size also works for either pointer width.
        draw.resize(words, 0);  // no constants
        EXPECT_EQ(records[3 + i], draw) << i;
    }
    GrModelSetLightZone(2, list, nullptr);
    GrLightClose(light);
    GrLightZoneClose(zone);
}

// A merged model made before the global light was closed and made again is
// drawn, and lit by the new light alone.
TEST_F(Render, AMergedModelIsLitByTheGlobalLightMadeAgain) {
    const uint32_t white = 0xFFFFFFFF;
    HGrLight sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &white, 1);
    const HGrGeometry triangle = Triangle(10);
    // The same object under another handle type, as the merging call takes geosets. The fixture
    // still owns it and closes it.
    const HGrGeoset geoset = HandleFromRec<HGrGeoset>(HandleToRec(triangle));
    // Three identity rows with no translation, and below them identity rows for the texture
    // coordinates, so the merged triangle stays at depth 10.
    const float x[1][4] = {{1, 0, 0, 0}}, y[1][4] = {{0, 1, 0, 0}}, z[1][4] = {{0, 0, 1, 0}};
    const float u[1][3] = {{1, 0, 0}}, v[1][3] = {{0, 1, 0}};
    HGrModel model = GrModelCreateTransformed(1, &geoset, Material(2, 0, true), x, y, z, u, v, 0);
    ASSERT_TRUE(model);
    // This model is not made through Model(), so it is put on the fixture's list by hand to be
    // closed, and gets its world transform and camera here.
    m_models.push_back(model);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    GrModelSetCamera(model);
    // Counted from the size word as 0: type, model, a zero, geoset, camera, flags, colour, group
    // number, mask.
    const unsigned maskWord = 9;  // of a geoset draw record
    // The first round draws with the light the model was made under, the second with the one made
    // after that was closed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GrDeviceRender(m_dev, 1, &model, 0);
        const Sent sent = Flush();
        ASSERT_EQ(sent.batches.size(), 1u);
        // A single light sent means that the closed one is not sent along with its successor.
        ASSERT_EQ(sent.lightSlots.size(), 1u);
        const std::vector<std::vector<uint32_t>> records = Records(sent.batches[0]);
        ASSERT_EQ(records.size(), 4u);  // header, shader, material, draw
        EXPECT_EQ(records[3][1], (uint32_t)DDI_CMD_BATCH_DRAW_GEOSET);
        EXPECT_EQ(records[3][maskWord], 1u << sent.lightSlots[0]);
        // The model stays as it is while the light is replaced, so the next round shows whether it
        // finds the new one.
        GrLightClose(sun);
        sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &white, 1);
    }
    GrLightClose(sun);
}

}  // namespace

namespace {

// Constants may change while a model is queued; a new one must not move the
// list that the queued draw record points at.
TEST_F(Render, ConstantsAddedWhileQueuedLeaveTheQueuedListIntact) {
    HGrModel model = Model({Triangle(10)}, {Material(2)});
    // Fill the list to its allocation.
    unsigned full = 0;
    // Ends when the count equals the allocation, so that the next constant cannot be added without
    // a larger block. The loop body runs first because an empty list could already satisfy the
    // condition.
    do {
        const float value[4] = {(float)full, 0, 0, 0};
        GrModelSetSubmodelConstant(model, 0, 100 + full++, value);
    } while (Sub(model).overrides.Count() < Sub(model).overrides.Alloc());
    const unsigned FULL = full;
    GrDeviceRender(m_dev, 1, &model, 0);
    const float more[4] = {-1, -1, -1, -1};
    // The id 50 sorts before all the others. Besides needing a new block, it would shift each
    // entry if the list were changed in place.
    GrModelSetSubmodelConstant(model, 0, 50, more);
    EXPECT_EQ(Sub(model).overrides.Count(), FULL + 1);
    // Whatever the heap hands out next must not land in the queued list.
    std::vector<void*> blocks;
    for (unsigned i = 0; i < 8; ++i) {
        // Blocks of the old list's size are the likeliest to be given its memory if it had been
        // freed. The 0xEE fill would then show up in the values read below.
        blocks.push_back(ALLOC(FULL * sizeof(GrModelConstant)));
        memset(blocks.back(), 0xEE, FULL * sizeof(GrModelConstant));
    }
    std::vector<GrModelConstant> seen;
    Recorder::s_onRecord = [&](int, unsigned type) {
        if (type != DDI_CMD_DRAW_BATCH)
            return;
        // Execute stores a call before it walks the records, so the batch being handled is the
        // last one stored.
        const std::vector<uint8_t>& bytes = Recorder::s_calls.back().bytes;
        // The size field of the batch header covers the header alone, so this steps into the batch
        // and on through its records.
        for (size_t at = 0; at + 8 <= bytes.size(); at += LeGet32(&bytes[at])) {
            if (LeGet32(&bytes[at + 4]) != DDI_CMD_BATCH_DRAW_GEOSET)
                continue;
            CDdiReader reader(&bytes[at]);
            // Skips the eight words between the record's type and the address of the constants:
            // model id to light mask.
            for (unsigned f = 0; f < 8; ++f)
                reader.U32();
            const GrModelConstant* list = reader.Ptr<const GrModelConstant>();
            // The count follows the address in the record, so it is read second. The entries are
            // copied now because the old list goes away with the pass.
            seen.assign(list, list + reader.U32());
        }
    };
    GrDeviceFlush(m_dev);
    Recorder::s_onRecord = nullptr;
    for (void* block : blocks)
        FREE(block);
    // The queued record must still describe the list as it was at the render call, without the
    // constant added afterwards.
    ASSERT_EQ(seen.size(), FULL);
    for (unsigned i = 0; i < FULL; ++i) {
        EXPECT_EQ(seen[i].id, 100 + i);
        EXPECT_EQ(seen[i].value[0], (float)i);
    }
    // The replaced list was held back for the queued record; once the flush has ended the pass,
    // none may be left.
    EXPECT_EQ(Ptr(model)->m_retiredConstants.Count(), 0u);  // dropped with the pass
}

}  // namespace
