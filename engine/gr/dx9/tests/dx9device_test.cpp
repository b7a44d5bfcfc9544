// The back-end on a real Direct3D 9 device: the game window, the first
// frame's device, clears read back pixel by pixel, viewports, resizes, lost
// devices and failing calls through the proxy, adapters and modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/errreport.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9stageshader.h"
#include "engine/gr/dx9/dx9state.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "engine/gr/dx9/tests/dx9testdevice.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grtexture.h"

namespace {

// Runs the engine's device functions and the back-end's record entry against a real Direct3D 9
// device, and judges them by pixels read back, by the context's fields and by the calls the proxy
// counts or fails on demand. Device calls are queued, so a test flushes, through ClearTo or
// directly, before it looks at the result. The fixture's device is shared by the tests of a suite:
// a test that changes its size, viewport, caps or adapter fields puts them back. Tests of device
// creation make a second device with CreateSecond instead. Dx9State adds a return to default
// states around a test, and Dx9StageShader adds textures, a material and a chosen number of
// texture stages.
const unsigned WIDTH = 160, HEIGHT = 120;

// One device for every test: creating Direct3D costs most of a second here.
class Dx9Device : public testing::Test {
protected:
    // The derived fixtures inherit this pair of static functions, so googletest runs them once for
    // each suite and each suite gets its own s_dev. Direct3D is wrapped before the device is
    // created; wrapping it later would leave device creation outside the proxy's counts and
    // failures.
    static void SetUpTestSuite() {
        Dx9DdiInstall();
        IDirect3D9* d3d = Dx9BindGetD3D();
        ASSERT_TRUE(d3d);
        Dx9Proxy::WrapD3D(d3d);
        s_dev = GrDeviceCreate(0, 0, nullptr);  // the interface chosen by probing
        ASSERT_TRUE(s_dev);
        // Set before the first validation, in SetUp, since that is what makes the Direct3D device:
        // its first back buffer then has 160 by 120 pixels already.
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, 10);
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, 40);
    }
    // The device is closed while the proxy's wrappers are still in place, and they are taken off
    // afterwards.
    static void TearDownTestSuite() {
        GrDeviceClose(s_dev);
        s_dev = nullptr;
        Dx9Proxy::UnwrapAll();
    }
    // Leaves a test with a live device, no armed failure and an empty input queue. The proxy is
    // reset before the validation, so a failure left armed cannot strike it. The queue is drained
    // last: a reset or recovery message from earlier work would otherwise satisfy a test that
    // looks for one.
    void SetUp() override {
        Dx9Proxy::Reset();
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
        ASSERT_TRUE(Context()->device);
        DrainInput();
    }
    // Disarms failures the test did not use up, which could otherwise hit the closing of the
    // device.
    void TearDown() override { Dx9Proxy::Reset(); }

    // The id under which the record entry and the context lookup know the device.
    static int Index() { return IGrDeviceFromHandle(s_dev)->GetId(); }
    static Dx9Context* Context() { return Dx9TestGetContext(Index()); }

    // The back buffer as 0xRRGGBB words, read inside the frame.
    static std::vector<uint32_t> Capture(unsigned* ok = nullptr) {
        // The fill marks pixels the capture did not write: after the mask below they read
        // 0xADBEEF, which the lost-device test looks for.
        std::vector<uint32_t> pixels(WIDTH * HEIGHT, 0xDEADBEEF);
        const unsigned size[2] = {WIDTH, HEIGHT};
        const unsigned result = GrDeviceCapture(s_dev, GR_FORMAT_ARGB8888, size, pixels.data());
        if (ok)
            *ok = result;
        // Drops the alpha byte, so a clear to 0x80FEDCBA compares equal to 0xFEDCBA.
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }
    // Also the usual way to open a frame in these tests: the flush applies pending mode changes
    // and tries to restore a lost device before the clear is drawn. The colour passed then often
    // does not matter.
    static void ClearTo(uint32_t color, unsigned flags = GR_CLEAR_TARGET | GR_CLEAR_DEPTH) {
        GrDeviceClear(s_dev, flags, &color);
        GrDeviceFlush(s_dev);
    }
    // Empties the queue and gives the kinds of its messages in order of arrival. Some callers
    // ignore the result and want just the emptying.
    static std::vector<unsigned> DrainInput() {
        std::vector<unsigned> kinds;
        OsMsg msg;
        while (OsInputGetRecord(&msg))
            kinds.push_back(msg.kind);
        return kinds;
    }

    // Null outside a suite's run. Tests borrow the handle and must not close it.
    static HGrDevice s_dev;
};
HGrDevice Dx9Device::s_dev;

TEST_F(Dx9Device, GameWindowHasItsClassAndStyle) {
    HWND window = (HWND)GrDeviceGetWindow(s_dev);
    ASSERT_TRUE(IsWindow(window));
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    EXPECT_STREQ(name, L"Karnwork_Dx_Window_Class");
    EXPECT_EQ(GetClassLongW(window, GCL_STYLE), (DWORD)(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    // Masked before comparing, so further style bits such as WS_VISIBLE do not matter, while the
    // bits of an overlapped window must all be there.
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW, (LONG)WS_OVERLAPPEDWINDOW);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, (LONG)WIDTH);
    EXPECT_EQ(client.bottom, (LONG)HEIGHT);
    // The window metrics place the client area, not the outer frame: client point (0, 0) must land
    // on the (10, 40) set for the suite.
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 10);
    EXPECT_EQ(origin.y, 40);
}

TEST_F(Dx9Device, ChosenByTheProbe) {
    // The suite created its device with interface 0, so this answer comes from the probe and not
    // from the caller.
    EXPECT_EQ(GrDeviceGetInterface(s_dev), GR_INTERFACE_DX9);
}

TEST_F(Dx9Device, CrashReportsCarryTheDeviceSection) {
    ErrReport* report = ErrReportAlloc();
    ErrWriteCrashInfo(report);
    // Built from the used length, then the report is freed at once, as the string holds its own
    // copy.
    const std::string text(report->text, report->used);
    ErrReportFree(report);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(Dx9BindGetD3D()->GetAdapterIdentifier(Context()->adapter.ordinal, 0, &id), D3D_OK);
    char section[512];
    // The expected section is formatted from the same identifier, flags and memory size the
    // context holds, so the test does not depend on the machine's adapter.
    Dx9DeviceInfoText(section, sizeof(section), id, Context()->adapter.compatFlags, Context()->adapter.videoMemory);
    EXPECT_NE(text.find(std::string("*--> DirectX Device Info <--*\r\n") + section), std::string::npos) << text;
    // Equal first and last positions mean a single occurrence; the check above has already ruled
    // out that there is none.
    EXPECT_EQ(text.find("DirectX Device Info"), text.rfind("DirectX Device Info"));  // once per process
}

TEST_F(Dx9Device, FirstFrameCreatedTheDeviceWithDepthAndStencil) {
    const Dx9Context* c = Context();
    EXPECT_EQ(c->depthFormat, D3DFMT_D24S8);
    EXPECT_EQ(c->stencilPresent, 1u);
    EXPECT_EQ(c->devLost, 0u);
    EXPECT_EQ(c->backBufferWidth, WIDTH);
    EXPECT_EQ(c->backBufferHeight, HEIGHT);
    EXPECT_EQ(GrDeviceGetMode(s_dev), GR_MODE_WINDOWED);
    // The capability reported to the engine has to agree with the context's stencilPresent, as the
    // format with 8 stencil bits was chosen.
    EXPECT_TRUE(GrDeviceGetMetric(s_dev, GR_METRIC_CAPS) & DX9_CAP_STENCIL);
    EXPECT_EQ(GrDeviceGetMetric(s_dev, GR_METRIC_VENDOR_ID), (int)c->adapter.vendorId);
}

