// The avoidance pass over texts whose rectangles a test sets: stacking by
// centres, restarts after a move, touching edges, hidden texts; and the
// clamp of a text to the view's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "qm/ui/game/agenttext/atint.h"

namespace {

// A text whose placement is the rectangle it was given, every frame anew.
class CTestText : public CAtAvoid {
public:
    CTestText(AtRect rect, bool hidden = false) : CAtAvoid(0), m_given(rect), m_hiddenGiven(hidden) {}
    void Place() override {
        m_flags = m_hiddenGiven ? m_flags | AT_FLAG_HIDDEN : m_flags & ~AT_FLAG_HIDDEN;
        m_rect = m_given;
        m_position = {m_rect.x0, m_rect.y0};
    }
    AtRect m_given;
    bool m_hiddenGiven;
};

class Avoid : public ::testing::Test {
protected:
    void SetUp() override { AtAvoidInit(); }
    void TearDown() override {
        m_texts.clear();
        EXPECT_EQ(AtAvoidCount(), 0u);
    }
    CTestText* Add(AtRect rect, bool hidden = false) {
        m_texts.push_back(std::make_unique<CTestText>(rect, hidden));
        return m_texts.back().get();
    }
    std::vector<std::unique_ptr<CTestText>> m_texts;
};

struct Expected {
    float y0, y1;
};

TEST_F(Avoid, StacksTextsUpwardInTheOrderOfTheirCentres) {
    struct Case {
        const char* name;
        std::vector<AtRect> rects;  // in registry order
        std::vector<Expected> after;
    };
    const Case cases[] = {
        {"equal texts at one point: the later one ends on the other", {{0, 0, 40, 10}, {0, 0, 40, 10}},
         {{0, 10}, {10, 20}}},
        {"the lower centre stays whatever the order", {{0, 5, 40, 15}, {0, 0, 40, 10}}, {{10, 20}, {0, 10}}},
        {"touching edges sideways are left alone", {{0, 0, 40, 10}, {40, 0, 80, 10}}, {{0, 10}, {0, 10}}},
        {"touching edges vertically are left alone", {{0, 0, 40, 10}, {0, 10, 40, 20}}, {{0, 10}, {10, 20}}},
        // The third overlaps only the second once the second has moved; it
        // ends above the second and is checked against the first again.
        {"a move that meets the next text moves it in turn",
         {{0, 0, 40, 10}, {20, 2, 60, 12}, {50, 12, 90, 22}},
         {{0, 10}, {10, 20}, {20, 30}}},
        // Moved over the second, the third lands in the first's wide band
        // and must rise again past it.
        {"a text moved into a lower one rises past it too",
         {{0, 0, 200, 30}, {150, 31, 190, 41}, {160, 35, 180, 45}},
         {{0, 30}, {31, 41}, {41, 51}}},
    };
    for (const Case& c : cases) {
        m_texts.clear();
        for (const AtRect& r : c.rects)
            Add(r);
        AtAvoidUpdate();
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(m_texts[i]->m_rect.y0, c.after[i].y0) << c.name << ", text " << i;
            EXPECT_EQ(m_texts[i]->m_rect.y1, c.after[i].y1) << c.name << ", text " << i;
            EXPECT_EQ(m_texts[i]->m_position.y, c.after[i].y0) << c.name << ", text " << i;
            EXPECT_EQ(m_texts[i]->m_rect.x0, c.rects[i].x0) << c.name << ": never moved sideways";
        }
    }
}

TEST_F(Avoid, AHiddenTextTakesNoPartAndComesBackWhenShown) {
    CTestText* hidden = Add({0, 0, 40, 10}, true);
    CTestText* shown = Add({0, 0, 40, 10});
    AtAvoidUpdate();
    EXPECT_EQ(shown->m_rect.y0, 0);
    hidden->m_hiddenGiven = false;
    AtAvoidUpdate();
    EXPECT_EQ(hidden->m_rect.y0, 0);
    EXPECT_EQ(shown->m_rect.y0, 10);
    // Frame after frame from the given places: the same answer, no drift.
    AtAvoidUpdate();
    EXPECT_EQ(shown->m_rect.y0, 10);
}

