#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

#include "external/src/tonal/src/tests/pcm_sound.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_reverbi.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "reverb3d_test"

// Reverb zones around the listener and the channels, and the walls between.
namespace {

using namespace tonal;

constexpr uint32_t RAW_MEMORY_SOFTWARE_3D_LOOP = (0x1848 & ~MODE_2D) | MODE_3D | MODE_LOOP_NORMAL;

class Reverb3D : public soundtest::MixedSystem {
protected:
    Reverb3D() : MixedSystem("tonal-reverb3d") {}

    // A zone in the system's list; the system frees it with itself.
    ReverbI* Zone(int32_t mode, TonalVector at, float minimum, float maximum, int32_t room = -2000,
                  float decay = 4.0f) {
        void* memory = TONAL_CALLOC(uint32_t(sizeof(ReverbI)));
        EXPECT_NE(memory, nullptr);
        ReverbI* zone = new (memory) ReverbI;
        EXPECT_EQ(zone->init(system_, true, mode), RESULT_OK);
        zone->set3DAttributes(&at, minimum, maximum);
        ReverbProperties p = Environment(room, decay);
        EXPECT_EQ(zone->setProperties(&p), RESULT_OK);
        system_->userReverbs.link.append(&zone->link);
        return zone;
    }

    static ReverbProperties Environment(int32_t room, float decay) {
        ReverbProperties p = ReverbOffProperties(0);
        p.environment = 0;
        p.room = room;
        p.decayTime = decay;
        return p;
    }

    // A 4 x 4 wall across the z axis at the given z, seen from both sides.
    void Wall(float direct, float reverb, float z) {
        TonalGeometry wall = nullptr;
        ASSERT_EQ(TonalSystemCreateGeometry(system_, 1, 4, &wall), RESULT_OK);
        const TonalVector quad[4] = {{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}};
        ASSERT_EQ(TonalGeometryAddPolygon(wall, direct, reverb, true, 4, quad, nullptr), RESULT_OK);
    }

    const ReverbProperties& Ambient() const { return system_->ambientReverb.instances[0].properties; }
};

TEST_F(Reverb3D, AloneTheAmbientPropertiesReachTheAmbientUnitAsTheyAre) {
    // Without 3D reverb active the pass leaves the ambient reverb alone.
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(system_->ambientReverb.instances[0].unit, nullptr);

    const ReverbProperties ambient = Environment(-1234, 2.5f);
    ASSERT_EQ(system_->setAmbientReverbProperties(&ambient), RESULT_OK);
    bool active = false;
    ASSERT_EQ(system_->get3DReverbActive(&active), RESULT_OK);
    EXPECT_TRUE(active);  // a real environment switches it on
    Zone(2, {0, 0, 30}, 10, 20);  // too far away to count
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    DSPI* unit = system_->ambientReverb.instances[0].unit;
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->flags & DSP_FLAG_ACTIVE);
    EXPECT_EQ(Ambient().room, -1234);
    EXPECT_EQ(Ambient().decayTime, 2.5f);
    EXPECT_EQ(Ambient().hfReference, 5000.0f);

    // No environment: the ambient reverb is silent.
    ReverbProperties none = ambient;
    none.environment = -1;
    ASSERT_EQ(system_->setAmbientReverbProperties(&none), RESULT_OK);
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(Ambient().room, -10000);
    EXPECT_EQ(Ambient().decayTime, 2.5f);

