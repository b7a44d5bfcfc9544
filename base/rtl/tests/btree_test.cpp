#include "base/rtl/btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

struct Rec {
    unsigned key;
    unsigned check;  // derived from the key: shows the tree's copy is intact
};

const unsigned CHECK_MASK = 0xA5A5A5A5;

Rec MakeRec(unsigned key) {
    return {key, key ^ CHECK_MASK};
}

int CompareRec(const void* a, const void* b, uintptr_t) {
    unsigned ka = ((const Rec*)a)->key;
    unsigned kb = ((const Rec*)b)->key;
    return ka < kb ? -1 : ka > kb;
}

// The same order, with the key carried in the user value instead of a record.
int CompareUserKey(const void*, const void* b, uintptr_t user) {
    unsigned kb = ((const Rec*)b)->key;
    return (unsigned)user < kb ? -1 : (unsigned)user > kb;
}

struct Shape {
    int leafDepth = -1;
    std::vector<unsigned> keys;  // in order
    std::vector<unsigned> rootKeys;
    std::vector<unsigned> leafCounts;
};

// Checks the tree's invariants: record counts per node, ordering, null children
// exactly in leaves, and every leaf at the same depth.
void CheckNode(const BTreeNode* node, int depth, bool isRoot, Shape* shape) {
    ASSERT_GE(node->count, isRoot ? 1u : BTREE_MIN_RECORDS);
    ASSERT_LE(node->count, BTREE_MAX_RECORDS);
    bool leaf = !node->child[0];
    if (leaf) {
        if (shape->leafDepth < 0)
            shape->leafDepth = depth;
        ASSERT_EQ(depth, shape->leafDepth) << "leaves at different depths";
        shape->leafCounts.push_back(node->count);
    }
    for (unsigned i = 0; i <= BTREE_MAX_RECORDS; ++i)
        ASSERT_EQ(node->child[i] != nullptr, !leaf && i <= node->count) << "child " << i;
    for (unsigned i = 0; i <= node->count; ++i) {
        if (!leaf)
            CheckNode(node->child[i], depth + 1, false, shape);
        if (i == node->count)
            break;
        const Rec* rec = (const Rec*)node->record[i];
        ASSERT_EQ(rec->check, rec->key ^ CHECK_MASK);
        if (!shape->keys.empty()) {
            ASSERT_LE(shape->keys.back(), rec->key) << "out of order";
        }
        shape->keys.push_back(rec->key);
        if (isRoot)
            shape->rootKeys.push_back(rec->key);
    }
}

Shape CheckTree(const CBTree& tree) {
    Shape shape;
    if (tree.Root())
        CheckNode(tree.Root(), 0, true, &shape);
    return shape;
}

void InsertKeys(CBTree* tree, const std::vector<unsigned>& keys) {
    for (unsigned key : keys) {
        Rec rec = MakeRec(key);
        tree->Insert(&rec);
    }
}

std::vector<unsigned> Range(unsigned first, unsigned last) {
    std::vector<unsigned> keys;
    for (unsigned key = first; key <= last; ++key)
        keys.push_back(key);
    return keys;
}

bool DeleteKey(CBTree* tree, unsigned key) {
    Rec rec = MakeRec(key);
    return tree->Delete(&rec);
}

}  // namespace

TEST(BTree, EmptyTree) {
    CBTree tree(CompareRec, sizeof(Rec));
    Rec rec = MakeRec(1);
    EXPECT_EQ(tree.Find(&rec, CompareRec, 0), nullptr);
    EXPECT_FALSE(tree.Delete(&rec));
    CBTreeIter iter(&tree);
    EXPECT_EQ(iter.Start(), nullptr);
    tree.Insert(&rec);  // the walk that found nothing left the tree free to change
    EXPECT_TRUE(tree.Delete(&rec));
    EXPECT_EQ(tree.Root(), nullptr);
}

TEST(BTree, InsertKeepsACopyAndFindUsesAnyConsistentComparison) {
    CBTree tree(CompareRec, sizeof(Rec));
    Rec rec = MakeRec(42);
    Rec* copy = (Rec*)tree.Insert(&rec);
    EXPECT_NE(copy, &rec);
    rec.key = 7;
    EXPECT_EQ(copy->key, 42u);
    EXPECT_EQ(tree.Find(nullptr, CompareUserKey, 42), copy);
    EXPECT_EQ(tree.Find(nullptr, CompareUserKey, 7), nullptr);
}

TEST(BTree, SeventeenthRecordSplitsTheRootIntoTwoLeavesOfEight) {
    std::vector<unsigned> descending = Range(1, 17);
    std::reverse(descending.begin(), descending.end());
    std::vector<unsigned> middleLast = Range(1, 17);
    std::swap(middleLast[8], middleLast[16]);  // 9 comes last and goes up itself
    for (const std::vector<unsigned>& order : {Range(1, 17), descending, middleLast}) {
        CBTree tree(CompareRec, sizeof(Rec));
        InsertKeys(&tree, order);
        Shape shape = CheckTree(tree);
        EXPECT_EQ(shape.keys, Range(1, 17));
        EXPECT_EQ(shape.rootKeys, std::vector<unsigned>{9});
        EXPECT_EQ(shape.leafCounts, (std::vector<unsigned>{8, 8}));
    }
}

TEST(BTree, DeletingFromEitherLeafMergesBackIntoOneNode) {
    for (unsigned key : {1u, 5u, 9u, 12u, 17u}) {
        CBTree tree(CompareRec, sizeof(Rec));
        InsertKeys(&tree, Range(1, 17));
        EXPECT_TRUE(DeleteKey(&tree, key));
        Shape shape = CheckTree(tree);
        EXPECT_EQ(shape.leafDepth, 0) << key;
        EXPECT_EQ(shape.leafCounts, std::vector<unsigned>{16}) << key;
        EXPECT_EQ(tree.Find(nullptr, CompareUserKey, key), nullptr);
    }
}

