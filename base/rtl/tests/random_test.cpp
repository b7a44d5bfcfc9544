/*
 * Checks three generators against number sequences worked out separately: the seedable
 * CRandomStream, the two-part generator kept per property context, and the shared 15-bit one.
 * Draws go to the generator of the current context, while threads on the default context share a
 * single one. Several tests therefore switch contexts or run threads, then compare the draws with
 * the known sequence. The remaining tests pin down the ends of the ranges, the treatment of zero
 * seeds and the refusal of bad arguments.
 */
#include "base/rtl/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/rtl/prop.h"

// Both tables computed apart from the code, by this Python:
//   def step(s):
//       t = (48271 * s - (s // 44488) * 0x7FFFFFFF) & 0xFFFFFFFF
//       if t >= 0x80000000: t = (t + 0x80000000) & 0xFFFFFFFF
//       return t or 0x075BD924
//   def mwc(z, w):
//       w = (36969 * (w & 0xFFFF) + (w >> 16)) & 0xFFFFFFFF or 0x159A55E5
//       z = (18000 * (z & 0xFFFF) + (z >> 16)) & 0xFFFFFFFF or 0x1F123BB5
//       return z, w, ((w << 16) + z) & 0xFFFFFFFF
const unsigned STREAM_SEED_1[] = {
    48271,      182605794,  1291394886, 1914720637, 2078669042, 407403954,  1288507955,
    2146111392, 331871952,  1710472019, 1891052940, 2076567359, 2036278918, 745643941,
    1152752291, 1057061444, 1201510604, 1027511155, 708651893,  68513940,
};
// The draws of a fresh context, and also those after RandomSeed(0, 0).
const unsigned MWC_DEFAULT[] = {0x30ED45A2, 0x8AF31F06, 0xF0696900, 0xBCF1D885,
                                0x995A2466, 0x06027F58, 0x6529E57F, 0xF2E194A9};
// With both seeds 1, the first draw is 36969 in the upper half and 18000 in the lower: 0x9069 and
// 0x4650.
const unsigned MWC_SEED_1_1[] = {0x90694650, 0x5E60D900, 0xE708E34F, 0x294DDE49};

TEST(RandomStream, RepeatsTheSeededSequence) {
    CRandomStream stream(1);
    for (unsigned expected : STREAM_SEED_1)
        ASSERT_EQ(stream.Next(), expected);
}

// The textbook generator adds 2^31 - 1 to a negative intermediate; this one
// adds 2^31, so such a step gives one more. From seed 1 the fifth step is the
// first: 2078669041 in the textbook sequence.
TEST(RandomStream, DiffersFromTheTextbookExactlyOnNegativeIntermediates) {
    unsigned negatives = 0;
    // The stride samples some twenty thousand seeds across the whole range. In 64 bits the product
    // seed * 48271 cannot overflow.
    for (uint64_t seed = 1; seed < 0x7FFFFFFF; seed += 104729) {
        const unsigned textbook = (unsigned)(seed * 48271 % 0x7FFFFFFF);
        // 0x7FFFFFFF = 48271 * 44488 + 3399, so this difference is congruent to 48271 * seed and
        // fits in 32 bits. It goes negative when the second term is the larger one.
        const bool negative = 48271 * (seed % 44488) < 3399 * (seed / 44488);
        negatives += negative;
        ASSERT_EQ(CRandomStream((unsigned)seed).Next(), textbook + negative) << seed;
    }
    EXPECT_GT(negatives, 0u);
    // 1914720637 is the fourth draw from seed 1, so this step gives the fifth entry of the table.
    EXPECT_EQ(CRandomStream(1914720637).Next(), 2078669041u + 1);
}

