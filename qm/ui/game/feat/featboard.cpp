// The feat board dialog and its pages: which board it shows, the refresh of
// the shown page, and the pages filled from the mission client's records.
#include "qm/ui/game/feat/featboard.h"

#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missionfeat.h"
#include "qm/mission/cli/missionfeatmsg.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"

namespace {

const unsigned TIMER_REFRESH = 0;
const FrameVec2 DEFAULT_SIZE = {440, 480};
const float SIDE = 6;

// The boards' descriptions (the constant table's third words).
const unsigned BOARD_TEXTS[MISSION_FEAT_BOARDS] = {31700, 31701, 31702, 31703, 31704, 31705, 31706,
                                                   31707, 31708, 31709, 31710, 31711, 31712};
// Indexed by category, each row in the order button, header, detail. In every row the page button
// and the detail line share one text id, and the header has its own.
const GmFeatCategoryTexts CATEGORY_TEXTS[GM_FEAT_CATEGORIES] = {
    {31715, 32232, 31715}, {31843, 32233, 31843}, {58890, 58891, 58890}};
// Each page is a scrolling view whose content is the category's page.
const CtlViewChild PAGE_CONTENTS[GM_FEAT_CATEGORIES] = {
    {0, GmFeatPageProc, 0}, {0, GmFeatPageProc, 1}, {0, GmFeatPageProc, 2}};

// Takes two steps because a category's page frame is the scrolling view, not the content inside
// it: the view is asked for its content frame, which is the one that understands the
// GM_FEAT_PAGE_MSG messages. The result stays 0 if the view writes no answer.
FrameId PageContent(FrameId pages, unsigned category) {
    const FrameId view = CtlPageGetPageFrame(pages, category);
    ASSERT_TEXT(view, "cycleListFrame");
    FrameId content = 0;
    FrameSendMsg(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &content);
    return content;
}

// Show stores the board and calls Refresh, which asks the mission client for the category of the
// current page. The data message then leads to Arrived, which refills that category's page from
// the client's records. Selecting another page and the timer also end in Refresh, so requests have
// a single way out.
class CGmFeatBoard : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0x300, GM_FEAT_BOARD_CHILD_TEXT, CtlTextProc, 0, L"TxtBoard");
        const FrameId pages = FrameCreate(m_frameId, 0x300, GM_FEAT_BOARD_CHILD_PAGES, UiCtlPageProc, 0, L"Pages");
        for (unsigned category = 0; category < GM_FEAT_CATEGORIES; ++category) {
            // The category goes in as the page's code, and PageContent and Refresh later use the
            // same number to find the page and to name its category. The last word is an address,
            // which is why the contents stand in a constant table and not in a local.
            const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {(uintptr_t)TextEncodeId(CATEGORY_TEXTS[category].button),
                                                             0x20000, category, (uintptr_t)UiCtlViewProc,
                                                             (uintptr_t)&PAGE_CONTENTS[category]};
            FrameSendMsg(pages, CTL_PAGE_MSG_ADD, (void*)record, nullptr);
        }
        // Registered after the children are made, since Show and Arrived both look them up.
        FrameRegisterBroadcast(m_frameId, UI_MSG_FEAT_BOARD_SHOW);
        FrameRegisterBroadcast(m_frameId, UI_MSG_MISSION_FEAT_DATA);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // A selection made before any board is shown does nothing, because Refresh returns while
        // m_board is out of range.
        if (n->childId == GM_FEAT_BOARD_CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED)
            Refresh();
    }
    void OnTimer(const FrameMsgTimer* t) override {
        if (t->code == TIMER_REFRESH)
            Refresh();
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Y runs upward from the bottom edge, so the text is placed down from the top and the
        // pages fill what is left, one font height below it. With a client of 440 by 480, a text
        // 30 high and a font height of 12, the text is 428 wide at y 444, and the pages run from y
        // 6 to 432.
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE), font = FrameGetFontHeight(m_frameId);
        const FrameId text = FrameGetChild(m_frameId, GM_FEAT_BOARD_CHILD_TEXT);
        const float textHeight = FrameMeasure(text, {width, 0}).y;
        const float top = l.clientHeight - SIDE;
        FrameSetRect(text, {SIDE, top - textHeight}, {width, textHeight});
        const float pagesTop = top - textHeight - font;
        FrameSetRect(FrameGetChild(m_frameId, GM_FEAT_BOARD_CHILD_PAGES), {SIDE, SIDE},
                     {width, std::max(1.f, pagesTop - SIDE)});
    }
    void Show(const uint32_t* show) {
        const uint32_t agent = show[0], board = show[1];
        // Checked where it enters: the mission client refuses such a board already.
        if (board >= MISSION_FEAT_BOARDS) {
            LogPrintf(LOG_WARNING, "FeatBoard: board %u refused", board);
            return;
        }
        // Set before Refresh, because a request the cache can answer may bring the data message at
        // once, and Arrived compares its board with this field.
        m_board = board;
        // An agent of 0, an invalid one or one without a name leaves the title as it was.
        if (agent && AgentIsValid(agent))
            if (const wchar_t* name = CharCliAgentGetName(agent))
                FrameSetTitle(m_frameId, name);
        CtlTextSetCodedText(FrameGetChild(m_frameId, GM_FEAT_BOARD_CHILD_TEXT), TextEncodeId(GmFeatBoardText(board)));
        FrameInvalidateLayout(m_frameId);
        LogPrintf(LOG_INFO, "FeatBoard: board %u", board);
        Refresh();
    }
    void Arrived(const uint32_t* data) {
        const uint32_t board = data[0], category = data[1];
        // Drops an answer for a board that is no longer the one shown. The category need not be
        // that of the current page: a hidden page is filled just the same.
        if (board != m_board || category >= GM_FEAT_CATEGORIES)
            return;
        const FrameId page = PageContent(FrameGetChild(m_frameId, GM_FEAT_BOARD_CHILD_PAGES), category);
        // Must come before the adds: the page drops an entry whose rank it already holds, so
        // without the clear a refresh would keep the old rows.
        FrameSendMsg(page, GM_FEAT_PAGE_MSG_CLEAR, nullptr, nullptr);
        unsigned count = 0;
        // The index runs from 0 until the client returns null: with five entries, indexes 0 to 4
        // are sent and index 5 ends the loop. The count is of entries sent, including one the page
        // drops as a duplicate.
        while (const MissionCliFeatEntry* e = MissionCliFeatGet(board, category, count)) {
            FrameSendMsg(page, GM_FEAT_PAGE_MSG_ADD, (void*)e, nullptr);
            ++count;
        }
        LogPrintf(LOG_INFO, "FeatBoard: board %u, category %u shows %u entries", board, category, count);
    }

