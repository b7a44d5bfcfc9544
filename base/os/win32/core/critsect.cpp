#include "base/os/win32/core/critsect.h"

#include <windows.h>

#include "base/os/win32/core/ederror.h"

static_assert(sizeof(CritSect) == sizeof(CRITICAL_SECTION));
static_assert(alignof(CritSect) >= alignof(CRITICAL_SECTION));

static CRITICAL_SECTION* Sys(CritSect* cs) {
    return reinterpret_cast<CRITICAL_SECTION*>(cs->m_opaque);
}

CritSect* CritSectInit(CritSect* cs) {
    ASSERT(cs);
    InitializeCriticalSection(Sys(cs));
    return cs;
}

void CritSectDestroy(CritSect* cs) {
    DeleteCriticalSection(Sys(cs));
}

void CritSectEnter(CritSect* cs) {
    EnterCriticalSection(Sys(cs));
}

void CritSectLeave(CritSect* cs) {
    LeaveCriticalSection(Sys(cs));
}

bool CritSectHeld(const CritSect* cs) {
    // Only the owner writes its own id there, so the owner reads it safely.
    const CRITICAL_SECTION* sys = reinterpret_cast<const CRITICAL_SECTION*>(cs->m_opaque);
    return (DWORD)(uintptr_t)sys->OwningThread == GetCurrentThreadId();
}
