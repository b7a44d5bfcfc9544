// Sequence fallbacks and letter variants against the table's values, the
// sequences of a generated model by id, and the small geometric services.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "qm/agentview/avseq.h"
#include "qm/agentview/avseqtest.h"
#include "qm/agentview/avutil.h"
#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;

TEST(SeqFallback, TheTablesStandIns) {
    struct Case {
        uint32_t id;
        unsigned attempt;
        uint32_t expected;
    } cases[] = {
        {0x337c96c1, 0, 0x337c96c1}, {0x337c96c1, 1, 0x3712868a}, {0x337c96c1, 2, SEQ_NONE},
        {0x34d2901f, 2, 0x3712868a}, {0x365be353, 2, 0x337428c9},  // the last record
        {0x33e47bf0, 1, SEQ_NONE},                                  // a record without stand-ins
        {0x12345678, 0, 0x12345678}, {0x12345678, 1, SEQ_NONE},    {0x12345678, 2, SEQ_NONE},
        {SEQ_NONE, 1, SEQ_NONE},     {0, 1, SEQ_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeqGetFallback(c.id, c.attempt), c.expected) << std::hex << c.id << " " << c.attempt;
    EXPECT_EXIT(SeqGetFallback(0x337c96c1, 3), testing::ExitedWithCode(1), "attempt <= SEQ_FALLBACKS");
}

TEST(SeqFallback, LetterVariants) {
    const unsigned indices[] = {1, 7, 20, 17, 19, 18, 14, 3};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(SeqLetterIndex(SEQ_VARIANT_LETTERS[i]), indices[i]) << SEQ_VARIANT_LETTERS[i];
    EXPECT_EQ(SeqLetterIndex('a'), 0u);
    EXPECT_EQ(SeqLetterIndex('k'), 9u);
    EXPECT_EQ(SeqLetterIndex('y'), 22u);
    EXPECT_EQ(SeqVariantId(0x337c96c1, 'b'), 0x80318b58u);  // 0xE0000000 + id x 23 + 1, modulo 2^32
    EXPECT_EQ(SeqVariantId(0x365be353, 'd'), 0xc2416c78u);

    // The model system was given the eight variants of each of the 37 records
    // whose variants have a stand-in, in the table's order.
    const uint32_t (*pairs)[2] = nullptr;
    ASSERT_EQ(SeqGetVariantPairs(&pairs), 37u * 8);
    for (unsigned i = 0; i < 37 * 8; ++i)
        EXPECT_EQ(pairs[i][1], IDLE_VARIANTS) << i;
    EXPECT_EQ(pairs[0][0], SeqVariantId(0x337c96c1, 'b'));
    EXPECT_EQ(pairs[7][0], SeqVariantId(0x337c96c1, 'd'));
    EXPECT_EQ(pairs[8][0], SeqVariantId(0x34d2901f, 'b'));
    EXPECT_EQ(pairs[37 * 8 - 1][0], SeqVariantId(0x365be353, 'd'));
}

class SeqModel : public AvTest {};

// The generated body has two sequences of one id (1 s and 0.5 s, an event 7
// at 0.4 s and 1.2 s), the speech sequence and one of the idle variants' id.
TEST_F(SeqModel, SequencesByIdDurationsAndEvents) {
    HModel model = Model();
    ASSERT_TRUE(ModelIsLoaded(model));
    EXPECT_EQ(SeqFindIndex(model, 0x99, 0), -1);
    EXPECT_EQ(SeqFindIndex(model, IDLE_VARIANTS, 0), 3);
    EXPECT_EQ(SeqFindIndex(model, IDLE_VARIANTS, 5), 3);
    EXPECT_EQ(SeqFindIndex(model, TWIN, 1), 0);
    EXPECT_EQ(SeqFindIndex(model, TWIN, 2), 1);
    EXPECT_EQ(SeqFindIndex(model, TWIN, 5), 0);  // (5 - 1) mod 2
    for (unsigned i = 0; i < 20; ++i) {
        const int any = SeqFindIndex(model, TWIN, 0);
        EXPECT_TRUE(any == 0 || any == 1) << any;
    }
    EXPECT_FLOAT_EQ(SeqGetDuration(model, 0), 1.0f);
    EXPECT_FLOAT_EQ(SeqGetDuration(model, 1), 0.5f);
    EXPECT_FLOAT_EQ(SeqGetDuration(model, -1), 1.0f);
    EXPECT_FLOAT_EQ(SeqGetEventTime(model, 0, TWIN_EVENT), 0.4f);
    EXPECT_FLOAT_EQ(SeqGetEventTime(model, 1, TWIN_EVENT), 1.2f);
    const float never = std::numeric_limits<float>::infinity();
    EXPECT_EQ(SeqGetEventTime(model, 0, TWIN_EVENT + 1), never);
    EXPECT_EQ(SeqGetEventTime(model, 2, TWIN_EVENT), never);
    EXPECT_EQ(SeqGetEventTime(model, -1, TWIN_EVENT), never);
}

TEST_F(SeqModel, ActionPointsByKey) {
    HModel model = Model("agent.mdl", {100, 200, 0});
    Coord3f point = {5, 5, 5};
    EXPECT_FALSE(AvGetActionPoint(model, 0x77, &point));
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
    EXPECT_EQ(point.z, 0);
    EXPECT_TRUE(AvGetActionPoint(model, HEAD_KEY, &point));
    Coord3f hands[3] = {};
    EXPECT_TRUE(AvGetActionPoints(model, HAND_KEY, 2, hands));
    EXPECT_FALSE(AvGetActionPoints(model, HAND_KEY, 3, hands));
    EXPECT_FALSE(AvGetActionPoints(model, HEAD_KEY, 2, hands));
    // Animated, the points stand where the bone carries them: apart, and the head high.
    TArray<HGrModel> list;
    ModelAnimate(model, 0.01f, &list, 0);
    ASSERT_TRUE(AvGetActionPoints(model, HAND_KEY, 2, hands));
    EXPECT_NEAR(std::hypot(hands[0].x - hands[1].x, hands[0].y - hands[1].y), 50, 0.01);
    ASSERT_TRUE(AvGetActionPoint(model, HEAD_KEY, &point));
    EXPECT_NEAR(point.z, -70, 0.01);
    AvActionPointsFree();
}

// A model file may name a cube texture for the slot a view tints: the slot
// is passed over (the model system logs it once), and nothing is refreshed.
TEST_F(SeqModel, ATintedSlotThatHoldsACubeTextureIsPassedOver) {
    HModel model = Model("cube-slotted.mdl");
    const ConstColorTeam color = {0.5f, 1, 0.25f, 1, 1};
    EXPECT_FALSE(AvTintSlot(model, 0, &color, true));
    EXPECT_FALSE(AvTintSlot(model, 0, &color, false));
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"the texture of slot 0 cannot be modified"), 1u);
}

