// The loading screen and the game's bars drawn by the Direct3D 9 back-end
// under Wine and read back: art of known colours written into the archive
// under the ids the screen reads, the download module's progress filling the
// loading bar, stat and action bars over a panel whose button, clicked
// through the game window, moves their values; the picture is kept beside
// this test as a PNG (by ImageMagick, when it is here).
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfile.h"
#include "qm/download/dnfcint.h"
#include "qm/download/dnfctest.h"
#include "qm/download/download.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/loading/uiloading.h"
#include "testpaths.h"

namespace {

const uint32_t PANEL = 0x203040;
// Art: the loading bar's skin (dark green up to its edge column, bright
// after), the frame around it, the region picture, the strip and the band.
const uint32_t FILL_BODY = 0x208020, FILL_EDGE = 0x60E060;
const uint32_t REGION = 0x102060, STRIP = 0x601010, BAND = 0x504020;
// The stat skin: filled left of its fill column, dark right of it.
const uint32_t STAT_RED = 0xC02020, STAT_DARK = 0x401010;

struct Ui {
    FrameId loading, panel, more, action, statFallback, statRed;
};
Ui s_ui;

// An opaque image as a TGA file in the archive under its file id.
void WriteArt(unsigned fileId, Coord2u dims, uint32_t (*colour)(unsigned x, unsigned y, Coord2u dims)) {
    void** bits = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    uint32_t* pixel = (uint32_t*)bits[0];
    for (unsigned y = 0; y < dims.y; ++y) {
        for (unsigned x = 0; x < dims.x; ++x)
            *pixel++ = 0xFF000000 | colour(x, y, dims);
    }
    CImgFileData file;
    ASSERT_TRUE(GrImageSave(&file, L"art.tga", bits, nullptr, GR_FORMAT_ARGB8888, dims, 1));
    GrImageFree(bits);
    unsigned error = 0;
    HFile out = FileOpen(nullptr, fileId, 0, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(out);
    EXPECT_TRUE(FileWrite(out, file.Ptr(), file.Count()));
    HandleClose(HandleToRec(out));
}

template <uint32_t C>
uint32_t Solid(unsigned, unsigned, Coord2u) {
    return C;
}

void WriteAllArt() {
    WriteArt(205420, {256, 16}, [](unsigned x, unsigned, Coord2u) { return x < 180 ? FILL_BODY : FILL_EDGE; });
    WriteArt(205426, {16, 16}, [](unsigned x, unsigned, Coord2u) { return x < 5 ? STAT_RED : STAT_DARK; });
    WriteArt(UiLoadingRegionArt(3), {64, 32}, Solid<REGION>);
    WriteArt(205453, {8, 32}, Solid<STRIP>);
    WriteArt(205455, {64, 64}, Solid<BAND>);
}

// The file client: nothing to fetch, downloading switched off, so the
// tracker reports everything there.
const DnFileCli FILE_CLI = {
    [](const unsigned[], unsigned, unsigned) { return 1u; },
    [] { return 0u; },
    [](unsigned) {},
    [](unsigned) { return FILECLI_STATE_COMPLETE; },
    [](FileCliProgress* progress) {
        *progress = {};
        return FILECLI_STATE_COMPLETE;
    },
    [](unsigned*) { return FILECLI_STATE_COMPLETE; },
    [](unsigned) {},
    [] { return 0u; },
};

int PanelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_BUILD_CONTENT: ScreenFace(hdr->frameId, p1, PANEL); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->frameId == s_ui.more && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            for (FrameId bar : {s_ui.statFallback, s_ui.statRed, s_ui.action}) {
                const unsigned value = FrameAsk<unsigned>(bar, CTL_PROGRESS_MSG_GET_CURRENT);
                FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)(value + 50), nullptr);
            }
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

FrameId Bar(FrameProc proc, unsigned skinMsg, unsigned skin, FrameVec2 at, FrameVec2 size) {
    const FrameId id = ScreenControl(s_ui.panel, proc, 0, at, size, 0);
    FrameSendMsg(id, skinMsg, (void*)(uintptr_t)skin, nullptr);
    FrameSendMsg(id, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)25, nullptr);
    return id;
}

