/*
 * Checks the priority queue whose elements carry their own link, which the queue reaches through
 * the member pointer given to its constructor. Queue and link have to agree at all times: the link
 * knows its queue and position, a new priority moves a queued element, and the destruction of
 * either side undoes the connection. CheckHeap tests that structure, while Drain empties a queue
 * from the top to test the order. Times are compared on a 32-bit clock that wraps, so an order is
 * meaningful only for times less than half the range apart.
 */
#include "base/rtl/priq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

struct Timer {
    unsigned id = 0;
    TPriqLink<Timer, PriqTime> link;
};

struct Context {
    TPriqLink<Context, PriqTimeSeq> link;
};

// Every element knows its place, and no child comes before its parent.
template <class T, class K>
void CheckHeap(const TPriq<T, K>& queue, TPriqLink<T, K> T::*member) {
    for (unsigned i = 0; i < queue.Count(); ++i) {
        const TPriqLink<T, K>& link = queue.At(i)->*member;
        ASSERT_EQ(link.Queue(), &queue);
        ASSERT_EQ(link.Position(), i);
        if (i) {
            // The parent of place i is (i - 1) / 2, so places 3 and 4 both answer to 1. Equal
            // priorities pass, since neither comes before the other.
            ASSERT_FALSE(link.Priority().Before((queue.At((i - 1) / 2)->*member).Priority())) << i;
        }
    }
}

std::vector<unsigned> Drain(TPriq<Timer, PriqTime>* queue) {
    std::vector<unsigned> ids;
    // Top only looks, so the element has to be removed or the loop would not end.
    while (Timer* top = queue->Top()) {
        ids.push_back(top->id);
        queue->RemoveAt(0);
        EXPECT_FALSE(top->link.IsLinked());
    }
    return ids;
}

}  // namespace

