// The defaults of each location, and the graphics device's proposals for its
// quality settings. Defaults are set without marking anything dirty; a flag
// or enumerated preference that changes is still broadcast.
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/oslocale.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdevice.h"
#include "qm/pref/prefint.h"

namespace {

// The rows of the location whose default is fixed, mapped or the language.
void SetRowDefaults(unsigned location) {
    for (unsigned i = 0; const PrefEnumInfo* row = PrefConstNextEnum(location, &i); ++i) {
        if (row->defaultKind == PREF_DEFAULT_FIXED)
            PrefSetEnumInternal(i, row->defaultValue, false);
    }
    for (unsigned i = 0; const PrefFlagInfo* row = PrefConstNextFlag(location, &i); ++i) {
        if (row->defaultKind == PREF_DEFAULT_FIXED)
            PrefSetFlagInternal(i, row->defaultValue, false);
    }
    for (unsigned i = 0; const PrefStringInfo* row = PrefConstNextString(location, &i); ++i) {
        if (row->defaultKind == PREF_DEFAULT_FIXED)
            PrefSetStringInternal(i, L"", false);
    }
    for (unsigned i = 0; const PrefValueInfo* row = PrefConstNextValue(location, &i); ++i) {
        switch (row->defaultKind) {
            case PREF_DEFAULT_FIXED: PrefSetValueInternal(i, row->defaultValue, false); break;
            case PREF_DEFAULT_MAPPED: PrefSetValueMappedDefault(i, false); break;
            // Through the clamp procedure, which knows the languages.
            case PREF_DEFAULT_LANGUAGE: PrefSetValueInternal(i, (unsigned)OsGetUserLanguage(), false); break;
            default: break;
        }
    }
}

}  // namespace

void PrefSetAccountDefaults() {
    SetRowDefaults(PREF_LOCATION_ACCT);
    PrefSetDefaultKeys();
}

void PrefSetCharacterDefaults() {
    SetRowDefaults(PREF_LOCATION_CHAR);
}

void PrefSetLocalDefaults() {
    PrefGraphicsDefaults device;
    PrefGetGraphicsDefaults(false, &device);
    PrefSetEnumInternal(PREF_ENUM_REFLECTIONS, (int)device.reflections, false);
    PrefSetEnumInternal(PREF_ENUM_TERRAIN_QUALITY, (int)device.terrainQuality, false);
    PrefSetEnumInternal(PREF_ENUM_SHADOW_QUALITY, (int)device.shadowQuality, false);
    PrefSetFlagInternal(PREF_FLAG_POST_PROCESS, device.postProcess, false);
    PrefSetValueInternal(PREF_VALUE_TEXTURE_LOD, device.textureDetail, false);
    SetRowDefaults(PREF_LOCATION_LOCAL);
}

void PrefGetGraphicsDefaults(bool fromCurrentMode, PrefGraphicsDefaults* defaults) {
    ASSERT(defaults);
    uint32_t caps = 0;
    uint32_t videoMemory = 0;
    int a = 1;
    int b = 1;
    if (!fromCurrentMode) {
        // Outputs stay 0 when no adapter answers.
        GrDeviceGetAdapterInfo(GR_INTERFACE_DX9, 0, 0, nullptr, &caps, &videoMemory);
    } else {
        caps = (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
        videoMemory = (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY);
        a = GrDeviceGetMetric(nullptr, GR_METRIC_ADAPTER_LEVEL_A);
        b = GrDeviceGetMetric(nullptr, GR_METRIC_ADAPTER_LEVEL_B);
    }
    PrefCalcGraphicsDefaults(caps, videoMemory, a, b, defaults);
}

void PrefCalcGraphicsDefaults(uint32_t caps, uint32_t videoMemory, int a, int b, PrefGraphicsDefaults* defaults) {
    const uint32_t CAPS_REFLECTIONS = 0x100;
    const uint32_t CAPS_SHADERS = 0x8000;
    const uint32_t CAPS_POST = 0x800000;
    // Rounded to whole megabytes; wide, so that a card of nearly 4 GB does not wrap to none.
    const uint64_t mb = ((uint64_t)videoMemory + 0x80000) >> 20;
    const bool reflective = caps & CAPS_REFLECTIONS;
    const bool shaders = caps & CAPS_SHADERS;
    defaults->reflections = reflective && mb >= 32 ? (b < 1 ? 1 : b >= 2 ? 3 : 2) : 0;
    defaults->terrainQuality = mb >= 16 && reflective && (a || b) ? (mb > 32 && shaders ? 3 : 2) : 1;
    defaults->shadowQuality = mb > 32 && b >= 1 ? 2 : 1;
    defaults->postProcess = shaders && mb >= 64 && (caps & CAPS_POST) && a >= 1;
    defaults->capable = shaders && (caps & CAPS_POST) && a >= 2;
    defaults->textureDetail = mb <= 8 ? 2 : mb <= 16 ? 1 : 0;
}
