// The generated map's placed sounds played through the map's update, on the
// sound system's recording device: the sources near the camera's target
// blended with the map's default sound, the selected sound chosen and
// changed, the listener held near the target, and cinematic mode silencing
// the selected list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/gr/grdevice.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/sound/soundint.h"
#include "engine/map/tests/maptest.h"
#include "engine/sound/tests/sndtest.h"

namespace {

// What the generator's map holds (soundfmt.py): the default blended sound
// "wind" and selected sound "night"; a source at (1000, -500) blending "river"
// between radii 100 and 400; one at (-2000, 2000) selecting "bells" inside radius 50.
const wchar_t WIND[] = L"sound/wind.wav", NIGHT[] = L"sound/night.mp3", RIVER[] = L"sound/river.wav",
              BELLS[] = L"sound/bells.wav";

class MapSounds : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Start();
        m_device = CreateQuietDevice();
        GrDeviceSetDefault(m_device);
        maptest::LoadGeneratedIntoSlot();
    }
    void TearDown() override {
        MapDestroy();
        GrDeviceClose(m_device);
        Recorder::Reset();
        SoundTest::TearDown();
    }
    // One frame of the map's update from the eye to the target.
    void Frame(const float eye[3], const float target[3]) {
        const float up[3] = {0, 0, -1};
        float viewDir[3];
        MapUpdate(0.02f, eye, target, up, viewDir);
    }
    // The list's sounds by name, strongest first, each with its weight.
    static std::vector<std::pair<std::wstring, float>> Playing(const SoundMix& mix) {
        std::vector<std::pair<std::wstring, float>> out;
        for (const SoundMixItem& item : mix.Items()) {
            EXPECT_TRUE(item.sound) << item.name;
            out.push_back({item.name, item.weight});
        }
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second > b.second; });
        return out;
    }

    HGrDevice m_device = nullptr;
};

TEST_F(MapSounds, PlayThroughTheMapsUpdate) {
    const MapSound* sound = MapGet()->sound;
    ASSERT_TRUE(sound);
    // The target 300 from the river: (400^2 - 300^2) / (400^2 - 100^2) = 7/15 of it, the wind the rest.
    const float eye[3] = {1000, -1200, -800}, target[3] = {1000, -200, -50};
    Frame(eye, target);
    auto blended = Playing(sound->blended);
    ASSERT_EQ(blended.size(), 2u);
    EXPECT_EQ(blended[0].first, WIND);
    EXPECT_FLOAT_EQ(blended[0].second, 8.0f / 15);
    EXPECT_EQ(blended[1].first, RIVER);
    EXPECT_FLOAT_EQ(blended[1].second, 7.0f / 15);
    auto selected = Playing(sound->selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].first, NIGHT);
    EXPECT_EQ(m_library.Count("PlaySound"), 3u);
    // The eye 1250 from the target along (0, 0.8, 0.6): the listener 360 short of the target.
    const SndVec3& listener = SndGetListenerPosition();
    EXPECT_NEAR(listener.x, 1000, 1e-3f);
    EXPECT_NEAR(listener.y, -200 - 0.8f * 360, 1e-3f);
    EXPECT_NEAR(listener.z, -50 - 0.6f * 360, 1e-3f);

    // At the bells: they are the selected sound in the night's place, and only
    // the wind blends.
    const float bellsEye[3] = {-2000, 1900, -300}, bells[3] = {-2000, 2000, -40};
    Frame(bellsEye, bells);
    selected = Playing(sound->selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].first, BELLS);
    EXPECT_FLOAT_EQ(selected[0].second, 1.0f);
    blended = Playing(sound->blended);
    ASSERT_EQ(blended.size(), 1u);
    EXPECT_EQ(blended[0].first, WIND);
    EXPECT_EQ(m_library.Count("PlaySound"), 4u);  // the bells joined, the wind played on

    // Cinematic mode silences the selected list until it ends.
    MapCinematicBegin();
    Frame(bellsEye, bells);
    EXPECT_FALSE(sound->selected.Enabled());
    EXPECT_EQ(sound->selected.Items().Count(), 0u);
    EXPECT_EQ(Playing(sound->blended).size(), 1u);
    MapCinematicEnd();
    Frame(bellsEye, bells);
    selected = Playing(sound->selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].first, BELLS);
}

}  // namespace
