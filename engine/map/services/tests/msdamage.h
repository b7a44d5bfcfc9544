// Shared by the map parts' tests of damaged chunks: where each tagged
// section of a bloated chunk begins, and tables of damages made in place.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/rtl/endian.h"

namespace mstest {

// The content offset of each tag's section of a bloated chunk whose sections
// follow a header of headerBytes (0 for a tag that is not there).
inline std::vector<size_t> Sections(const std::vector<uint8_t>& data, size_t headerBytes) {
    std::vector<size_t> at(256, 0);
    for (size_t p = headerBytes; p + 5 <= data.size();) {
        at[data[p]] = p + 5;
        p += 5 + LeGet32(&data[p + 1]);
    }
    return at;
}

// A damage: what it shows, and its change of the chunk, given the sections.
struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>*, const std::vector<size_t>&)> apply;
};

inline void Put16(std::vector<uint8_t>* d, size_t at, uint32_t v) {
    LePut16(&(*d)[at], v);
}

inline void Put32(std::vector<uint8_t>* d, size_t at, uint32_t v) {
    LePut32(&(*d)[at], v);
}

}  // namespace mstest
