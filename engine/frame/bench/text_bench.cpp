// Text layout: a 600-character paragraph broken into lines 300 units wide and
// measured, against GDI breaking and measuring the same paragraph with
// DrawText in a face of the same cell height. Prints: what, ours per second,
// peer per second, ratio (best of five turns each).
// windows.h declares a FrameRect of its own; the frame system's is meant here.
#define FrameRect WinFrameRect
#include <windows.h>
#undef FrameRect

#include <cstdio>
#include <cwchar>

#include "engine/frame/bench/framebench.h"
#include "engine/frame/frmtexti.h"

namespace {

const wchar_t PARAGRAPH[] =
    L"The caravan left the river town at first light, its wagons heavy with salt, cloth and the tools the "
    L"miners of the high passes had asked for. By noon the road had climbed into the pines, and the drivers "
    L"walked beside their oxen to spare them on the steep turns. (Nobody spoke of the bridge.) At the third "
    L"milestone a rider came down from the ridge with news: the ford was open, the toll-keeper had gone "
    L"north, and the inn at the crossing would take them for the night. The leader counted the wagons twice, "
    L"sent two scouts ahead and told the rest to keep close; the light was already going, and the wolves "
    L"of the valley were bold this year. They reached the inn an hour after dark, tired and cold, but whole.";
const unsigned CHARS = (unsigned)(sizeof(PARAGRAPH) / sizeof(PARAGRAPH[0]) - 1);

}  // namespace

void BenchTextLayout() {
    FrameCoreStart(1024, 768);
    FrameFontRegister(0, 0, 0, 0, {8, 15}, 0, nullptr, nullptr);
    FrameSetTextStyleData(0, 0, 0, 0xFFFFFFFF, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT face = CreateFontW(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, L"Tahoma");
    SelectObject(dc, face);

    volatile unsigned sink = 0;
    TArray<FrameTextLineData> lines;
    FrameRect bounds;
    unsigned chars;
    const double ours = BestPassesPerSecond(2000, [&](unsigned) {
        lines.SetCount(0);
        FrameTextParams params = {FRAME_TEXT_PARAM_BOUNDS | FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_LINE_DATA,
                                  &bounds, &chars, &lines, nullptr};
        sink =
            sink + FrTextLayout(FrameGetRootId(), PARAGRAPH, CHARS, {0, 0, 300, 10000}, 0, 0, 0, 0, &params, nullptr);
    });
    const double peer = BestPassesPerSecond(2000, [&](unsigned) {
        RECT rect = {0, 0, 300, 10000};
        sink = sink + (unsigned)DrawTextW(dc, PARAGRAPH, (int)CHARS, &rect, DT_WORDBREAK | DT_CALCRECT);
    });
    printf("paragraphs laid out per second (%u lines), %.0f, %.0f, %.2f\n", lines.Count(), ours, peer, ours / peer);

    DeleteObject(face);
    DeleteDC(dc);
    FrTextStylesShutdown();
    FrFontShutdown();
    FrameCoreStop();
}