TEST_F(Dx9Device, ClearReadsBackExactlyAndPresents) {
    // The first colour has three different channel values, so swapped channels would show. The
    // last has an alpha other than 0xFF, which must not disturb its colour.
    for (uint32_t color : {0xFF336699u, 0xFF00FF00u, 0x80FEDCBAu}) {
        ClearTo(color);
        unsigned ok = 0;
        const std::vector<uint32_t> pixels = Capture(&ok);
        EXPECT_EQ(ok, 1u);
        EXPECT_EQ(pixels, std::vector<uint32_t>(WIDTH * HEIGHT, color & 0xFFFFFF));
        // Compared with the count just before, because earlier rounds of the loop have presented
        // too.
        const unsigned presents = Dx9Proxy::Calls(Dx9Proxy::PRESENT);
        GrDeviceEndFrame(s_dev);
        EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::PRESENT), presents + 1);
    }
}

TEST_F(Dx9Device, ViewportLowerHalfClearsTheBottomRows) {
    ClearTo(0xFF0000);
    // The clear respects the viewport, and viewport heights run upwards while captured rows run
    // downwards: 0 to 0.5 covers the bottom half of the picture.
    GrDeviceSetViewport(s_dev, {0, 0, 1, 0.5f});
    ClearTo(0x00FF00);
    const std::vector<uint32_t> pixels = Capture();
    // Restored before anything can fail, so that a later test does not clear half a picture.
    GrDeviceSetViewport(s_dev, {0, 0, 1, 1});
    GrDeviceEndFrame(s_dev);
    // With a height of 120 the rows 0 to 59 keep the first clear's red and rows 60 to 119 are
    // green. Testing the first and last pixel of a row shows that the clear spans the full width.
    for (unsigned y = 0; y < HEIGHT; ++y) {
        const uint32_t expected = y < HEIGHT / 2 ? 0xFF0000 : 0x00FF00;
        ASSERT_EQ(pixels[y * WIDTH], expected) << y;
        ASSERT_EQ(pixels[y * WIDTH + WIDTH - 1], expected) << y;
    }
}

TEST_F(Dx9Device, TwoClipPlanesAreSetOnAnAdapterWithUserClipPlanes) {
    // Preconditions on the adapter: with fewer than two planes the counts below would fail for a
    // reason that has nothing to do with this test.
    ASSERT_GE(Context()->adapter.userClipPlanes, 2u);
    ASSERT_FALSE(Context()->adapter.compatFlags & COMPAT_NO_CLIP_PLANES);
    ClearTo(0);
    const float planes[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    GrDeviceSetClipPlanes(s_dev, 2, planes);
    GrDeviceFlush(s_dev);
    // One device call for each plane, counted before Dx9SetFrustum sends the planes again.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_CLIP_PLANE), 2u);
    EXPECT_EQ(Context()->clipPlanesInUse, 2u);
    // Through a camera's matrix: a' = a m00 + b m10 + c m20 + d m30, and so on.
    const float matrix[4][4] = {{1, 0, 0, 5}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Traced by the formula above: plane 0, {1, 0, 0, 0}, takes the matrix's first row and becomes
    // {1, 0, 0, 5}; plane 1, {0, 1, 0, 0}, takes the second row and becomes {0, 2, 0, 0}.
    EXPECT_EQ(Dx9SetFrustum(Context(), 7, matrix), DDI_OK);
    EXPECT_EQ(Context()->frustumId, 7);
    float plane[4];
    Context()->device->GetClipPlane(1, plane);
    EXPECT_EQ(plane[0], 0.0f);
    EXPECT_EQ(plane[1], 2.0f);
    EXPECT_EQ(plane[3], 0.0f);
    Context()->device->GetClipPlane(0, plane);
    EXPECT_EQ(plane[3], 5.0f);
    GrDeviceSetClipPlanes(s_dev, 0, nullptr);
    GrDeviceFlush(s_dev);
    // Removing the planes also forgets the frustum id 7 they were last transformed for.
    EXPECT_EQ(Context()->frustumId, DDI_INVALID_ID);
    GrDeviceEndFrame(s_dev);
}

// An adapter with fewer user clip planes than asked for gets the planes it
// has, with one warning for as long as that count is asked for.
TEST_F(Dx9Device, ClipPlanesPastTheAdaptersAreLeftOut) {
    // The adapter's real count is kept and a count of 1 is written into the context, which makes
    // this adapter act like a poorer one.
    const uint32_t planesOfAdapter = Context()->adapter.userClipPlanes;
    Context()->adapter.userClipPlanes = 1;
    ClearTo(0);
    // Opened before the planes are set, so that it receives the warning.
    LogQueue* log = LogQueueCreate(0);
    const float planes[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    GrDeviceSetClipPlanes(s_dev, 2, planes);
    GrDeviceFlush(s_dev);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_CLIP_PLANE), 1u);
    EXPECT_EQ(Context()->clipPlanesInUse, 1u);
    // The enable state has one bit for each plane, so the value 1 means plane 0 alone.
    DWORD enabled = 0;
    Context()->device->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled);
    EXPECT_EQ(enabled, 1u);
    const float matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(Dx9SetFrustum(Context(), 7, matrix), DDI_OK);
    // The first set sent one plane and the new frustum sends that one again, which makes two
    // calls. The second pass over the planes must not warn again.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::SET_CLIP_PLANE), 2u);
    unsigned warnings = 0;
    int severity;
    // Reads until the queue is empty. The 24 characters compared are the whole prefix given here,
    // so the rest of the message is free to change.
    while (const wchar_t* line = LogQueueGet(log, &severity))
        warnings += severity == LOG_WARNING && !wcsncmp(line, L"Clip planes: 2 asked for", 24);
    EXPECT_EQ(warnings, 1u);
    LogQueueDestroy(log);
    GrDeviceSetClipPlanes(s_dev, 0, nullptr);
    GrDeviceFlush(s_dev);
    // Put back after the flush above has removed the planes, so no queued command still runs with
    // the changed count.
    Context()->adapter.userClipPlanes = planesOfAdapter;
    GrDeviceEndFrame(s_dev);
}

TEST_F(Dx9Device, ResizeThroughTheWindowProcedureResetsTheDevice) {
    HWND window = Context()->devWindow;
    const unsigned resets = GrDeviceGetResetCount(s_dev);
    RECT frame;
    GetWindowRect(window, &frame);
    // SetWindowPos takes the outer size, so the frame's insets are added to get a client area of
    // exactly 200 by 100.
    const RECT& inset = Context()->frameInsets;
    SetWindowPos(window, nullptr, 0, 0, 200 + inset.left + inset.right, 100 + inset.top + inset.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The window procedure updates the metric at once, before any flush; the device itself is
    // reset later, when the next clear reaches it.
    EXPECT_EQ(GrDeviceGetMetric(s_dev, GR_METRIC_WIDTH), 200);
    ClearTo(0x123456);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::RESET), 1u);
    EXPECT_EQ(Context()->backBufferWidth, 200u);
    EXPECT_EQ(Context()->backBufferHeight, 100u);
    EXPECT_EQ(GrDeviceGetResetCount(s_dev), resets + 1);
    GrDeviceEndFrame(s_dev);
    const std::vector<unsigned> input = DrainInput();
    // A reset is also announced through the input queue, as OS_MSG_APP1.
    EXPECT_NE(std::find(input.begin(), input.end(), (unsigned)OS_MSG_APP1), input.end());
    // Back to the size the other tests expect.
    SetWindowPos(window, nullptr, 0, 0, WIDTH + inset.left + inset.right, HEIGHT + inset.top + inset.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Applies the return to the old size inside this test. The second reset happens here, and the
    // present that a reset skips is used up by the frame end below.
    ClearTo(0);
    GrDeviceEndFrame(s_dev);
    EXPECT_EQ(Context()->backBufferWidth, WIDTH);
}

