// Lights and zones: set-lights records byte for byte, slots by recency, the
// selection of a model's lights across zones and partitions, and a new batch
// when the 33rd distinct light arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "base/rtl/endian.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grlighttest.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

const uint32_t RED = 0xFFFF0000;
const uint32_t WHITE = 0xFFFFFFFF;

class Lights : public testing::Test {
protected:
    void SetUp() override {
        m_dev = CreateQuietDevice();
        m_device = DeviceIndex(m_dev);
        m_zone = GrLightZoneCreate(GR_LIGHTZONE_NO_GLOBAL);
        IGrLightForgetSlots(nullptr);
        GrBoundFromBox(&m_model, {-1, -1, -1}, {1, 1, 1});
    }
    void TearDown() override {
        for (HGrLight light : m_lights)
            GrLightClose(light);
        GrLightZoneClose(m_zone);
        GrDeviceClose(m_dev);
        EXPECT_EQ(IGrLightZoneGetGlobal(), nullptr);
    }
    HGrLight Add(unsigned type, uint32_t color = WHITE, HGrLightZone zone = nullptr) {
        m_lights.push_back(GrLightCreate(zone ? zone : m_zone, type, &color, 1));
        return m_lights.back();
    }
    HGrLight AddGlobal(unsigned type) {
        m_lights.push_back(GrLightCreateGlobal(type, &WHITE, 1));
        return m_lights.back();
    }
    // The set-lights records the device received, each as its bytes.
    std::vector<std::vector<uint8_t>> Sent() {
        GrDeviceFlush(m_dev);
        const std::vector<uint8_t> bytes = Recorder::Sent(m_device);
        Recorder::Reset();
        std::vector<std::vector<uint8_t>> records;
        for (size_t at = 0; at + 8 <= bytes.size(); at += LeGet32(&bytes[at]))
            if (LeGet32(&bytes[at + 4]) == DDI_CMD_SET_LIGHTS)
                records.emplace_back(bytes.begin() + (ptrdiff_t)at, bytes.begin() + (ptrdiff_t)at + 60);
        return records;
    }
    unsigned Select(CGrLightZone* zone, uint32_t* mask, uint32_t* used, bool omni = true,
                    CGrLightZone* second = nullptr) {
        return IGrLightSelect(m_device, zone, second, m_model, omni, mask, used);
    }
    CGrLightZone* Zone() const { return IGrLightZoneFromHandle(m_zone); }

    HGrDevice m_dev = nullptr;
    int m_device = 0;
    HGrLightZone m_zone = nullptr;
    std::vector<HGrLight> m_lights;
    GrBound m_model;
};

TEST_F(Lights, SetLightsRecordIsByteExact) {
    HGrLight light = Add(GR_LIGHT_OMNI, RED);
    const uint32_t green = 0xFF00FF00;
    GrLightSetSecondColor(light, &green, 0.5f);
    GrLightSetPosition(light, {1, 2, 3}, false);
    GrLightSetRange(light, 5, 10);
    const unsigned slot = IGrLightBind(IGrLightFromHandle(light), m_device, 0);
    ASSERT_LT(slot, GR_LIGHT_SLOTS);
    const std::vector<uint8_t> expected =
        Bytes().U32(60).U32(29).U32(slot).U32(GR_LIGHT_OMNI).F32(0).F32(0).F32(1).F32(0).F32(0.5f).F32(0).F32(1).F32(2)
            .F32(3).F32(5).F32(10);
    const auto records = Sent();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], expected);

    // The back-end's slot: red is byte 2 of the colour.
    GrBackEndLight slots[GR_LIGHT_SLOTS] = {};
    EXPECT_EQ(DdiLightFromRecord(records[0].data(), slots), slot);
    const GrBackEndLight& s = slots[slot];
    EXPECT_EQ(s.type, (uint32_t)GR_LIGHT_OMNI);
    EXPECT_EQ(s.color[0], 1);
    EXPECT_EQ(s.color[2], 0);
    EXPECT_EQ(s.color[3], 0);
    EXPECT_EQ(s.ambient[1], 0.5f);
    EXPECT_EQ(s.position[2], 3);
    EXPECT_EQ(s.farScale, 3.2f);
    EXPECT_EQ(s.farDist, 10);
    // Unattenuated: no scale, the distance clamped.
    HGrLight sun = Add(GR_LIGHT_DIRECTIONAL);
    IGrLightBind(IGrLightFromHandle(sun), m_device, 0);
    const auto sunRecords = Sent();
    ASSERT_EQ(sunRecords.size(), 1u);
    const unsigned sunSlot = DdiLightFromRecord(sunRecords[0].data(), slots);
    EXPECT_EQ(slots[sunSlot].farScale, 0);
    EXPECT_EQ(slots[sunSlot].farDist, 1e19f);
}

