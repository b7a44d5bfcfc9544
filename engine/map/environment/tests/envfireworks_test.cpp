// Fireworks: the night values and their restoring, spawning, the light, the
// bursts and their colours, all from seeded generators.
#include <gtest/gtest.h>

#include <set>

#include "base/rtl/random.h"
#include "engine/map/environment/envfireworksint.h"
#include "engine/map/environment/tests/envtest.h"

namespace {

using namespace envtest;

const float VIEW[3] = {0, 1, 0}, TARGET[3] = {0, 0, 0};

class EnvFireworksTest : public testing::Test {
protected:
    void SetUp() override {
        RandomSeed(1, 2);
        RandomSharedSeed(5);
        env = Construct([](EnvValues* v) {
            v->sky.layer[0] = EnvNameIntern(L"ramp.tga");
            v->sky.layer[1] = EnvNameIntern(L"second.tga");
            v->sky.sunTexture = EnvNameIntern(L"sun.tga");
            v->sky.sunSize = 0.5f;
        });
    }
    void TearDown() override { EnvDestroy(env); }
    void Start(unsigned mode = 0) {
        EnvFireworksStart(env, L"a.tga", L"b.tga", L"c.tga", L"d.tga", L"night.tga", nullptr, mode);
        fw = env->fireworks;
    }
    // No new events: every spawn timer far off.
    void Quiet() {
        for (float& t : fw->timers)
            t = 1e6f;
    }
    Environment* env;
    EnvFireworks* fw = nullptr;
};

TEST_F(EnvFireworksTest, NightValuesAndTheirRestoring) {
    const EnvValues day = env->global.values;
    EnvFireworksStop(env);  // none running: only the sky is rebuilt
    EXPECT_EQ(memcmp(&env->global.values, &day, sizeof(day)), 0);
    EXPECT_FALSE(env->sky.select.valid);
    Start();
    ASSERT_TRUE(fw);
    const EnvValues& night = env->global.values;
    EXPECT_EQ(night.light.ambientColor, 0x697476u);
    EXPECT_EQ(night.light.ambientIntensity, 0.2f);
    EXPECT_EQ(night.light.sunColor, 0x767FFFu);
    EXPECT_EQ(night.light.sunIntensity, 0.896094f);
    EXPECT_EQ(night.post.bloom, 0.6f);
    EXPECT_EQ(night.fog.color, 0u);
    EXPECT_EQ(night.sky.hazeHeight, 1.0f);
    EXPECT_EQ(night.sky.sunSize, 0.0f);
    EXPECT_EQ(night.sky.layer[0], day.sky.layer[0]);
    EXPECT_FALSE(night.sky.layer[1]);
    // A second start changes nothing.
    EnvFireworksStart(env, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(env->fireworks, fw);
    EXPECT_EQ(fw->mode, 0u);
    EnvFireworksStop(env);
    EXPECT_FALSE(env->fireworks);
    EXPECT_EQ(memcmp(&env->global.values, &day, sizeof(day)), 0);
    // The names are held again by the global record alone: they still resolve.
    EXPECT_EQ(EnvNameIntern(L"SECOND.TGA"), day.sky.layer[1]);
    EnvNameRelease(day.sky.layer[1]);
}

// The first update spawns one event of each kind: the flash burns at once,
// two rockets fly; the flash's particle carries the light.
TEST_F(EnvFireworksTest, FirstUpdateSpawnsEachKind) {
    Start();
    EnvUpdate(env, nullptr, 0.01f, TARGET, VIEW);
    EXPECT_EQ(fw->liveEvents, 2u);
    ASSERT_EQ(fw->rows[0].Count(), 1u);
    EXPECT_EQ(fw->rows[0][0].light, 1u);
    EXPECT_EQ(fw->lightInUse, 1u);
    EXPECT_EQ(fw->rows[0][0].color, 0xFFFFFFFFu);
    for (float t : fw->timers)
        EXPECT_GT(t, 0.0f);
}

// A rocket bursts once its flight time is up, in the same update it goes.
TEST_F(EnvFireworksTest, RocketsBurstOnce) {
    Start();
    EnvUpdate(env, nullptr, 0.01f, TARGET, VIEW);
    Quiet();
    EnvUpdate(env, nullptr, 0.5f, TARGET, VIEW);  // in flight, the flash (0.6 s) still burning
    EXPECT_EQ(fw->liveEvents, 2u);
    EXPECT_EQ(fw->rows[1].Count(), 0u);
    const unsigned trails = fw->rows[2].Count();
    EXPECT_GE(trails, 2u);
    EnvUpdate(env, nullptr, 0.5f, TARGET, VIEW);  // age 1.01: both burst
    EXPECT_EQ(fw->liveEvents, 0u);
    EXPECT_EQ(fw->rows[1].Count(), 100u);
    // The flash (gone at 0.6 s), then the ring's flash and its 60 particles.
    EXPECT_EQ(fw->rows[0].Count(), 61u);
    // The light went with the first flash and came to one burst's last particle.
    unsigned lit = 0;
    for (const TArray<EnvParticle>& row : fw->rows)
        for (const EnvParticle& p : row)
            lit += p.light;
    EXPECT_EQ(lit, 1u);
    EnvUpdate(env, nullptr, 0.5f, TARGET, VIEW);
    EXPECT_EQ(fw->liveEvents, 0u);
    EXPECT_EQ(fw->rows[1].Count(), 100u);
}

// The bursts take their colours from the mode's table alone.
TEST_F(EnvFireworksTest, ModeColors) {
    const std::set<uint32_t> table[2] = {{0xFF10F7FF, 0xFF0096E9, 0xFF00D3FF, 0xFFEE4500, 0xFFC82900, 0xFFF79E00},
                                         {0xFF21875A, 0xFF07FFE6, 0xFF4CC83F, 0xFF298906, 0xFF2CB983, 0xFFA36990}};
    for (unsigned mode : {0u, 1u}) {
        Start(mode);
        for (unsigned frame = 0; frame < 100; ++frame)
            EnvUpdate(env, nullptr, 0.05f, TARGET, VIEW);
        unsigned bursts = 0;
        for (const EnvParticle& p : fw->rows[1]) {
            EXPECT_TRUE(table[mode].count(p.color)) << std::hex << p.color;
            ++bursts;
        }
        EXPECT_GT(bursts, 0u);
        EXPECT_LT(fw->liveEvents, 20u);
        EnvFireworksStop(env);
    }
}

// Seeded alike, two shows are alike.
TEST_F(EnvFireworksTest, Repeatable) {
    std::vector<float> first;
    for (unsigned run = 0; run < 2; ++run) {
        RandomSeed(1, 2);
        RandomSharedSeed(5);
        Start();
        for (unsigned frame = 0; frame < 40; ++frame)
            EnvUpdate(env, nullptr, 0.05f, TARGET, VIEW);
        std::vector<float> positions;
        for (const TArray<EnvParticle>& row : fw->rows)
            for (const EnvParticle& p : row)
                positions.insert(positions.end(), {p.position[0], p.position[1], p.position[2]});
        if (!run)
            first = positions;
        else
            EXPECT_EQ(positions, first);
        EnvFireworksStop(env);
    }
}

}  // namespace
