/*
 * Checks property contexts, which are sets of slots. A thread works on the context it has made
 * current, or on a default context shared by all threads that have chosen none. Two test modules
 * register their create and destroy callbacks during static initialization, before a test can
 * create a context, and note in file-level variables how often, in what order and under which
 * context they ran. The fixture clears those notes before each test and returns the thread to the
 * default context afterwards.
 */
#include "base/rtl/prop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/os/win32/core/exeheap.h"

// Two stand-in modules in free slots. The upper one's factory reads the lower
// one's slot, as a module may read modules below it.
const unsigned SLOT_LOW = 20;
const unsigned SLOT_HIGH = 23;

struct TestModule {
    unsigned slot;
    PropContext* current;  // current context while the factory ran
    void* below;           // the low slot's value seen by the high factory
};

// The callbacks take no test object, so they leave their findings in these variables, which SetUp
// resets.
static unsigned s_creates;
static std::vector<unsigned> s_destroyOrder;
static PropContext* s_destroyCurrent;

// Runs as the factory of both slots and records what it could see at that moment. Called for the
// low slot, PropGet reads the slot being filled, before its value has been returned. Called for
// the high slot, it finds the low module only if that one was created first.
static void* MakeModule(unsigned slot) {
    ++s_creates;
    TestModule* m = (TestModule*)ALLOC(sizeof(TestModule));
    *m = {slot, PropContextGet(), PropGet(SLOT_LOW)};
    return m;
}

// Notes the slot before the memory is released, along with the context that is current during the
// callback.
static void FreeModule(void* value) {
    TestModule* m = (TestModule*)value;
    s_destroyOrder.push_back(m->slot);
    s_destroyCurrent = PropContextGet();
    FREE(m);
}

// The registrations run as initializers of these variables. Their values are not used afterwards,
// hence maybe_unused.
[[maybe_unused]] static const unsigned s_lowCreate = PropRegisterCreate(SLOT_LOW, [] { return MakeModule(SLOT_LOW); });
[[maybe_unused]] static const unsigned s_lowDestroy = PropRegisterDestroy(SLOT_LOW, FreeModule);
[[maybe_unused]] static const unsigned s_highCreate =
    PropRegisterCreate(SLOT_HIGH, [] { return MakeModule(SLOT_HIGH); });
[[maybe_unused]] static const unsigned s_highDestroy = PropRegisterDestroy(SLOT_HIGH, FreeModule);

class Prop : public testing::Test {
protected:
    void SetUp() override {
        s_creates = 0;
        s_destroyOrder.clear();
        s_destroyCurrent = nullptr;
        // A context left current by an earlier test would stop the test here, before it could give
        // misleading results.
        ASSERT_TRUE(PropIsDefault());
    }
    void TearDown() override { PropContextSet(nullptr); }
};

TEST_F(Prop, FactoriesRunOncePerContextWithItCurrent) {
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    EXPECT_EQ(s_creates, 2u);
    EXPECT_TRUE(PropIsDefault());  // the caller's context is back

    // The context is not current at this point, so its slots are read directly instead of through
    // PropGet.
    TestModule* low = (TestModule*)context->slots[SLOT_LOW];
    TestModule* high = (TestModule*)context->slots[SLOT_HIGH];
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->current, context);
    EXPECT_EQ(high->current, context);
    EXPECT_EQ(high->below, low);

    PropContextSet(context);
    EXPECT_EQ(PropContextGet(), context);
    EXPECT_FALSE(PropIsDefault());
    EXPECT_EQ(PropGet(SLOT_LOW), low);
    PropContextSet(nullptr);
    EXPECT_EQ(PropGet(SLOT_LOW), nullptr);  // the default context's slot

    PropContextDestroy(context);
    EXPECT_EQ(s_creates, 2u);
    // Destruction runs from the high slot down, the reverse of creation, so a module can still use
    // those below it.
    EXPECT_EQ(s_destroyOrder, (std::vector<unsigned>{SLOT_HIGH, SLOT_LOW}));
    EXPECT_EQ(s_destroyCurrent, context);
    EXPECT_TRUE(PropIsDefault());
}

TEST_F(Prop, EmptyContextHasNoSlotsAndCallsNoCallback) {
    PropContext* context = PropContextCreate(PROP_CONTEXT_NO_SLOTS);
    EXPECT_EQ(s_creates, 0u);
    for (unsigned slot = 0; slot < PROP_SLOTS; ++slot)
        EXPECT_EQ(context->slots[slot], nullptr) << slot;
    PropContextDestroy(context);
    // With the slots empty, the destroy callbacks have nothing to receive and are not called.
    EXPECT_TRUE(s_destroyOrder.empty());
}

