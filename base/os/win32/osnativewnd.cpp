// Native dialog windows: one window class, per-window drawing state, fonts,
// text into the 24-bit surface, and the modal pump.
#include "base/os/win32/osnativewnd.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/oslocale.h"
#include "base/rtl/array.h"

namespace {

const char CLASS_NAME[] = "Karnwork_Dialog_Class";
const DWORD STYLE_DIALOG = 0x10C20000;            // visible, caption, minimise box
const DWORD STYLE_DIALOG_CLOSE = 0x10CA0000;      // and the system menu
const UINT_PTR TIMER_ID = 1;
const unsigned FONT_STEP = 32;

struct FontRec {
    HFONT font;
    unsigned height;  // pixels, the absolute requested height
};

// One slot of drawing state. A null owner marks the slot as free; an owner with a null hwnd is a
// window that was closed, or never came up, but whose slot still waits for OsWindowDestroy.
struct OsWindowData {
    HBITMAP dib = nullptr;
    uint8_t* bits = nullptr;
    TArray<FontRec> fonts = TArray<FontRec>(FONT_STEP);
    HDC memDc = nullptr;  // while a paint is in progress
    OsWindow* owner = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    HWND hwnd = nullptr;
};

// Slots are reused last-freed-first. Owners' callbacks may create windows,
// which moves the array: code holds slot indices across callbacks, not pointers.
TArray<OsWindowData> s_slots;
// A stack of free indices into s_slots. Both arrays are emptied together once every slot is free,
// so no index here outlives its slot.
TArray<unsigned> s_freeSlots;
HWND s_activeWindow;

// The owner check catches an object whose slot has since passed to another window. The pointer
// returned holds only until s_slots grows or is cleared.
OsWindowData* GetData(const OsWindow* wnd) {
    ASSERT(wnd);
    ASSERT(wnd->m_slot < s_slots.Count());
    OsWindowData* data = &s_slots[wnd->m_slot];
    ASSERT(data->owner == wnd);
    return data;
}

// The font of a paint in progress, or null.
HFONT PaintFont(const OsWindowData* data, unsigned font) {
    if (!data->memDc || font >= data->fonts.Count())
        return nullptr;
    return data->fonts[font].font;
}

// The window's slot from its user data (index + 1), or ~0u when none.
unsigned WindowSlot(HWND window) {
    // Messages that arrive before WM_CREATE find user data 0; subtracting 1 wraps to the largest
    // unsigned value, which fails the bounds test and gives ~0u.
    unsigned slot = (unsigned)GetWindowLongPtrA(window, GWLP_USERDATA) - 1;
    return slot < s_slots.Count() && s_slots[slot].owner ? slot : ~0u;
}

bool AnyWindowOpen() {
    for (const OsWindowData& data : s_slots) {
        // Windows that were closed but not yet destroyed have an owner and no handle, and do not
        // count as open.
        if (data.owner && data.hwnd)
            return true;
    }
    return false;
}

// A quit taken by the modal pump belongs to the program's own loop: it is
// posted again once the last native window has closed.
bool s_quitPending;
WPARAM s_quitCode;

void RepostQuitWhenLastClosed() {
    if (s_quitPending && !AnyWindowOpen()) {
        s_quitPending = false;
        PostQuitMessage((int)s_quitCode);
    }
}

// Rounds 101 up to 104 and leaves 104 alone. Windows pads each bitmap row to a multiple of 4
// bytes; with a width divisible by 4, three bytes per pixel already come to such a multiple (104
// gives 312), so rows lie back to back and width * 3 is the true row size.
unsigned RoundUp4(unsigned value) {
    return (value + 3) & ~3u;
}

// Builds the top row pixel by pixel in the dialog face colour and copies it to the rows below. The
// top row is written without a check, so the surface must exist and have a height of at least 1,
// which Paint makes sure of.
void FillSurface(OsWindowData* data) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    uint8_t pixel[3] = {GetBValue(face), GetGValue(face), GetRValue(face)};
    unsigned rowBytes = data->width * 3;
    for (unsigned x = 0; x < rowBytes; x += 3)
        memcpy(data->bits + x, pixel, 3);
    for (unsigned y = 1; y < data->height; ++y)
        memcpy(data->bits + y * rowBytes, data->bits, rowBytes);
}

