// The floor under the start-up benchmark: the least a program does to show a
// first frame as the client does. It makes the client's kind of window (its
// class styles, WS_OVERLAPPEDWINDOW over the work area) and its kind of
// Direct3D 9 device (windowed, the desktop's format, discard, a 24-bit depth
// with stencil, hardware vertex processing on a pure device), clears and
// presents, and goes on presenting about 60 times a second until the window
// is closed. It prints each step's time since the process was created, as
// the client's log does, on its standard output.
#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <cstdio>

namespace {

// Milliseconds since the process was created: the client's own measure.
unsigned ProcessAgeMs() {
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    GetSystemTimeAsFileTime(&now);
    const uint64_t from = (uint64_t)created.dwHighDateTime << 32 | created.dwLowDateTime;
    const uint64_t to = (uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime;
    return to > from ? (unsigned)((to - from) / 10000) : 0;
}

// Straight to the handle: a windowed program's C streams may have none.
void Step(const char step[]) {
    char line[128];
    const int chars = std::snprintf(line, sizeof(line), "Floor: %s (%u ms)\n", step, ProcessAgeMs());
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, (DWORD)chars, &written, nullptr);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Step("WinMain");
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    WNDCLASSW wc = {CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, WindowProc, 0, 0, instance,
                    LoadIconW(nullptr, (LPCWSTR)IDI_WINLOGO), nullptr, nullptr, nullptr, L"Floor_Dx_Window_Class"};
    RegisterClassW(&wc);
    HWND window = CreateWindowW(wc.lpszClassName, L"Floor", WS_OVERLAPPEDWINDOW, area.left, area.top,
                                area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    Step("window");
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d)
        return 2;
    Step("Direct3DCreate9");
    D3DDISPLAYMODE desktop;
    d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    RECT client;
    GetClientRect(window, &client);
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = client.right > 1 ? client.right : 1;
    params.BackBufferHeight = client.bottom > 1 ? client.bottom : 1;
    params.BackBufferFormat = desktop.Format;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &params, &device)))
        return 3;
    Step("CreateDevice");
    ShowWindow(window, SW_SHOWNORMAL);
    for (unsigned frames = 0;; ++frames) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                device->Release();
                d3d->Release();
                return 0;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        if (!frames)
            Step("first frame presented");
        Sleep(15);
    }
}