private:
    void Refresh() {
        if (m_board >= MISSION_FEAT_BOARDS)
            return;
        // Restarting the timer keeps a single one pending and counts the 30 seconds from the
        // latest refresh. If a page is selected 20 seconds after a refresh, the next timed one
        // comes at second 50, not 30.
        FrameKillTimer(m_frameId, TIMER_REFRESH);
        int page = 0;
        FrameSendMsg(FrameGetChild(m_frameId, GM_FEAT_BOARD_CHILD_PAGES), CTL_PAGE_MSG_GET_CURRENT, nullptr, &page);
        // With no usable current page nothing is requested, but the timer is still set, so the
        // next tick tries again.
        if (page >= 0 && (unsigned)page < GM_FEAT_CATEGORIES) {
            LogPrintf(LOG_INFO, "FeatBoard: refresh of board %u, category %d", m_board, page);
            MissionCliFeatUpdate(m_board, (unsigned)page);
        }
        FrameSetTimer(m_frameId, TIMER_REFRESH, GM_FEAT_REFRESH_SECONDS);
    }
    // The count itself is out of range (boards are 0 to 12) and means that no board has been shown
    // yet.
    unsigned m_board = MISSION_FEAT_BOARDS;
};

class CGmFeatPage : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        // The create parameter is the category number itself, taken from the page's row in
        // PAGE_CONTENTS, so p1 is read once and not followed as a pointer.
        m_category = (unsigned)*(const uintptr_t*)p1;
        ASSERT_TEXT(m_category < GM_FEAT_CATEGORIES, "category < FEAT_CATEGORIES");
        FrameCreate(m_frameId, 0x24300, GM_FEAT_PAGE_CHILD_HEADER, CtlTextProc,
                    (uintptr_t)TextEncodeId(CATEGORY_TEXTS[m_category].header), L"TxtHeader");
        FrameCreate(m_frameId, 0x4300, GM_FEAT_PAGE_CHILD_ENTRIES, CtlFrameListProc, 0, L"Entries");
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight;
        for (unsigned code : {GM_FEAT_PAGE_CHILD_HEADER, GM_FEAT_PAGE_CHILD_ENTRIES}) {
            const FrameId c = FrameGetChild(m_frameId, code);
            const FrameVec2 s = FrameMeasure(c, {l.clientWidth, 0});
            // The entries take at least the full client width, while the header keeps its measured
            // width and is centred. In a client 400 wide, a header of 120 lands at x 140 and a
            // list measuring 300 is widened to 400 at x 0.
            const float w = std::min(l.clientWidth, std::max(s.x, code == GM_FEAT_PAGE_CHILD_ENTRIES ? l.clientWidth : s.x));
            FrameSetRect(c, {(l.clientWidth - w) / 2, top - s.y}, {w, s.y});
            top -= s.y + 4;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = 0, width = 0;
        // Has to add up the same children and gaps as OnLayout, or the content's height would not
        // fit what is placed in it. A header of 20 and a list of 120 give 148, as the gap of 4
        // follows the last child too.
        for (unsigned code : {GM_FEAT_PAGE_CHILD_HEADER, GM_FEAT_PAGE_CHILD_ENTRIES}) {
            const FrameVec2 s = FrameMeasure(FrameGetChild(m_frameId, code), {m.innerWidth, 0});
            height += s.y + 4;
            width = std::max(width, s.x);
        }
        *m.result = {std::max(width, m.innerWidth), height};
    }
    // Whatever is not a clear is taken as an add; GmFeatPageProc passes on just these two
    // messages.
    void Handle(unsigned msg, const void* p1) {
        const FrameId entries = FrameGetChild(m_frameId, GM_FEAT_PAGE_CHILD_ENTRIES);
        if (msg == GM_FEAT_PAGE_MSG_CLEAR) {
            FrameSendMsg(entries, CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        } else {
            const MissionCliFeatEntry* e = (const MissionCliFeatEntry*)p1;
            ASSERT_TEXT(e, "featData");
            // Keyed by rank: a second entry of a rank would take its frame's code.
            if (CtlFrameListGetItemFrameId(entries, e->rank)) {
                LogPrintf(LOG_WARNING, "FeatBoard: a second entry of rank %u dropped", e->rank);
                // Leaves before the layout calls, as nothing has changed.
                return;
            }
            CtlFrameListAddItem(entries, {0, e->rank, GmFeatEntryProc, (uintptr_t)e});
        }
        // The page's own children must be placed again, and its measured height has changed with
        // the number of rows.
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }

private:
    unsigned m_category = GM_FEAT_CATEGORIES;
};

}  // namespace

