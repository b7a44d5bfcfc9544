// Preloading model files of the archive: what needs no entry, one entry per
// id, completion through the upkeep and the eviction of the oldest completed.
#include <windows.h>

#include "base/rtl/exe/file.h"
#include "engine/model/mdlpreload.h"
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
    // Asks until the file's data is in (the archive reads it on a worker).
    bool PreloadDone(unsigned fileId) {
        for (unsigned i = 0; i < 2000; ++i) {
            if (ModelPreload(PathOf(fileId).c_str()))
                return true;
            Sleep(5);
        }
        return false;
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

}  // namespace