void Build() {
    WriteAllArt();
    DownloadTestSetFileCli(&FILE_CLI);
    DownloadEnable(0);
    UiLoadingHooks hooks = {};
    hooks.missionGetRegion = [](unsigned) { return 3u; };
    UiLoadingSetHooks(&hooks);
    static const uint32_t words[3] = {5, 0, 0};
    s_ui.loading = FrameCreate(0, FRAME_STYLE_FILL, 0, UiLoadingProc, (uintptr_t)words);

    s_ui.panel = FrameCreate(0, 0, 0, PanelProc, 0);
    FrameSetRect(s_ui.panel, {170, 170}, {300, 170});
    FrameSetDepthLayer(s_ui.panel, 1);
    s_ui.statFallback = Bar(UiCtlProgressStatProc, UI_CTL_PROGRESS_STAT_MSG_SKIN, 9, {20, 130}, {204, 20});
    s_ui.statRed = Bar(UiCtlProgressStatProc, UI_CTL_PROGRESS_STAT_MSG_SKIN, 0, {20, 100}, {204, 20});
    FrameSendMsg(s_ui.statRed, UI_CTL_PROGRESS_STAT_MSG_ARROWS, (void*)(uintptr_t)2, nullptr);
    FrameSendMsg(s_ui.statRed, UI_CTL_PROGRESS_STAT_MSG_HIGHLIGHT0, (void*)(uintptr_t)1, nullptr);
    s_ui.action = Bar(UiCtlProgressActionProc, UI_CTL_PROGRESS_ACTION_MSG_SKIN, 4, {20, 66}, {208, 20});
    s_ui.more = ScreenControl(s_ui.panel, CtlBtnProc, 0, {20, 16}, {100, 32}, 0);
    CtlBtnSetText(s_ui.more, L"More");
}

void Close() {
    UiLoadingSetHooks(nullptr);
    DownloadEnable(1);
    DownloadTestSetFileCli(nullptr);
    s_ui = {};
}

class LoadingScreen : public ScreenFixture {
protected:
    LoadingScreen() : ScreenFixture(Build, Close) {}
};

}  // namespace

namespace {

// The screen before, as bright as the select screen's stage, under a loading
// screen whose region has no picture in the archive: the loading screen
// covers it with its own backdrop and shows the mission's name.
const uint32_t BEFORE = 0xC0C0C0;
const unsigned MISSION_NAME = 4321;
FrameId s_before;

void DecodeAsName(const wchar_t[], FrameTextResultFunc result, void* param) {
    result(L"Quillmoor", param);
}
void CancelNothing(FrameTextResultFunc, void*) {}

int BeforeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT)
        ScreenFace(hdr->frameId, p1, BEFORE);
    return FrameCallBaseProc(hdr, p1, p2);
}

void BuildWithoutRegionArt() {
    static const FrameTextDecoder decoder = {DecodeAsName, CancelNothing};
    FrameTextSetDecoder(&decoder);
    DownloadTestSetFileCli(&FILE_CLI);
    DownloadEnable(0);
    UiLoadingHooks hooks = {};
    hooks.missionGetRegion = [](unsigned) { return 17u; };  // no art under its id
    hooks.missionGetNameTextId = [](unsigned) { return MISSION_NAME; };
    UiLoadingSetHooks(&hooks);
    s_before = FrameCreate(0, FRAME_STYLE_FILL, 1, BeforeProc, 0);
    static const uint32_t words[3] = {5, 0, 0};
    s_ui.loading = FrameCreate(0, FRAME_STYLE_FILL, 0, UiLoadingProc, (uintptr_t)words);
}

void CloseWithoutRegionArt() {
    Close();
    s_before = 0;
    FrameTextSetDecoder(nullptr);
}

class LoadingScreenWithoutArt : public ScreenFixture {
protected:
    LoadingScreenWithoutArt() : ScreenFixture(BuildWithoutRegionArt, CloseWithoutRegionArt) {}
};

}  // namespace