TEST_F(Avoid, NoOverlapIsLeftAmongManyTextsAtOnePoint) {
    for (unsigned i = 0; i < 50; ++i)
        Add({(float)(i % 7) * 9, (float)(i % 5) * 3, (float)(i % 7) * 9 + 60, (float)(i % 5) * 3 + 12});
    AtAvoidUpdate();
    for (size_t i = 0; i < m_texts.size(); ++i)
        for (size_t j = i + 1; j < m_texts.size(); ++j)
            EXPECT_FALSE(AtRectsOverlap(m_texts[i]->m_rect, m_texts[j]->m_rect)) << i << " " << j;
}

// The pass step by step as it is laid down: sorted by centres (equal ones
// in their order), each text moved to the top of the nearest lower text it
// overlaps and compared again from there, until none overlaps. The moves add
// up in floats as they are made (the position with them), so where the
// places are not whole pixels the order of the moves shows in the last bits.
struct Placed {
    AtRect rect;
    float positionY;
};
std::vector<Placed> StepByStep(const std::vector<AtRect>& rects) {
    std::vector<Placed> placed;
    for (const AtRect& r : rects)
        placed.push_back({r, r.y0});
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    auto centre = [&](size_t i) { return rects[i].y0 + (rects[i].y1 - rects[i].y0) * 0.5f; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return centre(a) < centre(b); });
    for (size_t k = 1; k < order.size(); ++k) {
        Placed& s = placed[order[k]];
        for (size_t j = k; j-- > 0;) {
            const AtRect& a = placed[order[j]].rect;
            if (AtRectsOverlap(a, s.rect)) {
                const float by = a.y1 - s.rect.y0;
                s.rect.y1 += by;
                s.positionY += by;
                s.rect.y0 = a.y1;
                j = k;
            }
        }
    }
    return placed;
}

// Rectangles around points of a spread; a grain above 1 puts them between
// the pixels, and a step of a text's size makes neighbours touch.
struct Crowd {
    const char* name;
    unsigned count, spreadX, spreadY;
    float stepX, stepY, grain;
    unsigned minWidth, widths, minHeight, heights;
};
const Crowd CROWDS[] = {
    {"names of a crowd over the view", 200, 824, 368, 1, 1, 1, 60, 80, 16, 1},
    {"a dense crowd in a corner", 150, 200, 60, 1, 1, 1, 40, 120, 16, 1},
    {"names and tall bubbles", 120, 600, 300, 1, 1, 1, 30, 200, 16, 60},
    // Equal heights stacked between the pixels: the nearest text's top is
    // where a moved text's sums meet the others' to the last bit.
    {"names between the pixels", 200, 82400, 36800, 1, 1, 100, 60, 80, 19, 1},
    {"names and bubbles between the pixels", 150, 60000, 30000, 1, 1, 97.3f, 30, 200, 19, 40},
    {"texts on a grid, touching sideways and stacked", 150, 12, 10, 40, 16, 1, 40, 1, 16, 1},
    {"equal lower edges", 120, 800, 1, 1, 1, 1, 30, 100, 19, 1},
    {"one deep stack", 60, 4, 4, 1, 1, 1, 50, 10, 19, 1},
    {"texts wider than the view among narrow ones", 80, 700, 200, 1, 1, 1, 10, 1200, 16, 8},
    {"texts without area among the others", 120, 300, 100, 1, 1, 1, 0, 40, 0, 20},
};

std::vector<AtRect> CrowdRects(const Crowd& c, uint32_t seed) {
    auto next = [&seed](unsigned range) {
        seed = seed * 1664525u + 1013904223u;
        return (float)((seed >> 8) % range);
    };
    std::vector<AtRect> rects;
    for (unsigned i = 0; i < c.count; ++i) {
        const float x = 100 + next(c.spreadX) * c.stepX / c.grain, y = 200 + next(c.spreadY) * c.stepY / c.grain;
        const float w = (float)c.minWidth + next(c.widths), h = (float)c.minHeight + next(c.heights);
        rects.push_back({x - w / 2, y - h / 2, x + w / 2, y + h / 2});
    }
    return rects;
}

