#include "qm/main/mainpending.h"

void PendingLogNotThere(const char step[]) {
    LogPrintf(LOG_INFO, "Client: %s is not there yet", step);
}

void PendingCompositeDataLoad() {
    PendingLogNotThere("CompositeDataLoad");
}

void PendingAgentDestroyAll(unsigned) {
    PendingLogNotThere("AgentDestroyAll");
}
