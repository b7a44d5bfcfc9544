// The account creation screen: a start page, the address page, the e-mail
// and password page, moved through by Next and Back; Create asks the
// services for the account and, once it exists, sends the address typed.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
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
#include "qm/ui/uiifacestate.h"
#include "qm/ui/uimsgbox.h"

namespace {

// The numbers are bit positions in the pages' state masks as well as states. STATE_CREATE is only
// ever set as the next state of the e-mail page: it marks that page as complete, and the Create
// button acts in place of a move.
const unsigned STATE_START = 2, STATE_ADDRESS = 3, STATE_EMAIL = 5, STATE_CREATE = 10;
const unsigned TEXT_HEADER = 160, TEXT_NEW_ACCOUNT = 162, TEXT_CREATED = 298;
const unsigned HEADER_TEXT_STYLE = 8;
// Bits 0 to 9, which takes in the three states the screen stands in; STATE_CREATE would be bit 10.
const unsigned ALL = 0x3FF;
const float CLOSE_FADE_S = 0.25f;

// The start page: its heading and the button that asks for a new account.
int StartProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId page = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_CREATE: {
        // The base handles the creation first, and its result is returned once the children have
        // been added.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameId header = FrameCreate(page, 0, ACT_CREATE_LOGIN_CHILD_HEADER, CtlTextProc, 0, L"Header");
        CtlTextSetCodedText(header, TextEncodeId(TEXT_HEADER));
        FrameSetTextStyle(header, HEADER_TEXT_STYLE);
        const FrameId border = FrameCreate(page, 0, ACT_CREATE_LOGIN_CHILD_BORDER, UiCtlBorderProc, 0, L"BorderCreate");
        FrameSetMouseFlags(border, 0, 0xFFFFFFFF);
        FrameSetDepthLayer(border, -1);
        const FrameId create = FrameCreate(page, 0x40000, ACT_CREATE_LOGIN_CHILD_CREATE, UiCtlBtnProc, 0, L"BtnCreate");
        CtlBtnSetCodedText(create, TextEncodeId(TEXT_NEW_ACCOUNT));
        return result;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        CActColumn column(page, layout.clientWidth, layout.clientHeight, true);
        column.Row(FrameGetChild(page, ACT_CREATE_LOGIN_CHILD_HEADER));
        column.Gap(1);
        column.Row(FrameGetChild(page, ACT_CREATE_LOGIN_CHILD_CREATE), ACT_FIELD_MIN_WIDTH * 2);
        FrameSetRect(FrameGetChild(page, ACT_CREATE_LOGIN_CHILD_BORDER), {0, 0},
                     {layout.clientWidth, layout.clientHeight});
        break;
    }
    // Turns the button's click into ACT_CREATE_LOGIN_NOTIFY_NEW with parameter 1, the pair CCreate
    // tests for, and keeps the click from the base. Other notifications go on to it.
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.childId == ACT_CREATE_LOGIN_CHILD_CREATE && n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(page, ACT_CREATE_LOGIN_NOTIFY_NEW, 1, nullptr);
            return 0;
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Makes the mask of the states a page belongs to: Bits({2, 3}) is 0x4 | 0x8 = 0xC. A state must be
// below 32 for the shift to be defined.
constexpr uint32_t Bits(std::initializer_list<unsigned> states) {
    uint32_t bits = 0;
    for (unsigned s : states)
        bits |= 1u << s;
    return bits;
}

// One row for each child of the screen, with the states it belongs to. Next serves the start and
// address pages and Create the e-mail page, so the two share the right side of the bar without
// meeting; Cancel and Back share the left side in the same way.
const ActPageRow PAGES[] = {
    {ACT_CREATE_CHILD_ADDRESS, L"Address", ActCrAddressProc, Bits({STATE_ADDRESS}), 0, ACT_PAGE_FOCUS, 0, 0},
    {ACT_CREATE_CHILD_BOTTOM_BAR, L"BottomBar", ActBottomBarProc, ALL, -1, 0, 0, 0},
    {ACT_CREATE_CHILD_EMAIL, L"Email", ActCrEmailProc, Bits({STATE_EMAIL}), 0, ACT_PAGE_FOCUS, 0, 0},
    {ACT_CREATE_CHILD_CANCEL, L"BtnCancel", UiCtlBtnProc, Bits({STATE_START}), 1, 0, 24, 0},
    {ACT_CREATE_CHILD_CREATE, L"BtnCreate", UiCtlBtnProc, Bits({STATE_EMAIL}), 1, ACT_PAGE_NEEDS_NEXT, 447, 0x24000},
    {ACT_CREATE_CHILD_LOGIN, L"Login", StartProc, Bits({STATE_START}), 0, 0, 0, 0},
    {ACT_CREATE_CHILD_NEXT, L"BtnNext", UiCtlBtnProc, Bits({STATE_START, STATE_ADDRESS}), 1, ACT_PAGE_NEEDS_NEXT, 28, 0},
    {ACT_CREATE_CHILD_PREV, L"BtnPrev", UiCtlBtnProc, Bits({STATE_ADDRESS, STATE_EMAIL}), 1, 0, 27, 0},
    {ACT_CREATE_CHILD_TITLE, L"TopBarText", CtlTextProc, ALL, 1, 0, 0, 0},
};
const unsigned PAGE_COUNT = sizeof(PAGES) / sizeof(PAGES[0]);
const unsigned LEFT_BUTTONS[] = {ACT_CREATE_CHILD_CANCEL, ACT_CREATE_CHILD_PREV};
const unsigned RIGHT_BUTTONS[] = {ACT_CREATE_CHILD_NEXT, ACT_CREATE_CHILD_CREATE};
const unsigned FILLS[] = {ACT_CREATE_CHILD_ADDRESS, ACT_CREATE_CHILD_EMAIL, ACT_CREATE_CHILD_LOGIN};
// The counts are written out by hand and must follow the three arrays above.
const ActScreenShape SHAPE = {ACT_CREATE_CHILD_TITLE, ACT_CREATE_CHILD_BOTTOM_BAR, LEFT_BUTTONS, 2, RIGHT_BUTTONS, 2,
                              FILLS, 3};

struct StateTitle {
    unsigned state;
    unsigned title;
};
// Update looks the state up here; a state without a row would keep the title shown before.
const StateTitle TITLES[] = {{STATE_START, 78}, {STATE_ADDRESS, 75}, {STATE_EMAIL, 76}};

// Runs the screen from its children's notifications. Pages report whether they are complete, Link
// turns that into the next state, and Update brings buttons, title and form into line. Create
// sends the request, and its answer comes back later through OnPostedEvent.
class CCreate final : public CUiCtl {
public:
    void OnBuildContent(void* p1) override { ActScreenFace(m_frameId, p1); }
    void OnCreate(void*) override {
        ActScreenFill(m_frameId);
        // The answer to the request arrives as a broadcast event, so without this Create would
        // wait for ever; OnDestroy takes the registration back.
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_EVENT);
        m_state.Init(ACT_CREATE_STATES);
        m_state.SetState(STATE_START);
        Update();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        ActScreenArrange(m_frameId, PAGES, PAGE_COUNT, SHAPE, layout.clientWidth, layout.clientHeight);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        const bool clicked = n->notifyId == CTL_BTN_NOTIFY_CLICKED;
        switch (n->childId) {
        case ACT_CREATE_CHILD_LOGIN:
            // Stays on the start page and only makes the address page the next one; the move
            // itself happens when Next is clicked.
            if (n->notifyId == ACT_CREATE_LOGIN_NOTIFY_NEW && n->notifyParam == 1) {
                m_state.GoToState(STATE_START);
                Link(STATE_ADDRESS);
            }
            break;
        case ACT_CREATE_CHILD_NEXT:
            // The next state is tested here as well as on the button, so a click that comes
            // without one does nothing.
            if (clicked && m_state.GetNextState() != CUiInterfaceState::NONE) {
                m_state.GoNext();
                Update();
            }
            break;
        case ACT_CREATE_CHILD_PREV:
            if (clicked && m_state.GetBackState() != CUiInterfaceState::NONE) {
                m_state.GoBack();
                Update();
            }
            break;
        case ACT_CREATE_CHILD_ADDRESS:
            // An address that stops being complete takes its next state away again, so Next cannot
            // lead on from it.
            if (n->notifyId == ACT_PAGE_NOTIFY_COMPLETE || n->notifyId == ACT_PAGE_NOTIFY_INCOMPLETE)
                Link(n->notifyId == ACT_PAGE_NOTIFY_COMPLETE ? STATE_EMAIL : CUiInterfaceState::NONE);
            break;
        case ACT_CREATE_CHILD_EMAIL:
            if (n->notifyId == ACT_PAGE_NOTIFY_COMPLETE || n->notifyId == ACT_PAGE_NOTIFY_INCOMPLETE)
                Link(n->notifyId == ACT_PAGE_NOTIFY_COMPLETE ? STATE_CREATE : CUiInterfaceState::NONE);
            break;
        case ACT_CREATE_CHILD_CREATE:
            if (clicked)
                Create();
            break;
        case ACT_CREATE_CHILD_CANCEL:
        // The box that confirms the new account closes the screen just as Cancel does, so success
        // ends here too.
        case ACT_CREATE_CHILD_MSGBOX:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED || n->notifyId == UI_MSGBOX_NOTIFY_CONFIRMED)
                Close();
            break;
        // Only asks for the cancellation. The wait box and m_creating stay until the result event
        // arrives, usually with NETCLI_ERROR_CANCELLED.
        case ACT_CREATE_CHILD_WAIT:
            if (n->notifyId == DLG_MSG_NOTIFY_CANCEL)
                NetCliCancel(NETCLI_CANCEL_CREATE_ACCOUNT);
            break;
        // The pages stay disabled under the error box and can be used again once it is confirmed,
        // with the entries still there for another try.
        case ACT_CREATE_CHILD_ERRORBOX:
            if (n->notifyId == UI_MSGBOX_NOTIFY_CONFIRMED)
                ActPagesEnable(m_frameId, PAGES, PAGE_COUNT, true);
            break;
        default: break;
        }
    }
    void OnPostedEvent(void* p1) override {
        const FrameMsgEvent& event = *(const FrameMsgEvent*)p1;
        // The broadcast also brings events that are not for this screen; m_creating lets a result
        // through only while a request is open, and just once.
        if (event.code != NETCLI_RESULT_CREATE_ACCOUNT || !m_creating)
            return;
        m_creating = false;
        ActDestroy(FrameGetChild(m_frameId, ACT_CREATE_CHILD_WAIT));
        uint32_t result = NETCLI_ERROR_CONNECTION_LOST;  // a record cut short is no success
        // The event data may be missing or short: with 2 bytes the copy is skipped and the result
        // stays a lost connection. MemCopy also spares the data any need for alignment.
        if (event.data && event.bytes >= sizeof(result))
            MemCopy(&result, event.data, sizeof(result));
        // The pages are not enabled again after success, so a second account cannot be requested
        // while the confirmation is up.
        if (result == NETCLI_ERROR_NONE) {
            UiMsgBoxCreate(m_frameId, ACT_CREATE_CHILD_MSGBOX, TextEncodeId(TEXT_CREATED), true, false);
            const FrameId address = FrameGetChild(m_frameId, ACT_CREATE_CHILD_ADDRESS);
            // The address is read from its page only now, because it goes out in a request of its
            // own after the account exists. If the page is gone, no address is sent.
            if (m_state.GetState() == STATE_EMAIL && address) {
                ActAddressRecord record = {};
                FrameSendMsg(address, ACT_PAGE_MSG_GET, &record, nullptr);
                NetCliSetAccountAddress(record.address);
            }
        } else if (result == NETCLI_ERROR_CANCELLED) {
            // A cancelled request shows no error, since the user asked for it; the pages simply
            // become usable again.
            ActPagesEnable(m_frameId, PAGES, PAGE_COUNT, true);
        } else {
            UiErrorRecord record = {};
            record.code = result;
            UiErrorBoxCreate(m_frameId, ACT_CREATE_CHILD_ERRORBOX, NETCLI_RESULT_CREATE_ACCOUNT, &record);
        }
    }
    void OnDestroy() override { FrameUnregisterBroadcast(m_frameId, FRAME_MSG_EVENT); }
    unsigned State() const { return m_state.GetState(); }

