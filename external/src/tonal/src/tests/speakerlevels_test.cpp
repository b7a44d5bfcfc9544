/*
 * Checks the system's pool of speaker level blocks, float arrays of pool.rows by pool.columns
 * stored row after row. The tests take a block, write and read its rows through the pool, and give
 * it back for a later take. The last one restarts the system in one speaker mode after another and
 * follows speaker numbers through rowOf to the rows that setRow fills.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "external/src/tonal/src/tests/sound_fixture.h"
#include "external/src/tonal/src/tonal_speakerlevels_pool.h"

namespace soundtest {
namespace {

using SpeakerLevels = SoundSystem;

TEST_F(SpeakerLevels, ABlockGivenBackIsTakenAgainCleared) {
    SpeakerLevelsPool& pool = system_->speakerLevels;
    ASSERT_EQ(pool.rows, 2);
    ASSERT_EQ(pool.columns, 6);
    float* first = nullptr;
    ASSERT_EQ(pool.take(&first), RESULT_OK);
    for (int32_t i = 0; i < pool.rows * pool.columns; ++i)
        EXPECT_EQ(first[i], 0.0f);
    const float ones[6] = {1, 1, 1, 1, 1, 1};
    // Dirties the block, so that the zeros found when it is taken again show a real clearing and
    // not memory that was never written.
    ASSERT_EQ(pool.setRow(first, 1, ones, 6), RESULT_OK);

    float* second = nullptr;
    ASSERT_EQ(pool.take(&second), RESULT_OK);  // the first is still in use
    EXPECT_NE(second, first);
    pool.giveBack(first);
    float* again = nullptr;
    ASSERT_EQ(pool.take(&again), RESULT_OK);
    EXPECT_EQ(again, first);
    for (int32_t i = 0; i < pool.rows * pool.columns; ++i)
        EXPECT_EQ(again[i], 0.0f);
}

TEST_F(SpeakerLevels, UnknownBlocksAreIgnoredAndEverySlotHoldsOne) {
    SpeakerLevelsPool& pool = system_->speakerLevels;
    // Two rows of six columns, the shape of a real block, so only its address marks it as foreign.
    float stranger[12] = {};
    pool.giveBack(stranger);  // before the slots exist
    std::vector<float*> taken;
    for (int32_t i = 0; i < system_->numChannels; ++i) {
        float* block = nullptr;
        ASSERT_EQ(pool.take(&block), RESULT_OK);
        taken.push_back(block);
    }
    pool.giveBack(stranger);
    // Starts out non-null, so the null check below proves that a failed take overwrites the
    // caller's pointer.
    float* none = reinterpret_cast<float*>(&none);
    EXPECT_EQ(pool.take(&none), RESULT_MEMORY);  // one per channel slot
    EXPECT_EQ(none, nullptr);
    // Every slot is in use, so this frees exactly one and the next take can only succeed with this
    // block.
    pool.giveBack(taken[3]);
    float* block = nullptr;
    ASSERT_EQ(pool.take(&block), RESULT_OK);
    EXPECT_EQ(block, taken[3]);
}

TEST_F(SpeakerLevels, RowsAreClampedAndBounded) {
    SpeakerLevelsPool& pool = system_->speakerLevels;
    float* block = nullptr;
    ASSERT_EQ(pool.take(&block), RESULT_OK);
    // Levels from 0 to 1 are kept, -1 becomes 0, 2 becomes 1 and NaN reads back as 0. The seventh
    // value backs the call that passes a count of 7.
    const float levels[7] = {-1.0f, 0.25f, 2.0f, NAN, 1.0f, 0.5f, 0.5f};
    ASSERT_EQ(pool.setRow(block, 1, levels, 6), RESULT_OK);
    float back[6];
    ASSERT_EQ(pool.getRow(block, 1, back, 6), RESULT_OK);
    const float expected[6] = {0.0f, 0.25f, 1.0f, 0.0f, 1.0f, 0.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back[i], expected[i]) << i;
    EXPECT_EQ(pool.setRow(block, 1, levels, 7), RESULT_TOO_MANY_CHANNELS);
    EXPECT_EQ(pool.setRow(block, 2, levels, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(pool.setRow(block, -1, levels, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(pool.getRow(block, 0, back, 0), RESULT_INVALID_PARAM);
    // Without a block a row reads as silence.
    ASSERT_EQ(pool.getRow(nullptr, 1, back, 6), RESULT_OK);
    // This element held 1.0 from the earlier read, so zero shows that the row was written and not
    // just skipped.
    EXPECT_EQ(back[2], 0.0f);
}

// Which speakers take levels in each speaker mode, and the rows they land in.
struct ModeCase {
    int32_t mode;
    int32_t outputChannels;
    // Can exceed outputChannels: surround has 5 channels but 6 rows, and no speaker uses row 3.
    int32_t rows;
    // Indexed by speaker number: in quad, speakers 4 and 5 land in rows 2 and 3.
    int8_t row[8];  // -1: refused
};

const ModeCase kModes[] = {
    {SPEAKERMODE_MONO, 1, 1, {0, -1, -1, -1, -1, -1, -1, -1}},
    {SPEAKERMODE_STEREO, 2, 2, {0, 1, -1, -1, -1, -1, -1, -1}},
    {SPEAKERMODE_QUAD, 4, 4, {0, 1, -1, -1, 2, 3, -1, -1}},
    {SPEAKERMODE_SURROUND, 5, 6, {0, 1, 2, -1, 4, 5, -1, -1}},
    {SPEAKERMODE_5POINT1, 6, 6, {0, 1, 2, 3, 4, 5, -1, -1}},
    {SPEAKERMODE_7POINT1, 8, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    // Two output channels, yet six speakers take levels: the block has six rows.
    {SPEAKERMODE_PROLOGIC, 2, 6, {0, 1, 2, 3, 4, 5, -1, -1}},
};

TEST_F(SpeakerLevels, EverySpeakerAModeTakesHasARowInsideTheBlock) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(Start(c.mode), RESULT_OK);
        SpeakerLevelsPool& pool = system_->speakerLevels;
        EXPECT_EQ(system_->outputChannels, c.outputChannels);
        EXPECT_EQ(pool.rows, c.rows);
        const int32_t columns = pool.columns;
        EXPECT_EQ(columns, system_->maxInputChannels);
        float* block = nullptr;
        {
            GuardedPool guard;
            ASSERT_EQ(pool.take(&block), RESULT_OK);
        }
        std::vector<float> levels(size_t(columns), 1.0f);
        for (int32_t speaker = 0; speaker < 9; ++speaker) {
            int32_t row = -1;
            TonalResult result = pool.rowOf(speaker, &row);
            // Speaker 8 lies past the table and must be refused in every mode.
            const int32_t expected = speaker < 8 ? c.row[speaker] : -1;
            if (expected < 0) {
                EXPECT_EQ(result, RESULT_INVALID_POSITION) << speaker;
                continue;
            }
            ASSERT_EQ(result, RESULT_OK) << speaker;
            EXPECT_EQ(row, expected);
            // The whole row, up to the block's last float before the guard page.
            ASSERT_EQ(pool.setRow(block, row, levels.data(), columns), RESULT_OK);
        }
        // With six columns, quad's last float would be index 4 * 6 - 1 = 23.
        EXPECT_EQ(block[c.rows * columns - 1], 1.0f);  // the last row is a speaker's too
        Stop();  // frees the guarded block
        GuardedPool::Restore();
    }
}

}  // namespace
}  // namespace soundtest
