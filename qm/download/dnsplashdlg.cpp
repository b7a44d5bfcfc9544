// The update splash and the install splash.
#include "qm/download/dnsplashdlg.h"

#include "base/os/win32/install/infolder.h"
#include "base/os/win32/install/ininstall.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "qm/const/consttextemb.h"
#include "qm/download/dnart.h"
#include "qm/download/dnpage.h"
#include "qm/download/download.h"

namespace {

// Builds the two start-up windows and runs each as a small state machine. Each Update call acts on
// m_state, brings the current page up to date, then pumps window messages and hands back the
// pump's result, or returns 0 once the window is to close. Button presses arrive through Command,
// which leaves its outcome in m_state for the next Update. A page change removes all controls and
// adds a new set, so nothing may address a control of the page before. The tracker that feeds the
// bars runs from the base constructor to the base destructor.
const char CONNECT_FAILED_TEXT[] =
    "Unable To Connect\n\nQuillmoor is unable to connect to the Karnwork network. Please verify that your Internet "
    "connection is working, or try again in a few minutes.";
const char INSTALL_FAILED_TEXT[] =
    "Unable To Install\n\nThe installer could not write Quillmoor to the specified directory. Please check that "
    "you have administrative access, that you have permission to install programs in the specified directory, and "
    "that there is sufficient space available on the drive.";
const unsigned REFRESH_MS = 200;
const unsigned TEXT_CHARS = 128;

bool CreateSplash(CDlg* dlg) {
    return dlg->Create(ConstTextEmbGet(CONST_TEXT_EMB_PRODUCT_NAME), DN_DLG_WIDTH, DN_DLG_HEIGHT, true);
}

// Update splash.

enum : unsigned {
    UPD_BAR = 2,
    UPD_STATUS = 3,
    UPD_FILES = 4,
    UPD_FAILURE_OK = 6,
};

class CUpdateSplash : public CDnSplash {
public:
    // The inherited m_state is 0 before the first page, 1 on the progress page, 2 on the failure
    // page and 3 after its OK button. Only 3 makes this return 0 without pumping; state 2 just
    // pumps until the button is pressed.
    int Update(EFileCliState state, const FileCliProgress& progress) override {
        switch (m_state) {
            case 0:
                ShowProgressPage();
                Redraw();
                m_state = 1;
                break;
            case 1:
                Refresh(state, progress);
                // States ordered after FILECLI_STATE_COMPLETE are failures. Moving to 2 also ends
                // the Refresh calls, whose bar and texts are gone once the failure page has
                // replaced the controls.
                if (state > FILECLI_STATE_COMPLETE) {
                    ShowFailurePage();
                    m_state = 2;
                }
                break;
            case 3:
                return 0;
            default:
                break;
        }
        return DnPumpPending();
    }
    bool Ready() const override { return m_state == 1; }
    void Command(unsigned id) override {
        if (id == UPD_FAILURE_OK)
            m_state = 3;
    }

private:
    void ShowProgressPage() {
        RemoveAllControls();
        // The list ends at the null entry. Status and file count share one rectangle: the first
        // keeps to the left and the second is right-aligned, so they read as one line above the
        // bar.
        CDlgCtl* const controls[] = {
            DnPageBackground(DN_PATTERN_SPLASH),
            DnPageHeader(),
            new CDlgText(UPD_STATUS, {28, 234, 484, 254}, DN_LIGHT, 0, "Connecting to Karnwork"),
            new CDlgText(UPD_FILES, {28, 234, 484, 254}, DN_LIGHT, DLG_TEXT_RIGHT, ""),
            new CDlgPercentBar(UPD_BAR, {28, 254, 484, 278}, DN_BAR, DN_LIGHT),
            nullptr,
        };
        AddControls(controls);
    }
    void ShowFailurePage() {
        RemoveAllControls();
        CDlgCtl* const controls[] = {
            DnPageBackground(DN_PATTERN_SPLASH),
            DnPageHeader(),
            new CDlgPanel({20, 180, 492, 340}, 0xC0C02040),
            new CDlgFrame({20, 180, 492, 340}, 0xFFC02040),
            new CDlgText(0, {24, 184, 470, 334}, 0xFFFFFFE0, DLG_TEXT_BOLD | DLG_TEXT_WRAP, CONNECT_FAILED_TEXT),
            new CDlgButton(UPD_FAILURE_OK, {400, 308, 484, 332}, DN_FACE, DN_BLACK, 0, "OK"),
            nullptr,
        };
        AddControls(controls);
        Redraw();
    }
    void Refresh(EFileCliState state, const FileCliProgress& progress) {
        DnTrackOut out;
        ITrackGetProgress(DownloadIsEnabled(), state, progress, &out);
        const unsigned now = GetTickCount();
        // Redraws at most once per 200 ms, and only if the packed summary changed. At 100 percent
        // the time limit is lifted so that the full bar shows without delay. The unsigned
        // difference stays correct when the tick count wraps.
        if ((now - m_lastTime < REFRESH_MS && out.percent != 100) || out.packed == m_lastPacked)
            return;
        m_lastTime = now;
        m_lastPacked = out.packed;
        SetNumber(UPD_BAR, out.percent);
        char text[TEXT_CHARS];
        DnSplashStatusText(out.phase, out.bytes, out.rate, text, TEXT_CHARS);
        SetText(UPD_STATUS, text);
        DnSplashFilesText(out.filesLeft, text, TEXT_CHARS);
        SetText(UPD_FILES, text);
        Redraw();
    }

