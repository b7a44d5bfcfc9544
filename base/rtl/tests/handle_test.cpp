/*
 * Drives the handle table from creation to last close: HandleCreate wraps a counted object in a
 * record, HandleDuplicate adds a second record for the same object, and the object dies with its
 * last handle. A static destruction count and the table's own record and chunk counts show the
 * result. Those counts span the process, so a test built on the HandleTable fixture must close
 * what it opens. The death tests run their failing call in a child process, which leaves the
 * parent's table as it was.
 */
#include "base/rtl/handle.h"
#include "base/rtl/handletest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// Atomic because ManyThreads destroys objects from eight threads at once.
std::atomic<int> s_destroyed;

class CTestObject : public CHandleObject {
public:
    ~CTestObject() override { ++s_destroyed; }
};

const uint32_t KEY = HANDLE_KEY_FILE;

// The new object is held by this handle alone, so closing the handle destroys it unless a
// duplicate was made.
HandleRec* NewHandle(uint32_t key = KEY) {
    return HandleCreate(new CTestObject, "HFile", key, nullptr, nullptr);
}

class HandleTable : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so a record leaked earlier is not blamed on
        // this test's own chunk arithmetic.
        ASSERT_EQ(HandleTestAllocCount(), 0u);
        s_destroyed = 0;
    }
    void TearDown() override {
        EXPECT_EQ(HandleTestAllocCount(), 0u);
        EXPECT_EQ(HandleTestChunkCount(), 0u);
    }
};
}  // namespace

TEST(Handle, Keys) {
    // The first character lands in the highest used byte: 'c' 0x63, 'm' 0x6D, 'd' 0x64 give
    // 0x00636D64.
    EXPECT_EQ(HandleKey("cmd"), 0x00636D64u);
    EXPECT_EQ(HANDLE_KEY_MODEL, 0x6D646C20u);
    EXPECT_EQ(HANDLE_KEY_FILE, 0x66696C65u);
}

TEST_F(HandleTable, ChunksGrowBy256AndGoWhenEmpty) {
    std::vector<HandleRec*> handles;
    for (int i = 0; i < 256; ++i)
        handles.push_back(NewHandle());
    EXPECT_EQ(HandleTestChunkCount(), 1u);
    // The first record of a chunk comes first, then the rest from the last down.
    EXPECT_EQ(handles[1], handles[0] + 255);
    // For i from 1 to 255, handle i sits at offset 256 - i: 255 for the second handle, 1 for the
    // last.
    EXPECT_EQ(handles[255], handles[0] + 1);
    handles.push_back(NewHandle());
    EXPECT_EQ(HandleTestChunkCount(), 2u);
    EXPECT_EQ(HandleTestAllocCount(), 257u);
    for (HandleRec* handle : handles)
        HandleClose(handle);
    EXPECT_EQ(s_destroyed, 257);
    EXPECT_EQ(HandleTestChunkCount(), 0u);

    HandleRec* fresh = NewHandle();
    EXPECT_EQ(HandleTestChunkCount(), 1u);
    HandleClose(fresh);
}

TEST_F(HandleTable, ClosedRecordsWaitForTheAllocationListToRunDry) {
    // Stays open so that closing the other record does not empty the chunk and release it.
    HandleRec* keep = NewHandle();
    HandleRec* closed = NewHandle();
    HandleClose(closed);
    std::vector<HandleRec*> handles;
    // 256 records less the open one and the closed one leave 254 that were never used.
    for (int i = 0; i < 254; ++i) {
        handles.push_back(NewHandle());
        EXPECT_NE(handles.back(), closed);
    }
    EXPECT_EQ(HandleTestChunkCount(), 1u);
    // The allocation list is empty now: the selector flips to the closed record.
    handles.push_back(NewHandle());
    EXPECT_EQ(handles.back(), closed);
    EXPECT_EQ(HandleTestChunkCount(), 1u);
    for (HandleRec* handle : handles)
        HandleClose(handle);
    HandleClose(keep);
}

