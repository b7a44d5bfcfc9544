// What the sequence tables offer tests.
#pragma once

#include <cstdint>

// The pairs the model system was given at start-up (variant id, stand-in),
// for the tests.
unsigned SeqGetVariantPairs(const uint32_t (**pairs)[2]);
