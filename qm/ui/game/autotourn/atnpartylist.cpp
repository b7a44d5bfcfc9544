// The party list of one instance: before the start the registered parties;
// while it runs those in play as pairs or standings, then every party; after
// the last stage the standings. A text stands in while the parties have not
// arrived.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/autotourn/atnint.h"

namespace {

// Shows the parties of one tournament instance, or a waiting text in their place.
// ATN_PARTIES_MSG_SET chooses tournament and instance, ATN_PARTIES_MSG_ARRANGEMENT chooses pairs
// or standings, and neither brings new rows until ATN_PARTIES_MSG_REFRESH. Refresh works out the
// phase, and Fill gets the rows of a category from the placing rules and sends them to a category
// frame one by one. A set must come before the first refresh, which asserts a tournament id.
enum : unsigned { L_VIEW = 0, L_EMPTY = 1 };
const unsigned TEXT_WAITING = 61758, TEXT_WAITING_STARTED = 61759;
const unsigned HEADER_MSG_TYPE = 70;
// In COLUMNS the child code is the index plus 1, and code 5 is the name. Index 0 sits at the left;
// the others run from the right edge inwards.
struct Column {
    unsigned text, width;
};
// Number, state, record, rating at their widths; the name takes the rest.
const Column COLUMNS[] = {{59851, 40}, {61754, 100}, {59852, 80}, {59853, 80}};
const unsigned TEXT_NAME_COLUMN[MISSION_TOURN_TYPES] = {59850, 59849};
const float EDGE = 4, GAP = 2;

class CAtnPartyHeader : public CUiCtl {
public:
    void OnCreate(void*) override {
        for (unsigned i = 0; i < std::size(COLUMNS); ++i)
            Text(1 + i, COLUMNS[i].text);
        Text(5, TEXT_NAME_COLUMN[0]);
    }
    // Follows the arithmetic of CAtnPartyRow::OnLayout so the captions stand over their columns.
    // At a width of 400 the number takes 4 to 44, state 296 to 396, record 214 to 294, rating 132
    // to 212 and the name 46 to 130. Paired rows indent number and name by 11; the header does
    // not.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float left = EDGE, right = l.clientWidth - EDGE;
        const auto place = [&](unsigned code, float x, float w) {
            const FrameId c = FrameGetChild(m_frameId, code);
            const FrameVec2 s = FrameMeasure(c, {std::max(1.f, w), 0});
            FrameSetRect(c, {x, (l.clientHeight - s.y) / 2}, {std::max(1.f, w), s.y});
        };
        place(1, left, (float)COLUMNS[0].width);
        left += COLUMNS[0].width + GAP;
        for (unsigned i = 1; i < std::size(COLUMNS); ++i) {
            place(1 + i, right - COLUMNS[i].width, (float)COLUMNS[i].width);
            right -= COLUMNS[i].width + GAP;
        }
        place(5, left, right - left);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, FrameGetFontHeight(m_frameId) + 6};
    }
    void Type(uint32_t type) {
        // A type past the table falls back to the caption of type 0.
        CtlTextSetCodedText(FrameGetChild(m_frameId, 5), TextEncodeId(TEXT_NAME_COLUMN[type < MISSION_TOURN_TYPES ? type : 0]));
    }

private:
    void Text(unsigned code, unsigned text) {
        const FrameId t = FrameCreate(m_frameId, 0x300, code, CtlTextProc, (uintptr_t)TextEncodeId(text));
        FrameSetTextStyle(t, 3);
    }
};

int AtnPartyHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case HEADER_MSG_TYPE:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnPartyHeader>(*hdr)->Type((uint32_t)(uintptr_t)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CAtnPartyHeader>(hdr, p1, p2);
}

