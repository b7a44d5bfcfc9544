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
// overlaps and compared again from there, until none overlaps.
std::vector<AtRect> StepByStep(std::vector<AtRect> rects) {
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    auto centre = [&](size_t i) { return rects[i].y0 + (rects[i].y1 - rects[i].y0) * 0.5f; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return centre(a) < centre(b); });
    for (size_t k = 1; k < order.size(); ++k) {
        AtRect& s = rects[order[k]];
        for (size_t j = k; j-- > 0;) {
            const AtRect& a = rects[order[j]];
            if (AtRectsOverlap(a, s)) {
                s.y1 += a.y1 - s.y0;
                s.y0 = a.y1;
                j = k;
            }
        }
    }
    return rects;
}

TEST_F(Avoid, EndsWhereTheStepByStepPassEnds) {
    struct Crowd {
        const char* name;
        unsigned count, width, height, spreadX, spreadY, minWidth, widths, heights;
    };
    const Crowd crowds[] = {
        {"names of a crowd over the view", 200, 1024, 768, 824, 368, 60, 80, 1},
        {"a dense crowd in a corner", 150, 1024, 768, 200, 60, 40, 120, 1},
        {"names and tall bubbles", 120, 1024, 768, 600, 300, 30, 200, 60},
    };
    for (const Crowd& c : crowds) {
        uint32_t seed = c.count;
        auto next = [&seed](unsigned range) {
            seed = seed * 1664525u + 1013904223u;
            return (float)((seed >> 8) % range);
        };
        m_texts.clear();
        std::vector<AtRect> rects;
        for (unsigned i = 0; i < c.count; ++i) {
            const float x = 100 + next(c.spreadX), y = 200 + next(c.spreadY), w = (float)c.minWidth + next(c.widths);
            const float h = 16 + next(c.heights);
            rects.push_back({x - w / 2, y - h / 2, x + w / 2, y + h / 2});
            Add(rects.back());
        }
        const std::vector<AtRect> expected = StepByStep(rects);
        AtAvoidUpdate();
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(m_texts[i]->m_rect.y0, expected[i].y0) << c.name << ", text " << i;
            EXPECT_FLOAT_EQ(m_texts[i]->m_rect.y1, expected[i].y1) << c.name << ", text " << i;
        }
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
