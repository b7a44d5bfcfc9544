// The chat window: its children, its three states, its tabs and filters, the
// keys of its two edits and the sending of a typed line, with the few
// commands the client answers itself.
#include <iterator>
#include <new>
#include <string>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/chat/chat.h"
#include "qm/comm/commcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictleditbox.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/gmchatint.h"
#include "qm/ui/game/gmviewinputint.h"

namespace {

// Drives the chat window from one record, Chat, which holds the current state and tab. Clicks,
// keys, broadcasts and messages from other windows all arrive in GmChatProc or ChildNotify and
// mostly end in SetState, which shows and hides the children, applies the form and stores the
// preferences. The edits pass their keys up before acting on them, so Enter, Escape, Tab and the
// history keys are decided in EditKey. Text is read back from the edits when needed instead of
// being mirrored. The state numbers here are written to a preference, so renumbering them would
// change what a stored value means.
const unsigned STATE_COLLAPSED = 0, STATE_OPEN = 1, STATE_TYPING = 2, STATE_NONE = 3;
const unsigned MESSAGE_STYLE = 0x2020000, NAME_STYLE = 0x492e000, STATE_BUTTON_STYLE = 0x10000;
const unsigned FILTER_STYLE = CTL_BTN_STYLE_CHECK, TAB_STYLE = 0;
const unsigned PREF_CHAT_STATE = 1, PREF_CHAT_TAB = 2, PREF_FIRST_USE = 47;
const unsigned TEXT_NAME_HINT = 730, TEXT_FIRST_HINT = 728, TEXT_WHISPER_HINT = 729, TEXT_LINE_TOO_LONG = 63457;
const unsigned TEXT_STATE_BUTTON = 845;  // the window's title: the state button is a text button
const unsigned NOTIFY_KEY = 13, NOTIFY_CLICK = 6, NOTIFY_PAGE = 6;
const unsigned KEY_ESCAPE = 9, KEY_ENTER = 20, KEY_PAD_ENTER = 105, KEY_TAB = 22, KEY_UP = 28, KEY_DOWN = 31;
const unsigned KEY_COMMAND = 192, KEY_MODIFIER_TAB = 0x10, KEY_REPORT = 148;
const unsigned MSG_GUILD_SET = 0x100000c9, MSG_GUILD_CLEARED = 0x100000ca;
const unsigned MSG_EXAMINE = 0x10000191, MSG_TOGGLE_EXAMINE = 0x10000192, MSG_HELP = 0x10000196, MSG_CREDITS = 0x1000016b,
               MSG_REPORT = 0x1000006d;

struct Filter {
    unsigned commType;
    unsigned text;
    unsigned observingText;
};
// The position in this table is also the button's child code, which is how a click finds its
// channel again.
const Filter FILTERS[] = {{3, 718, 718}, {9, 717, 717}, {11, 720, 719}, {12, 721, 721}, {0, 27504, 27504}, {6, 716, 716}};

// One per window, allocated on create and reached through the frame's parameter slot. Both state
// and tab start out of range, so the first SetState cannot be mistaken for a repeat and writes no
// preference.
struct Chat {
    FrameId frame = 0;
    // Set once a sent line has stored the tab, so that later lines do not store it again.
    bool tabStored = false;
    unsigned state = STATE_NONE;
    unsigned tab = GM_CHAT_TABS;
    // Assumed true until a guild broadcast says otherwise; PageEnabled reads it for the rows that
    // need a guild.
    bool hasGuild = true;
};

// Valid only between create and destroy, since the slot is filled by the one and zeroed by the
// other.
Chat* State(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "state");
    return (Chat*)*hdr->param;
}

FrameId Child(const Chat& c, unsigned code) {
    return FrameGetChild(c.frame, code);
}

// A missing edit gives an empty string, so callers need not test the child first.
std::wstring EditText(FrameId edit) {
    wchar_t text[GM_CHAT_LINE_CHARS + 1] = {};
    if (edit)
        CtlEditGetText(edit, GM_CHAT_LINE_CHARS + 1, text);
    return text;
}

