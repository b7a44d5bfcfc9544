// The chat log: a scrolling list of the channels' lines, each a marked-up
// text in its channel's colours with the sender's name as anchor 1. Line
// frames are pooled (at most CHAT_LOG_SIZE, the oldest reused); a line expires
// 18.5 s after it came and, while the window is collapsed, fades out. Lines
// of a hidden channel are hidden. What other players typed is quoted by count
// before it is shown, so none of it reads as markup.
#include <new>
#include <string>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/chat/chat.h"
#include "qm/char/cli/charcli.h"
#include "qm/comm/commcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/account/cli/accountcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmchatint.h"
#include "qm/ui/game/gmchatlogtest.h"

namespace {

const unsigned VIEW_STYLES = 0x92080;
const unsigned LINE_STYLES = 0x8200;
const unsigned CHILD_VIEW = 0;
const float EXPIRE_SECONDS = 18.5f, FADE_SECONDS = 2.5f;
const unsigned PREF_TIME_STAMPS = 86;
const unsigned PREF_FLAG_FIRST_CHANNEL = 4, PREF_FLAG_LAST_CHANNEL = 10;
const unsigned TEXT_EMPTY = 1, TEXT_SAY = 1643, TEXT_SAY_OBSERVED = 1644, TEXT_NAME_TAG = 2067,
               TEXT_SAY_PARTY = 36304;
const unsigned TEXT_DISCLAIMER_SKILL = 75648, TEXT_DISCLAIMER_EQUIP = 75647;
const unsigned ANCHOR_SENDER = 1;
// A line is the marked-up text control itself: its own messages follow the control's.
const unsigned LINE_MSG_REDO = 90, LINE_MSG_GET = 91, LINE_MSG_SET = 92;
// LineProc handles its own numbers before the base sees them, so one shared with the control would
// take that message away from it.
static_assert(LINE_MSG_REDO > CTL_TEXTML_MSG_SET_IMAGES);

// What LINE_MSG_SET carries. The line copies the text, so the pointer need only last for the send.
struct LineSet {
    const wchar_t* coded;
    unsigned commType;
    uint64_t time;
};

// The state of one pooled line frame, owned by the frame from create to destroy. A reused frame
// keeps its Line, and LINE_MSG_SET writes the new line over the old.
struct Line {
    unsigned commType = 3;
    bool expired = false;
    bool empty = false;
    std::wstring coded;  // as it came, for a rebuild
    uint64_t time = 0;
    uint32_t textColor = 0, nameColor = 0;
    std::vector<GmChatLink> links;
};

// itemCount is also the next item code: the codes in use are 0 to itemCount - 1, and it stops
// growing at CHAT_LOG_SIZE. The disclaimers are indexed by template type.
struct Log {
    unsigned itemCount = 0;
    bool expanded = false;
    std::wstring disclaimers[2] = {L"Skill template", L"Equipment template"};
};

template <class T>
T* State(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "state");
    return (T*)*hdr->param;
}

bool ChannelHidden(unsigned commType) {
    // The flag means hidden, not shown. A comm type out of range, or one without a preference, is
    // never hidden.
    const unsigned pref = commType < CHAT_COMM_TYPES ? ChatGetChannelPref(commType) : CHAT_PREF_NONE;
    return pref != CHAT_PREF_NONE && PrefGetFlag(pref);
}

