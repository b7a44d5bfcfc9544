// The test screen drawn by the Direct3D 9 back-end under Wine, read back
// through the capture of the render pass and checked pixel by pixel; the
// picture is kept beside this test as a PNG (by ImageMagick, when it is here).
#include <gtest/gtest.h>

#include <direct.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/frame/frmint.h"
#include "engine/frame/tests/imagejudge.h"
#include "engine/frame/tests/testscreen.h"
#include "engine/gr/dx9/dx9.h"

namespace {

const unsigned WIDTH = 640;
const unsigned HEIGHT = 480;
const int TOLERANCE = 3;  // per channel

struct Shot {
    std::vector<uint8_t> file;  // the bitmap as written
    uint32_t Pixel(unsigned x, unsigned y) const {  // y from the top
        const uint8_t* p = &file[54 + ((HEIGHT - 1 - y) * WIDTH + x) * 3];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
};

// Root units to the captured pixel, y from the top: the capture takes the
// whole back buffer, whatever its size, into 640 x 480.
void ToPixel(FrameVec2 p, unsigned* x, unsigned* y) {
    const FrameVec2 root = FrameGetRootSize();
    *x = (unsigned)(p.x / root.x * WIDTH);
    *y = HEIGHT - 1 - (unsigned)(p.y / root.y * HEIGHT);
}

FrameRect RectOf(FrameId id) {
    return FrameFromId(id)->m_rect.m_frame;
}

FrameVec2 Centre(FrameId id) {
    const FrameRect r = RectOf(id);
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

uint32_t Scale(uint32_t rgb, float f) {
    uint32_t out = 0;
    for (unsigned shift : {16u, 8u, 0u})
        out |= (uint32_t)std::lround((float)(rgb >> shift & 255) * f) << shift;
    return out;
}

bool Near(uint32_t a, uint32_t b) {
    for (unsigned shift : {16u, 8u, 0u}) {
        if (std::abs((int)(a >> shift & 255) - (int)(b >> shift & 255)) > TOLERANCE)
            return false;
    }
    return true;
}

std::string Hex(uint32_t v) {
    char text[16];
    snprintf(text, sizeof(text), "%06x", v);
    return text;
}

class FrameScreen : public testing::Test {
protected:
    void SetUp() override {
        W9xInstall();
        Dx9DdiInstall();
        ASSERT_TRUE(Dx9BindGetD3D());
        m_dev = GrDeviceCreate(0, 0, nullptr);
        ASSERT_TRUE(m_dev);
        GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
        GrDeviceSetModeMetric(m_dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
        ASSERT_EQ(GrDeviceValidate(m_dev), 1u);
        GrDeviceSetDefault(m_dev);
        _wmkdir(L"Capture");
    }
    void TearDown() override {
        TestScreenDestroy(&m_screen);
        FrameShutdown();
        if (m_dev)
            GrDeviceClose(m_dev);
        for (unsigned i = 0; i < m_renders; ++i)
            _wremove(Name(i).c_str());
        _wrmdir(L"Capture");
        _wremove(g_testScreenArt);
    }

    static std::wstring Name(unsigned index) {
        wchar_t name[32];
        swprintf(name, 32, L"Capture\\%08u.bmp", index);
        return name;
    }

    // Renders with 100 ms ticks; the last render's capture.
    Shot Render(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            FrSysTick(100);
            EventRenderOut out = {};
            FrSysRender(&out);
            ++m_renders;
        }
        Shot shot;
        FILE* in = _wfopen(Name(m_renders - 1).c_str(), L"rb");
        EXPECT_NE(in, nullptr);
        if (!in)
            return shot;
        shot.file.resize(54 + WIDTH * HEIGHT * 3 + 1);
        shot.file.resize(fread(shot.file.data(), 1, shot.file.size(), in));
        fclose(in);
        EXPECT_EQ(shot.file.size(), 54u + WIDTH * HEIGHT * 3);
        return shot;
    }

    void ExpectAt(const Shot& shot, FrameVec2 point, uint32_t want, const char what[]) {
        unsigned x, y;
        ToPixel(point, &x, &y);
        ASSERT_TRUE(x < WIDTH && y < HEIGHT) << what;
        const uint32_t got = shot.Pixel(x, y);
        EXPECT_TRUE(Near(got, want)) << what << " at (" << x << ", " << y << "): got " << Hex(got) << " want "
                                     << Hex(want);
    }

    HGrDevice m_dev = nullptr;
    TestScreen m_screen = {};
    unsigned m_renders = 0;
};

}  // namespace

TEST_F(FrameScreen, TheTestScreenReadsBackAsDrawn) {
    FrSysStartCapture(m_dev);
    FrSysStart(m_dev, WIDTH, HEIGHT);
    TestScreenCreate(&m_screen);
    const Shot shot = Render(5);
    ASSERT_EQ(shot.file.size(), 54u + WIDTH * HEIGHT * 3);

    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", FRAME_SCREEN_DIR "/frame-screen.png"));
    }

    // Behind the modal dialog everything is dimmed to 0.8 after 0.25 s.
    const float dim = (255.0f - 51) / 255;
    const FrameRect panel = RectOf(m_screen.panel);
    ExpectAt(shot, {(panel.x0 + panel.x1) / 2, panel.y0 + 80}, Scale(0x302820, dim), "the border's dark centre");
    const FrameRect label = RectOf(m_screen.label);
    ExpectAt(shot, {label.x0 + 8, label.y0 + 8}, Scale(0x40A0FF, dim), "the image-list image");
    const float opacity = FrameGetOpacity(m_screen.fading);
    EXPECT_GT(opacity, 0.2f);
    EXPECT_LT(opacity, 1.0f);
    // Its black fill and red quad, each at its alpha, over the border's centre.
    const float a = std::lround(opacity * 255) / 255.0f;
    const float under = (1 - a) * (1 - a);
    const uint32_t fading = (uint32_t)std::lround((255 * a + 0x30 * under) * dim) << 16 |
                            (uint32_t)std::lround(0x28 * under * dim) << 8 | (uint32_t)std::lround(0x20 * under * dim);
    ExpectAt(shot, Centre(m_screen.fading), fading, "the fading frame");
    ExpectAt(shot, {2, 2}, 0x000000, "the background");
    // The label's text: light grey to white glyph pixels right of the image.
    unsigned x0, y0, x1, y1, bright = 0;
    ToPixel({label.x0 + 20, label.y0}, &x0, &y0);
    ToPixel({label.x1, label.y1}, &x1, &y1);
    for (unsigned y = y1; y <= y0 && y < HEIGHT; ++y) {
        for (unsigned x = x0; x < x1 && x < WIDTH; ++x)
            bright += (shot.Pixel(x, y) & 0x808080) == 0x808080;
    }
    EXPECT_GT(bright, 20u) << "the label's text";
    const FrameRect dialog = RectOf(m_screen.dialog);
    ExpectAt(shot, {dialog.x0 + 40, dialog.y0 + 24}, 0x302820, "the dialog's art, not dimmed");
    ExpectAt(shot, {dialog.x1 - 4, dialog.y1 - 4}, 0x000000, "the dialog's fill");
}
