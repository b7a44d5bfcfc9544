// The parties page of the party search window: the listings the party
// client holds in one collapsible group per category (display order 1, 2,
// 0, 4, 3), those with a request between the parties first; in the
// district languages' territory the listings of other languages are hidden
// unless the player asks for all. Each group's collapsed state is a
// preference.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/party/party.h"
#include "qm/ui/game/party/ptsearchint.h"

namespace {

// Shows the party client's listings as rows in one group per category and keeps a single selection
// across the groups. The page takes the party broadcasts, turns them into group messages and then
// shows or hides the group by the count it reports. A group owns its rows, filters and sorts them,
// and keeps two counts and a title in step. Selection travels the other way: a group sends the
// page a note, which the page stores and passes upward. Creation loads the listings first, then
// sorts, selects and registers.
const unsigned PREF_ALL_LANGUAGES = 43;
// Indexed by category number, not by the place on the page: category 4, shown fourth, uses 38.
const unsigned COLLAPSED_PREFS[PARTY_SEARCH_CATEGORIES] = {39, 40, 41, 42, 38};
const unsigned TEXT_COUNT = 57884, TEXT_COUNTS = 57885;
const unsigned TITLES[] = {47766, 47767, 47768, 47769};
// The three widths repeat the rows' name, size and district widths, and 46 is where the name
// starts inside a row: 4 + 40 + 2. The fourth title has no width here and takes the rest.
const float TITLE_WIDTHS[] = {200, 50, 60}, TITLE_LEFT = 46, GAP = 2, INDENT = 8, HEADER_HEIGHT = 21;
enum : unsigned { C_HEADER, C_LIST };
enum : unsigned { P_HEADER, P_VIEW };
const unsigned PAGE_MSGS[] = {PARTY_MSG_SEARCH_ADD,         PARTY_MSG_SEARCH_RESET,       PARTY_MSG_SEARCH_REQUEST_IN,
                              PARTY_MSG_SEARCH_REQUEST_END, PARTY_MSG_SEARCH_REQUEST_OUT, PARTY_MSG_SEARCH_REMOVE,
                              PARTY_MSG_SEARCH_CHANGE};

unsigned CollapsedPref(unsigned category) {
    ASSERT_TEXT(category < PARTY_SEARCH_CATEGORIES, "prefFlag != PREF_FLAGS");
    return COLLAPSED_PREFS[category];
}

// The row is the keeper of its request bits, so filter and sort ask it. The state starts at 0,
// which counts as no request if nothing answers.
uint32_t RequestOf(FrameId entry) {
    uint32_t state = 0;
    FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_STATE, nullptr, &state);
    return state;
}

// A row's child code is its search id, which leads to the listing and its order key. The result is
// nonzero when a belongs after b. Both listings must still be in the client.
unsigned CompareParties(FrameId a, FrameId b) {
    const PartyCliSearchListing* la = PartyCliSearchGet(FrameGetChildCode(a));
    const PartyCliSearchListing* lb = PartyCliSearchGet(FrameGetChildCode(b));
    ASSERT_TEXT(la && lb, "party");
    return PtSearchGoesAfter(RequestOf(a), la->orderKey, RequestOf(b), lb->orderKey);
}

bool Filtered(uint32_t searchId, uint32_t request) {
    const PartyCliSearchListing* listing = PartyCliSearchGet(searchId);
    ASSERT_TEXT(listing, "party");
    return PtSearchIsFiltered(PtSearchHasDistrictLanguages(), request, PrefGetFlag(PREF_ALL_LANGUAGES) != 0,
                              listing->language != MissionCliGetDistrictLanguage());
}

