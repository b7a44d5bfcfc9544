// Opening, repairing and releasing the archive, and the install from disc.
#include "qm/download/dnarchive.h"

#include <cstdlib>

#include "base/os/win32/install/ininstall.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/services/profile.h"
#include "qm/const/consttextemb.h"
#include "qm/download/dnerror.h"
#include "qm/download/dnpage.h"
#include "qm/download/dnart.h"
#include "qm/download/dnarchivetest.h"

namespace {

// Opens the data archive once for all its users, counts them, and copies the archives of a disc
// series into it. The handle and the manager interface are set together by DnArchiveOpen and
// cleared together by the last DnArchiveRelease. An install from disc needs the archive open
// beforehand, because CopyDisc writes through DnArchiveGetInterface. The settings for tests
// replace the paths and the retry delay, or take part in the disc prompt.
const unsigned OPEN_ATTEMPTS = 10;
const unsigned DISC_PROGRESS_MS = 500;
const unsigned TEXT_CHARS = 1024;

HArchive s_archive;
ArchiveMgr* s_archiveInterface;
// Counts calls of DnArchiveOpen, not successful openings, so it can be above 0 while s_archive is
// null.
unsigned s_archiveRefCount;
wchar_t s_testPath[PATH_MAX_CHARS];
wchar_t s_testDiscFolder[PATH_MAX_CHARS];
unsigned s_retryMs = 500;
FDnDiscPrompt s_promptHook;

void GetArchivePath(wchar_t path[PATH_MAX_CHARS]) {
    if (s_testPath[0]) {
        StrCopy(path, s_testPath, PATH_MAX_CHARS);
        return;
    }
    wchar_t folder[PATH_MAX_CHARS];
    PathGetExeDirectory(folder, PATH_MAX_CHARS);
    wchar_t name[PATH_NAME_CHARS];
    StrPrintf(name, PATH_NAME_CHARS, L"%s.dat", ProductGetShortName());
    PathCombine(path, folder, name, PATH_MAX_CHARS);
}

// The window shown while the archive repairs itself.
CDlg* s_repairDlg;

// The first call makes the window and the call with done equal to total deletes it, so a later
// repair gets a new one.
void OnRepairProgress(unsigned done, unsigned total) {
    if (!s_repairDlg) {
        s_repairDlg = new CDlg;
        if (!s_repairDlg->Create(ConstTextEmbGet(CONST_TEXT_EMB_PRODUCT_NAME), DN_DLG_WIDTH, DN_DLG_HEIGHT, false)) {
            delete s_repairDlg;
            s_repairDlg = nullptr;
            // The repair goes on without a window; the next call tries again to make one.
            return;
        }
        CDlgCtl* const controls[] = {
            DnPageBackground(DN_PATTERN_SPLASH),
            DnPageHeader(),
            new CDlgText(0, {80, 298, 404, 326}, DN_BAR, 0, "Repairing data archive..."),
            new CDlgBar(1, {80, 330, 404, 334}, DN_BAR),
            nullptr,
        };
        s_repairDlg->AddControls(controls);
    }
    // The product is taken in 64 bits, since done * DLG_BAR_MAX could overflow 32. With 50 of 200
    // done the bar stands at a quarter; a total of 0 shows it full.
    s_repairDlg->SetNumber(1, total ? (unsigned)((uint64_t)done * DLG_BAR_MAX / total) : DLG_BAR_MAX);
    s_repairDlg->Redraw();
    DnPumpPending();
    if (done == total) {
        delete s_repairDlg;
        s_repairDlg = nullptr;
    }
}

HArchive OpenWithRetries(const wchar_t path[], unsigned* error) {
    for (unsigned attempt = 1;; ++attempt) {
        HArchive archive = FileArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, error, OnRepairProgress);
        if (archive)
            return archive;
        LogPrintf(LOG_WARNING, L"Archive %s: open failed (%u), attempt %u", path, *error, attempt);
        // Only an administrator gets further attempts; for others the first failure is final. Ten
        // attempts with 500 ms between them sleep for 4.5 seconds in all.
        if (attempt == OPEN_ATTEMPTS || !OsIsUserAdmin())
            return nullptr;
        Sleep(s_retryMs);
    }
}

}  // namespace