// Draws one window in full: background, then the owner's OnPaint into the off-screen surface, then
// a copy to dc. It takes a slot index because OnPaint may move the array.
void Paint(unsigned slot, HDC dc) {
    OsWindowData* data = &s_slots[slot];
    // A set memDc means this window is already being painted, so a redraw requested from inside
    // OnPaint ends here instead of recursing.
    if (data->memDc || !data->width || !data->height)
        return;
    // The surface is made at the first paint and kept for later ones until OsWindowDestroy; if
    // creation fails, the next paint tries again.
    if (!data->dib) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = (LONG)data->width;
        info.bmiHeader.biHeight = -(LONG)data->height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        data->dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        data->bits = data->dib ? (uint8_t*)bits : nullptr;
        if (!data->dib)
            return;
    }
    HDC memDc = CreateCompatibleDC(dc);
    if (!memDc)
        return;
    FillSurface(data);
    HGDIOBJ oldBitmap = SelectObject(memDc, data->dib);
    // OsWindowDrawText and OsWindowGetTextWidth select fonts into this context and leave them
    // there. The original font is kept so it can be put back before the context is deleted,
    // leaving no window font selected when it is deleted later.
    HGDIOBJ oldFont = GetCurrentObject(memDc, OBJ_FONT);
    // From here until it is cleared below, the text functions work for this window; outside that
    // span PaintFont gives them null.
    data->memDc = memDc;
    data->owner->OnPaint(data->bits, data->width);
    // Fetched again because OnPaint may have created a window and moved the slots.
    data = &s_slots[slot];
    GdiFlush();
    BitBlt(dc, 0, 0, (int)data->width, (int)data->height, memDc, 0, 0, SRCCOPY);
    SelectObject(memDc, oldFont);
    SelectObject(memDc, oldBitmap);
    DeleteDC(memDc);
    data->memDc = nullptr;
}

void RegisterWindowClass() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OsWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(1));
    if (!wc.hIcon)
        wc.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_WINLOGO);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.lpszClassName = CLASS_NAME;
    RegisterClassA(&wc);  // fails harmlessly once registered
}

// Negative heights ask for character height and positive ones for cell height, as in Win32. On
// Windows 9x the system's dialog font is the pattern, with only height, weight and underline
// replaced. If that fails the stock font itself is returned, which the later DeleteObject does not
// harm.
HFONT CreateDialogFont(int height, bool bold, bool underline) {
    int weight = bold ? FW_BOLD : FW_NORMAL;
    if (OsIsWin9x()) {
        LOGFONTA desc;
        HGDIOBJ guiFont = GetStockObject(DEFAULT_GUI_FONT);
        if (GetObjectA(guiFont, sizeof(desc), &desc)) {
            desc.lfHeight = height;
            desc.lfWeight = weight;
            desc.lfUnderline = underline;
            if (HFONT font = CreateFontIndirectA(&desc))
                return font;
        }
        return (HFONT)guiFont;
    }
    // The face depends on the size without its sign: -13 gives 13 and uses the shell dialog font,
    // while from 21 upwards no name is given and the system picks a face from the other
    // attributes.
    int absHeight = height < 0 ? -height : height;
    return CreateFontA(height, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                       absHeight < 21 ? "MS Shell Dlg" : nullptr);
}

