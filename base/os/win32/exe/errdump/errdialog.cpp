// The crash dialog: a native dialog built from an in-memory template, so it
// needs no resources and works however broken the program's state is.
#include "base/os/win32/exe/errdump/errdialog.h"

#include <windows.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exetime.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/exe/errdump/errmail.h"
#include "base/rtl/str.h"

namespace {

// Indexes into s_texts, and the numbers callers pass to ErrSetFatalText, so the order must match
// the array.
enum {
    TEXT_SEND,
    TEXT_CANCEL,
    TEXT_EXPLAIN,
    TEXT_EXPLAIN2,
    TEXT_NOTES_LABEL,
    TEXT_INCLUDE_REPLY,
    TEXT_SENT,
    TEXT_NOT_SENT,
    TEXT_SECONDS_LEFT,
    TEXT_DETAILS,
};

// Defaults that ErrSetFatalText can replace one by one. The TEXT_SECONDS_LEFT entry is used as a
// printf format with one unsigned argument, so a replacement must keep a matching conversion.
const char* s_texts[ERR_FATAL_TEXTS] = {
    "&Send report to Karnwork",
    "Don't send",
    "A serious error has occurred that prevents the program from continuing to run; however, your help can "
    "help prevent this error from occurring in the future by reporting the error to Karnwork. Please press the "
    "send button to report this error.",
    "Your assistance in tracking this error is greatly appreciated, and your email address will not be used "
    "for any purpose other than in relation to this error report.",
    "&Please enter any notes you think might be helpful to solving this problem.",
    "&Include email reply address",
    "Your error log has been sent to Karnwork. Your help is appreciated!",
    "An error prevented your email from being sent to Karnwork!",
    "Cancel send:%u",
    "Sho&w details >>",
};

// The send and cancel buttons use the system's IDOK and IDCANCEL instead, so Enter and Escape
// reach them without extra code.
enum {
    ID_EXPLAIN = 1000,
    ID_EXPLAIN2 = 1001,
    ID_NOTES_LABEL = 1002,
    ID_REPORT = 1003,
    ID_NOTES = 1004,
    ID_INCLUDE_REPLY = 1005,
    ID_DETAILS = 1006,
};

const unsigned NOTES_CHARS = 512;
// Three bytes for each of the 512 UTF-16 units, the most UTF-8 needs per unit.
const unsigned NOTES_BYTES = 1536;
const UINT_PTR TIMER_ID = 1;
const UINT TIMER_MS = 50;

// Predefined window classes of dialog templates, by atom.
const WORD CLASS_BUTTON = 0x80;
const WORD CLASS_EDIT = 0x81;
const WORD CLASS_STATIC = 0x82;

// One dialog item; position and size are in dialog units, which scale with the dialog's font.
struct ErrControl {
    WORD id;
    WORD cls;
    DWORD style;
    short x, y, cx, cy;
};

const DWORD CHILD = WS_CHILD | WS_VISIBLE;
// The order is also the tab order. The notes label must come right before the notes field, since a
// label's mnemonic moves the focus to the control after it. The report field has no WS_VISIBLE and
// ends at 247, below the dialog's initial height of 122, until ShowDetails makes room.
const ErrControl s_controls[] = {
    {ID_EXPLAIN, CLASS_STATIC, CHILD | SS_LEFT, 10, 3, 399, 24},
    {ID_EXPLAIN2, CLASS_STATIC, CHILD | SS_LEFT, 10, 30, 399, 16},
    {ID_DETAILS, CLASS_BUTTON, CHILD | BS_PUSHBUTTON | WS_TABSTOP, 10, 49, 66, 14},
    {IDOK, CLASS_BUTTON, CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 212, 49, 120, 14},
    {IDCANCEL, CLASS_BUTTON, CHILD | BS_PUSHBUTTON | WS_TABSTOP, 339, 49, 70, 14},
    {ID_INCLUDE_REPLY, CLASS_BUTTON, CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 212, 64, 185, 10},
    {ID_NOTES_LABEL, CLASS_STATIC, CHILD | SS_LEFT, 10, 73, 399, 8},
    // Auto-scroll, or typing stops at the last visible line.
    {ID_NOTES, CLASS_EDIT,
     CHILD | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 10, 84, 399, 33},
    {ID_REPORT, CLASS_EDIT, WS_CHILD | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 10, 121,
     399, 126},
};

const DWORD DIALOG_STYLE = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                           DS_SETFOREGROUND | DS_CENTER;
static_assert(DIALOG_STYLE == 0x90C80AC0);

// Lives on the stack of ErrShowCrashDialog for the whole modal run. It starts zeroed: attempts 0
// and a null thread mean that no send has been tried, which is what the IDOK handler tests.
struct ErrDialogState {
    unsigned attempts;
    HANDLE thread;
    unsigned deadline;
    unsigned secondsShown;
    const char* title;
    const char* file;
    int line;
    unsigned bufferBytes;
    char* report;
    const char* program;
    HFONT font;
};

// Writes the template's words; DLGTEMPLATEEX and its items are not plain structs.
struct TemplateWriter {
    WORD* at;
};

void PutWord(TemplateWriter* w, unsigned value) {
    *w->at++ = (WORD)value;
}

// Low word first, as DWORDs lie in memory: 0x90C80AC0 goes out as 0x0AC0, then 0x90C8. Writing
// words also spares the writer DWORD-aligned stores.
void PutDword(TemplateWriter* w, DWORD value) {
    PutWord(w, value & 0xFFFF);
    PutWord(w, value >> 16);
}

// The loop tests after writing, so the terminator goes out too and an empty text still takes one
// word.
void PutText(TemplateWriter* w, const wchar_t text[]) {
    do
        PutWord(w, *text);
    while (*text++);
}

// Writes no more than the caller's 256 words can hold, but has no bounds check: the header takes
// 32 words and each of the nine items 16, 176 in all. Recount when adding controls or lengthening
// the font name.
void BuildTemplate(WORD* words) {
    TemplateWriter w = {words};
    PutWord(&w, 1);       // version
    PutWord(&w, 0xFFFF);  // extended template
    PutDword(&w, 0);      // help id
    PutDword(&w, WS_EX_TOPMOST);
    PutDword(&w, DIALOG_STYLE);
    PutWord(&w, sizeof(s_controls) / sizeof(s_controls[0]));
    PutWord(&w, 0);
    PutWord(&w, 0);
    PutWord(&w, 420);
    PutWord(&w, 122);
    PutWord(&w, 0);  // no menu
    PutWord(&w, 0);  // default class
    PutWord(&w, 0);  // empty title
    // The font fields from here to the face name are present only because the style has
    // DS_SETFONT; without that flag they would be read as items.
    PutWord(&w, 8);  // point size
    PutWord(&w, 0);  // weight
    PutWord(&w, 0);  // italic, character set
    PutText(&w, L"MS Shell Dlg");
    for (const ErrControl& control : s_controls) {
        if ((w.at - words) & 1)
            PutWord(&w, 0);  // items are DWORD-aligned
        PutDword(&w, 0);     // help id
        PutDword(&w, 0);     // extended style
        PutDword(&w, control.style);
        PutWord(&w, (WORD)control.x);
        PutWord(&w, (WORD)control.y);
        PutWord(&w, (WORD)control.cx);
        PutWord(&w, (WORD)control.cy);
        PutDword(&w, control.id);
        // 0xFFFF says that the next word is a class atom and not the start of a class name.
        PutWord(&w, 0xFFFF);
        PutWord(&w, control.cls);
        PutWord(&w, 0);  // no text: set at initialisation
        PutWord(&w, 0);  // no creation data
    }
}

void ShowControl(HWND dialog, int id, bool show) {
    ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE);
}

