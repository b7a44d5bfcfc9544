// A row of the mission status panel: its clock, message and buttons, drawn
// as a tooltip box or with plain margins.
#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmmissionstatus.h"

namespace {

// Turns a GmStatusRowData into child frames and keeps the clock among them running. The row's
// procedure hands the data to Apply, which sets the box or margins, starts the clock and rebuilds
// the buttons; from then on Clock runs on a frame timer that it sets again at each pass. Clicks
// leave as broadcasts carrying the row's value, or as a join request through the panel's source.
// Layout and measuring share Walk, so both see the same children in the same order.
enum : unsigned { CHILD_BUTTON_0, CHILD_BUTTON_1, CHILD_BUTTON_2, CHILD_CLOCK, CHILD_MESSAGE };
const unsigned BUTTON_STYLE = 0x20300, CLOCK_STYLE = 0x80300, MESSAGE_STYLE = 0x4300;
const unsigned TEXT_STYLE = 8, TEXT_MSG_75 = 8;
const unsigned TEXT_BUTTON_0 = 1210, TEXT_BUTTON_1 = 24, TEXT_BUTTON_2 = 63139;
const unsigned MSG_BUTTON_2_STATE = 0x10000188, MSG_BUTTON_2_QUERY = 0x10000186;
const unsigned MSG_BUTTON_0 = 0x100001A2, MSG_BUTTON_2 = 0x10000187;
const unsigned MSG_BUTTON_URGENT = 77;
const unsigned NOTIFY_CLICKED = 6;
const unsigned TIMER_CLOCK = 0;
const float CLOCK_PERIOD = 0.25f;
const float URGENT_SECONDS = 30;
const float MESSAGE_WIDTH = 300, BUTTON_WIDTH = 100, GAP = 4;
const uint32_t TINT = 0x40FF0000;

int RowMarginsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_GET_MARGINS) {
        *(FrameRect*)p2 = {7, 9, 7, 9};
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

FrameId MakeText(FrameId row, unsigned code, unsigned style) {
    const FrameId text = FrameCreate(row, style, code, CtlTextProc, 0);
    FrameSetTextStyle(text, TEXT_STYLE);
    CtlSendMsg75Arg(text, TEXT_MSG_75);
    return text;
}

class CGmStatusRow : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameRegisterBroadcast(m_frameId, MSG_BUTTON_2_STATE);
        FrameSetMouseFlags(m_frameId, 0, ~0u);
    }
    // Takes a whole new state, not a change: a clock or message the data does not ask for is
    // destroyed. One that stays is reused, while the buttons are built anew.
    void Apply(const GmStatusRowData& d) {
        if (d.clockSeconds && d.timerType == GM_TIMER_NONE)
            LogPrintf(LOG_ERROR, "GmMissionStatus: a clock of %u seconds without a timer shown without it",
                      (unsigned)d.clockSeconds);
        m_flags = d.flags;
        m_value = d.value;
        Box();
        // The old timer must go first, since a row that changes to GM_TIMER_NONE does not reach
        // the FrameSetTimer in Clock.
        FrameTimerKill(m_frameId, TIMER_CLOCK);
        m_timerType = d.timerType;
        if (m_timerType != GM_TIMER_NONE) {
            m_time = m_timerType == GM_TIMER_COUNTDOWN ? (double)d.clockSeconds : 0;
            if (!FrameGetChild(m_frameId, CHILD_CLOCK))
                MakeText(m_frameId, CHILD_CLOCK, CLOCK_STYLE);
            m_shown = -1;
            Clock(true, 0);
        } else if (const FrameId clock = FrameGetChild(m_frameId, CHILD_CLOCK)) {
            FrameDestroy(clock);
        }
        FrameId message = FrameGetChild(m_frameId, CHILD_MESSAGE);
        if (d.text && d.text[0]) {
            if (!message)
                message = MakeText(m_frameId, CHILD_MESSAGE, MESSAGE_STYLE);
            CtlTextSetCodedText(message, d.text);
        } else if (message) {
            FrameDestroy(message);
        }
        Buttons();
        FrameContentSizeChanged(m_frameId);
        FrameInvalidateLayout(m_frameId);
    }
    void OnTimer(const FrameMsgTimer* t) override {
        if (t->code == TIMER_CLOCK)
            Clock(false, t->seconds);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId != NOTIFY_CLICKED)
            return;
        uint32_t value = m_value;
        switch (n->childId) {
        case CHILD_BUTTON_0: FrameBroadcast(MSG_BUTTON_0, &value, sizeof(value)); break;
        case CHILD_BUTTON_2: FrameBroadcast(MSG_BUTTON_2, &value, sizeof(value)); break;
        case CHILD_BUTTON_1:
            // Disabled at once so that a second click does not repeat the request; it stays so
            // until Buttons replaces the button.
            FrameEnable(n->frameId, false);
            if (const auto join = GmMissionStatusGetSource().requestJoin)
                join();
            break;
        default: break;
        }
    }
    // Stacks upwards from y 0 and centres each child. A width of BUTTON_WIDTH marks a button,
    // which gets that width whatever its text measures.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float y = 0;
        Walk([&](FrameId child, float width, float gap) {
            const FrameVec2 s = FrameMeasure(child, {width ? std::min(width, l.clientWidth) : 0, 0});
            const float w = width == BUTTON_WIDTH ? BUTTON_WIDTH : std::min(s.x, l.clientWidth);
            FrameSetRect(child, {(l.clientWidth - w) / 2, y}, {w, s.y});
            y += s.y + gap;
        });
    }
    // Must add up the same heights and gaps as OnLayout, or the children would not fit the frame.
    // A message 20 high, a clock 16 high and one button 24 high make 20 + 4 + 16 + 4 + 24 = 68.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        FrameVec2 size = {0, 0};
        Walk([&](FrameId child, float width, float gap) {
            const FrameVec2 s = FrameMeasure(child, {width, 0});
            size.x = std::max(size.x, width == BUTTON_WIDTH ? BUTTON_WIDTH : s.x);
            size.y += s.y + gap;
        });
        *m.result = size;
    }
    void ButtonState(uint32_t word) {
        if (const FrameId b = FrameGetChild(m_frameId, CHILD_BUTTON_2))
            FrameEnable(b, word == 0);
    }

