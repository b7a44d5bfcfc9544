#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "external/src/tonal/src/tests/pcm_sound.h"
#include "external/src/tonal/src/tests/sound_fixture.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_geometry.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"

// Walls of the system's geometry between the listener and a 3D channel.
namespace {

using namespace tonal;

constexpr uint32_t RAW_MEMORY_SOFTWARE_3D_LOOP = (0x1848 & ~MODE_2D) | MODE_3D | MODE_LOOP_NORMAL;
constexpr int32_t BLOCK = 1024;
constexpr int16_t LEVEL = 16000;

class GeometryOcclusion : public soundtest::MixedSystem {
protected:
    GeometryOcclusion() : MixedSystem("tonal-occlusion") {}

    // A mono signal, looping, 4 units straight ahead of the listener: by
    // default a steady level.
    void PlayAhead(const std::vector<int16_t>& pcm = std::vector<int16_t>(BLOCK, LEVEL),
                   uint32_t mode = RAW_MEMORY_SOFTWARE_3D_LOOP) {
        sound_ = soundtest::CreatePcmSound(system_, pcm, 1, mode);
        ASSERT_NE(sound_, nullptr);
        ASSERT_EQ(TonalSystemPlaySound(system_, -1, sound_, true, &channel_), RESULT_OK);
        const TonalVector ahead = {0, 0, 4}, still = {0, 0, 0};
        ASSERT_EQ(TonalChannelSet3DMinMaxDistance(channel_, 1.0f, 100.0f), RESULT_OK);
        ASSERT_EQ(TonalChannelSet3DAttributes(channel_, &ahead, &still), RESULT_OK);
        ASSERT_EQ(TonalChannelSetPaused(channel_, false), RESULT_OK);
        ASSERT_EQ(TonalValidateChannel(channel_, &object_), RESULT_OK);
        std::vector<float> wave(BLOCK);
        ASSERT_EQ(TonalSystemGetWaveData(system_, wave.data(), BLOCK, 0), RESULT_OK);  // starts the capture
    }

    // A 4 x 4 wall across the z axis at z = 2, its front towards the sound.
    TonalGeometry Wall(float direct, float reverb, float x) {
        TonalGeometry wall = nullptr;
        EXPECT_EQ(TonalSystemCreateGeometry(system_, 1, 4, &wall), RESULT_OK);
        const TonalVector quad[4] = {{-2, -2, 2}, {2, -2, 2}, {2, 2, 2}, {-2, 2, 2}};
        EXPECT_EQ(TonalGeometryAddPolygon(wall, direct, reverb, false, 4, quad, nullptr), RESULT_OK);
        const TonalVector at = {x, 0, 0};
        EXPECT_EQ(TonalGeometrySetPosition(wall, &at), RESULT_OK);
        return wall;
    }

    // Updates a second apart: occlusion moves 0.002 a millisecond, so each reaches its target.
    void Mix(int blocks) {
        for (int i = 0; i < blocks; ++i) {
            if (system_->lastUpdateTime)
                system_->lastUpdateTime -= 1000;
            ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
        }
    }

    // The left side of the newest block.
    std::vector<float> LeftBlock() {
        std::vector<float> wave(BLOCK);
        EXPECT_EQ(TonalSystemGetWaveData(system_, wave.data(), BLOCK, 0), RESULT_OK);
        return wave;
    }
    // The same, which must be steady.
    float Left() {
        const std::vector<float> wave = LeftBlock();
        for (float v : wave)
            EXPECT_NEAR(v, wave.back(), 1e-6f);
        return wave.back();
    }

