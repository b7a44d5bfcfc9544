// Population against the content generator's own: the export of every
// placement of the map and the instances of the windows around a camera are
// the ones its second implementation placed, slot for slot; a cell that
// leaves its window and comes back holds the same instances.
#include <cmath>

#include "engine/map/sight/sight.h"
#include "engine/map/zones/tests/zntest.h"
#include "engine/model/mdlpriv.h"

namespace {

using zntest::Expected;
using zntest::Generate;

class ZonePopulate : public zntest::CZonesFixture {
protected:
    // The generator's instances of each cell, in slot order.
    std::map<std::tuple<unsigned, int, int>, std::vector<const Expected*>> Cells() const {
        std::map<std::tuple<unsigned, int, int>, std::vector<const Expected*>> cells;
        for (const Expected& e : Generate().props)
            cells[{e.level, e.x, e.y}].push_back(&e);
        return cells;
    }

    void ExpectProp(const ZoneProp& p, const Expected& e) {
        EXPECT_EQ(p.level, e.level);
        EXPECT_EQ(p.position[0], e.position[0]);
        EXPECT_EQ(p.position[1], e.position[1]);
        EXPECT_EQ(p.position[2], e.position[2]);
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_NEAR(p.forward[i], e.forward[i], 1e-5f);
            EXPECT_NEAR(p.up[i], e.up[i], 1e-5f);
        }
        EXPECT_EQ(zntest::Leaf(p.layer->names[p.modelIndex]), e.model);
        if (e.level) {
            ASSERT_TRUE(p.model);
            EXPECT_EQ(ModelGetScale(p.model), e.scale);
        } else {
            EXPECT_EQ(p.texture, e.texture);
        }
    }

    // Every cell of every window holds what the generator placed there.
    unsigned ExpectWindows() {
        const auto cells = Cells();
        unsigned seen = 0;
        for (unsigned l = 0; l < ZONE_LEVEL_COUNT; ++l) {
            ZoneLevel& level = m_zones->levels[l];
            for (int y = level.window.y0; y < level.window.y1; ++y) {
                for (int x = level.window.x0; x < level.window.x1; ++x) {
                    const uint32_t word = *ZnCellSlot(&level, x, y);
                    const auto found = cells.find({l, x, y});
                    if (found == cells.end()) {
                        EXPECT_EQ(ZnSlotCount(word), 0u) << l << ": " << x << "," << y;
                        continue;
                    }
                    const std::vector<const Expected*>& want = found->second;
                    EXPECT_EQ(ZnSlotCount(word), want.size()) << l << ": " << x << "," << y;
                    if (ZnSlotCount(word) != want.size())
                        continue;
                    const ZoneProp* props = ZnCellProps(m_zones, word);
                    unsigned slots = 0;
                    for (unsigned i = 0; i < want.size(); ++i) {
                        ExpectProp(props[i], *want[i]);
                        slots |= 1u << want[i]->slot;
                    }
                    EXPECT_EQ(ZnSlotFlags(word), slots);
                    seen += (unsigned)want.size();
                }
            }
        }
        return seen;
    }

    void Update(float x, float y) {
        const float eye[3] = {x, y, -600}, target[3] = {x, y + 300, -100};
        ZnUpdate(m_zones, eye, target, nullptr);
    }
};

TEST_F(ZonePopulate, TheWindowsHoldTheGeneratorsInstances) {
    ASSERT_TRUE(Load());
    Update(200, 100);
    const unsigned first = ExpectWindows();
    EXPECT_GT(first, 1000u);
    // Away past every window, then back: the same instances again.
    Update(-5000, 5000);
    EXPECT_LT(ExpectWindows(), first);
    Update(200, 100);
    EXPECT_EQ(ExpectWindows(), first);
}

TEST_F(ZonePopulate, StepsMoveTheWindowsCellByCell) {
    ASSERT_TRUE(Load());
    // Walking a tile at a time releases and populates strips of the rings.
    for (int step = 0; step <= 40; ++step)
        Update(-1500.0f + 96 * (float)step, 100.0f + 40 * (float)step);
    ExpectWindows();
}

TEST_F(ZonePopulate, TheExportIsTheGeneratorsPlacements) {
    ASSERT_TRUE(Load());
    Update(0, 0);
    for (unsigned minLevel : {0u, 1u, 2u}) {
        for (bool skip : {false, true}) {
            std::map<zntest::PlaceKey, const Expected*> want;
            for (const Expected& e : Generate().props) {
                if (e.exported && e.level >= minLevel && !(skip && e.radius == 0))
                    want[zntest::Place(0, e.position)] = &e;
            }
            TArray<ZonePlacement> placements;
            ZnGetPlacements(m_zones, minLevel, skip, &placements);
            ASSERT_EQ(placements.Count(), want.size()) << minLevel << " " << skip;
            for (const ZonePlacement& p : placements) {
                const auto found = want.find(zntest::Place(0, p.position));
                ASSERT_NE(found, want.end()) << p.position[0] << "," << p.position[1];
                const Expected& e = *found->second;
                EXPECT_EQ(zntest::Leaf(p.modelName), e.model);
                EXPECT_EQ(p.position[2], e.position[2]);
                EXPECT_NEAR(p.up[2], e.up[2], 1e-5f);
                EXPECT_NEAR(p.forward[0], e.forward[0], 1e-5f);
                EXPECT_EQ(p.scale, e.scale);
                EXPECT_EQ(p.radius, e.radius);
                want.erase(found);  // never twice
            }
        }
    }
    // The windows are populated again after, and culled at the next update.
    EXPECT_TRUE(m_zones->propsInvalid);
    ExpectWindows();
}

TEST_F(ZonePopulate, TheSightBuildsShare) {
    ASSERT_TRUE(Load());
    TArray<SightPlacementInput> sight;
    ZnGatherSightPlacements(m_zones, &sight);
    size_t want = 0;
    for (const Expected& e : Generate().props)
        want += e.exported && e.level >= 1 && e.radius != 0;
    ASSERT_EQ(sight.Count(), want);
    for (const SightPlacementInput& s : sight) {
        EXPECT_EQ(s.sightId, SIGHT_NO_ID);
        EXPECT_EQ(s.forward[1], 1);
        EXPECT_TRUE(s.scale > 0);
    }
}

TEST_F(ZonePopulate, FlagsTheGeneratorExercised) {
    // What the chunk was made to show: instances at the zone's surface below
    // the ground, none of the deep or marked-tile models, placements never exported.
    bool atSurface = false, hidden = false;
    for (const Expected& e : Generate().props) {
        atSurface = atSurface || (e.model == "reed.col" && e.position[2] == -150);
        hidden = hidden || !e.exported;
        EXPECT_FALSE(e.level == 3 && e.model == "rock.col");
    }
    EXPECT_TRUE(atSurface);
    EXPECT_TRUE(hidden);
}

TEST(ZoneNoise, TheFirstRow) {
    EXPECT_NEAR(ZnNoise(3, 0, 0.5f), (0.504f + 0.029f) / 2, 1e-6f);
    EXPECT_FLOAT_EQ(ZnNoise(32, 0, 0.5f), 0.061f);
    EXPECT_NEAR(ZnNoise(-1, 0, 0.125f), 0.386f + (0.061f - 0.386f) * 0.875f, 1e-6f);
    EXPECT_FLOAT_EQ(ZnNoise(7, 0, 1), 0.255f);
}

}  // namespace
