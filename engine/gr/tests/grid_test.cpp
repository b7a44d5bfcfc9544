// DDI ids: reuse order, residency per device, releases, texture-region
// changes and preload sets reaching exactly the devices concerned.
#include <gtest/gtest.h>

#include <thread>

#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grid.h"
#include "engine/gr/grservices.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

// Tests the id manager first directly, by registering and unregistering objects, and then through
// devices, by marking ids resident and reading what a flush hands over. CTestObject only passes
// its kind on, so a test can take an id of any kind without building a real texture or model. The
// Residency fixture opens three devices, and all of them report to one Recorder. Flush resets it
// first, so the answer holds that flush alone. Expected commands are rows of 32-bit words: the
// size in bytes, the command, then its payload.
class CTestObject : public CGrIdObject {
public:
    explicit CTestObject(EDdiKind kind) : CGrIdObject(kind) {}
};

TEST(GrId, IdZeroIsNoneAndIdsAreReusedLastFreedFirst) {
    CTestObject objects[6] = {CTestObject(DDI_STAGE_PROGRAM), CTestObject(DDI_STAGE_PROGRAM),
                              CTestObject(DDI_STAGE_PROGRAM), CTestObject(DDI_STAGE_PROGRAM),
                              CTestObject(DDI_STAGE_PROGRAM), CTestObject(DDI_STAGE_PROGRAM)};
    // Other tests may have freed ids of this kind already: those come first.
    int ids[6];
    // The ids need only be positive and pairwise distinct; no consecutive run is assumed.
    for (int i = 0; i < 6; ++i) {
        ids[i] = objects[i].GetId();
        EXPECT_GT(ids[i], 0);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(ids[i], ids[j]);
    }
    EXPECT_EQ(GrIdMgrGetObject(DDI_STAGE_PROGRAM, 0), nullptr);
    EXPECT_FALSE(GrIdMgrIsValid(DDI_STAGE_PROGRAM, 0));
    EXPECT_FALSE(GrIdMgrIsValid(DDI_STAGE_PROGRAM, 1000));
    // Object 2 is freed first and object 4 last, so the next registration must get ids[4] and the
    // one after it ids[2]. Registering in the order 4, 2 gives both objects their old ids back.
    objects[2].Unregister();
    objects[4].Unregister();
    // An unregistered object stays usable: it reads as having no id and the out-of-range kind
    // DDI_IDS until it is registered again.
    EXPECT_EQ(objects[2].GetId(), DDI_INVALID_ID);
    EXPECT_EQ(objects[2].GetType(), DDI_IDS);
    EXPECT_FALSE(GrIdMgrIsValid(DDI_STAGE_PROGRAM, ids[2]));
    objects[4].Register(DDI_STAGE_PROGRAM);
    objects[2].Register(DDI_STAGE_PROGRAM);
    EXPECT_EQ(objects[4].GetId(), ids[4]);
    EXPECT_EQ(objects[2].GetId(), ids[2]);
    EXPECT_EQ(GrIdGet<CTestObject>(DDI_STAGE_PROGRAM, ids[2]), &objects[2]);
}

TEST(GrId, AReleasedIdIsFatalToLookUp) {
    int id;
    {
        // The closing brace destroys the object and so gives its id back, while the number lives
        // on in the outer variable.
        CTestObject object(DDI_PIXEL_PROGRAM);
        id = object.GetId();
    }
    // The lookup runs in a child process, so its exit does not end the test run.
    EXPECT_EXIT(GrIdGet<CTestObject>(DDI_PIXEL_PROGRAM, id), testing::ExitedWithCode(1), "m_refArray\\[index\\]");
    EXPECT_EXIT(CTestObject object(DDI_IDS), testing::ExitedWithCode(1), "kind < DDI_IDS");
}

class Residency : public testing::Test {
protected:
    void SetUp() override {
        for (HGrDevice& dev : m_devs)
            dev = CreateQuietDevice();
        // Drops whatever opening the devices recorded, so each test starts with an empty record.
        Recorder::Reset();
    }
    void TearDown() override {
        for (HGrDevice dev : m_devs)
            GrDeviceClose(dev);
        Recorder::Reset();
    }
    // Flushes the device and answers what it handed over.
    std::vector<uint8_t> Flush(int device) {
        Recorder::Reset();
        EXPECT_EQ(IGrDeviceFlushQueues(GrIdGet<CGrDevice>(DDI_DEVICE, device)), 1u);
        return Recorder::Sent(device);
    }
    int Index(unsigned i) const { return DeviceIndex(m_devs[i]); }
    HGrDevice m_devs[3] = {};
};

