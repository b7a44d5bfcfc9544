// What reading a chunk allocates: a prop count from the chunk sizes nothing
// before the placements it counts are known to be there. The program's
// allocations go through a counter of the largest block asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "base/rtl/endian.h"
#include "engine/map/props/propsint.h"
#include "engine/map/props/tests/propstest.h"
#include "engine/map/services/tests/msdamage.h"

namespace {

bool s_watching;
size_t s_largest;

// The largest block asked for while run runs.
template <class F>
size_t LargestAllocation(F run) {
    s_largest = 0;
    s_watching = true;
    run();
    s_watching = false;
    return s_largest;
}

}  // namespace

void* operator new(size_t bytes) {
    if (s_watching && bytes > s_largest)
        s_largest = bytes;
    if (void* block = malloc(bytes ? bytes : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t bytes) {
    return operator new(bytes);
}

void operator delete(void* block) noexcept {
    free(block);
}

void operator delete[](void* block) noexcept {
    free(block);
}

void operator delete(void* block, size_t) noexcept {
    free(block);
}

void operator delete[](void* block, size_t) noexcept {
    free(block);
}

namespace {

using propstest::Generate;
using propstest::SMALL_MAP;

const unsigned HUGE_COUNT = 0xFFFF;

// Both forms with a count of 65535 props before their few placements: each
// is refused, and allocates no more than the whole chunk does.
TEST(PropsAlloc, ACountPastThePlacementsSizesNothing) {
    const propstest::Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    std::vector<uint8_t> bloat = g.bloat;
    mstest::Put16(&bloat, mstest::Sections(bloat, 5)[0], HUGE_COUNT);
    const size_t whole = LargestAllocation([&] {
        Props* props = PropsImport((unsigned)g.bloat.size(), g.bloat.data(), SMALL_MAP, g.Names(), true);
        ASSERT_TRUE(props);
        PropsDestroy(props);
    });
    const size_t damaged = LargestAllocation([&] {
        EXPECT_FALSE(PropsImport((unsigned)bloat.size(), bloat.data(), SMALL_MAP, g.Names(), true));
    });
    EXPECT_LE(damaged, whole);

    std::vector<uint8_t> strip = g.strip;
    const size_t countAt = 6;  // after the header and the section's tag
    ASSERT_EQ(strip[5], PROPS_SECTION_PLACEMENTS);
    mstest::Put16(&strip, countAt, HUGE_COUNT);
    const size_t wholeBloat = LargestAllocation([&] {
        TArray<uint8_t> out;
        EXPECT_TRUE(PropsBloat((unsigned)g.strip.size(), g.strip.data(), g.Names(), nullptr, &out));
    });
    const size_t damagedBloat = LargestAllocation([&] {
        TArray<uint8_t> out;
        EXPECT_FALSE(PropsBloat((unsigned)strip.size(), strip.data(), g.Names(), nullptr, &out));
    });
    EXPECT_LE(damagedBloat, wholeBloat);
}

}  // namespace
