// The names' avoidance pass over 200 names on screen against a plain sort of
// the same rectangles by their centres (what any pass must at least do), in
// microseconds a frame, with their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "qm/ui/game/agenttext/atint.h"

namespace {

const unsigned NAMES = 200;
const unsigned FRAMES = 2000;

class CBenchName : public CAtAvoid {
public:
    explicit CBenchName(AtRect rect) : CAtAvoid(0), m_given(rect) {}
    void Place() override {
        m_rect = m_given;
        m_position = {m_rect.x0, m_rect.y0};
    }
    AtRect m_given;
};

template <class F>
double MicrosecondsPerFrame(F frame) {
    double best = 1e30;
    for (unsigned turn = 0; turn < 5; ++turn) {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned i = 0; i < FRAMES; ++i)
            frame();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / FRAMES);
    }
    return best;
}

}  // namespace

int main() {
    // Names of a crowd on a 1024 x 768 view: 60 to 140 pixels wide, one line
    // high, their agents scattered over the view's middle.
    std::vector<std::unique_ptr<CBenchName>> names;
    std::vector<AtRect> rects;
    uint32_t seed = 106;
    auto next = [&seed](unsigned range) {
        seed = seed * 1664525u + 1013904223u;
        return (float)((seed >> 8) % range);
    };
    for (unsigned i = 0; i < NAMES; ++i) {
        const float x = 100 + next(824), y = 200 + next(368), w = 60 + next(80);
        rects.push_back({x - w / 2, y - 8, x + w / 2, y + 8});
        names.push_back(std::make_unique<CBenchName>(rects.back()));
    }
    AtSetView({0, 0, 0}, 1024);
    const double pass = MicrosecondsPerFrame([] { AtAvoidUpdate(); });
    std::vector<AtRect> sorted;
    const double sort = MicrosecondsPerFrame([&] {
        sorted = rects;
        std::stable_sort(sorted.begin(), sorted.end(), [](const AtRect& a, const AtRect& b) {
            return a.y0 + (a.y1 - a.y0) * 0.5f < b.y0 + (b.y1 - b.y0) * 0.5f;
        });
    });
    std::printf("%u names, microseconds a frame\n", NAMES);
    std::printf("%-24s %12.2f\n", "avoidance pass", pass);
    std::printf("%-24s %12.2f\n", "plain sort", sort);
    std::printf("%-24s %12.2f\n", "ratio", pass / sort);
    names.clear();
    return 0;
}