class CAtnPartyList : public CUiCtl {
public:
    // Both views fill the same area, so one must be hidden. Until the first refresh that is the
    // party view, and the other has no text yet.
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, 0x20000, L_VIEW, UiCtlViewProc, 0, L"View");
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
        CtlViewCreateHeader(view, {0, AtnPartyHeaderProc, 0});
        const FrameId empty = FrameCreate(m_frameId, 0x20000, L_EMPTY, UiCtlViewProc, 0, L"Empty");
        CtlViewCreatePage(empty, {0, CtlTextProc, 0});
        FrameShow(view, false);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        for (unsigned code : {L_VIEW, L_EMPTY})
            FrameSetRect(FrameGetChild(m_frameId, code), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    void Handle(unsigned msg, void* p1) {
        switch (msg) {
        case ATN_PARTIES_MSG_SET: {
            // p1 points at two numbers, the tournament id and then the instance.
            const uint32_t* which = (const uint32_t*)p1;
            m_tournId = which[0];
            m_instance = which[1];
            // Drops the old rows at once, so the previous instance's parties do not stay on screen
            // until the refresh.
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
            const MissionCliTournament* t = MissionCliFindTournament(m_tournId);
            ASSERT_TEXT(t, "tourn");
            FrameSendMsg(CtlViewGetHeader(View()), HEADER_MSG_TYPE, (void*)(uintptr_t)t->type, nullptr);
            return;
        }
        case ATN_PARTIES_MSG_ARRANGEMENT: m_arrangement = (uint32_t)(uintptr_t)p1; return;
        case ATN_PARTIES_MSG_REFRESH: Refresh(); return;
        default: return;
        }
    }

private:
    FrameId View() const { return FrameGetChild(m_frameId, L_VIEW); }
    FrameId List() const { return CtlViewGetPage(View()); }
    void Refresh() {
        // Rebuilds from nothing, so frames of an earlier refresh do not mix with the new ones.
        FrameSendMsg(List(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        ASSERT_TEXT(m_tournId, "m_tournId");
        // Zero means the parties have not arrived. The tournament itself must be known even then,
        // as its phase picks the waiting text.
        const uint32_t arrived = MissionCliGetTournamentValue(m_tournId, m_instance);
        const MissionCliTournament* t = MissionCliFindTournament(m_tournId);
        ASSERT_TEXT(t, "tourn");
        m_phase = AtnTournamentGetPhase(*t);
        // Rows of phase 0 show the name alone, so the captions would head empty columns.
        CtlViewShowHeader(View(), arrived && m_phase);
        unsigned rows = 0;
        if (arrived) {
            switch (m_phase) {
            case 0: rows += Fill(0, false); break;
            case 1: rows += Fill(1, m_arrangement == ATN_ARRANGE_PAIRS); break;
            // A party in play is listed twice in this phase, once in each category: as standings,
            // 4 in play out of 10 make 14 rows. Only category 1 follows the arrangement here.
            case 2:
                rows += Fill(1, m_arrangement == ATN_ARRANGE_PAIRS);
                rows += Fill(2, false);
                break;
            default: rows += Fill(2, m_arrangement == ATN_ARRANGE_PAIRS); break;
            }
        }
        // The two tests are opposites, so after a refresh one view is shown and not both.
        FrameShow(View(), arrived != 0);
        FrameShow(FrameGetChild(m_frameId, L_EMPTY), !arrived);
        if (!arrived)
            CtlTextSetCodedText(CtlViewGetPage(FrameGetChild(m_frameId, L_EMPTY)),
                                TextEncodeId(m_phase ? TEXT_WAITING_STARTED : TEXT_WAITING));
        LogPrintf(LOG_INFO, "AtnPartyList: tournament %u instance %u phase %u, %s, %u rows", m_tournId, m_instance,
                  m_phase, !arrived ? "waiting" : m_arrangement == ATN_ARRANGE_PAIRS ? "pairs" : "standings", rows);
    }
    unsigned Fill(unsigned category, bool pairs) {
        std::vector<AtnRow> rows;
        if (pairs)
            AtnPlacePairs(m_tournId, m_instance, category, &rows);
        else
            AtnPlaceAll(m_tournId, m_instance, category, &rows);
        // Without this an empty category would leave a bare header in the list.
        if (rows.empty())
            return 0;
        FrameId c = CtlFrameListGetItemFrameId(List(), category);
        if (!c) {
            c = CtlFrameListAddItem(List(), {0, category, AtnPartyCategoryProc, 0});
            const unsigned set[] = {category, m_phase};
            FrameSendMsg(c, ATN_CATEGORY_MSG_SET, (void*)set, nullptr);
        }
        // The record lives for one send, and the row reads it during that send. r.index is the
        // party's place among the client's entries, not its row number, and the entry must still
        // be there, since the row asserts a party.
        for (const AtnRow& r : rows) {
            const AtnRowRecord record = {category, m_phase, r.kind,
                                         MissionCliGetTournamentEntry(m_tournId, m_instance, r.index)};
            FrameSendMsg(c, ATN_CATEGORY_MSG_ADD, (void*)&record, nullptr);
        }
        return (unsigned)rows.size();
    }
    // A tournament id of 0 means none has been set.
    uint32_t m_instance = 0, m_phase = 0, m_arrangement = 2, m_tournId = 0;
};

}  // namespace

int AtnPartyListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case ATN_PARTIES_MSG_REFRESH:
    case ATN_PARTIES_MSG_SET:
    case ATN_PARTIES_MSG_ARRANGEMENT:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnPartyList>(*hdr)->Handle(hdr->msgId, p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CAtnPartyList>(hdr, p1, p2);
}
