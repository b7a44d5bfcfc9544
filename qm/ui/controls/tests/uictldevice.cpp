/*
 * Starts the frame cursor on a quiet recording device and stops it before the device closes.
 */
#include "qm/ui/controls/tests/uictldevice.h"

#include "engine/frame/frame.h"
#include "engine/gr/tests/grrecorder.h"

UiCtlTestDevice::UiCtlTestDevice() : m_dev(CreateQuietDevice()) {
    FrameCursorStart(m_dev);
}

UiCtlTestDevice::~UiCtlTestDevice() {
    FrameCursorStop();
    GrDeviceClose(m_dev);
    Recorder::Reset();
}
