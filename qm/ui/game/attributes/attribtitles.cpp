// The titles page: the held titles in a scrolling list, each row with the
// toggle that asks the server to show the title with the character's name,
// the current tier's name and the progress bar towards the next tier.
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclititle.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/attributes/attributes.h"

namespace {

// Lists the titles that have points and keeps their rows current. CTitles fills a sorted frame
// list whose item codes are the title numbers, so a title's row can be found by its number and two
// rows compared by theirs. A title change reaches both levels: each CTitleRow redraws itself
// through TitleRowProc, while GmAttribTitlesProc places the row again or adds a missing one.
// Order, bar and tip come from functions that read the title afresh from the character client, so
// no copy of its data is kept in a row.
const unsigned CHILD_TOGGLE = 0, CHILD_BAR = 2, CHILD_TIER = 3;
const unsigned BAR_SKIN = 6, TEXT_EMPTY = 1, TEXT_NUMBER = 4, TEXT_NEWLINE = 7, TEXT_AGAINST_NEXT = 32924,
               TEXT_TENTHS = 33145, TEXT_UNRANKED = 30909, TEXT_MAXED = 27531, TEXT_FIRST_SHOWN = 32619;
const uint32_t TENTHS_FULL = 1000;
const float GAP = 6, TOGGLE = 24;

bool Tenths(const CharCliTitle& t) {
    return (t.flags & CHAR_TITLE_FLAG_TENTHS) != 0;
}
bool Maxed(const CharCliTitle& t) {
    return t.nextTierPoints == CHAR_TITLE_NO_NEXT;
}
// The sort group, where a lower number is listed earlier: 0 for ranked titles counted in points, 1
// for ranked ones counted in tenths, 2 for a current tier of rank 0, whether in tenths or not.
unsigned Class(const CharCliTitle& t) {
    if (!CharCliTitleTierGet(t.currentTier).rank)
        return 2;
    return Tenths(t) ? 1 : 0;
}
// The share of the current step that is done, used for sorting. Points 150 in a step from 100 to
// 300 give 50 / 200 = 0.25; a tenths title with 475 points gives 0.475.
double Progress(const CharCliTitle& t) {
    if (Tenths(t))
        return (t.points < TENTHS_FULL ? t.points : TENTHS_FULL) / (double)TENTHS_FULL;
    // An empty or reversed step counts as complete, which also keeps the division below away from
    // zero.
    if (Maxed(t) || (uint32_t)t.nextTierPoints <= t.tierStart)
        return 1;
    // The operands become double before the subtraction, so points below tierStart give a negative
    // share rather than an unsigned wrap.
    return ((double)t.points - t.tierStart) / ((double)(uint32_t)t.nextTierPoints - t.tierStart);
}

// The points as the bar and the tip say them.
const wchar_t* PointsText(const CharCliTitle& t) {
    // Bit 1 set with bit 0 clear selects the form with two numbers, and it takes precedence over
    // the tenths form. Without a next tier the second number is the start of the current one.
    if ((t.flags & 3) == 2) {
        const uint32_t of = Maxed(t) ? t.tierStart : (uint32_t)t.nextTierPoints;
        const TextParam p[] = {{TEXT_PARAM_NUM1, t.points}, {TEXT_PARAM_NUM1 + 1, of}, {}};
        return TextEncodeParams(TEXT_AGAINST_NEXT, p);
    }
    if (Tenths(t)) {
        // Splits the points into whole and tenth: 475 becomes 47 and 5.
        const TextParam p[] = {{TEXT_PARAM_NUM1, t.points / 10}, {TEXT_PARAM_NUM1 + 1, t.points % 10}, {}};
        return TextEncodeParams(TEXT_TENTHS, p);
    }
    const TextParam p[] = {{TEXT_PARAM_NUM1, t.points}, {}};
    return TextEncodeParams(TEXT_NUMBER, p);
}

// The tier's name, or the empty text with a log line for a tier without one.
const wchar_t* TierName(unsigned title, unsigned tier) {
    if (const wchar_t* name = CharCliTitleTierGetName(tier, 0, 1))
        return name;
    LogPrintf(LOG_WARNING, "Titles: tier %u of title %u has no name, left out", tier, title);
    return TextEncodeId(TEXT_EMPTY);
}

class CTitleRow : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        m_title = (unsigned)*(const uintptr_t*)createParam;
        ASSERT(m_title < CHAR_TITLES);
        FrameCreate(m_frameId, 0x18300 | CTL_BTN_STYLE_CHECK, CHILD_TOGGLE, CtlBtnProc, 0);
        const FrameId bar = FrameCreate(m_frameId, 0x300, CHILD_BAR, UiCtlProgressStatProc, 0);
        FrameSetMouseFlags(bar, 0, ~0u);
        FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, (void*)(uintptr_t)BAR_SKIN, nullptr);
        FrameCreate(m_frameId, 0x80300, CHILD_TIER, CtlTextProc, 0);
        Update();
        FrameRegisterBroadcast(m_frameId, UI_MSG_TITLE_DISPLAYED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_TITLE_CHANGED);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != CHILD_TOGGLE || n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        // The button's state is read after the click, so checked is what the player has just
        // chosen. Hiding names no title, unlike showing.
        unsigned checked = 0;
        FrameSendMsg(n->frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        if (checked)
            CharCliRequestDisplayTitle(m_title);
        else
            CharCliRequestHideTitle();
        LogPrintf(LOG_INFO, "Titles: title %u %s", m_title, checked ? "shown" : "hidden");
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float top = l.clientHeight - GAP;
        // Tier text and bar share the column right of the toggle: a client width of 200 leaves 200
        // - 30 = 170. The width is held at 0 when the row is narrower than that margin.
        const float x = TOGGLE + GAP, w = l.clientWidth > x ? l.clientWidth - x : 0;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_TOGGLE), {0, top - TOGGLE}, {TOGGLE, TOGGLE});
        const FrameId tier = FrameGetChild(m_frameId, CHILD_TIER), bar = FrameGetChild(m_frameId, CHILD_BAR);
        const FrameVec2 t = FrameMeasure(tier, {w, 0}), b = FrameMeasure(bar, {w, 0});
        FrameSetRect(tier, {x, top - t.y}, {w, t.y});
        FrameSetRect(bar, {x, top - t.y - b.y}, {w, b.y});
    }
    // Measures text and bar at the width OnLayout will give them, so that heights depending on the
    // width agree. Heights of 16 and 10 make 26, above the toggle's 24, and the row becomes 6 + 26
    // = 32.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const float w = m.innerWidth > TOGGLE + GAP ? m.innerWidth - TOGGLE - GAP : 0;
        const float h = FrameMeasure(FrameGetChild(m_frameId, CHILD_TIER), {w, 0}).y +
                        FrameMeasure(FrameGetChild(m_frameId, CHILD_BAR), {w, 0}).y;
        *m.result = {m.innerWidth, GAP + (h > TOGGLE ? h : TOGGLE)};
    }
    void Update() {
        const CharCliTitle t = CharCliTitleGet(m_title);
        const FrameId toggle = FrameGetChild(m_frameId, CHILD_TOGGLE);
        // The client is asked for the tier the player displays, not for a title, so the row is
        // checked when that tier is its own current one.
        CtlBtnSetChecked(toggle, CharCliPlayerGetTitleTier(MissionCliGetPlayerId()) == t.currentTier);
        // Tiers are compared by number. Below the first displayable tier the toggle is both
        // disabled and hidden, and its column stays empty.
        const bool shown = t.currentTier >= t.firstDisplayTier;
        FrameEnable(toggle, shown);
        FrameShow(toggle, shown);
        const GmAttribTitleBar b = GmAttribGetTitleBar(m_title);
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR);
        CtlSendMsg74Arg(bar, b.maximum);
        CtlSendMsg72Arg(bar, b.value);
        CtlSendMsg76Arg(bar, b.text);
        const wchar_t* tier = nullptr;
        if (CharCliTitleTierGet(t.currentTier).rank) {
            tier = TierName(m_title, t.currentTier);
        } else {
            // A tier of rank 0 is not looked up by name; the title's own name is put into the
            // unranked text instead.
            const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(t.nameText)}, {}};
            tier = TextEncodeParams(TEXT_UNRANKED, p);
        }
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_TIER), tier);
        const wchar_t* tip = GmAttribGetTitleTip(m_title);
        FrameSetTip(m_frameId, 0, UiTipTextProc, tip, (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
        FrameUpdateTip(m_frameId, FRAME_TIP_TOP | FRAME_TIP_LEFT, FRAME_TIP_BOTTOM | FRAME_TIP_LEFT, {32, 0});
    }
    unsigned m_title = 0;
};

int TitleRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_TITLE_DISPLAYED || hdr->msgId == UI_MSG_TITLE_CHANGED) {
        CTitleRow* r = UiCtlInstance::Ptr<CTitleRow>(*hdr);
        // The two messages use p1 differently: here it points to the id of the agent whose
        // displayed title changed, below it is the title's number itself. Other agents' changes
        // are ignored.
        if (hdr->msgId == UI_MSG_TITLE_DISPLAYED && p1 && *(const uint32_t*)p1 == MissionCliGetPlayerId()) {
            r->Update();
        } else if (hdr->msgId == UI_MSG_TITLE_CHANGED && (uintptr_t)p1 == r->m_title) {
            r->Update();
        }
        return 0;
    }
    return UiCtlInstanceProc<CTitleRow>(hdr, p1, p2);
}

unsigned SortRows(FrameId a, FrameId b) {
    return GmAttribTitleAfter(FrameGetChildCode(a), FrameGetChildCode(b));
}

class CTitles : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, 0x20080, 0, UiCtlViewProc, 0);
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
        // Set before the first Add, so the handler is in place when the rows arrive.
        CtlFrameListSetSortHandler(List(), SortRows);
        unsigned cursor = 0;
        for (int title; (title = CharCliTitleEnum(&cursor)) >= 0;)
            Add((unsigned)title);
        FrameRegisterBroadcast(m_frameId, UI_MSG_TITLE_CHANGED);
        LogPrintf(LOG_INFO, "Titles: %u titles listed", m_rows);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, 0), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    FrameId List() const { return CtlViewGetPage(FrameGetChild(m_frameId, 0)); }
    void Add(unsigned title) {
        // Keeps rows unique and leaves out titles without points. A title skipped here gets
        // another chance when GmAttribTitlesProc receives its next change.
        if (CtlFrameListGetItemFrameId(List(), title) || !CharCliTitleGet(title).points)
            return;
        // The title is passed twice: as the item's code, by which the list finds and sorts it, and
        // as the create value that CTitleRow::OnCreate reads.
        CtlFrameListAddItem(List(), {0, title, TitleRowProc, title});
        ++m_rows;
    }
    unsigned m_rows = 0;
};

}  // namespace

