// The visible lists against a judge that knows only the cells: 3000 props at
// random, cameras at random with view limits and visibility sets at random;
// ids looked up against the generator's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "engine/map/props/propsint.h"
#include "engine/map/props/tests/propstest.h"
#include "engine/map/services/msvis.h"

namespace {

using propstest::Generate;
using propstest::Generated;
using propstest::LARGE_MAP;

const float CELL = 1536;
const int CELLS = 16;

bool Bit(const std::vector<uint32_t>& set, int cell) {
    return set.empty() || (set[cell / 32] >> (cell % 32)) & 1;
}

// The props of the cells within reach of the camera's cell that the set lets through.
std::set<unsigned> Judge(const Generated& g, const float camera[2], int reach,
                         const std::function<bool(int column, int row)>& visible) {
    const float x = std::clamp(camera[0], LARGE_MAP[0], LARGE_MAP[2] - 1);
    const float y = std::clamp(camera[1], LARGE_MAP[1], LARGE_MAP[3] - 1);
    // The south edge belongs to the last row.
    const int column = (int)std::floor(x / CELL), row = std::min(CELLS - 1, (int)std::floor((LARGE_MAP[3] - y) / CELL));
    std::set<unsigned> seen;
    for (unsigned i = 0; i < g.randomProps.size(); ++i) {
        const propstest::RandomProp& p = g.randomProps[i];
        if (p.flags & PROPS_FLAG_ALWAYS_VISIBLE) {
            seen.insert(i);
            continue;
        }
        for (int r = std::max(0, row - reach); r <= std::min(CELLS - 1, row + reach); ++r) {
            for (int c = std::max(0, column - reach); c <= std::min(CELLS - 1, column + reach); ++c) {
                // The cell takes the prop when their squares overlap with some area.
                const float cx0 = c * CELL, cy1 = LARGE_MAP[3] - r * CELL;
                const bool overlaps = std::min(cx0 + CELL, p.x + p.radius) > std::max(cx0, p.x - p.radius) &&
                                      std::min(cy1, p.y + p.radius) > std::max(cy1 - CELL, p.y - p.radius);
                if (overlaps && visible(c, r))
                    seen.insert(i);
            }
        }
    }
    return seen;
}

std::set<unsigned> Listed(const std::vector<PropsProp*>& list, bool* once) {
    std::set<unsigned> out;
    for (const PropsProp* prop : list)
        *once &= out.insert((unsigned)prop->index).second;
    return out;
}

TEST(PropsVisibility, AsTheCellsNearTheCameraHoldThem) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    Props* props = PropsImport((unsigned)g.random.size(), g.random.data(), LARGE_MAP, g.Names(), false);
    ASSERT_TRUE(props);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(-1000, 25576), limit(0, 30000);
    for (unsigned q = 0; q < 40; ++q) {
        const float camera[3] = {across(rng), across(rng), -500}, target[3] = {camera[0] + 300, camera[1], 0};
        const float distance = q % 4 ? limit(rng) : 1e9f;
        std::vector<uint32_t> sets[2];
        if (q % 3) {
            for (std::vector<uint32_t>& set : sets) {
                set.resize(CELLS * CELLS / 32);
                for (uint32_t& word : set)
                    word = rng() & rng();
            }
        }
        PropsUpdateVisibility(props, camera, target, distance, sets[0].empty() ? nullptr : sets[0].data(),
                              sets[1].empty() ? nullptr : sets[1].data());
        const int reach = (int)std::ceil(std::min(21504.0f, distance) / CELL);
        for (unsigned pass = 0; pass < 2; ++pass) {
            bool once = true;
            const std::vector<uint32_t>& set = sets[pass];
            EXPECT_EQ(Listed(props->visible[pass], &once),
                      Judge(g, camera, reach, [&](int c, int r) { return Bit(set, c + r * CELLS); }))
                << "query " << q << " pass " << pass;
            EXPECT_TRUE(once) << "query " << q << " pass " << pass;
        }
    }
    PropsDestroy(props);
}

// Without sets of its own the props read the levels the map publishes: one
// bit a cell of 16 tiles over each view's window: the direct view's begins
// three cells west of the map and two into it from the north, the reflected
// view's one cell west of the map at its northern edge.
std::vector<uint32_t> s_published[2];
const int WINDOW_X0[2] = {-3, -1}, WINDOW_Y0[2] = {2, 0};

bool Published(unsigned type, unsigned level, MsVisLevel* out) {
    EXPECT_EQ(level, 3u);
    *out = {s_published[type].data(), 50, 50, 2, WINDOW_X0[type], WINDOW_Y0[type]};
    return true;
}

TEST(PropsVisibility, ThePublishedLevelsOfTheMap) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    Props* props = PropsImport((unsigned)g.random.size(), g.random.data(), LARGE_MAP, g.Names(), false);
    ASSERT_TRUE(props);
    std::mt19937 rng(5);
    for (std::vector<uint32_t>& set : s_published) {
        set.resize(100);
        for (uint32_t& word : set)
            word = rng() | rng();
    }
    MsVisSetSource(Published);
    const float camera[3] = {9000, 15000, -500}, target[3] = {9300, 15000, 0};
    PropsUpdateVisibility(props, camera, target, 1e9f, nullptr, nullptr);
    MsVisSetSource(nullptr);
    for (unsigned pass = 0; pass < 2; ++pass) {
        bool once = true;
        const std::vector<uint32_t>& set = s_published[pass];
        EXPECT_EQ(Listed(props->visible[pass], &once), Judge(g, camera, 14, [&](int c, int r) {
                      const int x = c - WINDOW_X0[pass], y = r - WINDOW_Y0[pass];
                      return y >= 0 && ((set[(unsigned)y * 2 + (unsigned)x / 32] >> (x % 32)) & 1);
                  })) << pass;
        EXPECT_TRUE(once);
    }
    PropsDestroy(props);
}

TEST(PropsVisibility, IdsFindTheirFirstProp) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    Props* props = PropsImport((unsigned)g.random.size(), g.random.data(), LARGE_MAP, g.Names(), false);
    ASSERT_TRUE(props);
    std::map<int, unsigned> first;
    for (unsigned i = 0; i < g.randomProps.size(); ++i) {
        if (g.randomProps[i].id >= 0)
            first.emplace(g.randomProps[i].id, i);
    }
    ASSERT_GT(first.size(), 700u);
    for (const auto& [id, index] : first)
        EXPECT_EQ(PropsFindById(props, (uint32_t)id), (int)index) << id;
    unsigned missing = 0;
    for (uint32_t id = 0; id < 65536 && missing < 100; ++id) {
        if (!first.count((int)id)) {
            EXPECT_EQ(PropsFindById(props, id), -1);
            ++missing;
        }
    }
    PropsDestroy(props);
}

}  // namespace
