/*
 * Tests TList, an intrusive doubly linked list whose elements carry their own TLink, and
 * COwnerRing, a ring whose members share one owner pointer. A list finds the link inside an
 * element by a byte offset, so an offset must be set before the first Link. Elements are not
 * owned: destroying a list unlinks them, and destroying an element takes it out of its lists. Most
 * tests read the list back through Values, which compares the walks in both directions.
 */
#include "base/rtl/list.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/array.h"

namespace {

// Two links let one node be in two lists at once, one through each member. The list types below
// differ only in which link they use.
struct Node {
    int value;
    TLink m_link;
    TLink m_other;
    explicit Node(int v = 0) : value(v) {}
};
using NodeList = LIST_DECLARE(Node, m_link);
using OtherList = LIST_DECLARE(Node, m_other);

// The values head to tail, checked against the walk from tail to head.
template <class LIST>
std::vector<int> Values(const LIST& list) {
    std::vector<int> forward, backward;
    for (Node* n = list.Head(); n; n = list.Next(n))
        forward.push_back(n->value);
    // Inserting at the front turns the backward walk into head-to-tail order, so damage to the
    // back pointers alone shows up as a mismatch.
    for (Node* n = list.Tail(); n; n = list.Prev(n))
        backward.insert(backward.begin(), n->value);
    EXPECT_EQ(forward, backward);
    return forward;
}

using V = std::vector<int>;

}  // namespace

TEST(List, EmptyListHasNoHeadOrTail) {
    NodeList list;
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.LinkOffset(), offsetof(Node, m_link));
    // Without an offset the list can still be asked for its ends and answers null, but it cannot
    // take an element until SetLinkOffset is called.
    TList<Node> bare;
    EXPECT_EQ(bare.LinkOffset(), LINK_OFFSET_UNINIT);
    EXPECT_EQ(bare.Head(), nullptr);
    EXPECT_EQ(bare.Tail(), nullptr);
}

TEST(List, LinkWithoutExistingNodeAddsAtHeadOrTail) {
    NodeList list;
    Node a(1), b(2), c(3);
    list.Link(&a);                    // before the terminator: tail
    list.Link(&b, LIST_LINK_BEFORE);  // tail
    list.Link(&c, LIST_LINK_AFTER);   // after the terminator: head
    EXPECT_EQ(Values(list), (V{3, 1, 2}));
    EXPECT_EQ(list.Head(), &c);
    EXPECT_EQ(list.Tail(), &b);
    // Walking past either end gives null; the terminator itself is never handed out as a node.
    EXPECT_EQ(list.Next(&b), nullptr);
    EXPECT_EQ(list.Prev(&c), nullptr);
}

TEST(List, LinkRelativeToAnExistingNode) {
    NodeList list;
    Node a(1), b(2), c(3), d(4);
    list.Link(&a);
    // The order grows as 1, then 1 2, then 3 1 2, then 3 1 2 4.
    list.Link(&b, LIST_LINK_AFTER, &a);
    list.Link(&c, LIST_LINK_BEFORE, &a);
    list.Link(&d, LIST_LINK_AFTER, &b);
    EXPECT_EQ(Values(list), (V{3, 1, 2, 4}));
}

TEST(List, LinkingALinkedNodeMovesIt) {
    NodeList list, other;
    Node a(1), b(2), c(3);
    list.Link(&a);
    list.Link(&b);
    list.Link(&c);
    // Link first takes the node out of the place its link holds, so no Unlink is needed before a
    // move.
    list.Link(&a);  // to the tail of the same list
    EXPECT_EQ(Values(list), (V{2, 3, 1}));
    list.Link(&c, LIST_LINK_BEFORE, &b);
    EXPECT_EQ(Values(list), (V{3, 2, 1}));
    // Both lists use m_link, so the node can be in only one of them, and joining the second
    // removes it from the first.
    other.Link(&b);  // into another list
    EXPECT_EQ(Values(list), (V{3, 1}));
    EXPECT_EQ(Values(other), (V{2}));
}

TEST(List, OneNodeInTwoListsThroughTwoLinks) {
    NodeList list;
    OtherList other;
    Node a(1), b(2);
    list.Link(&a);
    list.Link(&b);
    other.Link(&b);
    other.Link(&a);
    EXPECT_EQ(Values(list), (V{1, 2}));
    EXPECT_EQ(Values(other), (V{2, 1}));
    // Only m_link is released; the place held through m_other is untouched.
    list.Unlink(&a);
    EXPECT_EQ(Values(list), (V{2}));
    EXPECT_EQ(Values(other), (V{2, 1}));
}

