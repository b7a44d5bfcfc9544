// Calls a function and survives a processor exception inside it, for calls
// into outside libraries that are known to fault. The compiler has no
// structured exception handling of its own: an exception that no handler of
// the library takes reaches the top-level filter, which hands it to
// OsGuardFilter first (the crash reporter's filter does).
#pragma once

#include <windows.h>

// False when the call ended in an exception; whatever the function had done
// by then stays done. Calls on one thread may nest; the innermost catches.
bool OsCallGuarded(void (*proc)(void* param), void* param);

// For the top-level filter: inside a guarded call it resumes after the call
// (EXCEPTION_CONTINUE_EXECUTION), else EXCEPTION_CONTINUE_SEARCH.
LONG OsGuardFilter(EXCEPTION_POINTERS* pointers);
