#pragma once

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

// Holds a critical section for a scope; a section not made yet is skipped.
class SectionLock {
public:
    explicit SectionLock(TonalCritSection* section) : section_(section) {
        if (section_)
            TonalCritSectionEnter(section_);
    }
    ~SectionLock() {
        if (section_)
            TonalCritSectionLeave(section_);
    }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    TonalCritSection* section_;
};

}  // namespace tonal
