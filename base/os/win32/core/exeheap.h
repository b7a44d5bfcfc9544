// The program heap: every allocation names its source file (or a type tag) and line.
#pragma once

#include <cstddef>

const unsigned MAX_ALLOC = 0x7FFFFFFF;

// Allocation flags.
const unsigned EXE_ALLOC_INPLACE = 1;  // resize without moving, or fail
const unsigned EXE_ALLOC_ZERO = 2;     // a new block is zero-filled

void* ExeHeapAlloc(size_t bytes, unsigned flags, const char file[], int line);
void* ExeHeapRealloc(void* block, size_t bytes, unsigned flags, const char file[], int line);
void ExeHeapFree(void* block);
size_t ExeHeapSize(const void* block);
void* ExeHeapDup(const void* source, size_t bytes, unsigned flags, const char file[], int line);
[[noreturn]] void ExeHeapOutOfMemory(const char file[], int line);

#define ALLOC(bytes) ExeHeapAlloc((bytes), 0, __FILE__, __LINE__)
#define ALLOCZERO(bytes) ExeHeapAlloc((bytes), EXE_ALLOC_ZERO, __FILE__, __LINE__)
#define REALLOC(block, bytes) ExeHeapRealloc((block), (bytes), 0, __FILE__, __LINE__)
#define FREE(block) ExeHeapFree(block)

// Memory status, in MB except the load.
struct OsMemoryStatus {
    unsigned totalPhysMb;
    unsigned availPhysMb;
    unsigned totalPageFileMb;
    unsigned availPageFileMb;
    unsigned totalVirtualMb;
    unsigned availVirtualMb;
    unsigned memoryLoadPercent;
};
static_assert(sizeof(OsMemoryStatus) == 28);

void OsGetMemoryStatus(OsMemoryStatus* status);