void ExpectStepByStep(const std::vector<std::unique_ptr<CTestText>>& texts, const char* name, unsigned frame) {
    std::vector<AtRect> given;
    for (const auto& t : texts)
        given.push_back(t->m_given);
    const std::vector<Placed> expected = StepByStep(given);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i]->m_rect.y0, expected[i].rect.y0) << name << ", frame " << frame << ", text " << i;
        EXPECT_EQ(texts[i]->m_rect.y1, expected[i].rect.y1) << name << ", frame " << frame << ", text " << i;
        EXPECT_EQ(texts[i]->m_position.y, expected[i].positionY) << name << ", frame " << frame << ", text " << i;
    }
}

TEST_F(Avoid, EndsWhereTheStepByStepPassEnds) {
    for (const Crowd& c : CROWDS) {
        m_texts.clear();
        for (const AtRect& r : CrowdRects(c, c.count))
            Add(r);
        AtAvoidUpdate();
        ExpectStepByStep(m_texts, c.name, 0);
    }
}

// The pass starts from the last frame's order: texts that move a little,
// that change places, that go and that come must end as the step-by-step
// pass of their new places.
TEST_F(Avoid, FrameAfterFrameEndsWhereTheStepByStepPassEnds) {
    const Crowd& c = CROWDS[3];
    for (const AtRect& r : CrowdRects(c, 1))
        Add(r);
    AtAvoidUpdate();
    ExpectStepByStep(m_texts, "first frame", 0);
    uint32_t seed = 7;
    auto next = [&seed](unsigned range) {
        seed = seed * 1664525u + 1013904223u;
        return (float)((seed >> 8) % range);
    };
    const std::vector<AtRect> other = CrowdRects(c, 2);
    for (unsigned frame = 1; frame <= 4; ++frame) {
        for (size_t i = 0; i < m_texts.size(); ++i) {
            AtRect& r = m_texts[i]->m_given;
            if (frame == 1 || frame == 4) {  // a step of the camera: a few pixels
                const float dy = (next(600) - 300) / 100;
                r.y0 += dy;
                r.y1 += dy;
            } else if (frame == 2) {  // upside down: every order changes
                const float y0 = 1000 - r.y1;
                r.y1 = 1000 - r.y0;
                r.y0 = y0;
            } else {  // elsewhere altogether
                r = other[i];
            }
        }
        if (frame == 3) {
            m_texts.erase(m_texts.begin() + 10, m_texts.begin() + 60);
            for (unsigned i = 0; i < 30; ++i)
                Add(other[i]);
        }
        AtAvoidUpdate();
        ExpectStepByStep(m_texts, "moved", frame);
    }
}

TEST(AtPlace, TheRectangleStaysInsideTheViewHorizontally) {
    struct Case {
        float anchorX, width, x0, x1;
    };
    const Case cases[] = {
        {400, 100, 350, 450},   // inside: centred on the anchor
        {790, 100, 699, 799},   // past the right edge: x1 = width - 1
        {10, 100, 1, 101},      // past the left edge: x0 = 1
        {400, 1000, -201, 799}, // wider than the view: the right edge wins
    };
    AtSetView({0, 0, 0}, 800);
    for (const Case& c : cases) {
        CAtBase text(0);
        text.m_anchor = {c.anchorX, 300};
        text.m_offset = {0, 5};
        text.PlaceSized(c.width, 20);
        EXPECT_EQ(text.m_rect.x0, c.x0) << c.anchorX << " " << c.width;
        EXPECT_EQ(text.m_rect.x1, c.x1) << c.anchorX << " " << c.width;
        EXPECT_EQ(text.m_rect.y0, 295);  // no vertical clamp; the offset counts
        EXPECT_EQ(text.m_rect.y1, 315);
        EXPECT_EQ(text.m_position.x, c.x0);
        EXPECT_EQ(text.m_position.y, 295);
    }
}

}  // namespace
