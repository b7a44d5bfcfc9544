/*
 * Checks the counting allocator: block headers, total and per-thread byte counts, failure reports,
 * thread slots and reference-counted shared blocks. The pool is one global object, and several
 * tests expect absolute totals, so a test has to free what it takes or later ones fail. Tests of
 * failing allocations use a fixture that swaps in routines which can be told to return null and a
 * callback that records the report.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_memory.h"

namespace {

const TonalMemPool& Pool() {
    return *TonalMemGetPool();
}

// Stays set until a test clears it, so it fails each request meanwhile, not just one.
bool s_failNext;
void* FailingAlloc(uint32_t size, uint32_t) {
    return s_failNext ? nullptr : malloc(size);
}
// A failure returns before realloc is reached, so the old block stays valid, as with the standard
// function.
void* FailingRealloc(void* block, uint32_t size, uint32_t) {
    return s_failNext ? nullptr : realloc(block, size);
}

std::string s_reported;
uintptr_t s_reportedSize;
// Only reports of kind 1 are kept; for these the data is text and the value is the requested size.
// The text is copied into a string for the test to compare later.
void Report(tonal::SystemI*, int kind, void* data, uintptr_t value) {
    if (kind == 1) {
        s_reported = static_cast<const char*>(data);
        s_reportedSize = value;
    }
}

// Installs failing routines and the debug callback for one test.
class MemFailure : public testing::Test {
protected:
    void SetUp() override {
        s_failNext = false;
        s_reported.clear();
        TonalMemSetRoutines(FailingAlloc, FailingRealloc, nullptr);
        TonalGetGlobals()->debugCallback = Report;
    }
    // Puts back the default routines, so blocks from the fixture's routines are freed within the
    // test body.
    void TearDown() override {
        TonalMemSetRoutines(nullptr, nullptr, nullptr);
        TonalGetGlobals()->debugCallback = nullptr;
    }
};

struct SlotData {
    int slot;
    void* block;
};

// Runs on a second thread, where id 0 stands for that calling thread, and leaves its block for the
// creator to free.
DWORD WINAPI AllocateOnce(void* p) {
    auto* d = static_cast<SlotData*>(p);
    d->slot = TonalMemThreadSlot(0);
    d->block = TonalMemAlloc(40, "unit", 1, 0, false);
    return 0;
}

}  // namespace

TEST(Mem, HeaderCountsAndPeak) {
    int32_t before = Pool().bytesInUse;
    auto* block = static_cast<uint8_t*>(TonalMemAllocClear(100, "unit", 1, 0));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block[i], 0);
    // The 16 bytes before a block hold its size first and the allocating thread's slot last.
    uint32_t header[4];
    memcpy(header, block - 16, 16);
    EXPECT_EQ(header[0], 100u);
    EXPECT_EQ(header[1], 0u);
    EXPECT_EQ(int(header[3]), TonalMemThreadSlot(0));
    EXPECT_EQ(Pool().bytesInUse, before + 100);
    EXPECT_GE(Pool().peak, before + 100);

    // Growing replaces the old size in the count: 100 becomes 300, not 400.
    block = static_cast<uint8_t*>(TonalMemRealloc(block, 300, "unit", 2, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Pool().bytesInUse, before + 300);
    EXPECT_EQ(TonalMemFree(block, "unit", 3, 0), RESULT_OK);
    EXPECT_EQ(Pool().bytesInUse, before);
}

TEST(Mem, ReallocOfNullAllocates) {
    void* block = TonalMemRealloc(nullptr, 8, "unit", 1, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Pool().bytesInUse, 8);
    TonalMemFree(block, "unit", 1, 0);
}

TEST_F(MemFailure, FailedAllocationIsReportedWithSourceAndLine) {
    s_failNext = true;
    EXPECT_EQ(TonalMemAlloc(64, "external\\src\\tonal\\src\\tonal_systemi", 123, 0, false), nullptr);
    EXPECT_EQ(s_reported, "external\\src\\tonal\\src\\tonal_systemi (123)");
    EXPECT_EQ(s_reportedSize, 64u);
    EXPECT_EQ(Pool().bytesInUse, 0);
}

// A caller that gets null still owns the old block, so its ten bytes must remain both readable and
// counted.
TEST_F(MemFailure, FailedReallocationKeepsTheOldBlock) {
    auto* block = static_cast<char*>(TonalMemAlloc(10, "unit", 1, 0, false));
    memcpy(block, "abcdefghi", 10);
    s_failNext = true;
    EXPECT_EQ(TonalMemRealloc(block, 1000, "unit", 2, 0), nullptr);
    EXPECT_EQ(Pool().bytesInUse, 10);
    EXPECT_STREQ(block, "abcdefghi");
    EXPECT_EQ(s_reported, "unit (2)");
    s_failNext = false;
    TonalMemFree(block, "unit", 3, 0);
}

TEST(Mem, ThreadsPastTheSlotLimitShareTheLastCounter) {
    // Thread ids are reused: a slot an ended thread of an earlier test left
    // under the new thread's id is let go first, or the new thread would
    // inherit it.
    SlotData data = {};
    HANDLE thread = CreateThread(nullptr, 0, AllocateOnce, &data, CREATE_SUSPENDED, nullptr);
    TonalMemThreadSlotRelease(GetThreadId(thread));

    // Fill every free slot with made-up thread ids.
    int own = TonalMemThreadSlot(0);
    uint32_t fakeIds[TONAL_MEM_THREAD_SLOTS];
    int claimed = 0;
    // The ids are claimed one after another until the shared slot is answered, which means that no
    // slot of its own was left for that id.
    for (uint32_t id = 0x7fff0000; claimed < TONAL_MEM_THREAD_SLOTS; ++id) {
        int slot = TonalMemThreadSlot(id);
        if (slot == TONAL_MEM_SHARED_SLOT)
            break;
        fakeIds[claimed++] = id;
    }
    EXPECT_EQ(TonalMemThreadSlot(0x7ffffff0), TONAL_MEM_SHARED_SLOT);
    EXPECT_EQ(TonalMemThreadSlot(0), own);  // an existing slot is kept

    // A new thread without a slot counts in the shared counter.
    const int32_t shared = Pool().threadBytes[TONAL_MEM_SHARED_SLOT - 1];
    // The thread was created suspended, so its id was known early and it first allocates now, when
    // the slots are full. Slots count from 1, hence the - 1 in the index.
    ResumeThread(thread);
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    EXPECT_EQ(data.slot, TONAL_MEM_SHARED_SLOT);
    EXPECT_EQ(Pool().threadBytes[TONAL_MEM_SHARED_SLOT - 1], shared + 40);
    // This thread frees a block that the other one allocated, yet the shared counter drops: a free
    // is booked to the slot that was charged, not to the caller's.
    TonalMemFree(data.block, "unit", 2, 0);
    EXPECT_EQ(Pool().threadBytes[TONAL_MEM_SHARED_SLOT - 1], shared);

    // Left claimed, the made-up ids would push threads of later tests into the shared slot.
    for (int i = 0; i < claimed; ++i)
        TonalMemThreadSlotRelease(fakeIds[i]);
    TonalMemThreadSlotRelease(0x12345);  // no slot: ignored
}

// A lookup has to search the taken slots for the id before it settles for a free one, even if the
// free one comes first.
TEST(Mem, AThreadKeepsItsSlotWhenAnEarlierOneFrees) {
    const uint32_t first = 0x7ffe0001, second = 0x7ffe0002;
    int a = TonalMemThreadSlot(first);
    int b = TonalMemThreadSlot(second);
    ASSERT_LT(a, b);
    TonalMemThreadSlotRelease(first);
    // Claiming the freed earlier slot would count the thread's bytes twice.
    EXPECT_EQ(TonalMemThreadSlot(second), b);
    TonalMemThreadSlotRelease(second);
}

// Both blocks are still held when measured, so the difference is 24 + 8 = 32.
TEST(Mem, SnapshotMeasuresTheCallingThread) {
    TonalMemMark snapshot;
    TonalMemSnapshot(&snapshot);
    void* a = TonalMemAlloc(24, "unit", 1, 0, false);
    void* b = TonalMemAlloc(8, "unit", 1, 0, false);
    EXPECT_EQ(TonalMemUsedSince(&snapshot), 32);
    TonalMemFree(a, "unit", 1, 0);
    TonalMemFree(b, "unit", 1, 0);
}

// Releasing an empty holder is accepted. Two references count 16384 bytes once; the first release
// changes nothing in the total, and the last one frees the block and clears the pointer.
TEST(Mem, SharedBlockLivesWhileReferenced) {
    TonalSharedBlock shared = {};
    EXPECT_EQ(TonalSharedBlockRelease(&shared, "unit", 1), RESULT_OK);
    void* first = TonalSharedBlockAddRef(&shared, 16384, "unit", 1);
    void* second = TonalSharedBlockAddRef(&shared, 16384, "unit", 2);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Pool().bytesInUse, 16384);
    TonalSharedBlockRelease(&shared, "unit", 3);
    EXPECT_EQ(Pool().bytesInUse, 16384);
    TonalSharedBlockRelease(&shared, "unit", 4);
    EXPECT_EQ(Pool().bytesInUse, 0);
    EXPECT_EQ(shared.block, nullptr);
}
