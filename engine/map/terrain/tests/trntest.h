// Shared by the terrain's tests: bits written most significant first, the
// sections of bloated data, and the map rectangle of a size.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/terrain.h"

namespace trntest {

// Fixture bits, most significant first; written apart from the decoder's own writer.
class Bits {
public:
    void Put(unsigned count, uint32_t value) {
        for (unsigned i = count; i--;) {
            m_acc = m_acc << 1 | ((value >> i) & 1);
            if (++m_count == 8) {
                m_bytes.push_back((uint8_t)m_acc);
                m_acc = m_count = 0;
            }
        }
    }
    void Align() {
        if (m_count)
            Put(8 - m_count, 0);
    }
    const std::vector<uint8_t>& Bytes() {
        Align();
        return m_bytes;
    }

private:
    std::vector<uint8_t> m_bytes;
    unsigned m_acc = 0;
    unsigned m_count = 0;
};

struct Section {
    unsigned tag;
    std::vector<uint8_t> content;
};

// The sections after the magic and version of bloated data.
inline std::vector<Section> Sections(const uint8_t* data, size_t bytes) {
    std::vector<Section> sections;
    size_t at = 8;
    while (at + 5 <= bytes) {
        uint32_t length;
        memcpy(&length, data + at + 1, 4);
        if (length > bytes - at - 5)
            break;
        sections.push_back({data[at], std::vector<uint8_t>(data + at + 5, data + at + 5 + length)});
        at += 5 + length;
    }
    return sections;
}

inline TrnRect MapRect(unsigned dimsX, unsigned dimsY) {
    return {-1536.0f, -2048.0f, -1536.0f + 96.0f * (float)dimsX, -2048.0f + 96.0f * (float)dimsY};
}

// Bytes written over data at an offset: a case of damaged data.
struct ByteChange {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;

    std::vector<uint8_t> Apply(const std::vector<uint8_t>& data) const {
        std::vector<uint8_t> changed = data;
        memcpy(&changed[at], bytes.data(), bytes.size());
        return changed;
    }
};

// A progress whose reports are kept.
struct Progress {
    Progress() { MsProgressInit(&progress, Report, this); }
    static void Report(unsigned, void* user, float value) { ((Progress*)user)->values.push_back(value); }
    MsProgress progress;
    std::vector<float> values;
};

}  // namespace trntest
