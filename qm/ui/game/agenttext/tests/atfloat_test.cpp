// The names' fade, the numbers' glyphs, the floaters' curves, timing and
// size on a driven clock, the plain texts' fade and the sideways push.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "qm/ui/game/agenttext/atfloat.h"

namespace {

TEST(AtName, FadesWithTheCameraDistance) {
    const struct {
        float distance, opacity;
    } cases[] = {{0, 1}, {1000, 1}, {2000, 0.83125f}, {3000, 0.55f}, {5000, 0.55f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AtNameOpacity(c.distance * c.distance), c.opacity) << c.distance;
}

TEST(AtNumber, GlyphsShowTheSignAndEveryDigit) {
    const struct {
        int32_t number;
        std::vector<uint8_t> glyphs;
    } cases[] = {
        {0, {0}},
        {-7, {10, 7}},
        {9, {11, 9}},
        {123456, {11, 1, 2, 3, 4, 5, 6}},  // whole, not its five lowest digits
        {100000, {11, 1, 0, 0, 0, 0, 0}},
        {-99999, {10, 9, 9, 9, 9, 9}},
        {INT_MIN, {10, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
        {INT_MAX, {11, 2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
    };
    for (const auto& c : cases) {
        uint8_t glyphs[AT_GLYPHS_MAX];
        const unsigned n = AtNumberGlyphs(c.number, glyphs);
        EXPECT_EQ(std::vector<uint8_t>(glyphs, glyphs + n), c.glyphs) << c.number;
    }
}

TEST(AtNumber, TheSheetByKindSignAndSource) {
    const struct {
        uint32_t kind;
        int32_t number;
        bool source;
        unsigned sheet;
    } cases[] = {
        {0, 5, false, 265565}, {0, 0, true, 265568}, {0, -7, true, 265568}, {0, -7, false, 265567},
        {2, 5, true, 265566},  {2, -5, false, 265566}, {1, -7, true, 265569}, {7, 3, false, 265569},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtNumberSheet(c.kind, c.number, c.source), c.sheet) << c.kind << " " << c.number << " " << c.source;
}

TEST(AtAnchor, NamesAndFloatersStandOverTheHeadOrAtTheChest) {
    // The world's third axis points down: over the head is a smaller z.
    const Coord3f feet = {10, 20, 100};
    const struct {
        uint32_t flags;
        float z;
    } cases[] = {{AT_FLAG_OVER_HEAD, 100 - 80 - 12}, {AT_FLAG_CHEST, 100 - 60 - 12}, {0, 102},
                 {AT_FLAG_OVER_HEAD | AT_FLAG_CHEST, 100 - 80 - 12}};
    for (const auto& c : cases) {
        const Coord3f p = AtAnchorPoint(feet, 80, c.flags);
        EXPECT_EQ(p.x, 10);
        EXPECT_EQ(p.y, 20);
        EXPECT_EQ(p.z, c.z) << c.flags;
    }
}

TEST(AtNumber, AGlyphsCellOnItsSheet) {
    const struct {
        unsigned glyph;
        float uv[4];
    } cases[] = {{0, {0, 0, 0.25f, 0.25f}}, {7, {0.75f, 0.25f, 1, 0.5f}}, {11, {0.75f, 0.5f, 1, 0.75f}}};
    for (const auto& c : cases) {
        float uv[4];
        AtGlyphCell(c.glyph, uv);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(uv[i], c.uv[i]) << c.glyph << " " << i;
    }
}

TEST(AtCurve, KeysLinearAndSmoothed) {
    const AtCurveKey line[] = {{0, 10}, {1, 20}};
    const AtCurveKey same[] = {{1, 5}, {1, 9}};
    const AtCurveKey four[] = {{0, 0}, {1, 1}, {2, 4}, {3, 9}};
    const struct {
        AtCurve curve;
        float t, value;
    } cases[] = {
        {{line, 0, false}, 0.5f, 0},     // no key
        {{line, 1, false}, 0.5f, 10},    // one key
        {{line, 2, false}, -1, 10},      // before the first key
        {{line, 2, false}, 0.25f, 12.5f},
        {{line, 2, false}, 2, 20},       // past the last key
        {{same, 2, false}, 1, 5},        // equal times
        {{four, 4, true}, 1, 1},         // smoothed through its keys
        {{four, 4, true}, 2, 4},
        // Catmull-Rom through 0, 1, 4, 9 at the middle of 1..4: 2.5.
        {{four, 4, true}, 1.5f, 2.25f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AtCurveEval(c.curve, c.t), c.value) << c.curve.count << " keys at " << c.t;
}

TEST(AtFloater, NumbersRiseAndEndByTheirSplinesOnADrivenClock) {
    for (unsigned spline = 0; spline < AT_SPLINES; ++spline)
        EXPECT_FLOAT_EQ(AtSplineDuration(spline), 1.25f) << spline;
    const float s = 1.5f;
    struct Step {
        unsigned spline;
        float elapsed;
        bool alive;
        float rise, opacity;
    };
    const Step steps[] = {
        {0, 0, true, 1.5f * 42.102146f, 0.001f},
        {0, 0.625f, true, 1.5f * (42.102146f + 150) / 2, -1},
        {0, 0.6f, true, -1, 1},                 // between the keys of full opacity
        {0, 1.3f, false, 0, 0},                 // past the spline's time
        {1, 0, true, 1.5f * 42.102146f, 1},     // a hit starts at full opacity
        {1, 1, true, -1, 1},
        {1, 1.26f, false, 0, 0},                // past the spline's time
        {2, 0.5f, true, 1.5f * 22.102146f, 1},  // model texts keep their height
    };
    for (const Step& st : steps) {
        const AtFloaterLook look = AtFloaterLookAt(st.spline, s, st.elapsed);
        EXPECT_EQ(look.alive, st.alive) << st.spline << " at " << st.elapsed;
        if (st.rise >= 0 && st.alive) {
            EXPECT_FLOAT_EQ(look.rise, st.rise) << st.spline << " at " << st.elapsed;
        }
        if (st.opacity >= 0 && st.alive) {
            EXPECT_NEAR(look.opacity, st.opacity, 1e-4) << st.spline << " at " << st.elapsed;
        }
    }
    // Driven by 60 frames a second, a hit's number is drawn for 1.25 s, the
    // frame at 1.25 included: 75 frames.
    unsigned frames = 0;
    for (float t = 1.0f / 60; AtFloaterLookAt(1, s, t).alive; t += 1.0f / 60)
        ++frames;
    EXPECT_EQ(frames, 75u);
    EXPECT_FLOAT_EQ(AtFloaterLookAt(1, s, 0.07879f).scale, 1.230104f * s);
}

TEST(AtFloater, SizeScaleByPreferenceAndDistance) {
    const struct {
        unsigned pref;
        float font, distanceSquared, scale;
    } cases[] = {
        {100, 1, 0, 1.65f},
        {100, 1, 3000000, 1.2f},
        {0, 1, 1e12f, 0.5f},
        {100, 1, -1, 1.5f},   // no valid agent: no distance term
        {100, 2, -1, 0.75f},  // a larger font makes floaters smaller
        {100, 0.5f, -1, 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AtModelFloatScale(c.pref, c.font, c.distanceSquared), c.scale)
            << c.pref << " " << c.font << " " << c.distanceSquared;
}

TEST(AtFloater, PlainTextsFadeInAndOut) {
    const struct {
        unsigned row;
        float travelled;
        unsigned alpha;
    } cases[] = {
        {0, 0, 0}, {0, 1.25f, 128}, {0, 2.5f, 255}, {0, 25, 255}, {0, 37.5f, 128}, {0, 50, 0},
        {1, 6.25f, 128}, {1, 12.5f, 255}, {1, 37.5f, 255}, {1, 43.75f, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtFloatAlpha(c.row, c.travelled), c.alpha) << c.row << " " << c.travelled;
}

class CTestFloater : public CAtFloat {
public:
    CTestFloater(AtRect rect, float life) : CAtFloat(0), m_life(life) {
        m_rect = rect;
        m_position = {rect.x0, rect.y0};
    }
    bool Update(float seconds) override { return (m_life -= seconds) > 0; }
    float m_life;
};

TEST(AtFloater, PushedSidewaysOnceAndEndedOnTheClock) {
    AtFloatInit();
    auto* a = new CTestFloater({0, 0, 30, 20}, 1);
    AtFloatPush(a, 10);  // alone: neither moved nor given the gap
    a->Start();
    EXPECT_EQ(a->m_offset.x, 0);
    EXPECT_EQ(a->m_rect.x0, 0);

    auto* b = new CTestFloater({10, 5, 40, 25}, 2);
    AtFloatPush(b, 10);
    b->Start();
    auto* c = new CTestFloater({10, 5, 40, 25}, 3);
    AtFloatPush(c, 10);
    c->Start();
    // Pushed in opposite directions, each clear of the others, with the gap.
    const bool bLeft = b->m_offset.x < 0;
    EXPECT_NE(bLeft, c->m_offset.x < 0);
    for (const CTestFloater* f : {b, c}) {
        EXPECT_EQ(f->m_position.x, f->m_rect.x0);
        for (const CTestFloater* g : {a, b, c})
            EXPECT_TRUE(f == g || !AtRectsOverlap(f->m_rect, g->m_rect));
    }
    const CTestFloater* left = bLeft ? b : c;
    EXPECT_EQ(left->m_rect.x1, 0);                      // its right edge on a's left
    EXPECT_EQ(left->m_offset.x, left->m_rect.x0 - 10 - 10);  // and 10 more apart

    EXPECT_EQ(AtFloaterCount(), 3u);
    AtFloatersUpdate(1.5f);
    EXPECT_EQ(AtFloaterCount(), 2u);
    AtFloatersUpdate(1);
    EXPECT_EQ(AtFloaterCount(), 1u);
    AtFloatShutdown();
    EXPECT_EQ(AtFloaterCount(), 0u);
}

}  // namespace
