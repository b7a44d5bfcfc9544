// The edge splits a chunk's triangulation made on its borders: one list per
// side of the boxes across it (in the neighbour's numbering) whose sides the
// neighbour must refine to match. The nodes of every list come from one pool
// of blocks of 32, kept while any list is open.
#pragma once

#include <cstdint>

namespace ITerrain {

struct SplitNode {
    uint16_t box;
    SplitNode* next;
};

struct SplitList {
    unsigned count;
    SplitNode* nodes;
};

// Counts a list of a chunk record made.
void SplitListOpen(SplitList* list);
// Empties and uncounts it; the pool goes with the last list.
void SplitListClose(SplitList* list);
// Adds a box at the front.
void SplitListPush(SplitList* list, unsigned box);
// Gives the nodes back to the pool.
void SplitListEmpty(SplitList* list);
bool SplitListHas(const SplitList& list, unsigned box);
// Frees the pool when no list is open.
void SplitPoolShutdown();

// Open lists in all terrains (4 per chunk record made) and the pool's blocks.
unsigned TrnChunkSplitListCount();
unsigned TrnSplitPoolBlocks();

}  // namespace ITerrain
