// The clock: the local or the server's time by the clock preference, hidden
// for no mode, and a new mode shown at once.
#include <gtest/gtest.h>

#include <string>

#include "base/os/win32/ostime.h"
#include "base/rtl/time.h"
#include "engine/controls/ctltext.h"
#include "qm/const/consttime.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/tests/preftest.h"
#include "qm/ui/controls/uictlclock.h"

namespace {

// Both tests create the clock without a parent and drive it with FrameTimersAdvance, so no real
// waiting is needed.
class UiClockTest : public PrefTest {
protected:
    void SetUp() override {
        PrefTest::SetUp();
        m_context->property->notInteractive = 0;
    }
    void TearDown() override {
        // The offset lives outside the fixture, so it goes back to zero; otherwise the two hours
        // would carry over into later tests.
        MissionCliSetServerTimeOffset(0);
        PrefTest::TearDown();
    }
    // Asks the text control for its coded string. An empty array is answered with L"" so that its
    // pointer is never used.
    static std::wstring Coded(FrameId text) {
        TArray<wchar_t> coded;
        FrameSendMsg(text, CTLTEXT_MSG_GET_CODED, nullptr, &coded);
        return coded.Count() ? coded.Ptr() : L"";
    }
};

// The cast makes the product 64 bits wide: 7200 times 10,000,000 units is 72,000,000,000, too much
// for 32 bits.
const int64_t TWO_HOURS = 7200 * (int64_t)TIME_FILETIME_PER_SECOND;

TEST_F(UiClockTest, ShowsTheChosenTimeAtOnce) {
    MissionCliSetServerTimeOffset(TWO_HOURS);
    const FrameId clock = FrameCreate(0, 0, 0, UiClockProc, 0);
    const FrameId text = FrameGetChild(clock, UI_CLOCK_CHILD_TEXT);
    ASSERT_TRUE(text);
    // Local comes twice: the last case proves that the text returns after it was hidden.
    const struct {
        unsigned mode;
        bool shown;
    } cases[] = {{UI_CLOCK_LOCAL, true}, {UI_CLOCK_SERVER, true}, {UI_CLOCK_HIDDEN, false}, {UI_CLOCK_LOCAL, true}};
    for (const auto& c : cases) {
        PrefSetValue(PREF_VALUE_CLOCK_MODE, c.mode);
        // Reads the clock anew at each call. It is called on both sides of the timer step, so a
        // change of minute between them cannot fail the test.
        const auto expected = [&] {
            const unsigned flags = OsGetTimeFormatFlags();
            return std::wstring(c.mode == UI_CLOCK_SERVER
                                    ? ConstTimeFormatClock(MissionCliGetServerTime(), flags | CONST_TIME_NO_LOCAL)
                                    : ConstTimeFormatClock(TimeGetFileTime(), flags));
        };
        const std::wstring before = expected();
        FrameTimersAdvance(0);  // the change restarted the timer at 0 s
        const std::wstring after = expected();
        EXPECT_EQ(FrameIsShown(text), c.shown) << c.mode;
        if (c.shown) {
            const std::wstring shown = Coded(text);
            EXPECT_TRUE(shown == before || shown == after) << c.mode;  // a minute may turn between
        }
    }
    // The server's clock runs two hours ahead: its text differs from the local one.
    wchar_t local[CONST_TIME_CLOCK_CHARS], server[CONST_TIME_CLOCK_CHARS];
    // One reading serves both texts, so the two hours are their only difference. The 24-hour form
    // keeps the hours distinct at any time of day.
    const uint64_t now = TimeGetFileTime();
    ConstTimeClockText(now, OS_TIME_24_HOUR | CONST_TIME_NO_LOCAL, local);
    ConstTimeClockText(now + TWO_HOURS, OS_TIME_24_HOUR | CONST_TIME_NO_LOCAL, server);
    EXPECT_STRNE(local, server);
    FrameDestroy(clock);
}

TEST_F(UiClockTest, RefreshesEachSecondAndMeasuresWhatItIsOffered) {
    PrefSetValue(PREF_VALUE_CLOCK_MODE, UI_CLOCK_LOCAL);
    const FrameId clock = FrameCreate(0, 0, 0, UiClockProc, 0);
    const FrameId text = FrameGetChild(clock, UI_CLOCK_CHILD_TEXT);
    EXPECT_TRUE(Coded(text).empty());  // nothing before the first second
    FrameTimersAdvance(1.0f);
    EXPECT_FALSE(Coded(text).empty());
    // Emptying the text by hand shows when the timer writes again: not after 0.5 s, but once the
    // second half completes the second.
    CtlTextSetText(text, L"");
    FrameTimersAdvance(0.5f);
    EXPECT_TRUE(Coded(text).empty());
    FrameTimersAdvance(0.5f);
    EXPECT_FALSE(Coded(text).empty());
    // The clock takes the whole size it is offered, whatever its text needs.
    const FrameVec2 size = FrameMeasure(clock, {120, 30});
    EXPECT_FLOAT_EQ(size.x, 120);
    EXPECT_FLOAT_EQ(size.y, 30);
    FrameDestroy(clock);
}

}  // namespace