TEST_F(Residency, ReleasesGoToTheDevicesHoldingTheObject) {
    // Allocated on the heap because the test must destroy it midway; the id is read beforehand, as
    // it is still needed afterwards.
    auto* texture = new CTestObject(DDI_TEXTURE);
    const int id = texture->GetId();
    DdiIdSetResident(Index(0), DDI_TEXTURE, id);
    DdiIdSetResident(Index(2), DDI_TEXTURE, id);
    EXPECT_TRUE(IGrIdIsResident(Index(2), DDI_TEXTURE, id));
    EXPECT_FALSE(IGrIdIsResident(Index(1), DDI_TEXTURE, id));
    delete texture;
    const std::vector<uint8_t> release = Bytes().U32(16).U32(DDI_CMD_RELEASE).U32(DDI_TEXTURE).U32(id);
    EXPECT_EQ(Flush(Index(0)), release);
    EXPECT_EQ(Flush(Index(1)), std::vector<uint8_t>());
    EXPECT_EQ(Flush(Index(2)), release);
    // Releasing the object also ends its residency, so a later object with the same id does not
    // count as loaded.
    EXPECT_FALSE(IGrIdIsResident(Index(0), DDI_TEXTURE, id));
}

TEST_F(Residency, ChangedTextureRegionsGoToHoldersAndKeepThemResident) {
    CTestObject texture(DDI_TEXTURE);
    DdiIdSetResident(Index(1), DDI_TEXTURE, texture.GetId());
    const uint32_t rect[4] = {1, 2, 30, 40};
    IGrIdTextureChanged(texture.GetId(), rect);
    EXPECT_EQ(Flush(Index(0)), std::vector<uint8_t>());
    EXPECT_EQ(Flush(Index(1)),
              Bytes().U32(28).U32(DDI_CMD_TEXTURE_CHANGED).U32(texture.GetId()).U32(1).U32(2).U32(30).U32(40).Get());
    EXPECT_TRUE(IGrIdIsResident(Index(1), DDI_TEXTURE, texture.GetId()));
}

TEST_F(Residency, PreloadSets) {
    int ids[40];
    for (int i = 0; i < 40; ++i)
        ids[i] = i + 1;
    // Fewer than 32 ids: the mask picks them.
    IGrIdPreload(Index(0), 31, ids, 0x5, 0);
    // Mask 0x5 picks entries 0 and 2, which are ids 1 and 3. The set has one bit per id, so bits 1
    // and 3 give 0xA.
    EXPECT_EQ(Flush(Index(0)), Bytes().U32(16).U32(DDI_CMD_PRELOAD).U32(1).U32(0xA).Get());
    // From the first preload on every flush sends the set, cleared after each.
    EXPECT_EQ(Flush(Index(0)), Bytes().U32(16).U32(DDI_CMD_PRELOAD).U32(1).U32(0).Get());
    // 32 or more: the mask is ignored; -1 entries are skipped.
    ids[1] = DDI_INVALID_ID;
    IGrIdPreload(Index(0), 32, ids, 0, 0);
    // Ids 1 to 32 without 2 need two words: bits 1 and 3 to 31 make 0xFFFFFFFA, and id 32 is bit 0
    // of the second word.
    EXPECT_EQ(Flush(Index(0)), Bytes().U32(20).U32(DDI_CMD_PRELOAD).U32(2).U32(0xFFFFFFFA).U32(1).Get());
    EXPECT_EQ(Flush(Index(1)), std::vector<uint8_t>());
    EXPECT_EXIT(IGrIdPreload(Index(0), 1, ids, 1, -1), testing::ExitedWithCode(1), "depth >= 0");
}

TEST_F(Residency, ReleasesOfHeldObjectsBelongToTheGameThread) {
    auto* geoset = new CTestObject(DDI_GEOSET);
    DdiIdSetResident(Index(0), DDI_GEOSET, geoset->GetId());
    // The failing delete happens in the child process only, so the geoset is still alive here and
    // is deleted below on the game thread.
    EXPECT_EXIT(std::thread([geoset] { delete geoset; }).join(), testing::ExitedWithCode(1), "s_gameThread");
    // An object no device holds may go on any thread.
    auto* other = new CTestObject(DDI_GEOSET);
    std::thread([other] { delete other; }).join();
    delete geoset;
    // Sends the queued release while the device is still open.
    Flush(Index(0));
}

TEST_F(Residency, TheBackEndReachesDevicesThroughTheServiceTable) {
    const DdiServices* services = IGrGetServices();
    EXPECT_STREQ(services->deviceGetTitle(Index(1)), "Untitled");
    services->deviceSetMode(Index(1), GR_MODE_WINDOWED, 1);
    EXPECT_EQ(GrDeviceGetMode(m_devs[1]), GR_MODE_WINDOWED);
    CTestObject model(DDI_MODEL);
    services->idSetResident(Index(2), DDI_MODEL, model.GetId());
    EXPECT_TRUE(IGrIdIsResident(Index(2), DDI_MODEL, model.GetId()));
    services->doNothing();
}

}  // namespace