    unsigned m_lastPacked = ~0u;
    unsigned m_lastTime = 0;
};

// Install splash.

enum : unsigned {
    INS_CHANGE = 2,
    INS_OK = 3,
    INS_FAILURE_OK = 4,
    INS_BAR = 5,
    INS_ANIMATION = 6,
};

// Values of m_state for the install splash. Update has no case for PAGE_CHOOSE and PAGE_FAILED:
// those pages wait for a button, or for ShowInstallFailure.
enum : unsigned {
    PAGE_START = 0,
    PAGE_CONNECTING = 1,
    PAGE_CHOOSE = 2,
    PAGE_CHECK = 3,
    PAGE_DOWNLOADING = 4,
    PAGE_FAILED = 5,
    PAGE_CLOSE = 7,
};

const unsigned CONNECT_SHOWN_MS = 750;
const unsigned CONNECT_DONE_MS = 500;

class CInstallSplash : public CDnSplash {
public:
    int Update(EFileCliState state, const FileCliProgress& progress) override {
        switch (m_state) {
            case PAGE_START:
                ShowConnectingPage();
                m_state = PAGE_CONNECTING;
                break;
            case PAGE_CONNECTING:
                if (state > FILECLI_STATE_COMPLETE) {
                    ShowFailurePage(CONNECT_FAILED_TEXT, false);
                } else if (RunConnectingBar(state >= FILECLI_STATE_CONNECTED)) {
                    // An existing installation supplies its own folder and goes straight to the
                    // check, so the choose page appears only if that check fails. Without one, the
                    // default folder is offered for the user to confirm.
                    wchar_t program[PATH_MAX_CHARS];
                    if (InstallGetPath(PATH_MAX_CHARS, program)) {
                        PathGetDirectory(m_folder, program, PATH_MAX_CHARS);
                        m_state = PAGE_CHECK;
                    } else {
                        InstallGetDefaultFolder(PATH_MAX_CHARS, m_folder);
                        ShowChoosePage();
                    }
                }
                break;
            case PAGE_CHECK:
                // Reached one Update after the folder was settled, either from the found
                // installation or from the OK button. A rejected folder leads back to the choose
                // page with m_folder still holding what the check left there.
                if (InstallCheckFolder(GetWindow(), PATH_MAX_CHARS, m_folder))
                    ShowDownloadingPage();
                else
                    ShowChoosePage();
                break;
            case PAGE_DOWNLOADING:
                if (state > FILECLI_STATE_COMPLETE) {
                    ShowFailurePage(CONNECT_FAILED_TEXT, false);
                } else {
                    DnTrackOut out;
                    ITrackGetProgress(DownloadIsEnabled(), state, progress, &out);
                    // The bar is touched only when the value moved. Page resets m_barValue to ~0u,
                    // which no tracker value equals, so the first pass on a new page sets the bar.
                    if (out.value != m_barValue) {
                        m_barValue = out.value;
                        SetNumber(INS_BAR, out.value);
                    }
                }
                break;
            case PAGE_CLOSE:
                return 0;
            default:
                break;
        }
        Redraw();
        // Tests the state after the switch, so a choose page opened in this very call already uses
        // its own pump. Nothing but a button moves that page on, while the other pages keep
        // polling.
        return m_state == PAGE_CHOOSE ? OsWindowPump(true) : DnPumpPending();
    }
    bool Ready() const override { return m_state == PAGE_DOWNLOADING; }
    const wchar_t* InstallFolder() const override { return m_folder; }
    void ShowInstallFailure() override { ShowFailurePage(INSTALL_FAILED_TEXT, true); }
    void Command(unsigned id) override {
        switch (id) {
            case INS_CHANGE:
                // The dialog works on m_folder itself. The page is built anew because the path it
                // displays is formatted when its controls are made.
                if (InstallFolderDialog(PATH_MAX_CHARS, m_folder))
                    ShowChoosePage();
                break;
            case INS_OK:
                m_state = PAGE_CHECK;
                break;
            case INS_FAILURE_OK:
                m_state = PAGE_CLOSE;
                break;
            default:
                break;
        }
    }

private:
    // True once connected and shown full for long enough.
    bool RunConnectingBar(bool connected) {
        const unsigned now = GetTickCount();
        // Zero means not started, so the clock begins with the first call and not with the making
        // of the object.
        if (!m_pageTime)
            m_pageTime = now;
        unsigned value;
        // Even with an instant connection the bar creeps for at least 750 ms. After that the full
        // bar stays for another 500 ms, so the page lasts 1250 ms or more from the first call.
        if (!connected || now - m_pageTime < CONNECT_SHOWN_MS) {
            value = DnSplashConnectingSteps(now - m_pageTime);
        } else {
            // Runs once, on the first pass with a full bar: adds the animated logo and notes the
            // time that both the animation and the final wait count from.
            if (!m_connectTime) {
                m_connectTime = now;
                CDlgCtl* const controls[] = {
                    new CDlgAnimBar(INS_ANIMATION, {415, 292, 495, 356}, DnArtLogo(), 0xC0FFFFFF),
                    nullptr,
                };
                AddControls(controls);
            }
            // The animation moves one unit per 2 ms, which brings it to about 250 when the 500 ms
            // are over.
            SetNumber(INS_ANIMATION, (now - m_connectTime) / 2);
            value = DLG_BAR_MAX;
        }
        if (value != m_barValue) {
            m_barValue = value;
            SetNumber(INS_BAR, value);
        }
        return connected && m_connectTime && now - m_connectTime >= CONNECT_DONE_MS;
    }
    // Shared frame of the install pages: clears the window, puts in background and header, then
    // adds the page's own null-terminated list.
    void Page(CDlgCtl* const controls[]) {
        RemoveAllControls();
        CDlgCtl* const common[] = {DnPageBackground(DN_PATTERN_SPLASH), DnPageHeader(), nullptr};
        AddControls(common);
        AddControls(controls);
        // Forgets the bar value of the previous page. Otherwise a new bar due to show the same
        // number would never be set.
        m_barValue = ~0u;
    }
    void ShowConnectingPage() {
        CDlgCtl* const controls[] = {
            new CDlgText(0, {60, 298, 502, 326}, DN_LIGHT, 0, "Connecting to Karnwork..."),
            new CDlgBar(INS_BAR, {80, 330, 404, 334}, DN_BAR),
            nullptr,
        };
        Page(controls);
    }
    void ShowChoosePage() {
        char folder[PATH_MAX_CHARS];
        // The folder is kept as wide characters while the text control is given char text, hence
        // the conversion.
        StrPrintf(folder, PATH_MAX_CHARS, "%S", m_folder);
        CDlgCtl* const controls[] = {
            new CDlgPictureStrip(0, {0, 214, 512, 298}, DnArtStrip()),
            new CDlgPanel({15, 230, 404, 254}, DN_FACE),
            new CDlgFrame({15, 230, 404, 254}, 0xFF404040),
            new CDlgPicture(0, 22, 234, DnArtFolder()),
            new CDlgText(0, {42, 234, 402, 252}, DN_BLACK, DLG_TEXT_VCENTER, folder),
            new CDlgButton(INS_CHANGE, {417, 230, 496, 254}, DN_FACE, DN_BLACK, 0, "Change..."),
            new CDlgButton(INS_OK, {417, 258, 496, 282}, DN_FACE, DN_BLACK, DLG_CTL_DEFAULT, "OK"),
            new CDlgPicture(0, 415, 292, DnArtLogo()),
            nullptr,
        };
        Page(controls);
        m_state = PAGE_CHOOSE;
    }
    void ShowDownloadingPage() {
        CDlgCtl* const controls[] = {
            new CDlgText(0, {60, 298, 502, 326}, DN_LIGHT, 0, "Downloading..."),
            new CDlgBar(INS_BAR, {80, 330, 404, 334}, DN_BAR),
            new CDlgPicture(0, 415, 292, DnArtLogo()),
            nullptr,
        };
        Page(controls);
        m_state = PAGE_DOWNLOADING;
    }
    // Without the logo its entry is null, which simply ends the control list one place earlier.
    void ShowFailurePage(const char text[], bool logo) {
        CDlgCtl* const controls[] = {
            new CDlgPanel({32, 158, 480, 294}, 0xF0804040),
            new CDlgFrame({32, 158, 480, 294}, DN_BLACK),
            new CDlgText(0, {36, 162, 458, 290}, DN_WHITE, DLG_TEXT_BOLD | DLG_TEXT_WRAP, text),
            new CDlgButton(INS_FAILURE_OK, {388, 258, 468, 282}, DN_FACE, DN_BLACK, 0, "OK"),
            logo ? new CDlgPicture(0, 415, 292, DnArtLogo()) : nullptr,
            nullptr,
        };
        Page(controls);
        m_state = PAGE_FAILED;
    }

