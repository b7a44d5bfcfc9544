// The generated animated model drawn by the Direct3D 9 back-end at two poses
// of its arm, through the animation pass: its checker texture, lit by one
// white light, the arm level at the start of its sequence and turned an eighth
// about y half way through. The pictures are kept next to this test
// (model-anim-0.png, model-anim-1.png).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/model/tests/mdltest.h"
#include "engine/model/tests/screen/mdlscreen.h"

namespace {

using namespace mdltest;
using namespace mdlscreen;

// Pixels that differ from the background, in a box of the picture.
unsigned Covered(const std::vector<uint32_t>& pixels, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    unsigned n = 0;
    for (unsigned y = y0; y < y1; ++y) {
        for (unsigned x = x0; x < x1; ++x)
            n += pixels[y * WIDTH + x] != BACKGROUND;
    }
    return n;
}

TEST(ModelAnimScreen, TheArmSwingsAndTheTextureShows) {
    ASSERT_TRUE(Models().ok);
    HGrDevice dev = CreateDevice();
    ASSERT_TRUE(dev);

    // From the front (-y), a little from above; the arm reaches toward +x.
    HGrLight sun = LookFrom({30, -300, -120}, {30, 0, -50}, {0, 1, 0}, {0.3f, 0.8f, 0.5f});
    HModel model = ModelCreate(Models().Path("animated.mdl").c_str(), {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS,
                               nullptr);
    ASSERT_TRUE(ModelIsLoaded(model));

    // The model is drawn once its texture has arrived (at the device's ends of
    // frames) and has faded in; the sequence stays at its start.
    WaitUntilShown(dev, model);
    ModelAdvanceTime(0.5f);
    TArray<HGrModel> list;
    // Played once the sequence shows its own start, not the loop seam's mix.
    ModelSeqPlayIndex(model, 0, 0x2 | 0x4);
    ModelAnimate(model, 0, &list, 0);
    ASSERT_EQ(list.Count(), 1u);
    const std::vector<uint32_t> level = DrawList(dev, &list);
    SavePng(level, "model-anim-0.png");
    ModelAnimate(model, 0.5f, &list, 0);
    const std::vector<uint32_t> turned = DrawList(dev, &list);
    SavePng(turned, "model-anim-1.png");

    // The body stays; the arm leaves its level place for a lower or higher one.
    const unsigned body = Covered(level, 95, 125, 150, 180);
    EXPECT_EQ(body, 55u * 55u);
    EXPECT_EQ(Covered(turned, 95, 125, 150, 180), body);
    for (unsigned y = 125; y < 180; ++y) {
        for (unsigned x = 95; x < 150; ++x)
            ASSERT_EQ(level[y * WIDTH + x], turned[y * WIDTH + x]) << x << "," << y;
    }
    unsigned changed = 0;
    for (size_t i = 0; i < level.size(); ++i)
        changed += level[i] != turned[i];
    EXPECT_GT(changed, 500u);
    // The checker shows cells of two colours on the body.
    std::set<uint32_t> hues;
    for (unsigned y = 125; y < 180; ++y) {
        for (unsigned x = 95; x < 150; ++x) {
            const uint32_t p = level[y * WIDTH + x];
            hues.insert(((p >> 16) & 0xFF) > (p & 0xFF) ? 1 : 2);  // red over blue: orange cells
        }
    }
    EXPECT_EQ(hues.size(), 2u);
    for (unsigned corner : {0u, WIDTH - 1, (HEIGHT - 1) * WIDTH, HEIGHT * WIDTH - 1})
        EXPECT_EQ(level[corner], BACKGROUND);

    HandleClose(HandleToRec(model));
    GrLightClose(sun);
    GrDeviceClose(dev);
}

}  // namespace
