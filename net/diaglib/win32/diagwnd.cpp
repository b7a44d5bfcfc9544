// The tool's window: a dialog built in memory with a button and two statics
// per test row, run modally while the worker tests.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>

#include "base/os/win32/exe/exethread.h"
#include "base/rtl/prop.h"
#include "net/diaglib/win32/diagint.h"
#include "net/diaglib/win32/diagtest.h"

namespace {

// With six rows the template takes 64 bytes of header and 13 items of 32 bytes, 480 in all, plus
// the title at two bytes a character and any padding. More rows or a longer title must still fit.
const unsigned DLG_BYTES = 1024;
const DWORD DLG_STYLE = 0x90c80ac8;
const DWORD BUTTON_STYLE = 0x50010001;
const DWORD STATIC_STYLE = 0x50000000;
const WORD CLASS_BUTTON = 0x0080;
const WORD CLASS_STATIC = 0x0082;
// The same value as Windows' IDCANCEL, so Esc and the close box arrive as WM_COMMAND with this id
// and take the same path as a click.
const int ID_BUTTON = 2;
const int ID_LABEL = 2000;
const int ID_STATUS = 3000;

FDiagOpen s_openProc;
FDiagShown s_shownHook;

// The extended dialog template, written field by field.
class CTemplate {
public:
    explicit CTemplate(uint8_t* base) : m_base(base), m_curr(base) {}
    void Word(WORD value) { Put(&value, 2); }
    void Dword(DWORD value) { Put(&value, 4); }
    void Text(const wchar_t text[]) { Put(text, (unsigned)(wcslen(text) + 1) * 2); }
    // Windows expects each item on a 4-byte boundary, counted here from the base: at offset 66 two
    // zero bytes are added. The title's length varies, so the padding can't be fixed in advance.
    void Align() {
        while ((m_curr - m_base) & 3)
            *m_curr++ = 0;
    }
    void Item(DWORD style, short x, short y, short cx, short cy, DWORD id, WORD windowClass) {
        Align();
        Dword(0);  // help id
        Dword(0);  // extended style
        Dword(style);
        Word((WORD)x);
        Word((WORD)y);
        Word((WORD)cx);
        Word((WORD)cy);
        Dword(id);
        Word(0xFFFF);
        Word(windowClass);
        Text(L"");
        Word(0);  // no creation data
    }

private:
    void Put(const void* data, unsigned bytes) {
        ASSERT_TEXT(m_curr + bytes <= m_base + DLG_BYTES, "dlgCurr < dlgBase + DLG_BYTES");
        memcpy(m_curr, data, bytes);
        m_curr += bytes;
    }
    uint8_t* m_base;
    uint8_t* m_curr;
};

void BuildTemplate(uint8_t* base) {
    CTemplate t(base);
    t.Word(1);  // version
    t.Word(0xFFFF);
    t.Dword(0);  // help id
    t.Dword(0);  // extended style
    t.Dword(DLG_STYLE);
    // The count must match the Item calls below: one button and two statics a row, 13 for six
    // rows.
    t.Word(1 + 2 * DIAG_ROWS);
    t.Word(0);
    t.Word(0);
    t.Word(190);
    t.Word(100);
    t.Word(0);  // no menu
    t.Word(0);  // the dialog class
    t.Text(ProductGetName());
    t.Word(11);  // points
    t.Word(FW_NORMAL);
    // Italic and character set are two single bytes, written as one little-endian word:
    // DEFAULT_CHARSET is 1, so 0x0100 is stored as 00 01.
    t.Word(DEFAULT_CHARSET << 8);  // not italic, then the character set
    t.Text(L"MS Sans Serif");
    t.Item(BUTTON_STYLE, 70, 80, 50, 12, ID_BUTTON, CLASS_BUTTON);
    for (unsigned i = 0; i < DIAG_ROWS; ++i) {
        t.Item(STATIC_STYLE, 10, (short)(10 + 10 * i), 130, 8, ID_LABEL + i, CLASS_STATIC);
        t.Item(STATIC_STYLE, 140, (short)(10 + 10 * i), 170, 8, ID_STATUS + i, CLASS_STATIC);
    }
}

// The state is both the index into TEXTS and the value WM_COMMAND reads back to decide what a
// click means, so the captions must stay in the order of the DIAG_BUTTON values.
void SetButtonState(HWND window, unsigned state) {
    static const char* const TEXTS[] = {"&Cancel", "Canceling", "&View results"};
    SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)state);
    HWND button = GetDlgItem(window, ID_BUTTON);
    SetWindowTextA(button, TEXTS[state]);
    // A disabled button sends no clicks, so a cancel can't be repeated; the focus goes to the
    // button only in the states where it is enabled.
    EnableWindow(button, state != DIAG_BUTTON_CANCELING);
    if (state != DIAG_BUTTON_CANCELING)
        SetFocus(button);
}