TEST_F(Lights, SlotsAreSentOncePerPassAndKeptAcrossPasses) {
    HGrLight light = Add(GR_LIGHT_DIRECTIONAL);
    CGrLight* ptr = IGrLightFromHandle(light);
    const unsigned slot = IGrLightBind(ptr, m_device, 0);
    EXPECT_EQ(IGrLightBind(ptr, m_device, 1u << slot), slot);
    EXPECT_EQ(Sent().size(), 1u);
    // After a flush the data goes again, in the same slot.
    EXPECT_EQ(IGrLightBind(ptr, m_device, 0), slot);
    EXPECT_EQ(Sent().size(), 1u);
    // A colour change between two batches: sent again at the next bind, same slot.
    EXPECT_EQ(IGrLightBind(ptr, m_device, 0), slot);
    GrLightSetColor(light, &RED, 1);
    EXPECT_EQ(IGrLightBind(ptr, m_device, 1u << slot), slot);
    const auto records = Sent();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(LeGet32(&records[1][24]), LeGet32(&Bytes().F32(1).Get()[0]));  // red
    // The same direction set twice still sends the light again.
    GrLightSetDirection(light, {0, 0, 1}, false);
    IGrLightBind(ptr, m_device, 0);
    GrLightSetDirection(light, {0, 0, 1}, false);
    IGrLightBind(ptr, m_device, 1u << slot);
    EXPECT_EQ(Sent().size(), 2u);
}

// Each device's back-end holds slots of its own: a light bound on one device
// is sent to another the first time it is bound there, in whatever slot is
// free there, and a change sends it again to both.
TEST_F(Lights, EachDeviceHasSlotsOfItsOwn) {
    HGrDevice otherDev = CreateQuietDevice();
    const int other = DeviceIndex(otherDev);
    auto sentTo = [](HGrDevice dev, int index) {
        GrDeviceFlush(dev);
        const std::vector<uint8_t> bytes = Recorder::Sent(index);
        Recorder::Reset();
        unsigned records = 0;
        for (size_t at = 0; at + 8 <= bytes.size(); at += LeGet32(&bytes[at]))
            records += LeGet32(&bytes[at + 4]) == DDI_CMD_SET_LIGHTS;
        return records;
    };
    const HGrLight handle = Add(GR_LIGHT_DIRECTIONAL);
    CGrLight* light = IGrLightFromHandle(handle);
    CGrLight* before = IGrLightFromHandle(Add(GR_LIGHT_DIRECTIONAL));
    const unsigned slot = IGrLightBind(light, m_device, 0);
    // On the other device another light holds that slot already.
    ASSERT_EQ(IGrLightBind(before, other, 0), 0u);
    ASSERT_EQ(slot, 0u);
    const unsigned otherSlot = IGrLightBind(light, other, 1u);
    EXPECT_NE(otherSlot, slot);
    EXPECT_EQ(IGrLightTestSlotOwner(m_device, slot), light);
    EXPECT_EQ(IGrLightTestSlotOwner(other, otherSlot), light);
    EXPECT_EQ(IGrLightTestSlotOwner(other, slot), before);
    // Bound again on each, it keeps its slot there and nothing more is sent.
    EXPECT_EQ(IGrLightBind(light, m_device, 0), slot);
    EXPECT_EQ(IGrLightBind(light, other, 0), otherSlot);
    EXPECT_EQ(sentTo(otherDev, other), 2u);
    EXPECT_EQ(sentTo(m_dev, m_device), 1u);
    // A change within the pass: the light's data goes again to each device it is bound on.
    const unsigned again = IGrLightBind(light, m_device, 0), otherAgain = IGrLightBind(light, other, 0);
    GrLightSetColor(handle, &RED, 1);
    EXPECT_EQ(IGrLightTestSlotOwner(m_device, again), nullptr);
    EXPECT_EQ(IGrLightTestSlotOwner(other, otherAgain), nullptr);
    IGrLightBind(light, m_device, 0);
    IGrLightBind(light, other, 0);
    EXPECT_EQ(sentTo(otherDev, other), 2u);
    EXPECT_EQ(sentTo(m_dev, m_device), 2u);
    GrDeviceClose(otherDev);
}

