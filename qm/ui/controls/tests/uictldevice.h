// A device on the recording back-end for the tests of controls that set a
// cursor (text buttons show the hand): the cursor needs a device, the frame
// system does not. Frames with a cursor of their own go before the device.
#pragma once

#include "engine/gr/grdevice.h"

class UiCtlTestDevice {
public:
    UiCtlTestDevice();
    ~UiCtlTestDevice();
    UiCtlTestDevice(const UiCtlTestDevice&) = delete;
    UiCtlTestDevice& operator=(const UiCtlTestDevice&) = delete;

private:
    HGrDevice m_dev;
};
