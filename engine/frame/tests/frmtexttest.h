// What the text and form tests share: a root frame with the text and form
// parts plugged into the frame core, and the fonts of language 0 as the game
// registers them (built-in glyphs: no font files here).
#pragma once

#include <vector>

#include "engine/frame/frmformi.h"
#include "engine/frame/frmtexti.h"
#include "engine/frame/tests/frmtest.h"

// The heights of language 0, steps 0 to 2, sizes 0 to 7.
inline const unsigned LANGUAGE0_HEIGHTS[3][8] = {
    {12, 12, 12, 14, 16, 16, 24, 52},
    {14, 14, 14, 16, 18, 18, 28, 60},
    {16, 16, 16, 18, 21, 21, 33, 70},
};

// The core's hooks answered by the text and form parts; after the stop
// nothing of them is left.
inline void FrameTextTestStart() {
    FrameHooks hooks = {};
    FrameTextFillHooks(&hooks);
    FrameFormFillHooks(&hooks);
    FrameSetHooks(&hooks);
}
inline void FrameTextTestStop() {
    FrameTextSetDecoder(nullptr);
    FrameTextSetModelBuilder(nullptr);
    FrameCoreStop();
    FrameSetHooks(nullptr);
    FrTextStylesShutdown();
    FrFontShutdown();
    FrFormShutdown();
}

class FrameTextTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        FrameTextTestStart();
    }
    void TearDown() override {
        g_script = nullptr;
        FrameTextTestStop();
    }

    static void RegisterLanguage0() {
        for (unsigned step = 0; step < 3; ++step) {
            for (unsigned size = 0; size < 8; ++size)
                FrameFontRegister(0, step, size, 0, {8, LANGUAGE0_HEIGHTS[step][size]}, 0, nullptr, nullptr);
        }
    }

    static float FontHeight(unsigned size) {
        float height = 0;
        FrFontGet(size, nullptr, &height, nullptr);
        return height;
    }
};
