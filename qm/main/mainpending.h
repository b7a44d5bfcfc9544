// Steps of start-up and shutdown whose modules are not in the program yet:
// one function per step, named after the call it stands for, each logging
// that its module is not there. They are replaced by the real calls as the
// modules arrive.
#pragma once

#include "base/rtl/log.h"

// "Client: <step> is not there yet".
void PendingLogNotThere(const char step[]);

// Game constants, composites and agents.
void PendingCompositeDataLoad();
void PendingAgentDestroyAll(unsigned advance);

