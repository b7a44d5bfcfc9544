// The game window: creation, placement for the three display modes, the
// window procedure, the hardware cursor and the window commands.
#include <algorithm>

#include "base/os/win32/core/osansi.h"
#include "base/os/win32/ime/ime.h"
#include "base/os/win32/osfpu.h"
#include "base/os/win32/osinput.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9perfhud.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevice.h"

// Runs the game window of a device context from creation to destruction and keeps the context in
// step with it. Dx9CreateWindow() passes the context as the creation parameter; WindowProc()
// stores it in the window on WM_CREATE and gives later messages to Handle(). Size and position
// travel through the context's metrics: Dx9PlaceWindow() works them out, Dx9MoveWindow() applies
// them, and WM_MOVE and WM_SIZE write the user's changes back unless g_dx9Updating is set. Mode
// switches and display changes go through Dx9ApplyChanges(). The input-method layer and the
// monitor functions are shared by the whole process.
static const wchar_t CLASS_NAME[] = L"Karnwork_Dx_Window_Class";
// A made-up handle that MonitorOf() returns when the monitor functions are absent. It must not
// reach a Windows call; MonitorRects() recognises it by comparison.
static const HMONITOR PRIMARY_MONITOR = (HMONITOR)(uintptr_t)0x12340042;

// Multi-monitor functions, looked up by name; all or none.
static struct {
    bool looked;
    HMONITOR(WINAPI* monitorFromWindow)(HWND, DWORD);
    BOOL(WINAPI* getMonitorInfoA)(HMONITOR, LPMONITORINFO);
} s_monitors;

static void LookUpMonitors() {
    if (s_monitors.looked)
        return;
    // Set before the search, so a failed lookup is not repeated and both pointers simply stay
    // null.
    s_monitors.looked = true;
    HMODULE user = GetModuleHandleA("USER32");
    static const char* const NAMES[] = {"GetSystemMetrics", "MonitorFromWindow", "MonitorFromRect",
                                        "MonitorFromPoint", "EnumDisplayMonitors", "GetMonitorInfoA",
                                        "EnumDisplayDevicesA"};
    // One absent name is enough to give up, even a name that is not called here; this way the two
    // pointers are either both set or both null.
    for (const char* name : NAMES) {
        if (!user || !GetProcAddress(user, name))
            return;
    }
    s_monitors.monitorFromWindow = (decltype(s_monitors.monitorFromWindow))(void*)GetProcAddress(user, "MonitorFromWindow");
    s_monitors.getMonitorInfoA = (decltype(s_monitors.getMonitorInfoA))(void*)GetProcAddress(user, "GetMonitorInfoA");
}

static HMONITOR MonitorOf(HWND window, DWORD flags) {
    LookUpMonitors();
    return s_monitors.monitorFromWindow ? s_monitors.monitorFromWindow(window, flags) : PRIMARY_MONITOR;
}

// The input-method layer is one per process: started with the first game
// window, shut down with the last.
static unsigned s_imeWindows;

// Every call needs one ImeWindowGone() to match: on WM_DESTROY, or in Dx9CreateWindow() when no
// window came out.
static void ImeWindowAdded() {
    if (!s_imeWindows++)
        ImeInit();
}

static void ImeWindowGone() {
    ASSERT(s_imeWindows);
    if (!--s_imeWindows)
        ImeShutdown();
}

// The top bit of GetVersion() is set on the Windows 95 family, where most wide-character window
// calls do not work; the ANSI ones are used there.
static bool Family9x() {
    return (GetVersion() & 0x80000000) != 0;
}

void Dx9ReadDesktopMode(Dx9Context* context) {
    D3DDISPLAYMODE mode;
    const HRESULT result = Dx9BindGetD3D()->GetAdapterDisplayMode(context->adapter.ordinal, &mode);
    // A lost device cannot report its mode, so a plain 1024x768 32-bit desktop is assumed.
    if (result == D3DERR_DEVICELOST)
        mode = {1024, 768, 0, D3DFMT_X8R8G8B8};
    else if (FAILED(result))
        Dx9CheckResult(result, __FILE__, __LINE__);
    context->desktopMode = {mode.Width, mode.Height, mode.RefreshRate, mode.Format};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &context->workArea, 0);
    Dx9SetMetric(context, GR_METRIC_DESKTOP_FORMAT, (int)mode.Format, false);
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

