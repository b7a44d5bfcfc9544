// The account edit screen: by how it was opened and the account's kind, a
// menu of what can be changed (made on the account web site, which Next
// opens), the account's content list, or the password reset.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/ui.h"
#include "qm/ui/uiifacestate.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Runs the screen as a state machine: m_state holds the current state and the next one, and the
// tables below say which children belong to a state, with which title and form. ActEditFirstState
// picks the start, input from the children changes m_state, and Update then brings the screen into
// line. Small next values stand for web links, which Next opens in the browser; larger ones are
// states of this screen. The password reset runs over the network: RequestReset disables the pages
// and OnPostedEvent enables them again.
const unsigned URL_ACCOUNT_SITE = 17, URL_ORMIX = 34, ANCHOR_URL = 1;
const unsigned TEXT_WEB_TITLE = 97913, TEXT_RESET_SENT = 341;
const unsigned RESULT_USE_WEB_SITE = 84;
const unsigned ERROR_KIND_RESET = NETCLI_RESULT_CHECK_EMAIL;
// Every number passed to Choose lies in this range. The states start above it at 13, so one next
// value can hold either a link or a state.
const unsigned WEB_LINK_FIRST = 2, WEB_LINK_LAST = 11;
const unsigned STATE_RESET = 13, STATE_RESET_WEB = 14, STATE_MENU = 15, STATE_CONTENT_CHINA = 16,
               STATE_MENU_NAME = 17, STATE_MENU_18 = 18, STATE_MENU_19 = 19, STATE_MENU_20 = 20,
               STATE_MENU_ORMIX = 21, STATE_CONTENT = 23;
// Bits 0 to 23, which covers each state listed above, 23 being the highest.
const unsigned ALL = 0xFFFFFF;
const float CLOSE_FADE_S = 0.25f;
// Packs state numbers into a mask with one bit per state: Bits({13, 14}) is 0x2000 | 0x4000 =
// 0x6000. Numbers must be below 32, the width of the result.
constexpr uint32_t Bits(std::initializer_list<unsigned> states) {
    uint32_t bits = 0;
    for (unsigned s : states)
        bits |= 1u << s;
    return bits;
}
// The states that offer the menu of changes, 0x3E8000 as a mask.
const uint32_t MENUS = Bits({15, 17, 18, 19, 20, 21});

