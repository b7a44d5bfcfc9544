// The trigger queue on its driven clock: due order, many at one time, long
// hitches, delivery to views and callbacks, cancelling (also from inside a
// delivery), firing early, and delays that are not numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/rtl/random.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;
using IAgentView::CTrigger;

std::vector<int> s_order;  // the values delivered, in order
std::vector<float> s_due;  // and their due times
CTrigger* s_cancelInside = nullptr;

void Record(CTrigger* trigger) {
    s_order.push_back(trigger->m_value);
    s_due.push_back(trigger->DueTime());
    EXPECT_EQ(trigger->m_fired, 1u);
    if (s_cancelInside)
        AvTriggerCancel(s_cancelInside);
}

class CTriggerView : public CTestView {
public:
    using CTestView::CTestView;
    void OnTrigger(const CTrigger* trigger) override { s_order.push_back(1000 + trigger->m_value); }
};

class AvTrigger : public AvTest {
protected:
    void SetUp() override {
        AvTest::SetUp();
        s_order.clear();
        s_due.clear();
        s_cancelInside = nullptr;
    }
    CTrigger* Add(float delay, int value) { return AvTriggerAddCallback(3, delay, value, nullptr, Record); }
};

TEST_F(AvTrigger, DeliveredInDueOrderOnTheDrivenClock) {
    const float delays[] = {0.5f, 0.1f, 0.3f, 0.3f, 2.0f, 0.2f, 0.1f};
    for (unsigned i = 0; i < std::size(delays); ++i)
        Add(delays[i], (int)(delays[i] * 10));
    EXPECT_EQ(AvTriggerCount(), 7u);
    AvTriggerUpdate(0.05f);
    EXPECT_TRUE(s_order.empty());
    AvTriggerUpdate(0.05f);  // both at 0.1 in one update
    EXPECT_EQ(s_order, (std::vector<int>{1, 1}));
    AvUpdate(0.25f);  // through the facade's update
    EXPECT_EQ(s_order, (std::vector<int>{1, 1, 2, 3, 3}));
    EXPECT_NEAR(AvTriggerGetClock(), 0.35, 1e-6);
    // A long hitch delivers the rest, still earliest first.
    AvTriggerUpdate(30);
    EXPECT_EQ(s_order, (std::vector<int>{1, 1, 2, 3, 3, 5, 20}));
    EXPECT_EQ(AvTriggerCount(), 0u);
}

// Many triggers at random times through one hitch come out sorted, and those
// due later stay queued.
TEST_F(AvTrigger, ManyAtOnceComeOutSorted) {
    RandomSeed(7, 9);
    for (int i = 0; i < 500; ++i)
        Add((float)(RandomGetUnsigned() % 1000) / 100, i);
    for (int step = 0; step < 7; ++step)
        AvTriggerUpdate(0.7f);
    const size_t early = s_order.size();
    EXPECT_GT(early, 0u);
    EXPECT_LT(early, 500u);
    EXPECT_EQ(AvTriggerCount(), 500u - early);
    AvTriggerUpdate(100);
    ASSERT_EQ(s_due.size(), 500u);
    EXPECT_TRUE(std::is_sorted(s_due.begin(), s_due.end()));
}

TEST_F(AvTrigger, ToAViewOrDroppedWithoutOne) {
    MakeAgent(5, 100, 100);
    CTriggerView* view = new CTriggerView(5);
    ASSERT_TRUE(ManagerAdd(view));
    AvTriggerAddForAgent(0, 0.1f, 7, nullptr, 5);
    AvTriggerAddForAgent(0, 0.1f, 8, nullptr, 6);  // no view
    AvTriggerUpdate(0.2f);
    EXPECT_EQ(s_order, (std::vector<int>{1007}));
    EXPECT_EQ(AvTriggerCount(), 0u);
}

TEST_F(AvTrigger, CancelledFiredAndOwned) {
    AvTriggerList owned;
    CTrigger* a = Add(0.1f, 1);
    CTrigger* b = Add(0.2f, 2);
    CTrigger* c = Add(0.3f, 3);
    owned.Link(a);
    owned.Link(b);
    AvTriggerCancel(a);
    EXPECT_EQ(owned.Head(), b);  // the cancelled one left its owner's list
    AvTriggerFire(c);            // now, whatever its time
    EXPECT_EQ(s_order, (std::vector<int>{3}));
    AvTriggerUpdate(1);
    EXPECT_EQ(s_order, (std::vector<int>{3, 2}));
    EXPECT_EQ(owned.Head(), nullptr);  // a delivered one too
}

// A delivery that cancels a later trigger, and one that cancels itself.
TEST_F(AvTrigger, CancelledFromInsideADelivery) {
    Add(0.1f, 1);
    s_cancelInside = Add(0.2f, 2);
    AvTriggerUpdate(1);
    EXPECT_EQ(s_order, (std::vector<int>{1}));
    s_cancelInside = Add(0.1f, 3);
    AvTriggerUpdate(1);
    EXPECT_EQ(s_order, (std::vector<int>{1, 3}));
    EXPECT_EQ(AvTriggerCount(), 0u);
}

// Delays follow durations of the servers': one that is not a number is
// delivered at once instead of stopping the queue at its top; an infinite one
// never falls due and holds back nothing.
TEST_F(AvTrigger, DelaysThatAreNotNumbers) {
    mdltest::CLogLines::Get().Take();
    Add(std::numeric_limits<float>::quiet_NaN(), 1);
    CTrigger* never = Add(std::numeric_limits<float>::infinity(), 2);
    Add(0.5f, 3);
    AvTriggerUpdate(0.1f);
    EXPECT_EQ(s_order, (std::vector<int>{1}));
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"trigger 3 with no delay"), 1u);
    AvTriggerUpdate(1e6f);
    EXPECT_EQ(s_order, (std::vector<int>{1, 3}));
    AvTriggerCancel(never);
}

TEST_F(AvTrigger, TheClockStartsOverWithTheWorld) {
    AvTriggerUpdate(5);
    Add(1, 1);
    AvDestroy();
    EXPECT_EQ(AvTriggerCount(), 0u);
    AvInit();
    EXPECT_EQ(AvTriggerGetClock(), 0);
    EXPECT_TRUE(s_order.empty());
}

}  // namespace
