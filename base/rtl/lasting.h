#pragma once

#include <new>

// The one T of the program, made on first use and never destroyed. For state
// that threads and exit-time handlers use: static destructors run while other
// threads still run, and before the exit handlers registered ahead of the
// object was made (the shutdown that drains the workers is one).
template <class T>
T& Lasting() {
    alignas(T) static unsigned char s_storage[sizeof(T)];
    static T* s_object = new (s_storage) T;
    return *s_object;
}
