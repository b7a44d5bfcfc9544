// Memory that ends exactly where a no-access page begins: a read or write one
// byte past the end stops the test program at once. The model for every test
// of code that walks outside data or writes levels of a given size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gr/img/imgcalc.h"

namespace imgtest {

class CGuarded {
public:
    static constexpr size_t PAGE = 4096;

    explicit CGuarded(size_t count) {
        const size_t pages = (count + PAGE - 1) / PAGE;
        m_base = (uint8_t*)VirtualAlloc(nullptr, (pages + 1) * PAGE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old;
        VirtualProtect(m_base + pages * PAGE, PAGE, PAGE_NOACCESS, &old);
        m_ptr = m_base + pages * PAGE - count;
    }
    ~CGuarded() { VirtualFree(m_base, 0, MEM_RELEASE); }
    CGuarded(const CGuarded&) = delete;
    CGuarded& operator=(const CGuarded&) = delete;
    uint8_t* Ptr() const { return m_ptr; }

private:
    uint8_t* m_base;
    uint8_t* m_ptr;
};

// A level table whose every level ends at its own no-access page.
class CGuardedLevels {
public:
    CGuardedLevels(EGrFormat format, Coord2u dims, unsigned levels) : m_format(format), m_dims(dims) {
        m_bits.assign(levels + 1, nullptr);
        for (unsigned level = 0; level < levels; ++level) {
            m_storage.emplace_back(new CGuarded(LevelBytes(level)));
            m_bits[level] = m_storage.back()->Ptr();
        }
    }
    void** Bits() { return m_bits.data(); }
    unsigned Levels() const { return (unsigned)m_storage.size(); }
    uint8_t* Level(unsigned level) const { return (uint8_t*)m_bits[level]; }
    unsigned LevelBytes(unsigned level) const { return ImgCalcFormatLevelSize(m_format, m_dims, level); }
    std::vector<uint8_t> Copy(unsigned level) const {
        return std::vector<uint8_t>(Level(level), Level(level) + LevelBytes(level));
    }

private:
    EGrFormat m_format;
    Coord2u m_dims;
    std::vector<void*> m_bits;
    std::vector<std::unique_ptr<CGuarded>> m_storage;
};

}  // namespace imgtest