// Create gives the view CtlFrameListProc as its page, so the page asked for here is the list that
// holds the lines.
FrameId ListOf(FrameId log) {
    FrameId page = 0;
    FrameSendMsg(FrameGetChild(log, CHILD_VIEW), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
}

unsigned TemplateType(const std::wstring& code) {
    return AccountCliTemplateImportCode(code.c_str());
}
GmChatLinkCheck s_templateCheck = TemplateType;

// --- a line

// A line's frame stands in the list, which is the content of the view's page.
FrameId LogOfLine(FrameId line) {
    // The four steps are the list, the view's page, the view and the log. A frame put between them
    // must be counted here, or the filter and the anchors reach the wrong frame.
    return FrameGetParent(FrameGetParent(FrameGetParent(FrameGetParent(line))));
}

// Builds the shown text anew from the line as it came, both for a new line and for a redo. The
// arrival time is kept, so turning stamps on gives old lines their own times.
void LineApply(FrameId frame, Line* line) {
    // Cleared before the text is set, because LineFilter decides it again when the control asks
    // for the text to be filtered.
    line->empty = false;
    line->textColor = GmChatChannelTextColor(line->commType);
    line->nameColor = GmChatChannelNameColor(line->commType);
    CtlTextMlSetTextColor(frame, &line->textColor);
    FrameSendMsg(frame, CTL_TEXTML_MSG_ANCHOR_COLOR, &line->nameColor, nullptr);
    CtlTextMlSetColorPtr(frame, &line->nameColor);
    CtlTextMlSetCodedText(frame, GmChatLineCoded(line->coded.c_str(), line->commType, line->time,
                                                  PrefGetFlag(PREF_TIME_STAMPS) != 0, OsGetTimeFormatFlags())
                                  .c_str());
}

void LineFilter(FrameId frame, Line* line, TArray<wchar_t>* display) {
    const FrameId log = LogOfLine(frame);
    static const std::wstring NO_DISCLAIMERS[2];
    const std::wstring* disclaimers = NO_DISCLAIMERS;
    // The log clears its user data before it frees its state. A line filtered after that gets
    // empty disclaimers instead of a stale pointer.
    if (const uintptr_t found = FrameGetUserData(log))
        disclaimers = ((const Log*)found)->disclaimers;
    const std::wstring shown = GmChatProcessLine(display->Ptr(), line->commType, PrefGetFilterLevel(), s_templateCheck,
                                                 disclaimers, &line->links);
    // The control's text is replaced in place; the extra character is the terminator.
    display->Assign(shown.c_str(), (unsigned)shown.size() + 1);
    line->empty = shown.empty();
    if (line->empty)
        FrameShow(frame, false);
}

void LineAnchor(FrameId frame, const Line& line, unsigned anchor) {
    if (anchor == ANCHOR_SENDER) {
        wchar_t name[256] = {};
        CtlTextMlGetAnchorText(frame, ANCHOR_SENDER, 256, name);
        wchar_t plain[CHAT_NAME_CHARS + 1];
        ChatCopyPlainText(plain, name, CHAT_NAME_CHARS + 1);
        if (!*plain)
            return;
        // The name is on the stack and lasts only for the notification, so a receiver that wants
        // it longer must copy it.
        FrameNotify(LogOfLine(frame), GM_CHAT_LOG_NOTIFY_NAME, (uintptr_t)plain, nullptr);
        return;
    }
    for (const GmChatLink& link : line.links) {
        if (link.anchor != anchor)
            continue;
        ASSERT_TEXT(link.type < 2, "ptr->templateType < ACCOUNT_TEMPLATE_TYPES");
        // The message borrows its strings from the line's link list, which the next filtering of
        // this line clears.
        GmChatTemplateLinkMsg msg = {0, link.type, link.code.c_str(), link.name.c_str()};
        FrameBroadcast(GM_CHAT_MSG_TEMPLATE_LINK, &msg, sizeof(msg));
    }
}

int LineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlTextMlProc; return 0;
    case FRAME_MSG_CREATE: {
        *hdr->param = (uintptr_t)new (ExeHeapAlloc(sizeof(Line), 0, __FILE__, __LINE__)) Line();
        // The Line is in place before the base creates the control, since State asserts on any
        // message that comes without one.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
        CtlTextMlSetTextFilter(frame, true);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        // The base goes first, while the Line still exists for whatever the control sends during
        // its teardown.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Line* line = State<Line>(hdr);
        line->~Line();
        ExeHeapFree(line);
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_GET_MARGINS: {
        // The base fills in the margins first; only the top one is then replaced by the language's
        // line spacing.
        FrameCallBaseProc(hdr, p1, p2);
        ((FrameRect*)p2)->y0 = (float)GmChatLineSpacing(TextGetLanguage());
        return 1;
    }
    case FRAME_MSG_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->frameId != frame)
            break;
        // The control asks for its decoded text to be rewritten here, which is where player text
        // is quoted and links are made. CtlTextMlSetTextFilter turned this on at creation.
        if (n->notifyId == CTL_TEXTML_NOTIFY_FILTER)
            LineFilter(frame, State<Line>(hdr), (TArray<wchar_t>*)n->notifyData);
        else if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR)
            LineAnchor(frame, *State<Line>(hdr), (unsigned)n->notifyParam);
        break;
    }
    case LINE_MSG_SET: {
        const LineSet* set = (const LineSet*)p1;
        Line* line = State<Line>(hdr);
        line->commType = set->commType;
        line->coded = set->coded;
        line->time = set->time;
        line->expired = false;
        LineApply(frame, line);
        return 1;
    }
    case LINE_MSG_REDO: LineApply(frame, State<Line>(hdr)); return 1;
    // Hands out the frame's own Line, not a copy: callers may change it, but must not keep it past
    // the frame.
    case LINE_MSG_GET: *(Line**)p2 = State<Line>(hdr); return 1;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