unsigned DnArchiveOpen(bool open) {
    // Counted before anything can fail, and also when open is false, so that each call needs
    // exactly one release.
    ++s_archiveRefCount;
    // With open false the result is 1 even though no archive may be open.
    if (!open || s_archive)
        return 1;
    wchar_t path[PATH_MAX_CHARS];
    GetArchivePath(path);
    unsigned error = 0;
    HArchive archive = OpenWithRetries(path, &error);
    if (!archive) {
        char text[TEXT_CHARS];
        StrPrintf(text, TEXT_CHARS, ConstTextEmbGet(CONST_TEXT_EMB_ARCHIVE_OPEN_FAILED), path);
        DownloadErrorShow(text);
        return 0;
    }
    // The archive keeps the rights it inherits from its folder: an access
    // list open to everyone would let any user change what others run.
    ArchiveMgr* mgr = ArchiveMgrOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT(mgr);  // the file is open here already
    FileArchiveSetDefault(archive);
    s_archive = archive;
    s_archiveInterface = mgr;
    return 1;
}

void DnArchiveRelease() {
    ASSERT(s_archiveRefCount);
    // When the opening failed or was not asked for, the last release has nothing to close.
    if (--s_archiveRefCount || !s_archive)
        return;
    // DnArchiveSetAutoCommit may have turned this off, so it is turned on again before the archive
    // closes.
    FileArchiveSetAutoCommit(s_archive, true);
    // The manager was opened after the archive, so it goes first.
    ArchiveMgrRelease(s_archiveInterface);
    HandleClose(HandleToRec(s_archive));
    s_archive = nullptr;
    s_archiveInterface = nullptr;
}

void DnArchiveSetAutoCommit(bool on) {
    ASSERT(s_archive);
    ASSERT(s_archiveRefCount);
    FileArchiveSetAutoCommit(s_archive, on);
}

HArchive DnArchiveGet() {
    return s_archive;
}

// Asserts that the archive is open, where DnArchiveGet returns null instead.
ArchiveMgr* DnArchiveGetInterface() {
    ASSERT(s_archiveInterface);
    ASSERT(s_archiveRefCount);
    return s_archiveInterface;
}

void DnArchiveTestSetPath(const wchar_t path[]) {
    StrCopy(s_testPath, path ? path : L"", PATH_MAX_CHARS);
}

void DnArchiveTestSetDiscFolder(const wchar_t folder[]) {
    StrCopy(s_testDiscFolder, folder ? folder : L"", PATH_MAX_CHARS);
}

// Install from disc.

