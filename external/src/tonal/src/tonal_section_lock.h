#pragma once

#include "external/src/tonal/win32/src/tonal_assert.h"
#include "external/src/tonal/win32/src/tonal_os.h"

namespace tonal {

// Enter and leave a section that may not be made yet.
inline void Enter(TonalCritSection* section) {
    if (section)
        TonalCritSectionEnter(section);
}

inline void Leave(TonalCritSection* section) {
    if (section)
        TonalCritSectionLeave(section);
}

// Holds a critical section for a scope. A null section is our own fault (a lock
// used before it was made), never something to skip.
class SectionLock {
public:
    explicit SectionLock(TonalCritSection* section) : section_(section) {
        TONAL_ASSERT(section_);
        TonalCritSectionEnter(section_);
    }
    ~SectionLock() { TonalCritSectionLeave(section_); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    TonalCritSection* section_;
};

}  // namespace tonal