Line* LineOf(FrameId frame) {
    return frame ? FrameAsk<Line*>(frame, LINE_MSG_GET, nullptr) : nullptr;
}

// --- the log

bool Visible(const Log& log, FrameId frame) {
    // Expiry counts only while collapsed; an open log shows old lines too. Empty lines and hidden
    // channels stay out of sight in both states.
    const Line* line = LineOf(frame);
    return line && !line->empty && !ChannelHidden(line->commType) && (log.expanded || !line->expired);
}

int EndOf(const CtlViewScrollData& vert) {
    // The last scroll position: a rangeMax of 99 and a page of 20 give 80. The cast keeps it
    // signed, so 9 and 20 give -10, and position 0 counts as at the end.
    return vert.rangeMax - (int)vert.page + 1;
}

void ScrollToEnd(FrameId log) {
    const FrameId view = FrameGetChild(log, CHILD_VIEW);
    CtlViewScrollData vert = {};
    FrameSendMsg(view, CTL_VIEW_MSG_GET_VERT_SCROLL, nullptr, &vert);
    CtlViewSetVertScroll(view, EndOf(vert));
}

// A log at its end stays there as lines come; one the player scrolled up stays put.
void ContentChanged(FrameId log, const CtlViewContentChanged& changed) {
    // Judged by the scroll data from before the change, as the new end has already moved. With an
    // old end of 80, position 79 stays and 80 follows. An old page of zero goes to the end.
    if (changed.oldVert.page && changed.oldVert.position < EndOf(changed.oldVert))
        return;
    CtlViewSetVertScroll(FrameGetChild(log, CHILD_VIEW), EndOf(changed.newVert));
}

void ShowLines(FrameId log, Log* state, bool opaque) {
    const FrameId list = ListOf(log);
    for (unsigned code = 0; code < state->itemCount; ++code) {
        const FrameId frame = CtlFrameListGetItemFrameId(list, code);
        if (!frame)
            continue;
        // Lines that faded while collapsed are at opacity 0 and would be shown but invisible
        // without this.
        if (opaque)
            FrameSetOpacity(frame, 1);
        FrameShow(frame, Visible(*state, frame));
    }
}

