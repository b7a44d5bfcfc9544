// Mannequins and map flags: slots made on first use, the composite, its items
// and the download of their files, the model posed into the frame near the
// eye only; flags planted as ghosts of their files on the ground, one per
// flag, none while the views are suspended, forgotten when their ghost ends.
#include <cmath>

#include "qm/agentview/avflag.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avmannequin.h"
#include "qm/agentview/tests/avtest.h"
#include "qm/download/dnfctest.h"
#include "qm/download/download.h"
#include "qm/download/tests/dnfakecli.h"

namespace {

using namespace avtest;

class AvMannequin : public AvTest {
protected:
    void SetUp() override {
        AvTest::SetUp();
        s_fake = &m_fake;
        DownloadTestSetFileCli(&FAKE_FILE_CLI);
    }
    void TearDown() override {
        DownloadTestSetFileCli(nullptr);
        s_fake = nullptr;
        AvTest::TearDown();
    }
    unsigned FrameModels() {
        TArray<HGrModel> models;
        unsigned before = 0, added = 0;
        AvUpdateVisuals(0.02f, &models, &before, &added);
        for (HGrModel m : models)
            HandleClose(HandleToRec(m));
        return added;
    }
    FakeFileCli m_fake;
};

// Index 63 makes a slot, 64 is a server's error: refused with a log line.
// Destroying a slot never used does nothing.
TEST_F(AvMannequin, SlotsBelow64) {
    const float facing[2] = {0, 1};
    AvMannequinDestroy(5);
    AvMannequinSetPlacement(63, {10, 20, 30}, facing);
    HCompositePlayer composite;
    HModel model;
    Coord3f position;
    ASSERT_TRUE(AvMannequinGet(63, &composite, &model, &position));
    EXPECT_EQ(position.y, 20);
    EXPECT_FALSE(composite);
    EXPECT_FALSE(AvMannequinGet(5, &composite, &model, &position));
    mdltest::CLogLines::Get().Take();
    AvMannequinSetPlacement(64, {0, 0, 0}, facing);
    AvMannequinCreate(70, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"AgentView: refused mannequin"), 2u);
    EXPECT_FALSE(AvMannequinGet(64, &composite, &model, &position));
}

// The mannequin is made where it was placed, 2.5 times its size, wearing its
// items, whose files are asked for at once.
TEST_F(AvMannequin, TheModelIsBuiltAtThePlacement) {
    const float facing[2] = {0, 1};
    const Coord3f at = {100, 200, -300};
    AvMannequinSetPlacement(2, at, facing);
    const uint32_t other = 1 << COMPOSITE_SHORT_TYPE_SHIFT | 9;  // of another item type
    const uint32_t ids[] = {CompositeIdFromShort(5), 0, CompositeIdFromShort(other)};
    const uint32_t values[] = {1, 2, 3}, dyes[] = {4, 5, 6};
    AvMannequinCreate(2, 0, 3, ids, values, dyes);
    HCompositePlayer composite;
    HModel model;
    Coord3f position;
    ASSERT_TRUE(AvMannequinGet(2, &composite, &model, &position));
    ASSERT_TRUE(composite && model);
    EXPECT_FLOAT_EQ(ModelGetScale(model), AV_MANNEQUIN_SCALE);
    uint32_t id, color, second;
    ASSERT_TRUE(CompositeGetSlotItem(composite, 0, &id, &color, &second));
    EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(color, 1u);
    EXPECT_EQ(second, 4u);
    ASSERT_TRUE(CompositeGetSlotItem(composite, 1, &id, &color, &second));
    EXPECT_EQ(id, ids[2]);
    ASSERT_EQ(m_fake.requests.size(), 1u);
    EXPECT_EQ(m_fake.requests[0], (std::vector<unsigned>{COMPOSITE_ITEM_FILE_FIRST + 5, COMPOSITE_ITEM_FILE_FIRST + other}));
    EXPECT_EQ(position.x, at.x);

    // Built again, the slot's old composite and model go.
    AvMannequinCreate(2, 0, 0, nullptr, nullptr, nullptr);
    HCompositePlayer again;
    ASSERT_TRUE(AvMannequinGet(2, &again, &model, &position));
    EXPECT_FALSE(CompositeGetSlotItem(again, 0, &id, &color, &second));
    AvMannequinDestroy(2);
    ASSERT_TRUE(AvMannequinGet(2, &again, &model, &position));
    EXPECT_FALSE(again);
    EXPECT_FALSE(model);
}

