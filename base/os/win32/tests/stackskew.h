// Windows enters 32-bit callbacks on a stack aligned to 4 bytes only: calls
// with the stack pointer on each such boundary, for tests of code that keeps
// SSE data on its stack.
#pragma once

#include <windows.h>

#if defined(__i386__)
// Calls proc(arg) with the stack pointer `skew` bytes past the 16-byte boundary the
// compiler keeps at its own calls: any 4-byte alignment Windows may enter a callback with.
inline DWORD CallSkewed(LPTHREAD_START_ROUTINE proc, void* arg, unsigned skew) {
    DWORD result;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl %[pad], %%esp\n\t"
        "pushl %[arg]\n\t"
        "call *%[proc]\n\t"
        "movl %%esi, %%esp"
        : "=a"(result)
        : [proc] "r"(proc), [arg] "r"(arg), [pad] "r"(12 - skew)
        : "esi", "ecx", "edx", "memory", "cc");
    return result;
}
#endif
