// Test helpers over whole images: random content, one level decoded to
// ARGB 8888, and owned image blocks.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "base/os/win32/core/exeheap.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgmem.h"

namespace imgtest {

inline void FillRandom(void* bits, size_t bytes, std::mt19937* random) {
    uint8_t* p = (uint8_t*)bits;
    for (size_t i = 0; i < bytes; ++i)
        p[i] = (uint8_t)(*random)();
}

// A level of any non-paletted format as ARGB 8888 texels, row by row.
inline std::vector<uint32_t> DecodeLevel(EGrFormat format, const void* bits, Coord2u dims) {
    std::vector<uint32_t> argb((size_t)dims.x * dims.y);
    void* dest = argb.data();
    ImgBltLevels(&dest, nullptr, GR_FORMAT_ARGB8888, nullptr, &bits, nullptr, format, nullptr, dims, 1, 0, nullptr);
    return argb;
}

// An image of every level of the chain (or `levels`), freed with the object.
class CImage {
public:
    CImage(EGrFormat format, Coord2u dims, unsigned levels = 0)
        : m_format(format), m_dims(dims), m_bits(ImgMemAlloc(format, dims, levels, nullptr)) {
        m_levels = 0;
        while (m_bits[m_levels])
            ++m_levels;
    }
    ~CImage() { ExeHeapFree(m_bits); }
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    void** Bits() const { return m_bits; }
    unsigned Levels() const { return m_levels; }
    Coord2u Dims(unsigned level) const { return ImgCalcLevelDims(m_dims, level); }
    unsigned LevelBytes(unsigned level) const { return ImgCalcFormatLevelSize(m_format, m_dims, level); }
    std::vector<uint8_t> Level(unsigned level) const {
        const uint8_t* p = (const uint8_t*)m_bits[level];
        return std::vector<uint8_t>(p, p + LevelBytes(level));
    }
    std::vector<uint32_t> Decode(unsigned level) const { return DecodeLevel(m_format, m_bits[level], Dims(level)); }
    void Randomise(std::mt19937* random) const {
        for (unsigned n = 0; n < m_levels; ++n)
            FillRandom(m_bits[n], LevelBytes(n), random);
    }

private:
    EGrFormat m_format;
    Coord2u m_dims;
    void** m_bits;
    unsigned m_levels;
};

}  // namespace imgtest
