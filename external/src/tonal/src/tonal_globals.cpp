#include "external/src/tonal/src/tonal_globals.h"

#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/win32/src/tonal_os.h"

namespace {

// The OS layer's own blocks come from the pool too.
void* OsPoolAlloc(uint32_t size, const char* file, int line) {
    return TonalMemAlloc(size, file, line, 0, false);
}

void OsPoolFree(void* block, const char* file, int line) {
    TonalMemFree(block, file, line, 0);
}

void ThreadCreated(void* thread, const char* name) {
    TonalGlobals* globals = TonalGetGlobals();
    if (globals->debugCallback)
        globals->debugCallback(nullptr, 2, thread, reinterpret_cast<uintptr_t>(name));
}

// Installed before main, ahead of the first lock or thread the layer makes, so
// that every block the layer takes is also returned to the pool.
const bool s_osInstalled = (TonalOsInstall(OsPoolAlloc, OsPoolFree, ThreadCreated), true);

}  // namespace

TonalGlobals* TonalGetGlobals() {
    // Made on first use, whatever the order in which static objects start.
    static TonalGlobals globals = {nullptr, const_cast<TonalMemPool*>(TonalMemGetPool()), 0, 0, 0, nullptr,
                                   0xffffffffu, 0, 0};
    return &globals;
}
