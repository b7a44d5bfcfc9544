// Countdowns and the reconnect question: a float of seconds shown as
// minutes and seconds, and the dialog that offers to reconnect to a game,
// whose yes button may wait three seconds while a timer counts down.
#pragma once

#include "engine/frame/frame.h"

struct Countdown {
    float seconds;
};
void CountdownSetSeconds(Countdown* countdown, int seconds);
// changed: the whole-second value differs from before.
void CountdownAdd(Countdown* countdown, float seconds, bool* changed);
int CountdownGetSeconds(const Countdown& countdown);  // rounded down
// Coded text 1130 with the minutes and seconds of the absolute whole-second
// value, two digits each; valid until the text scratch is freed.
const wchar_t* CountdownFormat(const Countdown& countdown);

// "DlgReconnect". Create parameter: a pointer to the record below. Its parent
// hears 6 when yes is clicked and 7 for no.
struct UiReconnectCreate {
    unsigned countdown;    // non-zero: yes waits three seconds
    const wchar_t* coded;  // the question
};
enum : unsigned {
    UI_RECONNECT_CHILD_ICON = 0,
    UI_RECONNECT_CHILD_MESSAGE = 1,
    UI_RECONNECT_CHILD_TIMER = 2,
    UI_RECONNECT_CHILD_YES = 3,
    UI_RECONNECT_CHILD_NO = 4,
};
const unsigned UI_RECONNECT_NOTIFY_YES = 6;
const unsigned UI_RECONNECT_NOTIFY_NO = 7;
int UiReconnectDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);