static HCURSOR InvisibleCursor() {
    const int cx = GetSystemMetrics(SM_CXCURSOR), cy = GetSystemMetrics(SM_CYCURSOR);
    // CreateCursor() wants rows padded to 16 bits: a width of 32 takes 4 bytes a row, a width of
    // 33 takes 6.
    const unsigned bytes = (unsigned)((cx + 15) / 16 * 2 * cy);
    TArray<uint8_t> andMask, xorMask;
    andMask.SetCount(bytes);
    xorMask.SetCount(bytes);
    // AND bits of 1 with XOR bits of 0 leave the screen as it is, which makes the cursor fully
    // transparent.
    memset(andMask.Ptr(), 0xFF, bytes);
    memset(xorMask.Ptr(), 0, bytes);
    return CreateCursor(GetModuleHandleW(nullptr), 0, 0, cx, cy, andMask.Ptr(), xorMask.Ptr());
}

// Returns 1, or 0 when no window could be made. By the time CreateWindow returns, WindowProc() has
// already handled WM_CREATE, so devWindow and the desktop mode are set.
unsigned Dx9CreateWindow(Dx9Context* context) {
    // Made once and used by the class of later windows too; it is not destroyed here.
    static HCURSOR s_invisible;
    if (!s_invisible)
        s_invisible = InvisibleCursor();
    if (HWND mom = FindWindowA("MOM Class", nullptr)) {
        ShowWindow(mom, SW_HIDE);
        SendMessageA(mom, WM_DESTROY, 0, 0);
        SendMessageA(mom, WM_NCDESTROY, 0, 0);
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!icon)
        icon = LoadIconW(nullptr, (LPCWSTR)IDI_WINLOGO);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &context->workArea, 0);
    ImeWindowAdded();
    g_dx9OsVersion = GetVersion() & 0xFFFF;
    const RECT& area = context->workArea;
    const char* title = g_dx9Services.deviceGetTitle(context->deviceIndex);
    HWND window;
    if (Family9x()) {
        WNDCLASSA wc = {CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, WindowProc, 0, 0, instance, icon, s_invisible,
                        nullptr, nullptr, "Karnwork_Dx_Window_Class"};
        // The result is ignored: for a second window the class already exists, registration fails
        // and creation still finds the class.
        RegisterClassA(&wc);
        window = CreateWindowA("Karnwork_Dx_Window_Class", title, WS_OVERLAPPEDWINDOW, area.left, area.top,
                               area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, context);
    } else {
        WNDCLASSW wc = {CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, WindowProc, 0, 0, instance, icon, s_invisible,
                        nullptr, nullptr, CLASS_NAME};
        RegisterClassW(&wc);
        wchar_t wide[257];
        OsStrFromAnsi(wide, title ? title : "", 257);
        window = CreateWindowW(CLASS_NAME, wide, WS_OVERLAPPEDWINDOW, area.left, area.top, area.right - area.left,
                               area.bottom - area.top, nullptr, nullptr, instance, context);
    }
    if (!window) {
        ImeWindowGone();
        return 0;
    }
    ImeAttachWindow(window);
    RECT client, frame;
    GetClientRect(window, &client);
    // The client rectangle starts at (0, 0) and must be mapped to the screen before it can be
    // compared with the window's. A client left edge at 108 and a frame at 100 give a left inset
    // of 8.
    MapWindowPoints(window, nullptr, (POINT*)&client, 2);
    GetWindowRect(window, &frame);
    context->frameInsets = {client.left - frame.left, client.top - frame.top, frame.right - client.right,
                            frame.bottom - client.bottom};
    return 1;
}