// The password-reset page: its title, and the address the reset goes to
// (the page asks for it, as the account web site would).
int WebProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The page has no object behind it; its only data is the text in the address control.
    const FrameId page = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_CREATE: {
        // The base procedure creates its part first, and its result is what the message returns in
        // the end.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameId title = FrameCreate(page, 0x24000, ACT_EDIT_WEB_CHILD_TITLE, CtlTextProc, 0, L"Title");
        CtlTextSetCodedText(title, TextEncodeId(TEXT_WEB_TITLE));
        FrameSetTextStyle(title, 8);
        // The same limit as the buffers that read the text back, here and in RequestReset.
        CtlEditSetMaxChars(FrameCreate(page, 0, ACT_EDIT_WEB_CHILD_ADDRESS, UiCtlEditProc, 0, L"Address"),
                           ACT_EMAIL_CHARS);
        FrameApplyForm(page, L"ActEditWeb");
        ActBackgroundPush(page, ACT_BACKGROUND_WEB);
        return result;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        CActColumn column(page, layout.clientWidth, layout.clientHeight, true);
        column.Row(FrameGetChild(page, ACT_EDIT_WEB_CHILD_TITLE));
        column.Gap(1);
        column.Row(FrameGetChild(page, ACT_EDIT_WEB_CHILD_ADDRESS), ACT_FIELD_MIN_WIDTH * 2);
        break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        // The address typed: the screen's reset waits for one it can send.
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        // Every change is checked afresh, so a valid address that is edited into an invalid one is
        // reported as 0 again.
        if (n.childId == ACT_EDIT_WEB_CHILD_ADDRESS && n.notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            wchar_t address[ACT_EMAIL_CHARS] = {};
            CtlEditGetText(FrameGetChild(page, ACT_EDIT_WEB_CHILD_ADDRESS), ACT_EMAIL_CHARS, address);
            // In the reset state CEdit turns 1 into a next state and 0 into none.
            FrameNotify(page, ACT_EDIT_WEB_NOTIFY_ADDRESS, ActEmailValid(address) ? 1 : 0, nullptr);
            return 0;
        }
        break;
    }
    // Copies the address for the screen. p1 must point to at least ACT_EMAIL_CHARS characters, and
    // the text is handed over unchecked.
    case ACT_PAGE_MSG_GET: {
        wchar_t* out = (wchar_t*)p1;
        ASSERT_TEXT(out, "address");
        CtlEditGetText(FrameGetChild(page, ACT_EDIT_WEB_CHILD_ADDRESS), ACT_EMAIL_CHARS, out);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// One row per child, with the states it belongs to as a mask in the fourth column. Next and Reset
// have no state in common: Reset serves 13 alone, and Next serves 14 and the menus. States 16 and
// 23 share the content page.
const ActPageRow PAGES[] = {
    {ACT_EDIT_CHILD_BOTTOM_BAR, L"BottomBar", ActBottomBarProc, ALL, -1, 0, 0, 0},
    {ACT_EDIT_CHILD_NEXT, L"BtnNext", UiCtlBtnProc, Bits({14, 15, 17, 18, 19, 20, 21}), 1, ACT_PAGE_NEEDS_NEXT, 28, 0},
    {ACT_EDIT_CHILD_RESET, L"BtnReset", UiCtlBtnProc, Bits({13}), 1, ACT_PAGE_NEEDS_NEXT, 31, 0x24000},
    {ACT_EDIT_CHILD_TITLE, L"TopBarText", CtlTextProc, ALL, 1, 0, 0, 0},
    {ACT_EDIT_CHILD_PASSWORD_RESET, L"PasswordReset", WebProc, Bits({13, 14}), 0, ACT_PAGE_FOCUS, 0, 0},
    {ACT_EDIT_CHILD_EXPLAIN, L"TypeExplainText", CtlTextProc, MENUS, -1, 0, 136, 0, ACT_BACKGROUND_EXPLAIN},
    {ACT_EDIT_CHILD_ACCOUNT_NAME, L"TypeAccountNameBtn", UiCtlBtnProc, Bits({15, 17}), 0, 0, 137, 0x40000},
    {ACT_EDIT_CHILD_PASSWORD, L"TypePasswordBtn", UiCtlBtnProc, MENUS, 0, 0, 140, 0x40000},
    {ACT_EDIT_CHILD_ADDRESS, L"TypeAddressBtn", UiCtlBtnProc, MENUS, 0, 0, 138, 0x40000},
    {ACT_EDIT_CHILD_ORMIX, L"OrmixExplain", CtlTextMlProc, MENUS, 1, 0, 41047, 0},
    {ACT_EDIT_CHILD_CONTENT, L"Content", ActEdContentProc, Bits({16, 23}), 0, 0, 0, 0},
};
const unsigned PAGE_COUNT = sizeof(PAGES) / sizeof(PAGES[0]);
// Both buttons take the right-hand place, which works because their masks do not overlap.
const unsigned RIGHT_BUTTONS[] = {ACT_EDIT_CHILD_NEXT, ACT_EDIT_CHILD_RESET};
const unsigned FILLS[] = {ACT_EDIT_CHILD_PASSWORD_RESET, ACT_EDIT_CHILD_CONTENT};
// The two counts of 2 are the lengths of RIGHT_BUTTONS and FILLS and must change with them.
const ActScreenShape SHAPE = {ACT_EDIT_CHILD_TITLE, ACT_EDIT_CHILD_BOTTOM_BAR, nullptr, 0, RIGHT_BUTTONS, 2,
                              FILLS, 2};

// Ties a state to its title's text id and to the form that lays the screen out.
struct StateLook {
    unsigned state;
    unsigned title;
    const wchar_t* form;
};
// Searched by state in Update. A state missing here keeps its previous title and gets the base
// form.
const StateLook LOOKS[] = {
    {13, 339, L"ActEdit-Base"},        {14, 339, L"ActEdit-Base"},       {15, 149, L"ActEdit-TypeDefault"},
    {16, 47370, L"ActEdit-Base"},      {17, 149, L"ActEdit-TypeDefault"}, {18, 151, L"ActEdit-TypeRvCoin"},
    {19, 150, L"ActEdit-TypeRvCoin"},  {20, 152, L"ActEdit-TypeRvCoin"},  {21, 153, L"ActEdit-TypeOrmix"},
    {23, 154, L"ActEdit-Base"},
};

class CEdit final : public CUiCtl {
public:
    void OnBuildContent(void* p1) override { ActScreenFace(m_frameId, p1); }
    void OnCreate(void*) override {
        ActScreenFill(m_frameId);
        // The state table must be in place before SetState can enter one of its states.
        m_state.Init(ACT_EDIT_STATES);
        // The opening styles and the account's kind decide the first state together; Update then
        // shows it.
        m_state.SetState(ActEditFirstState(FrameTestStyles(m_frameId, ACT_EDIT_STYLE_CONTENT | ACT_EDIT_STYLE_PASSWORD), NetCliGetAccountKind()));
        Update();
    }
    // Menu buttons only record a choice through Choose; the browser opens when Next is clicked.
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Read once, before a case below can change it.
        const unsigned state = m_state.GetState();
        switch (n->childId) {
        case ACT_EDIT_CHILD_ACCOUNT_NAME:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Choose(state == STATE_MENU_NAME ? 5 : 11);
            break;
        case ACT_EDIT_CHILD_PASSWORD:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Choose(state == STATE_MENU_18 ? 7 : state == STATE_MENU_19 ? 6 : state == STATE_MENU_20 ? 9 : 3);
            break;
        case ACT_EDIT_CHILD_ADDRESS:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Choose(state == STATE_MENU_18   ? 7
                       : state == STATE_MENU_19 ? 6
                       : state == STATE_MENU_20 ? 8
                       : state == STATE_MENU_ORMIX ? 10
                                                   : 2);
            break;
        case ACT_EDIT_CHILD_NEXT:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Next();
            break;
        case ACT_EDIT_CHILD_ORMIX:
            if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR && n->notifyParam == ANCHOR_URL)
                UiOpenUrlId(URL_ORMIX);
            break;
        case ACT_EDIT_CHILD_PASSWORD_RESET:
            if (n->notifyId == ACT_EDIT_WEB_NOTIFY_ADDRESS && state == STATE_RESET) {
                // A valid address makes STATE_RESET_WEB the next state, and an invalid one clears
                // it. The Reset row is marked as needing a next state, so this is what governs the
                // button.
                m_state.SetNextState(n->notifyParam ? STATE_RESET_WEB : CUiInterfaceState::NONE);
                Update();
            } else if (n->notifyId >= FRAME_NOTIFY_EX && n->notifyId != ACT_EDIT_WEB_NOTIFY_ADDRESS &&
                       m_state.GoToState(STATE_RESET)) {
                // Another extended notification from the page returns the screen to the reset
                // state, if the state machine allows the move.
                Update();
            }
            break;
        case ACT_EDIT_CHILD_RESET:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                RequestReset();
            break;
        case ACT_EDIT_CHILD_CONTENT:
            if (n->notifyId == ACT_CONTENT_NOTIFY_STORE)
                FrameNotify(m_frameId, ACT_EDIT_NOTIFY_STORE, 0, nullptr);
            break;
        case ACT_EDIT_CHILD_MSGBOX:
            // The box confirms that the reset was sent, so nothing is left to do on this screen.
            if (n->notifyId == UI_MSGBOX_NOTIFY_CONFIRMED)
                Close();
            break;
        case ACT_EDIT_CHILD_ERRORBOX:
            if (n->notifyId == UI_MSGBOX_NOTIFY_CONFIRMED || n->notifyId == UI_ERRORBOX_NOTIFY_ACCEPT) {
                ActDestroy(Child(ACT_EDIT_CHILD_ERRORBOX));
                // The pages stayed disabled while the box was open; see the check in
                // OnPostedEvent.
                ActPagesEnable(m_frameId, PAGES, PAGE_COUNT, true);
                // Drops the mark left by the earlier valid address; the next change to the address
                // sets it anew.
                m_state.SetNextState(CUiInterfaceState::NONE);
                Update();
            }
            break;
        default:
            // A wait child's code is ACT_EDIT_CHILD_WAIT plus the request it waits for, so
            // subtracting the base gives what to cancel. Offsets 1 to 63 are accepted; the base
            // itself is not a request.
            if (n->childId > ACT_EDIT_CHILD_WAIT && n->childId < ACT_EDIT_CHILD_WAIT + 0x40 &&
                n->notifyId == DLG_MSG_NOTIFY_CANCEL)
                NetCliCancel(n->childId - ACT_EDIT_CHILD_WAIT);
            break;
        }
    }
    // Finishes a reset request: first the wait child and the listener go, then the result chooses
    // between message, web site and error box. A cancelled request needs nothing more.
    void OnPostedEvent(void* p1) override {
        const FrameMsgEvent& event = *(const FrameMsgEvent*)p1;
        if (event.code != NETCLI_RESULT_CHECK_EMAIL)
            return;
        ActDestroy(Child(ACT_EDIT_CHILD_WAIT + NETCLI_CANCEL_CHECK_EMAIL));
        FrameUnregisterBroadcast(m_frameId, FRAME_MSG_EVENT);
        // With an error box already open the pages stay disabled; closing the box enables them.
        if (!Child(ACT_EDIT_CHILD_ERRORBOX))
            ActPagesEnable(m_frameId, PAGES, PAGE_COUNT, true);
        NetCliNameResult result = {};
        // The whole record must be there, since both the error and the name are used.
        if (event.data && event.bytes >= sizeof(result))
            MemCopy(&result, event.data, sizeof(result));
        else
            result.error = NETCLI_ERROR_CONNECTION_LOST;  // a record cut short is no success
        // The name came over the network, so it is terminated here before it is used as a string.
        result.name[NETCLI_ACCOUNT_CHARS - 1] = 0;
        if (result.error == NETCLI_ERROR_NONE) {
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, result.name}, {}};
            UiMsgBoxCreate(m_frameId, ACT_EDIT_CHILD_MSGBOX, TextEncodeParams(TEXT_RESET_SENT, params), true, false);
        } else if (result.error == RESULT_USE_WEB_SITE) {
            // The library sends this account to the web site: the screen moves to that state and
            // follows the link at once, without waiting for a click.
            m_state.GoToState(STATE_RESET_WEB);
            // 10 lies between WEB_LINK_FIRST and WEB_LINK_LAST, so the call to Next below opens
            // the site and does not change the state.
            m_state.SetNextState(10);
            Update();
            Next();
        } else if (result.error != NETCLI_ERROR_CANCELLED) {
            UiErrorRecord record = {};
            record.code = result.error;
            record.name = result.name;
            UiErrorBoxCreate(m_frameId, ACT_EDIT_CHILD_ERRORBOX, ERROR_KIND_RESET, &record);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        ActScreenArrange(m_frameId, PAGES, PAGE_COUNT, SHAPE, layout.clientWidth, layout.clientHeight);
    }
    unsigned State() const { return m_state.GetState(); }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // Must follow each change to m_state, the next state included, since nothing else brings the
    // children, title and form up to date.
    void Update() {
        ActPagesUpdate(m_frameId, PAGES, PAGE_COUNT, m_state);
        LogPrintf(LOG_INFO, "Account edit: state %u", m_state.GetState());
        for (const StateLook& look : LOOKS)
            if (look.state == m_state.GetState()) {
                CtlTextSetCodedText(Child(ACT_EDIT_CHILD_TITLE), TextEncodeId(look.title));
                FrameApplyForm(m_frameId, look.form);
                return;
            }
        // Reached only when no entry of LOOKS matches.
        FrameApplyForm(m_frameId, L"ActEdit-Base");
    }
    // Fades out and goes when the fade ends.
    void Close() {
        // The frame destroys itself when the 0.25 seconds are over, so the parent hears of the
        // closing while the fade is still running.
        FrameFadeOpacity(m_frameId, 1, 0, CLOSE_FADE_S, FRAME_FADE_DESTROY);
        FrameNotify(m_frameId, ACT_EDIT_NOTIFY_CLOSED, 0, nullptr);
        LogPrintf(LOG_INFO, "Account edit: closed");
    }
    // Sets the next value without leaving the current state, so another menu button can still
    // replace the choice.
    void Choose(unsigned link) {
        m_state.SetNextState(link);
        Update();
    }
    // A link to the web site opens it; a link to a page of the screen moves there.
    void Next() {
        const unsigned next = m_state.GetNextState();
        // Both ends count. Any link opens the same address, whichever menu entry was chosen.
        if (next >= WEB_LINK_FIRST && next <= WEB_LINK_LAST) {
            UiOpenUrlId(URL_ACCOUNT_SITE);
            return;
        }
        // A next value that is neither a link nor a permitted state is ignored, and the screen
        // stays where it is.
        if (m_state.ValidateState(next)) {
            m_state.GoNext();
            Update();
        }
    }
    // Starts the reset for the typed address; OnPostedEvent ends it. It relies on the page having
    // reported a valid address, as it makes no check of its own.
    void RequestReset() {
        wchar_t address[ACT_EMAIL_CHARS] = {};
        // The address lives in the page's control, so it is fetched by message into a buffer of
        // the size the page expects.
        FrameSendMsg(Child(ACT_EDIT_CHILD_PASSWORD_RESET), ACT_PAGE_MSG_GET, address, nullptr);
        // Keeps the player from changing the address or sending a second request while this one
        // runs.
        ActPagesEnable(m_frameId, PAGES, PAGE_COUNT, false);
        // Listening begins before the request is made, so its result cannot slip past.
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_EVENT);
        FrameCreate(m_frameId, 0, ACT_EDIT_CHILD_WAIT + NETCLI_CANCEL_CHECK_EMAIL, DlgNetCancelProc, 0);
        wchar_t lower[ACT_EMAIL_CHARS];
        // The request carries the address in lower case, while the text in the control stays as
        // typed.
        StrCopyLower(lower, address, ACT_EMAIL_CHARS);
        NetCliCheckEmail(lower);
    }

    CUiInterfaceState m_state;
};

}  // namespace