bool FirstUse() {
    return MissionCliGetMap() == MISSION_MAP_OUTPOST && PrefGetFlag(PREF_FIRST_USE);
}

// --- tabs

bool PageEnabled(const Chat& c, unsigned tab) {
    for (const GmChatTabRow& row : GM_CHAT_TAB_ROWS)
        if (row.tab == tab)
            return !((row.flags & 1) && MissionCliIsObserver()) && !((row.flags & 2) && !c.hasGuild);
    return false;
}

// Keeps the wanted tab if it is usable, otherwise takes the lowest-numbered usable one.
// Out-of-range input, such as a stale preference, takes the same fallback.
unsigned ChooseTab(const Chat& c, unsigned tab) {
    if (tab < GM_CHAT_TABS && PageEnabled(c, tab))
        return tab;
    for (unsigned t = 0; t < GM_CHAT_TABS; ++t)
        if (PageEnabled(c, t))
            return t;
    ASSERT_TEXT(false, "chosenTab != CHAT_TABS");
    return 0;
}

int TabsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // Turns the button's click into a page notification carrying the tab number. The strip
        // changes nothing itself; the check marks follow when SetState calls SelectPage.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && n->childId < GM_CHAT_TABS)
            FrameNotify(hdr->frameId, NOTIFY_PAGE, n->childId, nullptr);
        return 1;
    }
    case FRAME_MSG_LAYOUT: {
        // The page buttons side by side, each a sixth of the strip.
        const FrameRect& r = ((const FrameMsgLayout*)p1)->client;
        const float w = (r.x1 - r.x0) / GM_CHAT_TABS;
        // Position follows the row order while the child is looked up by the row's tab number; the
        // two need not be equal.
        for (unsigned i = 0; i < GM_CHAT_TABS; ++i)
            FrameSetRect(FrameGetChild(hdr->frameId, GM_CHAT_TAB_ROWS[i].tab), {r.x0 + i * w, r.y0}, {w - 2, r.y1 - r.y0});
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The pages are separate check buttons, so setting each one here is what makes them exclusive. A
// tab of GM_CHAT_TABS leaves them all unchecked.
void SelectPage(const Chat& c, unsigned tab) {
    for (unsigned t = 0; t < GM_CHAT_TABS; ++t)
        CtlBtnSetChecked(FrameGetChild(Child(c, GM_CHAT_CHILD_TABS), t), t == tab);
}

void BuildTabs(Chat* c);

// --- filters

int FiltersProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        // The base procedure runs first, so the frame's own creation is complete before buttons
        // are added to it.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const bool observing = MissionCliIsObserver();
        for (unsigned i = 0; i < std::size(FILTERS); ++i) {
            const FrameId button = FrameCreate(hdr->frameId, FILTER_STYLE, i, UiCtlBtnProc, 0);
            CtlBtnSetCodedText(button, TextEncodeId(observing ? FILTERS[i].observingText : FILTERS[i].text));
            // The preference flag means that the channel is hidden, so a checked button stands for
            // a cleared flag. The notification handler inverts it the same way.
            CtlBtnSetChecked(button, !PrefGetFlag(ChatGetChannelPref(FILTERS[i].commType)));
        }
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->childId < std::size(FILTERS) &&
            (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)) {
            const unsigned pref = ChatGetChannelPref(FILTERS[n->childId].commType);
            ASSERT_TEXT(pref != CHAT_PREF_NONE, "PREF_FLAGS != prefFilterFlag");
            PrefSetFlag(pref, n->notifyId == CTL_BTN_NOTIFY_UNCHECKED);
        }
        return 1;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameRect& r = ((const FrameMsgLayout*)p1)->client;
        const float w = (r.x1 - r.x0) / std::size(FILTERS);
        for (unsigned i = 0; i < std::size(FILTERS); ++i)
            FrameSetRect(FrameGetChild(hdr->frameId, i), {r.x0 + i * w, r.y0}, {w, r.y1 - r.y0});
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// --- the edits

