// Critical sections: every lock of the program. A holder may enter again.
#pragma once

// A lock's place in the order of locks (critsectrank.h, which the lock's owner includes).
enum ECritSectRank : unsigned;

// Opaque storage for the system's critical section, kept out of this header
// so that portable modules need no Windows headers.
struct CritSect {
    alignas(void*) unsigned char m_opaque[sizeof(void*) == 8 ? 40 : 24];
    ECritSectRank m_rank;
};

CritSect* CritSectInit(CritSect* cs, ECritSectRank rank);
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
