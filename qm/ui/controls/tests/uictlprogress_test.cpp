// The bars' shared machinery by known answers: the fill strip's vertices and
// triangles, the fallback's split, easing and colour blends, the stat bar's
// fill sources and the rate arrows' places.
#include <gtest/gtest.h>

#include <vector>

#include "qm/ui/controls/uictlprogress.h"

namespace {

// x, u and v of each vertex pair (upper vertex first), texture 0..1.
struct Pair {
    float x, u;
};

void ExpectStrip(const UiCtlProgressStrip& strip, const FrameRect& rect, const std::vector<Pair>& pairs,
                 const char* what) {
    ASSERT_EQ(strip.vertexCount, 2 * pairs.size()) << what;
    ASSERT_EQ(strip.indexCount, 6 * (pairs.size() - 1)) << what;
    for (unsigned i = 0; i < pairs.size(); ++i) {
        const UiCtlProgressVertex& upper = strip.vertices[2 * i];
        const UiCtlProgressVertex& lower = strip.vertices[2 * i + 1];
        EXPECT_FLOAT_EQ(upper.x, pairs[i].x) << what << " pair " << i;
        EXPECT_FLOAT_EQ(lower.x, pairs[i].x) << what << " pair " << i;
        EXPECT_FLOAT_EQ(upper.u, pairs[i].u) << what << " pair " << i;
        EXPECT_FLOAT_EQ(lower.u, pairs[i].u) << what << " pair " << i;
        EXPECT_EQ(upper.y, rect.y1) << what;
        EXPECT_EQ(lower.y, rect.y0) << what;
        EXPECT_EQ(upper.v, 0.0f) << what;
        EXPECT_EQ(lower.v, 1.0f) << what;
        EXPECT_EQ(upper.z, 0.0f) << what;
    }
}

const UiCtlProgressFillSource ACTION = {nullptr, 0, 0, 1, 1, 256, 16, 180, 186};
const UiCtlProgressFillSource STAT = {nullptr, 0, 0, 1, 1, 16, 16, 5, 4};

TEST(UiCtlProgressFill, StripSlidesTheImageAlongTheBar) {
    const FrameRect bar = {0, 0, 200, 16};
    const FrameRect stat = {0, 0, 100, 16};
    const struct {
        const char* what;
        const UiCtlProgressFillSource& source;
        const FrameRect& rect;
        unsigned value, max;
        std::vector<Pair> pairs;
    } cases[] = {
        // Fill at round(0.5 x 194) = 97: the image spans -83..173, its last column repeated to the end.
        {"action half", ACTION, bar, 50, 100, {{0, 83.0f / 256}, {173, 1}, {200, 1}}},
        // A maximum of 0 is an empty bar: the fill column sits on the left end.
        {"action max 0", ACTION, bar, 7, 0, {{0, 180.0f / 256}, {76, 1}, {200, 1}}},
        // Full: the image starts at 14, its first column repeated from the left end.
        {"action full", ACTION, bar, 100, 100, {{0, 0}, {14, 0}, {200, 1 - 70.0f / 256}}},
        // The stat art's edge lies left of its fill column; a fill inside the bar needs all four pairs.
        {"stat 40%", STAT, stat, 40, 100, {{0, 0}, {34, 0}, {52, 1}, {100, 1}}},
        {"stat full", STAT, stat, 100, 100, {{0, 0}, {95, 0}, {100, 1 - 13.0f / 16}}},
    };
    for (const auto& c : cases) {
        UiCtlProgressStrip strip;
        UiCtlProgressFillStrip(c.rect, c.source, c.value, c.max, &strip);
        ExpectStrip(strip, c.rect, c.pairs, c.what);
    }
    // Two triangles per neighbouring pairs, the pattern shifted by a pair.
    UiCtlProgressStrip strip;
    UiCtlProgressFillStrip(stat, STAT, 40, 100, &strip);
    const std::vector<uint16_t> indices(strip.indices, strip.indices + strip.indexCount);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3, 4, 6, 5, 6, 7, 5}));
}

