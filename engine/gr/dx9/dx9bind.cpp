// The counted binding to Direct3D 9 and the check of Direct3D results.
#include <cstdio>

#include "base/os/win32/osguard.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9context.h"

// Loads the Direct3D 9 library on first use and shares one interface among counted users.
// Dx9BindGetD3D runs LoadGuarded under an exception guard and hands out the cached interface
// afterwards; the last Dx9BindRelease undoes the steps in reverse.
static struct {
    IDirect3D9* d3d;
    HMODULE module;
    uint32_t m_refCount;
} s_bind;

static void LoadGuarded(void* param) {
    bool* loaded = (bool*)param;
    // Steps already done are skipped, so a call after an ordinary failure resumes where the last
    // one stopped.
    if (!s_bind.module)
        s_bind.module = LoadLibraryA("d3d9.dll");
    if (!s_bind.module)
        return;
    if (!s_bind.d3d) {
        using FCreate = IDirect3D9*(WINAPI*)(UINT);
        FCreate create = (FCreate)(void*)GetProcAddress(s_bind.module, "Direct3DCreate9");
        if (!create)
            return;
        s_bind.d3d = create(D3D_SDK_VERSION);
        if (!s_bind.d3d)
            return;
    }
    Dx9EnumAdapters(s_bind.d3d);
    *loaded = true;
}

IDirect3D9* Dx9BindGetD3D() {
    if (s_bind.d3d)
        return s_bind.d3d;
    bool loaded = false;
    if (!OsCallGuarded(LoadGuarded, &loaded)) {
        LogPrintf(LOG_ERROR, "Direct3D9 initialization exception caught");
        s_bind.d3d = nullptr;
        s_bind.module = nullptr;
        return nullptr;
    }
    return loaded ? s_bind.d3d : nullptr;
}

unsigned Dx9BindAddRef() {
    // Counted before the load is tried, so a caller that gets 0 still owes a release.
    ++s_bind.m_refCount;
    return Dx9BindGetD3D() ? 1 : 0;
}

void Dx9BindRelease() {
    ASSERT(s_bind.m_refCount);
    if (--s_bind.m_refCount)
        return;
    Dx9EnumFreeAdapters();
    // The interface's code lives in the library, so it must be released before the library is
    // unloaded.
    Dx9Release(s_bind.d3d);
    if (s_bind.module) {
        FreeLibrary(s_bind.module);
        s_bind.module = nullptr;
    }
}

void Dx9CheckResult(HRESULT result, const char file[], int line) {
    char text[64];
    snprintf(text, sizeof(text), "!FAILED(result), result = 0x%x", (unsigned)result);
    ErrAssert(text, file, line);
}
