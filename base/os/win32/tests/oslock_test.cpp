#include "base/os/win32/oslock.h"

#include <gtest/gtest.h>

TEST(OsLock, CreatedAtStartUp) {
    OsLock* lock = OsLockGet();
    EXPECT_EQ(lock->m_status, 0u);
    ASSERT_NE(lock->m_semaphore, nullptr);
    ASSERT_NE(lock->m_event, nullptr);
    EXPECT_EQ(WaitForSingleObject(lock->m_semaphore, 0), (DWORD)WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(lock->m_event, 0), (DWORD)WAIT_TIMEOUT);
    // The semaphore holds at most 1024; the event resets itself.
    EXPECT_FALSE(ReleaseSemaphore(lock->m_semaphore, OS_LOCK_SEMAPHORE_MAX + 1, nullptr));
    EXPECT_TRUE(ReleaseSemaphore(lock->m_semaphore, OS_LOCK_SEMAPHORE_MAX, nullptr));
    SetEvent(lock->m_event);
    EXPECT_EQ(WaitForSingleObject(lock->m_event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(lock->m_event, 0), (DWORD)WAIT_TIMEOUT);
    OsLockDestroy();
    EXPECT_EQ(lock->m_semaphore, nullptr);
    OsLockInit();
    EXPECT_EQ(WaitForSingleObject(lock->m_semaphore, 0), (DWORD)WAIT_TIMEOUT);
}

TEST(OsLockDeath, DestroyWhileBusy) {
    EXPECT_EXIT(
        {
            OsLockGet()->m_status = 1;
            OsLockDestroy();
        },
        testing::ExitedWithCode(1), "!m_status");
}
