#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"

#include <windows.h>

#include <cstdio>

#include "base/os/win32/core/ederror.h"

static_assert(sizeof(CritSect::m_opaque) == sizeof(CRITICAL_SECTION));
static_assert(alignof(CritSect) >= alignof(CRITICAL_SECTION));

static CRITICAL_SECTION* Sys(CritSect* cs) {
    return reinterpret_cast<CRITICAL_SECTION*>(cs->m_opaque);
}

#ifdef QM_CHECKS
// The ranked locks this thread holds, once per entry, in the order taken. One
// thread-local record, reached once per call: the compiler's thread-locals
// cost a call each time they are reached.
static const unsigned MAX_HELD = 32;
struct HeldLocks {
    const CritSect* locks[MAX_HELD];
    unsigned count;
};
static thread_local HeldLocks t_held;

// Before the report: it takes locks of its own, so it starts with a clean slate.
static void RankForget(HeldLocks& held) {
    held.count = 0;
}

static void RankTake(const CritSect* cs) {
    if (cs->m_rank == CRITSECT_RANK_ANY)
        return;
    HeldLocks& held = t_held;
    // Entering a held lock again never waits: it only counts, for its leave.
    bool again = false;
    for (unsigned i = 0; i < held.count && !again; ++i)
        again = held.locks[i] == cs;
    if (again && cs->m_entry == CRITSECT_NOT_REENTRANT) {
        static thread_local char t_text[80];
        snprintf(t_text, sizeof(t_text), "Lock of rank %u entered again by its holder", (unsigned)cs->m_rank);
        RankForget(held);
        ErrAssert(t_text, __FILE__, __LINE__);
    }
    for (unsigned i = 0; i < held.count && !again; ++i) {
        if (held.locks[i]->m_rank >= cs->m_rank) {
            static thread_local char t_text[80];
            snprintf(t_text, sizeof(t_text), "Lock of rank %u taken while one of rank %u is held",
                     (unsigned)cs->m_rank, (unsigned)held.locks[i]->m_rank);
            RankForget(held);
            ErrAssert(t_text, __FILE__, __LINE__);
        }
    }
    if (held.count == MAX_HELD) {
        RankForget(held);
        ASSERT_TEXT(false, "Too many locks held at once");
    }
    held.locks[held.count++] = cs;
}

static void RankDrop(const CritSect* cs) {
    if (cs->m_rank == CRITSECT_RANK_ANY)
        return;
    HeldLocks& held = t_held;
    for (unsigned i = held.count; i-- > 0;) {
        if (held.locks[i] == cs) {
            for (; i + 1 < held.count; ++i)
                held.locks[i] = held.locks[i + 1];
            --held.count;
            return;
        }
    }
    RankForget(held);
    ASSERT_TEXT(false, "Lock left that this thread never entered");
}
#else
static void RankTake(const CritSect*) {}
static void RankDrop(const CritSect*) {}
#endif

CritSect* CritSectInit(CritSect* cs, ECritSectRank rank, ECritSectEntry entry) {
    ASSERT(cs);
    InitializeCriticalSection(Sys(cs));
    cs->m_rank = rank;
    cs->m_entry = entry;
    return cs;
}

void CritSectDestroy(CritSect* cs) {
    DeleteCriticalSection(Sys(cs));
}

void CritSectEnter(CritSect* cs) {
    // Checked before the wait: an inversion is reported, not deadlocked on.
    RankTake(cs);
    EnterCriticalSection(Sys(cs));
}

void CritSectLeave(CritSect* cs) {
    RankDrop(cs);
    LeaveCriticalSection(Sys(cs));
}

bool CritSectHeld(const CritSect* cs) {
    // Only the owner writes its own id there, so the owner reads it safely.
    const CRITICAL_SECTION* sys = reinterpret_cast<const CRITICAL_SECTION*>(cs->m_opaque);
    return (DWORD)(uintptr_t)sys->OwningThread == GetCurrentThreadId();
}