TEST_F(Prop, InteractiveFlag) {
    EXPECT_TRUE(PropIsInteractive());  // the default context
    PropContext* interactive = PropContextCreate(PROP_CONTEXT_INTERACTIVE | PROP_CONTEXT_NO_SLOTS);
    PropContext* quiet = PropContextCreate(PROP_CONTEXT_NO_SLOTS);
    PropContextSet(interactive);
    EXPECT_TRUE(PropIsInteractive());
    PropContextSet(quiet);
    EXPECT_FALSE(PropIsInteractive());
    PropContextSet(nullptr);
    PropContextDestroy(interactive);
    PropContextDestroy(quiet);
}

TEST_F(Prop, DestroyingTheCurrentContextFallsBackToTheDefault) {
    PropContext* outer = PropContextCreate(0);
    PropContext* inner = PropContextCreate(0);
    PropContextSet(outer);
    PropContextDestroy(inner);  // another context: the current one stays
    EXPECT_EQ(PropContextGet(), outer);
    // The callbacks ran with inner current, although outer was current before and after the call.
    EXPECT_EQ(s_destroyCurrent, inner);
    PropContextDestroy(outer);
    EXPECT_EQ(PropContextGet(), nullptr);
    EXPECT_TRUE(PropIsDefault());
    EXPECT_EQ(s_destroyCurrent, outer);
}

TEST_F(Prop, SlotsArePerThreadAndTheDefaultIsShared) {
    PropContext* context = PropContextCreate(PROP_CONTEXT_NO_SLOTS);
    int mine = 0, shared = 0;
    PropContextSet(context);
    PropSet(SLOT_LOW, &mine);
    EXPECT_EQ(context->slots[SLOT_LOW], &mine);

    // Starting from a non-null value makes the null seen later proof that the thread really read
    // its slot.
    void* seenByOther = &mine;
    bool otherDefault = false;
    // A new thread does not inherit the context of the thread that starts it. The join makes the
    // captured locals fit to read.
    std::thread([&] {
        otherDefault = PropIsDefault();
        seenByOther = PropGet(SLOT_LOW);
        PropSet(SLOT_LOW, &shared);  // the default context
    }).join();
    EXPECT_TRUE(otherDefault);
    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(PropGet(SLOT_LOW), &mine);

    PropContextSet(nullptr);
    EXPECT_EQ(PropGet(SLOT_LOW), &shared);
    // Both slots hold addresses of local ints, which FreeModule would treat as modules, so both
    // are emptied before a destroy callback can get them.
    PropSet(SLOT_LOW, nullptr);
    context->slots[SLOT_LOW] = nullptr;
    PropContextDestroy(context);
}

TEST(Product, Identity) {
    EXPECT_STREQ(ProductGetCode(), L"ve1");
    EXPECT_EQ(ProductGetId(), 1u);
    EXPECT_STREQ(ProductGetShortName(), L"Qm");
    EXPECT_STREQ(ProductGetName(), L"Quillmoor");
    EXPECT_EQ(BuildGetNumber(), 36975u);
}

static void ReportExitDestroy(void* value) {
    fprintf(stderr, "exit destroy %s\n", (const char*)value);
}

TEST(PropDeath, ExitEmptiesTheDefaultContext) {
    // The registration and the slot value exist only in the child process. Its exit(0) runs the
    // callback on the default context, and the text on stderr is what gets matched.
    EXPECT_EXIT(
        {
            PropRegisterDestroy(21, ReportExitDestroy);
            PropSet(21, (void*)"ran");
            exit(0);
        },
        testing::ExitedWithCode(0), "exit destroy ran");
}

TEST(PropDeath, Misuse) {
    // Exiting while another context is still current fails the check, which turns exit(0) into
    // code 1.
    EXPECT_EXIT(
        {
            PropContextSet(PropContextCreate(PROP_CONTEXT_NO_SLOTS));
            exit(0);
        },
        testing::ExitedWithCode(1), "context == &s_defaultContext");
    EXPECT_EXIT(PropGet(PROP_SLOTS), testing::ExitedWithCode(1), "slot < PROP_SLOTS");
    // A slot takes one create callback, and the static registration above already holds this one.
    EXPECT_EXIT(PropRegisterCreate(SLOT_LOW, [] { return (void*)nullptr; }), testing::ExitedWithCode(1),
                "!s_create\\[slot\\]");
}