// The window and both events must be in place before the thread starts, because the worker posts
// to the one and waits on the others.
void StartTests(HWND window) {
    g_diag.window = window;
    g_diag.cancel = false;
    // Manual reset: once set it stays set, so a wait begun after the click sees the cancel too.
    g_diag.cancelEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!g_diag.cancelEvent)
        ErrAssert("s_cancelEvent", __FILE__, __LINE__);
    // Auto reset: one wait consumes the signal, leaving the event clear for the next test.
    g_diag.testEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!g_diag.testEvent)
        ErrAssert("s_testEvent", __FILE__, __LINE__);
    g_diag.worker = ExeThreadCreate(DiagWorker, nullptr, L"Diag");
}

// The flag stops the worker between hosts and rows; the event wakes it from a wait inside a test.
// Neither closes the window: the worker does that with DIAG_MSG_CLOSE after writing the log.
void Cancel() {
    g_diag.cancel = true;
    SetEvent(g_diag.cancelEvent);
}

// Also runs after a finished run, when the cancel has nothing left to stop. The events are closed
// only after the worker has ended, since it may still be waiting on them. Waiting here in the
// window's thread can't deadlock on the worker's messages, because they are posted, not sent.
void StopTests() {
    Cancel();
    if (g_diag.worker)
        ExeThreadWait(g_diag.worker);
    CloseHandle(g_diag.cancelEvent);
    CloseHandle(g_diag.testEvent);
    g_diag.worker = nullptr;
    g_diag.cancelEvent = g_diag.testEvent = nullptr;
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetButtonState(window, DIAG_BUTTON_CANCEL);
            const DiagTest* table = DiagGetTable();
            for (unsigned i = 0; i < DIAG_ROWS; ++i)
                SetDlgItemTextA(window, ID_LABEL + i, table[i].label);
            HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
            if (icon)
                SendMessageA(window, WM_SETICON, ICON_BIG, (LPARAM)icon);
            // Started after the button and labels are set, so the worker's first messages find a
            // complete dialog; being posted, they are handled once this message returns.
            StartTests(window);
            if (s_shownHook)
                s_shownHook(window);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            if (LOWORD(wParam) != ID_BUTTON)
                return FALSE;
            // The click's meaning comes from the stored state: the first cancels and leaves the
            // window open, and one on the results button ends the dialog with 1.
            switch (GetWindowLongPtrA(window, GWLP_USERDATA)) {
                case DIAG_BUTTON_CANCEL:
                    Cancel();
                    SetButtonState(window, DIAG_BUTTON_CANCELING);
                    break;
                case DIAG_BUTTON_VIEW:
                    EndDialog(window, 1);
                    break;
                default:
                    break;
            }
            return TRUE;
        case DIAG_MSG_CLOSE:
            EndDialog(window, 0);
            return TRUE;
        case DIAG_MSG_STATUS:
            SetDlgItemTextA(window, ID_STATUS + (int)wParam, lParam ? "Complete" : "Testing...");
            return TRUE;
        case DIAG_MSG_BUTTON:
            SetButtonState(window, (unsigned)wParam);
            return TRUE;
        case WM_DESTROY:
            StopTests();
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

const wchar_t* DiagGetLogName() {
    return L"NetworkDiag.log";
}

void DiagRun(const wchar_t logPath[]) {
    ASSERT(logPath);
    InitCommonControls();
    uint8_t* dialog = new uint8_t[DLG_BYTES];
    BuildTemplate(dialog);
    g_diag.logPath = logPath;
    HWND hidden = GetActiveWindow();
    if (hidden)
        ShowWindow(hidden, SW_HIDE);
    // Returns once the dialog is destroyed, and WM_DESTROY waits for the worker, so the template
    // can be freed and the log is no longer being written. The result is 1 for viewing the
    // results, 0 for a canceled run, and 0 or -1 if the dialog could not be made.
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), (const DLGTEMPLATE*)dialog, nullptr,
                                                   DialogProc, 0);
    delete[] dialog;
    // When the log is about to be opened the window comes back minimized, out of its way;
    // otherwise it is restored normally.
    if (hidden)
        ShowWindow(hidden, result <= 0 ? SW_SHOWNORMAL : SW_SHOWMINIMIZED);
    if (result >= 1) {
        if (s_openProc)
            s_openProc(logPath);
        else
            ShellExecuteW(nullptr, L"open", logPath, nullptr, nullptr, SW_SHOWNORMAL);
    }
}

void DiagTestSetOpenProc(FDiagOpen proc) {
    s_openProc = proc;
}

void DiagTestSetShownHook(FDiagShown hook) {
    s_shownHook = hook;
}
