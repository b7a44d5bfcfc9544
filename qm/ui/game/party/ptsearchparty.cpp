// A listing in its group: the leader, the party's size against the
// mission's limit, the district and the description, coloured by selection
// and by whether it is the player's own. Every text of the listing is the
// players' own and shown as literal text.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/chat/chat.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/gmcharaction.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/party/party.h"
#include "qm/ui/game/party/ptsearchint.h"

namespace {

// Shows one listing as a row of texts with a selection frame, and an action menu on rows that are
// not the player's own. The row keeps its search id, its request bits and whether it is selected,
// and reads the rest from the party client whenever it redraws a text. Creation fills the texts;
// later messages from the group redraw the parts they name, and the filter level broadcast
// rebuilds the description. The listing has to stay in the client while the row may be asked to
// redraw.
const unsigned UI_MSG_FILTER_LEVEL = 0x1000013d;
enum : unsigned { E_ICON, E_NAME, E_REQUEST, E_SIZE, E_DISTRICT, E_DESCRIPTION, E_SELECT, E_ACTIONS };
const unsigned TEXT_NAME = 1222, TEXT_DISTRICT = 52269, TEXT_DISTRICT_SAME = 52270, TEXT_DISTRICT_LANG = 57761,
               TEXT_DISTRICT_LANG_SAME = 57762, TEXT_DESCRIPTION = 57775, TEXT_SEEKING_OWN = 64898,
               TEXT_SEEKING = 64056, TEXT_PLAIN = 8;
// The marks' texts in place of the request icons: incoming, outgoing, both.
const unsigned TEXT_MARK_IN = 57770, TEXT_MARK_OUT = 57771, TEXT_MARK_BOTH = 57772;
const uint32_t SEEKING = 0x1;
const uint32_t COLOUR_SELECTED_OWN = 0xffb4b4b4, COLOUR_SELECTED = 0xffffeab8, COLOUR_OWN = 0xffa0a0a0,
               COLOUR_NORMAL = 0xfff0f0f0;
// Another listing's leader may be whispered from the action menu at the row's end.
const uint32_t LEADER_ACTIONS = 1u << 0;
const unsigned ACTION_WHISPER = 0, UI_MSG_WHISPER = 0x10000090;
// The columns start at 4 and move on by width plus gap, which puts the mark at 4, the name at 46,
// the size at 248, the district at 300 and the description at 362.
const float ACTIONS_WIDTH = 28, ROW_HEIGHT = 24, NAME_WIDTH = 200, SIZE_WIDTH = 50, DISTRICT_WIDTH = 60, MARK_WIDTH = 40, GAP = 2;

class CPtSearchParty : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        // The create parameter points to a slot that holds the pointer to the id. The id is copied
        // out because the group passes the address of a local variable.
        m_searchId = *(const uint32_t*)*(const uintptr_t*)createParam;
        ASSERT_TEXT(m_searchId, "m_searchId");
        // The party client is asked for the bits once, here; afterwards they change through the
        // marks message. The group reads them back right after adding the row, to filter it.
        m_request = (PartyCliSearchHasRequestIn(m_searchId) ? PT_SEARCH_REQUEST_IN : 0) |
                    (PartyCliSearchHasRequestOut(m_searchId) ? PT_SEARCH_REQUEST_OUT : 0);
        FrameCreate(m_frameId, 0x300, E_SELECT, GmCtlSelectionProc, 0, L"Select");
        FrameCreate(m_frameId, 0x80300, E_ICON, CtlTextProc, 0, L"Mark");
        FrameCreate(m_frameId, 0x80300, E_NAME, CtlTextProc, 0, L"Leader");
        for (unsigned code : {E_SIZE, E_DISTRICT, E_DESCRIPTION})
            FrameCreate(m_frameId, 0x80300, code, CtlTextProc, 0, L"Text");
        // Whether the row has a menu is settled here for its lifetime. Without one, OnLayout finds
        // no child and gives the description the freed width.
        if (!IsOwn()) {
            const GmCharActionCreate actions = {LEADER_ACTIONS, Listing().leader};
            FrameCreate(m_frameId, 0x300, E_ACTIONS, GmCharActionProc, (uintptr_t)&actions, L"Actions");
        }
        Refresh(~0u);
        FrameRegisterBroadcast(m_frameId, UI_MSG_FILTER_LEVEL);
    }
    void OnMouseButton(void* p1) override { PtSearchRowPressed(m_frameId, p1); }
    void OnMouseOver(void* p1) override { PtSearchRowHovered(FrameGetChild(m_frameId, E_SELECT), p1); }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, E_SELECT), {0, GAP}, {l.clientWidth, std::max(1.f, l.clientHeight - 2 * GAP)});
        const float h = std::max(1.f, l.clientHeight - 4 * GAP), y = 2 * GAP;
        float x = 4;
        // A column is clipped to what is left of the row, at least 1 wide, but x moves on by the
        // full width so the later columns keep their places. The text is centred in the band: in a
        // row 24 high, h is 16 and y is 4, and a text 12 high goes to 6.
        const auto place = [&](unsigned code, float width) {
            const FrameId child = FrameGetChild(m_frameId, code);
            const float w = std::max(1.f, std::min(width, l.clientWidth - 4 - x));
            const float th = std::min(h, FrameMeasure(child, {w, 0}).y);
            FrameSetRect(child, {x, y + (h - th) / 2}, {w, th});
            x += width + GAP;
        };
        place(E_ICON, MARK_WIDTH);
        place(E_NAME, NAME_WIDTH);
        place(E_SIZE, SIZE_WIDTH);
        place(E_DISTRICT, DISTRICT_WIDTH);
        const FrameId actions = FrameGetChild(m_frameId, E_ACTIONS);
        const float end = actions ? ACTIONS_WIDTH + GAP : 0;
        // The description takes what the columns before it and the menu leave. In a row 600 wide
        // with a menu it gets 600 - 4 - 362 - 30 = 204 and ends at 566, two short of the menu at
        // 568.
        place(E_DESCRIPTION, std::max(1.f, l.clientWidth - 4 - x - end));
        if (actions)
            FrameSetRect(actions, {std::max(0.f, l.clientWidth - 4 - ACTIONS_WIDTH), y}, {ACTIONS_WIDTH, h});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != E_ACTIONS || n->notifyId != GM_CHAR_ACTION_NOTIFY_PICKED || n->notifyParam != ACTION_WHISPER)
            return;
        const wchar_t* leader = Listing().leader;
        LogPrintf(LOG_INFO, "PartySearch: whisper to the leader of %u", m_searchId);
        // The size is in bytes and counts the terminator: with the platform's two-byte wchar_t a
        // name of 4 characters is sent as 10 bytes.
        FrameBroadcast(UI_MSG_WHISPER, (void*)leader, (StrLen(leader) + 1) * (unsigned)sizeof(wchar_t));
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, ROW_HEIGHT};
    }

    int Handle(unsigned msg, void* p1, void* p2) {
        switch (msg) {
        case CTL_FRAMELIST_ITEM_MSG_DESELECT:
        case CTL_FRAMELIST_ITEM_MSG_SELECT:
            m_selected = msg == CTL_FRAMELIST_ITEM_MSG_SELECT;
            FrameSendMsg(FrameGetChild(m_frameId, E_SELECT), GM_CTL_SELECTION_MSG_SELECT, (void*)(uintptr_t)m_selected,
                         nullptr);
            Colour();
            return 0;
        case PT_SEARCH_ENTRY_MSG_PARTY_SIZE: Size(); return 0;
        case PT_SEARCH_ENTRY_MSG_REFRESH: Refresh(~0u); return 0;
        case PT_SEARCH_ENTRY_MSG_MARKS: {
            const PtSearchMarks& marks = *(const PtSearchMarks*)p1;
            // The mask's bits are dropped before the value's are set. A row at 2 that gets value 1
            // with mask 0 goes to 3 and shows the text for both; value 0 with mask ~0 takes it to
            // 0 and hides the mark. An unchanged result redraws nothing.
            const uint32_t request = (m_request & ~marks.mask) | marks.value;
            if (request != m_request) {
                m_request = request;
                Mark();
            }
            return 0;
        }
        case PT_SEARCH_ENTRY_MSG_CHANGED: Refresh((uint32_t)(uintptr_t)p1); return 0;
        case PT_SEARCH_ENTRY_MSG_STATE:
            ASSERT_TEXT(p2, "state");
            *(uint32_t*)p2 = m_request;
            return 0;
        case UI_MSG_FILTER_LEVEL: Description(); return 0;
        default: return 0;
        }
    }

