#include "base/rtl/array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = std::vector<int>;

V Values(const TArray<int>& a) {
    return V(a.begin(), a.end());
}

TArray<int> Make(std::initializer_list<int> values, unsigned step = ARRAY_DEFAULT_STEP) {
    TArray<int> a(step);
    a.Append(values.begin(), (unsigned)values.size());
    return a;
}

// An element that owns a resource and records its life.
struct Tracked {
    static std::string s_log;
    int id;
    unsigned* resource;
    Tracked() : id(-1), resource(new unsigned(0)) {}
    explicit Tracked(int i) : id(i), resource(new unsigned(i)) {}
    Tracked(const Tracked& o) : id(o.id), resource(new unsigned(*o.resource)) { s_log += "c" + std::to_string(id); }
    Tracked(Tracked&& o) : id(o.id), resource(o.resource) {
        o.resource = nullptr;
        s_log += "m" + std::to_string(id);
    }
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() {
        if (resource)
            s_log += "d" + std::to_string(id);
        delete resource;
    }
};
std::string Tracked::s_log;

}  // namespace

// The growth rule: (needed, alloc, step) -> (allocation, step afterwards).
TEST(Array, GrowthRuleTable) {
    struct Case {
        unsigned needed, alloc, step, result, stepAfter;
    } cases[] = {
        {1, 0, 64, 1, 64},           // first allocation is exact
        {5000, 0, 64, 5000, 64},     //
        {2, 1, 64, 2, 64},           // below the step: doubles
        {3, 2, 64, 4, 64},           //
        {33, 32, 64, 64, 64},        //
        {65, 64, 64, 128, 64},       // then by the step
        {129, 128, 64, 192, 64},     //
        {1000, 10, 64, 1000, 64},    // beyond twice the allocation: exact
        {100, 60, 16, 112, 16},      // a step or more beyond: up to a multiple of the step
        {1025, 1024, 64, 1152, 128}, // 16 steps reached: the step doubles
        {2049, 2048, 128, 2304, 256},
        {1100, 1024, 64, 1152, 64},  // 1100 >= 1024 + 64: multiple of 64
        {0xFFFFFFF0, 0xC0000000, 0x40000000, 0xFFFFFFF0, 0x40000000},  // no room to round up
    };
    for (const Case& c : cases) {
        unsigned step = c.step;
        EXPECT_EQ(ArrayCalcAlloc(c.needed, c.alloc, &step), c.result) << c.needed << " " << c.alloc;
        EXPECT_EQ(step, c.stepAfter) << c.needed << " " << c.alloc;
    }
}

TEST(Array, GrowingOneAtATime) {
    TArray<int> a;
    V allocs;
    for (int i = 0; i < 2400; ++i) {
        a.Add(i);
        if (allocs.empty() || allocs.back() != (int)a.Alloc())
            allocs.push_back((int)a.Alloc());
    }
    V expected = {1, 2, 4, 8, 16, 32, 64};
    for (int n = 128; n <= 1024; n += 64)
        expected.push_back(n);
    for (int n = 1152; n <= 2048; n += 128)
        expected.push_back(n);
    expected.push_back(2304);
    expected.push_back(2560);
    EXPECT_EQ(allocs, expected);
    EXPECT_EQ(a.Step(), 256u);
    for (int i = 0; i < 2400; ++i)
        ASSERT_EQ(a[i], i);
}

TEST(Array, ReserveAndSetCount) {
    TArray<int> a;
    a.SetCountExact(10);
    a.Reserve(1000, 3);
    EXPECT_EQ(a.Alloc(), 1000u);
    EXPECT_EQ(a.Count(), 3u);

    TArray<int> b(16);
    b.SetCountExact(60);
    b.ReserveExtra(40);
    EXPECT_EQ(b.Alloc(), 112u);
    EXPECT_EQ(b.Count(), 60u);

    int* block = b.Ptr();
    b.SetCount(5);  // keeps the block
    EXPECT_EQ(b.Ptr(), block);
    EXPECT_EQ(b.Alloc(), 112u);
    b.Trunc(2);
    EXPECT_EQ(b.Count(), 2u);
    EXPECT_EQ(b.Alloc(), 112u);
    EXPECT_EQ(b.Bytes(), 8u);
}

