/*
 * Checks that OsCallGuarded returns false when its callback faults and lets the caller go on, also
 * repeatedly and when nested.
 */
#include "base/os/win32/osguard.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
// Being volatile, the address is unknown to the compiler, which must then emit the faulting write.
volatile uintptr_t s_badAddress = 8;

void Fault(void* param) {
    ++*(int*)param;
    *(volatile int*)s_badAddress = 1;
    // Never reached, so a faulting call adds one, not two.
    ++*(int*)param;
}

void Fine(void* param) {
    ++*(int*)param;
}

void Nested(void* param) {
    int inner = 0;
    EXPECT_FALSE(OsCallGuarded(Fault, &inner));
    EXPECT_EQ(inner, 1);
    ++*(int*)param;
}
LONG WINAPI TopLevel(EXCEPTION_POINTERS* pointers) {
    return OsGuardFilter(pointers);
}
}  // namespace

TEST(OsGuard, CatchesAFaultAndGoesOn) {
    // Guarding relies on this process-wide filter, so the previous one is restored afterwards.
    LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(TopLevel);
    int calls = 0;
    EXPECT_FALSE(OsCallGuarded(Fault, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(OsCallGuarded(Fine, &calls));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(OsCallGuarded(Fault, &calls));  // again, after a caught one
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(OsCallGuarded(Nested, &calls));
    EXPECT_EQ(calls, 4);
    SetUnhandledExceptionFilter(previous);
}