TEST(AvGeometry, AngleWrapTakesOneStep) {
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {pi + 0.5f, 0.5f - pi}, {-pi - 0.5f, pi - 0.5f}, {5 * pi, 3 * pi}, {pi, pi}};
    for (const Case& c : cases) {
        float a = c.in;
        AngleWrap(&a);
        EXPECT_NEAR(a, c.out, 1e-5) << c.in;
    }
}

// A cylinder of radius 10 about (0, 0) from z -50 (top) to 0 (bottom).
TEST(AvGeometry, IntersectCylinder) {
    const float centre[2] = {0, 0};
    struct Case {
        const char* what;
        Coord3f origin, direction;
        float distance;
        bool hit;
        float hitDistance;
    } cases[] = {
        {"through the side", {-100, 0, -20}, {1, 0, 0}, 1000, true, 90},
        {"the near crossing within the distance", {-100, 0, -20}, {1, 0, 0}, 95, true, 90},
        {"both crossings beyond", {-100, 0, -20}, {1, 0, 0}, 85, false, 85},
        // From inside the crossings lie behind and ahead: the nearer is behind.
        {"from inside", {0, 0, -20}, {1, 0, 0}, 50, true, -10},
        {"from inside, both crossings beyond", {0, 0, -20}, {1, 0, 0}, -20, false, -20},
        {"above the top", {-100, 0, -60}, {1, 0, 0}, 1000, false, 1000},
        {"below the bottom", {-100, 0, 5}, {1, 0, 0}, 1000, false, 1000},
        {"beside", {-100, 11, -20}, {1, 0, 0}, 1000, false, 1000},
        // Straight up or down inside the circle: through the ends.
        {"straight down", {5, 0, -100}, {0, 0, 1}, 1000, true, 50},
        {"straight up from below", {0, 5, 30}, {0, 0, -1}, 1000, true, 30},
        {"straight down, the top beyond", {5, 0, -100}, {0, 0, 1}, 40, false, 40},
        {"straight down beside", {11, 0, -100}, {0, 0, 1}, 1000, false, 1000},
    };
    for (const Case& c : cases) {
        float d = c.distance;
        EXPECT_EQ(IntersectCylinder(centre, 10, -50, 0, c.origin, c.direction, &d), c.hit) << c.what;
        EXPECT_NEAR(d, c.hitDistance, 1e-4) << c.what;
    }
}

}  // namespace