TEST(Array, SetAllocToZeroFreesTheBlock) {
    TArray<int> a = Make({1, 2, 3});
    a.SetAlloc(0, 0);
    EXPECT_EQ(a.Ptr(), nullptr);
    EXPECT_EQ(a.Alloc(), 0u);
    a.Add(7);
    EXPECT_EQ(a.Alloc(), 1u);
    a.Clear();
    EXPECT_EQ(a.Ptr(), nullptr);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Step(), 64u);
}

TEST(Array, CopyIsExactAndKeepsTheStep) {
    TArray<int> a(16);
    for (int i = 0; i < 20; ++i)
        a.Add(i);
    TArray<int> b(a);
    EXPECT_EQ(b.Alloc(), 20u);
    EXPECT_EQ(b.Step(), 16u);
    EXPECT_EQ(Values(b), Values(a));
    TArray<int> c;
    c = a;
    EXPECT_EQ(Values(c), Values(a));
    TArray<int> d(std::move(c));
    EXPECT_EQ(Values(d), Values(a));
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_EQ(c.Ptr(), nullptr);
}

TEST(Array, AccessorsAndEnds) {
    TArray<int> a = Make({4, 5, 6});
    EXPECT_EQ(a.Term(), a.Ptr() + 3);
    EXPECT_EQ(*a.Top(), 6);
    EXPECT_EQ(a.At(1), 5);
    a[1] = 9;
    EXPECT_EQ(Values(a), (V{4, 9, 6}));
}

TEST(Array, AddingAndRemoving) {
    TArray<int> a;
    EXPECT_EQ(a.Add(1), 0u);
    EXPECT_EQ(a.Add(2), 1u);
    *a.Add() = 3;
    EXPECT_EQ(a.Append(Make({4, 5}).Ptr(), 2), 3u);
    EXPECT_EQ(a.AppendArray(Make({6})), 5u);
    EXPECT_EQ(Values(a), (V{1, 2, 3, 4, 5, 6}));
    *a.Insert(0) = 0;
    a.Insert(3, 99);
    a.Insert(a.Count(), 7);
    EXPECT_EQ(Values(a), (V{0, 1, 2, 99, 3, 4, 5, 6, 7}));
    a.RemoveAt(3);
    a.RemoveAt(0);
    EXPECT_EQ(Values(a), (V{1, 2, 3, 4, 5, 6, 7}));
    a.RemoveUnordered(1);
    EXPECT_EQ(Values(a), (V{1, 7, 3, 4, 5, 6}));
    a.RemoveUnordered(5);
    EXPECT_EQ(Values(a), (V{1, 7, 3, 4, 5}));
    EXPECT_EQ(a.Pop(), 5);
    EXPECT_EQ(Values(a), (V{1, 7, 3, 4}));
    a.ClearRange(1, 2);
    EXPECT_EQ(Values(a), (V{1, 0, 0, 4}));
    EXPECT_EQ(a.Assign(Make({8, 9}).Ptr(), 2), 2u);
    EXPECT_EQ(Values(a), (V{8, 9}));
}

// Sources inside the array's own block survive the block moving.
TEST(Array, SourcesInsideTheArray) {
    TArray<int> a;
    a.SetCountExact(1);
    a[0] = 5;
    for (int i = 0; i < 6; ++i)
        a.Add(a[0]);
    EXPECT_EQ(Values(a), V(7, 5));
    TArray<int> b = Make({1, 2, 3});
    b.SetAlloc(3, 3);
    b.Append(b.Ptr(), b.Count());
    EXPECT_EQ(Values(b), (V{1, 2, 3, 1, 2, 3}));
    b.Insert(0, b[5]);
    EXPECT_EQ(Values(b), (V{3, 1, 2, 3, 1, 2, 3}));
    b.Assign(b.Ptr() + 4, 3);
    EXPECT_EQ(Values(b), (V{1, 2, 3}));
}

TEST(Array, EnsureIndexZeroFills) {
    TArray<int> a = Make({1});
    a.EnsureIndex(0);
    EXPECT_EQ(a.Count(), 1u);
    a.EnsureIndex(4, true);
    EXPECT_EQ(Values(a), (V{1, 0, 0, 0, 0}));
}

