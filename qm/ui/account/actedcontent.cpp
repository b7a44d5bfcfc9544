// The account content page: the campaigns and play time in the major list,
// unlocks, bonuses and counted items in the minor one, and the link to the
// store or, for China's billing, to the billing page.
#include <cstdio>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/time.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/constchar.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/ui.h"

namespace {

// Gathers the account's territory, flags and kind into one record, has two lists of lines built
// from it, and shows each list in a scrolled view. The lines are plain data until Fill turns them
// into coded text through ActContentLineText. Play time is not known at creation: if the account's
// flags call for it, it is requested and added to the major list when the result comes. Clicks on
// the store link go to the parent, while the billing link opens its page directly.
const unsigned TEXT_MAJOR = 126, TEXT_MINOR = 127, TEXT_STORE = 53716, TEXT_CHINA_BILLING = 59769;
const unsigned HEADING_TEXT_STYLE = 8, VIEW_STYLE = 0x20000, URL_BILLING = 31;
const float ITEM_MARGIN = 3;
const unsigned TIME_CHARS = 32;

// Gives the network client's count the shape that ActContentAccount expects; the second parameter,
// its context, is not needed and is passed as null.
unsigned ItemCount(unsigned type, void*) {
    return NetCliGetAccountItemCount(type);
}

// A list entry: a line of coded text with 3-unit margins.
int EntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlTextProc; return 0;
    case FRAME_MSG_GET_MARGINS:
        // p2 receives the margins and may be null, in which case nothing is written.
        if (p2)
            *(FrameRect*)p2 = {ITEM_MARGIN, ITEM_MARGIN, ITEM_MARGIN, ITEM_MARGIN};
        return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

// Keeps the account record and both lists after creation, because the late play time result is
// worked into them.
class CContent final : public CUiCtl {
public:
    void OnCreate(void*) override {
        // Taken once; a later change of the account does not reach a page that is already open.
        m_account = {NetCliGetAccountTerritory(), NetCliGetAccountFlags(false), NetCliGetAccountFlags2(false),
                     NetCliGetAccountKind(), ItemCount, nullptr};
        // The account's kind decides which of the two links is created below; the other child does
        // not exist on this page.
        const bool china = ActContentChinaBilling(m_account.kind);
        Heading(ACT_CONTENT_CHILD_MAJOR_TEXT, L"TextMajor", TEXT_MAJOR);
        List(ACT_CONTENT_CHILD_MAJOR, L"ListMajor");
        Heading(ACT_CONTENT_CHILD_MINOR_TEXT, L"TextMinor", TEXT_MINOR);
        List(ACT_CONTENT_CHILD_MINOR, L"ListMinor");
        // The lists must be built before they are filled, as Fill only shows what is in them.
        ActContentBuild(m_account, &m_lists);
        Fill(ACT_CONTENT_CHILD_MAJOR, m_lists.major);
        Fill(ACT_CONTENT_CHILD_MINOR, m_lists.minor);
        LogPrintf(LOG_INFO, "Account content: %u major, %u minor lines", (unsigned)m_lists.major.size(),
                  (unsigned)m_lists.minor.size());
        if (china)
            FrameCreate(m_frameId, 0, ACT_CONTENT_CHILD_CHINA_BILLING, CtlTextMlProc,
                        (uintptr_t)TextEncodeId(TEXT_CHINA_BILLING), L"ChinaBilling");
        else
            FrameCreate(m_frameId, 0, ACT_CONTENT_CHILD_STORE, CtlTextMlProc, (uintptr_t)TextEncodeId(TEXT_STORE),
                        L"TextStore");
        // Applied after the named children have been created.
        FrameApplyForm(m_frameId, L"ActEdContent");
        if (m_account.flags1 & ACT_CONTENT_PLAY_TIME_FLAG) {
            // The listener is in place before the request, and accounts without the flag neither
            // ask nor listen.
            FrameRegisterBroadcast(m_frameId, FRAME_MSG_EVENT);
            NetCliGetAccountContent();
        }
        ActBackgroundPush(m_frameId, ACT_BACKGROUND_CONTENT);
    }
    // Takes a single result, then stops listening.
    void OnPostedEvent(void* p1) override {
        const FrameMsgEvent& event = *(const FrameMsgEvent*)p1;
        if (event.code != NETCLI_RESULT_ACCOUNT_CONTENT)
            return;
        FrameUnregisterBroadcast(m_frameId, FRAME_MSG_EVENT);
        // False means the lists gave nothing new to show, and the entries stay as they are. Only
        // the major list is filled again.
        if (ActContentAddPlayTime(m_account, event.data, event.bytes, &m_lists))
            Fill(ACT_CONTENT_CHILD_MAJOR, m_lists.major);
    }
    // Link clicks are the only notifications of interest, so other kinds are dropped before the
    // child is looked at.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId != CTL_TEXTML_NOTIFY_ANCHOR)
            return;
        if (n->childId == ACT_CONTENT_CHILD_STORE)
            FrameNotify(m_frameId, ACT_CONTENT_NOTIFY_STORE, 0, nullptr);
        else if (n->childId == ACT_CONTENT_CHILD_CHINA_BILLING)
            UiOpenUrlId(URL_BILLING);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        CActColumn column(m_frameId, layout.clientWidth, layout.clientHeight, true);
        // Each list takes a third: of a height of 600 both get 200, and the last 200 is left for
        // headings, gaps and the link.
        const float listHeight = layout.clientHeight / 3;
        column.Row(Child(ACT_CONTENT_CHILD_MAJOR_TEXT));
        column.Fixed(Child(ACT_CONTENT_CHILD_MAJOR), 0, {layout.clientWidth, listHeight});
        column.Gap(0.5f);
        column.Row(Child(ACT_CONTENT_CHILD_MINOR_TEXT));
        column.Fixed(Child(ACT_CONTENT_CHILD_MINOR), 0, {layout.clientWidth, listHeight});
        column.Gap(0.5f);
        // Both links have a row here although OnCreate makes only one of them.
        column.Row(Child(ACT_CONTENT_CHILD_STORE));
        column.Row(Child(ACT_CONTENT_CHILD_CHINA_BILLING));
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Heading(unsigned code, const wchar_t name[], unsigned textId) {
        const FrameId text = FrameCreate(m_frameId, 0, code, CtlTextProc, 0, name);
        CtlTextSetCodedText(text, TextEncodeId(textId));
        FrameSetTextStyle(text, HEADING_TEXT_STYLE);
    }
    // The view holds the list as its page; Fill finds it again through CtlViewGetPage, so the page
    // must be created before the first Fill.
    void List(unsigned code, const wchar_t name[]) {
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLE, code, UiCtlViewProc, 0, name);
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
    }
    // Rebuilds the whole list from lines and may be called again at any time.
    void Fill(unsigned code, const std::vector<ActContentLine>& lines) {
        const FrameId list = CtlViewGetPage(Child(code));
        // Without this a second call, as after the play time result, would show the earlier
        // entries twice.
        FrameSendMsg(list, CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        for (unsigned i = 0; i < lines.size(); ++i) {
            // One EntryProc frame per line, numbered by its position in the list.
            const FrameId entry = CtlFrameListAddItem(list, {0, i, EntryProc, 0});
            CtlTextSetCodedText(entry, ActContentLineText(lines[i]));
        }
    }

    ActContentAccount m_account = {};
    ActContentLists m_lists;
};

// Hours and minutes as the player reads them ("12:05").
const wchar_t* Clock(uint32_t seconds, wchar_t out[TIME_CHARS]) {
    // For 43530 seconds this gives 12 hours and 725 % 60 = 5 minutes, "12:05"; the 30 seconds left
    // over are dropped. Hours are not wrapped at a day, so 90000 seconds read "25:00".
    swprintf(out, TIME_CHARS, L"%u:%02u", seconds / 3600, seconds / 60 % 60);
    return out;
}

}  // namespace