TEST(RandomStream, SeedsAndEnds) {
    CRandomStream zero(0), fixed(123459876);
    // Seed 0 is replaced by 123459876, which is 0x075BD924, the same value a step puts in place of
    // a zero result.
    EXPECT_EQ(zero.Seed(), 123459876u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(zero.Next(), fixed.Next());
    // Seeds above 2^31 - 1 step like their residue.
    EXPECT_EQ(CRandomStream(0xFFFFFFFF).Next(), 48271u);
    // An intermediate of -1 reaches 2^31 - 1, whose own intermediate is 0.
    CRandomStream top(247665088);
    EXPECT_EQ(top.Next(), 0x7FFFFFFFu);
    EXPECT_EQ(top.Next(), 0x075BD924u);
    // Float divides so that the highest state gives exactly 1. Since a state of 0 does not come
    // out of a step, the results lie above 0 and up to 1.
    CRandomStream topFloat(247665088);
    EXPECT_EQ(topFloat.Float(), 1.0f);
}

TEST(RandomStream, RangesAreInclusive) {
    CRandomStream stream(42);
    // Seven counters let the values 1 to 6 serve as indexes.
    unsigned seen[7] = {};
    for (int i = 0; i < 600; ++i) {
        const unsigned v = stream.Range(1, 6);
        ASSERT_TRUE(v >= 1 && v <= 6) << v;
        ++seen[v];
    }
    for (unsigned v = 1; v <= 6; ++v)
        EXPECT_GT(seen[v], 0u) << v;
    EXPECT_EQ(stream.Range(5, 5), 5u);
    // This is the widest range accepted. The draw still stays below 2^31, as the numbers of the
    // generator do.
    EXPECT_LT(stream.Range(0, 0xFFFFFFFE), 0x80000000u);
    for (int i = 0; i < 100; ++i) {
        const float f = stream.Float();
        ASSERT_TRUE(f > 0 && f <= 1) << f;
    }
}

TEST(RandomStreamDeath, RangeWiderThan32Bits) {
    CRandomStream stream(42);
    // The number of values, max - min + 1, would wrap to 0 for this range.
    EXPECT_EXIT(stream.Range(0, 0xFFFFFFFF), testing::ExitedWithCode(1), "max - min < 0xFFFFFFFF");
    EXPECT_EXIT(stream.Range(6, 1), testing::ExitedWithCode(1), "max >= min");
}

TEST(RandomMwc, StepsAndResetsAZeroStream) {
    RandomContext gen = {1, 1, 1, 1};
    // With every part 1 the upper halves are 0, so one step leaves w = 36969 and z = 18000, and
    // the result is (w << 16) + z.
    EXPECT_EQ(RandomMwcNext(&gen), (36969u << 16) + 18000);
    RandomContext dead = {0, 0, 0, 0};
    // A zero state would stay zero, so each half is reset to its default: (0x159A55E5 << 16) +
    // 0x1F123BB5, cut to 32 bits, is 0x74F73BB5.
    EXPECT_EQ(RandomMwcNext(&dead), 0x74F73BB5u);
    EXPECT_EQ(dead.w, RANDOM_SEED2_DEFAULT);
    EXPECT_EQ(dead.z, RANDOM_SEED1_DEFAULT);
    RandomContext top = {0, 0, 0, 0xFFFFFFFF};
    const float f = RandomMwcFloat(&top);
    EXPECT_TRUE(f >= 0 && f <= 1);
}

// A thread running a fresh property context.
class RandomContextGen : public testing::Test {
protected:
    // Flags of 0 let the slot factories run, which gives the context a generator of its own.
    void SetUp() override { PropContextSet(m_context = PropContextCreate(0)); }
    void TearDown() override {
        // The thread leaves the context before it is destroyed.
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    PropContext* m_context = nullptr;
};

TEST_F(RandomContextGen, NewContextDrawsTheDefaultSequence) {
    for (unsigned expected : MWC_DEFAULT)
        ASSERT_EQ(RandomGetUnsigned(), expected);
    RandomSeed(1, 1);
    for (unsigned expected : MWC_SEED_1_1)
        ASSERT_EQ(RandomGetUnsigned(), expected);
    // Zero stands for the default seed here, so the sequence starts over from its beginning.
    RandomSeed(0, 0);
    for (unsigned expected : MWC_DEFAULT)
        ASSERT_EQ(RandomGetUnsigned(), expected);
}

TEST_F(RandomContextGen, EachContextHasItsOwnGenerator) {
    PropContext* other = PropContextCreate(0);
    for (unsigned expected : MWC_DEFAULT) {
        ASSERT_EQ(RandomGetUnsigned(), expected);
        // The two contexts draw in turn, and both must see the full sequence. A common generator
        // would hand the second one the next value instead.
        PropContextSet(other);
        ASSERT_EQ(RandomGetUnsigned(), expected);
        PropContextSet(m_context);
    }
    PropContextDestroy(other);
}

TEST_F(RandomContextGen, RangesAndFloats) {
    // RandomGetRange leaves out its upper end, unlike CRandomStream::Range, so 5 is the only
    // possible value.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(RandomGetRange(5, 6), 5u);
    for (int i = 0; i < 200; ++i) {
        const unsigned v = RandomGetRange(10, 20);
        ASSERT_TRUE(v >= 10 && v < 20) << v;
        const float f = RandomGetFloat();
        ASSERT_TRUE(f >= 0 && f <= 1) << f;
        const float g = RandomGetFloatRange(-2, 2);
        ASSERT_TRUE(g >= -2 && g <= 2) << g;
    }
}

TEST(RandomDefault, TheDefaultContextHasAStaticGenerator) {
    ASSERT_TRUE(PropIsDefault());
    RandomSeed(0, 0);
    for (unsigned expected : MWC_DEFAULT)
        ASSERT_EQ(RandomGetUnsigned(), expected);
}

// Threads without a context of their own share the default generator: together
// they draw its sequence, each value once.
TEST(RandomDefault, ThreadsWithoutAContextShareTheSequence) {
    const unsigned THREADS = 4, DRAWS = 100000;
    RandomSeed(0, 0);
    std::vector<unsigned> drawn[THREADS];
    std::vector<std::thread> threads;
    // Each thread fills a vector of its own, so the generator is the only thing they share.
    for (auto& values : drawn)
        threads.emplace_back([&values] {
            for (unsigned i = 0; i < DRAWS; ++i)
                values.push_back(RandomGetUnsigned());
        });
    for (auto& t : threads)
        t.join();
    std::vector<unsigned> all, expected;
    for (auto& values : drawn)
        all.insert(all.end(), values.begin(), values.end());
    // This private generator starts from the same state as RandomSeed(0, 0) and shows what 400000
    // draws in a row must give.
    RandomContext gen = {RANDOM_SEED1_DEFAULT, RANDOM_SEED2_DEFAULT, RANDOM_SEED1_DEFAULT, RANDOM_SEED2_DEFAULT};
    for (unsigned i = 0; i < THREADS * DRAWS; ++i)
        expected.push_back(RandomMwcNext(&gen));
    // Which thread gets which value depends on timing, so only the sorted collections are
    // compared. A step lost between two threads would show up as a repeated value.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(all == expected);
}

// By the same Python: s = (214013 * s + 2531011) & 0xFFFFFFFF; (s >> 16) & 0x7FFF
TEST(RandomShared, RepeatsTheSeededSequence) {
    const unsigned SEED_1[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    const unsigned SEED_12345[] = {7584, 19164, 25795, 22125};
    // The second pass shows that seeding restarts the sequence.
    for (int pass = 0; pass < 2; ++pass) {
        RandomSharedSeed(1);
        for (unsigned expected : SEED_1)
            EXPECT_EQ(RandomShared(), expected);
    }
    RandomSharedSeed(12345);
    for (unsigned expected : SEED_12345)
        EXPECT_EQ(RandomShared(), expected);
    unsigned highest = 0;
    for (int i = 0; i < 100000; ++i)
        highest = std::max(highest, RandomShared());
    // The results have 15 bits, and this many draws are enough to reach the highest.
    EXPECT_EQ(highest, RANDOM_SHARED_MAX);
}

TEST(RandomDeath, EmptyRange) {
    // With the upper end left out, a range from 6 to 6 holds no value.
    EXPECT_EXIT(RandomGetRange(6, 6), testing::ExitedWithCode(1), "max > min");
}

// A draw in a context without slots ends the process instead of falling back to the default
// generator.
TEST(RandomDeath, ContextWithoutGenerator) {
    EXPECT_EXIT(
        {
            PropContextSet(PropContextCreate(PROP_CONTEXT_NO_SLOTS));
            RandomGetUnsigned();
        },
        testing::ExitedWithCode(1), "failed: context ");
}