TEST(Priq, OrderHoldsAcrossTheClockWrap) {
    TPriq<Timer, PriqTime> queue(&Timer::link);
    Timer late, early;
    late.id = 2;
    // The two times lie 0x20 apart. Compared as plain signed numbers, 0x80000010 would be negative
    // and wrongly come first.
    late.link.SetPriority({0x80000010});
    early.id = 1;
    early.link.SetPriority({0x7FFFFFF0});
    queue.Insert(&late);
    queue.Insert(&early);
    EXPECT_EQ(queue.Top(), &early);
    EXPECT_EQ(Drain(&queue), (std::vector<unsigned>{1, 2}));

    // Eight due times straddling the wrap to 0, queued out of order.
    Timer timers[8];
    unsigned order[8] = {5, 0, 7, 2, 6, 1, 4, 3};
    for (unsigned i : order) {
        timers[i].id = 10 + i;
        // Timers 0 to 3 get 0xFFFFFF00 to 0xFFFFFFC0, and timer 4 wraps to 0. Timers 4 to 7 thus
        // have the smaller numbers but are due later.
        timers[i].link.SetPriority({0xFFFFFF00u + i * 0x40});
        queue.Insert(&timers[i]);
    }
    CheckHeap(queue, &Timer::link);
    EXPECT_EQ(Drain(&queue), (std::vector<unsigned>{10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST(Priq, TieBreakOrdersEqualTimes) {
    TPriq<Context, PriqTimeSeq> queue(&Context::link);
    Context a, b, c, d;
    a.link.SetPriority({1000, 7});
    b.link.SetPriority({1000, 5});
    c.link.SetPriority({10, 0});
    // 4294967290 is six ticks before the wrap, so d is due 16 ticks before c at 10. Between a and
    // b, with equal times, the lower second number goes first.
    d.link.SetPriority({4294967290u, 1});
    for (Context* context : {&a, &b, &c, &d})
        queue.Insert(context);
    std::vector<Context*> popped;
    while (Context* top = queue.Top()) {
        popped.push_back(top);
        queue.RemoveAt(0);
    }
    EXPECT_EQ(popped, (std::vector<Context*>{&d, &c, &b, &a}));
}

TEST(Priq, RemovingTheLastOrTheTop) {
    TPriq<Timer, PriqTime> queue(&Timer::link);
    Timer first, second;
    first.link.SetPriority({1});
    second.link.SetPriority({2});
    queue.Insert(&first);
    queue.Insert(&second);
    // Removing the last place leaves no gap to fill. The loose link reports position 0, so only
    // IsLinked tells it from the top.
    queue.RemoveAt(1);
    EXPECT_FALSE(second.link.IsLinked());
    EXPECT_EQ(second.link.Position(), 0u);
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_EQ(queue.Top(), &first);

    queue.Insert(&second);
    // Removing the top moves the last element into its place, and that element's link must learn
    // the new position.
    queue.RemoveAt(0);
    EXPECT_EQ(queue.Top(), &second);
    EXPECT_EQ(second.link.Position(), 0u);
    queue.RemoveAt(0);
    EXPECT_EQ(queue.Top(), nullptr);
}

TEST(Priq, SetPriorityMovesAQueuedElement) {
    TPriq<Timer, PriqTime> queue(&Timer::link);
    Timer timers[5];
    for (unsigned i = 0; i < 5; ++i) {
        timers[i].id = i;
        timers[i].link.SetPriority({100 + i * 10});
        queue.Insert(&timers[i]);
    }
    // The first change carries the element from the end up to the top, the next one sends it back
    // down, so both directions of movement are covered.
    timers[4].link.SetPriority({50});
    EXPECT_EQ(queue.Top(), &timers[4]);
    timers[4].link.SetPriority({200});
    timers[0].link.SetPriority({100});  // unchanged: stays where it is
    EXPECT_EQ(queue.Top(), &timers[0]);
    CheckHeap(queue, &Timer::link);
    EXPECT_EQ(Drain(&queue), (std::vector<unsigned>{0, 1, 2, 3, 4}));
}

TEST(Priq, DestroyingAQueuedElementRemovesIt) {
    TPriq<Timer, PriqTime> queue(&Timer::link);
    auto doomed = std::make_unique<Timer>();
    Timer kept;
    doomed->link.SetPriority({1});
    kept.link.SetPriority({2});
    queue.Insert(doomed.get());
    queue.Insert(&kept);
    // The link is destroyed while still queued and takes its element out, so the queue keeps no
    // pointer to freed memory.
    doomed.reset();
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_EQ(queue.Top(), &kept);
    EXPECT_EQ(kept.link.Position(), 0u);
}

TEST(Priq, ClearUnlinksEveryElement) {
    // These timers outlive the queue. In the other tests the elements are declared after it and so
    // are destroyed first.
    Timer timers[3];
    {
        TPriq<Timer, PriqTime> queue(&Timer::link);
        for (Timer& timer : timers)
            queue.Insert(&timer);
        queue.Clear();
        EXPECT_EQ(queue.Count(), 0u);
        for (Timer& timer : timers)
            EXPECT_FALSE(timer.link.IsLinked());
        // One element is still queued when the queue goes out of scope.
        queue.Insert(&timers[0]);
    }
    EXPECT_FALSE(timers[0].link.IsLinked());  // the queue's destruction cleared it too
}

TEST(Priq, RandomOperationsKeepTheHeap) {
    std::mt19937 random(77);
    TPriq<Timer, PriqTime> queue(&Timer::link);
    std::vector<Timer> timers(500);
    for (unsigned i = 0; i < timers.size(); ++i)
        timers[i].id = i;
    // Times within 2^31 of each other around the wrap.
    auto due = [&] { return 0xC0000000u + (unsigned)(random() % 0x80000000u); };
    for (unsigned op = 0; op < 20000; ++op) {
        Timer& timer = timers[random() % timers.size()];
        switch (random() % 3) {
        case 0:
            if (!timer.link.IsLinked()) {
                timer.link.SetPriority({due()});
                queue.Insert(&timer);
            }
            break;
        case 1:
            if (queue.Count())
                queue.RemoveAt(random() % queue.Count());
            break;
        case 2:
            // This hits queued and loose timers alike: a queued one must move within the heap, a
            // loose one just keeps the value for a later Insert.
            timer.link.SetPriority({due()});
            break;
        }
        if (op % 100 == 0) {
            // An ASSERT inside CheckHeap only leaves that function, so this wrapper is needed to
            // stop the test as well.
            ASSERT_NO_FATAL_FAILURE(CheckHeap(queue, &Timer::link));
        }
    }
    // Subtracting 0x40000000 maps 0xC0000000 to the lowest int and 0x3FFFFFFF to -1, so plain int
    // order equals the order of due times. A multiset is used because two timers may share a time.
    std::multiset<int> expected;
    for (const Timer& timer : timers) {
        if (timer.link.IsLinked())
            expected.insert((int)(timer.link.Priority().priority - 0x40000000u));
    }
    std::vector<int> popped;
    while (Timer* top = queue.Top()) {
        popped.push_back((int)(top->link.Priority().priority - 0x40000000u));
        queue.RemoveAt(0);
    }
    EXPECT_TRUE(std::equal(popped.begin(), popped.end(), expected.begin(), expected.end()));
}

TEST(PriqDeath, MisuseIsRefused) {
    TPriq<Timer, PriqTime> queue(&Timer::link);
    Timer timer;
    queue.Insert(&timer);
    // A link holds one queue and one position, so an element can be queued only once at a time.
    EXPECT_EXIT(queue.Insert(&timer), testing::ExitedWithCode(1), "!priority->IsLinked\\(\\)");
    // The constructor has already set the offset, and it can be set only once.
    EXPECT_EXIT(queue.SetLinkOffset(0u), testing::ExitedWithCode(1), "m_linkOffset == LINK_OFFSET_UNINIT");
}
