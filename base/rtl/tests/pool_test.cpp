/*
 * Checks the block pool from outside, through the addresses it returns. ChunkRuns turns a series
 * of allocations into the lengths of the chunks behind them, which show the doubling and its
 * restart after Destroy. The other tests cover the order in which freed blocks come back and the
 * sizes a block may have.
 */
#include "base/rtl/pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A chunk hands out its blocks from the highest address down, one block apart,
// so the chunk sizes can be read off the sequence of addresses.
std::vector<unsigned> ChunkRuns(CFixedPool* pool, unsigned size, unsigned blocks) {
    std::vector<unsigned> runs;
    unsigned char* previous = nullptr;
    for (unsigned i = 0; i < blocks; ++i) {
        unsigned char* block = (unsigned char*)pool->Alloc(size, "PoolTest");
        // Only a block that ends where the previous one began continues the run; any other address
        // opens a new chunk.
        if (previous && block + size == previous)
            runs.back()++;
        else
            runs.push_back(1);
        previous = block;
    }
    return runs;
}

unsigned Sum(const std::vector<unsigned>& values) {
    unsigned sum = 0;
    for (unsigned value : values)
        sum += value;
    return sum;
}

}  // namespace

TEST(FixedPool, ChunksDoubleBetweenTheSizeLimits) {
    // The first count for small blocks equals what fits in 256 bytes (256 / 24 = 10, 256 / 8 = 32)
    // and the last what fits in 32768 (1365 and 4096). Sizes 300 and 1024 go from 1 to 512. The
    // repeated last count shows that growth has ended.
    struct Case {
        unsigned size;
        std::vector<unsigned> chunks;
    } cases[] = {
        {24, {10, 20, 40, 80, 160, 320, 640, 1280, 1365, 1365}},
        {1024, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 512}},
        {300, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 512}},
        {8, {32, 64, 128, 256, 512, 1024, 2048, 4096, 4096}},
    };
    for (const Case& c : cases) {
        CFixedPool pool;
        // Asking for exactly the sum fills the last chunk, so its run is complete.
        EXPECT_EQ(ChunkRuns(&pool, c.size, Sum(c.chunks)), c.chunks) << "size " << c.size;
    }
}

TEST(FixedPool, FreedBlockIsHandedOutFirst) {
    CFixedPool pool;
    void* a = pool.Alloc(24, "PoolTest");
    void* b = pool.Alloc(24, "PoolTest");
    EXPECT_EQ((unsigned char*)a - (unsigned char*)b, 24);
    pool.Free(a);
    pool.Free(b);
    // Freed blocks come back last in, first out: b was freed after a.
    EXPECT_EQ(pool.Alloc(24, "PoolTest"), b);
    EXPECT_EQ(pool.Alloc(24, "PoolTest"), a);
}

TEST(FixedPool, BlocksNeedNoAlignment) {
    // 12-byte blocks put every other link word off an 8-byte boundary on 64-bit.
    CFixedPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(pool.Alloc(12, "PoolTest"));
    for (void* block : blocks)
        pool.Free(block);
    for (int i = 99; i >= 0; --i)
        EXPECT_EQ(pool.Alloc(12, "PoolTest"), blocks[i]);
}

TEST(FixedPool, DestroyStartsTheSizingOver) {
    CFixedPool pool;
    EXPECT_EQ(ChunkRuns(&pool, 24, 30), (std::vector<unsigned>{10, 20}));
    pool.Destroy();
    // Without the restart the next chunk would hold 40 blocks, and these 30 would form a single
    // run.
    EXPECT_EQ(ChunkRuns(&pool, 24, 30), (std::vector<unsigned>{10, 20}));
    // Destroying an already empty pool must do no harm.
    pool.Destroy();
    pool.Destroy();
}

TEST(FixedPoolDeath, BlockSmallerThanAPointerIsRefused) {
    CFixedPool pool;
    // A free block keeps the link to the next one in its own bytes, so it must have room for a
    // pointer.
    EXPECT_EXIT(pool.Alloc(sizeof(void*) - 1, "PoolTest"), testing::ExitedWithCode(1), "size >= sizeof\\(void\\*\\)");
}