// Until the pool is full each line gets a new frame; after that the first frame in the list takes
// the new text and moves to the end. It keeps its item code, so codes do not tell the order of
// lines.
void AddLine(FrameId log, Log* state, unsigned commType, const wchar_t coded[], uint64_t time) {
    const FrameId list = ListOf(log);
    FrameId frame = 0;
    unsigned code = 0;
    if (state->itemCount < CHAT_LOG_SIZE) {
        code = state->itemCount++;
        frame = CtlFrameListAddItem(list, {LINE_STYLES, code, LineProc, 0});
    } else {
        frame = CtlFrameListGetItem(list, CTL_FRAMELIST_RELATION_FIRST, 0, &code);
        // A hidden line takes up no height, and a collapsed log is sent to its end below, so
        // neither needs this correction.
        if (frame && state->expanded && FrameIsShown(frame)) {
            // The oldest line goes from the top: a log the player scrolled up
            // moves up by its height, so that the lines in sight stay put.
            const FrameId view = FrameGetChild(log, CHILD_VIEW);
            CtlViewScrollData vert = {};
            FrameSendMsg(view, CTL_VIEW_MSG_GET_VERT_SCROLL, nullptr, &vert);
            if (vert.position < EndOf(vert)) {
                FrameVec2 position, size, parentSize;
                // Measured before LINE_MSG_SET replaces the text, since it is the old line's
                // height that goes. A height of 15.6 rounds to 16, so position 50 becomes 34.
                FrameGetGeometry(frame, &position, &size, &parentSize, nullptr);
                CtlViewSetVertScroll(view, vert.position - (int)(size.y + 0.5f));
            }
        }
        CtlFrameListMoveItem(list, code, CTL_FRAMELIST_RELATION_LAST, 0);
    }
    if (!frame)
        return;
    const LineSet set = {coded, commType, time};
    FrameSendMsg(frame, LINE_MSG_SET, (void*)&set, nullptr);
    FrameSetUserData(frame, commType);
    FrameShow(frame, !ChannelHidden(commType));
    // A reused frame may have faded out with its last line.
    FrameSetOpacity(frame, 1);
    // An open log is left to ContentChanged, which respects where the player scrolled to.
    if (!state->expanded)
        ScrollToEnd(log);
    // The item code serves as the timer code, by which the timer message finds the line again.
    FrameSetTimer(log, code, EXPIRE_SECONDS);
}

// A line arrived: logged and shown, save on the notice channel.
void Arrived(FrameId log, Log* state, unsigned commType, const wchar_t coded[]) {
    if (commType >= CHAT_COMM_TYPES || commType == COMM_TYPE_NOTICE || !coded)
        return;
    const uint64_t now = TimeGetFileTime();
    // Stored and shown with the same time, so a log window created later gives the line the same
    // stamp.
    ChatLogAdd(commType, coded, now);
    AddLine(log, state, commType, coded, now);
}

// The sender is the text's first segment and the message its second, both already coded; the empty
// entry ends the list.
const wchar_t* Said(unsigned textId, const wchar_t* sender, const wchar_t* message) {
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, sender}, {TEXT_PARAM_SEGMENT1 + 1, 0, message}, {}};
    return TextEncodeParams(textId, params);
}

// A name as a sender: its characters quoted by count, so that they show as typed.
std::wstring QuotedName(const wchar_t* name) {
    // A name that held "<quote>" would otherwise be taken by GmChatFindPlayerText as the start of
    // the message. A null name becomes "<quote=0>".
    return GmChatQuote(name ? name : L"");
}