TEST_F(Lights, TheThirtyThirdDistinctLightStartsANewBatch) {
    HGrLightZone other = GrLightZoneCreate(GR_LIGHTZONE_NO_GLOBAL);
    for (unsigned i = 0; i < 20; ++i)
        Add(GR_LIGHT_DIRECTIONAL);
    for (unsigned i = 0; i < 13; ++i)
        Add(GR_LIGHT_DIRECTIONAL, WHITE, other);
    uint32_t used = 0, first = 0, second = 0;
    EXPECT_EQ(Select(Zone(), &first, &used), 1u);
    EXPECT_EQ(std::popcount(first), 20);
    EXPECT_EQ(Select(IGrLightZoneFromHandle(other), &second, &used), 0u);
    EXPECT_EQ(used, 0xFFFFFFFFu);
    EXPECT_EQ(std::popcount(second), 12);
    // The next batch: the second item's lights fit; the twelve already bound
    // keep their slots and only the thirteenth is sent, in the least recently used slot.
    used = 0;
    EXPECT_EQ(Select(IGrLightZoneFromHandle(other), &second, &used), 1u);
    EXPECT_EQ(std::popcount(second), 13);
    EXPECT_EQ(used, second);
    for (HGrLight light : m_lights) {
        const CGrLight* ptr = IGrLightFromHandle(light);
        if (ptr->m_zone != Zone()) {
            EXPECT_EQ(IGrLightTestSlotOwner(m_device, ptr->m_slot), ptr);
        }
    }
    EXPECT_EQ(Sent().size(), 33u);
    GrLightZoneClose(other);
}