TEST_F(Dx9Device, LostDeviceSkipsUntilResetSucceeds) {
    ClearTo(0);
    // The loss is found at the end of the frame, when the present returns the error.
    Dx9Proxy::Fail(Dx9Proxy::PRESENT, D3DERR_DEVICELOST);
    GrDeviceEndFrame(s_dev);
    EXPECT_EQ(Context()->devLost, 1u);
    // Both depth formats fail to reset: the clear draws nothing.
    Dx9Proxy::Fail(Dx9Proxy::RESET, D3DERR_DEVICELOST, 2);
    // Taken before the clear, to show that a flush on a device still lost makes no clear call.
    const unsigned clears = Dx9Proxy::Calls(Dx9Proxy::CLEAR);
    const unsigned resets = GrDeviceGetResetCount(s_dev);
    ClearTo(0xFF);
    // One attempt for each depth format. They use up the two armed failures, so the reset of the
    // next scene goes through.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::RESET), 2u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CLEAR), clears);
    EXPECT_EQ(Context()->devLost, 1u);
    GrDeviceEndFrame(s_dev);
    // The next scene restores the device and tells the graphics layer and the input queue.
    DrainInput();
    ClearTo(0x0000FF);
    EXPECT_EQ(Context()->devLost, 0u);
    // The failed attempts do not count: the number rises by one, for the reset that worked.
    EXPECT_EQ(GrDeviceGetResetCount(s_dev), resets + 1);
    EXPECT_EQ(Capture(), std::vector<uint32_t>(WIDTH * HEIGHT, 0x0000FF));
    const unsigned presents = Dx9Proxy::Calls(Dx9Proxy::PRESENT);
    GrDeviceEndFrame(s_dev);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::PRESENT), presents);  // the reset notice skips one present
    const std::vector<unsigned> input = DrainInput();
    EXPECT_NE(std::find(input.begin(), input.end(), (unsigned)OS_MSG_APP1), input.end());
}

// A capture or a back-buffer copy on a lost device leaves what the caller
// gave it unwritten: unlike a skipped draw, that is reported as a failure,
// whether the device was lost before or is found lost by the read itself.
TEST_F(Dx9Device, CaptureAndBackBufferCopyFailOnALostDevice) {
    // The copy's destination, made while the device is still in order and closed at the end of the
    // test.
    HGrTexture target = Dx9TestBackBufferTarget(Context());
    const struct {
        const char* what;
        bool copy;               // else a capture
        bool known;              // lost before the command
        // METHODS is not a call of its own: it stands for none in the cases where the loss is
        // known beforehand.
        Dx9Proxy::Method lostOn;  // or found lost by this call
    } CASES[] = {
        {"capture, known lost", false, true, Dx9Proxy::METHODS},
        {"capture, lost on the read", false, false, Dx9Proxy::GET_RENDER_TARGET_DATA},
        {"copy, known lost", true, true, Dx9Proxy::METHODS},
        {"copy, lost on the copy", true, false, Dx9Proxy::STRETCH_RECT},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        // The frame starts on a working device, so a green picture is there to be read. If the
        // capture did reach it, green would show in place of the untouched fill.
        ClearTo(0x00FF00);
        // Sets the context's flag while the real device keeps working, so clearing the flag
        // further down is enough to recover and no reset is needed.
        Context()->devLost = c.known;
        if (c.lostOn != Dx9Proxy::METHODS)
            Dx9Proxy::Fail(c.lostOn, D3DERR_DEVICELOST);
        if (c.copy) {
            EXPECT_EQ(GrDeviceCopyBackBuffer(s_dev, target), 0u);
        } else {
            // Starts at 9, neither success nor failure, so the 0 expected below must have been
            // written by the capture.
            unsigned captured = 9;
            EXPECT_EQ(Capture(&captured), std::vector<uint32_t>(WIDTH * HEIGHT, 0xADBEEF));
            EXPECT_EQ(captured, 0u);
        }
        Context()->devLost = 0;
        // The proxy is reset before the frame ends, so that the next case starts with no failure
        // armed.
        Dx9Proxy::Reset();
        GrDeviceEndFrame(s_dev);
    }
    // Found again, both succeed.
    ClearTo(0x00FF00);
    unsigned captured = 0;
    EXPECT_EQ(Capture(&captured)[0], 0x00FF00u);
    EXPECT_EQ(captured, 1u);
    EXPECT_EQ(GrDeviceCopyBackBuffer(s_dev, target), 1u);
    GrDeviceEndFrame(s_dev);
    HandleClose(HandleToRec(target));
    // Leaves the queue empty of whatever the losses above have posted.
    DrainInput();
}

TEST_F(Dx9Device, RecoveryRequestReachesTheInputQueueAtPresent) {
    ClearTo(0);
    // The request is no more than a mark on the context. The end of the frame turns it into an
    // OS_MSG_APP0 message and clears the mark.
    Dx9RequestRecovery(Context());
    GrDeviceEndFrame(s_dev);
    EXPECT_EQ(Context()->recoveryPending, 0u);
    const std::vector<unsigned> input = DrainInput();
    EXPECT_NE(std::find(input.begin(), input.end(), (unsigned)OS_MSG_APP0), input.end());
}

TEST_F(Dx9Device, CaptureReportsFailedReads) {
    ClearTo(0x808080);
    // Errors other than a lost device must be reported as well, so neither value is the
    // lost-device code.
    for (HRESULT failure : {D3DERR_NOTAVAILABLE, E_FAIL}) {
        Dx9Proxy::Fail(Dx9Proxy::GET_RENDER_TARGET_DATA, failure);
        unsigned ok = 1;
        Capture(&ok);
        EXPECT_EQ(ok, 0u) << std::hex << failure;
    }
    // A surface that cannot be locked gives zeros, and says so.
    Dx9Proxy::Fail(Dx9Proxy::LOCK_RECT, E_FAIL);
    unsigned ok = 1;
    EXPECT_EQ(Capture(&ok), std::vector<uint32_t>(WIDTH * HEIGHT, 0));
    EXPECT_EQ(ok, 0u);
    // The count runs from SetUp, over three captures: the two whose read failed above stopped
    // before they reached a lock.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::LOCK_RECT), 1u);
    // The same frame can be read again after a failure, since a capture does not end the frame.
    EXPECT_EQ(Capture(&ok), std::vector<uint32_t>(WIDTH * HEIGHT, 0x808080));
    EXPECT_EQ(ok, 1u);
    GrDeviceEndFrame(s_dev);
}

// Raw records straight to the entry.
struct Record {
    std::vector<uint8_t> bytes;
    // A record is its own size in bytes, header included, then its type, then the body, each a
    // little-endian 32-bit word. A fog record with four body words has 8 + 16 = 24 bytes. Records
    // can simply be joined to form a queue, as the size leads to the next one.
    explicit Record(unsigned type, std::initializer_list<uint32_t> body = {}) {
        bytes.resize(8 + 4 * body.size());
        LePut32(bytes.data(), (uint32_t)bytes.size());
        LePut32(bytes.data() + 4, type);
        unsigned at = 8;
        for (uint32_t v : body) {
            LePut32(bytes.data() + at, v);
            at += 4;
        }
    }
};

// The entry answers the first failure of a queue, wherever it stands: a later
// success must not hide it. The records after it still run.
TEST_F(Dx9Device, EntryReportsTheFirstFailure) {
    // An empty queue with a null pointer is valid and succeeds.
    EXPECT_EQ(Dx9DdiExecute(Index(), 0, nullptr), DDI_OK);
    const std::vector<uint8_t> unknown = Record(19).bytes, high = Record(35).bytes;
    const std::vector<uint8_t> fog = Record(DDI_CMD_SET_FOG, {0x102030, 0, 0x42C80000, 0}).bytes;  // 0 to 100
    const std::vector<uint8_t> noFog = Record(DDI_CMD_SET_FOG, {0, 0, 0, 0}).bytes;
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> records;
        int result;
    } CASES[] = {
        {"all succeed", {noFog, fog}, DDI_OK},
        {"the first fails", {unknown, fog}, DDI_UNKNOWN_COMMAND},
        {"the last fails", {fog, unknown}, DDI_UNKNOWN_COMMAND},
        {"a type past the table", {high}, DDI_UNKNOWN_COMMAND},
        {"two failures", {noFog, high, fog, unknown}, DDI_UNKNOWN_COMMAND},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        // Switched off before each case, so that a flag found set must come from a fog record of
        // this queue.
        Context()->fogEnabled = 0;
        std::vector<uint8_t> queue;
        for (const std::vector<uint8_t>& r : c.records)
            queue.insert(queue.end(), r.begin(), r.end());
        // In the last case noFog succeeds, the record of type 35 fails, fog still runs, and the
        // final failure leaves the result as it was.
        EXPECT_EQ(Dx9DdiExecute(Index(), (unsigned)queue.size(), queue.data()), c.result);
        // The fog record after a failure ran.
        EXPECT_EQ(Context()->fogEnabled, c.records.size() > 1 ? 1u : 0u);
    }
    Context()->fogEnabled = 0;
}

