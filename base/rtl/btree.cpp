/*
 * Stores fixed-size records in compare order in a B-tree whose nodes hold only pointers to pool
 * blocks, so splits, borrows and merges leave a record's address unchanged. Inserts recurse to a
 * leaf and hand split records upward; deletes take a record out of a leaf and refill short nodes
 * on the way back. Iterators walk from the highest record to the lowest and count themselves in
 * the tree, and every change to the tree asserts that this count is zero.
 */
#include "base/rtl/btree.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"

// The zero fill matters: a null child[0] is what marks a node as a leaf.
static BTreeNode* NodeAlloc() {
    return (BTreeNode*)ALLOCZERO(sizeof(BTreeNode));
}

static bool NodeIsLeaf(const BTreeNode* node) {
    return !node->child[0];
}

// Returns how many records of the node the key is not below: the child to
// descend into. A match means the last of those records compared equal.
static unsigned NodeSearch(const BTreeNode* node, const void* key, FBTreeCompare compare, uintptr_t user,
                           bool* match) {
    // Record 0 is read without a look at the count, so the node must hold at least one record.
    int result = compare(key, node->record[0], user);
    if (result < 0) {
        *match = false;
        return 0;
    }
    // Scanning down from the top finds the last of several equal records. With records 10, 20, 30
    // and key 20, 30 is too high and 20 matches at position 2; child[2] holds what lies between 20
    // and 30. If the loop runs down to position 1, the first compare's result stands.
    unsigned position = node->count;
    for (; position > 1; --position) {
        int last = compare(key, node->record[position - 1], user);
        if (last >= 0) {
            result = last;
            break;
        }
    }
    *match = result == 0;
    return position;
}

// Puts the record at index 'at' with 'right' as the child after it. A full node
// splits into two halves of 8 around the middle record, which goes up with the
// new right half; returns true then.
static bool NodeInsert(BTreeNode* node, unsigned at, void* record, BTreeNode* right, void** upRecord,
                       BTreeNode** upRight) {
    unsigned count = node->count;
    ASSERT(at <= count);
    if (count < BTREE_MAX_RECORDS) {
        // child[at] stays in place, because 'right' was split off from it and belongs directly
        // after the new record.
        memmove(&node->record[at + 1], &node->record[at], (count - at) * sizeof(node->record[0]));
        memmove(&node->child[at + 2], &node->child[at + 1], (count - at) * sizeof(node->child[0]));
        node->record[at] = record;
        node->child[at + 1] = right;
        node->count = count + 1;
        return false;
    }

    // Lay out all 17 records and 18 children in order, then deal them out.
    void* records[BTREE_MAX_RECORDS + 1];
    BTreeNode* children[BTREE_MAX_RECORDS + 2];
    memcpy(records, node->record, at * sizeof(records[0]));
    records[at] = record;
    memcpy(&records[at + 1], &node->record[at], (count - at) * sizeof(records[0]));
    memcpy(children, node->child, (at + 1) * sizeof(children[0]));
    children[at + 1] = right;
    memcpy(&children[at + 2], &node->child[at + 1], (count - at) * sizeof(children[0]));

    // Of the 17 records, 0 to 7 stay, 8 goes up and 9 to 16 fill the new node; children 0 to 8
    // stay and 9 to 17 move. In a leaf they are all null, so the new node is a leaf too.
    const unsigned half = BTREE_MIN_RECORDS;
    BTreeNode* upper = NodeAlloc();
    memcpy(node->record, records, half * sizeof(records[0]));
    memcpy(node->child, children, (half + 1) * sizeof(children[0]));
    memset(&node->record[half], 0, (BTREE_MAX_RECORDS - half) * sizeof(records[0]));
    memset(&node->child[half + 1], 0, (BTREE_MAX_RECORDS - half) * sizeof(children[0]));
    node->count = half;
    memcpy(upper->record, &records[half + 1], half * sizeof(records[0]));
    memcpy(upper->child, &children[half + 1], (half + 1) * sizeof(children[0]));
    upper->count = half;
    *upRecord = records[half];
    *upRight = upper;
    return true;
}

// Removes the record at index 'at' and the child after it.
static void NodeRemove(BTreeNode* node, unsigned at) {
    unsigned count = node->count;
    ASSERT(at < count);
    memmove(&node->record[at], &node->record[at + 1], (count - at - 1) * sizeof(node->record[0]));
    memmove(&node->child[at + 1], &node->child[at + 2], (count - at - 1) * sizeof(node->child[0]));
    node->record[count - 1] = nullptr;
    node->child[count] = nullptr;
    node->count = count - 1;
}

