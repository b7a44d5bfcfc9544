// The party search window (dialog 29 of the game view, in an outpost): its
// pages list the district's parties, the account's heroes and the outpost's
// henchmen (each page enabled while it has something to offer); the action
// buttons follow the selected entry, and a leader lists the own party with a
// description and category.
// The listings live in the party client; the window keeps only the
// selections and the page shown.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmcontext.h"
#include "qm/ui/game/party/party.h"
#include "qm/ui/game/party/ptsearchint.h"

namespace {

// Runs the search window as a view of the party and character clients. GmPartySearchProc hands the
// registered broadcasts to Notified and leaves the rest to the control base, which calls the On
// methods. Child notifications store the page or selection, and UpdateButtons and UpdateTexts then
// derive buttons, title and editor from m_activeList, m_selection and the clients' data. Clicked
// and Post send requests; what those bring about shows when a later broadcast arrives. The
// description editor is a separate control that the window reads and refills through its own
// messages.
const unsigned UI_MSG_SEARCH_CLOSED = 0x100001a5, UI_MSG_SEARCH_IS_OPEN = 0x100001a6, UI_MSG_SEARCH_OPENED = 0x100001a7,
               UI_MSG_WHISPER = 0x10000090, UI_MSG_VOTE = 0x1000006d, UI_MSG_PREF_FLAG = 0x1000013f;
const unsigned PREF_ALL_LANGUAGES = 43;
const unsigned NOTICE_LISTED = 62, NOTICE_RELISTED = 72;
// Codes 0 to B_REPORT are the action buttons, the rest other children. OnChildNotify and Apply use
// B_REPORT as the upper bound, so a new button has to stay within that run.
enum : unsigned {
    B_ACCEPT = 0, B_HERO_ADD = 1, B_HENCHMAN_ADD = 2, B_DECLINE = 3, B_CLOSE = 4, B_REQUEST = 5, B_REMOVE = 6,
    B_WITHDRAW = 7, B_WHISPER = 8, B_REPORT = 9, C_LANGUAGES = 10, C_LIST_OWN = 11, C_DESCRIPTION = 12, C_PAGES = 13,
    C_TITLE = 14,
};
struct Button {
    unsigned code, text;
};
const Button BUTTONS[] = {{B_ACCEPT, 1219}, {B_HENCHMAN_ADD, 57765}, {B_HERO_ADD, 57768}, {B_DECLINE, 1220},
                          {B_CLOSE, 40},    {B_REQUEST, 1210},      {B_REMOVE, 1209},    {B_WITHDRAW, 1211},
                          {B_WHISPER, 39926}, {B_REPORT, 77606}};
// From the right edge inward, so B_CLOSE, when shown, is the rightmost.
const unsigned RIGHT_BUTTONS[] = {B_CLOSE, B_REMOVE, B_HENCHMAN_ADD, B_HERO_ADD, B_REQUEST, B_WITHDRAW, B_DECLINE, B_ACCEPT};
const unsigned PAGE_TITLES[PT_SEARCH_LISTS] = {52140, 52139, 52138};
const unsigned TEXT_TITLE_LEADER = 52135, TEXT_TITLE_LISTED = 57317, TEXT_TITLE_LISTED_EMPTY = 57764,
               TEXT_TITLE_UNLISTED = 57318, TEXT_TITLE_HEROES = 57769, TEXT_TITLE_HENCHMEN_LEADER = 57766,
               TEXT_TITLE_HENCHMEN = 57767, TEXT_LANGUAGES = 57829, TEXT_LIST_OWN = 53637, TEXT_HINT = 57316;
// Serves twice: OnCreate registers these, and GmPartySearchProc uses the same table to pick what
// goes to Notified. Apart from the member notifications, a message handled there but left out here
// would not get through.
const unsigned WINDOW_MSGS[] = {PARTY_MSG_LEADER,           PARTY_MSG_SEARCH_RESET,       PARTY_MSG_SEARCH_CHANGE,
                                PARTY_MSG_SEARCH_REQUEST_IN, PARTY_MSG_SEARCH_REQUEST_END, PARTY_MSG_SEARCH_REQUEST_OUT,
                                PARTY_MSG_SEARCH_ADD,       PARTY_MSG_SEARCH_REMOVE,      PARTY_MSG_NOTICE,
                                UI_MSG_SEARCH_IS_OPEN,      UI_MSG_PREF_FLAG,             UI_MSG_HENCHMAN_OFFERED,
                                UI_MSG_HENCHMAN_WITHDRAWN,  UI_MSG_HERO_DATA_ADDED};
const FrameVec2 DEFAULT_SIZE = {640, 400};
const float SIDE = 6, GAP = 4, DESCRIPTION_WIDTH = 400, BUTTON_WIDTH = 100;
// Stands in where no category is chosen or a listing's category has no place in the drop list.
const unsigned DEFAULT_CATEGORY = 1;

// --- the description and category editor
enum : unsigned { D_EDIT = 0, D_CATEGORY = 1 };
// GmPtSearchDescriptionProc tests for the range from D_MSG_TEXT to D_MSG_REFILL, so the values
// must stay consecutive.
enum : unsigned { D_MSG_TEXT = 70, D_MSG_LENGTH = 71, D_MSG_CATEGORY = 72, D_MSG_REFILL = 73 };
const unsigned D_NOTIFY_ENTER = 6, D_NOTIFY_CATEGORY = 7;
const float DROP_WIDTH = 130, ROW_MIN_HEIGHT = 20;

// Holds no state of its own: text and category live in the two child controls. The window reads
// them through the D_MSG messages and hears of Enter and category changes through the two D_NOTIFY
// codes.
class CPtSearchDescription : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId edit = FrameCreate(m_frameId, 0x20000 | 0x300, D_EDIT, UiCtlEditProc, 0, L"Description");
        // Matches the size of the buffer into which Post reads the text.
        CtlEditSetMaxChars(edit, PARTY_SEARCH_TEXT_CHARS + 1);
        (void)TEXT_HINT;  // the edit's empty-text hint is not drawn by the edit yet
        const FrameId drop = FrameCreate(m_frameId, 0x2300, D_CATEGORY, UiCtlDropListProc, 0, L"Category");
        TArray<wchar_t> name;
        // Items are added by position and carry the category as data, so the index in the drop
        // list and the category number may differ.
        for (unsigned position = 0; position < PARTY_SEARCH_CATEGORIES; ++position) {
            const unsigned category = PtUtilGetSearchCategory(position);
            TextBufferEncodeId(&name, PtUtilGetSearchCategoryName(category));
            CtlDropListAddItem(drop, name.Ptr(), category);
        }
        Refill(false);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == D_EDIT && n->notifyId == CTL_EDIT_NOTIFY_ENTER)
            FrameNotify(m_frameId, D_NOTIFY_ENTER, 0, nullptr);
        else if (n->childId == D_CATEGORY && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTION)
            FrameNotify(m_frameId, D_NOTIFY_CATEGORY, Category(), nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameId drop = FrameGetChild(m_frameId, D_CATEGORY), edit = FrameGetChild(m_frameId, D_EDIT);
        const float dh = std::max(ROW_MIN_HEIGHT, FrameMeasure(drop, {DROP_WIDTH, 0}).y),
                    eh = std::max(ROW_MIN_HEIGHT, FrameMeasure(edit, {l.clientWidth, 0}).y);
        FrameSetRect(drop, {0, (l.clientHeight - dh) / 2}, {DROP_WIDTH, dh});
        // In a width of 400 the edit starts at 134 and gets 266; the lower bound of 1 keeps its
        // width positive in a narrow frame.
        FrameSetRect(edit, {DROP_WIDTH + GAP, (l.clientHeight - eh) / 2},
                     {std::max(1.f, l.clientWidth - DROP_WIDTH - GAP), eh});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // The width answered is fixed, whatever is offered; the height is the taller child's, at
        // least 20.
        const float h = std::max({ROW_MIN_HEIGHT, FrameMeasure(FrameGetChild(m_frameId, D_CATEGORY), {DROP_WIDTH, 0}).y,
                                  FrameMeasure(FrameGetChild(m_frameId, D_EDIT), {m.innerWidth, 0}).y});
        *m.result = {DESCRIPTION_WIDTH, h};
    }
    int Handle(unsigned msg, void* p1, void* p2) {
        switch (msg) {
        // p1 is the buffer size in characters and p2 the buffer; the two queries below write a
        // 32-bit value through p2, and D_MSG_REFILL reads p1 as a yes or no.
        case D_MSG_TEXT:
            ASSERT_TEXT(p2, "description");
            CtlEditGetText(FrameGetChild(m_frameId, D_EDIT), (unsigned)(uintptr_t)p1, (wchar_t*)p2);
            return 0;
        case D_MSG_LENGTH:
            ASSERT_TEXT(p2, "length");
            *(uint32_t*)p2 = CtlEditGetTextLength(FrameGetChild(m_frameId, D_EDIT));
            return 0;
        case D_MSG_CATEGORY:
            ASSERT_TEXT(p2, "mode");
            *(uint32_t*)p2 = Category();
            return 0;
        case D_MSG_REFILL: Refill(p1 != nullptr); return 0;
        default: return 0;
        }
    }