TEST_F(Dx9Device, EmptyDrawBatchDrawsNothingAndTheWalkGoesOn) {
    // A batch header alone (its records are walked by the batch: see the draw tests), then fog.
    std::vector<uint8_t> queue = Record(DDI_CMD_DRAW_BATCH, {0, 16}).bytes;
    const std::vector<uint8_t> fog = Record(DDI_CMD_SET_FOG, {0x102030, 0, 0, 1}).bytes;
    queue.insert(queue.end(), fog.begin(), fog.end());
    // Success here means that the walk stepped over the 16 bytes of the batch record and found the
    // fog record right behind it.
    EXPECT_EQ(Dx9DdiExecute(Index(), (unsigned)queue.size(), queue.data()), DDI_OK);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::DRAW_PRIMITIVE) + Dx9Proxy::Calls(Dx9Proxy::DRAW_INDEXED_PRIMITIVE), 0u);
}

TEST_F(Dx9Device, ChangesWithoutAWindowAreNotApplied) {
    // Uses a device of its own, because the window destroyed here would be missed by the tests
    // that follow.
    HGrDevice other = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    ASSERT_TRUE(other);
    const int index = IGrDeviceFromHandle(other)->GetId();
    const std::vector<uint8_t> destroy = Record(DDI_CMD_DESTROY_WINDOW).bytes;
    EXPECT_EQ(Dx9DdiExecute(index, (unsigned)destroy.size(), destroy.data()), DDI_OK);
    EXPECT_FALSE(Dx9TestGetContext(index)->devWindow);
    const std::vector<uint8_t> apply = Record(DDI_CMD_APPLY_CHANGES, {0x2B8D}).bytes;
    // With no window to apply them to, the changes are refused with a code of their own and kept:
    // the validation below still finds them pending and answers 0.
    EXPECT_EQ(Dx9DdiExecute(index, (unsigned)apply.size(), apply.data()), DDI_CHANGES_NOT_APPLIED);
    EXPECT_EQ(GrDeviceValidate(other), 0u);  // still pending
    GrDeviceClose(other);
    // Closing the device also frees its context, so the index no longer leads to one.
    EXPECT_FALSE(Dx9TestGetContext(index));
}

TEST_F(Dx9Device, AdapterAndModesAnswer) {
    wchar_t name[64] = {};
    uint32_t flags = 0, memory = 0;
    ASSERT_EQ(GrDeviceGetAdapterInfo(GR_INTERFACE_DX9, 0, 64, name, &flags, &memory), 1u);
    EXPECT_NE(name[0], 0);
    EXPECT_TRUE(flags & DX9_CAP_ALWAYS);
    // Compared with the whole mask, so that if it has several bits each of them must be set; a
    // plain truth test would accept one.
    EXPECT_EQ(flags & DX9_CAP_HARDWARE, DX9_CAP_HARDWARE);
    EXPECT_FALSE(flags & DX9_CAP_REFERENCE);
    EXPECT_GT(memory, 0u);
    // Adapter 1 must not exist, so the test expects a machine on which Direct3D lists a single
    // adapter. The output pointers may be null in this call.
    EXPECT_EQ(GrDeviceGetAdapterInfo(GR_INTERFACE_DX9, 1, 0, nullptr, nullptr, nullptr), 0u);
    unsigned width, height, bits, rate;
    ASSERT_EQ(GrDeviceEnumMode(GR_INTERFACE_DX9, 0, 0, &width, &height, &bits, &rate), 1u);
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);
    EXPECT_EQ(bits, 24u);
    // Mode indices start at 0, so the count itself is the first index past the end and has to be
    // refused.
    const unsigned count = Dx9BindGetD3D()->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    // The record is written by hand and given to the entry, which lets the test see the exact
    // result code.
    uint8_t record[DdiFixedSize(DDI_CMD_DISPLAY_MODE)];
    LePut32(record, sizeof(record));
    CDdiWriter(record, DDI_CMD_DISPLAY_MODE).U32(0).U32(count).Ptr(&width).Ptr(&height).Ptr(&bits).Ptr(&rate);
    EXPECT_EQ(Dx9DdiExecute(0, sizeof(record), record), DDI_BAD_MODE);
}

TEST_F(Dx9Device, VertexFormatsSetByCodeOrDeclaration) {
    Dx9Context* c = Context();
    // This code is one Direct3D takes as it is, so the device must report the same code back.
    Dx9SetVertexFormat(c, 0x252);
    DWORD fvf = 0;
    c->device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x252u);
    // This code goes to the device as a vertex declaration, which is then read back element by
    // element.
    Dx9SetVertexFormat(c, 0x48106);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(c->device->GetVertexDeclaration(&declaration), D3D_OK);
    ASSERT_TRUE(declaration);
    D3DVERTEXELEMENT9 elements[16];
    UINT count = 16;
    declaration->GetDeclaration(elements, &count);
    // The getter added a reference, which is given back once the elements are copied.
    declaration->Release();
    // Six elements and the end marker, which Direct3D counts as well.
    ASSERT_EQ(count, 7u);
    // The first element takes 12 bytes and the next four take 4 each, which puts the last at 28.
    // With its two floats a vertex ends at byte 36.
    const WORD offsets[6] = {0, 12, 16, 20, 24, 28};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(elements[i].Offset, offsets[i]) << i;
    EXPECT_EQ(elements[5].Type, D3DDECLTYPE_FLOAT2);
}

TEST_F(Dx9Device, MaxFpsPacesPresents) {
    GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_MAX_FPS, 60);
    ClearTo(0);
    // 1000 / 60 is 16.67, cut to 16.
    EXPECT_EQ(Context()->presentInterval, 16u);
    GrDeviceEndFrame(s_dev);
    // Zero lifts the limit, and also leaves the shared device unpaced for later tests.
    GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_MAX_FPS, 0);
    ClearTo(0);
    EXPECT_EQ(Context()->presentInterval, 0u);
    GrDeviceEndFrame(s_dev);
}

TEST_F(Dx9Device, GammaRampFollowsTheMetric) {
    if (!(Context()->adapter.caps & DX9_CAP_GAMMA))
        GTEST_SKIP() << "no full-screen gamma";
    // The metric is a fixed-point number with 16 fraction bits, so 2 * 65536 is a gamma of 2.0. It
    // comes twice to produce a ramp equal to the current one, and 0 must act like 1.0.
    for (int gamma : {2 * 65536, 2 * 65536, 0}) {
        // Copied by value, because the proxy overwrites its stored ramp when the next one is set.
        const WORD before = Dx9Proxy::s_ramp.red[255];
        const unsigned set = Dx9Proxy::s_rampsSet;
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_GAMMA, gamma);
        ClearTo(0);
        GrDeviceEndFrame(s_dev);
        EXPECT_EQ(Dx9Proxy::s_rampsSet, set + 1);
        const D3DGAMMARAMP& ramp = Dx9Proxy::s_ramp;
        const double g = gamma ? gamma / 65536.0 : 1.0;
        // Entry i is (i / 255) to the power 1 / gamma, scaled to 65535 and rounded down. For entry
        // 128 a gamma of 2 raises the share of full brightness from about 0.50 to about 0.71.
        EXPECT_EQ(ramp.green[128], (WORD)floor(pow(128 / 255.0, 1 / g) * 65535));
        EXPECT_EQ(ramp.blue[0], 0);
        // A ramp equal to the current one goes with the last entry's lowest bit toggled.
        EXPECT_NE(ramp.red[255], before);
        // Accepts 65535 and 65534, the two values the toggled lowest bit can give.
        EXPECT_EQ(ramp.red[255] | 1, 65535);
    }
}

TEST_F(Dx9Device, DisablingVertexShadersAlsoClearsTheirUse) {
    Dx9Context* c = Context();
    const uint32_t caps = c->adapter.caps;
    ASSERT_TRUE(caps & DX9_CAP_VS);
    GrDeviceDisableCaps(s_dev, DX9_CAP_VS);
    const uint32_t metric = (uint32_t)GrDeviceGetMetric(s_dev, GR_METRIC_CAPS);
    // Both bits have to go: a use bit left behind would say that vertex shaders are in use on a
    // device that no longer offers them.
    EXPECT_EQ(metric & (DX9_CAP_VS | DX9_CAP_VS_USED), 0u);
    EXPECT_TRUE(metric & DX9_CAP_STENCIL);
    // The saved caps go straight back into the context, so the following tests have vertex shaders
    // again.
    c->adapter.caps = caps;
}

