/*
 * Checks that 576 × 2 × 2 and 1152 × 1 × 2 both come to 2304 bytes.
 */
#include <gtest/gtest.h>

#include "engine/sound/mp3/mp3api.h"

TEST(Mp3Api, FrameBytes) {
    Mp3Startup();
    EXPECT_EQ(Mp3GetFrameBytes(22050, 2, 2), 2304u);
    EXPECT_EQ(Mp3GetFrameBytes(32000, 1, 2), 2304u);
}
