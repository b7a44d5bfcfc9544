// Test-only: how the stand-in music add-on can be told to break its promises,
// through its export "DsAddonMisbehave" (null: keep them all again).
#pragma once

#include <windows.h>

#include <mmreg.h>

struct DsAddonMisbehaviour {
    bool replaceFormat;
    WAVEFORMATEX format;  // given in place of its own
    bool replaceVolume;
    int volume;
    unsigned claimExtra;  // bytes more than it wrote, each data call
};

using FDsAddonMisbehave = void (*)(const DsAddonMisbehaviour* misbehaviour);
