// What the self-update offers tests.
#pragma once

#include "base/os/win32/ospatch.h"

void OsPatchTestSetStepProc(FOsPatchStep proc);
// Another key of the local machine for the policy value (null: the product's).
void OsPatchTestSetPolicyKey(const wchar_t key[]);
// Media Center: -1 asks the system, 0 or 1 stand in for it; a null shell
// path restores the system's.
void OsTestSetMediaCenter(int mediaCenter, const wchar_t shellPath[]);
