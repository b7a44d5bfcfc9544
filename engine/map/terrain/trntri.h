// The triangle map of a chunk box map: each leaf box b of s tiles keeps the
// tree of its mesh in 4 s^2 - 2 bits from b's bit offset (the high-detail
// vertex offset of its top-left tile), bit t set when triangle t exists. The
// tree is the beginning of the whole chunk's triangle tree, its vertices
// scaled by s / 32; the mesh is the existing triangles that are not split.
#pragma once

#include <cstdint>

#include "base/os/win32/core/ederror.h"
#include "engine/map/terrain/trntables.h"

namespace ITerrain {

// One leaf box's tree in a triangle map; a tree over a const map is only read.
class TriTree {
public:
    TriTree(const uint8_t* bits, unsigned box)
        : m_bits(const_cast<uint8_t*>(bits)), m_offset(TrnGetTables().nodes[box].hiresVertex),
          m_size(TrnGetTables().nodes[box].size) {}

    unsigned NodeCount() const { return 4 * m_size * m_size - 2; }
    // The first triangle of the finest level, half a tile; those have no children.
    unsigned FinestFirst() const { return NodeCount() / 2 - 1; }
    bool HasChildren(unsigned t) const { return t < FinestFirst(); }
    bool Exists(unsigned t) const {
        const unsigned bit = m_offset + t;
        return (m_bits[bit / 8] >> (bit % 8)) & 1;
    }
    bool IsSplit(unsigned t) const { return HasChildren(t) && (Exists(2 * t + 2) || Exists(2 * t + 3)); }

    void Set(unsigned t) {
        const unsigned bit = m_offset + t;
        m_bits[bit / 8] |= (uint8_t)(1u << (bit % 8));
    }
    // Only the two halves of the box remain.
    void Reset() {
        const unsigned count = NodeCount();
        if (m_offset % 8) {
            ASSERT_TEXT(m_offset % 8 == 4, "m_bitOffset % 8 == 4");
            ASSERT_TEXT(count == 2, "nodeCount == 2");
            m_bits[m_offset / 8] &= 0x0F;
        } else {
            for (unsigned byte = m_offset / 8; byte < (m_offset + count + 7) / 8; ++byte)
                m_bits[byte] = 0;
        }
        Set(0);
        Set(1);
    }

    // Calls emit(t) for every triangle of the mesh, triangle 0's before 1's,
    // a triangle's first child's before its second's. A triangle that is
    // missing with no children is drawn as its finest descendants.
    template <class Emit>
    void ForEachDrawn(Emit&& emit) const {
        uint16_t stack[2 * TRN_BT_LEVELS + 2];
        unsigned depth = 0;
        stack[depth++] = 1;
        stack[depth++] = 0;
        while (depth) {
            const unsigned t = stack[--depth];
            if (HasChildren(t) && (Exists(2 * t + 2) || Exists(2 * t + 3) || !Exists(t))) {
                stack[depth++] = (uint16_t)(2 * t + 3);
                stack[depth++] = (uint16_t)(2 * t + 2);
                continue;
            }
            emit(t);
        }
    }

private:
    uint8_t* m_bits;
    unsigned m_offset;
    unsigned m_size;
};

// Corner k (0 the right angle, then the hypotenuse's ends) of triangle t of
// box's tree, in tiles of the chunk.
inline TrnPos8 TriCorner(unsigned box, unsigned t, unsigned k) {
    const TrnTables& tables = TrnGetTables();
    const TrnTriangle& tri = tables.triangles[t];
    const TrnQuadNode& node = tables.nodes[box];
    const TrnPos8 at = tables.vertices[k == 0 ? tri.apex : k == 1 ? tri.b : tri.c];
    return {(uint8_t)(node.pos.x + (at.x >> node.level)), (uint8_t)(node.pos.y + (at.y >> node.level))};
}

}  // namespace ITerrain
