// The start-up sequence: check the program file, fetch and install a newer
// one, install from disc, fetch the start set; and the installer's choice window.
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/ospatch.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "qm/const/consttextemb.h"
#include "qm/download/dnarchive.h"
#include "qm/download/dnfcint.h"
#include "qm/download/dnart.h"
#include "qm/download/dnpage.h"
#include "qm/download/dnsplashdlg.h"
#include "qm/download/download.h"

namespace {

// Values of the step in DownloadSplash, which runs one case per pass. A program whose file id
// matches goes from the check straight to the disc install; one with another id, or an installer,
// first goes through the program fetch and STEP_PROGRAM_READY. The start set comes last.
// STEP_FAILED has no case of its own: the loop goes on showing a connection failure until the
// window's Update returns false.
enum : unsigned {
    STEP_CHECK_PROGRAM,
    STEP_FETCH_PROGRAM,
    STEP_PROGRAM_READY,
    STEP_DISC_INSTALL,
    STEP_FETCH_START_SET,
    STEP_DONE,
    STEP_FAILED,
};

const unsigned PASS_SLEEP_MS = 10;
// Marks a request as not yet sent, so a fetch step sends it once and later passes only poll.
const unsigned NO_REQUEST = ~0u;

// The one splash window, null while none is open. It outlives DownloadSplash on several returns,
// among them success, until DownloadCloseSplash deletes it.
CDnSplash* s_dlg;

// A state that may lag behind the client's: asked again once the client is further.
EFileCliState AskTwice(EFileCliState (*ask)(unsigned*), unsigned* answer) {
    // The client can move on between this question and getProgress. An unfinished answer is
    // therefore replaced, state and value both, when the progress is already past the connected
    // state.
    EFileCliState state = ask(answer);
    FileCliProgress progress;
    if (DnFc().getProgress(&progress) > FILECLI_STATE_CONNECTED && state < FILECLI_STATE_COMPLETE)
        state = ask(answer);
    return state;
}

// Held here because AskTwice takes a plain function pointer, which can't carry the request id. The
// parameter of RequestState is there only to fit that signature.
unsigned s_request;
EFileCliState RequestState(unsigned*) {
    return DnFc().getState(s_request);
}

// One look at the request: the next step once it is complete, the failure
// when it cannot be, else the same step again.
unsigned FetchStep(unsigned step, unsigned next) {
    DnFc().archiveStep();
    unsigned unused;
    const EFileCliState fetched = AskTwice(RequestState, &unused);
    // Relies on the order of EFileCliState: values above complete are failures, values below it
    // mean the request is still running.
    return fetched > FILECLI_STATE_COMPLETE ? STEP_FAILED : fetched == FILECLI_STATE_COMPLETE ? next : step;
}

// Whether a patch file can be written beside the program. False only when
// writing is denied to a user who is not an administrator.
bool CanWritePatchFile() {
    wchar_t exe[PATH_MAX_CHARS];
    wchar_t folder[PATH_MAX_CHARS];
    PathGetExeDirectory(folder, PATH_MAX_CHARS);
    wchar_t name[PATH_NAME_CHARS];
    StrPrintf(name, PATH_NAME_CHARS, L"%s.exe", ProductGetShortName());
    PathCombine(exe, folder, name, PATH_MAX_CHARS);
    // One writable name is enough; the second is tried only when the first can't be opened.
    static const wchar_t* const extensions[] = {L".tmp", L".000"};
    DWORD error = 0;
    for (const wchar_t* extension : extensions) {
        wchar_t path[PATH_MAX_CHARS];
        PathSetExtension(path, exe, extension, PATH_MAX_CHARS);
        // Asked before opening, since OPEN_ALWAYS creates a missing file. Only a file this probe
        // created is deleted again.
        const bool existed = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // It keeps the rights of the program's folder: none for everyone.
            CloseHandle(file);
            if (!existed)
                DeleteFileW(path);
            return true;
        }
        error = GetLastError();
    }
    // Here neither name could be opened, and error belongs to the last one tried. Any other error,
    // such as a sharing violation, still counts as writable, and so does a denial to an
    // administrator.
    return error != ERROR_ACCESS_DENIED || OsIsUserAdmin();
}