    wchar_t m_folder[PATH_MAX_CHARS] = {};
    unsigned m_barValue = ~0u;
    // Start of the connecting bar and time of its completion, both in ticks and both 0 until they
    // happen.
    unsigned m_pageTime = 0;
    unsigned m_connectTime = 0;
};

}  // namespace

CDnSplash::CDnSplash() {
    ITrackStart(false, false);
}

CDnSplash::~CDnSplash() {
    // The window is taken down while the tracker still runs; only then do the archive's deferred
    // commits end.
    Destroy();
    ITrackStop();
}

CDnSplash* DnSplashCreateUpdate() {
    CUpdateSplash* splash = new CUpdateSplash;
    // Deleting the object on failure also runs the base destructor, so the tracker started by the
    // constructor is stopped again before null is returned.
    if (!CreateSplash(splash)) {
        delete splash;
        return nullptr;
    }
    return splash;
}

CDnSplash* DnSplashCreateInstall() {
    CInstallSplash* splash = new CInstallSplash;
    if (!CreateSplash(splash)) {
        delete splash;
        return nullptr;
    }
    return splash;
}

// Spends the elapsed time on steps that grow dearer: c is the price of a step in 1/4096 ms and
// rises by about 1/1024 with each one, so the bar starts fast and slows down. The result is capped
// at DLG_BAR_MAX.
unsigned DnSplashConnectingSteps(unsigned elapsedMs) {
    if (!elapsedMs)
        return 0;
    int64_t e = elapsedMs;
    int64_t c = 4000;
    unsigned steps = 0;
    while (steps < DLG_BAR_MAX) {
        ++steps;
        // Whole milliseconds only: while c is below 4096 a step costs nothing. Starting from 4000
        // and growing by 3, c reaches 4096 after 32 free steps; the 33rd costs 1 ms. An elapsed
        // time of 1 ms therefore yields 33 steps.
        e -= c / 4096;
        c += c / 1024;
        // Stops when the time left no longer pays for a step at the new price. The 64-bit product
        // holds any 32-bit elapsed time times 4096.
        if (e * 4096 / c == 0)
            break;
    }
    return steps;
}

