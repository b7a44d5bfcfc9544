#include "base/os/win32/osrandom.h"

#include <windows.h>
#include <bcrypt.h>

#include "base/os/win32/core/ederror.h"

void OsRandomFill(void* buffer, unsigned bytes) {
    ASSERT(buffer || !bytes);
    // No fallback: a key drawn from anything weaker would be worse than stopping.
    const NTSTATUS status = BCryptGenRandom(nullptr, (PUCHAR)buffer, bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    ASSERT(BCRYPT_SUCCESS(status));
}