class CPtSearchCategory : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const PtSearchGroupCreate& create = *(const PtSearchGroupCreate*)*(const uintptr_t*)createParam;
        m_category = create.category;
        m_page = create.page;
        // The preference records a collapsed group, while the header and the list are told whether
        // it is open, so a flag that is not set opens the group.
        const bool open = !PrefGetFlag(CollapsedPref(m_category));
        FrameCreate(m_frameId, 0x300, C_HEADER, UiCtlGroupHeaderProc, 0, L"Header");
        FrameSendMsg(Header(), UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)open, nullptr);
        FrameCreate(m_frameId, 0x4200, C_LIST, CtlFrameListSelectProc, 0, L"Parties");
        FrameShow(List(), open);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == C_HEADER && n->notifyId == UI_GROUP_HEADER_NOTIFY_TOGGLED) {
            const bool open = n->notifyParam != 0;
            // The toggle is stored inverted, as the flag means collapsed. Hiding the list changes
            // the height OnMeasure reports, so the layout is redone and the new content size
            // announced.
            PrefSetFlag(CollapsedPref(m_category), open ? 0 : 1);
            FrameShow(List(), open);
            FrameInvalidateLayout(m_frameId);
            FrameContentSizeChanged(m_frameId);
            return;
        }
        // The list's notices become notes to the page: a selected row sends its search id, a
        // deselected one 0. Zero is free for this because a row asserts that its id is not 0.
        if (n->childId != C_LIST)
            return;
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
            Tell(PT_SEARCH_GROUP_NOTIFY_SELECTION, (uint32_t)n->notifyParam);
        else if (n->notifyId == CTL_FRAMELIST_NOTIFY_DESELECTED)
            Tell(PT_SEARCH_GROUP_NOTIFY_SELECTION, 0);
        else if (n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
                 ((const FrameMsgNotify*)n->notifyParam)->notifyId == PT_SEARCH_ENTRY_NOTIFY_ACTIVATED)
            Tell(PT_SEARCH_GROUP_NOTIFY_ACTIVATED, ((const FrameMsgNotify*)n->notifyParam)->childId);
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float width = c.x1 - c.x0;
        const float header = std::max(HEADER_HEIGHT, FrameMeasure(Header(), {width, 0}).y);
        // The header sits at the y1 end and the list follows below it, indented by 8. With a
        // header of 21 and a list of 72 the group measures 93, the header goes to 72 and the list
        // to 0. OnMeasure has to add up the same heights for this to fit.
        FrameSetRect(Header(), {c.x0, c.y1 - header}, {width, header});
        if (FrameIsShown(List())) {
            const float inner = std::max(1.f, width - INDENT);
            const FrameVec2 s = FrameMeasure(List(), {inner, 0});
            FrameSetRect(List(), {c.x0 + INDENT, c.y1 - header - s.y}, {inner, s.y});
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = std::max(HEADER_HEIGHT, FrameMeasure(Header(), {m.innerWidth, 0}).y);
        if (FrameIsShown(List()))
            height += FrameMeasure(List(), {std::max(1.f, m.innerWidth - INDENT), 0}).y;
        *m.result = {m.innerWidth, height};
    }

    int Handle(unsigned msg, void* p1, void* p2) {
        switch (msg) {
        case PT_SEARCH_GROUP_MSG_ADD:
        case PT_SEARCH_GROUP_MSG_ADD_QUIET: {
            uint32_t id = (uint32_t)(uintptr_t)p1;
            // The row copies the id while it is created, so the address of a local is enough, and
            // its request bits can be read for the filter right after.
            CtlFrameListAddItem(List(), {0, id, GmPtSearchPartyProc, (uintptr_t)&id});
            ++m_countTotal;
            if (Filtered(id, RequestOf(Entry(id))))
                CtlFrameListShowItem(List(), id, false);
            else
                ++m_countUnfiltered;
            // The quiet form leaves order and title alone, so loading many listings costs no
            // resort per row. The page sends PT_SEARCH_GROUP_MSG_SORT once afterwards to make up
            // for both.
            if (msg == PT_SEARCH_GROUP_MSG_ADD) {
                FrameSendMsg(List(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)id, nullptr);
                Title();
            }
            return 0;
        }
        case PT_SEARCH_GROUP_MSG_CLEAR:
            // The party client empties its whole table on a reset: the entries go with it.
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
            m_countTotal = m_countUnfiltered = 0;
            Title();
            return 0;
        case PT_SEARCH_GROUP_MSG_PARTY_SIZE:
            ForEach([](FrameId e) { FrameSendMsg(e, PT_SEARCH_ENTRY_MSG_PARTY_SIZE, nullptr, nullptr); });
            return 0;
        case PT_SEARCH_GROUP_MSG_SORT:
            CtlFrameListSetSortHandler(List(), CompareParties);
            Title();
            return 0;
        case PT_SEARCH_GROUP_MSG_COUNT:
            ASSERT_TEXT(p2, "countUnfiltered");
            *(uint32_t*)p2 = m_countUnfiltered;
            return 0;
        case PT_SEARCH_GROUP_MSG_REMOVE: {
            ASSERT_TEXT(p2, "wasRemoved");
            const uint32_t id = (uint32_t)(uintptr_t)p1;
            *(uint32_t*)p2 = 0;
            if (!Entry(id))
                return 0;
            // Visibility has to be read before the row goes, for it tells which counts drop. With
            // 3 of 5 shown, removing a shown row leaves 2 of 4 and removing a hidden one 3 of 4.
            const bool shown = CtlFrameListIsItemShown(List(), id);
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)id, nullptr);
            *(uint32_t*)p2 = 1;
            ASSERT_TEXT(m_countTotal, "m_countTotal");
            --m_countTotal;
            if (shown) {
                ASSERT_TEXT(m_countUnfiltered, "m_countUnfiltered");
                --m_countUnfiltered;
            }
            Title();
            return 0;
        }
        case PT_SEARCH_GROUP_MSG_SELECT_FIRST: {
            unsigned code = 0;
            if (CtlFrameListGetShownItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0, &code))
                CtlFrameListSelectItem(List(), code);
            if (p2)
                *(uint32_t*)p2 = code;
            return 0;
        }
        case PT_SEARCH_GROUP_MSG_MARKS: {
            const PtSearchMarks& marks = *(const PtSearchMarks*)p1;
            const FrameId entry = Entry(marks.searchId);
            ASSERT_TEXT(entry, "partyFrame");
            // The row must take the new bits first: both the resort and the filter read them back
            // from it.
            FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_MARKS, (void*)&marks, nullptr);
            FrameSendMsg(List(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)marks.searchId, nullptr);
            Refilter(marks.searchId);
            Title();
            return 0;
        }
        case PT_SEARCH_GROUP_MSG_SELECT:
            if (p1)
                CtlFrameListSelectItem(List(), (unsigned)(uintptr_t)p1);
            else
                CtlFrameListClearSelection(List());
            return 0;
        case PT_SEARCH_GROUP_MSG_REFRESH:
            ForEach([&](FrameId e) { FrameSendMsg(e, PT_SEARCH_ENTRY_MSG_CHANGED, p1, nullptr); });
            return 0;
        case PT_SEARCH_GROUP_MSG_REFILTER:
            m_countUnfiltered = 0;
            ForEach([&](FrameId e) {
                const uint32_t id = FrameGetChildCode(e);
                const bool show = !Filtered(id, RequestOf(e));
                CtlFrameListShowItem(List(), id, show);
                m_countUnfiltered += show;
            });
            Title();
            return 0;
        case PT_SEARCH_GROUP_MSG_CHANGED: {
            const PtSearchMarks& change = *(const PtSearchMarks*)p1;
            ASSERT_TEXT(p2, "found");
            const FrameId entry = Entry(change.searchId);
            *(uint32_t*)p2 = entry != 0;
            if (entry)
                FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_CHANGED, (void*)(uintptr_t)change.value, nullptr);
            return 0;
        }
        default: return 0;
        }
    }