void DnSplashStatusText(unsigned phase, unsigned bytes, unsigned rate, char text[], unsigned chars) {
    // Rounds to the nearest KB, so 1536 bytes per second show as 2. The sum is made in 64 bits so
    // that adding 512 can't wrap.
    const unsigned rateKb = (unsigned)(((uint64_t)rate + 512) / 1024);
    switch (phase) {
        case DN_PHASE_DOWNLOADING:
            // Here 1 MB is 1000 KB of 1024 bytes, so KB run up to 999 and then turn into 1.0MB.
            // The decimal is cut off, not rounded: 2560000 bytes give 2 and 25 % 10, shown as
            // 2.5MB.
            if (bytes < 1024000)
                StrPrintf(text, chars, "Downloading %uKB (%uKB/sec)", bytes / 1024, rateKb);
            else
                StrPrintf(text, chars, "Downloading %u.%uMB (%uKB/sec)", bytes / 1024000, (bytes / 102400) % 10,
                          rateKb);
            break;
        case DN_PHASE_EXPANDING:
            StrCopy(text, "Decompressing", chars);
            break;
        case DN_PHASE_LOADING:
            StrCopy(text, "Loading", chars);
            break;
        case DN_PHASE_FAILED:
            StrCopy(text, "Download failed!", chars);
            break;
        default:
            StrCopy(text, "Connecting to Karnwork", chars);
            break;
    }
}

void DnSplashFilesText(int filesLeft, char text[], unsigned chars) {
    // A negative count means unknown and leaves the text empty; zero is printed as "0 files
    // remaining".
    if (filesLeft < 0)
        StrCopy(text, "", chars);
    else
        StrPrintf(text, chars, filesLeft == 1 ? "%u file remaining" : "%u files remaining", (unsigned)filesLeft);
}
