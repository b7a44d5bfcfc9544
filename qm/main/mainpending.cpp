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

void PendingSndSetDevicePref(unsigned device) {
    LogPrintf(LOG_INFO, "Client: SndSetDevicePref (%u) is not there yet", device);
}

void PendingSndSetVariable(unsigned key, unsigned value) {
    LogPrintf(LOG_INFO, "Client: SndSetVariable (0x%08x = %u) is not there yet", key, value);
}

// Pseudo paths are not text to show: the log names the file.
void PendingSndLoadConfig(const wchar_t path[]) {
    LogPrintf(LOG_INFO, "Client: SndLoadConfig (archive file %u) is not there yet", ExtractArchiveFileId(path, nullptr));
}

void PendingSndLoadScripts(const wchar_t path[]) {
    LogPrintf(LOG_INFO, "Client: SndLoadScripts (archive file %u) is not there yet",
              ExtractArchiveFileId(path, nullptr));
}

void PendingSndInit(unsigned) {
    PendingLogNotThere("SndInit");
}

void PendingSndSetMusicVolume(unsigned) {
}

void PendingSndFreeCallbacks() {
    PendingLogNotThere("SndFreeCallbacks");
}