// Each rule decides only when the two titles differ in it; otherwise the next one is tried. For
// example, a maxed title precedes one at 0.9 of its step, and of two unfinished titles in the same
// class rank 3 precedes rank 2 whatever their progress.
bool GmAttribTitleAfter(unsigned p, unsigned q) {
    const CharCliTitle a = CharCliTitleGet(p), b = CharCliTitleGet(q);
    if (Maxed(a) != Maxed(b))
        return Maxed(b);
    if (Class(a) != Class(b))
        return Class(a) > Class(b);
    const uint32_t ra = CharCliTitleTierGet(a.currentTier).rank, rb = CharCliTitleTierGet(b.currentTier).rank;
    if (ra != rb)
        return ra < rb;
    const double pa = Progress(a), pb = Progress(b);
    if (pa != pb)
        return pa < pb;
    // Equal in every rule: the order they arrived in, so that the order is strict.
    return CharCliTitleGetArrival(p) > CharCliTitleGetArrival(q);
}

GmAttribTitleBar GmAttribGetTitleBar(unsigned title) {
    const CharCliTitle t = CharCliTitleGet(title);
    GmAttribTitleBar b = {1, 1, nullptr};
    // Tenths come before the test for a next tier, so such a bar shows its real points out of 1000
    // even when maxed; other maxed titles keep the full 1 of 1. Otherwise both numbers are
    // relative to the tier's start: 150 in 100 to 300 gives 50 of 200.
    if (Tenths(t))
        b.maximum = TENTHS_FULL, b.value = t.points < TENTHS_FULL ? t.points : TENTHS_FULL;
    else if (!Maxed(t))
        b.maximum = (uint32_t)t.nextTierPoints > t.tierStart ? (uint32_t)t.nextTierPoints - t.tierStart : 1,
        b.value = t.points > t.tierStart ? t.points - t.tierStart : 0;
    // The points text is nested as a segment in the title's name text, so the bar's caption
    // carries both.
    const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, PointsText(t)}, {}};
    b.text = TextEncodeParams(t.nameText, p);
    return b;
}

const wchar_t* GmAttribGetTitleTip(unsigned title) {
    const CharCliTitle t = CharCliTitleGet(title);
    if (Maxed(t)) {
        const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, TierName(title, t.currentTier)},
                               {TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId(t.nameText)}, {}};
        return TextEncodeParams(TEXT_MAXED, p);
    }
    const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, TierName(title, t.nextTier)},
                           {TEXT_PARAM_SEGMENT1 + 1, 0, PointsText(t)}, {}};
    const wchar_t* tip = TextEncodeParams(t.descText, p);
    // The extra line names the tier from which the title can be displayed. It is added while the
    // toggle is still hidden, but not when the current tier starts at 0 points.
    if (t.tierStart && t.currentTier < t.firstDisplayTier) {
        const TextParam first[] = {{TEXT_PARAM_SEGMENT1, 0, TierName(title, t.firstDisplayTier)}, {}};
        tip = TextConcatParams(TextConcatId(tip, TEXT_NEWLINE), TEXT_FIRST_SHOWN, first);
    }
    return tip;
}

int GmAttribTitlesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_TITLE_CHANGED) {
        CTitles* t = UiCtlInstance::Ptr<CTitles>(*hdr);
        const uintptr_t title = (uintptr_t)p1;
        // The bound is tested before p1 is narrowed to unsigned. A listed title is only moved
        // here, as its row refreshes its own contents from the same broadcast.
        if (title < CHAR_TITLES && CtlFrameListGetItemFrameId(t->List(), (unsigned)title))
            FrameSendMsg(t->List(), CTL_FRAMELIST_MSG_RESORT_ITEM, p1, nullptr);  // placed again
        else if (title < CHAR_TITLES)
            t->Add((unsigned)title);
        return 0;
    }
    return UiCtlInstanceProc<CTitles>(hdr, p1, p2);
}
