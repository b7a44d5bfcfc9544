/*
 * Holds the one static lock object; the constructor of a static guard creates its handles and the
 * guard's destructor closes them, so no other code needs to call the init or destroy function.
 */
#include "base/os/win32/oslock.h"

#include "base/os/win32/core/ederror.h"

static OsLock s_lock;

void OsLockInit() {
    s_lock.m_status = 0;
    s_lock.m_semaphore = CreateSemaphoreW(nullptr, 0, OS_LOCK_SEMAPHORE_MAX, nullptr);
    s_lock.m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void OsLockDestroy() {
    ASSERT_TEXT(!s_lock.m_status, "!m_status");
    if (s_lock.m_semaphore)
        CloseHandle(s_lock.m_semaphore);
    if (s_lock.m_event)
        CloseHandle(s_lock.m_event);
    // Cleared so that a repeated destroy closes no handle twice.
    s_lock.m_semaphore = nullptr;
    s_lock.m_event = nullptr;
}

OsLock* OsLockGet() {
    return &s_lock;
}

namespace {
struct COsLockLifetime {
    COsLockLifetime() { OsLockInit(); }
    ~COsLockLifetime() { OsLockDestroy(); }
};
COsLockLifetime s_lifetime;
}  // namespace
