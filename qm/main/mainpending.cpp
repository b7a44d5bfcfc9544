#include "qm/main/mainpending.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osinstance.h"
#include "base/os/win32/ospatch.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/path.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "qm/const/consttextemb.h"
#include "qm/param/param.h"

namespace {

const unsigned PATH_CHARS = 260;

HArchive s_archive;

}  // namespace

void PendingLogNotThere(const char step[]) {
    LogPrintf(LOG_INFO, "Client: %s is not there yet", step);
}

void PendingDiagRun(const wchar_t logPath[]) {
    LogPrintf(LOG_INFO, "Client: DiagRun (%S) is not there yet", logPath);
}

void PendingDownloadEnable(unsigned) {
    PendingLogNotThere("DownloadEnable");
}

unsigned PendingDownloadOpenArchive() {
    ASSERT(PropIsDefault());
    if (!OsPatchOnStart())
        return 0;
    int timedOut;
    char title[PATH_CHARS];
    StrPrintf(title, PATH_CHARS, "%S", ProductGetName());
    if (OsSingleInstanceCheck(title, &timedOut)) {
        if (timedOut)
            LogPrintf(LOG_ERROR, "Client: %s", ConstTextEmbGet(CONST_TEXT_EMB_ALREADY_RUNNING));
        else
            LogPrintf(LOG_INFO, "Client: another instance runs; its window was brought to the front");
        return 0;
    }
    ClientLogStep("OsSingleInstanceCheck");
    wchar_t folder[PATH_CHARS], name[PATH_CHARS], path[PATH_CHARS];
    PathGetExeDirectory(folder, PATH_CHARS);
    StrPrintf(name, PATH_CHARS, L"%s.dat", ProductGetShortName());
    PathCombine(path, folder, name, PATH_CHARS);
    unsigned error = 0;
    s_archive = FileArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    if (!s_archive) {
        char text[1024];
        StrPrintf(text, sizeof(text), ConstTextEmbGet(CONST_TEXT_EMB_ARCHIVE_OPEN_FAILED), path);
        LogPrintf(LOG_ERROR, "Client: %s (error %u)", text, error);
        return 0;
    }
    FileArchiveSetDefault(s_archive);
    return 1;
}

HArchive PendingDownloadGetArchive() {
    return s_archive;
}

unsigned PendingDownloadSplashRun(const wchar_t installPath[], unsigned, unsigned) {
    // Without the splash window the choice is the one a closed window gives.
    LogPrintf(LOG_INFO, "Client: DownloadSplashRun (%S) is not there yet: quit", installPath);
    return 3;
}

unsigned PendingDownloadStart(unsigned, unsigned, unsigned, unsigned, unsigned) {
    PendingLogNotThere("DownloadStart");
    return 1;
}

void PendingDownloadStartDone() {
    PendingLogNotThere("DownloadStartDone");
}

void PendingDownloadStop() {
    PendingLogNotThere("DownloadStop");
    if (s_archive) {
        HandleClose(HandleToRec(s_archive));
        s_archive = nullptr;
    }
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
