// The attributes window: the character's name and professions at the top,
// the statistics panel under them and the page control filling the rest;
// the page current when the window closes is the one it opens on next.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/const/constchar.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/attributes/attributes.h"

namespace {

const unsigned TEXT_FACTIONS = 27539, TEXT_TITLES = 27540, TEXT_ACCOUNT = 61659, TEXT_TWO_PROFESSIONS = 767;
const unsigned TEXT_POINTS = 706;  // the window's title names the attribute list's tab
const unsigned TEXT_ACCOUNT_NOTE = 59946, TEXT_ACCOUNT_NAME = 59947;
const unsigned UI_MSG_PROFESSIONS = 0x1000001d;  // {agent, primary, secondary}
const unsigned UI_MSG_ACCOUNT_NAME[] = {0x1000002a, 0x1000002b};
const unsigned NAME_STYLE = 0x80100, CHILD_STYLE = 0x100;
const float LEFT = 10, TOP = 8, LINE_GAP = 6, GAP = 4, HEADER_MIN = 52, WIDTH = 300, PAGES_MIN = 200;

// Shared by all instances and kept after the window is gone, as long as the program runs. Before
// the first close it names the factions page.
unsigned s_rememberedPage = GM_ATTRIB_PAGE_FACTIONS;

// The account page: a note and, once the account record names the account, its name.
class CAccountPage : public CUiCtl {
public:
    // Child 2 is the note and child 1 the name. The name starts hidden, and Update shows it once
    // there is something to put in.
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0x300, 2, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_ACCOUNT_NOTE));
        FrameCreate(m_frameId, 0x300 | FRAME_STYLE_HIDDEN, 1, CtlTextProc, 0);
        Update();
        for (unsigned msg : UI_MSG_ACCOUNT_NAME)
            FrameRegisterBroadcast(m_frameId, msg);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight;
        // Stacks downwards from the top, the note first. With a height of 100, a note of 30 stands
        // at y 70 and a name of 20 at y 44, after the gap of 6. A hidden name is skipped and takes
        // no room.
        for (unsigned code : {2u, 1u}) {
            const FrameId text = FrameGetChild(m_frameId, code);
            if (!FrameIsShown(text))
                continue;
            const FrameVec2 s = FrameMeasure(text, {l.clientWidth, 0});
            FrameSetRect(text, {0, top - s.y}, {l.clientWidth, s.y});
            top -= s.y + LINE_GAP;
        }
    }
    void Update() {
        const CharCliAccountName* account = CharCliAccountNameGet();
        const FrameId line = FrameGetChild(m_frameId, 1);
        // No record, a record without a name and an empty name are treated alike: the line is
        // hidden and its old text left as it is.
        const bool named = account && account->name && *account->name;
        if (named) {
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, account->name}, {}};
            CtlSendMsg76Arg(line, TextEncodeParams(TEXT_ACCOUNT_NAME, params));
        }
        FrameShow(line, named);
        // OnLayout leaves out a hidden line, so showing it requires a new layout to give it a
        // place.
        FrameInvalidateLayout(m_frameId);
    }
};

int AccountPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_ACCOUNT_NAME[0] || hdr->msgId == UI_MSG_ACCOUNT_NAME[1]) {
        UiCtlInstance::Ptr<CAccountPage>(*hdr)->Update();
        return 0;
    }
    return UiCtlInstanceProc<CAccountPage>(hdr, p1, p2);
}

// Adds one tab. An unscrolled page runs proc directly in the page's frame; a scrolled one makes
// that frame a view, and proc runs in the single item of a frame list inside it.
void AddPage(FrameId pages, unsigned text, unsigned code, FrameProc proc, bool scrolled) {
    const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {(uintptr_t)TextEncodeId(text), scrolled ? 0x20000u : 0u, code,
                                                     (uintptr_t)(scrolled ? UiCtlViewProc : proc),
                                                     0};
    FrameId page = 0;
    // The page control writes the new page's frame id to page during the call; the scrolled case
    // needs it at once to build the list inside.
    FrameSendMsg(pages, CTL_PAGE_MSG_ADD, (void*)record, &page);
    if (scrolled) {
        CtlViewCreatePage(page, {0, CtlFrameListProc, 0});
        CtlFrameListAddItem(CtlViewGetPage(page), {0, 0, proc, 0});
    }
}

