// Free space alone: an entry table built by hand, then allocations and releases.
#include <gtest/gtest.h>

#include "base/rtl/exe/tests/archive_testdisk.h"

namespace {

class ArchiveSpace : public testing::Test {
protected:
    Archive m_archive;

    void SetUp() override {
        ArchiveHeaderInit(&m_archive.m_header);
        ArchiveEntryArraySetCount(&m_archive, INDEX_FIRST_FILE);
    }
    // Owned extents {offset, size} from entry 16 on.
    bool Build(std::initializer_list<std::pair<uint64_t, unsigned>> owned, uint64_t fileSize = 1u << 30) {
        ArchiveEntryArraySetCount(&m_archive, INDEX_FIRST_FILE + (unsigned)owned.size());
        unsigned index = INDEX_FIRST_FILE;
        for (auto [offset, size] : owned) {
            MftEntry& entry = m_archive.m_entryArray[index++];
            entry.flags = FLAG_FIXED;
            entry.offset = offset;
            entry.size = size;
        }
        return ArchiveSpaceRebuild(&m_archive, fileSize);
    }
    unsigned Alloc(unsigned size) {
        unsigned index = m_archive.m_entryArray.Count();
        ArchiveEntryArraySetCount(&m_archive, index + 1);
        ArchiveAllocSpace(&m_archive, index, size, 0, 0);
        return index;
    }
    uint64_t OffsetOf(unsigned index) { return m_archive.m_entryArray[index].offset; }
    void FreeAndRelease(std::initializer_list<unsigned> indices) {
        for (unsigned index : indices)
            ArchiveFreeSpace(&m_archive, index);
        m_archive.m_release.AppendArray(m_archive.m_pending);
        m_archive.m_pending.Clear();
        ArchiveReleaseExtents(&m_archive);
    }
};

TEST_F(ArchiveSpace, RebuildFindsGapsAndEnd) {
    ASSERT_TRUE(Build({{0, 32}, {1024, 600}, {4096, 1}}));
    EXPECT_EQ(m_archive.m_logicalEnd, 4608u);
    // Gaps [512, 1024) and [2048, 4096): a 1536-byte request takes the larger one.
    EXPECT_EQ(OffsetOf(Alloc(1536)), 2048u);
    EXPECT_EQ(OffsetOf(Alloc(512)), 512u);
    EXPECT_EQ(OffsetOf(Alloc(1)), 3584u);
    EXPECT_EQ(OffsetOf(Alloc(1)), 4608u);  // nothing left below the end
    EXPECT_EQ(m_archive.m_logicalEnd, 5120u);
}

TEST_F(ArchiveSpace, RebuildRejects) {
    EXPECT_FALSE(Build({{0, 32}, {512, 513}, {1024, 10}}));      // blocks overlap
    EXPECT_FALSE(Build({{0, 32}, {700, 10}}));                  // off a block boundary
    EXPECT_FALSE(Build({{0, 32}, {512, 100}}, 611));            // past the end of the file
    EXPECT_FALSE(Build({{0, 32}, {~0ull - 511, 1000}}));         // offset + size wraps
    EXPECT_TRUE(Build({{0, 32}, {512, 100}}, 612));             // the last block may pass the end
}

TEST_F(ArchiveSpace, BestFitLowestOffsetAmongEqual) {
    ASSERT_TRUE(Build({{0, 32}, {1024, 512}, {2048, 512}, {3072, 512}, {4608, 512}}));
    // Free: 512@512, 512@1536, 512@2560, 1024@3584.
    EXPECT_EQ(OffsetOf(Alloc(600)), 3584u);
    EXPECT_EQ(OffsetOf(Alloc(512)), 512u);
    EXPECT_EQ(OffsetOf(Alloc(100)), 1536u);
}

TEST_F(ArchiveSpace, LargerExtentIsSplit) {
    ASSERT_TRUE(Build({{0, 32}, {4096, 512}}));
    EXPECT_EQ(OffsetOf(Alloc(1000)), 512u);
    EXPECT_EQ(OffsetOf(Alloc(2048)), 1536u);
    EXPECT_EQ(OffsetOf(Alloc(512)), 3584u);
    EXPECT_EQ(OffsetOf(Alloc(512)), 4608u);
}

TEST_F(ArchiveSpace, FreedSpaceWaitsForRelease) {
    ASSERT_TRUE(Build({{0, 32}, {512, 512}, {1024, 512}}));
    ArchiveFreeSpace(&m_archive, INDEX_FIRST_FILE + 1);
    EXPECT_EQ(OffsetOf(Alloc(512)), 1536u);  // pending space is not reused
    m_archive.m_release.AppendArray(m_archive.m_pending);
    m_archive.m_pending.Clear();
    ArchiveReleaseExtents(&m_archive);
    EXPECT_EQ(OffsetOf(Alloc(512)), 512u);
}

TEST_F(ArchiveSpace, ReleaseMergesNeighbours) {
    ASSERT_TRUE(Build({{0, 32}, {512, 512}, {1024, 512}, {1536, 512}, {2048, 512}}));
    FreeAndRelease({INDEX_FIRST_FILE + 1, INDEX_FIRST_FILE + 3});
    FreeAndRelease({INDEX_FIRST_FILE + 2});
    // One extent of 1536 now: a 1536 request fits below the end.
    EXPECT_EQ(OffsetOf(Alloc(1536)), 512u);
    EXPECT_EQ(m_archive.m_logicalEnd, 2560u);
}

TEST_F(ArchiveSpace, ReleaseAtEndLowersIt) {
    ASSERT_TRUE(Build({{0, 32}, {512, 512}, {1024, 512}, {1536, 512}}));
    FreeAndRelease({INDEX_FIRST_FILE + 2});
    EXPECT_EQ(m_archive.m_logicalEnd, 2048u);
    // The top extent goes; the free extent below it then ends at the end and goes too.
    FreeAndRelease({INDEX_FIRST_FILE + 3});
    EXPECT_EQ(m_archive.m_logicalEnd, 1024u);
    EXPECT_EQ(OffsetOf(Alloc(512)), 1024u);
    // Either order of one release list.
    ASSERT_TRUE(Build({{0, 32}, {512, 512}, {1024, 512}, {1536, 512}}));
    FreeAndRelease({INDEX_FIRST_FILE + 3, INDEX_FIRST_FILE + 2, INDEX_FIRST_FILE + 1});
    EXPECT_EQ(m_archive.m_logicalEnd, 512u);
}

TEST_F(ArchiveSpace, ZeroSizeOwnsNothing) {
    ASSERT_TRUE(Build({{0, 32}}));
    unsigned index = Alloc(0);
    EXPECT_EQ(OffsetOf(index), 0u);
    EXPECT_EQ(m_archive.m_logicalEnd, 512u);
    ASSERT_TRUE(ArchiveSpaceRebuild(&m_archive, 512));
}

TEST(ArchiveSpaceDeath, HeaderMustLandAtZero) {
    Archive archive;
    ArchiveHeaderInit(&archive.m_header);
    ArchiveEntryArraySetCount(&archive, INDEX_FIRST_FILE);
    archive.m_logicalEnd = 512;
    EXPECT_EXIT(ArchiveAllocSpace(&archive, INDEX_HEADER, 32, 0, 0), testing::ExitedWithCode(1), "offset == 0");
}

}  // namespace