void OnBroadcast(FrameId log, Log* state, unsigned msgId, const void* data) {
    switch (msgId) {
    case COMM_MSG_LOCAL_TEXT: {
        const CommCliTextMsg* m = (const CommCliTextMsg*)data;
        Arrived(log, state, m->channel, m->text);
        break;
    }
    case COMM_MSG_LINE_CODED_SENDER: {
        const CommCliSenderMsg* m = (const CommCliSenderMsg*)data;
        // The sender is coded text already, so it is not quoted here; a null one is replaced by
        // the empty text.
        if (m->channel != COMM_TYPE_NOTICE && m->text)
            Arrived(log, state, m->channel, Said(TEXT_SAY, m->sender ? m->sender : TextEncodeId(TEXT_EMPTY), m->text));
        break;
    }
    case COMM_MSG_LINE_NAMED: {
        const CommCliNamedMsg* m = (const CommCliNamedMsg*)data;
        if (m->channel == COMM_TYPE_NOTICE || !m->text)
            break;
        const std::wstring name = QuotedName(m->name), tag = QuotedName(m->tag);
        const wchar_t* sender = TextEncodeLiteral(name.c_str());
        if (m->tag && *m->tag) {
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, name.c_str()}, {TEXT_PARAM_STR1 + 1, 0, tag.c_str()}, {}};
            sender = TextEncodeParams(TEXT_NAME_TAG, params);
        }
        // The list of recent names gets the name as it came, without the quote.
        if (m->name && *m->name)
            ChatAddRecentName(m->name);
        Arrived(log, state, m->channel, Said(TEXT_SAY, sender, m->text));
        break;
    }
    case COMM_MSG_LINE_PLAYER: {
        const CommCliPlayerMsg* m = (const CommCliPlayerMsg*)data;
        if (m->channel == COMM_TYPE_NOTICE || !m->text)
            break;
        // The observer's text applies to channel 11 only, and the party's to channel 1; all others
        // share TEXT_SAY.
        const unsigned textId = m->channel == 11 && MissionCliIsObserver() ? TEXT_SAY_OBSERVED
                                : m->channel == 1                          ? TEXT_SAY_PARTY
                                                                           : TEXT_SAY;
        const std::wstring name = QuotedName(CharCliPlayerGetName(m->player));
        Arrived(log, state, m->channel, Said(textId, TextEncodeLiteral(name.c_str()), m->text));
        break;
    }
    case PREF_MSG_FLAG_CHANGED: {
        const unsigned pref = ((const PrefMsg*)data)->pref;
        if (pref >= PREF_FLAG_FIRST_CHANNEL && pref <= PREF_FLAG_LAST_CHANNEL)
            ShowLines(log, state, true);
        else if (pref == PREF_TIME_STAMPS)
            for (unsigned code = 0; code < state->itemCount; ++code)
                FrameSendMsg(CtlFrameListGetItemFrameId(ListOf(log), code), LINE_MSG_REDO, nullptr, nullptr);
        break;
    }
    default: break;
    }
}

// The log registers for these at creation. A new case in OnBroadcast needs its message here too.
const unsigned BROADCASTS[] = {COMM_MSG_LOCAL_TEXT, COMM_MSG_LINE_CODED_SENDER, COMM_MSG_LINE_NAMED,
                               COMM_MSG_LINE_PLAYER, PREF_MSG_FLAG_CHANGED};

// While the window is not open the view's page and its list draw nothing
// behind the lines: the world shows through.
const unsigned CLASS_FLAG_OPEN = 0x1;

int NoFillProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Returning without the base skips the fill; every other message passes through.
    if (hdr->msgId == FRAME_MSG_FILL && !(hdr->flags & CLASS_FLAG_OPEN))
        return 0;
    return FrameCallBaseProc(hdr, p1, p2);
}

void SetBackground(FrameId log, bool shown) {
    const FrameId list = ListOf(log);
    for (const FrameId frame : {list, FrameGetParent(list)}) {
        // This runs at creation and on each change of state, so the class is pushed once and
        // afterwards only its flag changes.
        if (!FrameHasClass(frame, NoFillProc))
            FramePushClass(frame, NoFillProc, 0);
        FrameModifyClassFlags(frame, NoFillProc, shown ? CLASS_FLAG_OPEN : 0, shown ? 0 : CLASS_FLAG_OPEN);
        FrameInvalidateContent(frame);
    }
}

