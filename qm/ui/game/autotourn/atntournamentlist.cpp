// The selection page's list of tournaments, ordered by start time (then id),
// with the own-entry markers, over the selected tournament's details.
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
#include "qm/ui/game/controls/gmctlskwidget.h"

namespace {

// The L_ codes are children of the list control and the E_ codes children of an entry. The values
// may overlap because each set is looked up under its own parent.
enum : unsigned { L_VIEW = 0, L_DETAIL = 1 };
enum : unsigned { E_SELECT = 0, E_TEXT = 1, E_MARKER = 2 };
// Messages from the list to its entries: the first carries a pointer to the tournament's record,
// the second uses p1 as a flag.
const unsigned ENTRY_MSG_SET = 89, ENTRY_MSG_MARKER = 90;
const unsigned ENTRY_NOTIFY_ACTIVATED = 9;
const unsigned TEXT_OWN_ENTRY = 65453;
const float ENTRY_HEIGHT = 32, SIDE = 4;

// Rebuild adds each item with its tournament's id as the child code, so the frame itself tells
// which tournament it shows.
uint32_t IdOf(FrameId entry) {
    return FrameGetChildCode(entry);
}

// After: a later start, or the same start and a larger id.
unsigned CompareTournaments(FrameId a, FrameId b) {
    // Both records have to be known still. Rebuild therefore removes the items of vanished
    // tournaments before it asks for any item to be sorted.
    const MissionCliTournament* lhs = MissionCliFindTournament(IdOf(a));
    const MissionCliTournament* rhs = MissionCliFindTournament(IdOf(b));
    ASSERT_TEXT(lhs, "lhsTourn");
    ASSERT_TEXT(rhs, "rhsTourn");
    // With starts 100 and 200 the item at 200 comes after. With equal starts and ids 7 and 9, 9
    // comes after, so the order does not depend on the order of adding.
    if (lhs->startTime != rhs->startTime)
        return lhs->startTime > rhs->startTime;
    return lhs->tournamentId > rhs->tournamentId;
}

// One row of the list. It stores no tournament of its own: the title is pushed in by Set, and
// whether the marker child exists is the record of the own entry.
class CAtnEntry : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0x300, E_SELECT, GmCtlSelectionProc, 0, L"Select");
        const FrameId text = FrameCreate(m_frameId, 0x20300, E_TEXT, CtlTextProc, 0, L"TxtTitle");
        CtlSendMsg75Arg(text, 64);
        // Colour sends its message to the text child, so that child has to exist by now.
        Colour(false);
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button != 0)
            return;
        // A click does not change the row's look here. The row asks the list to select it, and the
        // look follows when the select message comes back through AtnTournamentEntryProc. A double
        // click reports an activation instead.
        FrameNotify(m_frameId, mouse.doubleClick ? ENTRY_NOTIFY_ACTIVATED : CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME, 0,
                    nullptr);
    }
    void OnMouseOver(void* p1) override {
        if (const FrameId selection = FrameGetChild(m_frameId, E_SELECT))
            FrameSendMsg(selection, GM_CTL_SELECTION_MSG_HIGHLIGHT, p1, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, E_SELECT), {0, 0}, {l.clientWidth, l.clientHeight});
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE);
        float right = width;
        // The marker is set against the right edge and the text gets what is left. For a client
        // width of 200, width is 192; a marker 20 wide starts at 176 and leaves the text 168, from
        // 4 to 172, with a gap of 4 between them.
        if (const FrameId marker = FrameGetChild(m_frameId, E_MARKER)) {
            const FrameVec2 m = FrameMeasure(marker, {width, 0});
            FrameSetRect(marker, {SIDE + width - m.x, (l.clientHeight - m.y) / 2}, m);
            right -= m.x + SIDE;
        }
        const FrameId text = FrameGetChild(m_frameId, E_TEXT);
        const FrameVec2 t = FrameMeasure(text, {std::max(1.f, right), 0});
        FrameSetRect(text, {SIDE, (l.clientHeight - t.y) / 2}, {std::max(1.f, right), t.y});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, ENTRY_HEIGHT};
    }

    void Selected(bool selected) {
        Colour(selected);
        FrameSendMsg(FrameGetChild(m_frameId, E_SELECT), GM_CTL_SELECTION_MSG_SELECT, (void*)(uintptr_t)selected,
                     nullptr);
    }
    void Set(const MissionCliTournament& tourn) {
        TArray<wchar_t> title;
        CtlTextSetCodedText(FrameGetChild(m_frameId, E_TEXT), AtnTournamentGetTitle(tourn, &title));
    }
    // Can be called repeatedly with the same value: a marker is created just when it is missing
    // and destroyed just when it is there, so markers do not pile up.
    void Marker(bool own) {
        const FrameId marker = FrameGetChild(m_frameId, E_MARKER);
        if (own && !marker) {
            const FrameId m =
                FrameCreate(m_frameId, 0x20300, E_MARKER, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_OWN_ENTRY), L"Own");
            FrameSetTextStyle(m, 2);
        } else if (!own && marker) {
            FrameDestroy(marker);
        }
        // The room for the title depends on the marker, so the row has to be laid out again.
        FrameInvalidateLayout(m_frameId);
    }