TEST_F(Dx9Device, DescriptionGivesTheVendorName) {
    // Starts at 7, so the 1 expected later shows that the entry wrote it.
    uint32_t flag = 7;
    wchar_t name[4];
    uint8_t record[DdiFixedSize(DDI_CMD_GET_DESCRIPTION)];
    LePut32(record, sizeof(record));
    CDdiWriter(record, DDI_CMD_GET_DESCRIPTION).Ptr(&flag).U32(4).Ptr(name);
    EXPECT_EQ(Dx9DdiExecute(Index(), sizeof(record), record), DDI_OK);
    EXPECT_EQ(flag, 1u);
    // Zeroed first because wcsncpy adds no terminator when it fills its count: three characters
    // are copied and the fourth stays zero.
    wchar_t expected[4] = {};
    wcsncpy(expected, Context()->adapter.vendorName, 3);
    EXPECT_STREQ(name, expected);  // truncated to the capacity
}

TEST_F(Dx9Device, MinimisedSizesChangeNoMetric) {
    HWND window = Context()->devWindow;
    SendMessageW(window, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    // The size carried by the message is not the window's real one, so a handler that stored it
    // would show up as 999 in the metrics.
    SendMessageW(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(999, 999));
    EXPECT_EQ(GrDeviceGetMetric(s_dev, GR_METRIC_WIDTH), (int)WIDTH);
    EXPECT_EQ(GrDeviceGetMetric(s_dev, GR_METRIC_HEIGHT), (int)HEIGHT);
    EXPECT_EQ(GrDeviceValidate(s_dev), 1u);
    // No reset at all since SetUp, so neither message left a change pending.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::RESET), 0u);
}

// A second device, its context ready and its Direct3D device not yet made.
HGrDevice CreateSecond(Dx9Context** context) {
    // The caller owns the device and closes it. The checks are EXPECT and not ASSERT, because
    // googletest's ASSERT macros need a function that returns void. The metrics are set before the
    // first validation, so the device is made at 32 by 32, and a caller can still alter the
    // context or arm failures first.
    HGrDevice dev = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    EXPECT_TRUE(dev);
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 32);
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 32);
    *context = Dx9TestGetContext(IGrDeviceFromHandle(dev)->GetId());
    EXPECT_TRUE(*context && !(*context)->device);
    return dev;
}

TEST_F(Dx9Device, CreationFallsBackToSoftwareVertexProcessing) {
    Dx9Context* c;
    HGrDevice other = CreateSecond(&c);
    ASSERT_FALSE(c->adapter.compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING);
    Dx9Proxy::Fail(Dx9Proxy::CREATE_DEVICE, D3DERR_NOTAVAILABLE, 2);  // pure, then plain hardware
    EXPECT_EQ(GrDeviceValidate(other), 1u);
    // Two refused attempts and the third that succeeds. The depth format is not lowered, as the
    // checks below show: the way of processing vertices is varied first.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_DEVICE), 3u);
    EXPECT_EQ(c->softwareVertexProcessing, 1u);
    EXPECT_EQ(c->depthFormat, D3DFMT_D24S8);
    GrDeviceClose(other);
}

TEST_F(Dx9Device, SixteenBitDepthWhenTwentyFourCannotBeMade) {
    Dx9Context* c;
    HGrDevice other = CreateSecond(&c);
    Dx9Proxy::Fail(Dx9Proxy::CREATE_DEVICE, D3DERR_NOTAVAILABLE, 3);  // every way with 24-bit depth
    EXPECT_EQ(GrDeviceValidate(other), 1u);
    // Three failures with 24-bit depth, then success at the first attempt with 16 bits. That
    // format has no stencil bits, so stencilPresent must be 0.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_DEVICE), 4u);
    EXPECT_EQ(c->depthFormat, D3DFMT_D16);
    EXPECT_EQ(c->stencilPresent, 0u);
    GrDeviceClose(other);
}

TEST_F(Dx9Device, NoDeviceAtAllLeavesItLostAndTheChangesPending) {
    Dx9Context* c;
    HGrDevice other = CreateSecond(&c);
    Dx9Proxy::Fail(Dx9Proxy::CREATE_DEVICE, D3DERR_NOTAVAILABLE, 6);  // three ways, two depth formats
    EXPECT_EQ(GrDeviceValidate(other), 0u);
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_DEVICE), 6u);
    EXPECT_EQ(c->devLost, 1u);
    EXPECT_FALSE(c->device);
    // The armed failures are used up and the changes were kept pending, so a plain second
    // validation is enough to create the device.
    EXPECT_EQ(GrDeviceValidate(other), 1u);  // tried again, and made this time
    EXPECT_TRUE(c->device);
    GrDeviceClose(other);
}

TEST_F(Dx9Device, WindowedSixteenBitDepthOnlyWhereTheDriverNeedsIt) {
    Dx9Context* c;
    HGrDevice other = CreateSecond(&c);
    // Set between the making of the context and the first validation, which is when the depth
    // format is chosen.
    c->adapter.compatFlags |= COMPAT_WINDOWED_DEPTH_16;
    EXPECT_EQ(GrDeviceValidate(other), 1u);
    EXPECT_EQ(c->depthFormat, D3DFMT_D16);
    EXPECT_EQ(c->stencilPresent, 0u);
    EXPECT_FALSE((uint32_t)GrDeviceGetMetric(other, GR_METRIC_CAPS) & DX9_CAP_STENCIL);
    GrDeviceClose(other);
}

TEST_F(Dx9Device, HiddenModeHidesTheWindowAndIgnoresAltEnter) {
    Dx9Context* c;
    HGrDevice other = CreateSecond(&c);
    // Read after the second device was made: its window is already counted as visible, although
    // its Direct3D device does not exist yet.
    const unsigned visible = g_dx9VisibleWindows;
    GrDeviceSetMode(other, GR_MODE_HIDDEN);
    ASSERT_EQ(GrDeviceValidate(other), 1u);
    EXPECT_EQ(g_dx9VisibleWindows, visible - 1);
    EXPECT_EQ(c->devMode, GR_MODE_HIDDEN);
    EXPECT_FALSE(IsWindowVisible(c->devWindow));
    // This is the message Windows sends for Alt+Enter. The result 0 says that the window procedure
    // handled it, and the mode must still be hidden afterwards, with nothing pending.
    EXPECT_EQ(SendMessageW(c->devWindow, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN), 0);
    EXPECT_EQ(GrDeviceGetMode(other), GR_MODE_HIDDEN);
    EXPECT_EQ(GrDeviceValidate(other), 1u);
    GrDeviceClose(other);
}

TEST_F(Dx9Device, DisplayChangeDuringAChangeIsDeferred) {
    Dx9Context* c = Context();
    // Stands in for a change in progress, during which a display change must be noted and not
    // acted on.
    g_dx9Updating = true;
    SendMessageW(c->devWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
    g_dx9Updating = false;
    EXPECT_EQ(c->deferredChanges, 0x2005u);
    ClearTo(0);  // nothing pending: the deferred bits ride with the next application
    EXPECT_EQ(c->deferredChanges, 0x2005u);
    GrDeviceEndFrame(s_dev);
    // Set to have something pending, whatever its value; the bits kept back are applied together
    // with it.
    GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_MAX_FPS, 0);
    ClearTo(0);
    EXPECT_EQ(c->deferredChanges, 0u);
    // Counted from SetUp, so the clear made while nothing was pending caused no reset.
    EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::RESET), 1u);
    GrDeviceEndFrame(s_dev);
}