TEST_F(LoadingScreenWithoutArt, CoversTheScreenBeforeAndNamesTheMission) {
    Steps(6);
    const ScreenShot shot = Capture();
    ASSERT_TRUE(shot.IsComplete());
    const FrameRect screen = RectOf(s_ui.loading);
    ExpectAt(shot, {screen.x0 + 20, (screen.y0 + screen.y1) / 2}, 0x000000, "the backdrop, not the screen before");
    const FrameId mission = FrameGetChild(s_ui.loading, UI_LOADING_CHILD_MISSION);
    {
        TestInContext in(m_live);
        TArray<wchar_t> coded;
        CtlTextGetCodedText(mission, &coded);
        EXPECT_EQ(std::wstring(coded.Ptr()), std::wstring(TextEncodeId(MISSION_NAME)));
    }
    // The name is drawn: light pixels where the line stands.
    const FrameRect line = RectOf(mission);
    unsigned light = 0;
    for (float y = line.y0; y < line.y1; y += 1)
        for (float x = line.x0; x < line.x1; x += 1) {
            const POINT p = m_window.ClientPixel({x, y});
            if (p.x >= 0 && p.y >= 0 && (unsigned)p.x < shot.width && (unsigned)p.y < shot.height)
                light += (shot.Pixel((unsigned)p.x, (unsigned)p.y) & 0xFF) > 0x80;
        }
    EXPECT_GT(light, 10u) << "the name line at " << line.x0 << ", " << line.y0;
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp",
                                      (std::string(LOADING_SCREEN_DIR) + "/loading-without-art.png").c_str()));
    }
}

TEST_F(LoadingScreen, DrawsTheDownloadProgressAndTheBarsAnswerRealInput) {
    Steps(6);
    ScreenShot shot = Capture();
    ASSERT_TRUE(shot.IsComplete());
    // The region picture behind everything, the strip along the top and the band along the bottom.
    const FrameRect screen = RectOf(s_ui.loading);
    const float cx = (screen.x0 + screen.x1) / 2, h = screen.y1 - screen.y0;
    ExpectAt(shot, {screen.x0 + 20, h / 2}, REGION, "the region picture");
    ExpectAt(shot, {cx, screen.y1 - 4}, STRIP, "the top strip");
    ExpectAt(shot, {cx, screen.y0 + 4}, BAND, "the bottom band");
    // Downloading is off: the tracker reports all there, the bar is full:
    // its image's body everywhere but the last columns.
    const FrameRect loadingBar = RectOf(FrameGetChild(s_ui.loading, UI_LOADING_CHILD_BAR));
    const float barY = (loadingBar.y0 + loadingBar.y1) / 2;
    ExpectAt(shot, {loadingBar.x0 + 40, barY}, FILL_BODY, "the loading bar's fill");
    ExpectAt(shot, {(loadingBar.x0 + loadingBar.x1) / 2, barY}, FILL_BODY, "the loading bar's middle");

    // A quarter filled: magenta, then purple; the red skin's art.
    const FrameRect fallback = RectOf(s_ui.statFallback);
    const float fy = (fallback.y0 + fallback.y1) / 2;
    ExpectAt(shot, {fallback.x0 + 20, fy}, UI_CTL_PROGRESS_FALLBACK_FILLED & 0xFFFFFF, "the filled quarter");
    ExpectAt(shot, {fallback.x0 + 120, fy}, UI_CTL_PROGRESS_FALLBACK_EMPTY & 0xFFFFFF, "the rest");
    const FrameRect red = RectOf(s_ui.statRed);
    ExpectAt(shot, {red.x0 + 20, (red.y0 + red.y1) / 2}, STAT_RED, "the red skin's fill");
    ExpectAt(shot, {red.x0 + 120, (red.y0 + red.y1) / 2}, STAT_DARK, "the red skin's rest");
    const FrameRect action = RectOf(s_ui.action);
    ExpectAt(shot, {action.x0 + 120, (action.y0 + action.y1) / 2}, UI_CTL_PROGRESS_FALLBACK_EMPTY & 0xFFFFFF,
             "the action bar's rest");

    // A click on the button through the window: three quarters filled.
    m_window.Click(Centre(s_ui.more));
    Steps(4);
    shot = Capture();
    ExpectAt(shot, {fallback.x0 + 120, fy}, UI_CTL_PROGRESS_FALLBACK_FILLED & 0xFFFFFF, "filled after the click");
    ExpectAt(shot, {fallback.x0 + 180, fy}, UI_CTL_PROGRESS_FALLBACK_EMPTY & 0xFFFFFF, "the last quarter");
    ExpectAt(shot, {action.x0 + 120, (action.y0 + action.y1) / 2}, UI_CTL_PROGRESS_FALLBACK_FILLED & 0xFFFFFF,
             "the action bar after the click");
    ExpectAt(shot, {red.x0 + 120, (red.y0 + red.y1) / 2}, STAT_RED, "the red skin after the click");
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(
            ImageJudgeConvert(shot.file, "bmp", (std::string(LOADING_SCREEN_DIR) + "/loading-screen.png").c_str()));
    }
}
