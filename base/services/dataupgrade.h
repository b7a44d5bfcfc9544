// Brings stored data of an older version up to date through a chain of
// converters, one per version step.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

// Reads data of version v and appends the same data in version v + 1 to
// output, which it receives empty; false when it cannot convert.
using FDataConverter = bool (*)(unsigned bytes, const void* data, void* context, TArray<uint8_t>* output);

// Runs converters[v] for v = fromVersion up to toVersion, stopping early at a
// null entry or a failed step, and returns the version reached. The output
// then holds the data in that version (a copy of the input when no step ran).
// The input may be the output's own contents.
unsigned DataUpgrade(unsigned bytes, const void* data, unsigned fromVersion, unsigned toVersion,
                     const FDataConverter converters[], void* context, TArray<uint8_t>* output);
