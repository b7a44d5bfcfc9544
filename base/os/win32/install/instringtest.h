// What the installer's texts and settings offer tests.
#pragma once

#include <windows.h>

// Forget InstallInit and use another product name in the keys (null:
// the product's own); with redirect, point the two scopes at other keys (a
// null machine root behaves like one without write rights), without it use
// the real roots.
void InstallTestReset(const wchar_t productName[]);
void InstallTestSetRoots(HKEY machine, HKEY user, bool redirect);
