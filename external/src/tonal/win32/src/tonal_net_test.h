// What the socket layer offers tests.
#pragma once

#include <cstdint>

// The name lookup (null restores the system's) and the time-out.
using TonalNetResolveFn = bool (*)(const char* host, uint32_t* addressNetworkOrder);
void TonalNetSetResolver(TonalNetResolveFn resolve);
void TonalNetSetTimeout(uint32_t ms);
