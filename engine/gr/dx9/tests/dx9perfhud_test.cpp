// The performance display: its layout worked out for a 1024 x 768 back
// buffer, value labels, cycling and toggle keys; and on the real device the
// graph, its outline and its texts drawn into a capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/dx9/dx9perfhud.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/dx9/tests/dx9testdevice.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grperf.h"

namespace {

Dx9PerfGraphState* NewState(unsigned series, unsigned toggles, float minimum, float maximum) {
    Dx9PerfGraphState* g = new Dx9PerfGraphState;
    g->seriesCount = series;
    for (unsigned i = 0; i < series; ++i)
        g->colors.Add(0xFF000010u * (i + 1));
    g->points.SetCount(series);
    g->toggleCount = toggles;
    g->toggles = 0xFFFFFFFF;
    g->minimum = minimum;
    g->maximum = maximum;
    return g;
}

struct Segment {
    float x0, y0, x1, y1;
    uint32_t color;
};
Segment SegmentAt(const Dx9PerfGraphState& g, unsigned i) {
    const Dx9LineVertex& a = g.frame[2 * i];
    const Dx9LineVertex& b = g.frame[2 * i + 1];
    EXPECT_EQ(a.color, b.color);
    return {a.x, a.y, b.x, b.y, a.color};
}
void ExpectSegment(const Segment& s, float x0, float y0, float x1, float y1, uint32_t color) {
    EXPECT_EQ(s.x0, x0);
    EXPECT_EQ(s.y0, y0);
    EXPECT_EQ(s.x1, x1);
    EXPECT_EQ(s.y1, y1);
    EXPECT_EQ(s.color, color);
}

TEST(Dx9PerfHud, LayoutOfA1024By768BackBuffer) {
    Dx9PerfGraphState* g = NewState(2, 2, 0, 100);
    Dx9PerfHudLayout(g, nullptr, 1024, 768);
    // h60 = 460: the plot spans x 4 to 836 and y 154 to 614.
    EXPECT_EQ(g->plot[0], 4);
    EXPECT_EQ(g->plot[1], 614);
    EXPECT_EQ(g->plot[2], 836);
    EXPECT_EQ(g->plot[3], 154);
    for (unsigned i = 0; i < 2; ++i) {
        ASSERT_EQ(g->points[i].Count(), 416u);
        EXPECT_EQ(g->points[i][0].x, 4);
        EXPECT_EQ(g->points[i][415].x, 4 + 2 * 415);
        EXPECT_EQ(g->points[i][415].y, 614);
        EXPECT_EQ(g->points[i][7].color, g->colors[i]);
    }
    // Plot outline, nine grid lines, legend outline, toggle panel, two boxes with their check marks.
    ASSERT_EQ(g->frame.Count(), 2u * (4 + 9 + 4 + 4 + 2 * (4 + 2)));
    ExpectSegment(SegmentAt(*g, 0), 4, 154, 4, 614, 0xFFFFFFFF);
    ExpectSegment(SegmentAt(*g, 1), 4, 614, 836, 614, 0xFFFFFFFF);
    ExpectSegment(SegmentAt(*g, 2), 836, 614, 836, 154, 0xFFFFFFFF);
    ExpectSegment(SegmentAt(*g, 3), 836, 154, 4, 154, 0xFFFFFFFF);
    ExpectSegment(SegmentAt(*g, 4), 5, 200, 836, 200, 0xFF7F7F7F);
    ExpectSegment(SegmentAt(*g, 12), 5, 568, 836, 568, 0xFF7F7F7F);
    // Legend: 1024 - 124 to 1024 - 4, 16 rows a series.
    ExpectSegment(SegmentAt(*g, 13), 900, 154, 900, 186, 0xFFFFFFFF);
    // Toggle panel below it, 20 rows a toggle.
    ExpectSegment(SegmentAt(*g, 17), 900, 190, 900, 230, 0xFFFFFFFF);
    // The first box at y = 192 and its check mark.
    ExpectSegment(SegmentAt(*g, 21), 902, 192, 902, 208, 0xFFFFFFFF);
    ExpectSegment(SegmentAt(*g, 25), 903, 200, 902 + 16.0f / 3, 206, 0xFFFFFFFF);
    // Value labels: ten quads of 128 x 16 on the right edge, the top one showing the maximum.
    ASSERT_EQ(g->labelQuads.Count(), 60u);
    EXPECT_EQ(g->labelQuads[0].x, 837);
    EXPECT_EQ(g->labelQuads[0].y, 146);
    EXPECT_EQ(g->labelQuads[1].x, 837 + 128);
    EXPECT_EQ(g->labelQuads[6 * 9].y, 560);
    // Legend names in the series colours, headers above the plot, legend and panel.
    ASSERT_EQ(g->nameQuads.Count(), 12u);
    EXPECT_EQ(g->nameQuads[6].x, 902);
    EXPECT_EQ(g->nameQuads[6].y, 170);
    EXPECT_EQ(g->nameQuads[6].color, g->colors[1]);
    ASSERT_EQ(g->headerQuads.Count(), 18u);
    EXPECT_EQ(g->headerQuads[0].x, 5);
    EXPECT_EQ(g->headerQuads[0].y, 138);
    EXPECT_EQ(g->headerQuads[6].x, 901);
    EXPECT_EQ(g->headerQuads[12].y, 174);
    ASSERT_EQ(g->toggleQuads.Count(), 12u);
    EXPECT_EQ(g->toggleQuads[0].x, 920);
    EXPECT_EQ(g->toggleQuads[6].y, 212);

    // Another size keeps the cursor and places the points again.
    g->cursor = 9;
    Dx9PerfHudLayout(g, nullptr, 400, 300);
    EXPECT_EQ(g->cursor, 9u);
    EXPECT_EQ(g->points[0].Count(), 104u);
    delete g;
}

TEST(Dx9PerfHud, ValueLabelsAndTextHeights) {
    const struct {
        float minimum, maximum;
        std::vector<std::wstring> labels;
    } CASES[] = {
        {0, 100, {L"10", L"20", L"30", L"40", L"50", L"60", L"70", L"80", L"90", L"100"}},
        {0, 1.5f, {L"0.15", L"0.30", L"0.45", L"0.60", L"0.75", L"0.90", L"1.05", L"1.20", L"1.35", L"1.50"}},
    };
    for (const auto& c : CASES)
        for (unsigned line = 0; line < DX9_HUD_LABELS; ++line) {
            wchar_t text[32];
            Dx9PerfHudLabel(c.minimum, c.maximum, line, text);
            EXPECT_EQ(std::wstring(text), c.labels[line]);
        }
    EXPECT_EQ(Dx9PerfHudTextHeight(3), 64u);
    EXPECT_EQ(Dx9PerfHudTextHeight(10), 256u);
    EXPECT_EQ(Dx9PerfHudTextHeight(4), 64u);
    EXPECT_EQ(Dx9PerfHudTextHeight(1), 16u);
}

std::vector<uint32_t> s_toggles;
void RecordToggles(int, uint32_t toggles) {
    s_toggles.push_back(toggles);
}

TEST(Dx9PerfHud, TabCyclesAndAltFlipsToggles) {
    Dx9PerfHud* display = Dx9PerfHudCreate(nullptr);
    Dx9PerfHudCycle(display, false);
    EXPECT_EQ(display->current, 0u);  // nothing to show
    display->graphs.SetCount(5);
    for (unsigned i = 1; i < 5; ++i)
        display->graphs[i] = nullptr;
    display->graphs[3] = NewState(1, 0, 0, 1);
    Dx9PerfHudCycle(display, false);
    EXPECT_EQ(display->current, 3u);
    Dx9PerfHudCycle(display, false);
    EXPECT_EQ(display->current, 3u);  // one graph stays current
    display->graphs[1] = NewState(1, 0, 0, 1);
    Dx9PerfHudCycle(display, false);
    EXPECT_EQ(display->current, 1u);  // wrapping around
    Dx9PerfHudCycle(display, true);
    EXPECT_EQ(display->current, 3u);

    const DdiServices services = g_dx9Services;
    g_dx9Services.perfGraphSetToggles = RecordToggles;
    Dx9PerfGraphState* g = display->graphs[3];
    display->current = 3;
    g->toggles = 0xFFFFFFFF;
    g->dirty = 0;
    s_toggles.clear();
    Dx9PerfHudKey(display, '3');
    EXPECT_EQ(g->toggles, 0xFFFFFFF7u);
    EXPECT_TRUE(g->dirty);
    Dx9PerfHudKey(display, 'a');
    Dx9PerfHudKey(display, 'v');
    EXPECT_EQ(g->toggles, 0x7FFFFBF7u);
    // "w" to "z" would be toggles 32 to 35: they flip nothing, rather than bits 0 to 3.
    for (unsigned c : {'w', 'x', 'y', 'z', 'A', '!'})
        Dx9PerfHudKey(display, c);
    EXPECT_EQ(g->toggles, 0x7FFFFBF7u);
    EXPECT_EQ(s_toggles, (std::vector<uint32_t>{0xFFFFFFF7u, 0xFFFFFBF7u, 0x7FFFFBF7u}));
    g_dx9Services = services;

    // Toggle 3 unset shows its name in light grey, without a check mark.
    g->toggleCount = 4;
    Dx9PerfHudLayout(g, nullptr, 1024, 768);
    ASSERT_EQ(g->toggleQuads.Count(), 24u);
    EXPECT_EQ(g->toggleQuads[6 * 2].color, 0xFFFFFFFF);
    EXPECT_EQ(g->toggleQuads[6 * 3].color, 0xFFC0C0C0);
    EXPECT_EQ(g->frame.Count(), 2u * (4 + 9 + 4 + 4 + 4 * 4 + 3 * 2));

    // Releasing the current graph moves on; releasing the last leaves nothing shown.
    Dx9Context context = {};
    context.perfHud = display;
    Dx9PerfHudRelease(&context, 3);
    EXPECT_EQ(display->current, 1u);
    Dx9PerfHudRelease(&context, 1);
    EXPECT_EQ(display->current, 0u);
    Dx9PerfHudDestroy(display);
}

// On the device: mode 1 turns the display on, graph samples reach it, and the
// capture shows the outline, the series and the label texts over a black frame.
class Dx9PerfHudDevice : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dev = Dx9TestOpenDevice(WIDTH, HEIGHT);
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
    }
    static void TearDownTestSuite() { Dx9TestCloseDevice(&s_dev); }
    static Dx9Context* C() { return Dx9TestGetContext(IGrDeviceFromHandle(s_dev)->GetId()); }
    static std::vector<uint32_t> Frame() {
        const uint32_t black = 0xFF000000;
        GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &black);
        std::vector<uint32_t> pixels(WIDTH * HEIGHT);
        const unsigned size[2] = {WIDTH, HEIGHT};
        EXPECT_EQ(GrDeviceCapture(s_dev, GR_FORMAT_ARGB8888, size, pixels.data()), 1u);
        GrDeviceEndFrame(s_dev);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, unsigned x, unsigned y) { return pixels[y * WIDTH + x]; }
    // Whether the colour is in the rectangle [x0, x1) x [y0, y1).
    static bool Any(const std::vector<uint32_t>& pixels, unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                    bool (*match)(uint32_t)) {
        for (unsigned y = y0; y < y1; ++y)
            for (unsigned x = x0; x < x1; ++x)
                if (match(At(pixels, x, y)))
                    return true;
        return false;
    }

    static const unsigned WIDTH = 400, HEIGHT = 300;
    static HGrDevice s_dev;
};
HGrDevice Dx9PerfHudDevice::s_dev;

