// What the file client's shared settings offer tests.
#pragma once

#include "net/filecli/fcint.h"

// A clock of their own and host-name lookups answered by the test.
struct FcTestHooks {
    unsigned (*clock)();  // null: the system tick
    void (*resolve)(unsigned* cancelId, FAddrLookup proc, const wchar_t name[], unsigned defaultPort,
                    uintptr_t user);
    void (*resolveCancel)(FAddrLookup proc, unsigned cancelId);
};
void FcTestSetHooks(const FcTestHooks* hooks);  // null: none