TEST_F(Dx9Device, AWindowFarOffTheMonitorIsBroughtBack) {
    Dx9Context* c;
    HGrDevice other = CreateSecond(&c);
    GrDeviceSetModeMetric(other, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, -5000);
    GrDeviceSetModeMetric(other, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, 5000);
    ASSERT_EQ(GrDeviceValidate(other), 1u);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Horizontally, this many pixels of the 32-pixel client area stay on the monitor. With a work
    // area starting at 0 and an inset of 30, x becomes -2 and the client area spans -2 to 30.
    const int top = c->frameInsets.top;
    // The frame's top inset of the window stays inside the work area.
    EXPECT_EQ(GrDeviceGetMetric(other, GR_METRIC_WINDOW_X), work.left + top - 32);
    // The client area starts right at the lower edge of the work area, so the title bar above it
    // is still visible and can be dragged.
    EXPECT_EQ(GrDeviceGetMetric(other, GR_METRIC_WINDOW_Y), work.bottom);
    GrDeviceClose(other);
}

TEST_F(Dx9Device, FitOneCoversTheWorkArea) {
    HGrDevice other = GrDeviceCreate(GR_INTERFACE_DX9, 0, s_dev);
    ASSERT_TRUE(other);
    GrDeviceSetModeMetric(other, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FIT, 1);
    ASSERT_EQ(GrDeviceValidate(other), 1u);
    HWND window = (HWND)GrDeviceGetWindow(other);
    RECT work, bounds;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The outer bounds are compared, not the client area: the window as a whole must fill the work
    // area.
    GetWindowRect(window, &bounds);
    EXPECT_EQ(bounds.left, work.left);
    EXPECT_EQ(bounds.top, work.top);
    EXPECT_EQ(bounds.right, work.right);
    EXPECT_EQ(bounds.bottom, work.bottom);
    EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION);
    GrDeviceClose(other);
}

}  // namespace

// State blocks through the device's cache: each change is one call, made only
// when the device's value really changes.
class Dx9State : public Dx9Device {
protected:
    // The base goes first, as it makes sure that a device exists. The proxy is reset last, so the
    // calls that restore the defaults are not counted in a test.
    void SetUp() override {
        Dx9Device::SetUp();
        Dx9ResetStateDefaults(Context());
        Dx9Proxy::Reset();
    }
    // Defaults go back while the context is still valid, so a state left by one test does not
    // reach the next.
    void TearDown() override {
        Dx9ResetStateDefaults(Context());
        Dx9Device::TearDown();
    }
    // The sum over the three setters, as tests check how many changes reach the device and not
    // which setter carried them.
    static unsigned Calls() {
        return Dx9Proxy::Calls(Dx9Proxy::SET_RENDER_STATE) + Dx9Proxy::Calls(Dx9Proxy::SET_SAMPLER_STATE) +
               Dx9Proxy::Calls(Dx9Proxy::SET_TEXTURE_STAGE_STATE);
    }
    // Asks the device and not the cache, so a cache that disagrees with the device would be
    // noticed. The start value is one that no state checked here expects.
    static DWORD Render(D3DRENDERSTATETYPE state) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(Context()->device->GetRenderState(state, &value), D3D_OK);
        return value;
    }
    static DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE state) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(Context()->device->GetTextureStageState(stage, state, &value), D3D_OK);
        return value;
    }
    static DWORD Sampler(DWORD sampler, D3DSAMPLERSTATETYPE state) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(Context()->device->GetSamplerState(sampler, state, &value), D3D_OK);
        return value;
    }
    // Four states are set, of which three differ from their defaults and end up in the words.
    static TArray<uint32_t> Blending() {
        CDxStateBlock block(CDxStateBlock::RENDER);
        block.Set(D3DRS_ALPHABLENDENABLE, 1);
        block.Set(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        block.Set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        block.Set(D3DRS_CULLMODE, D3DCULL_CCW);  // the default: dropped
        TArray<uint32_t> words;
        block.Append(&words);
        return words;
    }
};