// East Asian users of their own code page break lines at any character.
bool BreakAtBlanks() {
    // Code page group and language index must both match, as in group 5 (932) with language 8
    // (Japanese). A Japanese user on code page 1252 gives 1 and 8, so lines break at blanks.
    int codePage = OsGetCodePageLanguage();
    int language = OsGetUserLanguage();
    return !((codePage == 5 && language == 8) || (codePage == 2 && language == 1) ||
             (codePage == 3 && language == 6) || (codePage == 4 && language == 7));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

void OsWindow::OnIdle() {}
void OsWindow::OnMsg(OsMsg*) {}
void OsWindow::OnPaint(uint8_t*, unsigned) {}

// With "hello world", count 11 and fit 8, the walk stops at 8 having seen the blank at 5; breaking
// at blanks returns 6, so the next line starts with "world". With fit 5 the cut lands on the blank
// itself and 5 is returned. Without atBlanks the results are 8 and 5.
unsigned OsWindowWrapLength(const char text[], unsigned count, unsigned fit, unsigned codePage, bool atBlanks) {
    if (fit >= count)
        return count;
    // Always the start of a character, since it advances by whole characters from 0. It never
    // passes fit, which is below count here, so reading text[cut] stays inside the line.
    unsigned cut = 0;
    unsigned firstChar = 0;
    unsigned lastBlank = 0;  // a blank beyond the first character, 0 when none
    for (;;) {
        // A lead byte that is the last byte of the line counts as a single byte, so the step never
        // reaches past count.
        unsigned step = IsDBCSLeadByteEx(codePage, (BYTE)text[cut]) && cut + 1 < count ? 2 : 1;
        if (!cut)
            firstChar = step;
        // A double-byte character that only half fits is left out: two such characters with fit 3
        // stop the cut at 2.
        if (cut + step > fit)
            break;
        if (cut && IsBlank(text[cut]))
            lastBlank = cut;
        cut += step;
    }
    if (atBlanks) {
        // A word that ends right at the cut keeps its line.
        if (cut && IsBlank(text[cut]))
            return cut;
        if (lastBlank)
            return lastBlank + 1;
    }
    // At least one character, or a caller drawing line by line would never advance.
    return cut ? cut : firstChar;
}

// Takes a slot and fills it before creating the window, because WM_CREATE is handled inside
// CreateWindowExA and stores the handle in that slot. If creation fails the object still holds its
// slot until OsWindowDestroy gives it back.
HWND OsWindowCreate(OsWindow* wnd, const char title[], unsigned width, unsigned height, bool closeBox) {
    ASSERT(wnd);
    unsigned slot;
    if (unsigned freeCount = s_freeSlots.Count()) {
        slot = s_freeSlots[freeCount - 1];
        s_freeSlots.SetCount(freeCount - 1);
    } else {
        slot = s_slots.Count();
        s_slots.Add();
    }
    OsWindowData* data = &s_slots[slot];
    data->dib = nullptr;
    data->bits = nullptr;
    data->memDc = nullptr;
    data->owner = wnd;
    data->width = RoundUp4(width);
    data->height = RoundUp4(height);
    data->fonts.SetCount(0);
    data->hwnd = nullptr;
    wnd->m_slot = slot;

    DWORD style = closeBox ? STYLE_DIALOG_CLOSE : STYLE_DIALOG;
    RECT rect;
    // Centres the client area; AdjustWindowRect then grows the rectangle outwards by the frame and
    // caption. On a screen 1024 wide, a width of 400 gives 312 to 712 before that.
    rect.left = (GetSystemMetrics(SM_CXSCREEN) - (int)data->width) >> 1;
    rect.top = (GetSystemMetrics(SM_CYSCREEN) - (int)data->height) >> 1;
    rect.right = rect.left + (int)data->width;
    rect.bottom = rect.top + (int)data->height;
    AdjustWindowRect(&rect, style, FALSE);

    RegisterWindowClass();
    HWND window = CreateWindowExA(0, CLASS_NAME, title ? title : "", style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), (void*)(uintptr_t)slot);
    if (!window)
        s_slots[slot].hwnd = nullptr;
    return window;
}