private:
    void Colour(bool selected) {
        const uint32_t colour = selected ? UI_TEXT_SELECTED : UI_TEXT_NORMAL;
        // The colour is passed by the address of a local, which is valid for the duration of this
        // call.
        FrameSendMsg(FrameGetChild(m_frameId, E_TEXT), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    }
};

// Selection runs upwards from the entry through the view to OnChildNotify, which fills the details
// and then tells the parent. Data runs downwards: Rebuild matches the items to the mission
// client's tournaments, and Markers sets the own-entry marks.
class CAtnTournamentList : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, 0x20000, L_VIEW, UiCtlViewProc, 0, L"View");
        // The page inside the view is the frame list itself; List fetches it from the view again
        // whenever it is needed.
        CtlViewCreatePage(view, {0x18000, CtlFrameListSelectProc, 0});
        // Set before Rebuild can add the first item, so that items are sorted by this comparison
        // from the start.
        CtlFrameListSetSortHandler(List(), CompareTournaments);
        FrameCreate(m_frameId, 0x300, L_DETAIL, AtnTournamentDetailProc, 0, L"Detail");
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != L_VIEW)
            return;
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED) {
            // A cleared selection is reported as id 0. The details panel is not told and keeps
            // what it shows.
            m_selected = 0;
            FrameNotify(m_frameId, ATN_LIST_NOTIFY_SELECTED, 0, nullptr);
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
            const uint32_t id = (uint32_t)n->notifyParam;
            // The tournament may have left the mission client while its item was still in the
            // list. The selection then counts as 0, and the details are left alone.
            m_selected = MissionCliFindTournament(id) ? id : 0;
            if (m_selected) {
                // Set stores just the id, so Update has to follow it. The new text can change the
                // panel's height, hence the new layout.
                FrameSendMsg(Detail(), ATN_DETAIL_MSG_SET, (void*)(uintptr_t)m_selected, nullptr);
                FrameSendMsg(Detail(), ATN_DETAIL_MSG_UPDATE, nullptr, nullptr);
                FrameInvalidateLayout(m_frameId);
            }
            LogPrintf(LOG_INFO, "AtnTournamentList: tournament %u selected", m_selected);
            FrameNotify(m_frameId, ATN_LIST_NOTIFY_SELECTED, m_selected, nullptr);
        } else if (n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
                   ((const FrameMsgNotify*)n->notifyParam)->notifyId == ENTRY_NOTIFY_ACTIVATED) {
            // The entry's own notification arrives wrapped inside notifyParam. The parent gets no
            // id with it and has to go by the selection reported before.
            FrameNotify(m_frameId, ATN_LIST_NOTIFY_ACTIVATED, 0, nullptr);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameVec2 d = FrameMeasure(Detail(), {l.clientWidth, 0});
        float top = l.clientHeight;
        // The details may take up to half of the height. At a height of 400, a panel of 200 is
        // shown and one of 201 is hidden, which leaves the whole area to the list. The panel is
        // measured either way, so it can come back when there is room again.
        const bool shown = d.y <= l.clientHeight / 2;
        FrameShow(Detail(), shown);
        if (shown) {
            FrameSetRect(Detail(), {0, top - d.y}, {l.clientWidth, d.y});
            top -= d.y + FrameGetFontHeight(m_frameId);
        }
        FrameSetRect(FrameGetChild(m_frameId, L_VIEW), {0, 0}, {l.clientWidth, std::max(0.f, top)});
    }

    // Brings the items in line with the mission client's tournaments by difference: vanished ones
    // go, known ones stay and are refreshed, new ones are added. Items that stay keep their
    // frames, and with them their markers.
    void Rebuild() {
        const unsigned n = MissionCliGetConfigCount();
        if (!n) {
            // The list is emptied in one step. The next call that finds tournaments then sees an
            // empty list and selects the first item.
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
            LogPrintf(LOG_INFO, "AtnTournamentList: no tournaments");
            return;
        }
        // Read before anything is added, since the choice of a first selection below depends on
        // it.
        const bool wasEmpty = CtlFrameListIsEmpty(List());
        std::vector<const MissionCliTournament*> records;
        // The cursor of the walk, starting at 0 and passed to each call; the walk has to yield as
        // many records as the count above.
        unsigned iterator = 0;
        for (unsigned index = 0; index < n; ++index) {
            const MissionCliTournament* t = MissionCliFindTournamentEx(&iterator);
            ASSERT_TEXT(t, "tournArray[index]");
            ASSERT_TEXT(t->tournamentId, "tournArray[index]->tournamentId");
            records.push_back(t);
        }
        // Sorted by id for the binary search below. The order on screen comes from
        // CompareTournaments.
        std::sort(records.begin(), records.end(),
                  [](const MissionCliTournament* a, const MissionCliTournament* b) { return a->tournamentId < b->tournamentId; });
        // Removal waits until the walk is over, because the walk finds the next item by the code
        // of the current one.
        std::vector<unsigned> gone;
        unsigned code = 0;
        for (FrameId item = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0, &code); item;
             item = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_NEXT, code, &code)) {
            const bool kept = std::binary_search(
                records.begin(), records.end(), code,
                [](const auto& a, const auto& b) {
                    // The search calls the comparison both ways round, record against code and
                    // code against record. The type of the first argument tells which side holds
                    // the record.
                    if constexpr (std::is_pointer_v<std::decay_t<decltype(a)>>)
                        return a->tournamentId < (uint32_t)b;
                    else
                        return (uint32_t)a < b->tournamentId;
                });
            if (!kept)
                gone.push_back(code);
        }
        for (unsigned g : gone)
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)g, nullptr);
        for (const MissionCliTournament* t : records) {
            // The item's code is the tournament's id, so this tells a known tournament from a new
            // one.
            FrameId item = CtlFrameListGetItemFrameId(List(), t->tournamentId);
            if (!item) {
                item = CtlFrameListAddItem(List(), {0, t->tournamentId, AtnTournamentEntryProc, 0});
                FrameSendMsg(List(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)t->tournamentId, nullptr);
            } else {
                // A known tournament is sorted again too, as its start time may have changed since
                // the last call.
                FrameSendMsg(List(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)t->tournamentId, nullptr);
            }
            FrameSendMsg(item, ENTRY_MSG_SET, (void*)t, nullptr);
        }
        // The first item is selected just when the list was empty before; otherwise a rebuild
        // would take away the user's choice.
        if (wasEmpty) {
            unsigned first = 0;
            const FrameId itemFrame = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0, &first);
            ASSERT_TEXT(itemFrame, "itemFrame");
            CtlFrameListSelectItem(List(), first);
        }
        // The selected tournament's record may have changed even though the selection did not.
        FrameSendMsg(Detail(), ATN_DETAIL_MSG_UPDATE, nullptr, nullptr);
        LogPrintf(LOG_INFO, "AtnTournamentList: %u tournaments", (unsigned)records.size());
    }
    // Has to run after a Rebuild that added items, because new entries start without a marker. The
    // item's code serves as the tournament id, and a nonzero own instance sets the mark.
    void Markers() {
        unsigned code = 0;
        for (FrameId item = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0, &code); item;
             item = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_NEXT, code, &code))
            FrameSendMsg(item, ENTRY_MSG_MARKER, (void*)(uintptr_t)(MissionCliGetOwnTournamentInstance(code) != 0),
                         nullptr);
    }