private:
    void Tell(unsigned code, uint32_t param) {
        const PtSearchGroupNote note = {m_category, code, param};
        // The group holds the page by frame id alone, so the id is checked before use. The note is
        // a local and has to be read during the send.
        if (FrameIsValid(m_page))
            FrameSendMsg(m_page, PT_SEARCH_PAGE_MSG_GROUP, (void*)&note, nullptr);
    }
    FrameId Header() const { return FrameGetChild(m_frameId, C_HEADER); }
    FrameId List() const { return FrameGetChild(m_frameId, C_LIST); }
    FrameId Entry(uint32_t id) const { return CtlFrameListGetItemFrameId(List(), id); }
    template <typename F>
    void ForEach(F f) {
        for (FrameId e = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0); e;
             e = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(e)))
            f(e);
    }
    void Refilter(uint32_t id) {
        const bool show = !Filtered(id, RequestOf(Entry(id)));
        // The count moves only when the visibility flips; without this test a shown row that is
        // marked again would be counted twice.
        if (show == CtlFrameListIsItemShown(List(), id))
            return;
        CtlFrameListShowItem(List(), id, show);
        if (show) {
            ++m_countUnfiltered;
        } else {
            ASSERT_TEXT(m_countUnfiltered, "m_countUnfiltered");
            --m_countUnfiltered;
        }
    }
    void Title() {
        TArray<wchar_t> name;
        TextBufferEncodeId(&name, PtUtilGetSearchCategoryName(m_category));
        const wchar_t* coded;
        // With 3 of 5 listings shown the two-number text gets 3 and 5; when none is filtered the
        // short text gets the total alone. The name's buffer has to outlive the encoding that
        // reads it.
        if (m_countUnfiltered < m_countTotal) {
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {TEXT_PARAM_NUM1, m_countUnfiltered},
                                        {TEXT_PARAM_NUM1 + 1, m_countTotal}, {}};
            coded = TextEncodeParams(TEXT_COUNTS, params);
        } else {
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {TEXT_PARAM_NUM1, m_countTotal}, {}};
            coded = TextEncodeParams(TEXT_COUNT, params);
        }
        FrameSendMsg(Header(), UI_GROUP_HEADER_MSG_SET_NAME, (void*)coded, nullptr);
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    unsigned m_category = 0;
    FrameId m_page = 0;
    uint32_t m_countTotal = 0, m_countUnfiltered = 0;
};

