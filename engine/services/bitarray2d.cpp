/*
 * Walks and grows the chain of word arrays while keeping its levels equally long: a new level
 * takes level 0's row count, and new rows are added to each level.
 */
#include "engine/services/bitarray2d.h"

#include "base/os/win32/core/ederror.h"

uint32_t* BitArray2dGetLevel(BitArray2d* array, unsigned n) {
    for (; n && array; --n)
        array = array->next;
    ASSERT(array);
    return array->words.Ptr();
}

uint32_t* BitArray2dNextLevel(BitArray2d* array, BitArray2d** cursor) {
    *cursor = *cursor ? (*cursor)->next : array;
    return *cursor ? (*cursor)->words.Ptr() : nullptr;
}

void BitArray2dSetLevels(BitArray2d* array, unsigned n) {
    const unsigned rows = array->words.Count();
    BitArray2d* level = array;
    for (unsigned i = 0; i < n; ++i) {
        if (!level->next) {
            level->next = new BitArray2d;
            level->next->words.SetCount(rows);
            level->next->words.ClearRange(0, rows);
        }
        level = level->next;
    }
}

void BitArray2dSetRows(BitArray2d* array, unsigned n) {
    for (BitArray2d* level = array; level; level = level->next) {
        const unsigned count = level->words.Count();
        // n is a row index, not a count: with 10 rows, n = 10 grows the level to 11 and zeroes row
        // 10 alone, while n = 9 changes nothing.
        if (count < n + 1) {
            level->words.SetCount(n + 1);
            level->words.ClearRange(count, n + 1 - count);
        }
    }
}
