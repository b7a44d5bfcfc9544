#include "base/rtl/fifo.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

TEST(Fifo, ReserveGrowthRule) {
    struct Case {
        unsigned capacity;
        unsigned step;
        unsigned request;
        unsigned newCapacity;
        unsigned newStep;
    } cases[] = {
        {8, 0, 9, 16, 0},        // doubles below the default step
        {60, 0, 100, 124, 64},   // takes the default step from here on
        {0, 0, 37, 37, 0},       // the first buffer is exact
        {8, 0, 16, 16, 0},       // at least double: exact
        {60, 0, 130, 130, 0},
        {8, 0, 5, 8, 0},         // never shrinks
        {100, 16, 110, 116, 16}, // one step is enough
        {100, 16, 150, 160, 16}, // else the request rounded up to the step
        {10, 64, 30, 74, 64},
        {10, 64, 64, 64, 64},    // at least the step: exact
    };
    for (const Case& c : cases) {
        TFifo<void*> fifo(c.step);
        fifo.Reserve(c.capacity, 0);
        ASSERT_EQ(fifo.Capacity(), c.capacity);
        fifo.Reserve(c.request, 0);
        EXPECT_EQ(fifo.Capacity(), c.newCapacity) << c.capacity << " -> " << c.request;
        EXPECT_EQ(fifo.Step(), c.newStep) << c.capacity << " -> " << c.request;
    }
}

TEST(Fifo, ReserveDropsTheOldestEntries) {
    TFifo<unsigned> fifo;
    for (unsigned i = 1; i <= 5; ++i)
        fifo.Push(i);
    fifo.Pop();
    fifo.Push(6);  // wraps to the buffer's start
    fifo.Reserve(0, 2);
    ASSERT_EQ(fifo.Count(), 2u);
    EXPECT_EQ(fifo.Pop(), 5u);
    EXPECT_EQ(fifo.Pop(), 6u);
}

TEST(Fifo, GrowingKeepsTheOrder) {
    // Growth meets the live entries wrapped, unwrapped and ending at the buffer's end;
    // a neighbour block sometimes stops the heap from growing the buffer in place.
    std::mt19937 random(5);
    for (unsigned round = 0; round < 200; ++round) {
        std::vector<void*> neighbours;
        TFifo<unsigned> fifo(round % 3 ? 0 : 4);
        std::deque<unsigned> reference;
        unsigned next = 0;
        for (unsigned op = 0; op < 300; ++op) {
            if (random() % 3 || reference.empty()) {
                fifo.Push(next);
                reference.push_back(next++);
            } else {
                ASSERT_EQ(fifo.Peek(), reference.front());
                ASSERT_EQ(fifo.Pop(), reference.front());
                reference.pop_front();
            }
            if (random() % 16 == 0)
                neighbours.push_back(ALLOC(16));
        }
        ASSERT_EQ(fifo.Count(), reference.size());
        for (unsigned expected : reference)
            ASSERT_EQ(fifo.Pop(), expected);
        for (void* block : neighbours)
            FREE(block);
    }
}

TEST(FifoDeath, PopOfAnEmptyQueueIsRefused) {
    TFifo<void*> fifo;
    fifo.Push(nullptr);
    fifo.Pop();
    EXPECT_EXIT(fifo.Pop(), testing::ExitedWithCode(1), "m_count");
}
