/*
 * Keeps linked lists of box numbers whose nodes come from one shared free list. Pushing takes a
 * node from it, adding a whole block when it is empty, and emptying a list puts its nodes back
 * without freeing memory. Opening and closing lists moves a shared count, and the blocks are freed
 * together once it is zero, so each opened list must be closed once.
 */
#include "engine/map/terrain/trnsplit.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"

namespace ITerrain {

namespace {

const unsigned BLOCK_NODES = 32;

struct Block {
    Block* link;
    SplitNode nodes[BLOCK_NODES];
};

unsigned s_openLists;
Block* s_blocks;
unsigned s_blockCount;
SplitNode* s_free;

SplitNode* TakeNode() {
    if (!s_free) {
        Block* block = (Block*)ALLOC(sizeof(Block));
        block->link = s_blocks;
        s_blocks = block;
        ++s_blockCount;
        for (SplitNode& node : block->nodes) {
            node.next = s_free;
            s_free = &node;
        }
    }
    SplitNode* node = s_free;
    s_free = node->next;
    return node;
}

void FreePool() {
    while (Block* block = s_blocks) {
        s_blocks = block->link;
        FREE(block);
    }
    s_blockCount = 0;
    s_free = nullptr;
}

}  // namespace

void SplitListOpen(SplitList* list) {
    list->count = 0;
    list->nodes = nullptr;
    ++s_openLists;
}

void SplitListClose(SplitList* list) {
    ASSERT(s_openLists);
    // The nodes go back to the free list first, since FreePool may then free the blocks they sit
    // in.
    SplitListEmpty(list);
    if (!--s_openLists)
        FreePool();
}

void SplitListPush(SplitList* list, unsigned box) {
    SplitNode* node = TakeNode();
    // The number is cut to 16 bits, so box must be below 65536 for SplitListHas to find it.
    node->box = (uint16_t)box;
    node->next = list->nodes;
    list->nodes = node;
    ++list->count;
}

void SplitListEmpty(SplitList* list) {
    while (SplitNode* node = list->nodes) {
        list->nodes = node->next;
        node->next = s_free;
        s_free = node;
    }
    list->count = 0;
}

bool SplitListHas(const SplitList& list, unsigned box) {
    for (const SplitNode* node = list.nodes; node; node = node->next)
        if (node->box == box)
            return true;
    return false;
}

void SplitPoolShutdown() {
    if (!s_openLists)
        FreePool();
}

unsigned TrnChunkSplitListCount() {
    return s_openLists;
}

unsigned TrnSplitPoolBlocks() {
    return s_blockCount;
}

}  // namespace ITerrain
