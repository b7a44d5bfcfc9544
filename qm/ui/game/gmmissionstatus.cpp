// The mission status panel: its rows made, replaced and removed by the
// notifications, and laid out with the header. Records come from other
// modules' broadcasts: one shorter than it must be is dropped with a log line.
#include "qm/ui/game/gmmissionstatus.h"

#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"

namespace {

// Unlike the messages below, this one is not registered as a broadcast in OnCreate; it has to be
// sent to the panel's frame itself.
const unsigned MSG_PARTY_WAIT = 70;
const unsigned MSG_CLOCK_GONE = 0x10000091, MSG_CLOCK = 0x10000092, MSG_LEADER_WAIT = 0x10000116,
               MSG_REDIRECT = 0x1000012B, MSG_REDIRECT_DONE = 0x1000012E, MSG_PARTY_ROW = 0x1000013B;
const unsigned ROW_STYLE = 0x300;
const unsigned TEXT_WAITING_FOR = 59834, TEXT_SOMEONE = 3;
const float CLOCK_FADE_SECONDS = 0.25f;

GmMissionStatusSource s_source;

// These three structs are laid directly over the broadcast's bytes, so field order and types must
// match what the sender writes.
struct ClockMsg {
    uint32_t boxed, noClock;
    const wchar_t* text;
};
struct RedirectMsg {
    const wchar_t* text;
    uint32_t flag, seconds;
};
struct PartyRowMsg {
    const wchar_t* text;
    uint32_t flags, value, seconds;
};

bool HasText(const wchar_t* text) {
    return text && text[0];
}

// The broadcast's word: its first payload word, or the value itself.
uint32_t Word(void* data) {
    if (FrameGetBroadcastBytes() >= sizeof(uint32_t))
        return data ? *(const uint32_t*)data : 0;
    return (uint32_t)(uintptr_t)data;
}

template <class T>
const T* Record(void* data, const char* what) {
    // Only a minimum size is checked, so a longer record is accepted and its extra bytes are
    // ignored. The returned pointer refers to the broadcast's own data and is used only while the
    // message is handled.
    if (data && FrameGetBroadcastBytes() >= sizeof(T))
        return (const T*)data;
    LogPrintf(LOG_ERROR, "GmMissionStatus: %s dropped: %u bytes", what, FrameGetBroadcastBytes());
    return nullptr;
}

// The panel has no fields of its own: which rows exist is told by its children, one per code, and
// every change ends in Changed to bring the header and layout into line.
class CGmMissionStatus : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        for (unsigned msg : {MSG_LEADER_WAIT, MSG_REDIRECT, MSG_REDIRECT_DONE, MSG_PARTY_ROW, MSG_CLOCK_GONE, MSG_CLOCK})
            FrameRegisterBroadcast(m_frameId, msg);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameVec2 sizes[GM_STATUS_CHILDREN] = {};
        const GmStatusLayout layout = Arrange({l.clientWidth, l.clientHeight}, sizes);
        // A hidden child is placed as well, but with size zero, because Arrange measures only what
        // is shown.
        for (unsigned code = GM_STATUS_HEADER; code < GM_STATUS_CHILDREN; ++code)
            if (const FrameId child = FrameGetChild(m_frameId, code))
                FrameSetRect(child, layout.row[code], sizes[code]);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        FrameVec2 sizes[GM_STATUS_CHILDREN] = {};
        // The panel takes at least the space offered and grows with its content: 200 by 50 offered
        // and 180 by 80 needed gives 200 by 80.
        const FrameVec2 s = Arrange({m.innerWidth, m.innerHeight}, sizes).size;
        *m.result = {s.x > m.innerWidth ? s.x : m.innerWidth, s.y > m.innerHeight ? s.y : m.innerHeight};
    }
    void Message(unsigned msgId, void* data) {
        switch (msgId) {
        case MSG_PARTY_WAIT:
        case MSG_LEADER_WAIT: PartyWait(Word(data)); break;
        case MSG_CLOCK_GONE: Remove(GM_STATUS_GAME_CLOCK); break;
        case MSG_CLOCK:
            if (const ClockMsg* m = Record<ClockMsg>(data, "the mission clock")) {
                // The mission's type (none joins in type 4) comes with its record.
                const bool join = MissionCliGetMap() == MISSION_MAP_OUTPOST && Ask(s_source.buildingParty) &&
                                  Ask(s_source.leadsParty);
                // The seconds are 0 because GM_TIMER_MISSION is not a countdown, so SetRow leaves
                // that timer kind alone.
                SetRow(GM_STATUS_GAME_CLOCK, m->text, 0, m->noClock ? GM_TIMER_NONE : GM_TIMER_MISSION,
                       (m->boxed ? GM_ROW_BOXED : 0) | (join ? GM_ROW_BUTTON_1 : 0), 0);
                // SetRow returns nothing, so the new row is looked up by its code. Each clock
                // message builds the row afresh and fades it in again.
                if (const FrameId clock = FrameGetChild(m_frameId, GM_STATUS_GAME_CLOCK))
                    FrameFadeOpacity(clock, 0, 1, CLOCK_FADE_SECONDS, 0);
            }
            break;
        case MSG_REDIRECT:
            if (const RedirectMsg* m = Record<RedirectMsg>(data, "the redirect")) {
                // Empty text withdraws the row. With text, 30 seconds gives a countdown and 0 a
                // row without a timer.
                if (HasText(m->text))
                    SetRow(GM_STATUS_REDIRECT, m->text, m->seconds, m->seconds ? GM_TIMER_COUNTDOWN : GM_TIMER_NONE,
                           m->flag ? GM_ROW_BUTTON_1 : 0, 0);
                else
                    Remove(GM_STATUS_REDIRECT);
            }
            break;
        case MSG_REDIRECT_DONE:
            // Only a word of 0 ends the redirect; any other leaves the row alone. The removal
            // comes first because the party's wait may then take the same slot.
            if (!Word(data)) {
                Remove(GM_STATUS_REDIRECT);
                if (Ask(s_source.partyFlag6))
                    PartyWait(1);
            }
            break;
        case MSG_PARTY_ROW:
            if (const PartyRowMsg* m = Record<PartyRowMsg>(data, "the party's wait")) {
                // The flag bits are independent: 5, which is 4 and 1, gives button 2 and button 0
                // with the tint, but not button 1.
                if (HasText(m->text))
                    SetRow(GM_STATUS_PARTY_WAIT, m->text, m->seconds, m->seconds ? GM_TIMER_COUNTDOWN : GM_TIMER_NONE,
                           (m->flags & 2 ? GM_ROW_BUTTON_1 : 0) | (m->flags & 4 ? GM_ROW_BUTTON_2 : 0) |
                               (m->flags & 1 ? GM_ROW_TINTED | GM_ROW_BUTTON_0 : 0),
                           m->value);
                else
                    Remove(GM_STATUS_PARTY_WAIT);
            }
            break;
        default: break;
        }
    }