int EditClass(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_KEY_DOWN) {
        const FrameMsgKey* key = (const FrameMsgKey*)p1;
        // The parent is handed a copy, so the original message reaches the base procedure
        // unchanged.
        FrameMsgKey record = *key;
        if (FrameNotify(hdr->frameId, NOTIFY_KEY, record.key, &record))
            return 1;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The room left for the message depends on the tab and on the length of the whisper name, so this
// must run again after either changes.
void SetMessageLimit(const Chat& c) {
    const unsigned nameChars = (unsigned)EditText(Child(c, GM_CHAT_CHILD_NAME)).size();
    CtlEditSetMaxChars(Child(c, GM_CHAT_CHILD_MESSAGE), GmChatMessageLimit(c.tab, nameChars) + 1);
}

// --- the states

void SetState(Chat* c, unsigned state, unsigned tab) {
    // A repeat costs nothing. BuildTabs gets past this test by resetting the state to STATE_NONE
    // first.
    if (state == c->state && tab == c->tab)
        return;
    ASSERT_TEXT(state < GM_CHAT_STATES, "No valid case for switch variable 'state'");
    const bool tabsShown = state != STATE_COLLAPSED;
    const wchar_t* form = L"GmChat";
    const wchar_t* hint = nullptr;
    bool message = false, name = false;
    if (tabsShown) {
        ASSERT_TEXT(tab < GM_CHAT_TABS, "No valid case for switch variable 'tab'");
        message = true;
        if (tab == GM_CHAT_TAB_WHISPER) {
            name = true;
            form = L"GmChat-NameAndMessage";
            hint = TextEncodeId(TEXT_WHISPER_HINT);
        } else {
            form = L"GmChat-MessageOnly";
            hint = FirstUse() ? TextEncodeId(TEXT_FIRST_HINT) : nullptr;
        }
    }
    // The filters show only in the open state, while the tabs and the message edit also show while
    // typing.
    FrameShow(Child(*c, GM_CHAT_CHILD_FILTERS), state == STATE_OPEN);
    FrameShow(Child(*c, GM_CHAT_CHILD_TABS), tabsShown);
    FrameShow(Child(*c, GM_CHAT_CHILD_MESSAGE), message);
    FrameShow(Child(*c, GM_CHAT_CHILD_NAME), name);
    FrameShow(Child(*c, GM_CHAT_CHILD_LOG), true);
    FrameSendMsg(Child(*c, GM_CHAT_CHILD_LOG), GM_CHAT_LOG_MSG_EXPANDED, (void*)(uintptr_t)(state == STATE_OPEN), nullptr);
    FrameApplyForm(c->frame, form);
    FrameInvalidateContent(c->frame);
    FrameInvalidateLayout(c->frame);
    CtlEditSetCueText(Child(*c, GM_CHAT_CHILD_MESSAGE), hint);
    if (tab != c->tab)
        SelectPage(*c, tab);
    // The first application, from STATE_NONE, stores nothing: it only puts back what was read or
    // chosen. Later real changes are saved.
    if (c->state != STATE_NONE && state != c->state)
        PrefSetValue(PREF_CHAT_STATE, state);
    // Switching from tab 0 to tab 2 is saved; going from the initial GM_CHAT_TABS to any tab is
    // not.
    if (c->tab != GM_CHAT_TABS && tab != c->tab)
        PrefSetValue(PREF_CHAT_TAB, tab);
    c->state = state;
    c->tab = tab;
    // Must follow the assignments above, because the limit is worked out from c->tab.
    SetMessageLimit(*c);
}

// The state for entering text: a collapsed window goes to typing, and an open or typing one stays
// as it is.
unsigned Typing(const Chat& c) {
    return c.state == STATE_COLLAPSED ? STATE_TYPING : c.state;
}

void Focus(const Chat& c, unsigned code) {
    FrameSetFocus(Child(c, code));
}

// With a name, that name replaces the one in the edit. With null, a name already there is kept,
// then the most recent one is tried, and if there is none the focus goes to the name edit so that
// it can be typed.
void StartWhisper(Chat* c, const wchar_t* name) {
    if (!PageEnabled(*c, GM_CHAT_TAB_WHISPER))
        return;
    SetState(c, Typing(*c), GM_CHAT_TAB_WHISPER);
    CtlEditSetText(Child(*c, GM_CHAT_CHILD_MESSAGE), L"");
    const FrameId nameEdit = Child(*c, GM_CHAT_CHILD_NAME);
    if (name) {
        // The copy is bounded by the array, terminator included, so the edit receives plain text
        // of limited length.
        wchar_t plain[CHAT_NAME_CHARS + 1];
        ChatCopyPlainText(plain, name, CHAT_NAME_CHARS + 1);
        CtlEditSetText(nameEdit, plain);
    } else if (EditText(nameEdit).empty()) {
        const wchar_t* recent = ChatGetRecentName();
        if (!recent)
            return Focus(*c, GM_CHAT_CHILD_NAME);
        CtlEditSetText(nameEdit, recent);
    }
    // SetState has already set a limit, but for the name that was in the edit before; this one
    // counts the new name.
    SetMessageLimit(*c);
    Focus(*c, GM_CHAT_CHILD_MESSAGE);
}

// The keyboard's way to a tab. It clears the message and brings up a collapsed window, unlike a
// click on the strip, which leaves the typed text alone.
void SelectTab(Chat* c, unsigned tab) {
    if (!PageEnabled(*c, tab))
        return;
    if (tab == GM_CHAT_TAB_WHISPER)
        return StartWhisper(c, nullptr);
    SetState(c, Typing(*c), tab);
    CtlEditSetText(Child(*c, GM_CHAT_CHILD_MESSAGE), L"");
    Focus(*c, GM_CHAT_CHILD_MESSAGE);
}

// The pages' texts and enabled states are fixed when they are made, so a change of guild means
// making the strip anew.
void BuildTabs(Chat* c) {
    FrameId tabs = Child(*c, GM_CHAT_CHILD_TABS);
    bool shown = true;
    if (tabs) {
        // Read before the destruction, so that a strip hidden in the collapsed state comes back
        // hidden.
        shown = FrameIsShown(tabs);
        FrameDestroy(tabs);
    }
    tabs = FrameCreate(c->frame, 0, GM_CHAT_CHILD_TABS, TabsProc, 0, L"Tabs");
    FrameSetDepthLayer(tabs, -1);
    const bool observing = MissionCliIsObserver();
    for (const GmChatTabRow& row : GM_CHAT_TAB_ROWS) {
        const FrameId page = FrameCreate(tabs, CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_NO_BOX | TAB_STYLE, row.tab, UiCtlBtnProc, 0);
        CtlBtnSetCodedText(page, TextEncodeId(observing ? row.observingText : row.text));
        FrameEnable(page, PageEnabled(*c, row.tab));
    }
    SelectPage(*c, c->tab);
    FrameShow(tabs, shown);
    FrameApplyForm(c->frame, L"GmChat");
    // On the call from Create no state has been applied yet, and Create does that itself
    // afterwards. On later calls the current tab may have become disabled, for example when the
    // guild is cleared, and ChooseTab moves off it.
    if (c->state != STATE_NONE) {
        const unsigned state = c->state, tab = ChooseTab(*c, c->tab);
        c->state = STATE_NONE;  // so that the state is applied again
        SetState(c, state, tab);
    }
}

// --- sending

bool GameMaster() {
    const GmViewInputHooks* hooks = IGmViewInputHooks();
    return hooks && hooks->isGameMaster && hooks->isGameMaster();
}

// The first line said ends the first-use hint.
void AfterSend(const Chat& c) {
    if (!FirstUse())
        return;
    PrefSetFlag(PREF_FIRST_USE, 0);
    CtlEditSetCueText(Child(c, GM_CHAT_CHILD_MESSAGE), nullptr);
}

// Either runs a local command or sends the line, never both. It does not clear the edit; the Enter
// key's handler does that afterwards.
void SendLine(Chat* c) {
    const std::wstring message = EditText(Child(*c, GM_CHAT_CHILD_MESSAGE));
    const std::wstring name = EditText(Child(*c, GM_CHAT_CHILD_NAME));
    const std::wstring line = GmChatComposeLine(c->tab, message, name);
    if (message.empty() || !GmChatLineHasText(line))
        return;
    if (!ChatEditIsEnabled()) {
        LogPrintf(LOG_INFO, "GmChat: chat editing is off: the line is not sent");
        return;
    }
    // History gets the text as typed, not the composed line, and gets it before the command
    // lookup, so commands can be recalled as well.
    ChatEditAddHistory(message.c_str());
    const GmChatCommandAsk ask = {GameMaster(), AvSelectGetTarget() != 0, c->tab == GM_CHAT_TAB_WHISPER,
                                  (unsigned)name.size()};
    std::wstring rest;
    // Each command case returns, so only GM_CHAT_CMD_NONE reaches the network send below.
    switch (GmChatFindCommand(message, ask, &rest)) {
    case GM_CHAT_CMD_CHAT_DUMP: LogPrintf(LOG_INFO, "GmChat: the chat log's dump is not in the program"); return AfterSend(*c);
    case GM_CHAT_CMD_EXAMINE: FrameBroadcast(MSG_EXAMINE, nullptr, 0); return AfterSend(*c);
    case GM_CHAT_CMD_TOGGLE_EXAMINE: FrameBroadcast(MSG_TOGGLE_EXAMINE, nullptr, 0); return AfterSend(*c);
    case GM_CHAT_CMD_WIKI:
        LogPrintf(LOG_INFO, L"GmChat: the knowledge base (\"%s\") is not in the program", rest.c_str());
        return AfterSend(*c);
    case GM_CHAT_CMD_REPORT: {
        struct {
            uint32_t zero;
            const wchar_t* name;
        } report = {0, name.c_str()};
        // The record and the name it points to are locals, so receivers may use them only during
        // the broadcast.
        FrameBroadcast(MSG_REPORT, &report, sizeof(report));
        return AfterSend(*c);
    }
    case GM_CHAT_CMD_HELP: FrameBroadcast(MSG_HELP, nullptr, 0); return AfterSend(*c);
    case GM_CHAT_CMD_CREDITS: FrameBroadcast(MSG_CREDITS, nullptr, 0); return AfterSend(*c);
    case GM_CHAT_CMD_NONE: break;
    }
    // Only a line starting with a slash carries the selected agent; ordinary speech is sent with
    // target 0.
    const uint32_t target = message[0] == L'/' ? AvSelectGetEffective() : 0;
    // SetState does not store the tab when it is first applied, so a player who never switches
    // tabs has it stored by the first line sent here.
    if (!c->tabStored) {
        PrefSetValue(PREF_CHAT_TAB, c->tab);
        c->tabStored = true;
    }
    if (c->tab == GM_CHAT_TAB_WHISPER && !name.empty())
        ChatAddRecentName(name.c_str());
    CommCliSendChat(line.c_str(), target);
    AfterSend(*c);
}

// Leaves the edit. From the message line it also drops the text and returns the history to its
// start. Only the typing state collapses; an open window stays open without focus.
void Escape(Chat* c, bool messageLine) {
    if (messageLine) {
        CtlEditSetText(Child(*c, GM_CHAT_CHILD_MESSAGE), L"");
        ChatEditHistoryReset();
    }
    FrameSetFocus(0);
    if (c->state == STATE_TYPING)
        SetState(c, STATE_COLLAPSED, c->tab);
}

// Whether the key was the chat's.
bool EditKey(Chat* c, unsigned child, const FrameMsgKey& key) {
    const bool messageLine = child == GM_CHAT_CHILD_MESSAGE;
    const FrameId edit = Child(*c, child);
    switch (key.key) {
    case KEY_ESCAPE: Escape(c, messageLine); return true;
    case KEY_ENTER:
    case KEY_PAD_ENTER:
        // In the name edit Enter moves on to the message, or leaves the chat when no name was
        // typed.
        if (!messageLine) {
            if (EditText(edit).empty())
                Escape(c, false);
            else
                Focus(*c, GM_CHAT_CHILD_MESSAGE);
            return true;
        }
        // Sending comes first because Escape empties the edit that SendLine reads. The text is
        // cleared even when SendLine declined to send it.
        SendLine(c);
        Escape(c, true);
        return true;
    // Swallowed in every case, so Tab does nothing when the name edit is hidden and never reaches
    // the edit itself.
    case KEY_TAB:
        if (messageLine && FrameIsShown(Child(*c, GM_CHAT_CHILD_NAME)))
            Focus(*c, GM_CHAT_CHILD_NAME);
        else if (!messageLine)
            Focus(*c, GM_CHAT_CHILD_MESSAGE);
        return true;
    case KEY_UP:
    case KEY_DOWN:
        if (!messageLine)
            break;
        // At the end of the history a null leaves the current text in place, and the key still
        // counts as handled.
        if (const wchar_t* line = key.key == KEY_UP ? ChatEditHistoryPrev() : ChatEditHistoryNext())
            CtlEditSetText(edit, line);
        return true;
    default: break;
    }
    const unsigned tab = GmChatKeyToTab(key.key);
    // The tab keys work inside an edit only with the modifier and while it is empty. Once there is
    // text, the same key goes to the edit and can be typed.
    if (tab < GM_CHAT_TABS && (key.modifiers & KEY_MODIFIER_TAB) && EditText(edit).empty()) {
        SelectTab(c, tab);
        // The capture lasts until the next FRAME_MSG_CHAR, where GmChatProc releases the keys.
        FrameCaptureKeys(c->frame, 5);
        return true;
    }
    return false;
}

// Appends to the end of the message. Text that would pass the limit is refused whole with a
// notice, not cut, and the window stays opened in that case.
void InsertText(Chat* c, const wchar_t* text) {
    if (!text)
        return;
    if (c->state == STATE_COLLAPSED)
        SetState(c, STATE_OPEN, c->tab);
    const FrameId edit = Child(*c, GM_CHAT_CHILD_MESSAGE);
    const std::wstring line = EditText(edit);
    if (line.size() + std::wstring(text).size() > GM_CHAT_INSERT_CHARS) {
        CommCliPostText(COMM_TYPE_NOTICE, TextEncodeId(TEXT_LINE_TOO_LONG));
        return;
    }
    CtlEditSetText(edit, (line + text).c_str());
    // The limit is set again after the text, for the tab and name now in force.
    SetMessageLimit(*c);
}

// --- creation

FrameId MakeEdit(Chat* c, unsigned code, unsigned style, FrameProc proc, const wchar_t* name) {
    const FrameId edit = FrameCreate(c->frame, style, code, proc, 0, name);
    FramePushClass(edit, EditClass, 0);
    return edit;
}

// The order matters: the edits must exist before their saved text is restored, and both the name
// and the tab strip must be in place before the tab is chosen and SetState applied.
void Create(Chat* c) {
    const FrameId state = FrameCreate(c->frame, STATE_BUTTON_STYLE, GM_CHAT_CHILD_STATE, UiCtlBtnProc, 0, L"BtnStateSwitch");
    CtlBtnSetCodedText(state, TextEncodeId(TEXT_STATE_BUTTON));
    const FrameId message = MakeEdit(c, GM_CHAT_CHILD_MESSAGE, MESSAGE_STYLE, UiCtlEditProc, L"EditMessage");
    const FrameId name = MakeEdit(c, GM_CHAT_CHILD_NAME, NAME_STYLE, UiCtlEditAutoProc, L"EditName");
    CtlEditSetMaxChars(name, CHAT_NAME_CHARS + 1);
    CtlEditSetCueText(name, TextEncodeId(TEXT_NAME_HINT));
    FrameCreate(c->frame, 0, GM_CHAT_CHILD_FILTERS, FiltersProc, 0, L"Filters");
    const FrameId log = FrameCreate(c->frame, FRAME_STYLE_HIDDEN, GM_CHAT_CHILD_LOG, GmChatLogProc, 0, L"Log");
    FrameSetDepthLayer(log, -1);
    FrameApplyForm(c->frame, L"GmChat");
    bool focus = false;
    // Text left unsent when the previous window was destroyed comes back here, with the focus if
    // the edit had it.
    const std::wstring fragment = ChatEditGetMessageFragment(&focus);
    if (!fragment.empty()) {
        CtlEditSetText(message, fragment.c_str());
        if (focus)
            FrameSetFocus(message);
    }
    // An unfinished name wins over the most recent one, which only fills an otherwise empty edit.
    const std::wstring whisper = ChatEditGetWhisperFragment(nullptr);
    if (!whisper.empty())
        CtlEditSetText(name, whisper.c_str());
    else if (const wchar_t* recent = ChatGetRecentName())
        CtlEditSetText(name, recent);
    // The state is still STATE_NONE, so this makes the page buttons without applying a state.
    BuildTabs(c);
    unsigned s = PrefGetValue(PREF_CHAT_STATE);
    // Stored values 0 to 2 are accepted; anything else falls back to collapsed.
    if (s >= STATE_NONE)
        s = STATE_COLLAPSED;
    unsigned tab = PrefGetValue(PREF_CHAT_TAB);
    // Whispering without a name would open on an edit that cannot be used yet, so it starts on tab
    // 0 instead.
    if (tab == GM_CHAT_TAB_WHISPER && EditText(name).empty())
        tab = 0;
    tab = ChooseTab(*c, tab);
    // The first-use hint is the message edit's cue text, and that edit is hidden while collapsed.
    if (s == STATE_COLLAPSED && FirstUse())
        s = STATE_TYPING;
    SetState(c, s, tab);
    for (const GmChatTabRow& row : GM_CHAT_TAB_ROWS)
        FrameRegisterKey(c->frame, row.tab == GM_CHAT_TAB_WHISPER ? 3 : 49 + (unsigned)(&row - GM_CHAT_TAB_ROWS),
                         FRAME_KEY_SHIFT);
    FrameRegisterKey(c->frame, KEY_COMMAND, FRAME_KEY_ANY_MODIFIERS);
    FrameRegisterBroadcast(c->frame, MSG_GUILD_SET);
    FrameRegisterBroadcast(c->frame, MSG_GUILD_CLEARED);
    FrameRegisterBroadcast(c->frame, GM_CHAT_MSG_INSERT_TEXT);
}

// Runs on the edit's destroying notification, while its text and focus can still be read, and
// hands both to the chat module for the next window.
void Destroying(Chat* c, unsigned child) {
    const FrameId edit = Child(*c, child);
    const std::wstring text = EditText(edit);
    if (child == GM_CHAT_CHILD_MESSAGE)
        ChatEditSetMessageFragment(text.c_str(), FrameHasFocus(edit));
    else
        ChatEditSetWhisperFragment(text.c_str(), FrameHasFocus(edit));
}

int ChildNotify(Chat* c, const FrameMsgNotify& n) {
    switch (n.childId) {
    case GM_CHAT_CHILD_STATE:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            SetState(c, c->state == STATE_COLLAPSED ? STATE_OPEN : STATE_COLLAPSED, c->tab);
        return 1;
    case GM_CHAT_CHILD_MESSAGE:
    case GM_CHAT_CHILD_NAME:
        if (n.notifyId == FRAME_NOTIFY_DESTROYING)
            Destroying(c, n.childId);
        else if (n.notifyId == CTL_EDIT_NOTIFY_CHANGED && n.childId == GM_CHAT_CHILD_NAME)
            SetMessageLimit(*c);
        else if (n.notifyId == NOTIFY_KEY && n.notifyData)
            return EditKey(c, n.childId, *(const FrameMsgKey*)n.notifyData) ? 1 : 0;
        return 0;
    case GM_CHAT_CHILD_LOG:
        if (n.notifyId == GM_CHAT_LOG_NOTIFY_NAME && n.notifyParam)
            StartWhisper(c, (const wchar_t*)n.notifyParam);
        return 1;
    case GM_CHAT_CHILD_TABS:
        if (n.notifyId == NOTIFY_PAGE && n.notifyParam < GM_CHAT_TABS) {
            // Keeps the state and the typed message and changes only the tab. The focus then goes
            // to the name edit if a whisper still lacks one.
            SetState(c, c->state, (unsigned)n.notifyParam);
            Focus(*c, n.notifyParam == GM_CHAT_TAB_WHISPER && EditText(Child(*c, GM_CHAT_CHILD_NAME)).empty()
                          ? GM_CHAT_CHILD_NAME
                          : GM_CHAT_CHILD_MESSAGE);
        }
        return 1;
    default: return 0;
    }
}

}  // namespace