TEST_F(Lights, WhichLightsReachAModel) {
    HGrLight sun = Add(GR_LIGHT_DIRECTIONAL);
    HGrLight everywhere = Add(GR_LIGHT_OMNI);  // near and far left unattenuated
    HGrLight nearby = Add(GR_LIGHT_OMNI);
    GrLightSetPosition(nearby, {3, 0, 0}, false);
    GrLightSetRange(nearby, 1, 2.5f);  // its cube reaches x = 0.5
    HGrLight distant = Add(GR_LIGHT_OMNI);
    GrLightSetPosition(distant, {5, 0, 0}, false);
    GrLightSetRange(distant, 1, 2.5f);
    HGrLight off = Add(GR_LIGHT_DIRECTIONAL);
    GrLightDisable(off);
    const auto slotOf = [](HGrLight light) { return 1u << IGrLightFromHandle(light)->m_slot; };
    uint32_t mask, used = 0;
    EXPECT_EQ(Select(Zone(), &mask, &used), 1u);
    EXPECT_EQ(mask, slotOf(sun) | slotOf(everywhere) | slotOf(nearby));
    // Directional lights lead the list.
    EXPECT_EQ(Zone()->m_lights.Head(), IGrLightFromHandle(sun));
    used = 0;
    EXPECT_EQ(Select(Zone(), &mask, &used, false), 1u);
    EXPECT_EQ(mask, slotOf(sun));
    GrLightEnable(off);
    used = 0;
    Select(Zone(), &mask, &used, false);
    EXPECT_EQ(mask, slotOf(sun) | slotOf(off));

    // The global zone joins unless the zone's flag says no; a second zone comes first.
    HGrLight global = AddGlobal(GR_LIGHT_DIRECTIONAL);
    EXPECT_EQ(GrLightZoneGetCurrent(), IGrLightZoneGetGlobal());
    used = 0;
    Select(Zone(), &mask, &used, false);
    EXPECT_EQ(mask, slotOf(sun) | slotOf(off));
    HGrLightZone plain = GrLightZoneCreate(0);
    HGrLight own = Add(GR_LIGHT_DIRECTIONAL, WHITE, plain);
    used = 0;
    Select(IGrLightZoneFromHandle(plain), &mask, &used, false);
    EXPECT_EQ(mask, slotOf(own) | slotOf(global));
    used = 0;
    Select(nullptr, &mask, &used, false);  // the current zone: the global one
    EXPECT_EQ(mask, slotOf(global));
    used = 0;
    Select(IGrLightZoneFromHandle(plain), &mask, &used, false, Zone());
    EXPECT_EQ(mask, slotOf(own) | slotOf(global) | slotOf(sun) | slotOf(off));
    GrLightZoneSetCurrent(plain);
    EXPECT_EQ(GrLightZoneGetCurrent(), IGrLightZoneFromHandle(plain));
    GrLightZoneResetCurrent();
    EXPECT_EQ(GrLightZoneGetCurrent(), IGrLightZoneGetGlobal());
    GrLightClose(own);
    m_lights.erase(std::find(m_lights.begin(), m_lights.end(), own));
    GrLightZoneClose(plain);
}

TEST_F(Lights, PartitionedZoneFilesAttenuatedOmniLights) {
    HGrLight lamp = Add(GR_LIGHT_OMNI);
    GrLightSetPosition(lamp, {500, 500, 0}, false);
    GrLightSetRange(lamp, 10, 50);
    HGrLight sky = Add(GR_LIGHT_OMNI);  // unattenuated: stays in the list
    const float rect[4] = {0, 0, 768, 768};
    GrLightZoneSetBounds(m_zone, rect, 2);
    CGrLightZone* zone = Zone();
    ASSERT_TRUE(zone->m_partition);
    EXPECT_EQ(zone->m_cellSize, 2u);
    EXPECT_FALSE(IGrLightFromHandle(lamp)->m_zoneLink.IsLinked());
    EXPECT_TRUE(IGrLightFromHandle(sky)->m_zoneLink.IsLinked());
    EXPECT_NE(IGrLightFromHandle(lamp)->m_cell.entry.tags.Head(), nullptr);
    const auto slotOf = [](HGrLight light) { return 1u << IGrLightFromHandle(light)->m_slot; };

    uint32_t mask, used = 0;
    Select(Zone(), &mask, &used);
    EXPECT_EQ(mask, slotOf(sky));
    GrBoundFromBox(&m_model, {480, 480, -5}, {520, 520, 5});
    used = 0;
    Select(Zone(), &mask, &used);
    EXPECT_EQ(mask, slotOf(sky) | slotOf(lamp));
    // Moving the lamp away takes it out of the model's cells.
    GrLightSetPosition(lamp, {100, 100, 0}, false);
    used = 0;
    Select(Zone(), &mask, &used);
    EXPECT_EQ(mask, slotOf(sky));
    // New bounds keep every light: the lamp is filed again.
    GrLightZoneSetBounds(m_zone, rect, 4);
    EXPECT_NE(IGrLightFromHandle(lamp)->m_cell.entry.tags.Head(), nullptr);
    GrLightSetPosition(lamp, {500, 500, 0}, false);
    used = 0;
    Select(Zone(), &mask, &used);
    EXPECT_EQ(mask, slotOf(sky) | slotOf(lamp));
    // Unattenuated again: back to the list.
    GrLightSetRange(lamp, UNATTENUATING_NEAR_DIST, UNATTENUATING_NEAR_DIST);
    EXPECT_TRUE(IGrLightFromHandle(lamp)->m_zoneLink.IsLinked());
    EXPECT_EQ(IGrLightFromHandle(lamp)->m_cell.entry.tags.Head(), nullptr);
}