// Returns true when this node split; the caller must then place upRecord and upRight. A record
// equal to existing ones goes after them.
static bool InsertInto(BTreeNode* node, void* record, FBTreeCompare compare, void** upRecord,
                       BTreeNode** upRight) {
    bool match;
    unsigned position = NodeSearch(node, record, compare, 0, &match);
    BTreeNode* right = nullptr;
    // Passing &record lets a child's split replace it with the record coming up, which is then
    // inserted here with the new half as 'right'. The position still fits, since the recursion
    // changes only nodes below.
    if (!NodeIsLeaf(node) && !InsertInto(node->child[position], record, compare, &record, &right))
        return false;
    return NodeInsert(node, position, record, right, upRecord, upRight);
}

// Rotates one record from the right sibling through the separator into child c.
static void BorrowFromRight(BTreeNode* parent, unsigned c) {
    BTreeNode* child = parent->child[c];
    BTreeNode* sibling = parent->child[c + 1];
    child->record[child->count] = parent->record[c];
    child->child[child->count + 1] = sibling->child[0];
    child->count++;
    parent->record[c] = sibling->record[0];
    // NodeRemove drops record 0 and child 1, so child 1 must first take the place of child 0,
    // which has already moved over.
    sibling->child[0] = sibling->child[1];
    NodeRemove(sibling, 0);
}

// Rotates one record from the left sibling through the separator into child c.
static void BorrowFromLeft(BTreeNode* parent, unsigned c) {
    BTreeNode* child = parent->child[c];
    BTreeNode* sibling = parent->child[c - 1];
    unsigned last = sibling->count - 1;
    memmove(&child->record[1], &child->record[0], child->count * sizeof(child->record[0]));
    memmove(&child->child[1], &child->child[0], (child->count + 1) * sizeof(child->child[0]));
    child->record[0] = parent->record[c - 1];
    child->child[0] = sibling->child[last + 1];
    child->count++;
    parent->record[c - 1] = sibling->record[last];
    sibling->record[last] = nullptr;
    sibling->child[last + 1] = nullptr;
    sibling->count = last;
}

// Joins children s and s + 1 and the separator between them into child s.
static void Merge(BTreeNode* parent, unsigned s) {
    BTreeNode* left = parent->child[s];
    BTreeNode* right = parent->child[s + 1];
    // A short child has 7 records and a sibling with none to spare has 8, so with the separator
    // the joined node is exactly full at 16.
    ASSERT(left->count + 1 + right->count <= BTREE_MAX_RECORDS);
    left->record[left->count] = parent->record[s];
    memcpy(&left->record[left->count + 1], right->record, right->count * sizeof(right->record[0]));
    memcpy(&left->child[left->count + 1], right->child, (right->count + 1) * sizeof(right->child[0]));
    left->count += 1 + right->count;
    FREE(right);
    NodeRemove(parent, s);
}

// Child c has fallen below the minimum: borrow from a sibling that can spare a
// record, else merge with one.
static void Repair(BTreeNode* parent, unsigned c) {
    // A lender must keep 8 records after giving one away, so it needs 9.
    const unsigned spare = BTREE_MIN_RECORDS + 1;
    if (c == 0) {
        if (parent->child[1]->count >= spare)
            BorrowFromRight(parent, 0);
        else
            Merge(parent, 0);
    } else if (c == parent->count) {
        if (parent->child[c - 1]->count >= spare)
            BorrowFromLeft(parent, c);
        else
            Merge(parent, c - 1);
    } else if (parent->child[c - 1]->count >= spare) {
        BorrowFromLeft(parent, c);
    } else if (parent->child[c + 1]->count >= spare) {
        BorrowFromRight(parent, c);
    } else {
        Merge(parent, c - 1);
    }
}

// Returns the removed record's block, or null when no record matched.
static void* DeleteFrom(BTreeNode* node, const void* key, FBTreeCompare compare) {
    bool match;
    unsigned position = NodeSearch(node, key, compare, 0, &match);
    if (NodeIsLeaf(node)) {
        if (!match)
            return nullptr;
        void* removed = node->record[position - 1];
        NodeRemove(node, position - 1);
        return removed;
    }
    if (match) {
        // Trade places with the in-order successor, then delete it from the leaf.
        BTreeNode* leaf = node->child[position];
        while (!NodeIsLeaf(leaf))
            leaf = leaf->child[0];
        // After the trade the key sits at the front of the leaf, where the recursion below finds
        // it. If equal records lie deeper, one of those may be removed instead.
        void* found = node->record[position - 1];
        node->record[position - 1] = leaf->record[0];
        leaf->record[0] = found;
    }
    void* removed = DeleteFrom(node->child[position], key, compare);
    // Only the parent can reach the siblings and the separator. A merge may leave this node short
    // in turn, which its own caller then repairs.
    if (removed && node->child[position]->count < BTREE_MIN_RECORDS)
        Repair(node, position);
    return removed;
}