// Must not be called from the window's own OnPaint, as the surface and fonts would be deleted
// while in use; the assertion on memDc guards this.
void OsWindowDestroy(OsWindow* wnd) {
    OsWindowData* data = GetData(wnd);
    unsigned slot = wnd->m_slot;
    ASSERT(!data->memDc);
    if (data->dib)
        DeleteObject(data->dib);
    for (unsigned i = data->fonts.Count(); i--;)
        DeleteObject(data->fonts[i].font);
    // Cleared before DestroyWindow, whose messages still find this slot and its owner.
    data->dib = nullptr;
    data->bits = nullptr;
    data->fonts.SetCount(0);
    if (data->hwnd)
        DestroyWindow(data->hwnd);
    // Those messages can reach OnMsg, which may create windows and move the array, so the pointer
    // is taken again.
    data = &s_slots[slot];
    data->owner = nullptr;
    data->hwnd = nullptr;
    wnd->m_slot = ~0u;
    s_freeSlots.Add(slot);
    if (s_freeSlots.Count() == s_slots.Count()) {
        s_slots.Clear();
        s_freeSlots.Clear();
    }
}

// WM_DESTROY is handled before DestroyWindow returns and clears the slot's handle, which is why a
// second call gives 0. OsWindowDestroy is still needed to release the slot.
int OsWindowClose(OsWindow* wnd) {
    HWND window = GetData(wnd)->hwnd;
    return window && DestroyWindow(window);
}

// Setting the timer again replaces the running one, because the identifier is the same.
void OsWindowSetTimer(OsWindow* wnd, unsigned ms) {
    if (HWND window = GetData(wnd)->hwnd)
        SetTimer(window, TIMER_ID, ms, nullptr);
}

void OsWindowKillTimer(OsWindow* wnd) {
    if (HWND window = GetData(wnd)->hwnd)
        KillTimer(window, TIMER_ID);
}

// The height is stored without its sign so that centring and size classes need no query to the
// system. Fonts are not removed singly, so an index stays valid until the window is destroyed.
unsigned OsWindowCreateFont(OsWindow* wnd, int height, bool bold, bool underline) {
    OsWindowData* data = GetData(wnd);
    FontRec rec = {CreateDialogFont(height, bold, underline), (unsigned)(height < 0 ? -height : height)};
    return data->fonts.Add(rec);
}