TEST(Array, AdoptAndDetach) {
    int* block = (int*)ALLOC(40);
    block[0] = 11;
    block[1] = 12;
    TArray<int> a;
    a.Adopt(block, 2);
    EXPECT_EQ(a.Alloc(), ExeHeapSize(block) / sizeof(int));
    EXPECT_EQ(Values(a), (V{11, 12}));
    int* back = a.Detach();
    EXPECT_EQ(back, block);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Ptr(), nullptr);
    FREE(back);
}

// Owning elements are built, moved and destroyed one by one, last first.
TEST(Array, OwningElements) {
    Tracked::s_log.clear();
    {
        TArray<Tracked> a;
        a.Add(Tracked(1));  // moved in; the temporary's destruction frees nothing
        EXPECT_EQ(Tracked::s_log, "m1");
        a.Add(Tracked(2));
        EXPECT_EQ(a[0].id, 1);
        EXPECT_EQ(*a[1].resource, 2u);
        a.SetCount(4);  // default-constructed
        EXPECT_EQ(a[3].id, -1);
        Tracked::s_log.clear();
        a.SetCount(2);  // dropped last first
        EXPECT_EQ(Tracked::s_log, "d-1d-1");
        Tracked::s_log.clear();
        a.Insert(0, Tracked(0));
        a.RemoveAt(1);
        EXPECT_EQ(a[0].id, 0);
        EXPECT_EQ(a[1].id, 2);
        Tracked::s_log.clear();
        TArray<Tracked> b(a);
        EXPECT_EQ(Tracked::s_log, "c0c2");
        Tracked::s_log.clear();
    }
    EXPECT_EQ(Tracked::s_log, "d2d0d2d0");
}

TEST(Array, NestedArrays) {
    TArray<TArray<unsigned>> outer;
    for (unsigned i = 0; i < 100; ++i) {
        TArray<unsigned>* inner = outer.Add();
        EXPECT_EQ(inner->Step(), 64u);
        for (unsigned j = 0; j <= i; ++j)
            inner->Add(j);
    }
    outer.RemoveAt(0);
    outer.RemoveUnordered(0);
    outer.ClearRange(0, 1);
    EXPECT_EQ(outer[0].Count(), 0u);
    EXPECT_EQ(outer[0].Ptr(), nullptr);
    EXPECT_EQ(outer[0].Step(), 64u);
    EXPECT_EQ(outer[1].Count(), 3u);
    TArray<unsigned> last = outer.Pop();
    EXPECT_EQ(last.Count(), 99u);
    EXPECT_EQ(last[98], 98u);
}

TEST(ArrayDeath, Checks) {
    TArray<int> a = Make({1, 2});
    TArray<int> empty;
    EXPECT_EXIT(a[2], testing::ExitedWithCode(1), "index < m_count");
    EXPECT_EXIT(empty.Top(), testing::ExitedWithCode(1), "m_count");
    EXPECT_EXIT(empty.Pop(), testing::ExitedWithCode(1), "this->m_count");
    EXPECT_EXIT(a.RemoveAt(2), testing::ExitedWithCode(1), "index < this->m_count");
    EXPECT_EXIT(a.RemoveUnordered(5), testing::ExitedWithCode(1), "index < this->m_count");
    EXPECT_EXIT(a.Trunc(3), testing::ExitedWithCode(1), "count <= this->m_count");
    EXPECT_EXIT(a.ClearRange(1, 0xFFFFFFFF), testing::ExitedWithCode(1), "index \\+ count <= m_count");
    EXPECT_EXIT(a.Insert(3), testing::ExitedWithCode(1), "index <= m_count");
    EXPECT_EXIT(a.ReserveExtra(0xFFFFFFFF), testing::ExitedWithCode(1), "n <= ~m_count");
    EXPECT_EXIT(a.SetCount(0x40000000), testing::ExitedWithCode(1), "newAlloc <= MAX_ALLOC / sizeof\\(T\\)");
}

