// What the DirectSound device learns of the driver: the EAX property sets it
// probes for, and the default device's name, vendor and driver version for
// the crash report.
#pragma once

#include <windows.h>

#include "engine/sound/snddevice.h"

struct DsEaxProperty {
    GUID set;
    ULONG id;
};

// A level counts when every property is supported and the maximum EAX level
// setting is above needsMaxAbove.
struct DsEaxLevel {
    unsigned level;
    unsigned needsMaxAbove;
    unsigned count;
    DsEaxProperty properties[6];
};
// Highest first.
extern const DsEaxLevel DS_EAX_LEVELS[4];

struct DsDriverInfo {
    char deviceName[49] = "Unknown Device";
    char vendorName[49] = "Unknown Vendor";
    unsigned deviceCount = 0;
    char text[SND_DEVICE_REPORT_CHARS] = "";
};

// Enumerates the devices through the loaded library (when it has the entry).
void DsReadDriverInfo(HMODULE dsound, DsDriverInfo* info);