// Callers draw a paragraph by passing *rest back as text and moving rect down until the result is
// 0. The length drawn is first limited by the newline, then by the wrap rule.
int OsWindowDrawText(OsWindow* wnd, unsigned font, uint32_t color, const RECT& rect, unsigned flags,
                     const char text[], const char** rest) {
    OsWindowData* data = GetData(wnd);
    HFONT hfont = PaintFont(data, font);
    if (!hfont)
        return 0;
    ASSERT(text);
    HDC dc = data->memDc;
    SelectObject(dc, hfont);
    const char* newline = strchr(text, '\n');
    unsigned count = newline ? (unsigned)(newline - text) : (unsigned)strlen(text);

    if ((flags & OS_TEXT_WRAP) && count) {
        int fit = 0;
        SIZE size;
        int maxWidth = rect.right > rect.left ? rect.right - rect.left : 0;
        // Yields the number of bytes that fit in maxWidth. If the call fails, the line is drawn
        // unshortened.
        if (GetTextExtentExPointA(dc, text, (int)count, maxWidth, &fit, nullptr, &size) && (unsigned)fit < count)
            count = OsWindowWrapLength(text, count, fit < 0 ? 0 : (unsigned)fit, CP_ACP, BreakAtBlanks());
    }

    UINT align;
    int x;
    // Right alignment wins over centring when both flags are set, as bottom wins over vertical
    // centring below. The chosen x is the text's right edge, middle or left edge to match.
    if (flags & OS_TEXT_RIGHT) {
        align = TA_RIGHT;
        x = rect.right;
    } else if (flags & OS_TEXT_CENTER) {
        align = TA_CENTER;
        x = (rect.left + rect.right) / 2;
    } else {
        align = TA_LEFT;
        x = rect.left;
    }
    int y = rect.top;
    if (flags & OS_TEXT_BOTTOM) {
        align |= TA_BOTTOM;
        y = rect.bottom;
    } else {
        align |= TA_TOP;
        int rectHeight = rect.bottom - rect.top;
        int fontHeight = (int)data->fonts[font].height;
        // A 13-pixel font in a rectangle 40 high starts 13 pixels below its top (27 / 2). A font
        // as tall as the rectangle or taller stays at the top.
        if ((flags & OS_TEXT_VCENTER) && fontHeight < rectHeight)
            y = rect.top + (rectHeight - fontHeight) / 2;
    }
    SetTextAlign(dc, align);
    SetBkMode(dc, TRANSPARENT);
    // Windows keeps red in the lowest byte, so the channels are taken apart and reordered:
    // 0xFF8000 becomes red 255, green 128, blue 0.
    SetTextColor(dc, RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
    ExtTextOutA(dc, x, y, (flags & OS_TEXT_WRAP) ? 0 : ETO_CLIPPED, &rect, text, count, nullptr);
    GdiFlush();  // owners may write pixels next

    const char* next = text + count;
    // Blanks after the drawn part are dropped so that a wrapped line does not begin with them. At
    // most one newline follows: "a\n\nb" leaves "\nb", and the next call draws an empty line,
    // keeping the gap.
    while (IsBlank(*next))
        ++next;
    if (*next == '\n')
        ++next;
    if (rest)
        *rest = next;
    return *next != 0;
}

// Measures the whole string; unlike OsWindowDrawText it does not stop at a newline.
unsigned OsWindowGetTextWidth(OsWindow* wnd, unsigned font, const char text[]) {
    OsWindowData* data = GetData(wnd);
    HFONT hfont = PaintFont(data, font);
    if (!hfont)
        return 0;
    ASSERT(text);
    SelectObject(data->memDc, hfont);
    SIZE size;
    if (!GetTextExtentPoint32A(data->memDc, text, (int)strlen(text), &size))
        return 0;
    return (unsigned)size.cx;
}

unsigned OsWindowGetFontHeight(OsWindow* wnd, unsigned font) {
    OsWindowData* data = GetData(wnd);
    return font < data->fonts.Count() ? data->fonts[font].height : 0;
}

// Heights up to 11 give 1, 12 to 17 give 2 and 18 or more give 3; a bad font index has height 0
// and so gives 1. Language index 0 covers English as well as unlisted languages, so those users
// get 0 at any size.
unsigned OsWindowGetFontClass(OsWindow* wnd, unsigned font) {
    if (!OsGetCodePageLanguage() || !OsGetUserLanguage())
        return 0;
    unsigned height = OsWindowGetFontHeight(wnd, font);
    return height <= 11 ? 1 : height <= 17 ? 2 : 3;
}

void OsWindowRedraw(OsWindow* wnd) {
    HWND window = GetData(wnd)->hwnd;
    if (!window)
        return;
    if (HDC dc = GetDC(window)) {
        Paint(wnd->m_slot, dc);
        ReleaseDC(window, dc);
    }
}

int OsWindowPump(bool block) {
    if (!AnyWindowOpen())
        return 0;
    // What a look showed is taken with the same look: a message seen but
    // gone before a second call took it (input the system hands to another
    // program's window after all) would leave that call waiting.
    MSG msg;
    int got;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageA reports a quit like any other message, so the result is adjusted to match
        // GetMessageA, which returns 0 for it.
        got = msg.message != WM_QUIT;
    } else {
        // Walks by index and reads the count anew each time, because OnIdle may create or destroy
        // windows. The reference is not used again after the callback.
        for (unsigned i = 0; i < s_slots.Count(); ++i) {
            const OsWindowData& data = s_slots[i];
            if (data.owner && data.hwnd)
                data.owner->OnIdle();
        }
        // An idle handler that closed the last window must not leave us waiting.
        if (!block || !AnyWindowOpen())
            return 1;
        got = GetMessageA(&msg, nullptr, 0, 0);
    }
    // GetMessageA returns -1 on an error, which takes neither branch; the pump then simply reports
    // 1.
    if (got > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    } else if (!got) {
        s_quitPending = true;
        s_quitCode = msg.wParam;
    }
    return 1;
}