private:
    const PartyCliSearchListing& Listing() const {
        // The listing is looked up on each call and no pointer is kept, so a row asked to redraw
        // after the client has dropped its listing fails the assertion.
        const PartyCliSearchListing* listing = PartyCliSearchGet(m_searchId);
        ASSERT_TEXT(listing, "party");
        return *listing;
    }
    bool IsOwn() const { return m_searchId == PartyCliSearchGetOwnId(); }
    void Refresh(uint32_t bits) {
        // Zero and ~0 both redraw the whole row. Other values redraw the size, the description or
        // both, and bits that stand for neither change nothing.
        if (bits == ~0u || !bits) {
            Colour();
            Size();
            Description();
            District();
            Mark();
            Name();
            return;
        }
        if (bits & PARTY_SEARCH_CHANGE_SIZE)
            Size();
        if (bits & PARTY_SEARCH_CHANGE_FLAGS)
            Description();
    }
    void Colour() {
        const bool own = IsOwn();
        const uint32_t c = m_selected ? (own ? COLOUR_SELECTED_OWN : COLOUR_SELECTED) : (own ? COLOUR_OWN : COLOUR_NORMAL);
        for (unsigned code : {E_NAME, E_SIZE, E_DISTRICT, E_DESCRIPTION, E_ICON})
            FrameSendMsg(FrameGetChild(m_frameId, code), CTLTEXT_MSG_SET_COLOR, (void*)&c, nullptr);
    }
    void Size() {
        const PartyCliSearchListing& l = Listing();
        const ConstMissionClientData* mission = PtSearchMission();
        // Without mission data the limit is 0. The choice of text also depends on the own party's
        // size without henchmen, which is why the rows are told when that size changes.
        const unsigned limit = mission ? PtSearchMissionPartyLimit(*mission) : 0;
        const TextParam params[] = {{TEXT_PARAM_NUM1, l.partySize}, {TEXT_PARAM_NUM1 + 1, limit},
                                    {TEXT_PARAM_NUM1 + 2, l.secondCount}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, E_SIZE),
                            TextEncodeParams(PtSearchSizeText(PtUtilGetPartySizeWithoutHenchmen(PARTY_OWN), l, limit, IsOwn()),
                                             params));
    }
    void District() {
        const PartyCliSearchListing& l = Listing();
        const bool languages = PtSearchHasDistrictLanguages();
        // The player's own listing never gets the same-district text; for the others both the
        // number and the language must match.
        const bool same = !IsOwn() && (int)l.district == MissionCliGetDistrict() &&
                          l.language == MissionCliGetDistrictLanguage();
        const unsigned text = languages ? (same ? TEXT_DISTRICT_LANG_SAME : TEXT_DISTRICT_LANG)
                                        : (same ? TEXT_DISTRICT_SAME : TEXT_DISTRICT);
        // The languages' names are not among the texts yet: the district's number stands alone.
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeLiteral(L"")}, {TEXT_PARAM_NUM1, l.district}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, E_DISTRICT), TextEncodeParams(text, params));
    }
    void Name() {
        const PartyCliSearchListing& l = Listing();
        // The professions' abbreviations are not among the texts yet: the level stands for them.
        wchar_t level[12];
        // A 32-bit number has at most ten digits, so it fits the twelve characters with its
        // terminator.
        StrPrintf(level, 12, L"%u", l.level);
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeLiteral(level)}, {TEXT_PARAM_STR1 + 1, 0, l.leader}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, E_NAME), TextEncodeParams(TEXT_NAME, params));
    }
    void Mark() {
        const FrameId mark = FrameGetChild(m_frameId, E_ICON);
        FrameShow(mark, m_request != 0);
        if (!m_request)
            return;
        const unsigned text = m_request == (PT_SEARCH_REQUEST_IN | PT_SEARCH_REQUEST_OUT) ? TEXT_MARK_BOTH
                              : m_request == PT_SEARCH_REQUEST_IN                        ? TEXT_MARK_IN
                                                                                         : TEXT_MARK_OUT;
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, Listing().leader}, {}};
        CtlTextSetCodedText(mark, TextEncodeParams(text, params));
    }
    void Description() {
        const PartyCliSearchListing& l = Listing();
        const FrameId child = FrameGetChild(m_frameId, E_DESCRIPTION);
        // A listing without words still shows this column when its seeking flag is set. The layout
        // is asked for again only when the visibility changes.
        const bool shown = l.description[0] || (l.flags & SEEKING);
        if (shown != FrameIsShown(child)) {
            FrameShow(child, shown);
            FrameInvalidateLayout(m_frameId);
        }
        if (!shown)
            return;
        // Another player's words, censored by the player's filter before they show.
        wchar_t words[PARTY_SEARCH_TEXT_CHARS + 1];
        // The filter works on a copy, so the client's listing keeps the original words and a later
        // change of the filter level starts from them again.
        StrCopy(words, l.description, PARTY_SEARCH_TEXT_CHARS + 1);
        ChatFilterText(words, PrefGetFilterLevel());
        const unsigned outer = !(l.flags & SEEKING) ? TEXT_PLAIN
                               : IsOwn()            ? TEXT_SEEKING_OWN
                                                    : TEXT_SEEKING + (PartyCliIsFlag4() ? 1 : 0);
        if (!words[0]) {
            CtlTextSetCodedText(child, TextEncodeId(outer));
            return;
        }
        // The words go in as a string parameter of the inner text, which then becomes a segment of
        // the outer one. The inner buffer has to last until the outer text is encoded from it.
        TArray<wchar_t> inner;
        const TextParam literal[] = {{TEXT_PARAM_STR1, 0, words}, {}};
        TextBufferEncodeParams(&inner, TEXT_DESCRIPTION, literal);
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, inner.Ptr()}, {}};
        CtlTextSetCodedText(child, TextEncodeParams(outer, params));
    }

    uint32_t m_searchId = 0, m_request = 0;
    bool m_selected = false;
};

}  // namespace

int GmPtSearchPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case CTL_FRAMELIST_ITEM_MSG_DESELECT:
    case CTL_FRAMELIST_ITEM_MSG_SELECT:
    case PT_SEARCH_ENTRY_MSG_PARTY_SIZE:
    case PT_SEARCH_ENTRY_MSG_REFRESH:
    case PT_SEARCH_ENTRY_MSG_MARKS:
    case PT_SEARCH_ENTRY_MSG_CHANGED:
    case PT_SEARCH_ENTRY_MSG_STATE:
    case UI_MSG_FILTER_LEVEL:
        // The messages listed above have to match the cases of Handle: one that is missing here
        // goes to the control base instead.
        if (hdr->param && *hdr->param)
            return UiCtlInstance::Ptr<CPtSearchParty>(*hdr)->Handle(hdr->msgId, p1, p2);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CPtSearchParty>(hdr, p1, p2);
}
