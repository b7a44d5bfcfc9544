#include "qm/main/mainpending.h"

#include "base/rtl/exe/file.h"

void PendingLogNotThere(const char step[]) {
    LogPrintf(LOG_INFO, "Client: %s is not there yet", step);
}

void PendingCompositeDataLoad() {
    PendingLogNotThere("CompositeDataLoad");
}

void PendingCompositeShutdown() {
    PendingLogNotThere("CompositeShutdown");
}

void PendingAgentDestroyAll(unsigned) {
    PendingLogNotThere("AgentDestroyAll");
}

void PendingModelSystemSetOption(unsigned) {
    PendingLogNotThere("ModelSystemSetOption");
}

void PendingModelPushHighDetail(unsigned) {
    PendingLogNotThere("ModelPushHighDetail");
}

void PendingModelPushReflectionPass(unsigned) {
    PendingLogNotThere("ModelPushReflectionPass");
}

void PendingModelSystemShutdown() {
    PendingLogNotThere("ModelSystemShutdown");
}

// Pseudo paths are not text to show: the log names the file.
void PendingSndLoadScripts(const wchar_t path[]) {
    LogPrintf(LOG_INFO, "Client: SndLoadScripts (archive file %u) is not there yet",
              ExtractArchiveFileId(path, nullptr));
}