TEST(List, LinksUnlinkThemselves) {
    NodeList list;
    Node a(1), b(2), c(3);
    EXPECT_FALSE(a.m_link.IsLinked());
    a.m_link.Unlink();  // not in a list: nothing happens
    EXPECT_FALSE(a.m_link.IsLinked());
    list.Link(&a);
    list.Link(&b);
    list.Link(&c);
    EXPECT_TRUE(b.m_link.IsLinked());
    // A linked link can work out its own offset within the element, without being told which list
    // it is in.
    EXPECT_EQ(b.m_link.CalcLinkOffset(), offsetof(Node, m_link));
    b.m_link.Unlink();
    EXPECT_FALSE(b.m_link.IsLinked());
    EXPECT_EQ(Values(list), (V{1, 3}));
    c.m_link.Unlink();  // the last one
    a.m_link.Unlink();  // the only one
    EXPECT_EQ(Values(list), V{});
    {
        // Sits between two other nodes when it is destroyed, so its destructor must join the
        // neighbours on both sides.
        Node d(4);
        list.Link(&a);
        list.Link(&d);
        list.Link(&c);
    }  // a destroyed element leaves its lists
    EXPECT_EQ(Values(list), (V{1, 3}));
}

TEST(List, UnlinkAllAndDestructionLeaveElementsUnlinked) {
    // Declared outside the inner block so that the nodes outlive the list and their links can be
    // checked after its destruction.
    Node nodes[4] = {Node(0), Node(1), Node(2), Node(3)};
    {
        NodeList list;
        for (Node& n : nodes)
            list.Link(&n);
        list.UnlinkAll();
        EXPECT_EQ(list.Head(), nullptr);
        for (Node& n : nodes)
            EXPECT_FALSE(n.m_link.IsLinked());
        for (Node& n : nodes)
            list.Link(&n);  // the list works as new
        EXPECT_EQ(Values(list), (V{0, 1, 2, 3}));
    }
    for (Node& n : nodes)
        EXPECT_FALSE(n.m_link.IsLinked());
}

TEST(List, CopiedLinkIsUnlinkedAndAssignmentKeepsPlace) {
    NodeList list;
    Node a(1), b(2);
    list.Link(&a);
    // A copied link starts unlinked. Had its pointers been copied, two nodes would claim the same
    // place and the neighbours would know only one of them.
    Node copy(a);
    EXPECT_FALSE(copy.m_link.IsLinked());
    // Copies the value but not the link: b stays out of the list, so the walk finds a single 1.
    b = a;
    EXPECT_FALSE(b.m_link.IsLinked());
    EXPECT_EQ(Values(list), (V{1}));
}

// The source starts as 0 to 4 and the destination as 10, 11, 12; the last two destination nodes
// get values but are not linked.
class ListSplice : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 5; ++i) {
            m_src[i].value = i;
            m_dst[i].value = 10 + i;
            m_source.Link(&m_src[i]);
            if (i < 3)
                m_dest.Link(&m_dst[i]);
        }
    }
    Node m_src[5];
    Node m_dst[5];
    // Declared after the nodes, so the lists are destroyed first and unlink nodes that still
    // exist.
    NodeList m_source;
    NodeList m_dest;
};

TEST_F(ListSplice, MovesTheRunStrictlyBetweenTwoNodes) {
    // Both bounds are exclusive: nodes 0 and 4 stay, and 1, 2 and 3 move in their order behind 10.
    m_dest.Splice(&m_source, &m_src[0], &m_src[4], LIST_LINK_AFTER, &m_dst[0]);
    EXPECT_EQ(Values(m_source), (V{0, 4}));
    EXPECT_EQ(Values(m_dest), (V{10, 1, 2, 3, 11, 12}));
}

TEST_F(ListSplice, NullBoundsTakeTheWholeSourceToHeadOrTail) {
    // A null first bound means from the head, so 0 and 1 move and the bound 2 stays. With no
    // existing node, before means the tail and after means the head.
    m_dest.Splice(&m_source, nullptr, &m_src[2], LIST_LINK_BEFORE, nullptr);
    EXPECT_EQ(Values(m_source), (V{2, 3, 4}));
    EXPECT_EQ(Values(m_dest), (V{10, 11, 12, 0, 1}));
    m_dest.Splice(&m_source, nullptr, nullptr, LIST_LINK_AFTER, nullptr);
    EXPECT_EQ(Values(m_source), V{});
    EXPECT_EQ(Values(m_dest), (V{2, 3, 4, 10, 11, 12, 0, 1}));
}

TEST_F(ListSplice, BeforeAnExistingNodeAndIntoAnEmptyList) {
    m_dest.Splice(&m_source, &m_src[2], nullptr, LIST_LINK_BEFORE, &m_dst[1]);
    EXPECT_EQ(Values(m_dest), (V{10, 3, 4, 11, 12}));
    NodeList empty;
    // The source is down to 0, 1, 2 by now, so only 1 lies between the bounds.
    empty.Splice(&m_source, &m_src[0], &m_src[2], LIST_LINK_BEFORE, nullptr);
    EXPECT_EQ(Values(empty), (V{1}));
    EXPECT_EQ(Values(m_source), (V{0, 2}));
}

