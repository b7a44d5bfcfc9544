// The animation monitor in the program's frame tree on the Direct3D 9 device
// under Wine, made by the test's game view at the first report as the game
// view makes it: the headers in their colour along the top at their column
// x positions, and each row's texts in white in the same columns. The
// picture is kept beside this test as a PNG (by ImageMagick, when it is here).
#include "qm/ui/tests/uiwindowscreen.h"

#include "engine/text/text.h"
#include "qm/ui/game/gmanim.h"
#include "testpaths.h"

namespace {

const uint32_t VIEW_FACE = 0x203018;
const uint32_t HEADER = GM_ANIM_HEADER_COLOR & 0xFFFFFF, TEXT = GM_ANIM_ROW_COLOR & 0xFFFFFF;
// The glyphs' cores are drawn in the text's colour; their edges blend.
const int GLYPH_TOLERANCE = 40;
const float X[GM_ANIM_COLUMNS] = {0, 0.1f, 0.45f, 0.625f};

int ViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: FrameRegisterBroadcast(hdr->frameId, UI_MSG_ANIM_REPORT); break;
    case FRAME_MSG_BUILD_CONTENT: ScreenFace(hdr->frameId, p1, VIEW_FACE); break;
    case UI_MSG_ANIM_REPORT: GmAnimMonitorReport(hdr->frameId, (const GmAnimReport*)p1); return 0;
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

// The fixture's reading of coded text, but short where there is no literal
// run (the agent's id, a string with a number, whose strings are not here).
void DecodeShort(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    const std::wstring text = UiWindowScreenLiterals(coded);
    result(text.empty() ? L"#" : text.c_str(), param);
}
const FrameTextDecoder DECODE_SHORT = {DecodeShort, UiWindowScreenCancel};

class GmAnimScreen : public UiWindowScreen {
protected:
    GmAnimScreen() : UiWindowScreen(ViewProc) {}
    void SetUp() override {
        UiWindowScreen::SetUp();
        Steps(3);
        ASSERT_TRUE(View());
        TestInContext in(m_live);
        FrameTextSetDecoder(&DECODE_SHORT);
    }
    void Report(uint32_t agent, const wchar_t name[], const wchar_t sequence[], const wchar_t animation[]) {
        TestInContext in(m_live);
        const std::wstring coded[3] = {TextEncodeLiteral(name), TextEncodeLiteral(sequence),
                                       TextEncodeLiteral(animation)};
        const GmAnimReport report = {agent, coded[0].c_str(), coded[1].c_str(), coded[2].c_str()};
        FrameBroadcast(UI_MSG_ANIM_REPORT, (void*)&report, 0);
        TextFreeScratch();
    }
    // The first pixel column (screen pixels) from the band's left edge with a
    // pixel near the colour, or -1.
    LONG FirstInk(const ScreenShot& shot, const FrameRect& band, uint32_t rgb) {
        const POINT a = m_window.ClientPixel({band.x0, band.y0}), b = m_window.ClientPixel({band.x1, band.y1});
        for (LONG x = std::max(0L, a.x); x < std::min((LONG)WIDTH, b.x); ++x)
            for (LONG y = std::max(0L, std::min(a.y, b.y)); y < std::min((LONG)HEIGHT, std::max(a.y, b.y)); ++y)
                if (ScreenTestNear(shot.Pixel((unsigned)x, (unsigned)y), rgb, GLYPH_TOLERANCE))
                    return x;
        return -1;
    }
    // The text of the band starts at frame x: its first ink within a few pixels right of it.
    void ExpectStartsAt(const ScreenShot& shot, FrameRect band, float x, uint32_t rgb, const std::string& what) {
        band.x0 = x - 6;
        const LONG want = m_window.ClientPixel({x, band.y0}).x;
        const LONG ink = FirstInk(shot, band, rgb);
        EXPECT_GE(ink, want - 1) << what;
        EXPECT_LE(ink, want + 4) << what;
    }
};

}  // namespace

TEST_F(GmAnimScreen, HeadersAndRowsInTheirColumns) {
    Report(42, L"Ada", L"Walk", L"walk_loop");
    Report(7, L"Bo", L"Idle", L"idle_breathe");
    FrameId monitor, list;
    {
        TestInContext in(m_live);
        monitor = FrameGetChild(View(), 0);
        ASSERT_TRUE(monitor);
        ASSERT_TRUE(FrameIsShown(monitor));
        EXPECT_EQ(FrameFindByName(View(), L"AnimMonitor"), monitor);
        FrameSetRect(monitor, {20, 60}, {600, 260});
        list = GmAnimMonitorGetList(monitor);
    }
    Steps(4);
    const ScreenShot shot = Capture();
    const FrameRect box = RectOf(monitor);
    ExpectAt(shot, {box.x0 - 10, (box.y0 + box.y1) / 2}, VIEW_FACE, "the game view beside the monitor");
    FrameId row = 0;
    {
        TestInContext in(m_live);
        row = FrameGetChild(list, 42);
        ASSERT_TRUE(row);
    }
    const FrameRect rowBox = RectOf(row);
    const float w = rowBox.x1 - rowBox.x0;
    ASSERT_GT(w, 400);
    const wchar_t* const NAMES[GM_ANIM_COLUMNS] = {L"agent", L"name", L"sequence", L"animation"};
    for (unsigned c = 0; c < GM_ANIM_COLUMNS; ++c) {
        FrameId header, text;
        {
            TestInContext in(m_live);
            header = FrameGetChild(monitor, GM_ANIM_CHILD_HEADER_AGENT + c);
            text = FrameGetChild(row, c);
        }
        const std::string what(NAMES[c], NAMES[c] + wcslen(NAMES[c]));
        const float x = rowBox.x0 + X[c] * w;
        ExpectStartsAt(shot, RectOf(header), x, HEADER, "the " + what + " header");
        FrameRect band = RectOf(text);
        band.x1 = band.x0 + 40;
        ExpectStartsAt(shot, band, x, TEXT, "the row's " + what);
        EXPECT_EQ(FirstInk(shot, RectOf(header), TEXT), -1) << "the " << what << " header is not white";
    }
    Keep(shot, DLG_SCREEN_DIR, "animmonitor-screen.png");
}
