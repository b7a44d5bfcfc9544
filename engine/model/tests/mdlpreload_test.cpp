// Preloading model files of the archive: what needs no entry, one entry per
// id, completion through the upkeep and the eviction of the oldest completed.
#include "base/rtl/exe/file.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdlpreloadtest.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

const unsigned FIRST_ID = 0x30000;

std::wstring PathOf(unsigned fileId) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    return path;
}

class ModelPreloadTest : public CModelFixture {
protected:
    void SetUp() override {
        CModelFixture::SetUp();
        ASSERT_TRUE(DefaultArchive());
        static bool s_written = [] {
            for (unsigned i = 0; i < 48; ++i) {
                unsigned error = 0;
                HFile file = FileOpen(nullptr, FIRST_ID + i, 2, FILE_OPEN_WRITE, &error);
                if (!file)
                    return false;
                FileWrite(file, Models().minimal.data(), (unsigned)Models().minimal.size());
                HandleClose(HandleToRec(file));
            }
            return true;
        }();
        ASSERT_TRUE(s_written);
    }
    void TearDown() override {
        ModelPreloadShutdown();
        CModelFixture::TearDown();
    }
    // Asks, and once the archive's worker has the data in, asks again. The
    // stream the preload opened is shared: a read through a handle of our
    // own waits for it.
    bool PreloadDone(unsigned fileId) {
        if (ModelPreload(PathOf(fileId).c_str()))
            return true;
        unsigned error = 0;
        HFile file = FileOpen(nullptr, fileId, 2, FILE_OPEN_READ, &error);
        if (!file)
            return false;
        unsigned bytes = 0;
        FileFreeData(file, FileRead(file, &bytes));
        HandleClose(HandleToRec(file));
        return ModelPreload(PathOf(fileId).c_str());
    }
};

TEST_F(ModelPreloadTest, WhatNeedsNoEntry) {
    EXPECT_TRUE(ModelPreload(Models().Path("minimal.mdl").c_str()));  // a disk path
    EXPECT_TRUE(ModelPreload(PathOf(0x3FFFF).c_str()));             // no bloated stream
    const HModel cached = ModelCreateBasic(PathOf(FIRST_ID).c_str(), {0, 0, 0});
    EXPECT_TRUE(ModelPreload(PathOf(FIRST_ID).c_str()));  // its geometry is cached
    EXPECT_EQ(ModelPreloadCount(), 0u);
    HandleClose(HandleToRec(cached));
}

TEST_F(ModelPreloadTest, OneEntryPerIdAndItsRecordsStayCached) {
    ASSERT_TRUE(PreloadDone(FIRST_ID + 1));
    EXPECT_TRUE(ModelPreload(PathOf(FIRST_ID + 1).c_str()));
    EXPECT_EQ(ModelPreloadCount(), 1u);
    ForgetRecords();  // the preloaded model holds its records
    EXPECT_TRUE(ModelFindGeometry(PathOf(FIRST_ID + 1).c_str()));
}

TEST_F(ModelPreloadTest, TheUpkeepKeepsTheNewest32Completed) {
    for (unsigned i = 0; i < 40; ++i)
        ASSERT_TRUE(PreloadDone(FIRST_ID + 2 + i)) << i;
    ASSERT_TRUE(PreloadDone(FIRST_ID + 2));  // asked again: now the newest
    EXPECT_EQ(ModelPreloadCount(), 40u);
    ModelAdvanceTime(0.01f);
    EXPECT_EQ(ModelPreloadCount(), 32u);
    ForgetRecords();
    EXPECT_TRUE(ModelFindGeometry(PathOf(FIRST_ID + 2).c_str()));
    for (unsigned i = 1; i <= 8; ++i)
        EXPECT_FALSE(ModelFindGeometry(PathOf(FIRST_ID + 2 + i).c_str())) << i;
    EXPECT_TRUE(ModelFindGeometry(PathOf(FIRST_ID + 11).c_str()));
}

// Held until a model is made, the preloaded instance plays nothing: its
// ambient sounds would stand at the origin for as long as the entry lives.
TEST_F(ModelPreloadTest, APreloadedModelStartsNothingAndAModelMadeLaterDoes) {
    const unsigned fileId = FIRST_ID + 60;
    unsigned error = 0;
    HFile file = FileOpen(nullptr, fileId, 2, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    FileWrite(file, Models().rich.data(), (unsigned)Models().rich.size());
    HandleClose(HandleToRec(file));
    ASSERT_EQ(ModelLiveInstances(), 0u);
    ASSERT_TRUE(PreloadDone(fileId));
    const ModelInstance* held = ModelFromHandle(ModelPreloadGetModel(fileId));
    EXPECT_EQ(held->m_ambientSounds.Count(), 0u);
    EXPECT_FALSE(held->m_flags & MODEL_FLAG_AMBIENT_SOUNDS);
    EXPECT_FALSE(held->m_flags & MODEL_FLAG_IMPOSTOR);
    EXPECT_EQ(ModelLiveInstances(), 1u);
    const HModel made = ModelCreate(PathOf(fileId).c_str(), {0, 0, 0}, 0, nullptr);
    EXPECT_EQ(ModelFromHandle(made)->m_geom, held->m_geom);
    EXPECT_EQ(ModelFromHandle(made)->m_ambientSounds.Count(), 1u);
    HandleClose(HandleToRec(made));
}

}  // namespace
