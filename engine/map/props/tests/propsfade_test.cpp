// The fade of props that hide the view target, on a clock the test drives,
// and the bounding-cylinder ray test.
#include <gtest/gtest.h>

#include "engine/map/props/propsint.h"
#include "engine/map/props/tests/propstest.h"

namespace {

using propstest::SMALL_MAP;

struct Step {
    bool occluded;
    float opacity, timer;  // after the step
};

// Quarter seconds, exact in binary: 1.5 s of waiting while hidden, the fade
// to 20 % at 2 a second, half a second's wait once free and the return at 4.
const Step FADE[] = {
    {true, 1, 1.25f}, {true, 1, 1}, {true, 1, 0.75f}, {true, 1, 0.5f}, {true, 1, 0.25f}, {true, 1, 0},
    {true, 0.5f, 0},  {true, 0.2f, 0},  {true, 0.2f, 0},
    {false, 0.2f, 0.25f}, {false, 0.2f, 0.5f}, {false, 1, 1.5f}, {false, 1, 1.5f},
    // Hidden again, then free before the wait is out: back at once.
    {true, 1, 1.25f}, {false, 1, 1.5f},
};

TEST(PropsFade, OnADrivenClock) {
    float opacity = 1, timer = 1.5f;
    for (size_t i = 0; i < sizeof(FADE) / sizeof(FADE[0]); ++i) {
        const float before = opacity;
        const bool changed = PropsFadeStep(&opacity, &timer, FADE[i].occluded, 0.25f);
        EXPECT_EQ(opacity, FADE[i].opacity) << "step " << i;
        EXPECT_EQ(timer, FADE[i].timer) << "step " << i;
        EXPECT_EQ(changed, opacity != before) << "step " << i;
    }
}

// A prop with bounds known and no model: its fade runs on the visibility
// update's view and a clock of the test's.
struct FadeFixture : ::testing::Test {
    void SetUp() override {
        props = PropsCreate(SMALL_MAP, 1);
        PropsPlacement placement{};
        placement.position[0] = placement.position[1] = 1000;
        placement.scale = 1;
        placement.radius = 50;
        const wchar_t* name = L"tall.mdl";
        prop = PropsCreateProp(props, 0, name, placement);
        prop->modelData->flags = PROPS_MODEL_BOUNDS;
        prop->modelData->radius = 50;
        prop->modelData->height = 200;
    }
    void TearDown() override {
        PropsDestroy(props);
        PropsEnableFade(true);
    }
    Props* props;
    PropsProp* prop;
};

TEST_F(FadeFixture, WithFadingOffAFadedPropComesBack) {
    prop->opacity = 0.2f;
    prop->fadeTimer = 0;
    PropsEnableFade(false);
    const float camera[3] = {0, 0, -100}, target[3] = {2000, 2000, 0};
    PropsUpdateVisibility(props, camera, target, 1e9f, nullptr, nullptr);
    // Half a second of waiting, then 4 a second.
    const struct {
        float seconds, opacity, timer;
    } steps[] = {{0.25f, 0.2f, 0.25f}, {0.25f, 0.2f, 0.5f}, {0.125f, 0.7f, 0.5f}, {0.25f, 1, 1.5f}};
    for (const auto& step : steps) {
        PropsUpdateOpacity(props, step.seconds, prop);
        EXPECT_FLOAT_EQ(prop->opacity, step.opacity);
        EXPECT_EQ(prop->fadeTimer, step.timer);
    }
}

TEST_F(FadeFixture, ADegenerateViewSkipsTheFadeAndLogsOnce) {
    prop->opacity = 0.5f;
    prop->fadeTimer = 0.5f;
    const float camera[3] = {300, 300, -100};
    PropsUpdateVisibility(props, camera, camera, 1e9f, nullptr, nullptr);  // camera on its target
    LogQueue* log = LogQueueCreate(0);
    for (unsigned i = 0; i < 3; ++i)
        PropsUpdateOpacity(props, 0.25f, prop);
    const std::vector<std::string> lines = propstest::LogLines(log);
    LogQueueDestroy(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Props: uVec=(0,0,0) pos=(300,300,-100) dist=0", 0), 0u) << lines[0];
    EXPECT_EQ(prop->opacity, 0.5f);
    EXPECT_EQ(prop->fadeTimer, 0.5f);
}

TEST_F(FadeFixture, LowPropsNeverFade) {
    prop->modelData->height = 36;
    prop->opacity = 0.2f;
    prop->fadeTimer = 0;
    const float camera[3] = {300, 300, -100};
    PropsUpdateVisibility(props, camera, camera, 1e9f, nullptr, nullptr);
    PropsUpdateOpacity(props, 0.5f, prop);  // no view test: straight to the return
    EXPECT_EQ(prop->fadeTimer, 0.5f);
}

struct BoundsCase {
    const char* what;
    float origin[3], direction[3], distance;
    bool hit;
    float hitDistance;
};

// The cylinder: centre (1000, 1000), radius 50, from z -200 (its top) to 0.
const BoundsCase BOUNDS[] = {
    {"level through the middle", {800, 1000, -100}, {1, 0, 0}, 1000, true, 150},
    {"too short", {800, 1000, -100}, {1, 0, 0}, 100, false, 100},
    {"above it", {800, 1000, -300}, {1, 0, 0}, 1000, false, 1000},
    {"below its foot", {800, 1000, 20}, {1, 0, 0}, 1000, false, 1000},
    {"beside it", {800, 1100, -100}, {1, 0, 0}, 1000, false, 1000},
    {"no test under 0.1", {950, 1000, -100}, {1, 0, 0}, 0.05f, false, 0.05f},
};

TEST_F(FadeFixture, BoundingCylinder) {
    for (const BoundsCase& c : BOUNDS) {
        float distance = c.distance;
        EXPECT_EQ(PropsIntersectBounds(props, 0, c.origin, c.direction, &distance), c.hit) << c.what;
        EXPECT_NEAR(distance, c.hitDistance, 1e-3) << c.what;
    }
}

}  // namespace