// Asks Windows when it can, falls back to the primary screen for the made-up handle, and to the
// stored desktop mode and work area when no monitor is set.
static void MonitorRects(Dx9Context* context, RECT* monitorRect, RECT* work) {
    LookUpMonitors();
    if (context->monitor && s_monitors.getMonitorInfoA) {
        MONITORINFO info = {sizeof(info), {}, {}, 0};
        s_monitors.getMonitorInfoA(context->monitor, &info);
        *monitorRect = info.rcMonitor;
        *work = info.rcWork;
    } else if (context->monitor == PRIMARY_MONITOR) {
        *monitorRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, work, 0);
    } else {
        *monitorRect = {0, 0, (LONG)context->desktopMode.width, (LONG)context->desktopMode.height};
        *work = context->workArea;
    }
}

// Works out position and size for the current mode and stores them as metrics; the window itself
// is not touched. Metrics already set win over the defaults, and in windowed mode the result is
// then fitted to the monitor.
void Dx9PlaceWindow(Dx9Context* context, uint32_t bits) {
    int width = 256, height = 256, x = 0, y = 0;
    const unsigned mode = context->devMode;
    if (mode == GR_MODE_WINDOWED) {
        // Defaults to the client size the window has now, for a context without size metrics.
        RECT client;
        GetClientRect(context->devWindow, &client);
        width = client.right;
        height = client.bottom;
        x = Dx9GetMetricOr(context, GR_METRIC_WINDOW_X, 0);
        y = Dx9GetMetricOr(context, GR_METRIC_WINDOW_Y, 0);
    } else if (mode == GR_MODE_FULLSCREEN) {
        width = (int)context->desktopMode.width;
        height = (int)context->desktopMode.height;
    }
    width = Dx9GetMetricOr(context, GR_METRIC_WIDTH, width);
    height = Dx9GetMetricOr(context, GR_METRIC_HEIGHT, height);
    const bool parent = g_dx9Services.deviceGetParentWindow(context->deviceIndex) != nullptr;
    const int fit = Dx9GetMetricOr(context, GR_METRIC_WINDOW_FIT, 0);
    context->monitor = MonitorOf(context->devWindow, MONITOR_DEFAULTTONEAREST);
    if (mode == GR_MODE_WINDOWED) {
        RECT monitorRect, work;
        MonitorRects(context, &monitorRect, &work);
        // Fit 1 fills the work area and fit 2 the whole monitor; the requested size and position
        // are dropped.
        if (fit == 1 || fit == 2) {
            const RECT& r = fit == 1 ? work : monitorRect;
            x = r.left;
            y = r.top;
            width = r.right - r.left;
            height = r.bottom - r.top;
        } else {
            // The frame's top inset, kept free above the client area for the title bar. A window
            // with a parent reserves none.
            const int top = parent ? 0 : context->frameInsets.top;
            // The wider of this monitor's work area and the stored one sets the limit, so a window
            // on a narrow monitor may keep a width that fits the other.
            const int workWidth = std::max(work.right - work.left, context->workArea.right - context->workArea.left);
            width = std::min(width, workWidth);
            // With a work area 1040 high and a title bar of 30, the client area gets at most 1010.
            height = std::min(height, (int)(work.bottom - work.top) - top);
            if (bits & 0x80000) {
                x = work.left;
                y = work.top + top;
            } else if (context->monitor) {
                // Keeps a strip as wide as the title bar is high on the monitor. For a work area
                // 0..1920, top 30 and width 800, x may run from -770 to 1890. The inner max keeps
                // the upper bound from falling below the lower, which std::clamp requires.
                x = std::clamp(x, (int)work.left + top - width, std::max((int)work.right - top, (int)work.left + top - width));
                // The lower bound keeps the title bar from going above the work area, where it
                // could not be grabbed.
                y = std::clamp(y, (int)work.top + top, std::max((int)work.bottom, (int)work.top + top));
            }
        }
    }
    context->windowRect = {x, y, x + width, y + height};
    Dx9SetMetric(context, GR_METRIC_WINDOW_X, x, false);
    Dx9SetMetric(context, GR_METRIC_WINDOW_Y, y, false);
    Dx9SetMetric(context, GR_METRIC_WIDTH, width, false);
    Dx9SetMetric(context, GR_METRIC_HEIGHT, height, false);
}

