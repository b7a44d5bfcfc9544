// The import of the generator's bloated props chunk: props, names, ids,
// textures and the kept collision data; the tables of colours and variants;
// the detail level's view distance.
#include <gtest/gtest.h>

#include "engine/map/props/propsint.h"
#include "engine/map/props/tests/propstest.h"

namespace {

using propstest::Generate;
using propstest::Generated;
using propstest::SMALL_MAP;

Props* Import(const Generated& g, bool keepCollision) {
    return PropsImport((unsigned)g.bloat.size(), g.bloat.data(), SMALL_MAP, g.Names(), keepCollision);
}

TEST(PropsImport, PropsNamesAndIds) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    Props* props = Import(g, false);
    ASSERT_TRUE(props);
    ASSERT_EQ(PropsGetCount(props), 8u);
    EXPECT_STREQ(PropsGetName(props, 0), g.nameList[0]);
    EXPECT_STREQ(PropsGetName(props, 3), g.nameList[0]);  // its model's record, named by its first prop
    EXPECT_FALSE(PropsGetModel(props, 0));  // not built before it is seen
    struct {
        uint32_t id;
        int prop;
    } ids[] = {{5, 2}, {7, 7}, {9, 0}, {6, -1}, {0, -1}};
    for (const auto& c : ids)
        EXPECT_EQ(PropsFindById(props, c.id), c.prop) << c.id;
    // An id makes a prop immediate unless it has flag 0x4.
    const struct {
        unsigned prop;
        uint32_t flags;
    } flags[] = {{0, 0x10}, {1, 0}, {2, 0x10}, {3, 0x1}, {6, 0x2}, {7, 0x4}};
    for (const auto& c : flags)
        EXPECT_EQ(props->propArray[c.prop]->flags, c.flags) << c.prop;
    EXPECT_EQ(props->propArray[4]->textureName, g.nameStore[5]);
    EXPECT_TRUE(props->propArray[6]->textureName.empty());
    // Prop 6 keeps its outline; it is always visible, out of the partition.
    EXPECT_EQ(props->propArray[6]->outlineCount, 3u);
    ASSERT_EQ(props->alwaysVisible.size(), 1u);
    EXPECT_EQ(props->alwaysVisible[0], props->propArray[6]);
    // Without the keep flag the collision sections are read but not kept.
    TArray<PropsCollisionPoint> points;
    TArray<float> portals;
    PropsGetCollisionShapes(props, &points, &portals);
    unsigned pathable;
    PropsGetPathableList(props, &pathable);
    EXPECT_EQ(points.Count() + portals.Count() + pathable, 0u);
    // The model name shared in other letters is one record.
    EXPECT_EQ(props->propArray[0]->modelData, props->propArray[3]->modelData);
    PropsDestroy(props);
}

TEST(PropsImport, KeptCollisionData) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    Props* props = Import(g, true);
    ASSERT_TRUE(props);
    TArray<PropsCollisionPoint> points;
    TArray<float> portals;
    PropsGetCollisionShapes(props, &points, &portals);
    unsigned pathableCount;
    const uint16_t* pathable = PropsGetPathableList(props, &pathableCount);
    // The generator's records: two tower ground outlines (8), prop 6's own
    // outline (3), the two roofs (8) and two bridges' planes (12).
    EXPECT_EQ(points.Count(), 31u);
    // Plane 1 the first tower's roof, 2 the second's, 3 and 4 the first
    // bridge's, 5 and 6 the second's.
    ASSERT_EQ(pathableCount, 7u);
    const uint16_t expected[] = {0, 0, 1, 2, 2, 7, 7};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(pathable[i], expected[i]) << i;
    // One ground portal per tower: its point and the next.
    ASSERT_EQ(portals.Count(), 8u);
    EXPECT_EQ(portals[0], 1100.0f);
    EXPECT_EQ(portals[1], 1900.0f);
    EXPECT_EQ(portals[2], 1100.0f);
    EXPECT_EQ(portals[3], 2100.0f);
    PropsDestroy(props);
}

TEST(PropsImport, AMapWithoutPropsFindsNothing) {
    Props* props = PropsCreateDefault(SMALL_MAP);
    EXPECT_EQ(PropsGetCount(props), 0u);
    EXPECT_EQ(PropsFindById(props, 1), -1);
    const float camera[3] = {100, 100, -500}, target[3] = {200, 200, 0};
    PropsUpdateVisibility(props, camera, target, 1e9f, nullptr, nullptr);
    EXPECT_TRUE(props->visible[0].empty());
    EXPECT_TRUE(props->visible[1].empty());
    float origin[3] = {0, 0, -10}, direction[3] = {1, 0, 0}, distance = 1000;
    int prop;
    unsigned layer;
    EXPECT_FALSE(PropsIntersectRay(props, origin, direction, &distance, &prop, &layer));
    EXPECT_EQ(prop, 0);
    EXPECT_EQ(layer, 0u);
    PropsDestroy(props);
}

TEST(PropsImport, ColoursAndVariantsAreSharedByValue) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    Props* props = Import(g, false);
    ASSERT_TRUE(props);
    const PropsColor red{0.1f, 1, 0.5f, 1, 1}, blue{0.1f, 1, 0.7f, 1, 1};
    PropsSetColor(props, 0, red);
    PropsSetColor(props, 1, blue);
    PropsSetColor(props, 2, red);
    EXPECT_EQ(props->propArray[0]->color, 1u);
    EXPECT_EQ(props->propArray[1]->color, 2u);
    EXPECT_EQ(props->propArray[2]->color, 1u);
    EXPECT_EQ(props->colors.size(), 3u);
    auto callback = [](HGrTexture, uint32_t, bool) {};
    PropsSetVariant(props, 0, 0x77, callback);
    PropsSetVariant(props, 1, 0x77, callback);
    PropsSetVariant(props, 2, 0, callback);
    EXPECT_EQ(props->propArray[0]->variant, 1u);
    EXPECT_EQ(props->propArray[1]->variant, 1u);
    EXPECT_EQ(props->propArray[2]->variant, 0u);
    PropsPlaySequence(props, 3, 11, 12);
    EXPECT_EQ(props->propArray[3]->sequence[0], 11);
    EXPECT_EQ(props->propArray[3]->sequence[1], 12);
    PropsDestroy(props);
}

TEST(PropsImport, TheDetailLevelSetsTheViewDistanceOfLaterSets) {
    const struct {
        unsigned level;
        float range;
    } cases[] = {{0, 21504}, {1, 21504}, {2, 36864}, {5, 36864}};
    for (const auto& c : cases) {
        PropsSetDetail(c.level);
        Props* props = PropsCreateDefault(SMALL_MAP);
        EXPECT_EQ(props->viewRange, c.range) << c.level;
        PropsDestroy(props);
    }
    PropsSetDetail(1);
}

TEST(PropsImport, SightPlacementsCarryIdsAndSignedFlags) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    Props* props = Import(g, false);
    ASSERT_TRUE(props);
    props->propArray[5]->flags |= PROPS_FLAG_NO_SIGHT;
    TArray<PropsSightPlacement> placements;
    PropsGetSightPlacements(props, &placements);
    ASSERT_EQ(placements.Count(), 8u);
    EXPECT_EQ(placements[2].id, 5u);
    EXPECT_EQ(placements[1].id, PROPS_NO_ID);
    EXPECT_LT(placements[5].flags, 0);
    EXPECT_EQ(placements[7].propIndex, 7u);
    EXPECT_EQ(placements[1].position[0], 3000.0f);
    PropsDestroy(props);
}

}  // namespace
