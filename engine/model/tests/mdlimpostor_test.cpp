// Impostor target sets: the octant that serves a view direction, the picture
// sizes a model's bounds give, and the sharing of sets by facing.
#include <cmath>

#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlimpostortest.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

// The last two cases lie on borders between octants: (0, 1) goes to 2 and not to 1, (1, 1) to 2
// and not to 3, so octant 2 owns both of its edges.
TEST(ImpostorOctant, EachDirectionFallsInTheOctantOfItsAngle) {
    // The cameras stand at cos 15 degrees of a unit circle, tilted down.
    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
        const float* d = IMPOSTOR_CAMERA_DIRS[k];
        EXPECT_NEAR(d[0] * d[0] + d[1] * d[1], 0.9330127f, 1e-5f) << k;  // cos^2 15 degrees
    }
    struct Case {
        float x, y;
        unsigned octant;
    };
    const Case cases[] = {{0.1f, 1, 2},  {-0.1f, 1, 1},  {0.1f, -1, 5}, {-0.1f, -1, 6}, {1, 0.1f, 3},
                          {-1, 0.1f, 0}, {1, -0.1f, 4}, {-1, -0.1f, 7}, {0, 1, 2},    {1, 1, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ImpostorOctant(c.x, c.y), c.octant) << c.x << " " << c.y;
}

// Holds one model's geometry and skeleton records for the length of a test. The tests write into
// the skeleton's first bound, so the original is kept and put back.
class ImpostorSets : public CModelFixture {
protected:
    void SetUp() override {
        CModelFixture::SetUp();
        ModelLoadFile(Models().Path("impostor-300.mdl").c_str(), &m_geom, &m_skel, nullptr);
        ModelFileRecordAcquire(m_geom);
        ModelFileRecordAcquire(m_skel);
        m_saved = m_skel->m_bounds[0];
    }
    void TearDown() override {
        // The sets go first, while the records they were created from are still held; the base
        // class closes the device last.
        for (unsigned id : m_ids)
            ImpostorDestroy(id);
        // This must come before the release, after which the skeleton may no longer be there to
        // write to.
        m_skel->m_bounds[0] = m_saved;
        ModelFileRecordRelease(m_geom, false);
        ModelFileRecordRelease(m_skel, false);
        CModelFixture::TearDown();
    }
    unsigned Create(Coord3f forward) {
        m_ids.push_back(ImpostorCreate(m_geom, m_skel, {0, 0, 0}, forward, {0, 0, -1}, 0));
        return m_ids.back();
    }

    ModelGeometry* m_geom = nullptr;
    ModelSkeleton* m_skel = nullptr;
    Coord3f m_saved = {};
    std::vector<unsigned> m_ids;
};

TEST_F(ImpostorSets, PictureSizesFollowTheBounds) {
    struct Case {
        Coord3f bound;  // radius, top, bottom
        unsigned width, height;
    };
    // Height depends on the radius as well as the top: the first and last cases both have top 72,
    // but radius 36 gives a height of 32 and radius 46 gives 64.
    const Case cases[] = {{{36, 72, 0}, 32, 32}, {{100, 40, 0}, 64, 32}, {{20, 120, 0}, 32, 64},
                          {{46, 72, 0}, 64, 64}};
    for (const Case& c : cases) {
        m_skel->m_bounds[0] = c.bound;
        const unsigned id = Create({0, 1, 0});
        const ImpostorTargetInfo info = ImpostorGetTarget(id, 0);
        EXPECT_EQ(info.width, c.width) << c.bound.x;
        EXPECT_EQ(info.height, c.height) << c.bound.x;
        EXPECT_FALSE(info.rendered);
        ImpostorDestroy(id);
        // The set is already destroyed, so its id must leave the list or TearDown would destroy it
        // again.
        m_ids.pop_back();
    }
}

TEST_F(ImpostorSets, InstancesFacingTheSameOctantShareASet) {
    const float a = 0.1745329f;  // 10 degrees
    const unsigned first = Create({0, 1, 0}), second = Create({std::sin(a), std::cos(a), 0});
    EXPECT_EQ(ImpostorGetTarget(first, 0).targetId, ImpostorGetTarget(second, 0).targetId);
    const unsigned shared = ImpostorGetTarget(first, 0).targetId;
    // A quarter turn crosses two octants of 45 degrees, well clear of any border. The first
    // instance must keep its set when the second leaves it.
    ImpostorMove(second, {5, 5, 0}, {1, 0, 0}, {0, 0, -1});  // turned into another octant
    EXPECT_NE(ImpostorGetTarget(second, 0).targetId, shared);
    EXPECT_EQ(ImpostorGetTarget(first, 0).targetId, shared);
    // The second instance still stands at (5, 5, 0) and the first at the origin, so sharing goes
    // by facing and not by place.
    ImpostorMove(second, {5, 5, 0}, {0, 1, 0}, {0, 0, -1});  // and back
    EXPECT_EQ(ImpostorGetTarget(second, 0).targetId, shared);
    EXPECT_EQ(ImpostorGetFade(second), -1);  // never used
}

}  // namespace