class CPtSearchPartyList : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId header = FrameCreate(m_frameId, 0x100, P_HEADER, CtlDefProc, 0, L"Header");
        for (unsigned i = 0; i < std::size(TITLES); ++i) {
            const FrameId title = FrameCreate(header, 0x300, 1 + i, CtlTextProc, (uintptr_t)TextEncodeId(TITLES[i]), L"Title");
            FrameSetTextStyle(title, 3);
        }
        const FrameId view = FrameCreate(m_frameId, 0x20100, P_VIEW, UiCtlViewProc, 0, L"Parties");
        CtlViewCreatePage(view, {0x4000, CtlFrameListProc, 0});
        // Groups are added in display order, but their item code is the category number, so later
        // lookups go by category whatever the place. They start hidden, and ShowGroup reveals
        // those with something to show.
        for (unsigned position = 0; position < PARTY_SEARCH_CATEGORIES; ++position) {
            const unsigned category = PtUtilGetSearchCategory(position);
            const PtSearchGroupCreate create = {category, m_frameId};
            CtlFrameListAddItem(Groups(), {0, category, GmPtSearchCategoryProc, (uintptr_t)&create});
            CtlFrameListShowItem(Groups(), category, false);
        }
        unsigned cursor = 0, count = 0;
        while (const PartyCliSearchListing* listing = PartyCliSearchFind(&cursor)) {
            FrameSendMsg(Group(listing->category), PT_SEARCH_GROUP_MSG_ADD_QUIET, (void*)(uintptr_t)listing->searchId,
                         nullptr);
            ++count;
        }
        for (unsigned category = 0; category < PARTY_SEARCH_CATEGORIES; ++category) {
            FrameSendMsg(Group(category), PT_SEARCH_GROUP_MSG_SORT, nullptr, nullptr);
            ShowGroup(category);
        }
        // The first selection is looked for by category number, from 0 upwards, and the loop ends
        // with the first group that returns an id. Groups without a shown listing are passed over.
        for (unsigned category = 0; category < PARTY_SEARCH_CATEGORIES && !m_selected; ++category) {
            if (!CtlFrameListIsItemShown(Groups(), category))
                continue;
            uint32_t id = 0;
            FrameSendMsg(Group(category), PT_SEARCH_GROUP_MSG_SELECT_FIRST, nullptr, &id);
            if (id)
                m_selected = id, m_category = category;
        }
        // Registering comes last because the handlers reach into the groups, and Group() asserts
        // that they exist.
        for (unsigned msg : PAGE_MSGS)
            FrameRegisterBroadcast(m_frameId, msg);
        LogPrintf(LOG_INFO, "PartySearch: %u listings", count);
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float width = c.x1 - c.x0, row = FrameGetFontHeight(m_frameId) + 6;
        const FrameId header = FrameGetChild(m_frameId, P_HEADER);
        FrameSetRect(header, {c.x0, c.y1 - row}, {width, row});
        // The titles lie inside the header frame and start at 46, 248, 300 and 362; the last one
        // is given width - 362, at least 1.
        float x = TITLE_LEFT;
        for (unsigned i = 0; i < std::size(TITLES); ++i) {
            const float w = i < std::size(TITLE_WIDTHS) ? TITLE_WIDTHS[i] : std::max(1.f, width - x);
            FrameSetRect(FrameGetChild(header, 1 + i), {x, 3}, {std::max(1.f, w), row - 6});
            x += w + GAP;
        }
        FrameSetRect(FrameGetChild(m_frameId, P_VIEW), {c.x0, c.y0}, {width, std::max(1.f, c.y1 - c.y0 - row)});
    }

    int Handle(unsigned msg, void* p1, void* p2) {
        switch (msg) {
        case PT_SEARCH_PAGE_MSG_SELECTION:
            ASSERT_TEXT(p2, "selection");
            *(uint32_t*)p2 = m_selected;
            return 0;
        case PT_SEARCH_PAGE_MSG_PARTY_SIZE: All(PT_SEARCH_GROUP_MSG_PARTY_SIZE, nullptr); return 0;
        case PT_SEARCH_PAGE_MSG_REFILTER: Refilter(); return 0;
        case PT_SEARCH_PAGE_MSG_GROUP: {
            const PtSearchGroupNote& g = *(const PtSearchGroupNote*)p1;
            if (g.code == PT_SEARCH_GROUP_NOTIFY_ACTIVATED) {
                FrameNotify(m_frameId, PT_SEARCH_PAGE_NOTIFY_ACTIVATED, 0, nullptr);
            } else if (g.param) {
                Select(g.category, g.param);
                FrameNotify(m_frameId, PT_SEARCH_PAGE_NOTIFY_SELECTION, m_selected, nullptr);
            } else if (g.category == m_category) {
                // A cleared note counts only from the group that holds the selection. Once the
                // selection has moved from group 1 to group 2, a note from group 1 must not wipe
                // out the new one.
                m_selected = 0, m_category = PT_SEARCH_CATEGORY_NONE;
                FrameNotify(m_frameId, PT_SEARCH_PAGE_NOTIFY_SELECTION, 0, nullptr);
            }
            return 0;
        }
        case PARTY_MSG_SEARCH_ADD: {
            const PartyCliSearchListing& l = *(const PartyCliSearchListing*)p1;
            FrameSendMsg(Group(l.category), PT_SEARCH_GROUP_MSG_ADD, (void*)(uintptr_t)l.searchId, nullptr);
            // The group may have been hidden for want of shown listings, and the new one may
            // itself be filtered, so its visibility is settled anew after the add.
            ShowGroup(l.category);
            LogPrintf(LOG_INFO, "PartySearch: listing %u added to category %u", l.searchId, l.category);
            return 0;
        }
        case PARTY_MSG_SEARCH_RESET:
            // The rows go before the groups are filtered, because Filtered asserts that a row's
            // listing is still in the client. Refilter then finds empty groups and hides them.
            All(PT_SEARCH_GROUP_MSG_CLEAR, nullptr);
            Refilter();
            if (m_selected) {
                m_selected = 0, m_category = PT_SEARCH_CATEGORY_NONE;
                FrameNotify(m_frameId, PT_SEARCH_PAGE_NOTIFY_SELECTION, 0, nullptr);
            }
            return 0;
        case PARTY_MSG_SEARCH_REMOVE:
            Remove(*(const uint32_t*)p1);
            LogPrintf(LOG_INFO, "PartySearch: listing %u withdrawn", *(const uint32_t*)p1);
            return 0;
        case PARTY_MSG_SEARCH_CHANGE: Changed(*(const PartyCliSearchChange*)p1); return 0;
        case PARTY_MSG_SEARCH_REQUEST_IN:
        case PARTY_MSG_SEARCH_REQUEST_END:
        case PARTY_MSG_SEARCH_REQUEST_OUT: {
            const uint32_t id = *(const uint32_t*)p1;
            const PartyCliSearchListing* l = PartyCliSearchGet(id);
            if (!l)
                return 0;
            // Either kind of request sets its own bit with an empty mask. The end names no kind
            // and takes both away, so a listing with requests both ways loses both marks at once.
            const PtSearchMarks marks = msg == PARTY_MSG_SEARCH_REQUEST_IN    ? PtSearchMarks{id, PT_SEARCH_REQUEST_IN, 0}
                                        : msg == PARTY_MSG_SEARCH_REQUEST_OUT ? PtSearchMarks{id, PT_SEARCH_REQUEST_OUT, 0}
                                                                              : PtSearchMarks{id, 0, ~0u};
            FrameSendMsg(Group(l->category), PT_SEARCH_GROUP_MSG_MARKS, (void*)&marks, nullptr);
            ShowGroup(l->category);
            return 0;
        }
        default: return 0;
        }
    }