    EXPECT_EQ(system_->setAmbientReverbProperties(nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(system_->getAmbientReverbProperties(nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(system_->setAmbientReverbUnit(nullptr, true), RESULT_INVALID_PARAM);
}

TEST_F(Reverb3D, AZoneOfMode2BlendsWithTheAmbientByItsReverbWeight) {
    const ReverbProperties ambient = Environment(-1000, 2.0f);
    ASSERT_EQ(system_->setAmbientReverbProperties(&ambient), RESULT_OK);
    ReverbI* zone = Zone(2, {15, 0, 0}, 10, 20);  // the listener halfway: weight 0.5

    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_FLOAT_EQ(Ambient().decayTime, 3.0f);
    // 500 ln(0.5 e^-4 + 0.5 e^-2), truncated after adding 0.5.
    EXPECT_EQ(Ambient().room, -1282);

    // Inside the zone's minimum distance it is all there is.
    const TonalVector inside = {5, 0, 0};
    zone->set3DAttributes(&inside, 10, 20);
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_FLOAT_EQ(Ambient().decayTime, 4.0f);
    EXPECT_NEAR(Ambient().room, -2000, 1);

    // Switched off, the zone no longer counts.
    zone->thirdFlag = 0;
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(Ambient().decayTime, 2.0f);
    EXPECT_EQ(Ambient().room, -1000);
}

TEST_F(Reverb3D, AWallBetweenTheListenerAndAZoneOccludesIt) {
    const ReverbProperties ambient = Environment(-1000, 2.0f);
    ASSERT_EQ(system_->setAmbientReverbProperties(&ambient), RESULT_OK);
    // 4 units away from the listener with distances 1..10: t = 1/3.
    ReverbI* hardware = Zone(1, {0, 0, 4}, 1, 10);
    Zone(2, {0, 0, 4}, 1, 10, -2000, 5.0f);
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_FLOAT_EQ(hardware->gain, 0.1f);
    EXPECT_FLOAT_EQ(Ambient().decayTime, 2.0f / 3.0f * 5.0f + 1.0f / 3.0f * 2.0f);

    // The wall keeps a quarter of the reverb: both weights lose it.
    Wall(0.9f, 0.25f, 2.0f);
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_FLOAT_EQ(hardware->gain, 0.075f);
    EXPECT_FLOAT_EQ(Ambient().decayTime, 0.5f * 5.0f + 0.5f * 2.0f);
}

TEST_F(Reverb3D, AChannelIsPresentInAZoneByDistanceAndBehindWalls) {
    sound_ = soundtest::CreatePcmSound(system_, std::vector<int16_t>(1024, 16000), 1, RAW_MEMORY_SOFTWARE_3D_LOOP);
    ASSERT_NE(sound_, nullptr);
    TonalChannel channel = 0;
    ASSERT_EQ(TonalSystemPlaySound(system_, -1, sound_, true, &channel), RESULT_OK);
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);

    ReverbI* zone = Zone(1, {0, 0, 20}, 2, 8);
    Zone(2, {0, 0, 20}, 2, 8);  // only zones of mode 1 hold channels
    Wall(0.0f, 0.5f, 17.0f);    // halves the reverb across it

    struct Case {
        float z, inZone, inAmbient;
    };
    const Case cases[] = {
        {19, 1.0f, 0.5f},                             // inside the minimum; the ambient's origin behind the wall
        {15, std::pow(10.0f, -1.5f) * 0.5f, 1.0f},    // halfway, with the wall between it and the zone
        {10, 0.0f, 1.0f},                             // beyond the maximum
    };
    for (const Case& c : cases) {
        const TonalVector at = {0, 0, c.z}, still = {0, 0, 0};
        ASSERT_EQ(TonalChannelSet3DAttributes(channel, &at, &still), RESULT_OK);
        ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
        float level = -1.0f;
        ASSERT_EQ(zone->getChannelPresence(0, object->index, &level), RESULT_OK);
        EXPECT_FLOAT_EQ(level, c.inZone) << c.z;
        ASSERT_EQ(system_->ambientReverb.getChannelPresence(0, object->index, &level), RESULT_OK);
        EXPECT_FLOAT_EQ(level, c.inAmbient) << c.z;
    }
    ASSERT_EQ(TonalChannelStop(channel), RESULT_OK);
}

// A zone's send is as strong as the stronger of the listener's place in it
// and the channel's.
TEST_F(Reverb3D, AZoneOfMode1IsFedByTheListenersOrTheChannelsPresence) {
    ReverbI* zone = Zone(1, {0, 0, 5}, 2, 8, -1000);  // the listener halfway out
    ASSERT_EQ(zone->makeInstance(0), RESULT_OK);
    Wall(0.0f, 0.0f, -50.0f);  // out of the way; with geometry the channels' presence is kept
    sound_ = soundtest::CreatePcmSound(system_, std::vector<int16_t>(1024, 16000), 1, RAW_MEMORY_SOFTWARE_3D_LOOP);
    ASSERT_NE(sound_, nullptr);
    TonalChannel channel = 0;
    ASSERT_EQ(TonalSystemPlaySound(system_, -1, sound_, true, &channel), RESULT_OK);
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    ReverbChannelProperties record = {};
    ASSERT_EQ(zone->getChannelProperties(0, object->index, &record, nullptr), RESULT_OK);
    const float room = std::pow(10.0f, float(record.room) * 0.0005f);
    const float listenerIn = std::pow(10.0f, -1.5f);

    struct Case {
        float z, presence;
    };
    const Case cases[] = {
        {5, 1.0f},           // the channel at the zone's heart
        {20, listenerIn},    // the channel outside: the listener's place counts
    };
    for (const Case& c : cases) {
        const TonalVector at = {0, 0, c.z}, still = {0, 0, 0};
        ASSERT_EQ(TonalChannelSet3DAttributes(channel, &at, &still), RESULT_OK);
        ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
        EXPECT_FLOAT_EQ(zone->gain, listenerIn);
        ASSERT_EQ(TonalChannelSetVolume(channel, 0.5f), RESULT_OK);
        DSPConnection* send = nullptr;
        ASSERT_EQ(zone->getChannelProperties(0, object->index, &record, &send), RESULT_OK);
        ASSERT_NE(send, nullptr);
        EXPECT_FLOAT_EQ(send->volume, room * c.presence * object->fade * object->distanceVolume * 0.5f) << c.z;
    }
    ASSERT_EQ(TonalChannelStop(channel), RESULT_OK);
}

}  // namespace