namespace {

enum : unsigned {
    ID_DISC_OK = 1,
    ID_DISC_BAR = 2,
};

class CDiscDlg : public CDlg {
public:
    // Only notes the click; the loop in PromptForDisc sees it after the messages are handled.
    void Command(unsigned id) override {
        if (id == ID_DISC_OK)
            m_confirmed = true;
    }
    bool m_confirmed = false;
};

struct DiscProgress {
    CDiscDlg* dlg;
    // Bytes of the discs already copied, which is where the current disc's share of the bar
    // begins.
    uint64_t sectionStart;
    uint64_t discBytes;
    // A divisor in OnCopyProgress, so it must never be 0.
    uint64_t seriesBytes;
    unsigned lastUpdate;
};

void ShowInstallPage(CDlg* dlg) {
    // The same window shows this page and the disc prompt in turn, so the other's controls are
    // removed first.
    dlg->RemoveAllControls();
    CDlgCtl* const controls[] = {
        DnPageBackground(DN_PATTERN_SPLASH),
        DnPageHeader(),
        new CDlgText(0, {28, 234, 484, 254}, DN_LIGHT, 0, "Installing data archive..."),
        new CDlgPercentBar(ID_DISC_BAR, {28, 254, 484, 278}, DN_BAR, DN_LIGHT),
        new CDlgText(0, {56, 310, 484, 350}, DN_LIGHT, 0,
                     "Disable virus scanner if you experience installation issues."),
        nullptr,
    };
    dlg->AddControls(controls);
    dlg->Redraw();
}

// 1 when the player confirmed, 0 when the window went away.
unsigned PromptForDisc(CDiscDlg* dlg, unsigned disc) {
    char text[64];
    StrPrintf(text, 64, "Please insert disc %u.", disc);
    dlg->RemoveAllControls();
    CDlgCtl* const controls[] = {
        DnPageBackground(DN_PATTERN_SPLASH),
        DnPageHeader(),
        new CDlgPattern(0, {0, 230, 512, 360}, DN_PATTERN_SPLASH),
        new CDlgText(0, {28, 250, 484, 300}, DN_LIGHT, 0, text),
        new CDlgButton(ID_DISC_OK, {350, 308, 484, 332}, DN_FACE, DN_BLACK, 0, "OK"),
        nullptr,
    };
    dlg->AddControls(controls);
    dlg->Redraw();
    // Clears the answer to an earlier prompt, and does so before the hook, which may already
    // confirm.
    dlg->m_confirmed = false;
    if (s_promptHook)
        s_promptHook(dlg, disc);
    unsigned answer = 0;
    // The loop ends without an answer when the pump returns 0.
    while (DnPumpAndSleep()) {
        if (dlg->m_confirmed) {
            answer = 1;
            break;
        }
    }
    if (answer)
        ShowInstallPage(dlg);
    return answer;
}

// Returns false once the window is gone, so that the copy can stop.
bool OnCopyProgress(uintptr_t user, uint64_t done, uint64_t total) {
    DiscProgress* progress = (DiscProgress*)user;
    const unsigned now = GetTickCount();
    // Redraws at most every 500 ms; the unsigned difference stays right when the tick count wraps.
    if (now - progress->lastUpdate < DISC_PROGRESS_MS)
        return progress->dlg->IsOpen();
    progress->lastUpdate = now;
    // An empty copy counts as finished and does not divide by 0.
    const float share = total ? (float)done / (float)total : 1.0f;
    // With 400 of 1000 series bytes copied and a 600-byte disc half done, this gives (0.5 * 0.6 +
    // 0.4) * 100 = 70.
    float percent = (share * (float)progress->discBytes / (float)progress->seriesBytes +
                     (float)progress->sectionStart / (float)progress->seriesBytes) *
                    100.0f;
    // The sizes come from the disc's file and need not add up.
    if (percent > 100.0f)
        percent = 100.0f;
    progress->dlg->SetNumber(ID_DISC_BAR, (unsigned)percent);
    progress->dlg->Redraw();
    return DnPumpPending() != 0;
}

uint64_t ReadBytes(HProfile profile, unsigned index) {
    const wchar_t* text = ProfileGetString(profile, L"CDROM", L"Bytes", L"1", index);
    // Text that is not a number gives 0, so a caller that divides by the result must check it.
    return wcstoull(text, nullptr, 10);
}

struct DiscInfo {
    uint64_t discBytes;
    uint64_t seriesBytes;
    unsigned disc;
    unsigned discCount;
    unsigned chapter;
};

// The description lies in the folder above the disc folder. When it cannot be loaded, info is left
// untouched and must not be read.
bool LoadDiscInfo(const wchar_t discFolder[], DiscInfo* info) {
    wchar_t path[PATH_MAX_CHARS];
    PathCombine(path, discFolder, L"..\\CDROM.ini", PATH_MAX_CHARS);
    HProfile profile = ProfileCreate();
    bool loaded = ProfileLoad(profile, path);
    if (loaded) {
        info->discBytes = ReadBytes(profile, 0);
        info->seriesBytes = ReadBytes(profile, 1);
        info->disc = ProfileGetUnsigned(profile, L"CDROM", L"Disc", 1, 0);
        info->discCount = ProfileGetUnsigned(profile, L"CDROM", L"Disc", 1, 1);
        info->chapter = ProfileGetUnsigned(profile, L"CDROM", L"Chapter", 0, 0);
    }
    HandleClose(HandleToRec(profile));
    return loaded;
}

void DiscArchivePath(const wchar_t discFolder[], unsigned disc, wchar_t path[PATH_MAX_CHARS]) {
    wchar_t name[PATH_NAME_CHARS];
    // The first disc's archive has no number: with the short name X the files are X.dat, X2.dat,
    // X3.dat.
    if (disc == 1)
        StrPrintf(name, PATH_NAME_CHARS, L"%s.dat", ProductGetShortName());
    else
        StrPrintf(name, PATH_NAME_CHARS, L"%s%u.dat", ProductGetShortName(), disc);
    PathCombine(path, discFolder, name, PATH_MAX_CHARS);
}

// 1 when the disc was copied, 0 when the player cancelled.
unsigned CopyDisc(CDiscDlg* dlg, const wchar_t discFolder[], unsigned disc, DiscProgress* progress) {
    wchar_t path[PATH_MAX_CHARS];
    DiscArchivePath(discFolder, disc, path);
    ArchiveMgr* source;
    // A disc whose archive does not open is asked for again until it opens or the prompt ends
    // without a confirmation.
    for (;;) {
        unsigned error = 0;
        source = ArchiveMgrOpen(path, FILE_OPEN_READ, &error, nullptr);
        if (source)
            break;
        LogPrintf(LOG_WARNING, L"Disc archive %s: open failed (%u)", path, error);
        if (!PromptForDisc(dlg, disc))
            return 0;
    }
    TArray<ArchiveFileRecord> records;
    ArchiveMgrEnumFiles(source, &records);
    bool canceled = false;
    // A disc with no files counts as copied.
    if (records.Count())
        ArchiveMgrCopyFiles(source, DnArchiveGetInterface(), &records, OnCopyProgress, (uintptr_t)progress,
                            &canceled);
    ArchiveMgrRelease(source);
    // Closing the window counts as cancelling, even when the copy itself did not report it.
    return !canceled && dlg->IsOpen();
}

}  // namespace

