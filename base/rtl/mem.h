// Byte-level memory functions over the program heap.
#pragma once

#include <cstddef>

void* MemAlloc(size_t bytes);
void MemFree(void* block);  // null is allowed
// -1, 0 or 1 by the first differing byte, compared unsigned; 0 for no bytes.
int MemCmp(const void* a, const void* b, size_t bytes);
void MemCopy(void* dst, const void* src, size_t bytes);  // the ranges must not overlap
void MemMove(void* dst, const void* src, size_t bytes);  // the ranges may overlap
void MemSet(void* dst, unsigned char value, size_t bytes);
void MemZero(void* dst, size_t bytes);
// Zeroes secrets: the stores are kept even where the memory is never read again.
void MemWipe(void* dst, size_t bytes);