TEST(Buffer, CountIsTheBlockSize) {
    TBuffer<unsigned> buf;
    EXPECT_EQ(buf.Count(), 0u);
    TBuffer<unsigned> nullCopy(buf);
    EXPECT_EQ(nullCopy.Ptr(), nullptr);
    buf.SetCount(5);
    EXPECT_EQ(buf.Count(), ExeHeapSize(buf.Ptr()) / 4);
    EXPECT_GE(buf.Count(), 5u);
    for (unsigned i = 0; i < 5; ++i)
        buf[i] = i * 3;
    TBuffer<unsigned> copy(buf);
    EXPECT_NE(copy.Ptr(), buf.Ptr());
    EXPECT_EQ(copy.Count(), buf.Count());
    EXPECT_EQ(copy[4], 12u);
    buf.Clear();
    EXPECT_EQ(buf.Count(), 0u);
    EXPECT_EXIT(copy[copy.Count()], testing::ExitedWithCode(1), "index < Count\\(\\)");
}

TEST(SortArray, FindIsALowerBound) {
    TSortArray<unsigned> empty;
    unsigned index = 99;
    EXPECT_EQ(empty.Find(5, &index), nullptr);
    EXPECT_EQ(index, 0u);

    TSortArray<unsigned> keys;
    for (unsigned k : {10u, 20u, 20u, 30u, 40u})
        keys.Add(k);
    struct Case {
        unsigned key, index;
        bool found;
    } cases[] = {{5, 0, false}, {10, 0, true}, {15, 1, false}, {20, 1, true},
                 {30, 3, true}, {40, 4, true}, {41, 5, false}, {0xFFFFFFFF, 5, false}};
    for (const Case& c : cases) {
        unsigned* found = keys.Find(c.key, &index);
        EXPECT_EQ(index, c.index) << c.key;
        EXPECT_EQ(found, c.found ? keys.Ptr() + c.index : nullptr) << c.key;
    }
}

TEST(SortArray, InsertAtTheFoundIndexKeepsOrder) {
    struct Pair {
        unsigned key;
        unsigned value;
    };
    TSortArray<Pair> map;
    for (unsigned k : {7u, 3u, 9u, 1u, 5u, 0u, 0xFFFFFFFFu}) {
        unsigned index;
        ASSERT_EQ(map.Find(k, &index), nullptr);
        map.InsertKey(index, k)->value = k * 2;
    }
    unsigned prev = 0;
    for (const Pair& p : map) {
        EXPECT_LE(prev, p.key);
        EXPECT_EQ(p.value, p.key * 2);
        prev = p.key;
    }
    unsigned index;
    EXPECT_EQ(map.Find(5, &index)->value, 10u);
}

TEST(BitArray, SetAndTest) {
    CBitArray bits;
    EXPECT_FALSE(bits.BitTest(100000));
    bits.SetBit(100);
    EXPECT_EQ(bits.Count(), 4u);
    EXPECT_TRUE(bits.BitTest(100));
    EXPECT_FALSE(bits.BitTest(99));
    EXPECT_FALSE(bits.BitTest(1000));
    bits.SetBit(3);
    bits.ClearBit(100);  // the last word empties: trimmed
    EXPECT_EQ(bits.Count(), 1u);
    EXPECT_EQ(bits[0], 8u);
    bits.ClearBit(3);
    EXPECT_EQ(bits.Count(), 0u);
}

TEST(BitArray, SetBitsAcrossAWordEdge) {
    CBitArray bits;
    bits.SetBits(26, 12, 0xABC);
    ASSERT_EQ(bits.Count(), 2u);
    EXPECT_EQ(bits[0], 0x3Cu << 26);  // the low 6 bits
    EXPECT_EQ(bits[1], 0x2Au);        // the high 6 bits
    bits.SetBits(28, 8, 0);           // clears into word 1
    EXPECT_EQ(bits[0], 0u);
    EXPECT_EQ(bits[1], 0x20u);
    bits.SetBits(0, 4, 0xF);
    bits.SetBits(32, 32, 0);  // the last word written is zero: trimmed
    EXPECT_EQ(bits.Count(), 1u);
    bits.SetBits(0, 32, 0xFFFFFFFF);
    EXPECT_EQ(bits[0], 0xFFFFFFFFu);
    EXPECT_EXIT(bits.SetBits(0, 4, 16), testing::ExitedWithCode(1), "!\\(value >> count\\)");
}

