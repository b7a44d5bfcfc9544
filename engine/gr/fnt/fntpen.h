// The pen: where the next glyph of a line goes, kerned against how far right
// the ink of earlier glyphs reaches in each quarter of the cell height.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/gr/fnt/fnthash.h"

struct FontPen {
    uint32_t m_pos = 0;
    uint32_t m_edge[4] = {};

    explicit FontPen(uint32_t column = 0) : m_pos(column), m_edge{column, column, column, column} {}

    // x - y, or x itself when y is larger.
    static uint32_t Less(uint32_t x, uint32_t y) { return y <= x ? x - y : x; }

    uint32_t Max() const { return std::max({m_pos, m_edge[0], m_edge[1], m_edge[2], m_edge[3]}); }

    // The glyph's column.
    uint32_t Place(const FontProfile& p, uint32_t gap, bool force) {
        if (!p.m_valid && !force) {
            m_pos = std::max(m_pos, m_edge[0]) + gap;
            return m_pos;
        }
        uint32_t reach = 0;
        for (unsigned k = 0; k < 4; ++k) {
            if (!p.m_width[k])
                continue;
            m_pos = std::max(m_pos, Less(m_edge[k], p.m_left[k]));
            reach = std::max(reach, p.m_left[k] + p.m_width[k]);
        }
        m_pos += gap;
        const uint32_t third = reach / 3;
        for (unsigned k = 0; k < 4; ++k) {
            if (m_edge[k] >= third)
                m_pos = std::max(m_pos, m_edge[k] - third);
        }
        return m_pos;
    }

    // How far right the line reaches after the glyph.
    uint32_t Advance(const FontProfile& p, uint32_t gap) {
        m_pos += gap;
        if (!p.m_valid) {
            const uint32_t edge = std::max(m_pos + p.m_width[0], m_edge[0] + gap);
            for (uint32_t& e : m_edge)
                e = edge;
            return edge;
        }
        uint32_t result = m_pos;
        for (unsigned k = 0; k < 4; ++k) {
            m_edge[k] = std::max(m_edge[k] + gap, m_pos + (p.m_width[k] ? p.m_left[k] + p.m_width[k] : 0));
            result = std::max(result, m_edge[k]);
        }
        return result;
    }

    uint32_t Space(uint32_t width) {
        const uint32_t to = Max() + width;
        m_pos = to;
        for (uint32_t& e : m_edge)
            e = to;
        return to;
    }
};