// Posed into the frame while nearer than 5000 units to the eye.
TEST_F(AvMannequin, OnlyNearTheEyeInTheFrame) {
    const Coord3f eye = {0, -1000, -1000};
    const float facing[2] = {1, 0};
    AvMannequinSetPlacement(0, {0, 3000, -1000}, facing);  // 4000 away
    AvMannequinSetPlacement(1, {0, 4000, -1000}, facing);  // 5000 away
    AvMannequinCreate(0, 0, 0, nullptr, nullptr, nullptr);
    AvMannequinCreate(1, 0, 0, nullptr, nullptr, nullptr);
    AvSetCamera(eye, {0, 0, 0});
    const unsigned both = FrameModels();
    ASSERT_GT(both, 0u);
    AvMannequinDestroy(0);
    EXPECT_EQ(FrameModels(), 0u);
}

class AvFlag : public AvTest {};

// One ghost per flag, of the flag's file, on the ground at the point; a
// second planting moves it; suspended views plant none and the old goes.
TEST_F(AvFlag, FlagsAreGhostsOnTheGround) {
    // The generator's flag files (avart.py).
    EXPECT_EQ(AvFlagFile(0), 0x00FFFD01u);
    EXPECT_EQ(AvFlagFile(2), 0x00FFFD03u);
    EXPECT_EQ(AvFlagFile(3), 0x00FFFD04u);
    for (unsigned flag : {1u, 4u, 5u, 6u, 7u})
        EXPECT_EQ(AvFlagFile(flag), 0x00FFFD02u);

    AvFlagSetPosition(3, {500, 600, 0, 0});
    AvFlagSetPosition(3, {700, 800, 0, 0});
    EXPECT_EQ(AvGhostCount(), 1u);
    AvGhostState state;
    ASSERT_TRUE(AvGhostGetState(AvFlagGetGhost(3), &state));
    EXPECT_EQ(state.position.x, 700);
    EXPECT_EQ(state.position.y, 800);
    EXPECT_NEAR(state.position.z, maptest::Highest(maptest::Generate(), 700, 800), 0.01);
    float x, y, z;
    ModelGetBoundsVector(state.model, 1, &x, &y, &z);
    EXPECT_EQ(y, 210);  // flag 3's own file (tools/contentgen/avart.py)

    AvLockPop();
    AvFlagSetPosition(3, {900, 900, 0, 0});
    AvLockPush();
    EXPECT_FALSE(AvFlagGetGhost(3));
    EXPECT_EQ(AvGhostCount(), 0u);

    AvFlagSetPosition(1, {100, 100, 0, 0});
    AvFlagRemove(1);
    AvFlagRemove(6);  // never planted
    EXPECT_FALSE(AvFlagGetGhost(1));
}

// A flag's ghost that ends by other means leaves its slot empty.
TEST_F(AvFlag, AGhostThatEndsEmptiesItsSlot) {
    AvFlagSetPosition(0, {100, 100, 0, 0});
    AvGhost* ghost = AvFlagGetGhost(0);
    ASSERT_TRUE(ghost);
    AvGhostDestroyAfter(ghost, 0.5f);
    AvUpdate(1);
    EXPECT_FALSE(AvFlagGetGhost(0));
    AvFlagRemove(0);  // nothing left to release
}

TEST_F(AvFlag, FlagEightIsFatal) {
    EXPECT_DEATH(AvFlagSetPosition(8, {0, 0, 0, 0}), "flag < AV_FLAGS");
}

}  // namespace