// The styles outrank the account's kind, and content outranks password if both are set. Only when
// neither is set does the kind decide: 9 gives state 18, for example, and a kind not listed gives
// the default menu 15.
unsigned ActEditFirstState(unsigned styles, unsigned accountKind) {
    if (styles & ACT_EDIT_STYLE_CONTENT)
        return STATE_CONTENT;
    if (styles & ACT_EDIT_STYLE_PASSWORD)
        return STATE_RESET;
    switch (accountKind) {
    case 4:
    case 13: return STATE_MENU_19;
    case 8: return STATE_MENU_ORMIX;
    case 9: return STATE_MENU_18;
    case 10:
    case 12: return STATE_CONTENT_CHINA;
    default: return STATE_MENU;
    }
}

int ActEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: {
        FrameMsgClassInfo& info = *(FrameMsgClassInfo*)p1;
        info.baseProc = CtlDefDlgProc;
        return 0;
    }
    // Lets other code read the current state by message. The number goes to p2, which may be null;
    // the return value is 0 either way.
    case ACT_EDIT_MSG_GET_STATE:
        if (p2)
            *(unsigned*)p2 = UiCtlInstance::Ptr<CEdit>(*hdr)->State();
        return 0;
    default: return UiCtlInstanceProc<CEdit>(hdr, p1, p2);
    }
}