unsigned GmFeatBoardText(unsigned board) {
    ASSERT_TEXT(board < std::size(BOARD_TEXTS), "index < arrsize(s_featData)");
    return BOARD_TEXTS[board];
}

GmFeatCategoryTexts GmFeatCategoryText(unsigned category) {
    ASSERT(category < GM_FEAT_CATEGORIES);
    return CATEGORY_TEXTS[category];
}

int GmFeatBoardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_FEAT_BOARD_SHOW:
    case UI_MSG_MISSION_FEAT_DATA:
        // Both are {u32, u32}; the view forwards the show while it is broadcast.
        if (hdr->param && *hdr->param && p1 && FrameGetBroadcastBytes() >= 2 * sizeof(uint32_t)) {
            // Reached only when an instance exists and the broadcast holds at least two words,
            // since Show and Arrived read both without a check of their own.
            CGmFeatBoard* board = UiCtlInstance::Ptr<CGmFeatBoard>(*hdr);
            if (hdr->msgId == UI_MSG_FEAT_BOARD_SHOW)
                board->Show((const uint32_t*)p1);
            else
                board->Arrived((const uint32_t*)p1);
        }
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGmFeatBoard>(hdr, p1, p2);
}

int GmFeatPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case GM_FEAT_PAGE_MSG_ADD:
    case GM_FEAT_PAGE_MSG_CLEAR:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CGmFeatPage>(*hdr)->Handle(hdr->msgId, p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGmFeatPage>(hdr, p1, p2);
}