HWND OsWindowGetActive() {
    return s_activeWindow;
}

void OsWindowCenter(HWND window) {
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return;
    int x = (GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2;
    SetWindowPos(window, nullptr, x > 0 ? x : 0, y > 0 ? y : 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OsWindowMinimize(HWND window) {
    if (IsWindow(window) && !IsIconic(window))
        ShowWindow(window, SW_MINIMIZE);
}

void OsWindowRestore(HWND window) {
    if (IsWindow(window))
        ShowWindow(window, SW_RESTORE);
}

// Handles the window's own bookkeeping first, then offers the message to the input translation and
// the owner, and last passes it to the default procedure unless it was handled.
LRESULT CALLBACK OsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    unsigned slot = WindowSlot(window);
    bool handled = false;
    switch (message) {
        case WM_CREATE: {
            unsigned created = (unsigned)(uintptr_t)((const CREATESTRUCTA*)lParam)->lpCreateParams;
            if (created < s_slots.Count()) {
                // Stored as index + 1 so that the initial 0 still means no slot. Setting slot as
                // well lets WM_CREATE itself go on to the translation below.
                SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)created + 1);
                s_slots[created].hwnd = window;
                slot = created;
            }
            s_activeWindow = window;
            break;
        }
        case WM_DESTROY:
            // The handle must be cleared before the quit check at the end of this case, or this
            // window would still count as open and a pending quit would stay unposted.
            if (slot != ~0u)
                s_slots[slot].hwnd = nullptr;
            if (s_activeWindow == window)
                s_activeWindow = nullptr;
            RepostQuitWhenLastClosed();
            break;
        case WM_PAINT:
            if (slot != ~0u) {
                PAINTSTRUCT ps;
                // BeginPaint marks the area as drawn even when Paint returns early; without it
                // Windows would keep sending WM_PAINT.
                if (HDC dc = BeginPaint(window, &ps)) {
                    Paint(slot, dc);
                    EndPaint(window, &ps);
                }
                handled = true;
            }
            break;
        case WM_ACTIVATEAPP:
            SetPriorityClass(GetCurrentProcess(), wParam ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
            break;
        case WM_SYSCOMMAND:
            // The low four bits of wParam are used by the system itself and are masked off before
            // comparing.
            handled = (wParam & 0xFFF0) == SC_KEYMENU;  // Alt opens no menu
            break;
        default:
            break;
    }
    // The translation also captures the mouse while any button is down.
    if (slot != ~0u) {
        OsWndMsg msg = {window, message, wParam, lParam, nullptr};
        // Zeroed because the translation fills only the fields its kind names.
        OsMsg osMsg = {};
        if (OsInputTranslate(&msg, &osMsg)) {
            // The slot is checked again because handling the message may have destroyed the
            // window, freed its slot or emptied the array.
            if (OsWindow* owner = slot < s_slots.Count() ? s_slots[slot].owner : nullptr)
                owner->OnMsg(&osMsg);
        }
        // A close translates into the window's destruction.
        if (message == WM_CLOSE)
            handled = true;
    }
    return handled ? 0 : DefWindowProcA(window, message, wParam, lParam);
}
