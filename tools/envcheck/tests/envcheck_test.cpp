/*
 * Checks that the machine running the tests offers what graphics and sound code needs: a screen of
 * the expected size, a Direct3D 9 device whose output can be read back, a DirectSound buffer that
 * plays, and a wave output device. Each test stands alone and makes its own window where it needs
 * one. Steps that later ones depend on use ASSERT, which leaves the test at once; the others use
 * EXPECT, so the test goes on and reports more.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>
#include <d3d9.h>
#include <dsound.h>

namespace {

// A plain visible window to draw into and to own the sound device.
class CTestWindow {
public:
    CTestWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QmEnvCheck";
        // The class stays registered for the life of the process, so this call fails in later
        // tests of the same run. The result is ignored because the window can still be made from
        // the earlier registration.
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, L"env check", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320,
                                 240, nullptr, nullptr, wc.hInstance, nullptr);
    }
    // Runs also when a failed ASSERT leaves the test early.
    ~CTestWindow() {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
    }
    HWND m_hwnd;
};

// The cast through void* avoids warnings about unrelated function types. F must carry the right
// calling convention, and a missing export comes back as null, which callers check.
template <class F>
F Proc(HMODULE module, const char name[]) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

TEST(EnvCheck, DisplayHasTheTestScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    CTestWindow window;
    ASSERT_NE(window.m_hwnd, nullptr);
}

TEST(EnvCheck, Direct3D9DrawsAndReadsBackAFrame) {
    CTestWindow window;
    ASSERT_NE(window.m_hwnd, nullptr);
    // Loaded at run time, so a missing library fails this test rather than keeping the program
    // from starting.
    HMODULE d3d9 = LoadLibraryW(L"d3d9.dll");
    ASSERT_NE(d3d9, nullptr);
    auto create = Proc<IDirect3D9*(WINAPI*)(UINT)>(d3d9, "Direct3DCreate9");
    ASSERT_NE(create, nullptr);
    IDirect3D9* d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_GE(d3d->GetAdapterCount(), 1u);

    D3DPRESENT_PARAMETERS pp = {};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    // The size and format must match the system memory surface below, as GetRenderTargetData does
    // not convert or scale.
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.hDeviceWindow = window.m_hwnd;
    IDirect3DDevice9* device = nullptr;
    // Only a hardware device with hardware vertex processing passes; there is no fallback to
    // software.
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.m_hwnd,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    // Three different channel values make swapped channels show up in the comparison.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0x12, 0x34, 0x56), 1.0f, 0), D3D_OK);

    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The top byte of X8R8G8B8 is undefined, so it is masked off; red 0x12, green 0x34 and blue
    // 0x56 then read as 0x123456. Only the first pixel is checked.
    EXPECT_EQ(*(const DWORD*)locked.pBits & 0xFFFFFF, 0x123456u);
    copy->UnlockRect();
    // Presenting comes after the read because the discard swap effect leaves the back buffer's
    // contents undefined.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The library is freed last, since the code of these Release calls lies in it.
    copy->Release();
    back->Release();
    device->Release();
    d3d->Release();
    FreeLibrary(d3d9);
}

TEST(EnvCheck, DirectSoundOpensTheNullDevice) {
    CTestWindow window;
    HMODULE dsoundDll = LoadLibraryW(L"dsound.dll");
    ASSERT_NE(dsoundDll, nullptr);
    auto create = Proc<HRESULT(WINAPI*)(LPCGUID, IDirectSound8**, IUnknown*)>(dsoundDll, "DirectSoundCreate8");
    ASSERT_NE(create, nullptr);
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(create(nullptr, &ds, nullptr), DS_OK) << "no sound device";
    // DirectSound needs a window for its cooperative level, which is why this test makes one.
    EXPECT_EQ(ds->SetCooperativeLevel(window.m_hwnd, DSSCL_PRIORITY), DS_OK);

    WAVEFORMATEX wf = {};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = 2;
    wf.nSamplesPerSec = 44100;
    wf.wBitsPerSample = 16;
    // Two channels of 2 bytes make a block of 4, so a second takes 176400 bytes.
    wf.nBlockAlign = 4;
    wf.nAvgBytesPerSec = 44100 * 4;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    // A quarter of a second: 44100 bytes, or 11025 blocks. Looping keeps so short a buffer playing
    // while the cursor is polled.
    desc.dwBufferBytes = wf.nAvgBytesPerSec / 4;
    desc.lpwfxFormat = &wf;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD start = 0, play = 0, write = 0;
    buffer->GetCurrentPosition(&start, &write);
    // Playback may not advance at once, so the cursor is polled up to 100 times, 10 ms apart; one
    // that stays at 0 ends the wait after about a second.
    for (int i = 0; i < 100 && play == start; ++i) {
        Sleep(10);
        buffer->GetCurrentPosition(&play, &write);
    }
    EXPECT_NE(play, start) << "the play cursor never moved";
    buffer->Stop();
    buffer->Release();
    ds->Release();
    FreeLibrary(dsoundDll);
}

TEST(EnvCheck, WaveOutOpensTheNullDevice) {
    WAVEFORMATEX wf = {};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = 1;
    wf.nSamplesPerSec = 22050;
    wf.wBitsPerSample = 16;
    // One channel of 2 bytes gives a block of 2, and 22050 of them make 44100 bytes a second.
    wf.nBlockAlign = 2;
    wf.nAvgBytesPerSec = 44100;
    HWAVEOUT wave = nullptr;
    // The mapper picks a device that takes this format, and without a callback no window is
    // needed. The cast gives both sides of the comparison the same unsigned type.
    ASSERT_EQ(waveOutOpen(&wave, WAVE_MAPPER, &wf, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
    waveOutClose(wave);
}