bool GmChatIsReportKeyDown() {
    if (MissionCliIsObserver())
        return false;
    unsigned index = 0, osKey = 0;
    // One game key can be bound to several system keys; each call advances index and gives the
    // next, and one held down is enough.
    while (FrameKeyToOsKey(KEY_REPORT, &index, &osKey))
        if (FrameIsKeyDown(osKey))
            return true;
    return false;
}

int GmChatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        Chat* c = new (ExeHeapAlloc(sizeof(Chat), 0, __FILE__, __LINE__)) Chat();
        c->frame = hdr->frameId;
        *hdr->param = (uintptr_t)c;
        Create(c);
        break;
    }
    case FRAME_MSG_DESTROY: {
        // Notifications from children go through State, which asserts, so none may arrive once the
        // slot is cleared below.
        Chat* c = State(hdr);
        c->~Chat();
        ExeHeapFree(c);
        *hdr->param = 0;
        break;
    }
    case FRAME_MSG_CHAR: FrameReleaseKeys(hdr->frameId); break;
    case FRAME_MSG_KEY_DOWN: {
        Chat* c = State(hdr);
        const unsigned key = ((const FrameMsgKey*)p1)->key;
        const unsigned tab = GmChatKeyToTab(key);
        // The keys registered in Create arrive here when no edit has taken them. Each tab key
        // switches directly, without the empty-edit test that EditKey makes.
        if (tab < GM_CHAT_TABS) {
            SelectTab(c, tab);
        } else if (key == KEY_COMMAND) {
            SetState(c, Typing(*c), c->tab);
            // Starts a command line by replacing whatever was in the message with a slash.
            CtlEditSetText(Child(*c, GM_CHAT_CHILD_MESSAGE), L"/");
            Focus(*c, GM_CHAT_CHILD_MESSAGE);
        }
        return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: return ChildNotify(State(hdr), *(const FrameMsgNotify*)p1);
    case GM_CHAT_MSG_COLLAPSE: SetState(State(hdr), STATE_COLLAPSED, State(hdr)->tab); return 1;
    case GM_CHAT_MSG_FOCUS: {
        const Chat& c = *State(hdr);
        const FrameId name = Child(c, GM_CHAT_CHILD_NAME), message = Child(c, GM_CHAT_CHILD_MESSAGE);
        // The name comes first only while it is visible and empty; otherwise the message gets the
        // focus, and in the collapsed state neither does.
        if (FrameIsVisible(name) && EditText(name).empty())
            FrameSetFocus(name);
        else if (FrameIsVisible(message))
            FrameSetFocus(message);
        return 1;
    }
    case GM_CHAT_MSG_IS_COLLAPSED: *(int*)p2 = State(hdr)->state == STATE_COLLAPSED; return 1;
    case GM_CHAT_MSG_OPEN:
        // This message and the next act only on a collapsed window, so neither widens a typing one
        // nor narrows an open one.
        if (State(hdr)->state == STATE_COLLAPSED)
            SetState(State(hdr), STATE_OPEN, State(hdr)->tab);
        return 1;
    case GM_CHAT_MSG_TYPE:
        if (State(hdr)->state == STATE_COLLAPSED)
            SetState(State(hdr), STATE_TYPING, State(hdr)->tab);
        return 1;
    case GM_CHAT_MSG_WHISPER: StartWhisper(State(hdr), (const wchar_t*)p1); return 1;
    case MSG_GUILD_SET:
    case MSG_GUILD_CLEARED:
        // The flag must change before the rebuild, since BuildTabs reads it to enable pages and to
        // choose a tab.
        State(hdr)->hasGuild = hdr->msgId == MSG_GUILD_SET;
        BuildTabs(State(hdr));
        return 1;
    case GM_CHAT_MSG_INSERT_TEXT: InsertText(State(hdr), (const wchar_t*)p1); return 1;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
