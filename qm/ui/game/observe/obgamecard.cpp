// The card of the selected game: both teams in their colours with their
// tabards, the mission and how long the game has been running, counted on in
// whole minutes every 30 seconds.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/const/constteamcolor.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/observe/obint.h"
#include "qm/ui/game/observe/obrules.h"
#include "qm/ui/uitabard.h"

namespace {

// Shows one observed game, chosen by key through OB_CARD_MSG_SHOW. Show looks the game up, copies
// its minutes, fills the texts and tabards and starts the timer; from then on OnTimer advances the
// local count without reading the entry again. Time turns that count into text for both. Key 0
// hides the children and stops the timer.
const unsigned TEXT_VERSUS = 833, TEXT_NO_TEAM = 834, TEXT_TIME = 829, TEXT_UNIT_FIRST = 91750;
// ShowAll walks from K_TEAM1 to K_TABARD2, so the codes must stay consecutive with these two at
// the ends.
enum : unsigned { K_TEAM1 = 0, K_TEAM2 = 1, K_VERSUS = 2, K_MISSION = 3, K_TIME = 4, K_TABARD1 = 5, K_TABARD2 = 6 };
const unsigned TIMER = 0;
const float TICK_SECONDS = 30, TABARD = 40, GAP = 4, LINE = 18;

class CObGameCard : public CUiCtl {
public:
    void OnCreate(void*) override {
        static const struct {
            unsigned code, style, textStyle;
            const wchar_t* name;
        } TEXTS[] = {{K_TEAM1, 0xa0000, 8, L"TxtTeam1"},   {K_TEAM2, 0xa0000, 8, L"TxtTeam2"},
                     {K_VERSUS, 0xa4000, 0, L"TxtVersus"}, {K_MISSION, 0xa0000, 7, L"TxtMission"},
                     {K_TIME, 0xa0000, 0, L"TxtTime"}};
        for (const auto& t : TEXTS) {
            const FrameId text = FrameCreate(m_frameId, t.style, t.code, CtlTextProc, 0, t.name);
            if (t.textStyle)
                FrameSetTextStyle(text, t.textStyle);
        }
        CtlTextSetCodedText(Child(K_VERSUS), TextEncodeId(TEXT_VERSUS));
        FrameSendMsg(Child(K_VERSUS), CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)64, nullptr);
        FrameCreate(m_frameId, 0, K_TABARD1, UiTabardProc, 0, L"TabardTeam1");
        FrameCreate(m_frameId, 0, K_TABARD2, UiTabardProc, 0, L"TabardTeam2");
        // Nothing is visible until Show receives a key.
        ShowAll(false);
    }
    void OnTimer(const FrameMsgTimer* timer) override {
        if (timer->code != TIMER)
            return;
        const uint32_t before = m_minutes;
        ObCardTick(&m_minutes, &m_lastMs, TimeGetMs());
        // The text is rebuilt only when a tick completes a minute; the timer is set again either
        // way to keep the count going.
        if (m_minutes != before)
            Time();
        FrameSetTimer(m_frameId, TIMER, TICK_SECONDS);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float w = l.clientWidth, h = l.clientHeight, half = w / 2;
        float top = h;
        FrameSetRect(Child(K_TABARD1), {GAP, top - TABARD}, {TABARD, TABARD});
        FrameSetRect(Child(K_TABARD2), {w - GAP - TABARD, top - TABARD}, {TABARD, TABARD});
        FrameSetRect(Child(K_VERSUS), {half - 20, top - TABARD / 2 - LINE / 2}, {40, LINE});
        // What is left of half the width after the tabard, its gaps and half of the 40 wide middle
        // text. At width 300 that is 150 - 40 - 8 - 20 = 82: team one spans 48 to 130, the middle
        // 130 to 170, team two 170 to 252. A narrow card gets 1, never a negative width.
        const float team = std::max(1.f, half - TABARD - 2 * GAP - 20);
        FrameSetRect(Child(K_TEAM1), {TABARD + 2 * GAP, top - TABARD / 2 - LINE / 2}, {team, LINE});
        FrameSetRect(Child(K_TEAM2), {half + 20, top - TABARD / 2 - LINE / 2}, {team, LINE});
        top -= TABARD + GAP;
        FrameSetRect(Child(K_MISSION), {GAP, top - LINE}, {std::max(1.f, w - 2 * GAP), LINE});
        top -= LINE;
        FrameSetRect(Child(K_TIME), {GAP, top - LINE}, {std::max(1.f, w - 2 * GAP), LINE});
    }
    // Takes the width offered; the height is fixed at 40 + 4 + 36 + 4 = 84.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, TABARD + GAP + 2 * LINE + GAP};
    }
    // A key other than 0 must name a game in the observe list, or the assert fires.
    void Show(uint32_t key) {
        if (!key) {
            ShowAll(false);
            FrameKillTimer(m_frameId, TIMER);
            return;
        }
        const MissionCliObserveGame* game = MissionCliFindObserveEntry(key);
        ASSERT_TEXT(game, "game");
        ShowAll(true);
        m_minutes = game->minutes;
        // Paired with m_minutes: later ticks count from this moment, so both are reset together
        // whenever a game is shown.
        m_lastMs = TimeGetMs();
        Time();
        FrameSetTimer(m_frameId, TIMER, TICK_SECONDS);
        Team(K_TEAM1, K_TABARD1, game->teams[0]);
        if (game->teamCount == 2) {
            Team(K_TEAM2, K_TABARD2, game->teams[1]);
        } else {
            // Without a second team its side is still filled in, or the previous game's name,
            // colour and tabard would stay.
            CtlTextSetCodedText(Child(K_TEAM2), TextEncodeId(TEXT_NO_TEAM));
            const uint32_t colour = UI_TEXT_NORMAL;
            FrameSendMsg(Child(K_TEAM2), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
            const UiTabardRecord plain = {MISSION_TEAM_COLORS, nullptr};
            FrameSendMsg(Child(K_TABARD2), UI_TABARD_MSG_SET, (void*)&plain, nullptr);
        }
        const ConstMissionClientData& mission = ConstMissionGetClientData(game->mission);
        CtlTextSetCodedText(Child(K_MISSION), TextEncodeId(mission.words[CONST_MISSION_WORD_NAME]));
        FrameInvalidateLayout(m_frameId);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void ShowAll(bool shown) {
        for (unsigned code = K_TEAM1; code <= K_TABARD2; ++code)
            FrameShow(Child(code), shown);
    }
    // Name and colour fall back separately: an empty name gives the no-team text, colour 0 the
    // normal text colour and MISSION_TEAM_COLORS for the tabard.
    void Team(unsigned text, unsigned tabard, const MissionCliObserveTeam& team) {
        CtlTextSetCodedText(Child(text), team.name[0] ? team.name : TextEncodeId(TEXT_NO_TEAM));
        // Passed by address below, so it has to be a variable that lives through the call.
        const uint32_t colour = team.color ? ConstColorTeamGetTextColor(team.color) : UI_TEXT_NORMAL;
        FrameSendMsg(Child(text), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        const UiTabardRecord record = {team.color ? team.color : MISSION_TEAM_COLORS, nullptr};
        FrameSendMsg(Child(tabard), UI_TABARD_MSG_SET, (void*)&record, nullptr);
    }
    void Time() {
        TimeDuration d;
        TimeSplitDuration(m_minutes * 60, &d);
        const unsigned unit = std::clamp(d.unit, (unsigned)TIME_UNIT_MINUTES, (unsigned)TIME_UNIT_DAYS);
        // The unit is held between minutes and days, and a changed unit needs a new count. Below a
        // minute it is 0; past days it is whole days, so 20160 minutes become 20160 / 1440 = 14.
        if (unit != d.unit)
            d.count = d.unit < TIME_UNIT_MINUTES ? 0 : m_minutes / 1440;
        TArray<wchar_t> amount;
        const TextParam count[] = {{TEXT_PARAM_NUM1, d.count}, {}};
        // The unit texts follow each other in the order of the units, starting with minutes at
        // 91750. The encoded amount is then nested in the time text, so the buffer must last until
        // that is encoded.
        TextBufferEncodeParams(&amount, TEXT_UNIT_FIRST + unit - TIME_UNIT_MINUTES, count);
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, amount.Ptr()}, {}};
        CtlTextSetCodedText(Child(K_TIME), TextEncodeParams(TEXT_TIME, params));
    }
    uint32_t m_minutes = 0, m_lastMs = 0;
};

}  // namespace

int GmObGameCardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // Handled only when the frame already has an instance to show on; otherwise the message goes
    // on to the common proc. The key is the value of p1, not a pointer.
    if (hdr->msgId == OB_CARD_MSG_SHOW && hdr->param && *hdr->param) {
        UiCtlInstance::Ptr<CObGameCard>(*hdr)->Show((uint32_t)(uintptr_t)p1);
        return 0;
    }
    return UiCtlInstanceProc<CObGameCard>(hdr, p1, p2);
}
