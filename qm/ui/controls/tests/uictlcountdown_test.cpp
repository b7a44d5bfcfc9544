// Countdowns by known answers, and the reconnect dialog's three seconds of
// wait and its answers, on the recording device.
#include <gtest/gtest.h>

#include <string>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/tests/ctltest.h"
#include "engine/frame/frmint.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictlcountdown.h"

namespace {

// Builds the expected text from the same text id with the minutes as parameter 7 and the seconds
// as 8. No count is passed, so the empty last entry ends the list.
std::wstring Shown(const wchar_t* minutes, const wchar_t* seconds) {
    const TextParam params[3] = {{7, 0, minutes}, {8, 0, seconds}, {}};
    return TextEncodeParams(1130, params);
}

TEST(UiCountdown, WholeSecondsAndTheirText) {
    // 125.7 gives 125, which is 2 * 60 + 5 and reads 02 and 05. 5999 is 99 * 60 + 59, the most
    // that two digits of minutes can show.
    const struct {
        float seconds;
        int whole;
        const wchar_t *minutes, *secs;
    } cases[] = {
        {125.7f, 125, L"02", L"05"},
        {-59.5f, -60, L"01", L"00"},  // rounded down, then shown without its sign
        {-3, -3, L"00", L"03"},
        {0, 0, L"00", L"00"},
        {5999.9f, 5999, L"99", L"59"},
    };
    for (const auto& c : cases) {
        const Countdown countdown = {c.seconds};
        EXPECT_EQ(CountdownGetSeconds(countdown), c.whole) << c.seconds;
        EXPECT_EQ(std::wstring(CountdownFormat(countdown)), Shown(c.minutes, c.secs)) << c.seconds;
    }
    Countdown countdown;
    CountdownSetSeconds(&countdown, -3);
    // Starts as true, so the first check passes only if CountdownAdd writes false itself.
    bool changed = true;
    CountdownAdd(&countdown, 0.5f, &changed);
    EXPECT_FALSE(changed);  // -2.5 is still -3 whole
    CountdownAdd(&countdown, 0.5f, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(CountdownGetSeconds(countdown), -2);
}

class UiReconnectTest : public ControlTest {
protected:
    // The record is a local, and the dialog gets only its address, valid while FrameCreate runs.
    // The dialog is child 9 of the fixture's frame.
    FrameId Open(unsigned countdown) {
        const UiReconnectCreate param = {countdown, TextEncodeId(4711)};
        return FrameCreate(m_dialog, 0, 9, UiReconnectDlgProc, (uintptr_t)&param);
    }
    // Sends the tick straight to one frame, so the test decides how much time passes and nothing
    // else advances.
    static void Tick(FrameId id, float seconds) {
        float payload[2] = {seconds, seconds};
        CMsgSend(FrameFromId(id), FRAME_MSG_TICK, payload, nullptr);
    }
    static std::wstring Timer(FrameId dialog) {
        TArray<wchar_t> coded;
        CtlTextGetCodedText(FrameGetChild(dialog, UI_RECONNECT_CHILD_TIMER), &coded);
        return coded.Count() ? coded.Ptr() : L"";
    }
};

TEST_F(UiReconnectTest, YesWaitsThreeSecondsWhileTheTimerCounts) {
    const FrameId dialog = Open(1);
    const FrameId yes = FrameGetChild(dialog, UI_RECONNECT_CHILD_YES);
    EXPECT_FALSE(FrameIsEnabled(yes));
    EXPECT_EQ(Timer(dialog), Shown(L"00", L"03"));
    Tick(dialog, 1);
    EXPECT_EQ(Timer(dialog), Shown(L"00", L"02"));
    // 1.5 s are left and the text stays at 02. That fits a countdown running from -3 up to 0,
    // where -1.5 rounds down to -2.
    Tick(dialog, 0.5f);
    EXPECT_EQ(Timer(dialog), Shown(L"00", L"02"));
    Tick(dialog, 0.5f);
    EXPECT_EQ(Timer(dialog), Shown(L"00", L"01"));
    Tick(dialog, 1);
    // The same tick that uses up the wait removes the timer and enables the button.
    EXPECT_FALSE(FrameGetChild(dialog, UI_RECONNECT_CHILD_TIMER));
    EXPECT_TRUE(FrameIsEnabled(yes));
}

TEST_F(UiReconnectTest, AnswersReachTheParent) {
    // With 0 there is no wait: the timer child is never made and the button can be pressed at
    // once.
    const FrameId dialog = Open(0);
    EXPECT_FALSE(FrameGetChild(dialog, UI_RECONNECT_CHILD_TIMER));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(dialog, UI_RECONNECT_CHILD_YES)));
    EXPECT_TRUE(FrameFindByName(dialog, L"TxtMessage"));
    // Drops what was recorded while the dialog was created, leaving only the answers.
    g_notified.clear();
    // The dialog must outlive the first answer, as the next line still needs its other button.
    FrameNotify(FrameGetChild(dialog, UI_RECONNECT_CHILD_NO), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    FrameNotify(FrameGetChild(dialog, UI_RECONNECT_CHILD_YES), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    std::vector<unsigned> codes;
    // Keeps what the dialog itself told its parent, in the order it was sent.
    for (const Notified& n : g_notified)
        if (n.childId == dialog)
            codes.push_back(n.notifyId);
    EXPECT_EQ(codes, (std::vector<unsigned>{UI_RECONNECT_NOTIFY_NO, UI_RECONNECT_NOTIFY_YES}));
}

}  // namespace
