// The store's notifications.
#include "engine/frame/frame.h"
#include "qm/account/cli/accountcliint.h"

// Carries the value in the pointer itself, so it points at nothing.
void IAccountCliBroadcast(unsigned msgId, unsigned value) {
    FrameBroadcast(msgId, (void*)(uintptr_t)value, 0);
}