// The signed difference stays right when the ms clock wraps. Whole seconds are rounded down, so
// 2500 ms shows 2 and 999 ms shows 0. The button text is set only when the number changes, not on
// every 50 ms tick.
void ShowSecondsLeft(HWND dialog, ErrDialogState* state) {
    int left = (int)(state->deadline - ExeTimeGetMs());
    unsigned seconds = left > 0 ? (unsigned)left / 1000 : 0;
    if (seconds == state->secondsShown)
        return;
    state->secondsShown = seconds;
    char text[128];
    StrPrintf(text, sizeof(text), s_texts[TEXT_SECONDS_LEFT], seconds);
    SetDlgItemTextA(dialog, IDOK, text);
}

// Runs at most once per dialog, as the IDOK handler checks attempts. It gathers the user's input,
// starts the mail thread and returns; OnTimer then follows the thread, so the dialog keeps
// responding meanwhile.
void StartSend(HWND dialog, ErrDialogState* state) {
    ++state->attempts;
    // WM_TIMER comes through the message loop, which resumes after this function returns, so
    // OnTimer finds thread and deadline already set.
    SetTimer(dialog, TIMER_ID, TIMER_MS, nullptr);

    ShowControl(dialog, ID_INCLUDE_REPLY, false);
    ShowControl(dialog, IDCANCEL, false);
    bool useReply = IsDlgButtonChecked(dialog, ID_INCLUDE_REPLY) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, ID_INCLUDE_REPLY), FALSE);

    char narrow[NOTES_BYTES];
    // The notes go from the ANSI code page through UTF-16 to UTF-8, the form handed to the mail
    // parameters.
    GetDlgItemTextA(dialog, ID_NOTES, narrow, sizeof(narrow));
    wchar_t wide[NOTES_CHARS];
    OsStrFromAnsi(wide, narrow, NOTES_CHARS);
    char utf8[NOTES_BYTES];
    StrToUtf8(utf8, wide, sizeof(utf8));
    EnableWindow(GetDlgItem(dialog, ID_NOTES), FALSE);

    ErrMailParams* params = ErrMailBuildParams(state->report, state->bufferBytes, state->title, state->program,
                                               state->file, (unsigned)state->line, useReply, utf8);
    state->thread = ErrMailStart(params);
    state->deadline = ExeTimeGetMs() + ERR_MAIL_TIME_LIMIT_MS;
    // No real countdown reaches this value, so the call below is sure to set the button text.
    state->secondsShown = ~0u;
    ShowSecondsLeft(dialog, state);
}