// Writes the program file out: 1 when this program is to end.
unsigned InstallProgram(unsigned programId, bool installMode, bool image, bool* failed) {
    *failed = false;
    // The return value and *failed are separate answers. An unreadable file gives 0 with *failed
    // set, and so does a failed InstallRun; an image that OsPatchInstall refuses gives 0 with
    // *failed clear, so the caller carries on with the present program.
    unsigned error = 0;
    HFile file = FileOpen(DnArchiveGet(), programId, 0, FILE_OPEN_READ, &error);
    unsigned bytes = 0;
    const void* data = file ? FileRead(file, &bytes) : nullptr;
    unsigned end = 0;
    // Covers a file that didn't open as well as an empty one, as bytes stays 0 without a read.
    if (!bytes) {
        LogPrintf(LOG_ERROR, "Download: program file %u is not readable", programId);
        *failed = true;
    } else if (installMode) {
        wchar_t target[PATH_MAX_CHARS];
        wchar_t name[PATH_NAME_CHARS];
        StrPrintf(name, PATH_NAME_CHARS, L"%s.exe", ProductGetShortName());
        PathCombine(target, s_dlg->InstallFolder(), name, PATH_MAX_CHARS);
        end = InstallRun(data, bytes, target, image ? 1 : 0);
        *failed = !end;
    } else {
        // A refused image (its signature failed) leaves this program running.
        end = OsPatchInstall(data, bytes, nullptr, image) ? 1 : 0;
        if (!end)
            LogPrintf(LOG_ERROR, "Download: program file %u refused", programId);
    }
    if (file) {
        // The data is freed through the file it was read from, so this comes before the handle is
        // closed.
        if (data)
            FileFreeData(file, data);
        HandleClose(HandleToRec(file));
    }
    return end;
}

}  // namespace

void DownloadCloseSplash() {
    delete s_dlg;
    s_dlg = nullptr;
}

// Returns 1 only when the start set is complete and image is 0. Every other ending gives 0: a
// closed window, a cancelled disc install, a program that was installed, or a finished image run.
unsigned DownloadSplash(unsigned installMode, unsigned image, unsigned updateOrRepair, unsigned) {
    if (installMode && !OsIsUserAdmin())
        return 0;
    unsigned step = STEP_CHECK_PROGRAM;
    unsigned programId = 0;
    s_request = NO_REQUEST;
    for (;;) {
        // Runs on every pass because the disc step closes the window; the next pass then makes a
        // new one before the steps use it again.
        if (!s_dlg)
            s_dlg = installMode ? DnSplashCreateInstall() : DnSplashCreateUpdate();
        FileCliProgress progress;
        EFileCliState state = DnFc().getProgress(&progress);
        ASSERT_TEXT(state != (EFileCliState)-1, "state != (EFileCliState)-1");
        // Overrides the client's own state, so the window shows the failure even if the client is
        // still connected.
        if (step == STEP_FAILED)
            state = FILECLI_STATE_CONNECT_FAILURE;
        if (!s_dlg || !s_dlg->Update(state, progress)) {
            DownloadCloseSplash();
            return 0;
        }
        switch (step) {
            case STEP_CHECK_PROGRAM: {
                DnFc().archiveStep();
                const EFileCliState known = AskTwice(DnFc().getProgramId, &programId);
                if (known > FILECLI_STATE_COMPLETE) {
                    step = STEP_FAILED;
                } else if (known == FILECLI_STATE_COMPLETE) {
                    // Any difference counts, so a lower id also leads to a fetch.
                    const bool newer = programId != DOWNLOAD_PROGRAM_FILE_ID;
                    LogPrintf(LOG_INFO, "Download: program file %u, this program %u", programId,
                              DOWNLOAD_PROGRAM_FILE_ID);
                    // Tested before the download starts, and skipped when no program file has to
                    // be written.
                    if ((newer || installMode) && !CanWritePatchFile())
                        return 0;
                    step = newer || installMode ? STEP_FETCH_PROGRAM : STEP_DISC_INSTALL;
                }
                break;
            }
            case STEP_FETCH_PROGRAM:
                if (s_request == NO_REQUEST)
                    s_request = DnFc().requestProgram();
                step = FetchStep(step, STEP_PROGRAM_READY);
                break;
            case STEP_PROGRAM_READY:
                // Until the window reports ready the step stays as it is, and the installation
                // waits for a later pass.
                if (s_dlg->Ready()) {
                    bool failed;
                    if (InstallProgram(programId, installMode, image, &failed))
                        return 0;
                    if (failed && installMode) {
                        s_dlg->ShowInstallFailure();
                        step = STEP_FAILED;
                    } else {
                        // An update that was refused or unreadable isn't fatal: the sequence goes
                        // on with the running program.
                        step = installMode ? STEP_FAILED : STEP_DISC_INSTALL;
                    }
                }
                break;
            case STEP_DISC_INSTALL:
                if (updateOrRepair || installMode) {
                    // The disc install runs with the splash closed.
                    DownloadCloseSplash();
                    if (!DnArchiveInstallFromDisc())
                        return 0;
                }
                // Forgets the program's request; otherwise the next step would poll that finished
                // request and never ask for the start set.
                s_request = NO_REQUEST;
                step = STEP_FETCH_START_SET;
                break;
            case STEP_FETCH_START_SET:
                if (s_request == NO_REQUEST) {
                    unsigned count;
                    const unsigned* ids = DownloadGetManifest(0, &count);
                    // With no manifest list, the address of count stands in, so the client is
                    // still handed a non-null pointer.
                    s_request = DnFc().request(ids ? ids : &count, count, 2 | (image ? FILECLI_REQUEST_ALL_FILES : 0));
                }
                step = FetchStep(step, STEP_DONE);
                break;
            case STEP_DONE:
                LogPrintf(LOG_INFO, "Download: start set complete");
                s_dlg->Invalidate();
                s_dlg->Redraw();
                // The window is left open here for the caller to close.
                return image ? 0 : 1;
            default:
                break;
        }
        Sleep(PASS_SLEEP_MS);
    }
}

