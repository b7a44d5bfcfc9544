#include <gtest/gtest.h>

#include "base/rtl/exe/tests/archive_testdisk.h"

namespace {

void Put32(Bytes* image, size_t at, unsigned value) {
    for (int i = 0; i < 4; ++i)
        (*image)[at + i] = (uint8_t)(value >> (8 * i));
}

void PutEntry(Bytes* image, size_t at, uint64_t offset, unsigned size, unsigned crc) {
    Put32(image, at, (unsigned)offset);
    Put32(image, at + 4, (unsigned)(offset >> 32));
    Put32(image, at + 8, size);
    (*image)[at + 14] = 3;  // used, first stream
    Put32(image, at + 20, crc);
}

// A new archive after its first commit, byte for byte (CRCs from zlib's crc32).
Bytes NewArchiveImage() {
    Bytes image(896, 0);
    const uint8_t head[] = {'3', 'K', 'W', 0x1A, 32, 0, 0, 0, 0, 2, 0, 0};
    memcpy(image.data(), head, sizeof(head));
    Put32(&image, 12, 0x75DF5FD6);  // header CRC
    Put32(&image, 16, 512);         // entry table offset
    Put32(&image, 24, 384);         // and size; flags 0: nothing in progress
    const uint8_t descriptor[] = {'M', 'f', 't', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    memcpy(image.data() + 512, descriptor, sizeof(descriptor));
    PutEntry(&image, 512 + 24, 0, 32, 0);             // header
    PutEntry(&image, 512 + 48, 0, 0, 0);              // empty directory
    PutEntry(&image, 512 + 72, 512, 384, 0x3386709F);  // the table itself
    return image;
}

TEST(ArchiveFormat, NewArchiveKnownAnswer) {
    CTestDisk disk;
    Archive* archive;
    ASSERT_EQ(disk.Open(true, &archive), ARCHIVE_OPEN_OK);
    EXPECT_EQ(disk.m_image, NewArchiveImage());
    EXPECT_EQ(archive->m_generation, 1u);
    EXPECT_EQ(ArchiveClose(archive), 1024u);

    // And it opens again unchanged, read-only or writable.
    for (bool writable : {false, true}) {
        CTestDisk again(NewArchiveImage());
        ASSERT_EQ(again.Open(writable, &archive), ARCHIVE_OPEN_OK);
        EXPECT_EQ(archive->m_generation, 1u);
        EXPECT_EQ(ArchiveClose(archive), 1024u);
        EXPECT_EQ(again.m_log.size(), 0u);
    }
}

TEST(ArchiveFormat, HeaderWrittenFirstWithModificationFlag) {
    CTestDisk disk;
    Archive* archive;
    ASSERT_EQ(ArchiveOpen(0, true, disk.Callbacks(true), &archive), ARCHIVE_OPEN_OK);
    // Before the first commit completes: the header alone, "modification in progress", no table.
    ASSERT_EQ(disk.m_image.size(), 32u);
    EXPECT_EQ(disk.m_image[28], 1);
    EXPECT_EQ(disk.m_image[24], 0);
    disk.m_archive = archive;
    disk.Pump();
    EXPECT_EQ(disk.m_image, NewArchiveImage());
    ArchiveClose(archive);
}

// Files that hold no archive: read-only opens fail, writable opens create a new
// archive only where nothing can be lost.
TEST(ArchiveFormat, NotAnArchive) {
    struct Case {
        const char* name;
        size_t at;  // byte to change in a new archive's image, or SIZE_MAX: keep that many bytes of it
        uint8_t value;
        size_t keep;
        ArchiveOpenResult writable;
    };
    const size_t ALL = 896;
    const Case cases[] = {
        {"empty", 0, 0, 0, ARCHIVE_OPEN_OK},
        {"one byte", 0, 0, 1, ARCHIVE_OPEN_UNREADABLE},
        {"31 bytes", 0, 0, 31, ARCHIVE_OPEN_UNREADABLE},
        {"signature", 0, '2', ALL, ARCHIVE_OPEN_OK},        // repaired: the table is intact
        {"header size", 4, 31, ALL, ARCHIVE_OPEN_OK},
        {"block size", 9, 3, ALL, ARCHIVE_OPEN_OK},        // 768: not a power of two
        {"header crc", 13, 0, ALL, ARCHIVE_OPEN_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = NewArchiveImage();
        image.resize(c.keep);
        if (c.keep == ALL)
            image[c.at] = c.value;
        Archive* archive;
        {
            CTestDisk disk(image);
            ArchiveOpenResult result = disk.Open(false, &archive);
            if (c.keep == ALL) {
                // A damaged header alone loses nothing: the table is found by the search.
                ASSERT_EQ(result, ARCHIVE_OPEN_OK);
                ArchiveClose(archive);
            } else {
                EXPECT_EQ(result, ARCHIVE_OPEN_NOT_ARCHIVE);
                EXPECT_EQ(archive, nullptr);
            }
        }
        CTestDisk disk(image);
        ASSERT_EQ(disk.Open(true, &archive), c.writable);
        if (c.writable != ARCHIVE_OPEN_OK) {
            EXPECT_EQ(disk.m_log.size(), 0u);  // the old content is untouched
            continue;
        }
        ArchiveClose(archive);
        if (c.keep == ALL) {
            // The header is whole again; the table is the same (one commit later).
            Archive* again;
            CTestDisk reopen(disk.m_image);
            ASSERT_EQ(reopen.Open(false, &again), ARCHIVE_OPEN_OK);
            ArchiveHeader header;
            EXPECT_TRUE(ArchiveHeaderRead(reopen.m_image.data(), &header));
            EXPECT_EQ(header.flags, 0u);
            ArchiveClose(again);
        } else {
            EXPECT_EQ(disk.m_image, NewArchiveImage());
        }
    }
}

TEST(ArchiveFormat, GenerationSkipsZero) {
    EXPECT_EQ(ArchiveNextGeneration(0), 1u);
    EXPECT_EQ(ArchiveNextGeneration(0xFFFFFFFEu), 0xFFFFFFFFu);
    EXPECT_EQ(ArchiveNextGeneration(0xFFFFFFFFu), 1u);
}

}  // namespace
