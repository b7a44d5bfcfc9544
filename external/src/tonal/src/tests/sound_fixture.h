#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "external/src/tonal/src/tests/dsp_fixture.h"
#include "external/src/tonal/src/tests/guard_page.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/win32/src/tonal_os.h"

namespace soundtest {

using namespace tonal;

// The DSP tests' system, started again in a speaker mode or with init flags.
class SoundSystem : public dsptest::DspSystem {
protected:
    TonalResult Start(int32_t speakerMode = SPEAKERMODE_STEREO, uint32_t flags = INIT_STREAM_FROM_UPDATE) {
        Stop();
        return DspSystem::Start(48000, 1024, 2, speakerMode, flags);
    }

    void Stop() { DspSystem::TearDown(); }
};

// Pool blocks whose last byte touches an inaccessible page, so a write one
// byte past a block faults. Only allocations made while installed are
// guarded; the free routine tells them from ordinary blocks.
class GuardedPool {
public:
    GuardedPool() { TonalMemSetRoutines(Alloc, nullptr, Free); }
    ~GuardedPool() { TonalMemSetRoutines(nullptr, nullptr, Free); }
    // After every guarded block is freed.
    static void Restore() { TonalMemSetRoutines(nullptr, nullptr, nullptr); }

private:
    static std::set<void*>& Blocks() {
        static std::set<void*> blocks;
        return blocks;
    }
    static void* Alloc(uint32_t size, uint32_t) {
        void* block = guardpage::Alloc(size);
        if (block)
            Blocks().insert(block);
        return block;
    }
    static void Free(void* block, uint32_t) {
        if (Blocks().erase(block))
            guardpage::Free(block);
        else
            TonalOsFree(block);
    }
};

}  // namespace soundtest
