// A chain of equally long word arrays ("levels"): a table of rows whose
// width grows 32 bits at a time by adding levels. The agent model keeps two
// bits per pair of agents in it.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

struct BitArray2d {
    BitArray2d() : words(64), next(nullptr) {}
    ~BitArray2d() { delete next; }
    BitArray2d(const BitArray2d&) = delete;
    BitArray2d& operator=(const BitArray2d&) = delete;

    TArray<uint32_t> words;  // one per row
    BitArray2d* next;        // null after the last level
};
#if !defined(_WIN64)
static_assert(sizeof(BitArray2d) == 20);
#endif

// The words of level n, which must exist.
uint32_t* BitArray2dGetLevel(BitArray2d* array, unsigned n);
// Walks the levels: a null cursor starts at level 0; null after the last level.
uint32_t* BitArray2dNextLevel(BitArray2d* array, BitArray2d** cursor);
// Levels 0 to n exist afterwards; new levels have level 0's rows, all zero.
void BitArray2dSetLevels(BitArray2d* array, unsigned n);
// Every level has at least n + 1 rows afterwards; new rows are zero.
void BitArray2dSetRows(BitArray2d* array, unsigned n);