private:
    static bool Ask(bool (*f)()) { return f && f(); }

    // Used for both measuring and layout, so the two work from the same sizes. Absent and hidden
    // children count as zero.
    GmStatusLayout Arrange(FrameVec2 panel, FrameVec2 sizes[GM_STATUS_CHILDREN]) {
        for (unsigned code = GM_STATUS_HEADER; code < GM_STATUS_CHILDREN; ++code) {
            const FrameId child = FrameGetChild(m_frameId, code);
            sizes[code] = child && FrameIsShown(child) ? FrameMeasure(child, {0, 0}) : FrameVec2{0, 0};
        }
        const FrameId header = FrameGetChild(m_frameId, GM_STATUS_HEADER);
        return GmStatusLayOut(panel, sizes, header && FrameIsShown(header));
    }
    void Changed() {
        // The header gives way to a redirect or party wait row, but not to the clock. This looks
        // at the children as they are now, so it must run after a row has been made or destroyed.
        if (const FrameId header = FrameGetChild(m_frameId, GM_STATUS_HEADER))
            FrameShow(header, !FrameGetChild(m_frameId, GM_STATUS_REDIRECT) && !FrameGetChild(m_frameId, GM_STATUS_PARTY_WAIT));
        FrameContentSizeChanged(m_frameId);
        FrameInvalidateLayout(m_frameId);
    }
    void Remove(unsigned code) {
        if (const FrameId row = FrameGetChild(m_frameId, code))
            FrameDestroy(row);
        // Runs even when there was no such row, so removing twice does no harm.
        Changed();
    }
    void SetRow(unsigned code, const wchar_t* text, uint32_t seconds, uint32_t timer, uint32_t flags, uint32_t value) {
        // The old row goes first, so that the code never names two children and the lookups in
        // Changed find the new one.
        if (const FrameId old = FrameGetChild(m_frameId, code))
            FrameDestroy(old);
        if (timer == GM_TIMER_COUNTDOWN && !seconds)
            timer = GM_TIMER_NONE;
        const FrameId row = FrameCreate(m_frameId, ROW_STYLE, code, GmMissionStatusRowProc, 0);
        // GM_ROW_BOXED is added to every row, including those whose caller passes no flags. d is a
        // local, so the row must take what it needs from it during the send.
        GmStatusRowData d = {seconds, 0, flags | GM_ROW_BOXED, text, timer, value};
        FrameSendMsg(row, GM_STATUS_ROW_MSG_SET, &d, nullptr);
        Changed();
    }
    void PartyWait(uint32_t word) {
        // When leadsParty says yes nothing changes, not even for a word of 0, so a row already in
        // the slot stays.
        if (Ask(s_source.leadsParty))
            return;
        if (!word) {
            Remove(GM_STATUS_REDIRECT);
            return;
        }
        // Without a callback the leader is 0, which is treated like a party without one: it is
        // logged and the present row is left standing.
        const uint32_t leader = s_source.partyLeader ? s_source.partyLeader() : 0;
        if (!leader) {
            LogPrintf(LOG_ERROR, "GmMissionStatus: the wait for a party without a leader not shown");
            return;
        }
        // A player's name is literal text.
        const wchar_t* name = CharCliPlayerGetName(leader);
        // Without a name the text falls back to TEXT_SOMEONE. The empty last entry ends the list,
        // as no count is passed along.
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name ? TextEncodeLiteral(name) : TextEncodeId(TEXT_SOMEONE)}, {}};
        // The wait shares the redirect's slot, so either replaces the other and ending the
        // redirect clears both.
        SetRow(GM_STATUS_REDIRECT, TextEncodeParams(TEXT_WAITING_FOR, params), 0, GM_TIMER_NONE, GM_ROW_BOXED, 0);
    }
};

}  // namespace

void GmMissionStatusSetSource(const GmMissionStatusSource* source) {
    s_source = source ? *source : GmMissionStatusSource{};
}

const GmMissionStatusSource& GmMissionStatusGetSource() {
    // This is the live source, not a copy: a reference kept by a caller shows whatever is set
    // later.
    return s_source;
}

int GmMissionStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The cases here must match those in Message; one listed only there would go to the instance
    // proc and never reach it.
    if (hdr->param && *hdr->param)
        switch (hdr->msgId) {
        case MSG_PARTY_WAIT:
        case MSG_CLOCK_GONE:
        case MSG_CLOCK:
        case MSG_LEADER_WAIT:
        case MSG_REDIRECT:
        case MSG_REDIRECT_DONE:
        case MSG_PARTY_ROW: ((CGmMissionStatus*)*hdr->param)->Message(hdr->msgId, p1); return 0;
        default: break;
        }
    return UiCtlInstanceProc<CGmMissionStatus>(hdr, p1, p2);
}