private:
    uint32_t Category() const {
        const FrameId drop = FrameGetChild(m_frameId, D_CATEGORY);
        unsigned index = CTL_DROPLIST_INDEX_NULL;
        FrameSendMsg(drop, CTL_DROPLIST_MSG_GET_SELECTION, &index, nullptr);
        // A drop list with nothing selected gives the default, so a post has a category even
        // before the player chooses one.
        if (index == CTL_DROPLIST_INDEX_NULL)
            return DEFAULT_CATEGORY;
        CtlDropListData data = {index, 0};
        FrameSendMsg(drop, CTL_DROPLIST_MSG_GET_DATA, &data, nullptr);
        return data.data;
    }
    void SelectCategory(unsigned category) {
        // A category without a position gives a negative number, and the default's position is
        // taken instead.
        const int position = PtUtilGetSearchCategoryPosition(category);
        FrameSendMsg(FrameGetChild(m_frameId, D_CATEGORY), CTL_DROPLIST_MSG_SET_SELECTION,
                     (void*)(intptr_t)(position < 0 ? PtUtilGetSearchCategoryPosition(DEFAULT_CATEGORY) : position),
                     nullptr);
    }
    void Refill(bool clear) {
        const FrameId edit = FrameGetChild(m_frameId, D_EDIT), drop = FrameGetChild(m_frameId, D_CATEGORY);
        if (const PartyCliSearchListing* own = PartyCliSearchGet(PartyCliSearchGetOwnId())) {
            CtlEditSetText(edit, clear ? L"" : own->description);
            SelectCategory(own->category);
            return;
        }
        // With no own listing and clear false, typed text stays and a chosen category is kept; the
        // default comes in just where nothing is selected. That lets UpdateTexts call this
        // repeatedly without wiping a description the player has not posted yet.
        if (clear)
            CtlEditSetText(edit, L"");
        unsigned index = CTL_DROPLIST_INDEX_NULL;
        FrameSendMsg(drop, CTL_DROPLIST_MSG_GET_SELECTION, &index, nullptr);
        if (clear || index == CTL_DROPLIST_INDEX_NULL)
            SelectCategory(DEFAULT_CATEGORY);
    }
};

int GmPtSearchDescriptionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // Taken out before the control base sees them. Without an instance they are answered with 0
    // and p2 is left as it was, so a caller has to preset its result.
    if (hdr->msgId >= D_MSG_TEXT && hdr->msgId <= D_MSG_REFILL) {
        if (hdr->param && *hdr->param)
            return UiCtlInstance::Ptr<CPtSearchDescription>(*hdr)->Handle(hdr->msgId, p1, p2);
        return 0;
    }
    return UiCtlInstanceProc<CPtSearchDescription>(hdr, p1, p2);
}

// --- the window
bool AllowsListings() {
    const ConstMissionClientData* mission = PtSearchMission();
    return mission && PtSearchAllowsListings(*mission);
}

const uint32_t MISSION_FLAG_NO_HEROES = 0x4000000;

// Whether the heroes' or henchmen's page has anything to offer.
bool PageAvailable(unsigned page) {
    // Both enumerations start from 0, and the first hit is enough. Pages other than the heroes'
    // fall to the henchmen test, so callers must not ask about the party page.
    unsigned cursor = 0;
    if (page == PT_SEARCH_LIST_HEROES) {
        const ConstMissionClientData* mission = PtSearchMission();
        // Missing mission data does not hide the heroes; of the mission's records, just one with
        // the flag set does.
        return !(mission && (mission->words[CONST_MISSION_WORD_FLAGS] & MISSION_FLAG_NO_HEROES)) &&
               CharCliHeroDataEnum(&cursor) != nullptr;
    }
    return CharCliHenchmanEnum(&cursor) != 0;
}