TEST(UiCtlProgressFill, TextureRectangleOfAnImageInItsPage) {
    // An image in the middle of its page maps its own rectangle only.
    const UiCtlProgressFillSource source = {nullptr, 0.25f, 0.5f, 0.75f, 0.625f, 16, 16, 5, 4};
    UiCtlProgressStrip strip;
    UiCtlProgressFillStrip({10, 20, 110, 36}, source, 40, 100, &strip);
    ASSERT_EQ(strip.vertexCount, 8u);
    EXPECT_FLOAT_EQ(strip.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(strip.vertices[0].v, 0.5f);
    EXPECT_FLOAT_EQ(strip.vertices[1].v, 0.625f);
    EXPECT_FLOAT_EQ(strip.vertices[2].x, 44);
    EXPECT_FLOAT_EQ(strip.vertices[4].x, 62);
    EXPECT_FLOAT_EQ(strip.vertices[6].u, 0.75f);
}

TEST(UiCtlProgressEase, SmoothStepOfTheTimeLeft) {
    const struct {
        float elapsed, duration, expected;
    } cases[] = {
        {0, 0, 1}, {5, -1, 1},             // no duration: done
        {0.3f, 0.3f, 0}, {0, 0.3f, 1},     // all left, none left
        {0.15f, 0.3f, 0.5f},               // half way
        {0.05f, 0.2f, 0.84375f},           // c = 0.75: 3c^2 - 2c^3
        {0.5f, 0.3f, 1}, {-0.3f, 0.3f, 0}, // outside the duration the cubic is clamped
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(UiCtlProgressEase(c.elapsed, c.duration), c.expected) << c.elapsed << " " << c.duration;
}

TEST(UiCtlProgressEase, BlendRunsFromTheFirstColourToTheSecond) {
    const uint32_t from = 0xFF000000, to = 0x80FF40FF;
    EXPECT_EQ(UiCtlProgressBlendColor(0.5f, from, to), from);
    EXPECT_EQ(UiCtlProgressBlendColor(0, from, to), to);
    // Half way each byte is floored: 0xFF + 0.5 x (0x80 - 0xFF) = 191.5 -> 191.
    EXPECT_EQ(UiCtlProgressBlendColor(0.25f, from, to), 0xBF7F207Fu);
}

TEST(UiCtlProgressStat, FillSourceOfSkinAndTeamColour) {
    const struct {
        unsigned skin, team, source;
    } cases[] = {
        {0, UI_COLOR_IDS, 0}, {6, UI_COLOR_IDS, 6}, {7, UI_COLOR_IDS, 8}, {8, UI_COLOR_IDS, 9},
        {9, UI_COLOR_IDS, 18},  // no skin: the fallback
        {5, 3, 13}, {5, 0, 10}, {5, 7, 17},
        {2, 3, 18},  // a team colour on another skin: the fallback colours
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiCtlProgressStatSource(c.skin, c.team), c.source) << c.skin << " " << c.team;
}

TEST(UiCtlProgressArrows, BesideTheTextRunningOutward) {
    // Arrows 16 high are 10 wide; the bar's centre is 100.
    const FrameRect bar = {0, 0, 200, 16};
    FrameRect rects[32];
    const struct {
        int arrows;
        float textWidth;
        std::vector<float> lefts;
    } cases[] = {
        {3, 0, {115, 125, 135}},   // no text: a gap of 1.5 arrows from the centre
        {-3, 0, {75, 65, 55}},     // leftward, pointing left
        {2, 60, {140, 150}},       // beside a text 60 wide, one arrow clear of it
        {-1, 60, {50}},
        {18, 0, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180}},  // pushed in from the end
        {20, 0, {}},  // no room for the run: none
    };
    for (const auto& c : cases) {
        const unsigned count = UiCtlProgressArrowRects(bar, c.arrows, 16, c.textWidth, rects);
        std::vector<float> lefts;
        for (unsigned i = 0; i < count; ++i) {
            lefts.push_back(rects[i].x0);
            EXPECT_EQ(rects[i].x1 - rects[i].x0, 10) << c.arrows;
            EXPECT_EQ(rects[i].y0, 0) << c.arrows;
            EXPECT_EQ(rects[i].y1, 16) << c.arrows;
        }
        EXPECT_EQ(lefts, c.lefts) << c.arrows << " " << c.textWidth;
    }
}

using UiCtlProgressDeath = testing::Test;

TEST(UiCtlProgressDeath, MisuseIsAsserted) {
    FrameRect rects[1];
    EXPECT_EXIT(UiCtlProgressArrowRects({0, 0, 10, 10}, 0, 16, 0, rects), testing::ExitedWithCode(1), "0 != arrows");
    EXPECT_EXIT(UiCtlProgressArrowRects({0, 0, 10, 10}, 1, 0, 0, rects), testing::ExitedWithCode(1),
                "arrowHeight > 0.0f");
    EXPECT_EXIT(UiCtlProgressStatSource(10, UI_COLOR_IDS), testing::ExitedWithCode(1),
                "skin <= UI_CTL_PROGRESS_STAT_SKINS");
    EXPECT_EXIT(UiCtlProgressStatSource(0, 9), testing::ExitedWithCode(1), "colorId <= COLOR_IDS");
}

}  // namespace