TEST_F(Dx9State, BlocksHoldOnlyStatesOffTheirDefaultsInStateOrder) {
    const TArray<uint32_t> words = Blending();
    // Two mask words, one bit for each state number, then the values. States 19, 20 and 27 fill
    // the first mask and the second is empty. The values follow in rising state number, so the
    // enable flag, set first, comes last.
    const uint32_t expected[] = {(1u << 19) | (1u << 20) | (1u << 27), 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1};
    ASSERT_EQ(words.Count(), 5u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(words[i], expected[i]) << i;

    CDxStateBlock high(CDxStateBlock::RENDER);
    high.Set(D3DRS_STENCILFUNC, D3DCMP_LESS);
    high.Set(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    TArray<uint32_t> both;
    high.Append(&both);
    // State 8 goes into the first mask and state 56 into bit 24 of the second. The fill mode's
    // value comes first, though it was set second.
    const uint32_t expectedHigh[] = {1u << 8, 1u << (56 - 32), D3DFILL_WIREFRAME, D3DCMP_LESS};
    ASSERT_EQ(both.Count(), 4u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(both[i], expectedHigh[i]) << i;
}

TEST_F(Dx9State, DefaultsOfStageZeroAndTheOthers) {
    EXPECT_EQ(Dx9StageStateDefault(0, D3DTSS_COLOROP), (uint32_t)D3DTOP_MODULATE);
    EXPECT_EQ(Dx9StageStateDefault(2, D3DTSS_COLOROP), (uint32_t)D3DTOP_DISABLE);
    EXPECT_EQ(Dx9StageStateDefault(0, D3DTSS_ALPHAOP), (uint32_t)D3DTOP_SELECTARG1);
    // The default coordinate index is the stage's own number, so unlike the other defaults it
    // cannot be one constant for the later stages.
    EXPECT_EQ(Dx9StageStateDefault(5, D3DTSS_TEXCOORDINDEX), 5u);
    EXPECT_EQ(Dx9SamplerStateDefault(D3DSAMP_MAXANISOTROPY), 1u);
    EXPECT_EQ(Dx9RenderStateDefault(D3DRS_CULLMODE), (uint32_t)D3DCULL_CCW);
    // The reset put them on the device, for all 8 stages.
    EXPECT_EQ(Stage(3, D3DTSS_TEXCOORDINDEX), 3u);
    EXPECT_EQ(Stage(7, D3DTSS_COLOROP), (DWORD)D3DTOP_DISABLE);
    EXPECT_EQ(Sampler(7, D3DSAMP_MIPFILTER), (DWORD)D3DTEXF_NONE);
}

TEST_F(Dx9State, TheSameBlockTwiceCallsTheDeviceOnce) {
    const TArray<uint32_t> words = Blending();
    Dx9ApplyRenderBlock(Context(), words.Ptr(), words.Count());
    EXPECT_EQ(Calls(), 3u);
    Dx9ApplyRenderBlock(Context(), words.Ptr(), words.Count());
    EXPECT_EQ(Calls(), 3u);
    EXPECT_EQ(Render(D3DRS_SRCBLEND), (DWORD)D3DBLEND_SRCALPHA);
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 1u);
}

TEST_F(Dx9State, AnEmptyBlockAfterBlendingRestoresTheDefaults) {
    const TArray<uint32_t> words = Blending();
    Dx9ApplyRenderBlock(Context(), words.Ptr(), words.Count());
    // Two empty masks and no values: the smallest valid render block.
    const uint32_t empty[2] = {};
    Dx9ApplyRenderBlock(Context(), empty, 2);
    // Three calls to set the states and three to put them back. A state missing from a block means
    // its default, not the value it had before.
    EXPECT_EQ(Calls(), 6u);
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(Render(D3DRS_SRCBLEND), (DWORD)D3DBLEND_ONE);
    EXPECT_EQ(Render(D3DRS_DESTBLEND), (DWORD)D3DBLEND_ZERO);
    Dx9ApplyRenderBlock(Context(), empty, 2);
    EXPECT_EQ(Calls(), 6u);
}

TEST_F(Dx9State, OnlyTheChangedValueOfABlockIsSent) {
    TArray<uint32_t> first = Blending(), second;
    CDxStateBlock block(CDxStateBlock::RENDER);
    block.Set(D3DRS_ALPHABLENDENABLE, 1);
    block.Set(D3DRS_SRCBLEND, D3DBLEND_ONE);  // the default: sent back as one
    block.Set(D3DRS_DESTBLEND, D3DBLEND_ONE);
    block.Append(&second);
    Dx9ApplyRenderBlock(Context(), first.Ptr(), first.Count());
    // Reset here so that the calls below belong to the second block alone.
    Dx9Proxy::Reset();
    Dx9ApplyRenderBlock(Context(), second.Ptr(), second.Count());
    // The blend enable is 1 in both blocks and is not sent. The source factor returns to its
    // default because the block omits it, and the destination factor changes to one: two calls.
    EXPECT_EQ(Calls(), 2u);
    EXPECT_EQ(Render(D3DRS_SRCBLEND), (DWORD)D3DBLEND_ONE);
    EXPECT_EQ(Render(D3DRS_DESTBLEND), (DWORD)D3DBLEND_ONE);
}

TEST_F(Dx9State, AStageBlockWithoutItsCoordinateIndexLeavesTheStageNumber) {
    CDxStateBlock block(CDxStateBlock::STAGE, 3);
    block.Set(D3DTSS_COLOROP, D3DTOP_MODULATE);
    block.Set(D3DTSS_TEXCOORDINDEX, 3);  // its default
    TArray<uint32_t> words;
    block.Append(&words);
    // One mask word and one value. A stage block has a single mask word where a render block has
    // two, and the index equal to its default is left out.
    ASSERT_EQ(words.Count(), 2u);
    ASSERT_TRUE(Dx9ApplyStageBlock(Context(), 3, words.Ptr(), words.Count()));
    EXPECT_EQ(Calls(), 1u);
    EXPECT_EQ(Stage(3, D3DTSS_COLOROP), (DWORD)D3DTOP_MODULATE);
    EXPECT_EQ(Stage(3, D3DTSS_TEXCOORDINDEX), 3u);
    // For a stage, a single zero word is the empty block.
    const uint32_t empty = 0;
    ASSERT_TRUE(Dx9ApplyStageBlock(Context(), 3, &empty, 1));
    EXPECT_EQ(Stage(3, D3DTSS_COLOROP), (DWORD)D3DTOP_DISABLE);
    EXPECT_EQ(Calls(), 2u);
}

TEST_F(Dx9State, SamplersAndStagesBeyondTheCachedOnesAreRefused) {
    const uint32_t block[2] = {1u << D3DSAMP_MAGFILTER, D3DTEXF_LINEAR};
    EXPECT_TRUE(Dx9ApplySamplerBlock(Context(), SHADER_MAX_STAGES - 1, block, 2));
    EXPECT_EQ(Calls(), 1u);
    EXPECT_FALSE(Dx9ApplySamplerBlock(Context(), SHADER_MAX_STAGES, block, 2));
    EXPECT_FALSE(Dx9ApplyStageBlock(Context(), SHADER_MAX_STAGES, block, 2));
    // The largest possible index, which a check done after adding to it could let through by
    // wrapping round.
    EXPECT_FALSE(Dx9ApplyStageBlock(Context(), 0xFFFFFFFF, block, 2));
    EXPECT_EQ(Calls(), 1u);
    // Read from the device: the refused sampler still has Direct3D's own default.
    EXPECT_EQ(Sampler(SHADER_MAX_STAGES, D3DSAMP_MAGFILTER), (DWORD)D3DTEXF_POINT);
}

TEST_F(Dx9State, OneRenderStateOutsideBlocksIsComparedWithTheCache) {
    Dx9SetRenderStateCached(Context(), D3DRS_CULLMODE, D3DCULL_CCW);
    EXPECT_EQ(Calls(), 0u);
    Dx9SetRenderStateCached(Context(), D3DRS_CULLMODE, D3DCULL_NONE);
    Dx9SetRenderStateCached(Context(), D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(Calls(), 1u);
    EXPECT_EQ(Render(D3DRS_CULLMODE), (DWORD)D3DCULL_NONE);
    // A block without the cull mode puts the default back.
    const uint32_t empty[2] = {};
    // Blocks and single states share one cache, so the block notices that the cull mode is off its
    // default and sends one call.
    Dx9ApplyRenderBlock(Context(), empty, 2);
    EXPECT_EQ(Calls(), 2u);
    EXPECT_EQ(Render(D3DRS_CULLMODE), (DWORD)D3DCULL_CCW);
}

TEST_F(Dx9State, OverlayStateBlendsTheTextureWithTheDiffuseColour) {
    Dx9RestoreOverlayState(Context());
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(Render(D3DRS_DESTBLEND), (DWORD)D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(Stage(0, D3DTSS_COLORARG2), (DWORD)D3DTA_DIFFUSE);
    EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), (DWORD)D3DTOP_MODULATE);
    const unsigned calls = Calls();
    EXPECT_EQ(calls, 5u);  // filters, stage 0 operation and texture arguments are defaults already
    // The overlay states go through the cache too, so asking for them again costs no device call.
    Dx9RestoreOverlayState(Context());
    EXPECT_EQ(Calls(), calls);
}

// Stage shaders from real materials, built for the device's stage count.
class Dx9StageShader : public Dx9State {
protected:
    void SetUp() override {
        Dx9State::SetUp();
        // One small texture for each layer of the largest material here, which has 17.
        for (HGrTexture& t : m_tex)
            t = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, 0);
        // Saved because Shader overwrites the context's count with the one a test asks for.
        m_stages = Context()->adapter.textureStages;
    }
    // The real stage count is restored and the material closed before its textures, all while the
    // base still keeps the device.
    void TearDown() override {
        Context()->adapter.textureStages = m_stages;
        if (m_material)
            GrMaterialClose(m_material);
        for (HGrTexture t : m_tex)
            HandleClose(HandleToRec(t));
        Dx9State::TearDown();
    }
    // The shader of a material of the given layer operations on a device of `stages` texture stages.
    CDxStageShader Shader(std::vector<int> ops, unsigned stages, std::vector<uint32_t> flags = {}) {
        // Pads the flags with zeros, so that each operation has one even if the test gave fewer or
        // none.
        flags.resize(ops.size());
        // One material is held at a time. A shader returned earlier can still be used after its
        // material is closed here, as the test with wide and narrow devices does.
        if (m_material)
            GrMaterialClose(m_material);
        m_material = GrMaterialCreate((unsigned)ops.size(), m_tex, ops.data(), flags.data(), nullptr, nullptr, 0, 0);
        EXPECT_TRUE(m_material);
        GrMaterialRenderInfo info;
        GrMaterialGetRenderInfo(m_material, &info);
        // Set just before the build, which divides the layers into passes by this count. It stays
        // in force until the next call or TearDown.
        Context()->adapter.textureStages = stages;
        CDxStageShader shader;
        shader.Build(Context(), info.shaderId);
        return shader;
    }

    HGrTexture m_tex[17] = {};
    HGrMaterial m_material = nullptr;
    unsigned m_stages = 0;
};

TEST_F(Dx9StageShader, FewerDeviceStagesMakeMorePasses) {
    const std::vector<int> ops = {GR_TEXOP_LOAD, GR_TEXOP_MODULATE, GR_TEXOP_MODULATE, GR_TEXOP_MODULATE};
    const CDxStageShader wide = Shader(ops, 4);
    ASSERT_TRUE(wide.IsValid());
    EXPECT_EQ(wide.PassCount(), 1u);
    EXPECT_EQ(wide.StageCount(0), 4u);
    const CDxStageShader narrow = Shader(ops, 2);
    ASSERT_TRUE(narrow.IsValid());
    // Four layers fit in one pass on four stages; with two stages they have to be divided, and no
    // pass may use more stages than the device has.
    EXPECT_GT(narrow.PassCount(), wide.PassCount());
    for (unsigned pass = 0; pass < narrow.PassCount(); ++pass)
        EXPECT_LE(narrow.StageCount(pass), 2u);
}

TEST_F(Dx9StageShader, APassAppliesItsBlocksOnceAndEndsTheCascade) {
    const CDxStageShader shader = Shader({GR_TEXOP_LOAD, GR_TEXOP_MODULATE}, 4);
    ASSERT_TRUE(shader.IsValid());
    ASSERT_EQ(shader.PassCount(), 1u);
    Dx9PassWords words;
    shader.Apply(Context(), 0, &words);
    EXPECT_EQ(words.stageCount, 2u);
    EXPECT_EQ(words.layers[0], 0);
    EXPECT_EQ(words.layers[1], 1);
    // Entries past the last stage in use hold -1, which is distinct from layer 0.
    EXPECT_EQ(words.layers[2], -1);
    EXPECT_EQ(words.coordCodes[2], -1);
    EXPECT_EQ(Stage(1, D3DTSS_COLOROP), (DWORD)D3DTOP_MODULATE);
    // Direct3D runs the stages until the first whose colour operation is disabled, so the stage
    // after the last one used has to be switched off.
    EXPECT_EQ(Stage(2, D3DTSS_COLOROP), (DWORD)D3DTOP_DISABLE);
    EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), (DWORD)D3DTEXF_LINEAR);
    EXPECT_EQ(words.samplerCount, 2u);
    EXPECT_EQ(words.pixelConstantCount, 0u);
    Dx9PassVertex vertex;
    shader.GetPassTextures(0, &vertex);
    EXPECT_FALSE(vertex.shader);
    EXPECT_EQ(vertex.texCount, 2u);
    EXPECT_EQ(vertex.coordCodes, words.coordCodes);
    EXPECT_EQ(vertex.keyFlags, words.usesDiffuse);
    // The second Apply must leave this count unchanged: the blocks of a pass are compared with the
    // cache like any others.
    const unsigned calls = Calls();
    EXPECT_GT(calls, 0u);
    shader.Apply(Context(), 0, &words);
    EXPECT_EQ(Calls(), calls);
}