void Dx9MoveWindow(Dx9Context* context) {
    const unsigned mode = context->devMode;
    if (mode == GR_MODE_HIDDEN)
        return;
    int x = Dx9GetMetricOr(context, GR_METRIC_WINDOW_X, 0);
    int y = Dx9GetMetricOr(context, GR_METRIC_WINDOW_Y, 0);
    int width = Dx9GetMetricOr(context, GR_METRIC_WIDTH, 0);
    int height = Dx9GetMetricOr(context, GR_METRIC_HEIGHT, 0);
    if (mode == GR_MODE_FULLSCREEN) {
        ASSERT(!x);
        ASSERT(!y);
        // The window is not moved here; the size is announced by a message. Handle() ignores
        // SIZE_MAXIMIZED, so the metrics are not written again.
        SendMessageW(context->devWindow, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(width, height));
        return;
    }
    const bool parent = g_dx9Services.deviceGetParentWindow(context->deviceIndex) != nullptr;
    // With a parent or a fit the metrics are used as the outer rectangle as they are. Otherwise a
    // client area of 800x600 at (100, 100) with insets 8, 30, 8, 8 becomes a window of 816x638 at
    // (92, 70).
    if (!parent && !Dx9GetMetricOr(context, GR_METRIC_WINDOW_FIT, 0)) {
        // The metrics describe the client area.
        const RECT& inset = context->frameInsets;
        x -= inset.left;
        y -= inset.top;
        width += inset.left + inset.right;
        height += inset.top + inset.bottom;
    }
    MoveWindow(context->devWindow, x, y, width, height, TRUE);
}

// Alpha of 128 and more is opaque. Other pixels get a set AND bit, and their colour must be zero
// because it is XORed with the screen there. Bits run from the high end: pixel 10 is bit 0x20 of
// byte 1.
void Dx9CursorMasks(const uint8_t alpha[32 * 32], void* colors, bool wide, uint8_t andMask[32 * 4]) {
    memset(andMask, 0, 32 * 4);
    for (unsigned i = 0; i < 32 * 32; ++i) {
        if (alpha[i] >= 128)
            continue;
        if (wide)
            ((uint32_t*)colors)[i] = 0;
        else
            ((uint16_t*)colors)[i] = 0;
        andMask[i / 8] |= (uint8_t)(0x80 >> (i % 8));
    }
}

// The cursor texture's level 0 read through the texture service.
using FTextureBlt = void (*)(int id, void* destBits, EGrFormat destFormat, unsigned destPitch, unsigned level);

void Dx9ApplyCursor(Dx9Context* context) {
    if (context->cursor) {
        DestroyCursor(context->cursor);
        context->cursor = nullptr;
    }
    // The class cursor is cleared too, or Windows would put the destroyed one back when the mouse
    // moves.
    if (context->devWindow)
        SetClassLongPtrW(context->devWindow, GCLP_HCURSOR, 0);
    SetCursor(nullptr);
    const FTextureBlt blt = (FTextureBlt)g_dx9Services.textureBlt;
    // Without a texture the cursor stays null, which hides it.
    if (context->cursorTexture == DDI_INVALID_ID || !blt)
        return;
    const bool wide = context->displayMode.format == D3DFMT_X8R8G8B8 ||
                      context->displayMode.format == D3DFMT_A8R8G8B8;
    uint8_t alpha[32 * 32];
    uint32_t colors[32 * 32];
    blt(context->cursorTexture, alpha, GR_FORMAT_A8, 32, 0);
    // The pitch is 32 pixels of 4 or 2 bytes. The buffer is sized for the larger format, and all
    // buffers expect level 0 to be 32x32.
    blt(context->cursorTexture, colors, wide ? GR_FORMAT_ARGB8888 : GR_FORMAT_RGB565, wide ? 128 : 64, 0);
    uint8_t andMask[32 * 4];
    Dx9CursorMasks(alpha, colors, wide, andMask);
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, andMask);
    HBITMAP color = CreateBitmap(32, 32, 1, wide ? 32 : 16, colors);
    ICONINFO info = {FALSE, context->cursorHotX, context->cursorHotY, mask, color};
    context->cursor = CreateIconIndirect(&info);
    // CreateIconIndirect() copies both bitmaps, so they are still ours to delete.
    DeleteObject(mask);
    DeleteObject(color);
    SetCursor(context->cursor);
    if (context->devWindow)
        SetClassLongPtrW(context->devWindow, GCLP_HCURSOR, (LONG_PTR)context->cursor);
}