// Turns a line into coded text. What line.param holds depends on the kind: a chapter, a text id,
// or seconds for the clock.
const wchar_t* ActContentLineText(const ActContentLine& line) {
    switch (line.kind) {
    case ACT_CONTENT_CHAPTER: {
        // The chapter's title goes in as an encoded segment, not as a finished string.
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(ConstChapterGetTitleText(line.param))}, {}};
        return TextEncodeParams(line.text, params);
    }
    case ACT_CONTENT_COUNT: {
        // Two values fill the text: how many, and the encoded name of what is counted.
        const TextParam params[] = {{TEXT_PARAM_NUM1, line.count, nullptr},
                                    {TEXT_PARAM_SEGMENT1, 0, TextEncodeId(line.param)}, {}};
        return TextEncodeParams(line.text, params);
    }
    case ACT_CONTENT_TIME: {
        wchar_t clock[TIME_CHARS];
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, Clock(line.param, clock)}, {}};
        return TextEncodeParams(line.text, params);
    }
    case ACT_CONTENT_COUNT_SPAN: {
        TimeDuration span = {};
        // Breaks the duration into a number and a unit, which the text takes as its second and
        // third numbers after the line's own count.
        TimeSplitDuration(line.param, &span);
        const TextParam params[] = {{TEXT_PARAM_NUM1, line.count, nullptr},
                                    {TEXT_PARAM_NUM1 + 1, span.count, nullptr},
                                    {TEXT_PARAM_NUM1 + 2, span.unit, nullptr}, {}};
        return TextEncodeParams(line.text, params);
    }
    // Other kinds need no values, so the text id alone is enough.
    default: return TextEncodeId(line.text);
    }
}

int ActEdContentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The base procedure is asked for by class, so it is answered here and not by a CContent.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc;
        return 0;
    }
    return UiCtlInstanceProc<CContent>(hdr, p1, p2);
}
