// The driver report both real devices hand to the crash report.
#include "base/os/win32/exe/errdump/errdump.h"
#include "base/rtl/str.h"
#include "engine/sound/snddevice.h"

namespace {

const char* const EAX_NAMES[] = {"None", "EAX 1", "EAX 2", "EAX 3", "EAX 4", "EAX 5"};
const unsigned EAX_LEVELS = sizeof(EAX_NAMES) / sizeof(EAX_NAMES[0]);

}  // namespace

void SndDeviceReport(const char driverText[], unsigned channels3d, unsigned channels2d, unsigned eaxLevel,
                     unsigned deviceCount) {
    // The 256 characters beyond SND_DEVICE_REPORT_CHARS leave room for the four labelled lines
    // that follow the driver's text.
    char text[SND_DEVICE_REPORT_CHARS + 256];
    // A null driver text prints as nothing, and an EAX level of 6 or more prints as None instead
    // of indexing past the table.
    StrPrintf(text, sizeof(text),
              "%s3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count = %i\r\n",
              driverText ? driverText : "", (int)channels3d, (int)channels2d,
              EAX_NAMES[eaxLevel < EAX_LEVELS ? eaxLevel : 0], (int)deviceCount);
    ErrReportSection("DirectSound Device Info", text);
}