    TonalChannel channel_ = 0;
    ChannelI* object_ = nullptr;
};

TEST_F(GeometryOcclusion, AWallBetweenListenerAndChannelScalesItsDirectLevel) {
    PlayAhead();
    // Centred, a quarter at four times the minimum distance.
    const float open = float(LEVEL) / 32768.0f * std::sqrt(0.5f) * 0.25f;
    struct Case {
        const char* what;
        float direct, reverb, x;
        float occluded;  // of the direct path
    } cases[] = {
        {"nothing in the way", 0.0f, 0.0f, 10.0f, 0.0f},
        {"a half wall", 0.5f, 0.3f, 0.0f, 0.5f},
        {"the wall moved aside", 0.5f, 0.3f, 10.0f, 0.0f},
        {"a nearly opaque wall", 0.96f, 0.96f, 0.0f, 0.96f},
    };
    for (const Case& c : cases) {
        TonalGeometry wall = Wall(c.direct, c.reverb, c.x);
        Mix(3);
        EXPECT_FLOAT_EQ(object_->directOcclusion, c.occluded) << c.what;
        EXPECT_FLOAT_EQ(object_->reverbOcclusion, c.occluded ? c.reverb : 0.0f) << c.what;
        EXPECT_NEAR(Left(), open * (1.0f - c.occluded), 1e-5f) << c.what;
        EXPECT_EQ(TonalGeometryRelease(wall), RESULT_OK);
    }
    // Without geometry the occlusion goes back to none.
    Mix(2);
    EXPECT_EQ(object_->directOcclusion, 0.0f);
}

TEST_F(GeometryOcclusion, WithTheOcclusionFilterAWallClosesTheLowPassInsteadOfLoweringTheLevel) {
    constexpr uint32_t INIT_OCCLUSION_LOWPASS = 0x8;
    ASSERT_EQ(system_->init(8, INIT_STREAM_FROM_UPDATE | INIT_OCCLUSION_LOWPASS, const_cast<char*>(file_.c_str())),
              RESULT_OK);
    // The highest frequency there is: every other sample negative.
    std::vector<int16_t> pcm(BLOCK, LEVEL);
    for (size_t i = 1; i < pcm.size(); i += 2)
        pcm[i] = -LEVEL;
    PlayAhead(pcm);
    const float open = float(LEVEL) / 32768.0f * std::sqrt(0.5f) * 0.25f;
    auto peak = [this] {
        float most = 0.0f;
        for (float v : LeftBlock())
            most = std::fabs(v) > most ? std::fabs(v) : most;
        return most;
    };
    Mix(3);
    EXPECT_NEAR(peak(), open, 1e-5f);  // the filter is bypassed while nothing is in the way

    TonalGeometry wall = Wall(0.5f, 0.3f, 0.0f);
    Mix(3);
    EXPECT_FLOAT_EQ(object_->directOcclusion, 0.5f);
    // A quarter of the band is left: the highest frequency is mostly gone.
    EXPECT_LT(peak(), 0.5f * open);
    EXPECT_GT(peak(), 0.0f);
    EXPECT_EQ(TonalGeometryRelease(wall), RESULT_OK);
}

TEST_F(GeometryOcclusion, AHeadRelativeChannelIsOccludedWhereItIsInTheWorld) {
    // The listener faces along x: four units ahead of it is (4, 0, 0), where
    // a wall turned to face along x stands in the way.
    const TonalVector alongX = {1, 0, 0}, up = {0, 1, 0};
    ASSERT_EQ(TonalSystemSet3DListener(system_, 0, nullptr, nullptr, &alongX, &up), RESULT_OK);
    PlayAhead(std::vector<int16_t>(BLOCK, LEVEL), RAW_MEMORY_SOFTWARE_3D_LOOP | MODE_HEAD_RELATIVE);
    TonalGeometry wall = Wall(0.5f, 0.3f, 0.0f);
    ASSERT_EQ(TonalGeometrySetRotation(wall, &alongX, &up), RESULT_OK);
    Mix(2);
    EXPECT_FLOAT_EQ(object_->directOcclusion, 0.5f);
    EXPECT_FLOAT_EQ(object_->reverbOcclusion, 0.3f);
    EXPECT_EQ(TonalGeometryRelease(wall), RESULT_OK);
}

TEST_F(GeometryOcclusion, TheSystemAnswersOcclusionBetweenTwoPoints) {
    const TonalVector listener = {0, 0, 0}, behind = {0, 0, 4};
    float direct = -1, reverb = -1;
    ASSERT_EQ(TonalSystemGetGeometryOcclusion(system_, &listener, &behind, &direct, &reverb), RESULT_OK);
    EXPECT_EQ(direct, 0.0f);
    EXPECT_EQ(reverb, 0.0f);

    TonalGeometry wall = Wall(0.5f, 0.3f, 0.0f);
    ASSERT_EQ(TonalSystemGetGeometryOcclusion(system_, &listener, &behind, &direct, &reverb), RESULT_OK);
    EXPECT_FLOAT_EQ(direct, 0.5f);
    EXPECT_FLOAT_EQ(reverb, 0.3f);
    // From the wall's front side a one-sided wall lets everything through.
    ASSERT_EQ(TonalSystemGetGeometryOcclusion(system_, &behind, &listener, &direct, &reverb), RESULT_OK);
    EXPECT_EQ(direct, 0.0f);

    // A smaller world places the wall again, and it still stands where it was.
    ASSERT_EQ(TonalSystemSetGeometrySettings(system_, 50.0f), RESULT_OK);
    ASSERT_EQ(TonalSystemGetGeometryOcclusion(system_, &listener, &behind, &direct, &reverb), RESULT_OK);
    EXPECT_FLOAT_EQ(direct, 0.5f);
    EXPECT_EQ(TonalSystemSetGeometrySettings(system_, 0.0f), RESULT_INVALID_PARAM);

    // Turned to face along x, it stands across the x axis instead.
    const TonalVector alongX = {1, 0, 0}, up = {0, 1, 0}, right = {4, 0, 0};
    ASSERT_EQ(TonalGeometrySetRotation(wall, &alongX, &up), RESULT_OK);
    ASSERT_EQ(TonalSystemGetGeometryOcclusion(system_, &listener, &behind, &direct, &reverb), RESULT_OK);
    EXPECT_EQ(direct, 0.0f);
    ASSERT_EQ(TonalSystemGetGeometryOcclusion(system_, &listener, &right, &direct, &reverb), RESULT_OK);
    EXPECT_FLOAT_EQ(direct, 0.5f);
    EXPECT_EQ(TonalGeometrySetRotation(wall, nullptr, &up), RESULT_INVALID_PARAM);

    ASSERT_EQ(TonalGeometrySetActive(wall, false), RESULT_OK);
    ASSERT_EQ(TonalSystemGetGeometryOcclusion(system_, &listener, &right, &direct, &reverb), RESULT_OK);
    EXPECT_EQ(direct, 0.0f);

    ASSERT_EQ(TonalGeometryRelease(wall), RESULT_OK);
    EXPECT_EQ(TonalGeometryRelease(wall), RESULT_INVALID_HANDLE);
    const TonalVector at = {0, 0, 0};
    EXPECT_EQ(TonalGeometrySetPosition(wall, &at), RESULT_INVALID_HANDLE);
}

TEST_F(GeometryOcclusion, PolygonsAreChecked) {
    TonalGeometry object = nullptr;
    EXPECT_EQ(TonalSystemCreateGeometry(system_, 0, 4, &object), RESULT_INVALID_PARAM);
    ASSERT_EQ(TonalSystemCreateGeometry(system_, 1, 4, &object), RESULT_OK);
    const TonalVector triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(TonalGeometryAddPolygon(object, 0.5f, 0.5f, false, 2, triangle, nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalGeometryAddPolygon(object, 0.5f, 0.5f, false, 3, nullptr, nullptr), RESULT_INVALID_PARAM);
    int32_t index = -1;
    ASSERT_EQ(TonalGeometryAddPolygon(object, 0.5f, 0.5f, false, 3, triangle, &index), RESULT_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(TonalGeometryAddPolygon(object, 0.5f, 0.5f, false, 3, triangle, nullptr), RESULT_INVALID_PARAM);
    // Left to the system's release.
}

// Counts whose store would wrap 32 bits: 357913942 vertices of 12 bytes made
// 8 bytes, and the first polygon was written past them.
TEST_F(GeometryOcclusion, StoresThatDoNotFitAreRefused) {
    const int32_t wrappingPolygons = int32_t(0x100000000ull / sizeof(GeoPolygon) + 1);
    struct Case {
        int32_t polygons, vertices;
    } cases[] = {{1, 357913942}, {wrappingPolygons, 4}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.polygons << " polygons, " << c.vertices << " vertices");
        {
            soundtest::GuardedPool guard;
            TonalGeometry object = nullptr;
            EXPECT_EQ(TonalSystemCreateGeometry(system_, c.polygons, c.vertices, &object), RESULT_MEMORY);
            if (object) {
                const TonalVector triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                TonalGeometryAddPolygon(object, 0.5f, 0.5f, false, 3, triangle, nullptr);
                TonalGeometryRelease(object);
            }
        }
        soundtest::GuardedPool::Restore();
    }
}

}  // namespace

TEST(GeometryBeforeInit, GoesWithTheSystem) {
    TonalSystem system = nullptr;
    ASSERT_EQ(TonalSystemCreate(&system), RESULT_OK);
    TonalGeometry object = nullptr;
    ASSERT_EQ(TonalSystemCreateGeometry(system, 2, 8, &object), RESULT_OK);
    ASSERT_EQ(TonalSystemRelease(system), RESULT_OK);  // the pool check sees what stays behind
}