TEST_F(Dx9PerfHudDevice, TheGraphIsDrawnIntoTheCapture) {
    const wchar_t* names[2] = {L"Frame", L"Draws"};
    const uint32_t colors[2] = {0xFF00FF00, 0xFFFF0000};
    const float range[2] = {0, 100};
    const wchar_t* toggles[1] = {L"Smooth"};
    HGrPerfGraph graph = GrPerfGraphCreate(L"Timing", 2, names, colors, range, 1, toggles);
    ASSERT_TRUE(graph);
    std::vector<uint32_t> pixels = Frame();
    EXPECT_FALSE(C()->perfHud);
    EXPECT_EQ(At(pixels, 4, 150), 0u);

    GrDeviceSetDebugMode(s_dev, 1);
    const float values[2] = {50, 100};
    for (unsigned frame = 0; frame < 3; ++frame) {
        GrPerfGraphSetValues(graph, values);
        pixels = Frame();
    }
    ASSERT_TRUE(C()->perfHud);
    // The plot of a 400 x 300 frame: x 4 to 212, y 60 to 240; the left edge is white.
    auto white = [](uint32_t p) { return p == 0xFFFFFF; };
    EXPECT_TRUE(Any(pixels, 3, 200, 6, 201, white));
    EXPECT_TRUE(Any(pixels, 100, 59, 101, 62, white));
    EXPECT_FALSE(Any(pixels, 20, 100, 200, 101, white));
    // The series: 50 halfway up in green, 100 at the top in red, from the first points on.
    EXPECT_TRUE(Any(pixels, 4, 148, 10, 153, [](uint32_t p) { return p == 0x00FF00; }));
    EXPECT_TRUE(Any(pixels, 4, 58, 10, 63, [](uint32_t p) { return p == 0xFF0000; }));
    // Label texts right of the plot, the title above it: lit text pixels.
    EXPECT_TRUE(Any(pixels, 213, 52, 340, 68, [](uint32_t p) { return p != 0; }));
    EXPECT_TRUE(Any(pixels, 5, 44, 133, 60, [](uint32_t p) { return p != 0; }));

    // Keys on the game window: Alt+3 flips toggle 3 of the shown graph in the
    // graph layer too; Tab moves to the device's own frame graph and back.
    Dx9PerfHud* display = C()->perfHud;
    const unsigned shown = display->current;
    DdiPerfGraphInfo info;
    DdiPerfGraphGetInfo((int)shown, &info);
    const uint32_t before = info.toggles;
    SendMessageW(C()->devWindow, WM_SYSCHAR, '3', 0);
    DdiPerfGraphGetInfo((int)shown, &info);
    EXPECT_EQ(info.toggles, before ^ 0x8u);
    EXPECT_EQ(display->graphs[shown]->toggles, info.toggles);
    SendMessageW(C()->devWindow, WM_CHAR, '\t', 0);
    EXPECT_NE(display->current, shown);
    EXPECT_TRUE(display->graphs[display->current]);
    SendMessageW(C()->devWindow, WM_CHAR, '\t', 0);
    EXPECT_EQ(display->current, shown);

    // Mode 0 hides the display; it stays made.
    GrDeviceSetDebugMode(s_dev, 0);
    pixels = Frame();
    EXPECT_FALSE(Any(pixels, 0, 0, WIDTH, HEIGHT, [](uint32_t p) { return p != 0; }));
    EXPECT_TRUE(C()->perfHud);
    // A closed graph is forgotten (the device's own frame graph stays).
    const unsigned id = (unsigned)IGrPerfGraphGetId(
        (const CGrPerfGraph*)HandleGetObject(HandleToRec(graph), HANDLE_KEY_GRPERFGRAPH));
    ASSERT_LT(id, C()->perfHud->graphs.Count());
    EXPECT_TRUE(C()->perfHud->graphs[id]);
    GrPerfGraphClose(graph);
    GrDeviceFlush(s_dev);
    EXPECT_FALSE(C()->perfHud->graphs[id]);
}

}  // namespace
