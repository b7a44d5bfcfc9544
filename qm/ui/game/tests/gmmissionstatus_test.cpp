// The mission status panel's clocks and the arrangement of its rows,
// three at once among them.
#include <gtest/gtest.h>

#include <string>

#include "qm/ui/game/gmmissionstatus.h"

namespace {

// Hours appear only from 3600 seconds on, and minutes are padded to two digits only behind hours.
// 3725 is 1 hour and 125 seconds, so 1:02:05.
TEST(GmMissionStatus, ClockTexts) {
    const struct {
        uint32_t seconds;
        const wchar_t* text;
    } cases[] = {{3725, L"1:02:05"}, {65, L"1:05"}, {0, L"0:00"}, {59, L"0:59"}, {3600, L"1:00:00"},
                 {36000 * 10, L"100:00:00"}, {0xFFFFFFFF, L"1193046:28:15"}};
    for (const auto& c : cases) {
        // The longest text comes from 4294967295 seconds: 1193046 hours and 1695 seconds, 28:15.
        // That is 13 characters and the terminator, within the 16.
        wchar_t text[16];
        GmStatusClockText(c.seconds, text);
        EXPECT_EQ(std::wstring(text), c.text) << c.seconds;
    }
}

struct At {
    float x, y;
};

// Positions count from the panel's lower left, y upward, with gaps of 10. Three rows of 80 take 3
// * 80 + 2 * 10 = 260, so the first starts at (400 - 260) / 2 = 70, and y is 300 - 30 = 270.
// Stacked, each further row sits 40 lower: 270, 230, 190.
TEST(GmMissionStatus, RowsSideBySideOrStackedWithTheHeaderBelow) {
    const FrameVec2 panel = {400, 300};
    // The header's width picks the arrangement even while the header is hidden: above zero the
    // rows go side by side, at zero they stack.
    const FrameVec2 wide = {100, 20}, tall = {0, 0};
    const FrameVec2 row = {80, 30};
    const struct {
        const char* name;
        FrameVec2 header;
        bool headerShown;
        FrameVec2 redirect, wait, clock;
        At at[4];  // header, redirect, wait, clock (unused for a missing one)
        // A shown header adds its height and one gap, even with no rows: 20 + 10 = 30.
        FrameVec2 size;
    } cases[] = {
        {"one row, centred at the top", wide, false, {}, {}, row, {{}, {}, {}, {160, 270}}, {80, 30}},
        {"the redirect left of the middle, the clock right", wide, false, row, {}, row,
         {{}, {115, 270}, {}, {205, 270}}, {170, 30}},
        {"the wait right of the middle beside the redirect", wide, false, row, row, {},
         {{}, {115, 270}, {205, 270}, {}}, {170, 30}},
        {"the wait left of the middle beside the clock", wide, false, {}, row, row,
         {{}, {}, {115, 270}, {205, 270}}, {170, 30}},
        {"three at once side by side, in order", wide, false, row, row, row,
         {{}, {70, 270}, {160, 270}, {250, 270}}, {260, 30}},
        {"the header under the clock row", wide, true, {}, {}, row, {{150, 240}, {}, {}, {160, 270}}, {100, 60}},
        {"stacked under a header of no width", tall, true, row, {}, row, {{200, 220}, {160, 270}, {}, {160, 230}},
         {80, 80}},
        {"three at once stacked", tall, false, row, row, row, {{}, {160, 270}, {160, 230}, {160, 190}}, {80, 110}},
        {"no rows: the header at the top", wide, true, {}, {}, {}, {{150, 280}, {}, {}, {}}, {100, 30}},
    };
    for (const auto& c : cases) {
        const FrameVec2 sizes[GM_STATUS_CHILDREN] = {c.header, c.redirect, c.wait, c.clock};
        const GmStatusLayout l = GmStatusLayOut(panel, sizes, c.headerShown);
        for (unsigned code = 0; code < GM_STATUS_CHILDREN; ++code) {
            // A hidden header keeps its size in the table, so its flag decides; the other children
            // are missing when their width is not above zero. Missing ones have no position to
            // compare.
            if (code == GM_STATUS_HEADER ? !c.headerShown : !(sizes[code].x > 0))
                continue;
            EXPECT_FLOAT_EQ(l.row[code].x, c.at[code].x) << c.name << ", child " << code;
            EXPECT_FLOAT_EQ(l.row[code].y, c.at[code].y) << c.name << ", child " << code;
        }
        EXPECT_FLOAT_EQ(l.size.x, c.size.x) << c.name;
        EXPECT_FLOAT_EQ(l.size.y, c.size.y) << c.name;
    }
}

}  // namespace

// In the frame system: the three rows at once, from three notifications.
#include "engine/text/text.h"

TEST(GmMissionStatusFrames, ThreeRowsAtOnceAreLaidOut) {
    FrameCoreStart(800, 600);
    const FrameId panel = FrameCreate(0, 0, 85, GmMissionStatusProc, 0, nullptr);
    const std::wstring text = TextEncodeLiteral(L"Row");
    // The broadcast hands over only an address and a byte count, so the order and types of the
    // members in these three records must match what the panel reads.
    struct {
        const wchar_t* text;
        uint32_t flag, seconds;
    } redirect = {text.c_str(), 1, 20};
    struct {
        const wchar_t* text;
        uint32_t flags, value, seconds;
    } wait = {text.c_str(), 7, 3, 45};
    struct {
        uint32_t boxed, noClock;
        const wchar_t* text;
    } clock = {1, 0, text.c_str()};
    FrameBroadcast(0x1000012B, &redirect, sizeof(redirect));
    FrameBroadcast(0x1000013B, &wait, sizeof(wait));
    FrameBroadcast(0x10000092, &clock, sizeof(clock));
    for (unsigned code : {GM_STATUS_REDIRECT, GM_STATUS_PARTY_WAIT, GM_STATUS_GAME_CLOCK})
        EXPECT_TRUE(FrameGetChild(panel, code)) << code;
    const FrameVec2 size = FrameMeasure(panel, {0, 0});
    EXPECT_GT(size.y, 0);
    FrameSetRect(panel, {0, 0}, {400, 300});
    // A record shorter than it must be is dropped; an empty text removes the row.
    FrameBroadcast(0x1000012B, &redirect, 4);
    EXPECT_TRUE(FrameGetChild(panel, GM_STATUS_REDIRECT));
    redirect.text = L"";
    FrameBroadcast(0x1000012B, &redirect, sizeof(redirect));
    EXPECT_FALSE(FrameGetChild(panel, GM_STATUS_REDIRECT));
    FrameBroadcast(0x10000091, nullptr, 0);
    EXPECT_FALSE(FrameGetChild(panel, GM_STATUS_GAME_CLOCK));
    // There is no fixture to stop the frame system; the checks above are EXPECTs, so a failed one
    // still lets the test get here.
    FrameCoreStop();
}