// Polls the mail thread and ends the wait when it has exited or the deadline has passed. Without a
// thread, code keeps ERR_MAIL_FAILED and the first tick reports the failure. After a failure the
// dialog stays open, so the report can still be read.
void OnTimer(HWND dialog, ErrDialogState* state) {
    ShowSecondsLeft(dialog, state);
    DWORD code = ERR_MAIL_FAILED;
    if (state->thread && !GetExitCodeThread(state->thread, &code))
        code = ERR_MAIL_FAILED;
    bool expired = (int)(ExeTimeGetMs() - state->deadline) > 0;
    if (code == STILL_ACTIVE && !expired)
        return;
    // The message box runs its own message loop; a live timer would call OnTimer again and stack
    // up further boxes.
    KillTimer(dialog, TIMER_ID);
    ShowControl(dialog, IDOK, false);
    bool sent = code == ERR_MAIL_SENT;
    MessageBoxA(dialog, s_texts[sent ? TEXT_SENT : TEXT_NOT_SENT], state->program, MB_OK | MB_TASKMODAL);
    if (sent)
        EndDialog(dialog, IDOK);
}

void ShowDetails(HWND dialog) {
    RECT notes, report, frame;
    GetWindowRect(GetDlgItem(dialog, ID_NOTES), &notes);
    GetWindowRect(GetDlgItem(dialog, ID_REPORT), &report);
    GetWindowRect(dialog, &frame);
    // The window grows by the distance between the two lower edges, half upwards and half
    // downwards, so it stays centred. In dialog units that is 247 - 117 = 130, which keeps the
    // margin of 5 below the last field.
    int half = (report.bottom - notes.bottom) / 2;
    MoveWindow(dialog, frame.left, frame.top - half, frame.right - frame.left, frame.bottom - frame.top + 2 * half,
               TRUE);
    ShowControl(dialog, ID_DETAILS, false);
    ShowControl(dialog, ID_REPORT, true);
    SetFocus(GetDlgItem(dialog, ID_REPORT));
}

void InitDialog(HWND dialog, ErrDialogState* state) {
    // Comes first because the calls below can send messages back to ErrDialogProc, which finds its
    // state here.
    SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)state);
    SetWindowTextA(dialog, state->program);
    state->font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    SendDlgItemMessageW(dialog, ID_REPORT, WM_SETFONT, (WPARAM)state->font, FALSE);
    SetDlgItemTextA(dialog, ID_REPORT, state->report);
    SendDlgItemMessageW(dialog, ID_NOTES, EM_LIMITTEXT, NOTES_CHARS, 0);
    static const struct {
        int id;
        unsigned text;
    } s_controlTexts[] = {
        {IDOK, TEXT_SEND},          {IDCANCEL, TEXT_CANCEL},          {ID_EXPLAIN, TEXT_EXPLAIN},
        {ID_EXPLAIN2, TEXT_EXPLAIN2}, {ID_NOTES_LABEL, TEXT_NOTES_LABEL}, {ID_INCLUDE_REPLY, TEXT_INCLUDE_REPLY},
        {ID_DETAILS, TEXT_DETAILS},
    };
    for (const auto& entry : s_controlTexts)
        SetDlgItemTextA(dialog, entry.id, s_texts[entry.text]);
    ShowControl(dialog, ID_REPORT, false);
    CheckDlgButton(dialog, ID_INCLUDE_REPLY, BST_CHECKED);
    // Returning TRUE from WM_INITDIALOG would move the focus to the first tab stop, the details
    // button.
    SetFocus(GetDlgItem(dialog, ID_NOTES));
}