private:
    // The children from the bottom up: the message, the clock, then the buttons.
    template <class F>
    void Walk(F place) {
        const struct {
            unsigned code;
            float width, gap;
        } order[] = {{CHILD_MESSAGE, MESSAGE_WIDTH, GAP},
                     {CHILD_CLOCK, 0, GAP},
                     {CHILD_BUTTON_2, BUTTON_WIDTH, 0},
                     {CHILD_BUTTON_0, BUTTON_WIDTH, 0},
                     {CHILD_BUTTON_1, BUTTON_WIDTH, 0}};
        // A child that is missing or hidden takes no room and no gap.
        for (const auto& o : order)
            if (const FrameId child = FrameGetChild(m_frameId, o.code); child && FrameIsShown(child))
                place(child, o.width, o.gap);
    }
    // After the first call exactly one of the two classes is pushed, and m_class is what the pop
    // needs. m_boxed and m_marginsPushed tell which; both are false before the first call, when
    // there is nothing to pop. An unchanged state pushes nothing, so repeated calls do not pile up
    // classes.
    void Box() {
        const bool boxed = (m_flags & GM_ROW_BOXED) != 0;
        if (boxed && !m_boxed) {
            if (m_marginsPushed)
                FramePopClass(m_frameId, m_class);
            m_class = FramePushClass(m_frameId, UiCtlTipProc, 0);
            m_marginsPushed = false;
        } else if (!boxed && (m_boxed || !m_marginsPushed)) {
            if (m_boxed)
                FramePopClass(m_frameId, m_class);
            m_class = FramePushClass(m_frameId, RowMarginsProc, 0);
            m_marginsPushed = true;
        }
        m_boxed = boxed;
        if (boxed && (m_flags & GM_ROW_TINTED)) {
            uint32_t tint = TINT;
            FrameSendMsg(m_frameId, UI_TIP_MSG_SET_COLOR, &tint, nullptr);
        }
    }
    // Destroys and recreates rather than changing buttons in place: the urgent message goes to a
    // button only at its creation, so this is also how Clock turns it on or off.
    void Buttons() {
        for (unsigned code : {CHILD_BUTTON_0, CHILD_BUTTON_1, CHILD_BUTTON_2})
            if (const FrameId b = FrameGetChild(m_frameId, code))
                FrameDestroy(b);
        if (m_flags & GM_ROW_BUTTON_2) {
            const FrameId b = FrameCreate(m_frameId, BUTTON_STYLE, CHILD_BUTTON_2, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_BUTTON_2));
            // The broadcast handled by ButtonState may have come before this button existed, so
            // the state is asked for at creation.
            FrameEnable(b, FrameAsk<uint32_t>(m_frameId, MSG_BUTTON_2_QUERY) == 0);
        }
        if (m_flags & GM_ROW_BUTTON_0) {
            const FrameId b = FrameCreate(m_frameId, BUTTON_STYLE, CHILD_BUTTON_0, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_BUTTON_0));
            if (m_flags & GM_ROW_BUTTON_0_URGENT) {
                float half = 0.5f;
                FrameSendMsg(b, MSG_BUTTON_URGENT, &half, nullptr);
            }
        }
        if (m_flags & GM_ROW_BUTTON_1)
            FrameCreate(m_frameId, BUTTON_STYLE, CHILD_BUTTON_1, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_BUTTON_1));
    }
    // Advances the time by what elapsed, not by the timer's period, so late ticks do not make it
    // drift. The text is written when the rounded second changes, or regardless when forced: a
    // mission countdown of 90500 ms rounds to 91 and shows 1:31.
    void Clock(bool forced, float elapsed) {
        switch (m_timerType) {
        case GM_TIMER_COUNTDOWN: m_time = std::max(m_time - elapsed, 0.0); break;
        case GM_TIMER_COUNT_UP: m_time += elapsed; break;
        case GM_TIMER_MISSION: {
            const auto countdown = GmMissionStatusGetSource().countdownMs;
            m_time = countdown ? countdown() / 1000.0 : 0;
            break;
        }
        default: return;
        }
        const long whole = std::lround(m_time);
        if (forced || whole != m_shown) {
            m_shown = whole;
            if (m_timerType == GM_TIMER_COUNTDOWN && (m_flags & GM_ROW_BUTTON_0)) {
                // Tested when the shown second changes. With quarter-second ticks 30.25 already
                // shows 0:30 but is not urgent; the flag goes up at 29.25, when the text turns to
                // 0:29. A countdown started at 30 is urgent at once.
                const bool urgent = m_time <= URGENT_SECONDS;
                // Comparing with the flag first means the buttons are rebuilt on a crossing, not
                // at each second. A flag set by the sender is cleared here while more than 30
                // seconds remain.
                if (urgent != ((m_flags & GM_ROW_BUTTON_0_URGENT) != 0)) {
                    m_flags = urgent ? m_flags | GM_ROW_BUTTON_0_URGENT : m_flags & ~GM_ROW_BUTTON_0_URGENT;
                    Buttons();
                    FrameContentSizeChanged(m_frameId);
                }
            }
            wchar_t text[16];
            GmStatusClockText((uint32_t)whole, text);
            if (const FrameId clock = FrameGetChild(m_frameId, CHILD_CLOCK))
                CtlTextSetCodedText(clock, TextEncodeLiteral(text));
        }
        FrameSetTimer(m_frameId, TIMER_CLOCK, CLOCK_PERIOD);
    }

    uint32_t m_value = 0, m_flags = 0, m_timerType = GM_TIMER_MISSION;
    unsigned m_class = 0;
    bool m_boxed = false, m_marginsPushed = false;
    double m_time = 0;
    long m_shown = -1;
};

}  // namespace

// Handles the two messages that carry data to an existing row and leaves the rest to the common
// instance code. A set message without data is swallowed without effect.
int GmMissionStatusRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CGmStatusRow* row = hdr->param ? (CGmStatusRow*)*hdr->param : nullptr;
    if (row && hdr->msgId == GM_STATUS_ROW_MSG_SET) {
        if (p1)
            row->Apply(*(const GmStatusRowData*)p1);
        return 0;
    }
    if (row && hdr->msgId == MSG_BUTTON_2_STATE) {
        row->ButtonState(p1 ? *(const uint32_t*)p1 : 0);
        return 0;
    }
    return UiCtlInstanceProc<CGmStatusRow>(hdr, p1, p2);
}