void DnArchiveTestSetRetryMs(unsigned ms) {
    s_retryMs = ms;
}

void DnArchiveTestSetPromptHook(FDnDiscPrompt hook) {
    s_promptHook = hook;
}

unsigned DnArchiveInstallFromDisc() {
    wchar_t discFolder[PATH_MAX_CHARS];
    if (s_testDiscFolder[0])
        StrCopy(discFolder, s_testDiscFolder, PATH_MAX_CHARS);
    else
        InstallGetCdPath(discFolder, PATH_MAX_CHARS);
    // Without a disc folder there is nothing to install, which counts as success.
    if (!discFolder[0])
        return 1;

    CDiscDlg dlg;
    if (!dlg.Create(ConstTextEmbGet(CONST_TEXT_EMB_PRODUCT_NAME), DN_DLG_WIDTH, DN_DLG_HEIGHT, true))
        return 0;
    ShowInstallPage(&dlg);
    // The last update is set 500 ms back, so that the first progress call draws at once.
    DiscProgress progress = {&dlg, 0, 0, 1, GetTickCount() - DISC_PROGRESS_MS};
    DiscInfo series = {};
    bool haveSeries = false;
    unsigned installed = 1;
    for (unsigned disc = 1;; ++disc) {
        DiscInfo info;
        // Stays on one disc number until the right disc is in or the player gives up.
        for (;;) {
            if (LoadDiscInfo(discFolder, &info)) {
                // The first description read sets the chapter and the disc count for the whole
                // run, even when it comes from the wrong disc. If disc 2 is in first, its chapter
                // holds and disc 1 is then asked for.
                if (!haveSeries) {
                    series = info;
                    haveSeries = true;
                    // Counts from the disc are checked before they divide or bound a loop.
                    if (!series.seriesBytes)
                        series.seriesBytes = 1;
                    if (!series.discCount)
                        series.discCount = 1;
                }
                if (info.disc == disc && info.chapter == series.chapter)
                    break;
                LogPrintf(LOG_WARNING, "Disc %u of chapter %u in place of disc %u of chapter %u", info.disc,
                          info.chapter, disc, series.chapter);
            }
            if (!PromptForDisc(&dlg, disc)) {
                installed = 0;
                break;
            }
        }
        if (!installed)
            break;
        progress.discBytes = info.discBytes;
        progress.seriesBytes = series.seriesBytes;
        // Only logged: the copy goes on, and the bar stops at 100.
        if (progress.sectionStart >= progress.seriesBytes)
            LogPrintf(LOG_WARNING, "Disc sizes exceed the series' %llu bytes", (unsigned long long)series.seriesBytes);
        if (!CopyDisc(&dlg, discFolder, disc, &progress)) {
            installed = 0;
            break;
        }
        if (disc >= series.discCount) {
            // The chapter is recorded only after the last disc, so an install broken off earlier
            // does not set it.
            InstallSetChapter(series.chapter);
            break;
        }
        // Added after the disc is copied, because during the copy OnCopyProgress adds the disc's
        // own share to this start.
        progress.sectionStart += info.discBytes;
    }
    dlg.Destroy();
    return installed;
}