int Dx9SetCursorCmd(Dx9Context* context, const uint8_t* record) {
    if (!(context->adapter.caps & 0x40))
        return DDI_FAILED;
    CDdiReader reader(record);
    // The reader moves on with each call, so the fields must be read in the order of the record:
    // texture, hot spot x, hot spot y.
    context->cursorTexture = reader.I32();
    context->cursorHotX = reader.U32();
    context->cursorHotY = reader.U32();
    Dx9ApplyCursor(context);
    return DDI_OK;
}

int Dx9GetWindowCmd(Dx9Context* context, const uint8_t* record) {
    ASSERT(Dx9BindGetD3D());
    CDdiReader reader(record);
    HWND* out = reader.Ptr<HWND>();
    *out = context->devWindow;
    return DDI_OK;
}

int Dx9DestroyWindowCmd(Dx9Context* context) {
    if (context->devWindow) {
        DestroyWindow(context->devWindow);
        // DestroyWindow() sends WM_DESTROY before it returns, and its handler clears devWindow.
        ASSERT(!context->devWindow);
    }
    return DDI_OK;
}

int Dx9ImeCmd(Dx9Context* context, const uint8_t* record) {
    CDdiReader reader(record);
    const unsigned command = reader.U32();
    // Both values are read for every command, though some use one or neither. Without a window the
    // command counts as done.
    const unsigned value1 = reader.U32();
    const unsigned value2 = reader.U32();
    HWND window = context->devWindow;
    if (!window)
        return DDI_OK;
    switch (command) {
    case IME_CMD_DISABLE: ImeDisable(window); break;
    case IME_CMD_ENABLE: ImeEnable(window); break;
    case IME_CMD_CLOSE_CANDIDATES: ImeCloseCandidates(window, value1); break;
    case IME_CMD_SELECT_CANDIDATE: ImeSelectCandidate(window, value1, value2); break;
    case IME_CMD_SELECT_CANDIDATE_PAGE: ImeSelectCandidatePage(window, value1, value2); break;
    case IME_CMD_CANCEL_COMPOSITION: ImeCancelComposition(window); break;
    case IME_CMD_COMPLETE_COMPOSITION: ImeCompleteComposition(window); break;
    default: ASSERT_SWITCH_UNREACHED(command);
    }
    return DDI_OK;
}

// Alt+Enter and maximise: another mode, or back to the old one when it fails.
static void SwitchMode(Dx9Context* context, unsigned mode) {
    // Kept for the way back when the new mode cannot be applied.
    const unsigned old = context->devMode;
    g_dx9Services.deviceSetMode(context->deviceIndex, mode, 1);
    if (Dx9ApplyChanges(context, 0x80))
        return;
    // Full screen gets a second try with refresh rate 0, in case the requested rate was what
    // failed. If that works, the metric stays 0; if not, the old rate is put back before the old
    // mode.
    if (mode == GR_MODE_FULLSCREEN) {
        int rate = 0;
        const bool hadRate = Dx9GetMetric(context, GR_METRIC_REFRESH_RATE, &rate);
        Dx9SetMetric(context, GR_METRIC_REFRESH_RATE, 0, false);
        if (Dx9ApplyChanges(context, 0x80))
            return;
        if (hadRate)
            Dx9SetMetric(context, GR_METRIC_REFRESH_RATE, rate, false);
    }
    g_dx9Services.deviceSetMode(context->deviceIndex, old, 1);
    Dx9ApplyChanges(context, 0x80);
}

