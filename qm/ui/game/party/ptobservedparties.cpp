// The observed parties' HUD ("ObservedPartiesHud", while observing): side by
// side, the rosters of the team parties whose members the observer sees, in
// the corner of the HUD toward the nearer screen edges. While the pointer
// rests on the panel the rosters stay as they are.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "qm/char/cli/charcliobserve.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/party/party.h"

namespace {

// A roster's child code is its party id plus CHILD_CODE_BASE, so party 3 has code 0x1000003;
// OnLayout subtracts the base to get from a child back to its party.
const unsigned PANEL = 0, CHILD_CODE_BASE = 0x1000000, ROSTER_STYLE = 0x17300;
const unsigned MSG_OBSERVED_PARTY_CHANGED = 0x10000129;
// ROSTER_WIDTH is what a roster asks for, ROSTER_SLOT the width used to count how many fit; in a
// narrow panel rosters become slimmer than they asked.
const float ROSTER_WIDTH = 280, ROSTER_SLOT = 220, GAP = 4;

class CObservedParties : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameShow(m_frameId, false);
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_HOVER);
        // Registered before the report is requested, so that a broadcast sent during that request
        // is not missed.
        FrameRegisterBroadcast(m_frameId, UI_MSG_OBSERVED_TEAMS);
        CharCliReportObservedTeams();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Only the first n parties get a place. At a width of 500, 500 / 220 rounds up to 3, so
        // three parties share the width at about 166 each, less the gap.
        const unsigned n = Shown(l.clientWidth);
        bool changed = false;
        for (unsigned i = 0; i < n; ++i)
            if (!FrameGetChild(m_frameId, CodeOf(m_parties[i]))) {
                // The parameter is a local whose address is good only while FrameCreate runs.
                const PtRosterCreate create = {m_parties[i]};
                FrameCreate(m_frameId, ROSTER_STYLE, CodeOf(m_parties[i]), GmPartyRosterProc, (uintptr_t)&create);
                changed = true;
            }
        // Every child not among the first n is spare and hidden.
        for (FrameId child = FrameGetRelated(m_frameId, 1, 0); child; child = FrameGetRelated(m_frameId, 5, child)) {
            const unsigned code = FrameGetChildCode(child);
            // The search ends at n, not at the end of the list, so a roster whose party is still
            // observed but no longer fits is hidden too. It is kept, and shown again without being
            // rebuilt.
            const auto at = std::find(m_parties.begin(), m_parties.begin() + n, code - CHILD_CODE_BASE);
            const bool used = at != m_parties.begin() + n;
            FrameSetUserData(child, used ? 0 : 1);
            if (FrameIsShown(child) != used) {
                FrameShow(child, used);
                changed = true;
            }
            if (used) {
                const float w = n ? l.clientWidth / n : 0;
                const unsigned slot = (unsigned)(at - m_parties.begin());
                FrameSetRect(child, {slot * w, 0}, {std::max(1.f, w - GAP), l.clientHeight});
            }
        }
        // A pass that creates, shows or hides nothing announces nothing, so layout does not keep
        // setting off new size changes.
        if (changed)
            FrameContentSizeChanged(m_frameId);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // An inner width of 0 or less counts as unlimited. Three parties ask for 840, or for 700
        // if that is all there is.
        const float width = std::min(ROSTER_WIDTH * m_parties.size(), m.innerWidth > 0 ? m.innerWidth : ROSTER_WIDTH * m_parties.size());
        // The tallest visible roster sets the height. Before the first layout there are no
        // children, so it is 0 until OnLayout creates them and announces the new size.
        float height = 0;
        for (uint32_t party : m_parties)
            if (const FrameId child = FrameGetChild(m_frameId, CodeOf(party)); child && FrameIsShown(child))
                height = std::max(height, FrameMeasure(child, {ROSTER_WIDTH, 0}).y);
        *m.result = {width, height};
    }
    // A pointer on a roster, or on something inside one, counts as on the panel; leaving for an
    // unrelated frame, or for none, lifts the hold.
    void Hover(FrameId under) { m_hovered = under && (under == m_frameId || FrameIsAncestor(m_frameId, under)); }
    void Teams(const CharCliObservedTeams& report) {
        // A report that arrives while the pointer rests here is dropped, not stored; the panel
        // catches up with the next report after the pointer leaves.
        if (m_hovered)
            return;
        ASSERT_TEXT(!report.count || report.tokens, "msg.teamToken");
        std::vector<uint32_t> found;
        // A team without a party gives 0 and is skipped. The rosters follow the order of the
        // tokens, so the same parties in another order count as a change below.
        for (uint32_t i = 0; i < report.count; ++i)
            if (const unsigned party = MissionCliFindTeamParty(report.tokens[i]))
                found.push_back(party);
        FrameShow(m_frameId, !found.empty());
        if (found == m_parties)
            return;
        m_parties = found;
        LogPrintf(LOG_INFO, "Observed parties: %u shown", (unsigned)found.size());
        FrameInvalidateLayout(m_frameId);
        // An empty panel was hidden above, so it needs no new size.
        if (!found.empty())
            FrameContentSizeChanged(m_frameId);
    }
    const std::vector<uint32_t>& Parties() const { return m_parties; }