TEST(BTree, RepairBorrowsOrMergesAsTheSiblingsAllow) {
    struct Case {
        std::vector<unsigned> extra;  // inserted after 1..17
        unsigned erase;
        std::vector<unsigned> rootKeys;
        std::vector<unsigned> leafCounts;
    } cases[] = {
        // First child borrows from a right sibling of 9.
        {{18}, 1, {10}, {8, 8}},
        // Last child borrows from a left sibling of 9.
        {{0}, 17, {8}, {8, 8}},
        // Three leaves [1..8] 9 [10..17] 18 [19..26]; the middle child prefers its left sibling.
        {Range(18, 26), 10, {18}, {16, 8}},
        {[] {
             std::vector<unsigned> keys = Range(18, 27);
             keys.push_back(0);
             return keys;
         }(),
         10, {8, 18}, {8, 8, 9}},
        // ... then its right one.
        {Range(18, 27), 10, {9, 19}, {8, 8, 8}},
        // Last of three merges with its left sibling.
        {Range(18, 26), 26, {9}, {8, 16}},
    };
    for (const Case& c : cases) {
        CBTree tree(CompareRec, sizeof(Rec));
        InsertKeys(&tree, Range(1, 17));
        InsertKeys(&tree, c.extra);
        EXPECT_TRUE(DeleteKey(&tree, c.erase));
        Shape shape = CheckTree(tree);
        EXPECT_EQ(shape.rootKeys, c.rootKeys) << "erase " << c.erase;
        EXPECT_EQ(shape.leafCounts, c.leafCounts) << "erase " << c.erase;
    }
}

TEST(BTree, RandomOperationsMatchAMultimap) {
    struct Case {
        unsigned keyRange;  // small ranges give many equal keys
        unsigned operations;
    } cases[] = {{300, 20000}, {1000000000, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyRange);
        std::mt19937 random(1234);
        CBTree tree(CompareRec, sizeof(Rec));
        std::multimap<unsigned, unsigned> reference;
        int deepest = 0;
        auto pickKey = [&] {
            if (!reference.empty() && random() % 2) {
                auto it = reference.begin();
                std::advance(it, random() % std::min<size_t>(reference.size(), 64));
                return it->first;
            }
            return (unsigned)(random() % c.keyRange);
        };
        for (unsigned op = 0; op < c.operations; ++op) {
            unsigned key = pickKey();
            if (random() % 100 < 55) {
                Rec rec = MakeRec(key);
                tree.Insert(&rec);
                reference.emplace(key, rec.check);
            } else {
                auto it = reference.find(key);
                ASSERT_EQ(DeleteKey(&tree, key), it != reference.end()) << "op " << op;
                if (it != reference.end())
                    reference.erase(it);
            }
            const Rec* found = (const Rec*)tree.Find(nullptr, CompareUserKey, key);
            ASSERT_EQ(found != nullptr, reference.count(key) != 0) << "op " << op;
            if (op % 50 == 0) {
                Shape shape = CheckTree(tree);
                deepest = std::max(deepest, shape.leafDepth);
                ASSERT_EQ(shape.keys.size(), reference.size());
                ASSERT_TRUE(std::equal(shape.keys.begin(), shape.keys.end(), reference.begin(),
                                       [](unsigned k, const auto& entry) { return k == entry.first; }));
            }
        }
        EXPECT_GE(deepest, 2);  // inner nodes were split and repaired too
        // Drain in random order; every record stays findable until its turn.
        std::vector<unsigned> keys;
        for (const auto& entry : reference)
            keys.push_back(entry.first);
        std::shuffle(keys.begin(), keys.end(), random);
        for (size_t i = 0; i < keys.size(); ++i) {
            ASSERT_TRUE(DeleteKey(&tree, keys[i]));
            if (i % 50 == 0) {
                ASSERT_EQ(CheckTree(tree).keys.size(), keys.size() - i - 1);
            }
        }
        EXPECT_EQ(tree.Root(), nullptr);
    }
}

TEST(BTree, IteratorWalksFromTheHighestRecordDown) {
    CBTree tree(CompareRec, sizeof(Rec));
    InsertKeys(&tree, Range(1, 200));
    CBTreeIter iter(&tree);
    std::vector<unsigned> walked;
    for (const Rec* rec = (const Rec*)iter.Start(); rec; rec = (const Rec*)iter.Prev())
        walked.push_back(rec->key);
    std::vector<unsigned> expected = Range(1, 200);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(iter.Prev(), nullptr);
    EXPECT_TRUE(DeleteKey(&tree, 5));  // the finished walk released the tree

    InsertKeys(&tree, {500});
    EXPECT_EQ(((const Rec*)iter.Start())->key, 500u);
    EXPECT_EQ(((const Rec*)iter.Start())->key, 500u);  // a restart does not register twice
    iter.Release();
    tree.Clear();
    EXPECT_EQ(tree.Root(), nullptr);
}

TEST(BTreeDeath, ChangesWhileAnIteratorLivesAreRefused) {
    CBTree tree(CompareRec, sizeof(Rec));
    InsertKeys(&tree, Range(1, 17));
    CBTreeIter iter(&tree);
    EXPECT_EQ(((const Rec*)iter.Start())->key, 17u);
    EXPECT_EXIT(InsertKeys(&tree, {18}), testing::ExitedWithCode(1), "!m_iterators");
    EXPECT_EXIT(DeleteKey(&tree, 3), testing::ExitedWithCode(1), "!m_iterators");
    iter.Release();
}
