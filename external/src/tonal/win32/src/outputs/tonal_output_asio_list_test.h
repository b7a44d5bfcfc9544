// What the ASIO driver list offers tests.
#pragma once

#include <windows.h>

namespace tonal {

// Registry keys of the test's own in place of the two roots (null restores them).
void AsioDriverListSetRoots(HKEY drivers, HKEY classes);

}  // namespace tonal
