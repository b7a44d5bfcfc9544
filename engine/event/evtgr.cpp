#include "engine/event/evtgr.h"

#include "base/os/win32/core/ederror.h"
#include "engine/event/event.h"

static HGrDevice s_grDevice;
static FEvtGrValidate s_validate;

void EvtGrSetValidateProc(FEvtGrValidate proc) {
    s_validate = proc;
}

void EvtGrSetDevice(HGrDevice device) {
    ASSERT(device);
    ASSERT(!s_grDevice);
    s_grDevice = HandleFromRec<HGrDevice>(HandleDuplicate(HandleToRec(device)));
    EventSetQuitCallback(EvtGrReleaseDevice);
    if (s_validate)
        ASSERT_TEXT(s_validate(s_grDevice), "Failed to validate Gr device");
}

void EvtGrReleaseDevice() {
    ASSERT(s_grDevice);
    HandleClose(HandleToRec(s_grDevice));
    s_grDevice = nullptr;
}