private:
    // Changes only where Next would lead, not the current state, and refreshes the screen so that
    // the buttons which need a next state follow.
    void Link(unsigned next) {
        m_state.SetNextState(next);
        Update();
    }
    // Must follow each change of state or next state. The pages come first, because the title set
    // below is itself one of their children.
    void Update() {
        ActPagesUpdate(m_frameId, PAGES, PAGE_COUNT, m_state);
        LogPrintf(LOG_INFO, "Account create: state %u, next %d", m_state.GetState(), (int)m_state.GetNextState());
        for (const StateTitle& title : TITLES)
            if (title.state == m_state.GetState())
                CtlTextSetCodedText(FrameGetChild(m_frameId, ACT_CREATE_CHILD_TITLE), TextEncodeId(title.title));
        FrameApplyForm(m_frameId, L"ActCreate-Base");
    }
    // Blocks the pages and puts up the wait box before asking, so that the entries cannot change
    // and Create cannot be clicked twice while the request is open.
    void Create() {
        ActPagesEnable(m_frameId, PAGES, PAGE_COUNT, false);
        FrameCreate(m_frameId, 0, ACT_CREATE_CHILD_WAIT, DlgNetCancelProc, 0);
        ActEmailRecord record = {};
        FrameSendMsg(FrameGetChild(m_frameId, ACT_CREATE_CHILD_EMAIL), ACT_PAGE_MSG_GET, &record, nullptr);
        // Set before the request goes out, because OnPostedEvent drops a result that finds it
        // false.
        m_creating = true;
        NetCliCreateAccount(record.email, record.password);
        // The record holds the password in plain text, so this copy is cleared from the stack as
        // soon as the request has been made.
        MemWipe(&record, sizeof(record));
    }
    // Fades out and goes when the fade ends; the connection the creation
    // used is left.
    void Close() {
        FrameFadeOpacity(m_frameId, 1, 0, CLOSE_FADE_S, FRAME_FADE_DESTROY);
        // The parent hears this at once, while the frame is still there and fading for a quarter
        // of a second.
        FrameNotify(m_frameId, ACT_CREATE_NOTIFY_CLOSED, 0, nullptr);
        NetCliLogout();
        LogPrintf(LOG_INFO, "Account create: closed");
    }

    CUiInterfaceState m_state;
    bool m_creating = false;
};

}  // namespace

int ActCreateLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return StartProc(hdr, p1, p2);
}

// GET_STATE writes the current state through p2, and a null p2 is accepted and ignored.
int ActCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case ACT_CREATE_MSG_GET_STATE:
        if (p2)
            *(unsigned*)p2 = UiCtlInstance::Ptr<CCreate>(*hdr)->State();
        return 0;
    default: return UiCtlInstanceProc<CCreate>(hdr, p1, p2);
    }
}