// The installer's choice window.

namespace {

class CChoiceDlg : public CDlg {
public:
    void Command(unsigned id) override {
        // Option ids start at 1 and choices at 0: id 3, uninstall, becomes choice 2. Other ids are
        // ignored, and ~0u means nothing has been chosen yet.
        if (id >= 1 && id <= 3)
            m_choice = id - 1;
    }
    unsigned m_choice = ~0u;
};

}  // namespace

// Returns 0 to run or patch, 1 to reinstall, 2 to uninstall, and 3 when the window can't be
// created or goes away without a choice.
unsigned DownloadSplashRun(const wchar_t installPath[], unsigned uninstall, unsigned patchVariant) {
    ASSERT(installPath);
    CChoiceDlg dlg;
    if (!dlg.Create(ConstTextEmbGet(CONST_TEXT_EMB_PRODUCT_NAME), DN_DLG_WIDTH, DN_DLG_HEIGHT, true))
        return 3;
    char path[PATH_MAX_CHARS];
    StrPrintf(path, PATH_MAX_CHARS, "%S", installPath);
    const uint32_t option = DN_LIGHT, hover = DN_WHITE;
    CDlgCtl* const common[] = {
        DnPageBackground(DN_PATTERN_SPLASH),
        DnPageHeader(),
        new CDlgText(0, {54, 180, 502, 204}, DN_LIGHT, 0, "Quillmoor is currently installed at this location:"),
        new CDlgPanel({54, 204, 466, 228}, DN_FACE),
        new CDlgFrame({54, 204, 466, 228}, 0xFF404040),
        new CDlgPicture(0, 60, 207, DnArtFolder()),
        new CDlgText(0, {81, 208, 464, 226}, DN_BLACK, DLG_TEXT_VCENTER, path),
        nullptr,
    };
    // Added first, as both variants of the page share these; the lists that follow add only what
    // differs.
    dlg.AddControls(common);
    if (uninstall) {
        CDlgCtl* const controls[] = {
            new CDlgText(0, {54, 264, 502, 288}, DN_LIGHT, 0, "What would you like to do?"), nullptr};
        dlg.AddControls(controls);
    } else {
        // patchVariant changes the heading and the label of the first option, but not the ids, so
        // the returned numbers stay the same.
        CDlgCtl* const controls[] = {
            patchVariant ? new CDlgText(0, {54, 240, 502, 264}, 0xFFCF0000, 0, "Internet Cafe Setup")
                         : new CDlgText(0, {54, 240, 502, 264}, DN_LIGHT, 0, "What would you like to do?"),
            new CDlgOption(1, {54, 264, 502, 288}, option, hover, 0,
                           patchVariant ? "> Patch Quillmoor" : "> Run Quillmoor from its current location"),
            new CDlgOption(2, {54, 288, 502, 312}, option, hover, 0, "> Reinstall Quillmoor to its current location"),
            new CDlgOption(3, {54, 312, 502, 336}, option, hover, 0, "> Uninstall Quillmoor"),
            nullptr,
        };
        dlg.AddControls(controls);
    }
    dlg.Redraw();
    // Stays 3 if the pump reports that no window is left before an option is picked.
    unsigned choice = 3;
    while (OsWindowPump(true)) {
        if (dlg.m_choice != ~0u) {
            choice = dlg.m_choice;
            break;
        }
    }
    dlg.Destroy();
    return choice;
}