TEST_F(HandleTable, KeysAndObjects) {
    CTestObject* object = new CTestObject;
    HandleRec* handle = HandleCreate(object, "HFile", KEY, nullptr, nullptr);
    EXPECT_EQ(HandleGetObject(handle, KEY), object);
    EXPECT_EQ(handle->typeName, "HFile");
    EXPECT_EQ(HandleGetObject(nullptr, KEY), nullptr);
    // HandleGetObject lends the pointer without adding a reference; the single count belongs to
    // the handle.
    EXPECT_EQ(object->RefCount(), 1);

    // A record created with key 0 accepts whichever key is asked. It takes its own reference, so
    // the count goes to 2 and the object outlives this handle's close.
    HandleRec* anyKey = HandleCreate(object, "HProfile", 0, nullptr, nullptr);
    EXPECT_EQ(HandleGetObject(anyKey, HANDLE_KEY_MODEL), object);
    EXPECT_EQ(HandleGetObject(anyKey, 0), object);
    EXPECT_EQ(object->RefCount(), 2);
    HandleClose(anyKey);
    HandleCloseSafe(handle);
    HandleCloseSafe(nullptr);
    EXPECT_EQ(s_destroyed, 1);
}

namespace {
// Both callbacks append to one list, so their relative order can be checked; a close has null as
// its second entry.
std::vector<std::pair<HandleRec*, HandleRec*>> s_calls;
CHandleObject* s_objectAtClose;
void OnClose(HandleRec* rec) {
    s_calls.push_back({rec, nullptr});
    s_objectAtClose = rec->object;
}
void OnDuplicate(HandleRec* oldRec, HandleRec* newRec) {
    s_calls.push_back({oldRec, newRec});
}
}  // namespace

TEST_F(HandleTable, DuplicateKeepsTheObjectUntilTheLastClose) {
    s_calls.clear();
    CTestObject* object = new CTestObject;
    HandleRec* first = HandleCreate(object, "HFile", KEY, OnClose, OnDuplicate);
    HandleRec* second = HandleDuplicate(first);
    EXPECT_NE(second, first);
    EXPECT_EQ(HandleGetObject(second, KEY), object);
    EXPECT_EQ(second->typeName, first->typeName);
    EXPECT_EQ(second->onClose, &OnClose);
    EXPECT_EQ(object->RefCount(), 2);

    // Starts as non-null, so the null found after the close proves that the callback ran and saw
    // the record's object already cleared.
    s_objectAtClose = object;
    HandleClose(first);
    EXPECT_EQ(s_destroyed, 0);
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_EQ(s_objectAtClose, nullptr);
    // The closed record can still be read because the second handle keeps their chunk allocated.
    EXPECT_EQ(first->accessKey, HANDLE_KEY_FREE);
    HandleClose(second);
    EXPECT_EQ(s_destroyed, 1);
    const std::vector<std::pair<HandleRec*, HandleRec*>> expected = {
        {first, second}, {first, nullptr}, {second, nullptr}};
    EXPECT_EQ(s_calls, expected);
}

TEST_F(HandleTable, ManyThreads) {
    const int THREADS = 8;
    const int ROUNDS = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // The index is captured by value because the loop changes it while the threads run.
        threads.emplace_back([t] {
            std::vector<HandleRec*> held;
            for (int i = 0; i < ROUNDS; ++i) {
                HandleRec* handle = NewHandle();
                HandleRec* copy = HandleDuplicate(handle);
                HandleClose(handle);
                EXPECT_NE(HandleGetObject(copy, KEY), nullptr);
                held.push_back(copy);
                // Keep a varying number alive so chunks come and go.
                if ((i + t) % 300 == 0) {
                    // Thread 0 drains at rounds 0, 300, 600 and so on, thread 7 at 293, 593 and so
                    // on, so the threads do not empty their lists in step.
                    for (HandleRec* h : held)
                        HandleClose(h);
                    held.clear();
                }
            }
            for (HandleRec* h : held)
                HandleClose(h);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Two handles per object still mean one destruction: 8 * 2000 = 16000.
    EXPECT_EQ(s_destroyed, THREADS * ROUNDS);
}

TEST(HandleDeath, Misuse) {
    // Kept open through the checks so that the chunk stays and the stale record's cleared object
    // field can be read.
    HandleRec* handle = NewHandle();
    HandleRec* stale = NewHandle();
    HandleClose(stale);
    EXPECT_EXIT(HandleGetObject(stale, KEY), testing::ExitedWithCode(1), "rec->object");
    EXPECT_EXIT(HandleClose(stale), testing::ExitedWithCode(1), "rec->object");
    EXPECT_EXIT(HandleGetObject(handle, HANDLE_KEY_MODEL), testing::ExitedWithCode(1),
                "accessKey \\(0x6d646c20\\) != rec->accessKey \\(0x66696c65\\),  recObject \\(0x");
    EXPECT_EXIT(HandleDuplicate(nullptr), testing::ExitedWithCode(1), "handle");
    EXPECT_EXIT(delete (CTestObject*)HandleGetObject(handle, KEY), testing::ExitedWithCode(1), "!m_refCount");
    HandleClose(handle);
}