class CPtSearch : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        // Centred in the parent: one of 1000 by 700 puts the window at 180, 150. A parent smaller
        // than the window gives 0, not a negative position.
        FrameSetAnchoredRect(m_frameId,
                             {std::max(0.0f, (size.x - DEFAULT_SIZE.x) / 2), std::max(0.0f, (size.y - DEFAULT_SIZE.y) / 2)},
                             DEFAULT_SIZE, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        // The page last shown is kept in the game context, so it outlives the window; Activate
        // writes it.
        GmContext& context = *GmContextGet();
        ASSERT_TEXT(context.partySearchTab < PT_SEARCH_LISTS, "context->partySearchTab < LISTS");
        FrameCreate(m_frameId, 0x100, C_TITLE, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_TITLE_LEADER), L"Title");
        FrameCreate(m_frameId, 0x8100, C_LANGUAGES, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_LANGUAGES), L"Languages");
        FrameCreate(m_frameId, 0x8100, C_LIST_OWN, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_LIST_OWN), L"ListOwn");
        FrameCreate(m_frameId, 0x100, C_DESCRIPTION, GmPtSearchDescriptionProc, 0, L"Description");
        for (const Button& b : BUTTONS) {
            const FrameId button =
                FrameCreate(m_frameId, 0x20100, b.code, UiCtlBtnProc, (uintptr_t)TextEncodeId(b.text), L"Button");
            FrameModifyClassFlags(button, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
        }
        const FrameId pages = FrameCreate(m_frameId, 0, C_PAGES, UiCtlPageProc, 0, L"Pages");
        const bool listings = AllowsListings();
        for (unsigned i = 0; i < PT_SEARCH_LISTS; ++i) {
            // The party page gets no proc where listings are not allowed, yet is still added, so
            // that page codes keep matching list codes.
            const FrameProc proc = i == PT_SEARCH_LIST_HEROES     ? GmPtSearchHeroListProc
                                   : i == PT_SEARCH_LIST_HENCHMEN ? GmPtSearchHenchmanListProc
                                   : listings                     ? GmPtSearchPartyListProc
                                                                  : nullptr;
            const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {(uintptr_t)TextEncodeId(PAGE_TITLES[i]), 0, i,
                                                             (uintptr_t)proc, PAGE_TITLES[i]};
            FrameSendMsg(pages, CTL_PAGE_MSG_ADD, (void*)record, nullptr);
            // The party page depends on its proc alone, since PageAvailable cannot answer for it.
            if (!proc || (i != PT_SEARCH_LIST_PARTIES && !PageAvailable(i)))
                FrameSendMsg(pages, CTL_PAGE_MSG_DISABLE, (void*)(uintptr_t)i, nullptr);
        }
        // Starts at the remembered page or the next enabled one after it; if none is enabled the
        // remembered page is used all the same.
        const unsigned start = NextEnabled(context.partySearchTab, context.partySearchTab);
        FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)start, nullptr);
        // Called directly, so title, buttons and m_activeList are set without relying on a
        // selection notification from the page control.
        Activate(start);
        // Needs the pages to exist, as it sends the size to their frames.
        PartySize();
        Languages();
        PtUtilRegisterMemberNotifications(m_frameId);
        for (unsigned msg : WINDOW_MSGS)
            FrameRegisterBroadcast(m_frameId, msg);
        FrameBroadcast(UI_MSG_SEARCH_OPENED, nullptr, 0);
        LogPrintf(LOG_INFO, "PartySearch: open on page %u", start);
    }
    void OnDestroy() override { FrameBroadcast(UI_MSG_SEARCH_CLOSED, nullptr, 0); }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE), font = FrameGetFontHeight(m_frameId);
        // This edge moves down past the rows at the top, while bottom is built up from the
        // buttons; the pages get what is left between.
        float top = l.clientHeight - GAP;
        const FrameId title = Child(C_TITLE);
        const FrameVec2 t = FrameMeasure(title, {width, 0});
        FrameSetRect(title, {SIDE, top - t.y}, {width, t.y});
        top -= t.y + font;
        // UpdateTexts shows and hides the toggle and the description together, so testing one is
        // enough.
        if (FrameIsShown(Child(C_LIST_OWN))) {
            // At a client width of 640, width is 628: the toggle gets up to 228 and the
            // description starts at 234.
            const FrameVec2 toggle = FrameMeasure(Child(C_LIST_OWN), {width - DESCRIPTION_WIDTH, 0});
            const FrameVec2 d = FrameMeasure(Child(C_DESCRIPTION), {DESCRIPTION_WIDTH, 0});
            const float row = std::max(toggle.y, d.y);
            FrameSetRect(Child(C_LIST_OWN), {SIDE, top - row}, {std::min(toggle.x, width - DESCRIPTION_WIDTH), row});
            FrameSetRect(Child(C_DESCRIPTION), {SIDE + width - DESCRIPTION_WIDTH, top - row}, {DESCRIPTION_WIDTH, row});
            top -= row + GAP;
        }
        if (FrameIsShown(Child(C_LANGUAGES))) {
            const FrameVec2 s = FrameMeasure(Child(C_LANGUAGES), {width, 0});
            FrameSetRect(Child(C_LANGUAGES), {SIDE, top - s.y}, {s.x, s.y});
            top -= s.y;
        }
        top -= font;
        // The buttons along the bottom: two from the left, the rest from the right.
        float bottom = GAP, left = SIDE, right = SIDE + width, row = 0;
        for (unsigned code : {B_WHISPER, B_REPORT}) {
            const FrameId b = Child(code);
            if (!FrameIsShown(b))
                continue;
            const FrameVec2 s = FrameMeasure(b, {BUTTON_WIDTH, 0});
            const float w = std::max(s.x, BUTTON_WIDTH);
            FrameSetRect(b, {left, bottom}, {w, s.y});
            left += w + GAP, row = std::max(row, s.y);
        }
        for (unsigned code : RIGHT_BUTTONS) {
            const FrameId b = Child(code);
            if (!FrameIsShown(b))
                continue;
            const FrameVec2 s = FrameMeasure(b, {BUTTON_WIDTH, 0});
            const float w = std::max(s.x, BUTTON_WIDTH);
            // The width comes off before placing and the gap after. At a client width of 640 a
            // first button 100 wide spans 534 to 634, and the next one ends at 530; hidden buttons
            // take no room.
            right -= w;
            FrameSetRect(b, {right, bottom}, {w, s.y});
            right -= GAP, row = std::max(row, s.y);
        }
        bottom += row + GAP;
        FrameSetRect(Child(C_PAGES), {0, bottom}, {l.clientWidth, std::max(1.f, top - bottom)});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case C_LANGUAGES:
            // Only stores the preference. The box and the party filter are brought up to date by
            // Languages when UI_MSG_PREF_FLAG arrives.
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
                PrefSetFlag(PREF_ALL_LANGUAGES, n->notifyId == CTL_BTN_NOTIFY_CHECKED);
            return;
        case C_LIST_OWN:
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
                Post(0);
            else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
                PartyCliRequestB2();
            return;
        case C_DESCRIPTION:
            if (n->notifyId == D_NOTIFY_ENTER) {
                // Enter in the description lists the party even if the toggle was off, so the
                // toggle is set to match before posting.
                FrameSendMsg(Child(C_LIST_OWN), CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)1, nullptr);
                Post(0);
            } else if (n->notifyId == D_NOTIFY_CATEGORY) {
                // Choosing a category posts only if the party is already listed or some text is
                // typed; picking one beside an empty description must not list the party.
                uint32_t length = 0;
                FrameSendMsg(Child(C_DESCRIPTION), D_MSG_LENGTH, nullptr, &length);
                if (PartyCliSearchGetOwnId() || length)
                    Post(0);
            }
            return;
        case C_PAGES:
            if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED)
                Activate((unsigned)n->notifyParam);
            else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->notifyParam)
                PageNotified(*(const CtlPageNotify*)n->notifyParam);
            return;
        default: break;
        }
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED || n->childId > B_REPORT)
            return;
        Clicked(n->childId);
    }

    void Notified(unsigned msg, const void* p1) {
        if (PtUtilIsMemberNotification(msg)) {
            // The size is tested before the party id is read; member changes in other parties do
            // not touch the size or the buttons.
            if (FrameGetBroadcastBytes() >= sizeof(uint32_t) && *(const uint32_t*)p1 == PARTY_OWN) {
                PartySize();
                UpdateButtons();
            }
            return;
        }
        switch (msg) {
        case PARTY_MSG_LEADER:
        case PARTY_MSG_SEARCH_RESET:
            // Leadership decides both which buttons are offered and which title and editor are
            // shown.
            UpdateButtons();
            UpdateTexts();
            return;
        case PARTY_MSG_SEARCH_ADD:
        case PARTY_MSG_SEARCH_REMOVE:
            // The own listing came or went: the toggle follows it.
            UpdateTexts();
            return;
        case PARTY_MSG_SEARCH_CHANGE: {
            const PartyCliSearchListing& l = *((const PartyCliSearchChange*)p1)->listing;
            // The change matters in two ways, tested apart: the selected listing sets the buttons,
            // the own one sets title, toggle and editor. It can be both.
            if (m_activeList == PT_SEARCH_LIST_PARTIES && l.searchId == m_selection[PT_SEARCH_LIST_PARTIES])
                UpdatePartyButtons();
            if (l.searchId == PartyCliSearchGetOwnId())
                UpdateTexts();
            return;
        }
        case PARTY_MSG_SEARCH_REQUEST_IN:
        case PARTY_MSG_SEARCH_REQUEST_END:
        case PARTY_MSG_SEARCH_REQUEST_OUT:
            if (m_activeList == PT_SEARCH_LIST_PARTIES && *(const uint32_t*)p1 == m_selection[PT_SEARCH_LIST_PARTIES])
                UpdatePartyButtons();
            return;
        case PARTY_MSG_NOTICE: {
            const PartyCliNotice& notice = *(const PartyCliNotice*)p1;
            if (notice.kind == NOTICE_LISTED || notice.kind == NOTICE_RELISTED) {
                // Set from what the client holds, not from what the player clicked.
                FrameSendMsg(Child(C_LIST_OWN), CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(PartyCliSearchGetOwnId() != 0),
                             nullptr);
                FrameSendMsg(Child(C_DESCRIPTION), D_MSG_REFILL, nullptr, nullptr);
            }
            return;
        }
        case UI_MSG_HENCHMAN_OFFERED:
        case UI_MSG_HENCHMAN_WITHDRAWN: Recheck(PT_SEARCH_LIST_HENCHMEN); return;
        case UI_MSG_HERO_DATA_ADDED: Recheck(PT_SEARCH_LIST_HEROES); return;
        case UI_MSG_SEARCH_IS_OPEN:
            // A question: the asker's word is set to 1 by an open window and stays as it was when
            // none is there.
            if (p1)
                *(uint32_t*)p1 = 1;
            return;
        case UI_MSG_PREF_FLAG:
            if (FrameGetBroadcastBytes() >= sizeof(uint32_t) && *(const uint32_t*)p1 == PREF_ALL_LANGUAGES)
                Languages();
            return;
        default: return;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // The first enabled page from the given one on, cyclically; the fallback when none is.
    unsigned NextEnabled(unsigned from, unsigned fallback) const {
        // With three pages, starting from page 2, the order is 2, 0, 1.
        for (unsigned k = 0; k < PT_SEARCH_LISTS; ++k) {
            const unsigned i = (from + k) % PT_SEARCH_LISTS;
            unsigned enabled = 0;
            FrameSendMsg(Child(C_PAGES), CTL_PAGE_MSG_IS_ENABLED, (void*)(uintptr_t)i, &enabled);
            if (enabled)
                return i;
        }
        return fallback;
    }
    // The heroes' or henchmen's page follows what there is to offer; off it when it goes.
    void Recheck(unsigned page) {
        const bool available = PageAvailable(page);
        // The page must be disabled before NextEnabled runs, or the search would return the very
        // page to be left.
        FrameSendMsg(Child(C_PAGES), available ? CTL_PAGE_MSG_ENABLE : CTL_PAGE_MSG_DISABLE, (void*)(uintptr_t)page,
                     nullptr);
        if (available || page != m_activeList)
            return;
        const unsigned next = NextEnabled(page, page);
        if (next == page)
            return;
        FrameSendMsg(Child(C_PAGES), CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)next, nullptr);
        Activate(next);
    }
    FrameId PageFrame(unsigned page) const {
        FrameId frame = 0;
        FrameSendMsg(Child(C_PAGES), CTL_PAGE_MSG_GET_FRAME, (void*)(uintptr_t)page, &frame);
        return frame;
    }
    void Activate(unsigned page) {
        ASSERT_TEXT(page < PT_SEARCH_LISTS, "list < arrsize(m_selection)");
        // The page writes its current selection into m_selection, which has to happen before
        // UpdateButtons reads it below.
        if (const FrameId frame = PageFrame(page))
            FrameSendMsg(frame, PT_SEARCH_PAGE_MSG_SELECTION, nullptr, &m_selection[page]);
        GmContextGet()->partySearchTab = page;
        m_activeList = page;
        LogPrintf(LOG_INFO, "PartySearch: page %u shown", page);
        UpdateButtons();
        UpdateTexts();
    }
    void PageNotified(const CtlPageNotify& p) {
        if (p.notifyId == PT_SEARCH_PAGE_NOTIFY_ACTIVATED) {
            // The primary action of the page, as its enabled button offers it.
            const unsigned first = m_activeList == PT_SEARCH_LIST_PARTIES ? B_REQUEST
                                   : m_activeList == PT_SEARCH_LIST_HEROES  ? B_HERO_ADD
                                                                            : B_HENCHMAN_ADD;
            // The first choice is used if its button is shown and enabled; otherwise Accept on the
            // party page or Remove on the others is tried, under the same test below. Activating
            // an entry thus does no more than a click on a button could.
            const unsigned primary = FrameIsEnabled(Child(first)) && FrameIsShown(Child(first))
                                         ? first
                                         : m_activeList == PT_SEARCH_LIST_PARTIES ? B_ACCEPT : B_REMOVE;
            if (FrameIsEnabled(Child(primary)) && FrameIsShown(Child(primary)))
                Clicked(primary);
        } else if (p.notifyId == PT_SEARCH_PAGE_NOTIFY_SELECTION) {
            ASSERT_TEXT(p.pageCode < PT_SEARCH_LISTS, "list < arrsize(m_selection)");
            const uint32_t id = (uint32_t)p.notifyParam;
            // Selections of hidden pages are remembered too, but the buttons follow just the page
            // shown.
            if (m_selection[p.pageCode] != id) {
                m_selection[p.pageCode] = id;
                LogPrintf(LOG_INFO, "PartySearch: page %u selects %u", p.pageCode, id);
                if (p.pageCode == m_activeList)
                    UpdateButtons();
            }
        }
    }
    void Clicked(unsigned code) {
        // The assertions below repeat what an action needs: the right page and a selection.
        // Nothing here changes m_selection or the buttons; that waits for the client's broadcasts.
        const uint32_t selected = m_selection[m_activeList];
        switch (code) {
        case B_CLOSE: FrameClose(m_frameId); return;
        case B_ACCEPT:
            ASSERT_TEXT(m_activeList == PT_SEARCH_LIST_PARTIES, "m_activeList == LIST_PARTIES");
            ASSERT_TEXT(selected, "searchId");
            PartyCliSearchRequestJoin(selected);
            return;
        case B_DECLINE:
        case B_WITHDRAW:
            ASSERT_TEXT(m_activeList == PT_SEARCH_LIST_PARTIES, "m_activeList == LIST_PARTIES");
            ASSERT_TEXT(selected, "searchId");
            // One request serves both buttons: the listing's id is sent without saying whether a
            // request is being declined or withdrawn.
            PartyCliSearchRequestCancel(selected);
            return;
        case B_REQUEST:
            ASSERT_TEXT(selected, "selectionId");
            ASSERT_TEXT(m_activeList == PT_SEARCH_LIST_PARTIES, "No valid case for switch variable 'm_activeList'");
            // A listed party can ask directly. An unlisted one sends its listing and the target
            // together in one post.
            if (PartyCliSearchGetOwnId())
                PartyCliSearchRequestJoin(selected);
            else
                Post(selected);
            return;
        case B_WHISPER:
        case B_REPORT: {
            ASSERT_TEXT(m_activeList == PT_SEARCH_LIST_PARTIES, "m_activeList == LIST_PARTIES");
            ASSERT_TEXT(selected, "searchId");
            const PartyCliSearchListing* l = PartyCliSearchGet(selected);
            ASSERT_TEXT(l, "party");
            // Bytes with the terminator: a name of 5 characters gives (5 + 1) * 2 = 12 where
            // wchar_t is 2 bytes wide, as on Windows.
            const unsigned bytes = (StrLen(l->leader) + 1) * (unsigned)sizeof(wchar_t);
            if (code == B_WHISPER) {
                FrameBroadcast(UI_MSG_WHISPER, (void*)l->leader, bytes);
            } else {
                // This payload is two words, the second an address, so the byte count covers the
                // array and not the name. The listing must stay in place during the broadcast.
                const uintptr_t vote[2] = {0, (uintptr_t)l->leader};
                FrameBroadcast(UI_MSG_VOTE, (void*)vote, sizeof(vote));
            }
            return;
        }
        case B_HERO_ADD:
            ASSERT_TEXT(m_activeList == PT_SEARCH_LIST_HEROES, "m_activeList == LIST_HEROES");
            ASSERT_TEXT(selected, "hero");
            CharCliHeroRequestAdd(selected);
            return;
        case B_HENCHMAN_ADD:
            ASSERT_TEXT(m_activeList == PT_SEARCH_LIST_HENCHMEN, "m_activeList == LIST_HENCHMEN");
            ASSERT_TEXT(selected, "agentId");
            PartyCliRequestA6(selected);
            return;
        case B_REMOVE:
            ASSERT_TEXT(selected, "selectionId");
            ASSERT_TEXT(m_activeList != PT_SEARCH_LIST_PARTIES, "No valid case for switch variable 'm_activeList'");
            if (m_activeList == PT_SEARCH_LIST_HEROES)
                CharCliHeroRequestKick(selected);
            else
                PartyCliRequestKickHenchman(selected);
            return;
        default: return;
        }
    }
    void Post(uint32_t target) {
        wchar_t description[PARTY_SEARCH_TEXT_CHARS + 1] = {};
        uint32_t category = DEFAULT_CATEGORY;
        FrameSendMsg(Child(C_DESCRIPTION), D_MSG_TEXT, (void*)(uintptr_t)std::size(description), description);
        FrameSendMsg(Child(C_DESCRIPTION), D_MSG_CATEGORY, nullptr, &category);
        if (const uint32_t ownId = PartyCliSearchGetOwnId()) {
            const PartyCliSearchListing* own = PartyCliSearchGet(ownId);
            ASSERT_TEXT(own, "party");
            // With unchanged text a changed category goes out as a mode change, and nothing is
            // sent if both are the same. An own listing "abc" in category 1 with 2 now chosen
            // calls PartyCliSearchSetMode with 2; a changed text goes on to a full post. The
            // target is not used on the first path; Clicked passes one just when there is no own
            // listing.
            if (!StrCmp(own->description, description, PARTY_SEARCH_TEXT_CHARS)) {
                if (own->category != category)
                    PartyCliSearchSetMode(category);
                return;
            }
        }
        PartyCliSearchPost(category, description, target);
    }
    void PartySize() {
        m_ownSize = PtUtilGetPartySizeWithoutHenchmen(PARTY_OWN);
        // Hidden pages get the size too, so they are right when shown; pages without a frame are
        // skipped.
        for (unsigned page : {PT_SEARCH_LIST_PARTIES, PT_SEARCH_LIST_HENCHMEN, PT_SEARCH_LIST_HEROES})
            if (const FrameId frame = PageFrame(page))
                FrameSendMsg(frame, PT_SEARCH_PAGE_MSG_PARTY_SIZE, (void*)(uintptr_t)m_ownSize, nullptr);
    }
    void Languages() {
        const FrameId box = Child(C_LANGUAGES);
        FrameShow(box, PtSearchHasDistrictLanguages());
        const bool all = PrefGetFlag(PREF_ALL_LANGUAGES) != 0;
        FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)all, nullptr);
        LogPrintf(LOG_INFO, "PartySearch: all languages %u", all);
        // The filter depends on the preference, so the party page must filter again even while
        // another page is shown.
        if (const FrameId frame = PageFrame(PT_SEARCH_LIST_PARTIES))
            FrameSendMsg(frame, PT_SEARCH_PAGE_MSG_REFILTER, nullptr, nullptr);
        FrameInvalidateLayout(m_frameId);
    }
    void Apply(uint32_t shown, uint32_t enabled) {
        for (unsigned code = 0; code <= B_REPORT; ++code) {
            // A code without a bit is one the masks do not govern; its button keeps its state
            // instead of being hidden.
            const uint32_t bit = PtSearchButtonBit(code);
            if (!bit)
                continue;
            FrameShow(Child(code), (shown & bit) != 0);
            FrameEnable(Child(code), (enabled & bit) != 0);
        }
        FrameInvalidateLayout(m_frameId);
    }
    void UpdateButtons() {
        switch (m_activeList) {
        case PT_SEARCH_LIST_PARTIES: UpdatePartyButtons(); return;
        case PT_SEARCH_LIST_HEROES:
        case PT_SEARCH_LIST_HENCHMEN: {
            const bool hero = m_activeList == PT_SEARCH_LIST_HEROES;
            const uint32_t s = m_selection[m_activeList];
            bool inParty = false;
            if (s && hero) {
                const CharCliHeroData* data = CharCliHeroFindData(s);
                ASSERT_TEXT(data, "heroData");
                inParty = data->agent != 0;
            } else if (s) {
                // For henchmen the selection is the agent itself, so the own party is searched for
                // it.
                inParty = PartyCliFindHenchman(PARTY_OWN, s, nullptr);
            }
            uint32_t shown = 0, enabled = 0;
            PtSearchMemberButtons(hero, s != 0, PartyCliIsLeader(), inParty, &shown, &enabled);
            Apply(shown, enabled);
            return;
        }
        default: ASSERT_TEXT(false, "No valid case for switch variable 'm_activeList'");
        }
    }
    void UpdatePartyButtons() {
        // A listing the server took away (a reset of the table) is no selection.
        if (!PartyCliSearchGet(m_selection[PT_SEARCH_LIST_PARTIES]))
            m_selection[PT_SEARCH_LIST_PARTIES] = 0;
        // Read after the check above, so that the id of a vanished listing is not used; 0 leaves
        // the case all false.
        const uint32_t s = m_selection[PT_SEARCH_LIST_PARTIES];
        PtSearchPartyCase c = {};
        if (s) {
            const PartyCliSearchListing* l = PartyCliSearchGet(s);
            const ConstMissionClientData* mission = PtSearchMission();
            // Positional, so the order must follow the fields of PtSearchPartyCase. The last is
            // true when the two parties together exceed the limit: with a limit of 8, sizes 5 and
            // 4 give true, 4 and 4 false. Without mission data the limit is 0, so two parties with
            // members exceed it.
            c = {true,
                 s == PartyCliSearchGetOwnId(),
                 PartyCliIsLeader(),
                 PartyCliSearchHasRequestOut(s),
                 PartyCliSearchHasRequestIn(s),
                 (int)l->district == MissionCliGetDistrict(),
                 (mission ? PtSearchMissionPartyLimit(*mission) : 0) < PtUtilGetPartySizeWithoutHenchmen(PARTY_OWN) + l->partySize};
        }
        uint32_t shown = 0, enabled = 0;
        PtSearchPartyButtons(c, &shown, &enabled);
        Apply(shown, enabled);
    }
    void UpdateTexts() {
        const bool own = PartyCliSearchGetOwnId() != 0, leads = PartyCliIsLeader();
        // Listing takes both a mission that allows it and leadership; a member sees neither toggle
        // nor editor.
        const bool offered = AllowsListings() && leads;
        FrameSendMsg(Child(C_LIST_OWN), CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)own, nullptr);
        FrameShow(Child(C_LIST_OWN), offered);
        const FrameId description = Child(C_DESCRIPTION);
        // Must precede FrameShow, since the step from hidden to shown is what asks for clearing.
        // Once the editor is shown, later calls pass false.
        FrameSendMsg(description, D_MSG_REFILL, (void*)(uintptr_t)(!FrameIsShown(description) && offered), nullptr);
        FrameShow(description, offered);
        const FrameId title = Child(C_TITLE);
        switch (m_activeList) {
        case PT_SEARCH_LIST_PARTIES:
            if (leads) {
                CtlTextSetCodedText(title, TextEncodeId(TEXT_TITLE_LEADER));
            } else if (const PartyCliSearchListing* l = PartyCliSearchGet(PartyCliSearchGetOwnId())) {
                // The empty last element ends the parameters. An empty description selects a text
                // of its own, though both parameters are still passed.
                const TextParam params[] = {{TEXT_PARAM_STR1, 0, l->leader}, {TEXT_PARAM_STR1 + 1, 0, l->description}, {}};
                CtlTextSetCodedText(title, TextEncodeParams(l->description[0] ? TEXT_TITLE_LISTED : TEXT_TITLE_LISTED_EMPTY,
                                                            params));
            } else {
                // The leader's name is a player's: it goes in as literal text.
                const TextParam params[] = {{TEXT_PARAM_STR1, 0, PtSearchLeaderName()}, {}};
                CtlTextSetCodedText(title, TextEncodeParams(TEXT_TITLE_UNLISTED, params));
            }
            break;
        case PT_SEARCH_LIST_HEROES: CtlTextSetCodedText(title, TextEncodeId(TEXT_TITLE_HEROES)); break;
        default:
            if (leads) {
                CtlTextSetCodedText(title, TextEncodeId(TEXT_TITLE_HENCHMEN_LEADER));
            } else {
                const TextParam params[] = {{TEXT_PARAM_STR1, 0, PtSearchLeaderName()}, {}};
                CtlTextSetCodedText(title, TextEncodeParams(TEXT_TITLE_HENCHMEN, params));
            }
            break;
        }
        FrameInvalidateLayout(m_frameId);
    }

    // One id per page, 0 for none: a listing, a hero, a henchman's agent. Kept per page, so
    // switching pages does not lose the others' selection.
    uint32_t m_selection[PT_SEARCH_LISTS] = {};
    unsigned m_activeList = PT_SEARCH_LIST_PARTIES;
    unsigned m_ownSize = 0;
};

}  // namespace

int GmPartySearchProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    bool notified = PtUtilIsMemberNotification(hdr->msgId);
    for (unsigned msg : WINDOW_MSGS)
        notified = notified || hdr->msgId == msg;
    // These are consumed here even without an instance, and so do not reach the control base.
    if (notified) {
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CPtSearch>(*hdr)->Notified(hdr->msgId, p1);
        return 0;
    }
    return UiCtlInstanceProc<CPtSearch>(hdr, p1, p2);
}
