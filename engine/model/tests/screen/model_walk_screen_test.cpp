// The generated walker drawn by the Direct3D 9 back-end playing its walk
// sequence, seen from the side, at three times of the stride: its legs apart
// at the start, together a quarter through and apart the other way half
// through. The pictures are kept next to this test (model-walk-0.png,
// model-walk-1.png, model-walk-2.png).
#include <gtest/gtest.h>

#include <vector>

#include "engine/model/tests/mdltest.h"
#include "engine/model/tests/screen/mdlscreen.h"

namespace {

using namespace mdltest;
using namespace mdlscreen;

const uint32_t WALK = 0x20;  // tools/contentgen/seqmodels.py

bool Covered(const std::vector<uint32_t>& pixels, unsigned x, unsigned y) {
    return pixels[y * WIDTH + x] != BACKGROUND;
}

// The covered rows, first and last.
void RowsCovered(const std::vector<uint32_t>& pixels, unsigned* first, unsigned* last) {
    *first = HEIGHT;
    *last = 0;
    for (unsigned y = 0; y < HEIGHT; ++y) {
        for (unsigned x = 0; x < WIDTH; ++x) {
            if (Covered(pixels, x, y)) {
                *first = y < *first ? y : *first;
                *last = y;
            }
        }
    }
}

// How far apart the covered pixels of the row lie.
unsigned Spread(const std::vector<uint32_t>& pixels, unsigned y) {
    unsigned lo = WIDTH, hi = 0;
    for (unsigned x = 0; x < WIDTH; ++x) {
        if (Covered(pixels, x, y)) {
            lo = x < lo ? x : lo;
            hi = x;
        }
    }
    return lo < hi ? hi - lo : 0;
}

// Pixels whose coverage differs from the mirror image's (left for right).
unsigned MirrorMismatch(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    unsigned n = 0;
    for (unsigned y = 0; y < HEIGHT; ++y) {
        for (unsigned x = 0; x < WIDTH; ++x)
            n += Covered(a, x, y) != Covered(b, WIDTH - 1 - x, y);
    }
    return n;
}

TEST(ModelWalkScreen, TheLegsSwingThroughTheStride) {
    ASSERT_TRUE(Models().ok);
    HGrDevice dev = CreateDevice();
    ASSERT_TRUE(dev);

    // From the walker's left side (-x), level with its hips.
    HGrLight sun = LookFrom({-220, 0, -50}, {0, 0, -50}, {1, 0, 0}, {0.8f, 0.3f, 0.5f});
    HModel model = ModelCreate(Models().Path("walker.mdl").c_str(), {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS,
                               nullptr);
    ASSERT_TRUE(ModelIsLoaded(model));
    ModelSeqPlayDefault(model, WALK, 0x2);  // at once: no fade from the idle

    TArray<HGrModel> list;
    std::vector<std::vector<uint32_t>> shots;
    for (float step : {0.0f, 0.25f, 0.25f}) {
        ModelAnimate(model, step, &list, 0);
        ASSERT_EQ(list.Count(), 1u);
        shots.push_back(DrawList(dev, &list));
        SavePng(shots.back(), "model-walk-" + std::to_string(shots.size() - 1) + ".png");
    }

    // The walker stands in the picture, its corners clear.
    for (const std::vector<uint32_t>& shot : shots) {
        EXPECT_GT(CoveredCount(shot), 2000u);
        ExpectCornersClear(shot);
    }
    // The body does not move: the top rows (the body) are alike in all three.
    unsigned top, bottom;
    RowsCovered(shots[0], &top, &bottom);
    ASSERT_LT(top + 40, bottom);
    for (unsigned y = top; y < top + 20; ++y) {
        for (unsigned x = 0; x < WIDTH; ++x) {
            ASSERT_EQ(Covered(shots[0], x, y), Covered(shots[1], x, y)) << x << "," << y;
            ASSERT_EQ(Covered(shots[0], x, y), Covered(shots[2], x, y)) << x << "," << y;
        }
    }
    // The legs lie apart at the start, together a quarter through, and apart
    // the other way half through: the last pose mirrors the first (but for
    // the pixels along the edges, which the fill rules place on one side).
    unsigned top1, bottom1;
    RowsCovered(shots[1], &top1, &bottom1);
    EXPECT_GT(bottom1, bottom);  // straight legs reach lower
    const unsigned knees = bottom - (bottom - top) / 6;
    EXPECT_GT(Spread(shots[0], knees), 2 * Spread(shots[1], knees));
    EXPECT_GT(Spread(shots[2], knees), 2 * Spread(shots[1], knees));
    const unsigned mirrored = MirrorMismatch(shots[0], shots[2]);
    EXPECT_LT(mirrored, CoveredCount(shots[0]) / 10);
    EXPECT_GT(MirrorMismatch(shots[0], shots[1]), 2 * mirrored);
    EXPECT_GT(ChangedCount(shots[0], shots[1]), 300u);

    HandleClose(HandleToRec(model));
    GrLightClose(sun);
    GrDeviceClose(dev);
}

}  // namespace