private:
    FrameId List() const { return CtlViewGetPage(FrameGetChild(m_frameId, L_VIEW)); }
    FrameId Detail() const { return FrameGetChild(m_frameId, L_DETAIL); }
    uint32_t m_selected = 0;
};

}  // namespace

int AtnTournamentEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case CTL_FRAMELIST_ITEM_MSG_DESELECT:
    case CTL_FRAMELIST_ITEM_MSG_SELECT:
        // Both messages share this branch; the message id itself gives the flag.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnEntry>(*hdr)->Selected(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECT);
        return 0;
    case ENTRY_MSG_SET:
        // The record is passed by address and read during the call; the entry keeps no pointer to
        // it.
        ASSERT_TEXT(p1, "tourn");
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnEntry>(*hdr)->Set(*(const MissionCliTournament*)p1);
        return 0;
    case ENTRY_MSG_MARKER:
        // p1 is a flag here: any nonzero value means an own entry.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnEntry>(*hdr)->Marker(p1 != nullptr);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CAtnEntry>(hdr, p1, p2);
}

int AtnTournamentListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case ATN_LIST_MSG_REBUILD:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnTournamentList>(*hdr)->Rebuild();
        return 0;
    case ATN_LIST_MSG_MARKERS:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnTournamentList>(*hdr)->Markers();
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CAtnTournamentList>(hdr, p1, p2);
}
