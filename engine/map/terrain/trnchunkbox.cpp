/*
 * Stores which nodes of a chunk's quadtree exist as a bit map and lists its leaves in curve order.
 * Split adds nodes to the map; BuildLeafList then walks the map and writes the list, which Rewind
 * and NextLeaf read back. The list does not follow later changes of the map, so it has to be built
 * again after them. Long lists spill into a ChainBuffer that boxes share, so the buffer must
 * outlive the boxes.
 */
#include "engine/map/terrain/trnchunkbox.h"

#include <cstring>

#include "base/services/space.h"
#include "engine/map/terrain/trntables.h"

namespace ITerrain {

namespace {

const unsigned MAP_BLOCK_BYTES = BOX_MAP_BYTES + TRI_MAP_BYTES;

}  // namespace

ChainBuffer::ChainBuffer() : m_freeHead(0) {
    m_nodes.Add()->link = 0;
}

// Reuses the node freed last before growing the array. Growing may move the nodes, so a reference
// from At must not be held across this call. Old values are not cleared.
uint16_t ChainBuffer::Alloc() {
    if (m_freeHead) {
        const uint16_t index = m_freeHead;
        m_freeHead = m_nodes[index].link;
        m_nodes[index].link = 0;
        return index;
    }
    ASSERT_TEXT(m_nodes.Count() < CHAIN_MAX_NODES, "m_chunkBuffer.Count() < (1 << 16) - 1");
    const uint16_t index = (uint16_t)m_nodes.Count();
    m_nodes.Add()->link = 0;
    return index;
}

// Pushes node by node, which reverses the chain: freeing 5, 6 onto a free list starting at 9 gives
// 6, 5, 9. Head 0 does nothing.
void ChainBuffer::FreeChain(uint16_t head) {
    while (head) {
        const uint16_t next = m_nodes[head].link;
        m_nodes[head].link = m_freeHead;
        m_freeHead = head;
        head = next;
    }
}

unsigned ChainBuffer::FreeCount() const {
    unsigned count = 0;
    for (uint16_t index = m_freeHead; index; index = m_nodes[index].link)
        ++count;
    return count;
}

ChunkBox::ChunkBox(ChainBuffer* allocator)
    : m_allocator(allocator), m_inline{}, m_head(0), m_cursorNode(0), m_total(0), m_inlineCount(0), m_read(0),
      m_leafCount(1), m_signature(0) {
    m_mapBlock = (uint8_t*)ALLOCZERO(MAP_BLOCK_BYTES);
    m_triMap = m_mapBlock + BOX_MAP_BYTES;
    m_mapBlock[0] = 255;
}

ChunkBox::~ChunkBox() {
    FreeChain();
    FREE(m_mapBlock);
}

void ChunkBox::FreeChain() {
    m_allocator->FreeChain(m_head);
    m_head = m_cursorNode = 0;
    m_total = m_inlineCount = 0;
    m_read = 0;
}

// Touches neither the leaf list nor the triangle map.
void ChunkBox::ResetToRoot() {
    m_leafCount = 1;
    m_signature = 0;
    memset(m_mapBlock, 0, BOX_MAP_BYTES);
    m_mapBlock[0] = 255;
}

void ChunkBox::ResetToFull() {
    memset(m_mapBlock, 0xFF, MAP_BLOCK_BYTES);
    m_leafCount = GRID_BLOCK_CELLS;
    m_signature = 0xFFFFFFFF;
}

bool ChunkBox::NodeExists(unsigned n) const {
    if (!n)
        return true;
    ASSERT(n < TRN_QT_NODES);
    // Node 9 is bit 8, so byte 2, bit 0; the last node, 1364, is byte 171, bit 3.
    const unsigned bit = n - 1;
    return (m_mapBlock[1 + bit / 8] >> (bit % 8)) & 1;
}

bool ChunkBox::IsLeaf(unsigned n) const {
    if (!NodeExists(n))
        return false;
    // Children are added four at a time, so testing the first is enough.
    return n >= TRN_QT_SPLITTABLE || !NodeExists(4 * n + 1);
}

// Node k must still be a leaf, because the count and the signature change on each call.
void ChunkBox::Split(unsigned k) {
    ASSERT_TEXT(k < TRN_QT_SPLITTABLE, "index < (MathRaise4(CHUNK_SIZE_LOG2) - 1) / 3");
    ASSERT_TEXT(!k || NodeExists(k), "m_boxMap[offset] & mask");
    for (unsigned child = 4 * k + 1; child <= 4 * k + 4; ++child) {
        const unsigned bit = child - 1;
        m_mapBlock[1 + bit / 8] |= (uint8_t)(1 << (bit % 8));
    }
    m_leafCount += 3;
    // The signature depends on the order too: after the root, splitting 1 then 2 gives 196626, but
    // 2 then 1 gives 196628.
    m_signature += (k ^ m_leafCount) | (k << 16);
}

unsigned ChunkBox::ContainingNode(unsigned n) const {
    // (n - 1) / 4 is the parent: 22 leads to 5, then 1, then 0.
    for (; n; n = (n - 1) / 4) {
        if (NodeExists(n))
            return n;
    }
    return 0;
}

void ChunkBox::BuildLeafList() {
    const TrnTables& tables = TrnGetTables();
    uint32_t* stack = (uint32_t*)SpaceAlloc(TRN_QT_NODES * sizeof(uint32_t), false);
    uint16_t* leaves = (uint16_t*)SpaceAlloc(GRID_BLOCK_CELLS * sizeof(uint16_t), false);
    unsigned depth = 0, count = 0;
    stack[depth++] = 0;
    while (depth) {
        const unsigned n = stack[--depth];
        if (n < TRN_QT_SPLITTABLE && NodeExists(4 * n + 1)) {
            // Pushed last to first, so that the curve's first child comes off first.
            unsigned order[4];
            // firstChild is an offset among the four children, whereas nextChild is a node number.
            order[0] = 4 * n + 1 + tables.nodes[n].firstChild;
            for (unsigned i = 1; i < 4; ++i)
                order[i] = tables.nodes[order[i - 1]].nextChild;
            for (unsigned i = 4; i--;)
                stack[depth++] = order[i];
            continue;
        }
        ASSERT(count < GRID_BLOCK_CELLS);
        leaves[count++] = (uint16_t)n;
    }
    FreeChain();
    m_total = (uint16_t)count;
    m_inlineCount = (uint16_t)(count < BOX_INLINE ? count : BOX_INLINE);
    memcpy(m_inline, leaves, m_inlineCount * sizeof(uint16_t));
    // By index: the buffer may move while it grows.
    uint16_t previous = 0;
    // A full box has 1024 leaves: 4 inline and 1020 in 64 nodes, the last holding 12.
    for (unsigned at = BOX_INLINE; at < count; at += CHAIN_VALUES) {
        const uint16_t node = m_allocator->Alloc();
        if (previous)
            m_allocator->At(previous).link = node;
        else
            m_head = node;
        const unsigned n = count - at < CHAIN_VALUES ? count - at : CHAIN_VALUES;
        memcpy(m_allocator->At(node).values, leaves + at, n * sizeof(uint16_t));
        previous = node;
    }
    SpaceFree(leaves);
    SpaceFree(stack);
    Rewind();
}

void ChunkBox::Rewind() {
    m_cursorNode = m_head;
    m_read = 0;
}

uint16_t ChunkBox::NextLeaf() {
    ASSERT(m_read < m_total);
    const unsigned index = m_read++;
    if (index < BOX_INLINE)
        return m_inline[index];
    const unsigned inNode = (index - BOX_INLINE) % CHAIN_VALUES;
    const uint16_t value = m_allocator->At(m_cursorNode).values[inNode];
    // Steps on after a node's last value: leaf 19 is value 15 of the first node, so leaf 20 comes
    // from the second.
    if (inNode == CHAIN_VALUES - 1)
        m_cursorNode = m_allocator->At(m_cursorNode).link;
    return value;
}

// Chain indices mean something only within one buffer, hence the assert. rhs must be another box,
// as FreeChain would empty the list before it is taken. Map, leaf count and signature stay as they
// are.
void ChunkBox::MoveChain(ChunkBox* rhs) {
    ASSERT(rhs->m_allocator == m_allocator);
    FreeChain();
    m_head = rhs->m_head;
    m_total = rhs->m_total;
    m_inlineCount = rhs->m_inlineCount;
    memcpy(m_inline, rhs->m_inline, sizeof(m_inline));
    rhs->m_head = 0;
    rhs->m_total = rhs->m_inlineCount = 0;
    rhs->Rewind();
    Rewind();
}

// Copies the map but moves the list: rhs keeps its leaf count and map, and needs BuildLeafList
// before its leaves can be read again.
void ChunkBox::CopyFrom(ChunkBox* rhs) {
    ASSERT(rhs != this);
    m_leafCount = rhs->m_leafCount;
    MoveChain(rhs);
    memcpy(m_mapBlock, rhs->m_mapBlock, MAP_BLOCK_BYTES);
    m_signature = rhs->m_signature;
}

}  // namespace ITerrain