// The user's settings as read at the last activation. The flags start at 0, so a deactivation that
// comes first restores nothing.
static STICKYKEYS s_stickyKeys = {sizeof(STICKYKEYS), 0};

// Handles the messages of the table; *consumed when the default procedure must not run.
static LRESULT Handle(Dx9Context* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* consumed) {
    switch (message) {
    case WM_DESTROY:
        // A hidden window is not among the visible ones, so it is not counted down. The last
        // visible one ends the message loop.
        if (context->devMode != GR_MODE_HIDDEN) {
            context->devMode = GR_MODE_HIDDEN;
            if (!--g_dx9VisibleWindows) {
                SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
                PostQuitMessage(0);
            }
        }
        ImeWindowGone();
        context->devWindow = nullptr;
        context->monitor = nullptr;
        ClipCursor(nullptr);
        return 0;
    case WM_MOVE:
        // Moves made during an update are not the user's, and a minimised window reports a
        // position far off the screen; neither may reach the metrics.
        if (!g_dx9Updating && !IsIconic(window)) {
            // The cast to short keeps the sign: on a monitor left of the primary one, 0xFF9C means
            // -100.
            Dx9SetMetric(context, GR_METRIC_WINDOW_X, (short)LOWORD(lParam), true);
            Dx9SetMetric(context, GR_METRIC_WINDOW_Y, (short)HIWORD(lParam), true);
            if (context->devMode == GR_MODE_WINDOWED) {
                const HMONITOR monitor = MonitorOf(window, MONITOR_DEFAULTTONEAREST);
                if (monitor != context->monitor) {
                    context->monitor = monitor;
                    Dx9SetMetric(context, GR_METRIC_WIDTH, Dx9GetMetricOr(context, GR_METRIC_WIDTH, 0), true);
                }
            }
        }
        return 0;
    case WM_SIZE:
        // A minimised size is no size to keep, and SIZE_MAXIMIZED is what Dx9MoveWindow() sends
        // with the metrics' own values.
        if (wParam != SIZE_MINIMIZED && wParam != SIZE_MAXIMIZED && !g_dx9Updating) {
            Dx9SetMetric(context, GR_METRIC_WIDTH, LOWORD(lParam), true);
            Dx9SetMetric(context, GR_METRIC_HEIGHT, HIWORD(lParam), true);
        }
        return 0;
    // Consumed because the default procedure would destroy the window at once.
    case WM_CLOSE:
        *consumed = true;
        return 0;
    // The result 1 tells Windows that the background is done, so it does not paint over the
    // rendered picture.
    case WM_ERASEBKGND:
        *consumed = true;
        return 1;
    case WM_ACTIVATEAPP:
        if (wParam) {
            SystemParametersInfoW(SPI_GETSTICKYKEYS, sizeof(s_stickyKeys), &s_stickyKeys, 0);
            // While the game is active, pressing Shift repeatedly must not bring up the Sticky
            // Keys prompt. Just the hot key is turned off, and the saved copy still has it for
            // deactivation.
            if (s_stickyKeys.dwFlags & SKF_HOTKEYACTIVE) {
                STICKYKEYS off = s_stickyKeys;
                off.dwFlags &= ~SKF_HOTKEYACTIVE;
                SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(off), &off, 0);
            }
            if (context->devMode == GR_MODE_FULLSCREEN) {
                RECT client;
                GetClientRect(window, &client);
                // ClipCursor() takes screen coordinates, so the client rectangle is mapped first.
                MapWindowPoints(window, nullptr, (POINT*)&client, 2);
                ClipCursor(&client);
            } else {
                ClipCursor(nullptr);
            }
        } else {
            if (s_stickyKeys.dwFlags & SKF_HOTKEYACTIVE)
                SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(s_stickyKeys), &s_stickyKeys, 0);
            ClipCursor(nullptr);
        }
        return 0;
    case WM_SETCURSOR:
        if (context->adapter.compatFlags & COMPAT_EAT_SETCURSOR) {
            *consumed = true;
            return 1;
        }
        return 0;
    case WM_DISPLAYCHANGE:
        if (context->devMode == GR_MODE_WINDOWED) {
            // During an update the change is only noted in deferredChanges, so that
            // Dx9ApplyChanges() is not entered again from inside it.
            if (g_dx9Updating)
                context->deferredChanges = 0x2005;
            else
                Dx9ApplyChanges(context, 0x2005);
        } else if (context->devMode == GR_MODE_FULLSCREEN) {
            Dx9ReadDesktopMode(context);
        }
        return 0;
    case WM_NCHITTEST:
        // Full screen has no borders or title bar to hit, so the whole window counts as client
        // area.
        if (context->devMode == GR_MODE_FULLSCREEN) {
            *consumed = true;
            return HTCLIENT;
        }
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they must be masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            *consumed = true;
            if (IsIconic(window))
                ShowWindow(window, SW_RESTORE);
            SwitchMode(context, GR_MODE_FULLSCREEN);
            return 0;
        }
        // Alt+Enter arrives here with the key in lParam. Other Alt keys are consumed as well,
        // since the default procedure would enter the menu loop and stall the game.
        if ((wParam & 0xFFF0) == SC_KEYMENU) {
            *consumed = true;
            if (lParam == VK_RETURN && context->devMode != GR_MODE_HIDDEN)
                SwitchMode(context,
                           context->devMode == GR_MODE_FULLSCREEN ? GR_MODE_WINDOWED : GR_MODE_FULLSCREEN);
            return 0;
        }
        return 0;
    case WM_MOUSEMOVE:
        SetCursor(context->cursor);
        return 0;
    case WM_CHAR:
        if (wParam == '\t' && context->perfHud) {
            *consumed = true;
            Dx9PerfHudCycle(context->perfHud, GetKeyState(VK_SHIFT) < 0);
        }
        return 0;
    case WM_SYSCHAR:
        if (context->perfHud) {
            *consumed = true;
            Dx9PerfHudKey(context->perfHud, (unsigned)wParam);
        }
        return 0;
    default:
        return 0;
    }
}