void Create(FrameId log, Log* state) {
    FrameSetMouseFlags(log, 0, 0xFFFFFFFF);
    // Set before any line is added, because filtering a line looks up the disclaimers through it.
    FrameSetUserData(log, (uintptr_t)state);
    const CtlViewChild page = {0, CtlFrameListProc, 0};
    const FrameId view = FrameCreate(log, VIEW_STYLES, CHILD_VIEW, UiCtlViewProc, (uintptr_t)&page);
    FrameSetMouseFlags(view, 0, 0xFFFFFFFF);
    SetBackground(log, false);
    // Lines logged before this window came are there again, expired.
    unsigned position = 0;
    for (ChatLogEntry e = ChatLogEnum(&position); e.commType != CHAT_COMM_TYPES; e = ChatLogEnum(&position)) {
        // AddLine and not Arrived: these lines are in the chat log already and would be stored a
        // second time, with a new time.
        AddLine(log, state, e.commType, e.text, e.time);
        if (Line* line = LineOf(CtlFrameListGetItemFrameId(ListOf(log), state->itemCount - 1)))
            line->expired = true;
    }
    for (unsigned id : BROADCASTS)
        FrameRegisterBroadcast(log, id);
    (void)TEXT_DISCLAIMER_SKILL;
    (void)TEXT_DISCLAIMER_EQUIP;
}

void SetExpanded(FrameId log, Log* state, bool expanded) {
    // Set first, since ShowLines reads it through Visible. On collapse, lines that have expired
    // are hidden at once; only the timer fades a line.
    state->expanded = expanded;
    const FrameId view = FrameGetChild(log, CHILD_VIEW);
    if (expanded)
        FrameSetMouseFlags(view, 0x11, 0x28);
    else
        FrameSetMouseFlags(view, 0, 0xFFFFFFFF);
    FrameSendMsg(view, CTL_VIEW_MSG_SHOW_SCROLL_BARS, (void*)(uintptr_t)expanded, nullptr);
    SetBackground(log, expanded);
    ShowLines(log, state, expanded);
}

}  // namespace

int GmChatLogProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId log = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        Log* state = new (ExeHeapAlloc(sizeof(Log), 0, __FILE__, __LINE__)) Log();
        *hdr->param = (uintptr_t)state;
        Create(log, state);
        break;
    }
    case FRAME_MSG_DESTROY: {
        Log* state = State<Log>(hdr);
        // Cleared before the state is freed, as line frames may still look for it until the base
        // has finished the teardown.
        FrameSetUserData(log, 0);
        state->~Log();
        ExeHeapFree(state);
        *hdr->param = 0;
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameRect& client = ((const FrameMsgLayout*)p1)->client;
        // The view is inset by 12 on the left only, and the second argument is a size: a client
        // 300 wide gives a view 288 wide.
        FrameSetRect(FrameGetChild(log, CHILD_VIEW), {client.x0 + 12, client.y0},
                     {client.x1 - client.x0 - 12, client.y1 - client.y0});
        break;
    }
    case FRAME_MSG_TIMER: {
        Log* state = State<Log>(hdr);
        const FrameId frame = CtlFrameListGetItemFrameId(ListOf(log), ((const FrameMsgTimer*)p1)->code);
        if (Line* line = LineOf(frame)) {
            line->expired = true;
            // While collapsed the line is gone 21 s after it came, 18.5 and then 2.5 of fading. In
            // an open log it is only marked, and goes when the window collapses.
            if (!state->expanded)
                FrameFadeOpacity(frame, 1, 0, FADE_SECONDS, 0);
        }
        return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->childId == CHILD_VIEW && n->notifyId == CTL_VIEW_NOTIFY_CONTENT_CHANGED && n->notifyParam)
            ContentChanged(log, *(const CtlViewContentChanged*)n->notifyParam);
        return 1;
    }
    case GM_CHAT_LOG_MSG_EXPANDED: SetExpanded(log, State<Log>(hdr), p1 != nullptr); return 1;
    default:
        // Broadcasts arrive as messages from this number on. They end here, without the base, even
        // when OnBroadcast has no case for them.
        if (hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST) {
            OnBroadcast(log, State<Log>(hdr), hdr->msgId, p1);
            return 1;
        }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void GmChatLogTestSetTemplateCheck(GmChatLinkCheck check) {
    // The check is shared by all logs, and null restores the real one. Lines already shown keep
    // their links until they are next filtered.
    s_templateCheck = check ? check : TemplateType;
}
