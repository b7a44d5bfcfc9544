// The import of generated path chunks: the planes, their props, the sync flag
// and the refusals of chunks the import must not take.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/map/path/tests/pathtest.h"

namespace {

using pathtest::Generate;
using pathtest::Import;

// Offsets in the generated rooms chunk: the header, then section 7 with one point.
const size_t SEQUENCE_OFFSET = 8;
const size_t START_POINT_OFFSET = 12 + 5 + 2;

TEST(PathImport, PlanesAndProps) {
    const pathtest::Generated& g = Generate("rooms");
    ASSERT_FALSE(g.bloat.empty());
    Path* path = Import(g.bloat);
    ASSERT_TRUE(path);
    EXPECT_EQ(PathGetPlaneCount(path), 4u);
    EXPECT_TRUE(PathIsInSync(path));
    // Planes 1 and 2 are two surfaces of prop 7, plane 3 the one of prop 9.
    const struct {
        int prop, layer;
        unsigned plane;
    } cases[] = {{7, 0, 1}, {7, 1, 2}, {9, 0, 3}, {9, 1, 0}, {7, 2, 0}, {5, 0, 0}, {-1, -1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PathFindPlaneOfProp(path, c.prop, c.layer), c.plane) << c.prop << " " << c.layer;
    const struct {
        unsigned plane;
        int prop, layer;
    } props[] = {{0, -1, -1}, {1, 7, 0}, {2, 7, 1}, {3, 9, 0}, {4, -1, -1}, {1000, -1, -1}};
    for (const auto& c : props) {
        int prop = 5, layer = 5;
        PathGetProp(path, c.plane, &prop, &layer);
        EXPECT_EQ(prop, c.prop) << c.plane;
        EXPECT_EQ(layer, c.layer) << c.plane;
    }
    PathDestroy(path);
}

TEST(PathImport, MismatchFlagAndStartPoints) {
    std::vector<uint8_t> data = Generate("rooms").bloat;
    ASSERT_FALSE(data.empty());
    // Section 7 is skipped whatever it holds.
    memset(&data[START_POINT_OFFSET], 0xFF, 8);
    Path* path = Import(data);
    ASSERT_TRUE(path);
    EXPECT_TRUE(PathIsInSync(path));
    PathDestroy(path);
    // The flag byte is the one before the end section (6 bytes with its header).
    data[data.size() - 6] = 1;
    path = Import(data);
    ASSERT_TRUE(path);
    EXPECT_FALSE(PathIsInSync(path));
    PathDestroy(path);
}

TEST(PathImport, Refusals) {
    const std::vector<uint8_t>& good = Generate("rooms").bloat;
    ASSERT_FALSE(good.empty());
    auto changed = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> data = good;
        memcpy(&data[at], &value, 4);
        return data;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"magic", changed(0, 0xEEFE704D)},
        {"version", changed(4, 11)},
        {"fast-save sequence", changed(SEQUENCE_OFFSET, 0xFFFFFFFF)},
        {"no end section", std::vector<uint8_t>(good.begin(), good.end() - 5)},
    };
    for (const auto& c : cases) {
        Path* path = Import(c.data);
        EXPECT_FALSE(path) << c.name;
        if (path)
            PathDestroy(path);
    }
}

TEST(PathImport, DefaultPathHasNoPlanes) {
    const uint8_t guid[16] = {};
    const float starts[] = {10, 20, 30, 40};
    Path* path = PathCreateDefault(guid, 2, starts);
    EXPECT_EQ(PathGetPlaneCount(path), 0u);
    EXPECT_TRUE(PathIsInSync(path));
    EXPECT_FALSE(PathIsPointOnMap(path, {10, 20, 0}));
    EXPECT_EQ(PathFindPlaneOfProp(path, 7, 0), 0u);
    PathWaypoint route[4];
    unsigned count = 99;
    PathFind(path, {10, 20, 0}, {30, 40, 0}, 1000, 4, &count, route);
    EXPECT_EQ(count, 0u);
    PathDestroy(path);
}

}  // namespace