// Handle() runs first and input recording second, even for a consumed message. Unless one of them
// consumed it, the default procedure runs and its result replaces Handle()'s.
static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows can call in from code with another precision, so the old setting is kept and put
    // back before returning.
    const unsigned precision = OsFpuSetPrecision(OS_FPU_PRECISION_24);
    if (message == WM_CREATE) {
        // Windows sends some messages before WM_CREATE; the context is still null for them and
        // they go to the default procedure. The cast also serves the ANSI window, as
        // lpCreateParams is the first member of both structures.
        Dx9Context* created = (Dx9Context*)((CREATESTRUCTW*)lParam)->lpCreateParams;
        SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)created);
        created->devWindow = window;
        Dx9ReadDesktopMode(created);
    }
    Dx9Context* context = (Dx9Context*)GetWindowLongPtrW(window, GWLP_USERDATA);
    bool consumed = false;
    LRESULT result = 0;
    if (context && message != WM_CREATE)
        result = Handle(context, window, message, wParam, lParam, &consumed);
    // The mode is read after Handle(), so the WM_DESTROY that has just hidden the window is not
    // recorded as input.
    if (context && context->devMode != GR_MODE_HIDDEN && OsInputRecord(window, message, wParam, lParam))
        consumed = true;
    if (!consumed)
        result = Family9x() ? DefWindowProcA(window, message, wParam, lParam)
                            : DefWindowProcW(window, message, wParam, lParam);
    OsFpuSetPrecision(precision);
    return result;
}
