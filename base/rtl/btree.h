// B-tree of fixed-size records ordered by a caller's comparison. Equal keys are
// allowed; the tree keeps its own copies of the records in a block pool.
#pragma once

#include <cstdint>

#include "base/rtl/pool.h"

const unsigned BTREE_MAX_RECORDS = 16;
const unsigned BTREE_MIN_RECORDS = 8;  // in every node but the root
const unsigned BTREE_MAX_DEPTH = 16;   // far beyond what 2^32 records need

// Returns below 0, 0 or above 0 as record a orders before, with or after b.
using FBTreeCompare = int (*)(const void* a, const void* b, uintptr_t user);

struct BTreeNode {
    unsigned count;
    BTreeNode* child[BTREE_MAX_RECORDS + 1];  // all null in a leaf
    void* record[BTREE_MAX_RECORDS];          // record[i] lies between child[i] and child[i + 1]
};

#if !defined(_WIN64)
static_assert(sizeof(BTreeNode) == 136);
#endif

class CBTree {
public:
    CBTree(FBTreeCompare compare, unsigned recordSize);
    ~CBTree();
    CBTree(const CBTree&) = delete;
    CBTree& operator=(const CBTree&) = delete;

    // Returns the tree's copy; it goes after any records that compare equal.
    void* Insert(const void* record);
    // Removes one record that compares equal to the key; false when there is none.
    bool Delete(const void* key);
    // The comparison may differ from the tree's own if it orders the records the same way.
    void* Find(const void* key, FBTreeCompare compare, uintptr_t user) const;
    void Clear();

    const BTreeNode* Root() const { return m_root; }

private:
    friend class CBTreeIter;

    BTreeNode* m_root;
    FBTreeCompare m_compare;
    CFixedPool m_pool;
    unsigned m_recordSize;
    unsigned m_iterators;  // live iterators; the tree may not change while there are any
};

// Walks the records from the highest down. The tree may not change while the
// iterator is registered: from Start until the walk ends or Release.
class CBTreeIter {
public:
    explicit CBTreeIter(CBTree* tree);
    ~CBTreeIter();
    CBTreeIter(const CBTreeIter&) = delete;
    CBTreeIter& operator=(const CBTreeIter&) = delete;

    void* Start();  // the highest record, or null
    void* Prev();   // the next lower record, or null past the lowest
    void Release();

private:
    struct Frame {
        const BTreeNode* node;
        unsigned position;  // records 1..position of the node are still to come
    };
    void PushRightmost(const BTreeNode* node);

    CBTree* m_tree;
    bool m_registered;
    unsigned m_depth;
    Frame m_stack[BTREE_MAX_DEPTH];
};