void OnDestroy(ErrDialogState* state) {
    if (state->thread) {
        TerminateThread(state->thread, ERR_MAIL_FAILED);
        // Termination is asynchronous; the thread reads the report buffer,
        // which the caller frees once we return.
        WaitForSingleObject(state->thread, 1000);
        CloseHandle(state->thread);
        state->thread = nullptr;
    }
    // WM_SETFONT does not pass ownership to the control, so the font is deleted here.
    if (state->font) {
        DeleteObject(state->font);
        state->font = nullptr;
    }
}

INT_PTR CALLBACK ErrDialogProc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_INITDIALOG) {
        InitDialog(dialog, (ErrDialogState*)lparam);
        return FALSE;  // the focus is set
    }
    // Null for messages that arrive before WM_INITDIALOG, such as WM_SETFONT; those get the
    // default handling.
    ErrDialogState* state = (ErrDialogState*)GetWindowLongPtrW(dialog, DWLP_USER);
    if (!state)
        return FALSE;
    switch (msg) {
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case IDOK:
                    if (state->thread)
                        EndDialog(dialog, IDOK);  // the button reads "Cancel send"
                    else if (!state->attempts)
                        StartSend(dialog, state);
                    return TRUE;
                case IDCANCEL:
                    // Also reached by Escape and the caption's close button, so the dialog can be
                    // closed while the cancel button is hidden.
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                case ID_DETAILS:
                    ShowDetails(dialog);
                    return TRUE;
            }
            return FALSE;
        case WM_TIMER:
            if (wparam == TIMER_ID)
                OnTimer(dialog, state);
            return TRUE;
        // EndDialog leads here whichever way the dialog closes, so a send still running is stopped
        // before ErrShowCrashDialog returns.
        case WM_DESTROY:
            OnDestroy(state);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

// Keeps the pointer, not a copy, so the text must live until the dialog has closed. An index out
// of range is ignored here, while ErrGetFatalText asserts on it.
void ErrSetFatalText(unsigned index, const char text[]) {
    ASSERT(text);
    if (index < ERR_FATAL_TEXTS)
        s_texts[index] = text;
}

const char* ErrGetFatalText(unsigned index) {
    ASSERT(index < ERR_FATAL_TEXTS);
    return s_texts[index];
}

void ErrShowCrashDialog(const char program[], const char title[], const char file[], int line,
                        unsigned bufferBytes, char report[]) {
    // The game window owns the dialog when it is ours; a full-screen top-most
    // one would cover it.
    HWND owner = nullptr;
    HWND game = FindWindowA("Karnwork_Dx_Window_Class", nullptr);
    DWORD process = 0;
    if (game)
        GetWindowThreadProcessId(game, &process);
    // The class name alone could match a window of another running copy, so the process id
    // decides.
    if (game && process == GetCurrentProcessId()) {
        owner = game;
        if (GetWindowLongW(game, GWL_EXSTYLE) & WS_EX_TOPMOST) {
            HWND next = GetWindow(game, GW_HWNDNEXT);
            ShowWindow(game, SW_HIDE);
            if (next)
                SetForegroundWindow(next);
        }
    }
    // ShowCursor changes a counter, and the cursor shows from 0 up: a count of -3 takes three
    // calls.
    while (ShowCursor(TRUE) < 0) {
    }

    ErrDialogState state = {};
    state.title = title;
    state.file = file;
    state.line = line;
    state.bufferBytes = bufferBytes;
    state.report = report;
    state.program = program;
    // The item alignment in BuildTemplate is counted from the start of this array, so the array
    // itself must be DWORD-aligned.
    alignas(4) WORD words[256];
    BuildTemplate(words);
    // Modal: returns only once the dialog is gone, so state and words may live on this stack.
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr), (const DLGTEMPLATE*)words, owner, ErrDialogProc,
                            (LPARAM)&state);
}