TEST_F(Lights, DirectionsAreStoredNormalised) {
    HGrLight sun = Add(GR_LIGHT_DIRECTIONAL);
    GrLightSetDirection(sun, {3, 0, 4}, false);
    const Coord3f& d = IGrLightFromHandle(sun)->m_position;
    // The fast reciprocal root is good to about 1/400.
    EXPECT_NEAR(d.x, 0.6f, 3e-3f);
    EXPECT_NEAR(d.z, 0.8f, 3e-3f);
    GrTransformTestReset();
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 10);
    GrLightSetDirection(sun, {0, 2, 0}, true);
    EXPECT_NEAR(d.y, 1, 3e-3f);
    // A zero vector has no direction: stored as zero, never NaN.
    GrLightSetDirection(sun, {0, 0, 0}, false);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.z, 0);
    HGrLight lamp = Add(GR_LIGHT_OMNI);
    GrTransformTestReset();
    GrTransformTranslate(GR_TRANSFORM_WORLD, {1, 2, 3});
    GrLightSetPosition(lamp, {1, 1, 1}, true);
    EXPECT_EQ(IGrLightFromHandle(lamp)->m_position.z, 4);
    GrTransformTestReset();
    EXPECT_EXIT(GrLightSetPosition(sun, {1, 1, 1}, false), testing::ExitedWithCode(1),
                "m_type != GR_LIGHT_DIRECTIONAL");
    EXPECT_EXIT(GrLightSetDirection(lamp, {1, 1, 1}, false), testing::ExitedWithCode(1),
                "m_type == GR_LIGHT_DIRECTIONAL");
    EXPECT_EXIT(GrLightCreate(m_zone, GR_LIGHTTYPES, &WHITE, 1), testing::ExitedWithCode(1), "type < GR_LIGHTTYPES");
    EXPECT_EXIT(GrLightCreate(nullptr, GR_LIGHT_OMNI, &WHITE, 1), testing::ExitedWithCode(1), "zonePtr");
}

TEST_F(Lights, ADestroyedLightGivesUpItsSlot) {
    HGrLight light = Add(GR_LIGHT_DIRECTIONAL);
    const unsigned slot = IGrLightBind(IGrLightFromHandle(light), m_device, 0);
    EXPECT_EQ(IGrLightTestSlotOwner(m_device, slot), IGrLightFromHandle(light));
    GrLightClose(light);
    m_lights.clear();
    EXPECT_EQ(IGrLightTestSlotOwner(m_device, slot), nullptr);
    Sent();
}

TEST_F(Lights, LightsPerModelReachTheCounter) {
    for (unsigned i = 0; i < 3; ++i)
        Add(GR_LIGHT_DIRECTIONAL);
    IGrLightEndFrame();
    const uint32_t before = GrPerfGetCounter(5, GR_PERIOD_CURRENT_FRAME);
    uint32_t mask, used = 0;
    Select(Zone(), &mask, &used);
    IGrLightEndFrame();
    EXPECT_EQ(GrPerfGetCounter(5, GR_PERIOD_CURRENT_FRAME) - before, 3u);
    EXPECT_EQ(IGrLightGetAmbient(), 0u);
}

TEST_F(Lights, TheGlobalZoneLivesWhileItsLightsDo) {
    HGrLight global = AddGlobal(GR_LIGHT_OMNI);
    CGrLightZone* zone = IGrLightZoneGetGlobal();
    ASSERT_TRUE(zone);
    const float rect[4] = {0, 0, 768, 768};
    GrLightZoneSetBounds(nullptr, rect, 8);
    EXPECT_TRUE(zone->m_partition);
    GrLightClose(global);
    m_lights.clear();
    EXPECT_EQ(IGrLightZoneGetGlobal(), nullptr);
    EXPECT_EQ(GrLightZoneGetCurrent(), nullptr);
}

}  // namespace
