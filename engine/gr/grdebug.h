// Debug render modes: flat-coloured replacement materials and a forced
// colour clear attached to a device while its mode is on. Mode 1 shows the
// back-end's performance display instead.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmaterial.h"

// The clear colour of modes 2 and 3.
const uint32_t GR_DEBUG_CLEAR_COLOR = 0x00000080;

struct GrDebugEntry {
    HGrMaterial m_material;
    int m_textureSetId;
    int m_shaderId;
    uint32_t m_shaderFlags;
    uint32_t m_materialFlags;
};

struct CGrDebug {
    std::atomic<uint32_t> m_refCount{1};
    uint32_t m_clearOverride = 0;
    TArray<GrDebugEntry> m_entries;
};

// Null for modes 0 and 1. Every call tells the default device's back-end
// whether its performance display is to be shown (mode 1).
CGrDebug* IGrDebugCreate(unsigned mode);
void IGrDebugRelease(CGrDebug* debug);
void IGrDebugClearHook(const CGrDebug* debug, unsigned* flags, uint32_t* color);
// Replaces an item's render information with that of the entry chosen by its flags.
void IGrDebugReplace(const CGrDebug* debug, int* shaderId, uint32_t* shaderFlags, int* textureSetId,
                     uint32_t* materialFlags);