TEST(BitArray, SetBytesReplacesTheSet) {
    CBitArray bits;
    bits.SetBit(200);
    bits.SetBit(31);
    const unsigned char data[] = {0x01, 0x80, 0x00, 0x00, 0x00, 0xFF};
    bits.SetBytes(data, 3);
    EXPECT_EQ(bits.Count(), 1u);
    EXPECT_EQ(bits[0], 0x8001u);  // bit 31 and word 6 are gone
    bits.SetBytes(data, 6);
    EXPECT_EQ(bits.Count(), 2u);
    EXPECT_EQ(bits[1], 0xFF00u);
    bits.SetBytes(data + 2, 3);  // all zero
    EXPECT_EQ(bits.Count(), 0u);
}

TEST(BitArray, Or) {
    CBitArray a, b;
    a.SetBit(1);
    b.SetBit(70);
    b.SetBit(2);
    a.Or(b);
    EXPECT_EQ(a.Count(), 3u);
    EXPECT_TRUE(a.BitTest(1) && a.BitTest(2) && a.BitTest(70));
    CBitArray empty;
    a.Or(empty);
    EXPECT_EQ(a.Count(), 3u);
}

TEST(BitArray, FindNext) {
    CBitArray bits;
    EXPECT_EQ(bits.FindNextSet(0), -1);
    EXPECT_EQ(bits.FindNextClear(0), 0);
    bits.SetBits(0, 32, 0xFFFFFFFF);
    bits.SetBits(32, 8, 0xFF);
    bits.SetBit(70);
    EXPECT_EQ(bits.FindNextSet(0), 0);
    EXPECT_EQ(bits.FindNextSet(0, ~0u << 5), 5);
    EXPECT_EQ(bits.FindNextSet(1, ~0u << 8), 70);
    EXPECT_EQ(bits.FindNextSet(3), -1);
    EXPECT_EQ(bits.FindNextClear(0), 40);
    EXPECT_EQ(bits.FindNextClear(0, 0), 40);
    EXPECT_EQ(bits.FindNextClear(2, ~0u << 7), 71);
    bits.SetBits(64, 32, 0xFFFFFFFF);
    EXPECT_EQ(bits.FindNextClear(2), 96);  // past the last word
}

TEST(BlockGrid, CellsAndSeek) {
    CBlockGrid grid;
    grid.Init(70, 40);  // 3 x 2 blocks
    EXPECT_EQ(grid.BlocksPerRow(), 3u);
    EXPECT_EQ(grid.BlockCount(), 6u);
    *grid.Cell(33, 34) = 7;
    CBlockGridIter it(&grid, 0, 0, grid.Width(), grid.Height());
    it.Seek(33, 34);
    EXPECT_EQ(*it.Cell(), 7u);
    EXPECT_EQ(it.RunLength(), 31u);
    it.Seek(5, 64);  // past the last block: cell (0, 0)
    EXPECT_EQ(it.X(), 0u);
    EXPECT_EQ(it.Y(), 0u);
    EXPECT_EQ(it.Cell(), grid.Cell(0, 0));
}

TEST(BlockGrid, WalkVisitsEachCellOnceInRowOrder) {
    CBlockGrid grid;
    grid.Init(96, 64);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 96; ++x)
            *grid.Cell(x, y) = y << 16 | x;
    struct Rect {
        unsigned x0, y0, x1, y1;
    } rects[] = {{0, 0, 96, 64}, {30, 5, 70, 9}, {31, 31, 33, 33}, {90, 60, 500, 500}, {5, 5, 5, 9}};
    for (const Rect& r : rects) {
        unsigned expected = 0;
        unsigned runs = 0;
        unsigned x = r.x0, y = r.y0;
        unsigned x1 = std::min(r.x1, 96u), y1 = std::min(r.y1, 64u);
        for (CBlockGridIter it(&grid, r.x0, r.y0, r.x1, r.y1); it.Valid(); it.Next()) {
            ASSERT_EQ(*it.Cell(), y << 16 | x) << r.x0 << "," << r.y0;
            ASSERT_EQ(it.X(), x);
            ASSERT_EQ(it.Y(), y);
            if (x % 32 + it.RunLength() > 32)
                ADD_FAILURE() << "a run crosses a block edge";
            ++expected;
            if (++x == x1) {
                x = r.x0;
                ++y;
                ++runs;
            }
        }
        EXPECT_EQ(expected, x1 > r.x0 && y1 > r.y0 ? (x1 - r.x0) * (y1 - r.y0) : 0u);
    }
}
