// Critical sections: every lock of the program. A holder may enter again,
// unless the lock is made not to be re-entered.
#pragma once

// A lock's place in the order of locks (critsectrank.h, which the lock's owner includes).
enum ECritSectRank : unsigned;

// A layer whose holder calls out to other layers under its lock makes the lock
// not re-entrant: a call back into the layer would run on the state its holder
// is in the middle of changing. Test builds (QM_CHECKS) stop at such a re-entry
// of a ranked lock, as they stop at a lock taken out of order.
enum ECritSectEntry : unsigned { CRITSECT_REENTRANT, CRITSECT_NOT_REENTRANT };

// Opaque storage for the system's critical section, kept out of this header
// so that portable modules need no Windows headers.
struct CritSect {
    alignas(void*) unsigned char m_opaque[sizeof(void*) == 8 ? 40 : 24];
    ECritSectRank m_rank;
    ECritSectEntry m_entry;
};

CritSect* CritSectInit(CritSect* cs, ECritSectRank rank, ECritSectEntry entry = CRITSECT_REENTRANT);
void CritSectDestroy(CritSect* cs);
void CritSectEnter(CritSect* cs);
void CritSectLeave(CritSect* cs);
// True when the calling thread holds it: for asserting a lock rule.
bool CritSectHeld(const CritSect* cs);

// Holds a critical section for one scope.
class CCritSectLock {
public:
    explicit CCritSectLock(CritSect* cs) : m_cs(cs) { CritSectEnter(cs); }
    ~CCritSectLock() { CritSectLeave(m_cs); }
    CCritSectLock(const CCritSectLock&) = delete;
    CCritSectLock& operator=(const CCritSectLock&) = delete;

private:
    CritSect* m_cs;
};