static void FreeNodes(BTreeNode* node) {
    if (!NodeIsLeaf(node)) {
        for (unsigned i = 0; i <= node->count; ++i)
            FreeNodes(node->child[i]);
    }
    FREE(node);
}

CBTree::CBTree(FBTreeCompare compare, unsigned recordSize)
    : m_root(nullptr), m_compare(compare), m_recordSize(recordSize), m_iterators(0) {
    ASSERT(compare);
    ASSERT(recordSize);
}

CBTree::~CBTree() {
    Clear();
}

// Equal records are all kept. The returned pointer is the tree's own copy; changing bytes that the
// compare function reads would break the order.
void* CBTree::Insert(const void* record) {
    ASSERT(!m_iterators);
    // Free blocks hold the pool's link word, so a block is never smaller than a pointer.
    unsigned blockSize = m_recordSize > sizeof(void*) ? m_recordSize : (unsigned)sizeof(void*);
    void* copy = m_pool.Alloc(blockSize, "BTreeSpare");
    memcpy(copy, record, m_recordSize);

    if (!m_root) {
        m_root = NodeAlloc();
        m_root->count = 1;
        m_root->record[0] = copy;
        return copy;
    }
    void* upRecord;
    BTreeNode* upRight;
    // Only a root split makes the tree taller, so all leaves stay at the same depth.
    if (InsertInto(m_root, copy, m_compare, &upRecord, &upRight)) {
        BTreeNode* root = NodeAlloc();
        root->count = 1;
        root->record[0] = upRecord;
        root->child[0] = m_root;
        root->child[1] = upRight;
        m_root = root;
    }
    return copy;
}

bool CBTree::Delete(const void* key) {
    ASSERT(!m_iterators);
    if (!m_root)
        return false;
    void* removed = DeleteFrom(m_root, key, m_compare);
    if (!removed)
        return false;
    // The block is freed after the search has ended, so key may point into the record being
    // deleted.
    m_pool.Free(removed);
    // The root may hold fewer than 8 records but not zero. An emptied leaf root has a null
    // child[0], which leaves the tree empty; otherwise the merged child becomes the root.
    if (!m_root->count) {
        BTreeNode* old = m_root;
        m_root = old->child[0];
        FREE(old);
    }
    return true;
}

// The compare function may differ from the tree's but must agree with its order, or the descent
// takes the wrong child. Among several matches, the one nearest the root is returned.
void* CBTree::Find(const void* key, FBTreeCompare compare, uintptr_t user) const {
    ASSERT(compare);
    for (const BTreeNode* node = m_root; node;) {
        bool match;
        unsigned position = NodeSearch(node, key, compare, user, &match);
        if (match)
            return node->record[position - 1];
        node = node->child[position];
    }
    return nullptr;
}

void CBTree::Clear() {
    ASSERT(!m_iterators);
    if (m_root)
        FreeNodes(m_root);
    m_root = nullptr;
    m_pool.Destroy();
}

CBTreeIter::CBTreeIter(CBTree* tree) : m_tree(tree), m_registered(false), m_depth(0) {
    ASSERT(tree);
}

CBTreeIter::~CBTreeIter() {
    Release();
}

void CBTreeIter::Release() {
    // The flag lets repeated calls lower the tree's count just once per Start.
    if (m_registered) {
        ASSERT(m_tree->m_iterators);
        m_tree->m_iterators--;
        m_registered = false;
    }
    m_depth = 0;
}

void CBTreeIter::PushRightmost(const BTreeNode* node) {
    for (; node; node = node->child[node->count]) {
        ASSERT(m_depth < BTREE_MAX_DEPTH);
        // A frame's position is the number of its node's records still to be returned.
        m_stack[m_depth++] = {node, node->count};
    }
}

void* CBTreeIter::Start() {
    Release();
    m_tree->m_iterators++;
    m_registered = true;
    PushRightmost(m_tree->m_root);
    return Prev();
}

void* CBTreeIter::Prev() {
    while (m_depth) {
        Frame& frame = m_stack[m_depth - 1];
        if (!frame.position) {
            --m_depth;
            continue;
        }
        // The subtree left of the record is pushed before the record is returned, so the next call
        // continues there. With 10 and 20 in the root, the records above 20 come first, then 20,
        // those between, 10, and the rest.
        const BTreeNode* node = frame.node;
        unsigned position = --frame.position;
        PushRightmost(node->child[position]);
        return node->record[position];
    }
    // A finished walk unregisters itself, so the tree can be changed again; one stopped early
    // blocks changes until Release runs.
    Release();
    return nullptr;
}