TEST_F(Dx9StageShader, AnOperationWithoutAStageFormMovesToTheFrameBuffer) {
    const CDxStageShader shader = Shader({GR_TEXOP_LOAD, GR_TEXOP_BLEND_INV_ALPHA}, 4);
    ASSERT_TRUE(shader.IsValid());
    EXPECT_EQ(shader.PassCount(), 2u);
    Dx9PassWords words;
    // The second layer gets a pass of its own, and its operation becomes blending of that pass
    // with the picture already in the frame buffer.
    shader.Apply(Context(), 1, &words);
    EXPECT_EQ(words.stageCount, 1u);
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(Render(D3DRS_SRCBLEND), (DWORD)D3DBLEND_INVSRCALPHA);
}

TEST_F(Dx9StageShader, WireframeLayersCarryTheirFillMode) {
    const CDxStageShader shader = Shader({GR_TEXOP_LOAD, GR_TEXOP_ADD}, 4, {0, GR_TEXFLAG_WIREFRAME});
    ASSERT_TRUE(shader.IsValid());
    // Gathered over the passes, so the test does not fix which of them draws the wireframe layer.
    bool wireframe = false;
    for (unsigned pass = 0; pass < shader.PassCount(); ++pass) {
        Dx9PassWords words;
        shader.Apply(Context(), pass, &words);
        wireframe |= Render(D3DRS_FILLMODE) == D3DFILL_WIREFRAME;
        // Passes after the first are drawn over it and must carry the flag that says so.
        if (pass) {
            EXPECT_TRUE(words.flags & DX9_PASS_LATER_OVERLAY);
        }
    }
    EXPECT_TRUE(wireframe);
}

TEST_F(Dx9StageShader, ValidationBuildsTheShaderOnceAndAnswersWhileLost) {
    // Built with the device's real stage count, to give the pass count that the device's own
    // shader has to match. The call also leaves the material in m_material.
    const CDxStageShader built = Shader({GR_TEXOP_LOAD, GR_TEXOP_MODULATE}, m_stages);
    GrMaterialRenderInfo info;
    GrMaterialGetRenderInfo(m_material, &info);
    EXPECT_TRUE(GrDeviceValidateMaterial(s_dev, m_material));
    CDxShader* shader = IDxShaderGet(Context(), info.shaderId);
    EXPECT_TRUE(shader->IsValid());
    EXPECT_EQ(shader->PassCount(), built.PassCount());
    EXPECT_TRUE(GrDeviceValidateMaterial(s_dev, m_material));
    // The same object as before, so the second validation did not build another.
    EXPECT_EQ(IDxShaderGet(Context(), info.shaderId), shader);

    // A header and one word of body, the shader's id, for calling the validation without going
    // through the entry.
    uint8_t record[DDI_HEADER_BYTES + 4];
    LePut32(record, sizeof record);
    LePut32(record + 4, DDI_CMD_VALIDATE_PROGRAM);
    LePut32(record + 8, (uint32_t)info.shaderId);
    EXPECT_EQ(IDxShaderValidate(Context(), record), DDI_OK);
    Context()->devLost = 1;
    EXPECT_EQ(IDxShaderValidate(Context(), record), DDI_DEVICE_LOST);
    // The entry reports a lost device as success, so the material still counts as valid.
    EXPECT_TRUE(GrDeviceValidateMaterial(s_dev, m_material));
    Context()->devLost = 0;

    // Releasing the material releases its shader on the device.
    GrMaterialClose(m_material);
    // Cleared so that TearDown does not close the material a second time.
    m_material = nullptr;
    // The release is a queued command, so the device's slot for the shader is emptied when the
    // queue runs.
    GrDeviceFlush(s_dev);
    ASSERT_TRUE(Context()->shaders);
    EXPECT_EQ((*Context()->shaders)[info.shaderId], nullptr);
}

// Content may bring more layers than 8 passes hold on a device of few stages:
// 17 layers on 2 stages need 9. The first 8 passes are drawn and the rest is
// reported, once per shader built.
TEST_F(Dx9StageShader, PassesPastTheLastAShaderHoldsAreLeftOutWithAWarning) {
    LogQueue* log = LogQueueCreate(0);
    // Counting also empties the queue, so each call covers the warnings since the last one.
    auto warnings = [log] {
        unsigned count = 0;
        int severity;
        while (const wchar_t* line = LogQueueGet(log, &severity))
            count += severity == LOG_WARNING && wcsstr(line, L"needs more than 8 passes on 2 texture stages");
        return count;
    };
    // On either side of the limit: 16 layers on 2 stages fill 8 passes exactly and must not warn,
    // while 17 would need a ninth.
    for (unsigned layers : {16u, 17u}) {
        SCOPED_TRACE(layers);
        std::vector<int> ops(layers, GR_TEXOP_MODULATE);
        ops[0] = GR_TEXOP_LOAD;
        const CDxStageShader shader = Shader(ops, 2);
        ASSERT_TRUE(shader.IsValid());
        EXPECT_EQ(shader.PassCount(), SHADER_MAX_PASSES);
        for (unsigned pass = 0; pass < shader.PassCount(); ++pass)
            EXPECT_EQ(shader.StageCount(pass), 2u);
        EXPECT_EQ(warnings(), layers > 16 ? 1u : 0u);
    }
    LogQueueDestroy(log);
}

// A one-stage pass that cannot be done in stages cannot be split further: the
// shader is left without passes instead of being asked for with no room.
TEST_F(Dx9StageShader, AOneStagePassThatCannotBuildLeavesTheShaderInvalid) {
    const int bufferOp = GR_TEXOP_LOAD, args = GR_STAGEARG_COLOR1_TEXTURE, colorOp = GR_TEXOP_BUMP_ENV,
              alphaOp = GR_TEXOP_KEEP;
    const unsigned stageCount = 1;
    m_material = GrMaterialCreateStaged(1, &bufferOp, &stageCount, 1, &args, m_tex, &colorOp, &alphaOp, nullptr,
                                        nullptr, nullptr, 0, 0);
    ASSERT_TRUE(m_material);
    GrMaterialRenderInfo info;
    GrMaterialGetRenderInfo(m_material, &info);
    // The flag is changed for the first build alone and restored before the checks, so a failing
    // check cannot leave it set.
    const uint32_t compat = Context()->adapter.compatFlags;
    Context()->adapter.compatFlags |= 0x400;  // no bump mapping in stages
    CDxStageShader shader;
    shader.Build(Context(), info.shaderId);
    Context()->adapter.compatFlags = compat;
    EXPECT_FALSE(shader.IsValid());
    EXPECT_EQ(shader.Program().Count(), 0u);
    // The same material builds once the flag is gone, which shows that the flag, and not the
    // material, made the first build fail.
    CDxStageShader bumped;
    bumped.Build(Context(), info.shaderId);
    EXPECT_TRUE(bumped.IsValid());
}
