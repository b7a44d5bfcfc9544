// The content-file cache: one request a file for the cache's life, one
// ready broadcast, nothing for file 0, and a request again after shutdown.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "qm/ui/store/storefile.h"

namespace {

struct Archive {
    std::vector<unsigned> requests;
    std::map<unsigned, bool> arrived;  // present: openable; true: loaded
    int open = 0;
};
Archive* s_archive;

const StoreFileHooks HOOKS = {
    [](unsigned id) { s_archive->requests.push_back(id); },
    [](unsigned id) -> void* {
        if (!s_archive->arrived.count(id))
            return nullptr;
        ++s_archive->open;
        return (void*)(uintptr_t)id;
    },
    [](void* file) { return s_archive->arrived[(unsigned)(uintptr_t)file]; },
    [](void*) { --s_archive->open; },
};

class StoreFile : public testing::Test {
protected:
    void SetUp() override {
        s_archive = &archive;
        StoreFileSetHooks(&HOOKS);
    }
    void TearDown() override {
        StoreFileShutdown();
        StoreFileSetHooks(nullptr);
    }
    Archive archive;
};

TEST_F(StoreFile, OneRequestAFileUntilItArrives) {
    for (unsigned tile = 0; tile < 10; ++tile)
        EXPECT_FALSE(StoreFileIsReady(200964));
    EXPECT_EQ(archive.requests, std::vector<unsigned>{200964});
    archive.arrived[200964] = false;  // openable, still coming
    EXPECT_FALSE(StoreFileIsReady(200964));
    EXPECT_EQ(archive.open, 1);
    archive.arrived[200964] = true;
    EXPECT_TRUE(StoreFileIsReady(200964));
    EXPECT_EQ(archive.open, 0);  // closed once ready
    EXPECT_TRUE(StoreFileIsReady(200964));
    EXPECT_EQ(archive.requests.size(), 1u);
}

TEST_F(StoreFile, FileZeroIsNeverAskedFor) {
    EXPECT_FALSE(StoreFileIsReady(0));
    StoreFilePrefetchCategory(ConstStoreGetCategory(0), 1);
    for (unsigned id : archive.requests)
        EXPECT_NE(id, 0u);
    // The first category's edition 1 entries: the first product's three
    // files, and the shared art of the others.
    EXPECT_EQ(archive.requests.size(), 3u);
}

TEST_F(StoreFile, AfterShutdownTheFileIsAskedForAgain) {
    archive.arrived[350602] = false;
    StoreFilePrefetchCategory(ConstStoreGetCategory(1), 2);
    EXPECT_EQ(archive.open, 1);  // watched, not ready
    StoreFileShutdown();
    EXPECT_EQ(archive.open, 0);
    EXPECT_FALSE(StoreFileIsReady(350602));
    EXPECT_EQ(archive.requests, (std::vector<unsigned>{350602, 350602}));
}

}  // namespace
