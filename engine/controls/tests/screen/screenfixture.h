// What the control screen tests share: a game window on the Direct3D 9
// device of the test display, the interactive event context that runs the
// frame system on it with captures of every render, and the pixel checks.
// A test names the functions that build its dialog (inside the context, once
// the frame system runs) and let go of it (before the frame system stops).
#pragma once

#include <gtest/gtest.h>

#include <direct.h>

#include <string>

#include "engine/event/evttest.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/tests/gamewindow.h"
#include "engine/frame/tests/imagejudge.h"
#include "engine/frame/tests/screenshot.h"

// A rectangle of one colour (0xRRGGBB) on a layer, while the frame builds it.
inline void ScreenFill(FrameId frameId, const FrameRect& rect, uint32_t rgb, unsigned layer) {
    HGrTexture face = GrTextureCreateSolid(0xFF000000 | rgb);
    FrameAddTexture(frameId, rect, face, {0, 0}, {1, 1}, layer);
    HandleClose(HandleToRec(face));
}

// A frame's face on layer 1, when FRAME_MSG_BUILD_CONTENT asks for that layer.
inline void ScreenFace(FrameId frameId, const void* build, uint32_t rgb) {
    const FrameMsgBuildContent* msg = (const FrameMsgBuildContent*)build;
    if (msg->invalidLayers & 2)
        ScreenFill(frameId, msg->frame, rgb, 1);
}

// A control of the dialog at an offset with a size.
inline FrameId ScreenControl(FrameId dialog, FrameProc proc, unsigned style, FrameVec2 at, FrameVec2 size,
                             uintptr_t param) {
    const FrameId id = FrameCreate(dialog, style, 0, proc, param);
    FrameSetRect(id, at, size);
    return id;
}

inline HGrDevice g_screenDevice;
inline unsigned g_screenRenders;
inline void (*g_screenBuild)();
inline void (*g_screenClose)();

inline void ScreenCountRender(const EventHdr*, const void*) {
    ++g_screenRenders;
}

inline void ScreenClose(const EventHdr*, const void*) {
    if (g_screenClose)
        g_screenClose();
    FrameShutdown();
}

// A benchmark's frames are not read back.
inline bool g_screenCapture = true;

inline void ScreenStart(const EventHdr*, const void*) {
    g_screenRenders = 0;
    if (g_screenCapture)
        FrSysStartCapture(g_screenDevice);
    FrameInit(g_screenDevice);
    EventRegisterHandler(EVENT_RENDER, ScreenCountRender, 0);
    EventRegisterHandler(EVENT_CLOSE, ScreenClose, 0);
    g_screenBuild();
}

class ScreenFixture : public testing::Test {
protected:
    static const unsigned WIDTH = 640;
    static const unsigned HEIGHT = 480;
    static const unsigned STEP_MS = 50;
    static const int TOLERANCE = 4;  // per channel: solid colours go through 5:6:5 blocks

    ScreenFixture(void (*build)(), void (*close)()) {
        g_screenBuild = build;
        g_screenClose = close;
    }

    void SetUp() override {
        TestGameWindowDropQuit();
        g_screenDevice = ScreenTestCreateDevice(WIDTH, HEIGHT);
        ASSERT_TRUE(g_screenDevice);
        _wmkdir(L"Capture");
        EventTestSetManualScheduler(true);
        EventTestReset();
        ASSERT_NE(m_window.Open(), nullptr);
        EventContextParams params = {};
        params.flags = EVENT_CONTEXT_INTERACTIVE;
        params.startHandler = ScreenStart;
        m_live = EventContextInit(params);
        ASSERT_NE(m_live, nullptr);
        m_window.Attach(m_live);
    }
    void TearDown() override {
        if (m_live) {
            m_live->queue.Push(EVENT_CLOSE, 0, nullptr);
            for (unsigned steps = 0; steps < 8 && Step(); ++steps) {
            }
        }
        m_window.Close();
        EventTestReset();
        EventTestSetManualScheduler(false);
        if (g_screenDevice)
            GrDeviceClose(g_screenDevice);
        g_screenDevice = nullptr;
        for (unsigned i = 0; i < g_screenRenders; ++i)
            _wremove(ScreenTestCaptureName(i).c_str());
        _wrmdir(L"Capture");
    }

    bool Step() { return TestGameWindowStep(m_live, STEP_MS); }
    void Steps(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            ASSERT_TRUE(Step());
    }

    // The last render's capture.
    ScreenShot Capture() { return ScreenTestReadCapture(g_screenRenders - 1, WIDTH, HEIGHT); }

    FrameRect RectOf(FrameId id) {
        TestInContext in(m_live);
        return FrameFromId(id)->m_rect.m_frame;
    }
    FrameVec2 Centre(FrameId id) {
        const FrameRect r = RectOf(id);
        return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
    FrameId Focus() {
        TestInContext in(m_live);
        return FrameGetFocus();
    }
    bool Enabled(FrameId id) {
        TestInContext in(m_live);
        return FrameIsEnabled(id);
    }
    // Keys as the keyboard sends them; a character that needs Shift comes as
    // the character message the translation would make, while Shift is held
    // (characters reach the focus only while a key is down).
    void Type(const wchar_t text[]) {
        for (const wchar_t* c = text; *c; ++c) {
            const SHORT scan = VkKeyScanW(*c);
            if (scan & 0x100) {
                m_window.KeyDown(VK_SHIFT);
                ASSERT_TRUE(Step());
                m_window.Post(WM_CHAR, *c, 1);
                ASSERT_TRUE(Step());
                m_window.KeyUp(VK_SHIFT);
                continue;
            }
            const unsigned vk = scan & 0xFF;
            m_window.KeyDown(vk);
            ASSERT_TRUE(Step());
            m_window.KeyUp(vk);
        }
        Steps(2);
    }

    void ExpectAt(const ScreenShot& shot, FrameVec2 p, uint32_t want, const char what[]) {
        const POINT pixel = m_window.ClientPixel(p);
        ASSERT_TRUE(pixel.x >= 0 && pixel.y >= 0 && pixel.x < (LONG)WIDTH && pixel.y < (LONG)HEIGHT) << what;
        const uint32_t got = shot.Pixel((unsigned)pixel.x, (unsigned)pixel.y);
        EXPECT_TRUE(ScreenTestNear(got, want, TOLERANCE))
            << what << " at (" << pixel.x << ", " << pixel.y << "): got " << ScreenTestHex(got) << " want "
            << ScreenTestHex(want);
    }

    TestGameWindow m_window{WIDTH, HEIGHT};
    EventContext* m_live = nullptr;
};
