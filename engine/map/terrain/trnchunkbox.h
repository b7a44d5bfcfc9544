// A chunk's box map: which quadtree nodes of the chunk exist (a split node's
// four children exist), with the list of its leaves in curve order. Leaf
// lists keep four values inline and the rest in 34-byte chain nodes of one
// buffer that all boxes of a terrain share, addressed by 16-bit indices.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/terrain/trntables.h"

namespace ITerrain {

const unsigned CHAIN_VALUES = 16;
const unsigned CHAIN_MAX_NODES = (1 << 16) - 1;
const unsigned BOX_MAP_BYTES = 172;  // byte 0, then one bit per node 1 .. 1364
const unsigned TRI_MAP_BYTES = 512;  // the leaf boxes' triangles, the LOD's own
const unsigned BOX_INLINE = 4;

struct ChainNode {
    uint16_t link;  // next node, 0 = none
    uint16_t values[CHAIN_VALUES];
};

// The shared buffer; node 0 is never handed out, so index 0 means "none".
class ChainBuffer {
public:
    ChainBuffer();
    uint16_t Alloc();
    // Returns a whole chain to the free list.
    void FreeChain(uint16_t head);
    ChainNode& At(uint16_t index) { return m_nodes[index]; }
    unsigned Count() const { return m_nodes.Count(); }
    unsigned FreeCount() const;

private:
    TArray<ChainNode> m_nodes;
    uint16_t m_freeHead;
};

class ChunkBox {
public:
    explicit ChunkBox(ChainBuffer* allocator);
    ~ChunkBox();
    ChunkBox(const ChunkBox&) = delete;
    ChunkBox& operator=(const ChunkBox&) = delete;

    // Only node 0, one leaf.
    void ResetToRoot();
    // Every node, 1024 leaves (the leaf list is not rebuilt).
    void ResetToFull();
    // Splits node k (0, or an existing node below 341).
    void Split(unsigned k);
    bool NodeExists(unsigned n) const;
    bool IsLeaf(unsigned n) const;
    // Node n exists and has children.
    bool IsSplit(unsigned n) const { return n < TRN_QT_SPLITTABLE && NodeExists(n) && NodeExists(4 * n + 1); }
    // The first node on the path from n toward the root that exists; 0 when
    // none does up to the level-1 node.
    unsigned ContainingNode(unsigned n) const;
    // Lists the current leaves in curve order.
    void BuildLeafList();
    // Takes the other box's leaf list, leaving it without one.
    void MoveChain(ChunkBox* rhs);
    // Takes the other box's leaves, maps and signature.
    void CopyFrom(ChunkBox* rhs);
    // Gives the leaf list's chain nodes back to the buffer; the list is empty.
    void FreeChain();

    unsigned LeafCount() const { return m_leafCount; }
    unsigned ListCount() const { return m_total; }
    // The leaf list from its start.
    void Rewind();
    uint16_t NextLeaf();
    uint32_t Signature() const { return m_signature; }
    uint8_t* TriMap() { return m_triMap; }
    const uint8_t* TriMap() const { return m_triMap; }

private:

    ChainBuffer* m_allocator;
    uint16_t m_inline[BOX_INLINE];
    uint16_t m_head;
    uint16_t m_cursorNode;
    uint16_t m_total;
    uint16_t m_inlineCount;
    unsigned m_read;  // values read since Rewind
    unsigned m_leafCount;
    uint8_t* m_mapBlock;  // box map, then triangle map
    uint32_t m_signature;
    uint8_t* m_triMap;
};

}  // namespace ITerrain