private:
    static unsigned CodeOf(uint32_t party) { return party + CHILD_CODE_BASE; }
    unsigned Shown(float width) const {
        // Rounding up lets a partly fitting roster in, and a width of 0 or less gives no slots,
        // which hides them all.
        const unsigned slots = (unsigned)std::ceil(std::max(0.f, width) / ROSTER_SLOT);
        return std::min((unsigned)m_parties.size(), slots);
    }
    std::vector<uint32_t> m_parties;
    bool m_hovered = false;
};

class CObservedPartiesHud : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        FrameRegisterBroadcast(m_frameId, MSG_OBSERVED_PARTY_CHANGED);
        Ensure();
    }
    void OnMoved(void* p1) override {
        const FrameMsgMoved& m = *(const FrameMsgMoved*)p1;
        // Compares the centre of the HUD with the centre of its parent. With a parent 1000 wide, a
        // HUD at x 700 and 200 wide has its centre at 800, beyond 500, so m_horizontal is false
        // and OnLayout sets the panel against the far edge.
        const bool vertical = m.position.y + m.size.y / 2 < m.parentSize.y / 2;
        const bool horizontal = m.position.x + m.size.x / 2 < m.parentSize.x / 2;
        // Moves within the same quarter of the parent leave the panel's corner as it is, so layout
        // is invalidated only when a side flips.
        if (vertical != m_vertical || horizontal != m_horizontal) {
            m_vertical = vertical, m_horizontal = horizontal;
            FrameInvalidateLayout(m_frameId);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameId panel = FrameGetChild(m_frameId, PANEL);
        if (!panel)
            return;
        // The panel gets its measured size and not the whole client area, which is what leaves
        // room to push it into a corner.
        const FrameVec2 s = FrameMeasure(panel, {l.clientWidth, l.clientHeight});
        FrameSetRect(panel, {m_horizontal ? 0 : l.clientWidth - s.x, m_vertical ? 0 : l.clientHeight - s.y}, s);
    }
    // May be called repeatedly: it creates the panel only when there is none. OnCreate uses it
    // first, and the observed party broadcast brings the panel back if it is gone.
    void Ensure() {
        if (!FrameGetChild(m_frameId, PANEL))
            FrameCreate(m_frameId, 0x300, PANEL, GmObservedPartiesProc, 0, L"ObservedParties");
    }

private:
    // Until OnMoved finds otherwise, the panel sits at the origin of the client area.
    bool m_vertical = true, m_horizontal = true;
};

}  // namespace

int GmObservedPartiesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // Without an instance the three messages below have no panel to act on and fall through to the
    // instance procedure.
    if (hdr->param && *hdr->param) {
        CObservedParties* panel = UiCtlInstance::Ptr<CObservedParties>(*hdr);
        if (hdr->msgId == FRAME_MSG_HOVER) {
            // A null p1 is read as the pointer being over no frame.
            panel->Hover(p1 ? ((const FrameMsgHover*)p1)->newId : 0);
            return 0;
        }
        if (hdr->msgId == UI_MSG_OBSERVED_TEAMS) {
            ASSERT_TEXT(p1, "msg");
            panel->Teams(*(const CharCliObservedTeams*)p1);
            return 0;
        }
        if (hdr->msgId == PT_OBSERVED_MSG_PARTIES) {
            // The answer goes through p2, unlike the two messages above that read p1. The caller
            // supplies the vector and receives a copy, so later reports don't change it.
            ASSERT_TEXT(p2, "parties");
            *(std::vector<uint32_t>*)p2 = panel->Parties();
            return 0;
        }
    }
    return UiCtlInstanceProc<CObservedParties>(hdr, p1, p2);
}

int GmObservedPartiesHudProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == MSG_OBSERVED_PARTY_CHANGED && hdr->param && *hdr->param) {
        UiCtlInstance::Ptr<CObservedPartiesHud>(*hdr)->Ensure();
        return 0;
    }
    return UiCtlInstanceProc<CObservedPartiesHud>(hdr, p1, p2);
}
