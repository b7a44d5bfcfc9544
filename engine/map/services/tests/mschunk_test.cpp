/*
 * Checks the section headers byte by byte and the progress ranges by the values their callback
 * receives. The chunk tests write a small buffer or use a damaged one, then follow the cursor as
 * well as the result, since callers go on from where it stands. The progress tests collect the
 * reports in a vector and compare the whole sequence, so a missing or extra report fails too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"

namespace {

TEST(MsChunk, WriteAndReadInEachStage) {
    TArray<uint8_t> buffer;
    unsigned lengthOffset = 0;
    MsChunkWrite(MAP_STAGE_BLOAT, 7, 0, &lengthOffset, &buffer);
    buffer.Add(1);
    buffer.Add(2);
    buffer.Add(3);
    MsChunkPatchLength(MAP_STAGE_BLOAT, lengthOffset, &buffer);
    MsChunkWrite(MAP_STAGE_STRIP, 9, 0, nullptr, &buffer);
    // Tag 7, its patched length 3 with the low byte first, three bytes of content, then the
    // stripped header as a lone 9.
    const std::vector<uint8_t> expected = {7, 3, 0, 0, 0, 1, 2, 3, 9};
    ASSERT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), expected);

    const uint8_t* cursor = buffer.Ptr();
    const uint8_t* end = buffer.Term();
    unsigned length = 0;
    EXPECT_TRUE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, end, 7, &length));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(cursor, buffer.Ptr() + 5);
    cursor += length;
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_STRIP, &cursor, end, 8, nullptr));
    EXPECT_EQ(cursor, end);  // past the header even when the tag differs
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_STRIP, &cursor, end, 9, nullptr));
}

TEST(MsChunk, LengthPastTheEndIsRefused) {
    const uint8_t data[] = {1, 4, 0, 0, 0, 0xAA, 0xBB, 0xCC};
    // The header claims 4 bytes of content and at most 3 follow, so each cut from 0 to 8 bytes
    // must fail.
    for (unsigned end = 0; end <= sizeof(data); ++end) {
        const uint8_t* cursor = data;
        unsigned length;
        EXPECT_EQ(MsChunkRead(MAP_STAGE_BLOAT, &cursor, data + end, 1, &length), false) << end;
        // From 5 bytes on the header is whole, so the cursor passes it although the read fails;
        // MsChunkSkip below leaves it alone.
        EXPECT_EQ(cursor, end >= 5 ? data + 5 : data);
        cursor = data;
        EXPECT_FALSE(MsChunkSkip(MAP_STAGE_BLOAT, &cursor, data + end));
        EXPECT_EQ(cursor, data);
    }
    // A length near 2^32 does not wrap around the end.
    const uint8_t huge[] = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    const uint8_t* cursor = huge;
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, huge + sizeof(huge), 1, nullptr));
}

struct Reported {
    std::vector<float> values;
};

void Record(unsigned, void* user, float value) {
    ((Reported*)user)->values.push_back(value);
}

TEST(MsProgress, NestedTasksTakeTheirShare) {
    Reported reported;
    MsProgress progress;
    MsProgressInit(&progress, Record, &reported);
    MsProgressBegin(&progress, 0.5f);   // [0, 0.5]
    MsProgressBegin(&progress, 0.25f);  // [0, 0.125]
    MsProgressEnd(&progress);
    MsProgressBegin(&progress, 0.5f);  // [0.125, 0.375]
    MsProgressSet(&progress, 0.5f);
    MsProgressCancel(&progress);
    MsProgressEnd(&progress);
    // 0.125 ends the first inner task, 0.25 is the middle of [0.125, 0.375] and 0.5 ends the outer
    // task; the cancelled one adds nothing of its own.
    EXPECT_EQ(reported.values, (std::vector<float>{0.125f, 0.25f, 0.5f}));
    EXPECT_EQ(progress.m_tasks.Count(), 1u);
}

}  // namespace

namespace {

// A second attempt begins at its task's start again, so that its parts'
// shares do not carry the value past the end.
TEST(MsProgress, RewindStartsTheTaskAgain) {
    Reported reported;
    MsProgress progress;
    MsProgressInit(&progress, Record, &reported);
    MsProgressBegin(&progress, 0.5f);  // [0, 0.5]
    MsProgressBegin(&progress, 0.5f);  // [0, 0.25]
    MsProgressEnd(&progress);
    MsProgressRewind(&progress);
    MsProgressBegin(&progress, 1.0f);  // [0, 0.5] again
    MsProgressEnd(&progress);
    MsProgressEnd(&progress);
    // 0.25 ends the first attempt's part and 0 is the rewind. The second attempt's part takes the
    // whole range, so it and the outer task both end at 0.5.
    EXPECT_EQ(reported.values, (std::vector<float>{0.25f, 0.0f, 0.5f, 0.5f}));
}

}  // namespace
