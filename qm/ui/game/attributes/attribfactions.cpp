// The factions page: a bar per faction standing in a scrolling list,
// faction 2 first; the other three only on the mission's world 2 or once
// any of their totals is not 0. Each row keeps a gap above it unless it is
// the first shown and a line below unless it is the last.
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclistat.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/attributes/attributes.h"

namespace {

const unsigned ROW_MSG_FLAGS = 70;
const unsigned CHILD_SEPARATOR = 0, CHILD_BAR = 2;
const unsigned BAR_SKIN = 6, TEXT_STANDING = 31262, TEXT_NONE = 3;
const float GAP = 6;
const uint32_t WORLD_OF_FACTIONS = 2;

// Per faction: its current and total statistics and its tip text.
struct Faction {
    // current and total index the client's statistics; tip is the text that shows the total.
    unsigned current, total, tip;
};
// Indexed by faction. The totals 2, 4 and 6 of factions 0, 1 and 3 are the same statistics that
// GmAttribFactionsShown and GmAttribFactionsProc test by number, so a change here has to be made
// there too.
const Faction FACTIONS[CHAR_FACTIONS] = {{1, 2, 695}, {3, 4, 696}, {11, 12, 27708}, {5, 6, 95124}};

// One faction's row. The list decides through ROW_MSG_FLAGS whether it is the first or the last
// shown, and its height and separator follow from that; the numbers it reads from the client
// itself.
class CFactionRow : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // Here the word behind createParam is the faction number itself, not the address of a
        // record.
        m_faction = (unsigned)*(const uintptr_t*)createParam;
        ASSERT_TEXT(m_faction < CHAR_FACTIONS, "m_charFaction < CHAR_FACTIONS");
        const FrameId bar = FrameCreate(m_frameId, 0x300, CHILD_BAR, UiCtlProgressStatProc, 0);
        FrameSetMouseFlags(bar, 0, ~0u);
        FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, (void*)(uintptr_t)BAR_SKIN, nullptr);
        Update();
        FrameRegisterBroadcast(m_frameId, UI_MSG_STAT_CHANGED);
        // Each row listens for its own faction's maximum. FactionRowProc has no case for this
        // message by name; it arrives in the default branch there.
        FrameRegisterBroadcast(m_frameId, UI_MSG_FACTION_MAX[m_faction]);
    }
    // y grows upwards: the bar hangs from the top, below the gap, and the separator lies on the
    // bottom edge. The space between them is what OnMeasure added, so the two methods have to
    // change together.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight - (m_flags & GM_ATTRIB_ROW_FIRST ? 0 : GAP);
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR);
        const FrameVec2 b = FrameMeasure(bar, {l.clientWidth, 0});
        FrameSetRect(bar, {0, top - b.y}, {l.clientWidth, b.y});
        if (const FrameId line = FrameGetChild(m_frameId, CHILD_SEPARATOR)) {
            const FrameVec2 s = FrameMeasure(line, {l.clientWidth, 0});
            FrameSetRect(line, {0, 0}, {l.clientWidth, s.y});
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const FrameVec2 b = FrameMeasure(FrameGetChild(m_frameId, CHILD_BAR), {m.innerWidth, 0});
        float h = b.y + (m_flags & GM_ATTRIB_ROW_FIRST ? 0 : GAP);
        if (const FrameId line = FrameGetChild(m_frameId, CHILD_SEPARATOR))
            h += GAP + FrameMeasure(line, {m.innerWidth, 0}).y;
        *m.result = {b.x, h};
    }
    void SetFlags(unsigned flags) {
        if (flags == m_flags)
            return;
        const bool wasLast = m_flags & GM_ATTRIB_ROW_LAST, last = flags & GM_ATTRIB_ROW_LAST;
        m_flags = flags;
        // The second test is for the first call: m_flags starts with all bits set, so wasLast is
        // true although no separator was ever made. Entering here for a last row without a line
        // does nothing.
        if (wasLast != last || !FrameGetChild(m_frameId, CHILD_SEPARATOR)) {
            if (last) {
                if (const FrameId line = FrameGetChild(m_frameId, CHILD_SEPARATOR))
                    FrameDestroy(line);
            } else if (!FrameGetChild(m_frameId, CHILD_SEPARATOR)) {
                const FrameId line = FrameCreate(m_frameId, 0x300, CHILD_SEPARATOR, UiCtlSeparatorProc, 0);
                FrameSetOpacity(line, 0.5f);
            }
        }
        // The flags alone change the height, even when the separator stays, so both the row's own
        // layout and the size it reports have to be renewed.
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    // Needs the bar to exist. It sends the maximum with message 74, the current standing with 72
    // and the caption holding both with 76.
    void Update() {
        const Faction& f = FACTIONS[m_faction];
        const uint32_t current = CharCliStatGet(f.current), maximum = CharCliFactionGetMax(m_faction);
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR);
        CtlSendMsg74Arg(bar, maximum);
        CtlSendMsg72Arg(bar, current);
        const TextParam params[] = {{TEXT_PARAM_NUM1, current}, {TEXT_PARAM_NUM1 + 1, maximum}, {}};
        CtlSendMsg76Arg(bar, TextEncodeParams(TEXT_STANDING, params));
        const TextParam tip[] = {{TEXT_PARAM_NUM1, CharCliStatGet(f.total)}, {}};
        const wchar_t* text = TextEncodeParams(f.tip, tip);
        // The size is in bytes and counts the terminating zero: a text of 9 characters gives 10 *
        // sizeof(wchar_t).
        FrameSetTip(m_frameId, 0, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
        FrameUpdateTip(m_frameId, FRAME_TIP_RIGHT | FRAME_TIP_TOP, FRAME_TIP_LEFT | FRAME_TIP_TOP, {0, 0});
    }
    // No real set of flags equals ~0u, so the first SetFlags is never dropped as unchanged.
    unsigned m_faction = 0, m_flags = ~0u;
};

int FactionRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case ROW_MSG_FLAGS: UiCtlInstance::Ptr<CFactionRow>(*hdr)->SetFlags((unsigned)(uintptr_t)p1); return 0;
    case UI_MSG_STAT_CHANGED: {
        CFactionRow* row = UiCtlInstance::Ptr<CFactionRow>(*hdr);
        const unsigned stat = (unsigned)(uintptr_t)p1;
        // The broadcast comes for any statistic; a row redraws for its own two, the bar's value
        // and the tip's total.
        if (stat == FACTIONS[row->m_faction].current || stat == FACTIONS[row->m_faction].total)
            row->Update();
        return 0;
    }
    default:
        // Other notifications in this range, such as the faction's maximum, carry nothing the row
        // needs, as Update reads the values afresh.
        if (hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST) {
            UiCtlInstance::Ptr<CFactionRow>(*hdr)->Update();
            return 0;
        }
        break;
    }
    return UiCtlInstanceProc<CFactionRow>(hdr, p1, p2);
}

// Creates all four rows once and later only shows or hides them, so Refresh never adds or removes
// a list item.
class CFactions : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, 0x20080, 0, UiCtlViewProc, 0);
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
        // Faction 2 first.
        for (unsigned faction : {2u, 0u, 1u, 3u})
            CtlFrameListAddItem(List(), {0, faction, FactionRowProc, faction});
        // Runs after the rows are added, since it looks each one up by its faction number and
        // sends it its flags.
        Refresh();
        FrameRegisterBroadcast(m_frameId, UI_MSG_STAT_CHANGED);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, 0), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    FrameId List() const { return CtlViewGetPage(FrameGetChild(m_frameId, 0)); }
    void Refresh() {
        uint32_t stats[CHAR_STATS];
        for (unsigned s = 0; s < CHAR_STATS; ++s)
            stats[s] = CharCliStatGet(s);
        unsigned shown[CHAR_FACTIONS];
        const unsigned mission = MissionCliGetMission();
        // A mission number outside the table counts as world 0, which leaves the decision to the
        // totals.
        const uint32_t world = mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_KIND] : 0;
        const unsigned n = GmAttribFactionsShown(world, stats, shown);
        for (unsigned faction = 0; faction < CHAR_FACTIONS; ++faction) {
            const FrameId row = FrameGetChild(List(), faction);
            unsigned flags = 0;
            bool visible = false;
            // Only the first n entries of shown are filled. With n = 1, faction 2 is both first
            // and last; with n = 4, faction 2 is the first, faction 3 the last and the two between
            // get 0.
            for (unsigned i = 0; i < n; ++i)
                if (shown[i] == faction) {
                    visible = true;
                    flags = (i == 0 ? GM_ATTRIB_ROW_FIRST : 0) | (i + 1 == n ? GM_ATTRIB_ROW_LAST : 0);
                }
            FrameShow(row, visible);
            // Hidden rows are sent flags too, namely 0. When one becomes visible, the same pass
            // gives it its proper place.
            FrameSendMsg(row, ROW_MSG_FLAGS, (void*)(uintptr_t)flags, nullptr);
        }
    }
};

}  // namespace

// Writes 1 or 4 entries and returns how many; stats must reach at least index 6. The order 2, 0,
// 1, 3 has to match the order in which CFactions adds its rows, or the first and last flags would
// land on the wrong ones.
unsigned GmAttribFactionsShown(uint32_t world, const uint32_t stats[], unsigned out[4]) {
    const bool all = world == WORLD_OF_FACTIONS || stats[2] || stats[4] || stats[6];
    unsigned n = 0;
    out[n++] = 2;
    if (all)
        for (unsigned faction : {0u, 1u, 3u})
            out[n++] = faction;
    return n;
}

int GmAttribFactionsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_STAT_CHANGED) {
        const uintptr_t stat = (uintptr_t)p1;
        // These are the totals GmAttribFactionsShown tests. Other statistics cannot change which
        // rows are shown, and the rows update their own numbers.
        if (stat == 2 || stat == 4 || stat == 6)
            UiCtlInstance::Ptr<CFactions>(*hdr)->Refresh();
        return 0;
    }
    return UiCtlInstanceProc<CFactions>(hdr, p1, p2);
}
