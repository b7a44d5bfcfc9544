/*
 * Checks the conversions from the library's linear levels and time units to what DirectSound
 * takes: hundredths of a decibel for volume, pan and cone, and bytes for buffer positions. The
 * functions are pure, so tables of inputs and expected values suffice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/win32/src/tonal_output_dsound_channel.h"

using namespace tonal;

TEST(DSoundLevels, VolumeInHundredthsOfADecibel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float volume;
        bool floatSample;
        int32_t sent;
    };
    // The level is 2000 * log10(volume): 0.5 gives -602 and 0.1 gives -2000. 1e-7 would give
    // -14000 and is held at -10000. Zero on a float sample stops at -8000, and NaN counts as
    // silence.
    for (Case c : {Case{1.0f, false, 0}, Case{0.0f, false, -10000}, Case{0.0f, true, -8000}, Case{0.5f, false, -602},
                   Case{0.1f, true, -2000}, Case{1e-7f, false, -10000}, Case{-1.0f, false, -10000},
                   Case{nan, false, -10000}}) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(DSoundVolume(c.volume, c.floatSample), c.sent);
    }
}

TEST(DSoundLevels, PanFromLeftToRight) {
    struct Case {
        float pan;
        int32_t sent;
    };
    // The sign picks the side; at 0.5 the other side is 602 hundredths down.
    for (Case c : {Case{-1.0f, -10000}, Case{0.0f, 0}, Case{1.0f, 10000}, Case{-0.5f, -602}, Case{0.5f, 602}}) {
        SCOPED_TRACE(c.pan);
        EXPECT_EQ(DSoundPan(c.pan), c.sent);
    }
}

TEST(DSoundLevels, ConeOutsideVolume) {
    EXPECT_EQ(DSoundConeOutsideVolume(0.0f), -10000);
    EXPECT_EQ(DSoundConeOutsideVolume(std::numeric_limits<float>::quiet_NaN()), -10000);
    // Works out at about -0.04, which becomes 0.
    EXPECT_EQ(DSoundConeOutsideVolume(0.99995f), 0);
    EXPECT_EQ(DSoundConeOutsideVolume(0.01f), -4000);
}

TEST(DSoundPositions, TimeUnitsToBytesAndBack) {
    uint32_t bytes = 0, position = 0;
    ASSERT_EQ(DSoundPositionToBytes(250, TIMEUNIT_MS, 44100.0f, 4, &bytes), RESULT_OK);
    // 250 ms at 44100 Hz are 11025 frames of 4 bytes.
    EXPECT_EQ(bytes, 11025u * 4);
    ASSERT_EQ(DSoundPositionToBytes(1000, TIMEUNIT_PCM, 44100.0f, 4, &bytes), RESULT_OK);
    EXPECT_EQ(bytes, 4000u);
    ASSERT_EQ(DSoundPositionToBytes(123, TIMEUNIT_PCMBYTES, 44100.0f, 4, &bytes), RESULT_OK);
    EXPECT_EQ(bytes, 123u);
    EXPECT_EQ(DSoundPositionToBytes(1, TIMEUNIT_RAWBYTES, 44100.0f, 4, &bytes), RESULT_FORMAT);
    ASSERT_EQ(DSoundBytesToPosition(44100 * 4, TIMEUNIT_MS, 44100.0f, 4, &position), RESULT_OK);
    EXPECT_EQ(position, 1000u);
    ASSERT_EQ(DSoundBytesToPosition(4000, TIMEUNIT_PCM, 44100.0f, 4, &position), RESULT_OK);
    EXPECT_EQ(position, 1000u);
    EXPECT_EQ(DSoundBytesToPosition(4000, TIMEUNIT_RAWBYTES, 44100.0f, 4, &position), RESULT_FORMAT);
}