private:
    FrameId Groups() const { return CtlViewGetPage(FrameGetChild(m_frameId, P_VIEW)); }
    FrameId Group(unsigned category) const {
        const FrameId group = CtlFrameListGetItemFrameId(Groups(), category);
        ASSERT_TEXT(group, "categoryFrame");
        return group;
    }
    void All(unsigned msg, void* p1) {
        for (unsigned category = 0; category < PARTY_SEARCH_CATEGORIES; ++category)
            FrameSendMsg(Group(category), msg, p1, nullptr);
    }
    void ShowGroup(unsigned category) {
        // A group whose listings are all filtered away disappears with its header. A collapsed one
        // stays, as the count takes no notice of the list being folded.
        uint32_t count = 0;
        FrameSendMsg(Group(category), PT_SEARCH_GROUP_MSG_COUNT, nullptr, &count);
        CtlFrameListShowItem(Groups(), category, count != 0);
    }
    void Refilter() {
        for (unsigned category = 0; category < PARTY_SEARCH_CATEGORIES; ++category) {
            FrameSendMsg(Group(category), PT_SEARCH_GROUP_MSG_REFILTER, nullptr, nullptr);
            ShowGroup(category);
        }
    }
    void Select(unsigned category, uint32_t id) {
        // One selection spans the groups while each has a list of its own, so the old group is
        // told to clear. m_category must still name the old group then; setting both members last
        // also overrides a cleared note that comes back during the send.
        if (m_category != PT_SEARCH_CATEGORY_NONE && m_category != category)
            FrameSendMsg(Group(m_category), PT_SEARCH_GROUP_MSG_SELECT, nullptr, nullptr);
        m_selected = id, m_category = category;
    }
    // The group that held it, or none.
    int Remove(uint32_t id) {
        // The caller gives no category, so the groups are asked in turn until one reports the
        // removal. If none had the id, the selection and the groups stay as they were.
        for (unsigned category = 0; category < PARTY_SEARCH_CATEGORIES; ++category) {
            uint32_t removed = 0;
            FrameSendMsg(Group(category), PT_SEARCH_GROUP_MSG_REMOVE, (void*)(uintptr_t)id, &removed);
            if (!removed)
                continue;
            if (id == m_selected) {
                m_selected = 0, m_category = PT_SEARCH_CATEGORY_NONE;
                FrameNotify(m_frameId, PT_SEARCH_PAGE_NOTIFY_SELECTION, 0, nullptr);
            }
            ShowGroup(category);
            return (int)category;
        }
        return -1;
    }
    void Changed(const PartyCliSearchChange& change) {
        const PartyCliSearchListing& l = *change.listing;
        const bool own = l.searchId == PartyCliSearchGetOwnId();
        const bool moved = own && (change.bits & PARTY_SEARCH_CHANGE_CATEGORY);
        const PtSearchMarks query = {l.searchId, change.bits, 0};
        uint32_t found = 0;
        FrameSendMsg(Group(l.category), PT_SEARCH_GROUP_MSG_CHANGED, (void*)&query, &found);
        // A listing that went from category 1 to 3 is not found in group 3, so its row is taken
        // out of 1 and a new one added to 3. A listing that had no row takes the same path and is
        // added.
        if (moved || !found) {
            // This has to be read before Remove, which clears m_selected for the removed id. The
            // row is then selected again in its new group, and the members are set here so that
            // page and list agree.
            const bool selected = l.searchId == m_selected;
            Remove(l.searchId);
            FrameSendMsg(Group(l.category), PT_SEARCH_GROUP_MSG_ADD, (void*)(uintptr_t)l.searchId, nullptr);
            ShowGroup(l.category);
            if (selected) {
                FrameSendMsg(Group(l.category), PT_SEARCH_GROUP_MSG_SELECT, (void*)(uintptr_t)l.searchId, nullptr);
                m_selected = l.searchId, m_category = l.category;
            }
            LogPrintf(LOG_INFO, "PartySearch: listing %u moved to category %u", l.searchId, l.category);
        }
        // The seeking text of another party's row also depends on PartyCliIsFlag4, which its own
        // listing does not carry, so a change of the own flags has the rows in every group rebuild
        // their descriptions.
        if (own && (change.bits & PARTY_SEARCH_CHANGE_FLAGS))
            All(PT_SEARCH_GROUP_MSG_REFRESH, (void*)(uintptr_t)PARTY_SEARCH_CHANGE_FLAGS);
    }
    // The two members change together: an id goes with its category, and 0 goes with
    // PT_SEARCH_CATEGORY_NONE.
    uint32_t m_selected = 0;
    unsigned m_category = PT_SEARCH_CATEGORY_NONE;
};

}  // namespace

int GmPtSearchCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId >= PT_SEARCH_GROUP_MSG_ADD && hdr->msgId <= PT_SEARCH_GROUP_MSG_CHANGED) {
        if (hdr->param && *hdr->param)
            return UiCtlInstance::Ptr<CPtSearchCategory>(*hdr)->Handle(hdr->msgId, p1, p2);
        return 0;
    }
    return UiCtlInstanceProc<CPtSearchCategory>(hdr, p1, p2);
}

int GmPtSearchPartyListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // The page's messages 70 to 73 are tested as a range and the broadcasts one by one from the
    // table. Without an instance on the frame they are answered with 0 rather than passed to the
    // control base.
    bool handled = hdr->msgId >= PT_SEARCH_PAGE_MSG_SELECTION && hdr->msgId <= PT_SEARCH_PAGE_MSG_GROUP;
    for (unsigned msg : PAGE_MSGS)
        handled = handled || hdr->msgId == msg;
    if (handled) {
        if (hdr->param && *hdr->param)
            return UiCtlInstance::Ptr<CPtSearchPartyList>(*hdr)->Handle(hdr->msgId, p1, p2);
        return 0;
    }
    return UiCtlInstanceProc<CPtSearchPartyList>(hdr, p1, p2);
}