// The window itself. It owns the header texts and arranges the children; the statistics panel and
// the pages fill themselves through their own procs.
class CAttributes : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, CHILD_STYLE, GM_ATTRIB_CHILD_STATS, GmAttribStatsProc, 0);
        const FrameId pages = FrameCreate(m_frameId, CHILD_STYLE, GM_ATTRIB_CHILD_PAGES, UiCtlPageProc, 0);
        AddPage(pages, TEXT_FACTIONS, GM_ATTRIB_PAGE_FACTIONS, GmAttribFactionsProc, false);
        AddPage(pages, TEXT_TITLES, GM_ATTRIB_PAGE_TITLES, GmAttribTitlesProc, false);
        AddPage(pages, TEXT_ACCOUNT, GM_ATTRIB_PAGE_ACCOUNT, AccountPageProc, true);
        AddPage(pages, TEXT_POINTS, GM_ATTRIB_PAGE_POINTS, GmAttribPointsPageProc, false);
        // Selected after all four pages are added, since the remembered one can be any of them.
        FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)s_rememberedPage, nullptr);
        const wchar_t* name = CharCliPlayerGetName(MissionCliGetPlayerId());
        const FrameId nameText = FrameCreate(m_frameId, NAME_STYLE, GM_ATTRIB_CHILD_NAME, CtlTextProc, 0);
        // Without a name the text stays empty, but the child still exists, as OnLayout measures it
        // unconditionally.
        if (name)
            CtlSendMsg76Arg(nameText, TextEncodeLiteral(name));
        FrameCreate(m_frameId, NAME_STYLE, GM_ATTRIB_CHILD_PROFESSIONS, CtlTextProc, 0);
        // Both start at 0, which SetProfessions takes as unknown; the line then stays empty until
        // a professions message for the controlled agent arrives.
        unsigned primary = 0, secondary = 0;
        AvCharGetProfessions(CharCliAgentGetControlled(), &primary, &secondary);
        SetProfessions(primary, secondary);
        FrameRegisterBroadcast(m_frameId, UI_MSG_PROFESSIONS);
        LogPrintf(LOG_INFO, "Attributes: opened, page %u", s_rememberedPage);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The page control is asked while it is being destroyed, the last moment it can tell its
        // current page. If it reports none, current stays -1 and the page remembered before is
        // kept.
        if (n->childId == GM_ATTRIB_CHILD_PAGES && n->notifyId == FRAME_NOTIFY_DESTROYING) {
            int current = -1;
            FrameSendMsg(n->frameId, CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
            if (current >= 0)
                s_rememberedPage = (unsigned)current;
        } else if (n->childId == GM_ATTRIB_CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
            LogPrintf(LOG_INFO, "Attributes: page %u", (unsigned)n->notifyParam);
        }
    }
    // Places everything from the top down, with y growing upwards: the name, the professions, the
    // statistics, and last the pages, which start at y 0 and take whatever height is left.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight - TOP;
        for (unsigned code : {GM_ATTRIB_CHILD_NAME, GM_ATTRIB_CHILD_PROFESSIONS}) {
            const FrameId text = FrameGetChild(m_frameId, code);
            const FrameVec2 s = FrameMeasure(text, {l.clientWidth - LEFT, 0});
            FrameSetRect(text, {LEFT, top - s.y}, {l.clientWidth - LEFT, s.y});
            top -= s.y + LINE_GAP;
        }
        // Takes back the gap added after the last line, then keeps the header at least HEADER_MIN
        // high. At a height of 500, lines of 16 and 14 end at 456, so 448 wins and the statistics
        // start at 446; lines of 24 and 20 end at 442 and give 440.
        top = std::min(top + LINE_GAP, l.clientHeight - HEADER_MIN) - 2;
        const FrameId stats = FrameGetChild(m_frameId, GM_ATTRIB_CHILD_STATS);
        const FrameVec2 s = FrameMeasure(stats, {l.clientWidth, 0});
        FrameSetRect(stats, {0, top - s.y}, {l.clientWidth, s.y});
        top -= s.y + GAP;
        // In a window too low for the header and statistics, top falls below 0; the pages then get
        // no height instead of a negative one.
        FrameSetRect(FrameGetChild(m_frameId, GM_ATTRIB_CHILD_PAGES), {0, 0}, {l.clientWidth, top > 0 ? top : 0});
    }
    // The natural size: the header, the statistics and the pages at their
    // measure, at least a sheet's width and a page's height.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // The children are measured at no less than WIDTH, so their heights belong to the width
        // asked for below. With statistics 100 high and pages of 150, the height is 52 + 2 + 100 +
        // 4 + 200 = 358.
        const float width = std::max(m.innerWidth, WIDTH);
        const FrameVec2 stats = FrameMeasure(FrameGetChild(m_frameId, GM_ATTRIB_CHILD_STATS), {width, 0});
        const FrameVec2 pages = FrameMeasure(FrameGetChild(m_frameId, GM_ATTRIB_CHILD_PAGES), {width, 0});
        *m.result = {std::max({WIDTH, stats.x, pages.x}), HEADER_MIN + 2 + stats.y + GAP + std::max(pages.y, PAGES_MIN)};
    }
    // Used at creation and again for each professions message of the controlled agent. The
    // professions child has to exist by then.
    void SetProfessions(unsigned primary, unsigned secondary) {
        const FrameId text = FrameGetChild(m_frameId, GM_ATTRIB_CHILD_PROFESSIONS);
        if (!primary && !secondary)
            return;  // a view that knows no profession: the line stays as it was
        // A character without a second profession gets the plain name instead of the text that
        // joins two.
        if (!secondary) {
            CtlSendMsg76Arg(text, TextEncodeId(ConstCharGetProfessionName(primary)));
            return;
        }
        // The parameters hold only pointers into these two arrays, so both must stay alive until
        // TextEncodeParams has built the joined text.
        TArray<wchar_t> first, second;
        TextBufferEncodeId(&first, ConstCharGetProfessionName(primary));
        TextBufferEncodeId(&second, ConstCharGetProfessionName(secondary));
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, first.Ptr()}, {TEXT_PARAM_SEGMENT1 + 1, 0, second.Ptr()}, {}};
        CtlSendMsg76Arg(text, TextEncodeParams(TEXT_TWO_PROFESSIONS, params));
    }
};

}  // namespace

unsigned GmAttributesGetRememberedPage() {
    return s_rememberedPage;
}

int GmAttributesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // Answered before any instance is looked up: it names CtlDefProc as the base procedure for
    // this window's class.
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_PROFESSIONS: {
        const uint32_t* w = (const uint32_t*)p1;
        // The message is broadcast for any agent, so those of other characters are dropped here; a
        // message without data is ignored.
        if (w && w[0] == CharCliAgentGetControlled())
            UiCtlInstance::Ptr<CAttributes>(*hdr)->SetProfessions(w[1], w[2]);
        return 0;
    }
    default: break;
    }
    return UiCtlInstanceProc<CAttributes>(hdr, p1, p2);
}
