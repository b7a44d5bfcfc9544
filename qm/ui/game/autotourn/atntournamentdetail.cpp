// The details of one tournament: its title and start date, a description,
// its state with times, its format, an extra count and the tickets it awards.
#include <algorithm>
#include <cstdio>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/consttime.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/autotourn/atnint.h"

namespace {

// These codes name the child frames and say nothing about their place on screen; that comes from
// ORDER.
enum : unsigned { C_DESC = 0, C_EXTRA = 1, C_TICKET = 2, C_TITLE = 3, C_FORMAT = 4, C_STATE = 5 };
// Top to bottom order on screen. Creation, layout and measuring walk this same array, so a new
// line needs a code here to be created and placed.
const unsigned ORDER[] = {C_TITLE, C_DESC, C_STATE, C_FORMAT, C_EXTRA, C_TICKET};
// TEXT_FORMAT is indexed by the tournament's type, so it needs one entry for each value below
// MISSION_TOURN_TYPES.
const unsigned TEXT_EXTRA = 63452, TEXT_TICKETS = 69946, TEXT_FORMAT[MISSION_TOURN_TYPES] = {59856, 61748};
const unsigned TEXT_STATE_LINE = 62465, TEXT_SCHEDULED = 59861, TEXT_NEXT = 59862, TEXT_RUNNING = 73510,
               TEXT_FINAL = 73511, TEXT_OVER = 59879;
// The tickets' names live in the constant tables, which hold none yet: the
// line names the ticket type by its number.
const unsigned TEXT_PLAIN = 8;

// The panel keeps the tournament's id and no pointer to its record; Update looks the record up
// afresh each time. Set stores the id without drawing, so a change of tournament takes Set and
// then Update.
class CAtnDetail : public CUiCtl {
public:
    void OnCreate(void*) override {
        for (unsigned code : ORDER) {
            const FrameId text = FrameCreate(m_frameId, 0x300, code, CtlTextProc, 0);
            if (code == C_TITLE)
                FrameSetTextStyle(text, 8);
        }
    }
    // Places the lines from the top edge down; y grows upwards, so top starts at the client height
    // and shrinks. With a height of 100 and a title 20 high, the title sits at 78 to 98 and the
    // next line starts from 76: 2 units above and 2 below each line.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight;
        const float width = std::max(1.f, l.clientWidth);
        for (unsigned code : ORDER) {
            const FrameId child = FrameGetChild(m_frameId, code);
            // A hidden line takes no room, so the lines after it move up.
            if (!FrameIsShown(child))
                continue;
            const FrameVec2 s = FrameMeasure(child, {width, 0});
            FrameSetRect(child, {0, top - s.y - 2}, {width, s.y});
            top -= s.y + 4 + (code == C_DESC ? FrameGetFontHeight(m_frameId) : 0);
        }
    }
    // Has to add up the same amounts that OnLayout takes off, or the lines would not fit the
    // height reported here. A title of 20 and a description of 40 with a font height of 12 give 24
    // + 56 = 80.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = 0;
        for (unsigned code : ORDER) {
            const FrameId child = FrameGetChild(m_frameId, code);
            if (FrameIsShown(child))
                height += FrameMeasure(child, {m.innerWidth, 0}).y + 4 + (code == C_DESC ? FrameGetFontHeight(m_frameId) : 0);
        }
        *m.result = {m.innerWidth, height};
    }
    void Set(uint32_t id) { m_tournId = id; }
    void Update() {
        // Before the first Set there is no id to look up, and the lines stay as created.
        if (!m_tournId)
            return;
        const MissionCliTournament* t = MissionCliFindTournament(m_tournId);
        if (!t) {
            // The window's check sends it away next; the panel keeps its last content.
            LogPrintf(LOG_INFO, "AtnTournamentDetail: tournament %u is gone", m_tournId);
            return;
        }
        // The text is encoded just for a nonzero count; at zero the line is hidden and OnLayout
        // closes the gap.
        FrameShow(Child(C_EXTRA), t->extraCount != 0);
        if (t->extraCount) {
            const TextParam p[] = {{TEXT_PARAM_NUM1, t->extraCount}, {}};
            CtlTextSetCodedText(Child(C_EXTRA), TextEncodeParams(TEXT_EXTRA, p));
        }
        {
            // The ticket's name is encoded first and then put into the ticket line as a segment.
            // Both buffers are declared before the parameters that point into them and live until
            // the line is set.
            TArray<wchar_t> ticket;
            // Ten digits for 4294967295 and the terminator need 11 characters, so 12 are enough.
            wchar_t number[12];
            swprintf(number, 12, L"%u", (unsigned)t->ticketType);
            const TextParam tp[] = {{TEXT_PARAM_STR1, 0, number}, {}};
            TextBufferEncodeParams(&ticket, TEXT_PLAIN, tp);
            const TextParam p[] = {{TEXT_PARAM_NUM1, t->ticketCount}, {TEXT_PARAM_SEGMENT1, 0, ticket.Ptr()}, {}};
            CtlTextSetCodedText(Child(C_TICKET), TextEncodeParams(TEXT_TICKETS, p));
        }
        FrameShow(Child(C_DESC), t->descText != ATN_TEXT_NONE);
        // One buffer serves the description and the title in turn, so each text goes to its
        // control before the next call reuses the buffer.
        TArray<wchar_t> buffer;
        if (t->descText != ATN_TEXT_NONE)
            CtlTextSetCodedText(Child(C_DESC), AtnTournamentGetDescription(*t, &buffer));
        CtlTextSetCodedText(Child(C_TITLE), AtnTournamentGetTitle(*t, &buffer));
        const TextParam fp[] = {{TEXT_PARAM_NUM1, t->formatA}, {TEXT_PARAM_NUM1 + 1, t->formatB}, {}};
        CtlTextSetCodedText(Child(C_FORMAT), TextEncodeParams(TEXT_FORMAT[t->type], fp));
        // The state is built on its own and then inserted as a segment into the common state line.
        TArray<wchar_t> state;
        StateText(*t, &state);
        const TextParam sp[] = {{TEXT_PARAM_SEGMENT1, 0, state.Ptr()}, {}};
        CtlTextSetCodedText(Child(C_STATE), TextEncodeParams(TEXT_STATE_LINE, sp));
        // Lines may have appeared, vanished or changed height, which affects both their places and
        // the panel's own measured height.
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // Picks the text by period: 0 gives the planned start and end, 1 the time of the next match, 2
    // to 4 the current match and the rest the closing text.
    static void StateText(const MissionCliTournament& t, TArray<wchar_t>* out) {
        wchar_t clockA[CONST_TIME_CLOCK_CHARS], clockB[CONST_TIME_CLOCK_CHARS], date[16];
        TArray<wchar_t> match;
        switch (t.period) {
        case 0: {
            ConstTimeClockText(TimeSecondsToFileTime(t.startTime), 2, clockA);
            ConstTimeClockText(TimeSecondsToFileTime(t.endTime), 2, clockB);
            AtnDateText(t.startTime, date);
            // The order is start clock, date, end clock. The one date is that of the start; the
            // end is given by its clock alone.
            const TextParam p[] = {{TEXT_PARAM_STR1, 0, clockA}, {TEXT_PARAM_STR1 + 1, 0, date}, {TEXT_PARAM_STR1 + 2, 0, clockB}, {}};
            TextBufferEncodeParams(out, TEXT_SCHEDULED, p);
            return;
        }
        case 1: {
            ConstTimeClockText(TimeSecondsToFileTime(t.nextTime), 2, clockA);
            AtnDateText(t.nextTime, date);
            const TextParam p[] = {{TEXT_PARAM_STR1, 0, clockA}, {TEXT_PARAM_STR1 + 1, 0, date}, {}};
            TextBufferEncodeParams(out, TEXT_NEXT, p);
            return;
        }
        case 2:
        case 3:
        case 4: {
            const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, AtnMatchText(t, &match)}, {}};
            // Periods 2 and 3 share a text; 4 has its own around the same match text.
            TextBufferEncodeParams(out, t.period == 4 ? TEXT_FINAL : TEXT_RUNNING, p);
            return;
        }
        default: TextBufferEncodeId(out, TEXT_OVER); return;  // 5: the mission client keeps no other
        }
    }
    // 0 means that no tournament has been set.
    uint32_t m_tournId = 0;
};

}  // namespace

int AtnTournamentDetailProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case ATN_DETAIL_MSG_UPDATE:
        // Without an instance behind the header there is nothing to update, and the message counts
        // as handled.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnDetail>(*hdr)->Update();
        return 0;
    case ATN_DETAIL_MSG_SET:
        // The id travels in the pointer value itself; p1 is not an address here.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnDetail>(*hdr)->Set((uint32_t)(uintptr_t)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CAtnDetail>(hdr, p1, p2);
}
