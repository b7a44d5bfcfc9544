/*
 * Checks the arithmetic under the sound system against worked numbers: volume conversion, fades,
 * envelopes and category keys. No device or clock is needed, since the tests pass time in: the
 * fader takes absolute clock values, the envelopes the milliseconds since the last step. Broken
 * preconditions are expected to end the process with code 1 and name the failed condition.
 */
#include <gtest/gtest.h>

#include "engine/sound/sndcategoryint.h"
#include "engine/sound/sndenvelope.h"
#include "engine/sound/sndmain.h"
#include "engine/sound/sndutility.h"

namespace {

TEST(SndVolume, MillibelsOfLinearVolumes) {
    const struct {
        float volume;
        int millibels;
    } cases[] = {
        {0.0f, -10000}, {0.009f, -10000}, {0.01f, -4000}, {0.1f, -2000},
        {0.5f, -602},   {0.8f, -193},     {0.99f, -8},    {1.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeToMillibels(c.volume), c.millibels) << c.volume;
}

// The inverse has no special case for silence: -10000 comes back as 0.00001, not 0.
TEST(SndVolume, LinearVolumesOfMillibels) {
    EXPECT_FLOAT_EQ(MillibelsToVolume(0), 1.0f);
    EXPECT_NEAR(MillibelsToVolume(-602), 0.5f, 0.001f);
    EXPECT_NEAR(MillibelsToVolume(-2000), 0.1f, 0.0001f);
    EXPECT_NEAR(MillibelsToVolume(-10000), 0.00001f, 0.000001f);
}

TEST(SndVolume, OutsideZeroToOneIsAnAssertion) {
    EXPECT_EXIT(VolumeToMillibels(1.5f), testing::ExitedWithCode(1), "volume <= 1.0f");
    EXPECT_EXIT(VolumeToMillibels(-0.1f), testing::ExitedWithCode(1), "volume >= 0.0f");
}

TEST(SndFader, FadesLinearlyInScaleUnderTheMaster) {
    CSndFader fader;
    EXPECT_EQ(fader.Level(), 0);
    EXPECT_FALSE(fader.Fading());
    const unsigned start = 0xFFFFFE00u;  // the fade crosses the clock's wrap
    fader.StartFade(0.5f, 1000, start);
    EXPECT_TRUE(fader.Fading());
    fader.Pass(start + 500);
    // Halfway from 1.0 to 0.5 the scale is 0.75, or -249. A fade linear in millibels would be at
    // -301.
    EXPECT_EQ(fader.Level(), VolumeToMillibels(0.75f));
    EXPECT_EQ(fader.Level(), -249);
    EXPECT_TRUE(fader.Fading());
    fader.Pass(start + 1000);
    EXPECT_EQ(fader.Level(), -602);
    fader.Pass(start + 1001);
    EXPECT_EQ(fader.Level(), -602);
    EXPECT_FALSE(fader.Fading());

    // The master scale applies at the next pass.
    fader.SetMasterScale(0.5f);
    // A new master scale counts as fading until a pass applies it: 0.5 * 0.5 gives 0.25.
    EXPECT_TRUE(fader.Fading());
    EXPECT_EQ(fader.Level(), -602);
    fader.Pass(start + 2000);
    EXPECT_EQ(fader.Level(), VolumeToMillibels(0.25f));
    EXPECT_FALSE(fader.Fading());
}

TEST(SndFader, AFadeOfNoTimeLandsAtOnce) {
    CSndFader fader;
    fader.StartFade(0.0f, 0, 100);
    fader.Pass(100);
    EXPECT_EQ(fader.Level(), -10000);
    EXPECT_FALSE(fader.Fading());
}

TEST(SndEnvelope, InterpolatesBetweenKeysAndHoldsTheLast) {
    CSndVolumeEnvelope envelope;
    envelope.AddKey(0, 0);
    envelope.AddKey(-1000, 1000);
    EXPECT_EQ(envelope.Step(0), 0);
    EXPECT_FALSE(envelope.AtLastKey());
    EXPECT_EQ(envelope.Step(500), -500);
    EXPECT_EQ(envelope.Step(333), -833);  // truncated toward zero from -833.3
    EXPECT_EQ(envelope.Step(167), -1000);
    EXPECT_TRUE(envelope.AtLastKey());
    EXPECT_EQ(envelope.Step(5000), -1000);
}

// The steps add up to 50, 200 and 500 ms. At 200 the value is 2.0 - 1.5 / 3 = 1.5, and 500 lies
// past the last key.
TEST(SndEnvelope, FloatKeysAndSeveralSegments) {
    CSndFloatEnvelope envelope;
    envelope.AddKey(1.0f, 0);
    envelope.AddKey(2.0f, 100);
    envelope.AddKey(0.5f, 400);
    EXPECT_FLOAT_EQ(envelope.Step(50), 1.5f);
    EXPECT_FLOAT_EQ(envelope.Step(150), 1.5f);  // 200 ms: a third into the second segment
    EXPECT_FLOAT_EQ(envelope.Step(300), 0.5f);
}

TEST(SndEnvelope, WithoutKeysIsAnAssertion) {
    CSndVolumeEnvelope envelope;
    EXPECT_EXIT(envelope.Step(0), testing::ExitedWithCode(1), "m_keys.Count\\(\\)");
}

// A key is 0x30000000 plus the letters as base 23 digits, the first letter lowest: in "ab", a is 0
// and b is 1 * 23. As a is 0, "a" and the empty name share a key.
TEST(SndCategoryKey, NamesGiveTheirKeys) {
    const struct {
        const wchar_t* name;
        unsigned key;
    } cases[] = {
        {L"default", SND_CATEGORY_DEFAULT},
        {L"default", 0xd2fa8d3f},
        {L"music", SND_CATEGORY_MUSIC},
        {L"music", 0x300a2b5b},
        {L"asio", SNDVAR_USE_ASIO},
        {L"winmm", SNDVAR_USE_WINMM},
        {L"fastbuf", SNDVAR_FAST_BUFFER},
        {L"", 0x30000000},
        {L"a", 0x30000000},
        {L"b", 0x30000001},
        {L"ab", 0x30000000 + 23},
        {L"zzzzzzz", 0xf1b7fd6d},  // 21 in every place
    };
    for (const auto& c : cases)
        EXPECT_EQ(SndCategoryKey(c.name), c.key) << c.name;
}

TEST(SndCategoryKey, SharedDigitsAndCharactersThatDoNotCount) {
    EXPECT_EQ(SndCategoryKey(L"k"), SndCategoryKey(L"j"));
    EXPECT_EQ(SndCategoryKey(L"v"), SndCategoryKey(L"q"));
    EXPECT_EQ(SndCategoryKey(L"z"), SndCategoryKey(L"x"));
    EXPECT_NE(SndCategoryKey(L"w"), SndCategoryKey(L"v"));
    // A character outside a-z adds nothing and takes no place value.
    EXPECT_EQ(SndCategoryKey(L"Foot"), SndCategoryKey(L"oot"));
    EXPECT_EQ(SndCategoryKey(L"a_b"), SndCategoryKey(L"ab"));
    // The low byte of 0x0161 is the letter a, so cutting characters to a byte would push x to the
    // second place and change the key.
    EXPECT_EQ(SndCategoryKey(L"\x0161x"), SndCategoryKey(L"x"));
    // Only the first seven characters count.
    EXPECT_EQ(SndCategoryKey(L"abcdefgh"), SndCategoryKey(L"abcdefg"));
}

}  // namespace
