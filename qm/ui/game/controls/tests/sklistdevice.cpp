// The frame system's cursors on the recorder's quiet device, kept apart
// from the tests whose helpers share names with the recorder's.
#include "qm/ui/game/controls/tests/sklistdevice.h"

#include "engine/frame/frame.h"
#include "engine/gr/tests/grrecorder.h"

namespace {
HGrDevice s_device = nullptr;
}

void SkillListTestCursorsStart() {
    s_device = CreateQuietDevice();
    Recorder::s_adapterCaps = 0x40;  // a hardware cursor: no software cursor models
    FrameCursorStart(s_device);
}

void SkillListTestCursorsStop() {
    FrameCursorStop();
    GrDeviceFlush(s_device);
    GrDeviceClose(s_device);
    Recorder::Reset();
    s_device = nullptr;
}