TEST_F(ListSplice, EmptyRunChangesNothing) {
    // Adjacent bounds have nothing between them, and an empty source has nothing at all; neither
    // call may disturb the destination.
    m_dest.Splice(&m_source, &m_src[1], &m_src[2], LIST_LINK_AFTER, nullptr);
    NodeList empty;
    m_dest.Splice(&empty, nullptr, nullptr, LIST_LINK_AFTER, nullptr);
    EXPECT_EQ(Values(m_source), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(Values(m_dest), (V{10, 11, 12}));
}

// A growable array that moves its block rebuilds each kept list empty and
// without an offset; the elements end up unlinked.
TEST(List, ArrayOfListsMovingItsBlock) {
    TArray<TList<Node>> lists;
    lists.SetCount(2);
    for (TList<Node>& l : lists)
        EXPECT_EQ(l.LinkOffset(), LINK_OFFSET_UNINIT);
    // Lists built by the array know no offset, so it must be set before the first Link.
    lists[0].SetLinkOffset(offsetof(Node, m_link));
    lists[1].SetLinkOffset(offsetof(Node, m_link));
    Node a(1), b(2), c(3);
    lists[0].Link(&a);
    lists[0].Link(&b);
    lists[1].Link(&c);
    void* neighbour = ALLOC(64);  // keeps the block from growing in place
    TList<Node>* before = lists.Ptr();
    lists.SetCountExact(5000);
    // The checks below describe a moved block, so the test stops here if the array grew in place.
    ASSERT_NE(lists.Ptr(), before);
    for (TList<Node>& l : lists) {
        EXPECT_EQ(l.LinkOffset(), LINK_OFFSET_UNINIT);
        EXPECT_EQ(l.Head(), nullptr);
    }
    EXPECT_FALSE(a.m_link.IsLinked());
    EXPECT_FALSE(b.m_link.IsLinked());
    EXPECT_FALSE(c.m_link.IsLinked());
    FREE(neighbour);

    // Dropped lists are destroyed and their elements unlinked.
    lists[4].SetLinkOffset(offsetof(Node, m_link));
    // Index 4 lies beyond the new count of 2, so this list is destroyed and its node must be
    // released.
    lists[4].Link(&a);
    lists.SetCount(2);
    EXPECT_FALSE(a.m_link.IsLinked());
}

TEST(List, OwnerRingSharesOneOwner) {
    int owner1 = 0, owner2 = 0;
    COwnerRing a, b, c;
    EXPECT_TRUE(a.IsLone());
    a.SetOwner(&owner1);
    // The joining member takes over the owner of the ring it enters.
    a.Join(&b);
    a.Join(&c);
    EXPECT_EQ(b.Owner(), &owner1);
    EXPECT_EQ(c.Owner(), &owner1);
    // Setting the owner through one member changes it for the whole ring, not just for that
    // member.
    c.SetOwner(&owner2);
    EXPECT_EQ(a.Owner(), &owner2);
    EXPECT_EQ(b.Owner(), &owner2);
    {
        COwnerRing d;
        b.Join(&d);
        EXPECT_EQ(d.Owner(), &owner2);
    }  // a destroyed member leaves the ring
    // Follows Next until it comes back to the start; 3 shows that the destroyed member was cut out
    // and the ring closed again.
    int members = 0;
    const COwnerRing* m = &a;
    do {
        ++members;
        m = m->Next();
    } while (m != &a);
    EXPECT_EQ(members, 3);
    // Called on one member, it takes the whole ring apart and clears the owner of each.
    b.Dissolve();
    for (COwnerRing* r : {&a, &b, &c}) {
        EXPECT_TRUE(r->IsLone());
        EXPECT_EQ(r->Owner(), nullptr);
    }
}

TEST(ListDeath, Misuse) {
    NodeList list, other;
    Node a(1), b(2), lone(3);
    list.Link(&a);
    other.Link(&b);
    EXPECT_EXIT(list.Link(&a, LIST_LINK_AFTER, &a), testing::ExitedWithCode(1), "node != existingNode");
    // A null node equals the default null neighbour, so the same check refuses both null and
    // linking a node to itself.
    EXPECT_EXIT(list.Link(nullptr), testing::ExitedWithCode(1), "node != existingNode");
    EXPECT_EXIT(list.Link(&b, 3, &a), testing::ExitedWithCode(1), "linkType == LIST_LINK_AFTER");
    // Changing the offset while nodes are linked would make the list look for their links in the
    // wrong place.
    EXPECT_EXIT(list.SetLinkOffset(0), testing::ExitedWithCode(1), "!Head\\(\\)");
    TList<Node> bare;
    EXPECT_EXIT(bare.Link(&b), testing::ExitedWithCode(1), "m_linkOffset != LINK_OFFSET_UNINIT");
    EXPECT_EXIT(list.Splice(&list, nullptr, nullptr), testing::ExitedWithCode(1),
                "sourceTerminator != &m_terminator");
    EXPECT_EXIT(list.Splice(&other, nullptr, nullptr, 3), testing::ExitedWithCode(1),
                "No valid case for switch variable 'linkType'");
    // Linking next to a node that is in no list.
    EXPECT_EXIT(list.Link(&b, LIST_LINK_AFTER, &lone), testing::ExitedWithCode(1),
                "linkOffset == CalcLinkOffset\\(\\)");
}
