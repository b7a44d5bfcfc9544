// The near-cell search against a judge that walks every cell: random items,
// points in and out of the rectangle, radii and visibility sets over the
// whole grid or a window of it, the second set over a window of its own.
#include "engine/services/partnear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

struct NearItem {
    int id;
    IPartition::Entry entry;
};

// A window that starts west of the grid and north inside it and ends short
// of it both ways, rows padded to 64 bits.
const PartitionVisWindow WINDOW = {-3, 4, 40, 18, 64};
// Another for the second set alone: east and south of the first, rows of 32 bits.
const PartitionVisWindow WINDOW_1 = {5, -2, 30, 26, 32};

bool Bit(const std::vector<uint32_t>& set, const PartitionVisWindow* window, int i, int j) {
    if (set.empty())
        return true;
    unsigned cell = (unsigned)(i + 48 * j);
    if (window) {
        const int column = i - window->x0, row = j - window->y0;
        if (column < 0 || row < 0 || column >= (int)window->columns || row >= (int)window->rows)
            return false;
        cell = (unsigned)column + (unsigned)row * window->rowBits;
    }
    return (set[cell / 32] >> (cell % 32)) & 1;
}

TEST(PartitionFindNear, AsEveryCellJudged) {
    const float bounds[4] = {-3000, 1000, 3000 + 96 * 8 * 40, 1000 + 96 * 8 * 25};  // 48 x 25 cells of 8 tiles
    CPartition part;
    part.m_entryPosition = (int)offsetof(NearItem, entry);
    part.Create(bounds, 8);
    ASSERT_EQ(part.m_dims.x, 48u);
    ASSERT_EQ(part.m_dims.y, 25u);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(bounds[0], bounds[2]), y(bounds[1], bounds[3]), r(1, 900);
    std::vector<NearItem> items(400);
    for (NearItem& item : items) {
        const float centre[2] = {x(rng), y(rng)};
        part.InsertCircle(&item, centre, r(rng));
    }
    std::uniform_real_distribution<float> px(bounds[0] - 5000, bounds[2] + 5000),
        py(bounds[1] - 5000, bounds[3] + 5000);
    for (unsigned q = 0; q < 300; ++q) {
        const float point[2] = {px(rng), py(rng)};
        const unsigned radius = q % 7;
        // Set 1 on its own window, or on set 0's.
        const PartitionVisWindow* window = q % 2 ? &WINDOW : nullptr;
        const PartitionVisWindow* own1 = q % 4 == 3 ? &WINDOW_1 : nullptr;
        const PartitionVisWindow* windows[2] = {window, own1 ? own1 : window};
        std::vector<uint32_t> sets[2];
        for (unsigned s = 0; s < 2; ++s) {
            if ((q + s) % 3) {
                const PartitionVisWindow* w = windows[s];
                sets[s].resize(w ? w->rows * w->rowBits / 32 : (48 * 25 + 31) / 32);
                for (uint32_t& word : sets[s]) word = rng() | rng();
            }
        }
        PartitionFindNear(&part, point, radius, sets[0].empty() ? nullptr : sets[0].data(),
                          sets[1].empty() ? nullptr : sets[1].data(), window, own1);
        std::map<const CPartition::Cell*, unsigned> found;
        for (CPartition::Cell* c : part.Results())
            EXPECT_TRUE(found.emplace(c, c->user).second) << "a cell listed twice";
        // The judge: the cell whose rectangle holds the clamped point, and every cell within reach.
        const float cx = std::clamp(point[0], bounds[0], bounds[2] - 1);
        const float cy = std::clamp(point[1], bounds[1], bounds[3] - 1);
        int home[2] = {-1, -1};
        for (unsigned j = 0; j < 25; ++j) {
            for (unsigned i = 0; i < 48; ++i) {
                const CPartition::Cell& c = part.GetCell(i, j);
                if (cx >= c.rect[0] && cx < c.rect[2] && cy >= c.rect[1] && cy < c.rect[3]) {
                    home[0] = (int)i;
                    home[1] = (int)j;
                }
            }
        }
        ASSERT_GE(home[0], 0) << q;
        unsigned expected = 0;
        for (unsigned j = 0; j < 25; ++j) {
            for (unsigned i = 0; i < 48; ++i) {
                CPartition::Cell& c = part.GetCell(i, j);
                const unsigned flags = (Bit(sets[0], windows[0], (int)i, (int)j) ? 1 : 0) |
                                       (Bit(sets[1], windows[1], (int)i, (int)j) ? 2 : 0);
                const bool near =
                    std::abs((int)i - home[0]) <= (int)radius && std::abs((int)j - home[1]) <= (int)radius;
                if (!near || !flags || !c.tags.Head()) {
                    EXPECT_FALSE(found.count(&c)) << q << ": cell " << i << ", " << j;
                    continue;
                }
                ++expected;
                ASSERT_TRUE(found.count(&c)) << q << ": cell " << i << ", " << j;
                EXPECT_EQ(found[&c], flags) << q << ": cell " << i << ", " << j;
            }
        }
        EXPECT_EQ(found.size(), expected);
    }
    for (NearItem& item : items) part.Remove(&item);
}

}  // namespace
