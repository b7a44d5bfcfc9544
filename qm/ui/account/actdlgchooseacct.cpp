// The choose-account dialog: the game accounts of the portal account, one
// list item each, sorted by name; the player picks one, once.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actdlgtest.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/ui.h"

namespace {

// Offers the game accounts and reports one choice to the holder. On creation the names come from a
// replaceable source, become list items and are sorted. Items do not select themselves: they
// notify the list, which answers with select and deselect messages, and each change of selection
// makes the dialog decide again whether Choose is enabled. A click on Choose, or a double press on
// an item, copies the name, blocks further choices and notifies the holder.
const unsigned TEXT_EXPLAIN = 88097, TEXT_CANCEL = 24, TEXT_CHOOSE = 173;
const unsigned URL_ACCOUNTS = 10, ANCHOR_URL = 1;
const unsigned EXPLAIN_STYLE = 0x100, VIEW_STYLE = 0x20000, BUTTON_STYLE = 0x20100;
const unsigned LIST_STYLE = CTL_FRAMELIST_STYLE_SELECT_NEIGHBOR | CTL_FRAMELIST_STYLE_AUTO_SELECT;
const unsigned ITEM_TEXT_STYLE = 0x20300;
const uint32_t ITEM_COLOR = 0xFFF0F0F0, ITEM_SELECTED_COLOR = 0xFFFFEAB8;
const float ITEM_HEIGHT = 32, BUTTON_MIN_WIDTH = 100;
// The blocking mask 0x3 includes the issued bit: once that is set, 0x2 & 0x3 is 0x2, not zero, and
// Choose stays disabled.
const uint32_t FLAG_TRANSACTION_ISSUED = 0x2, FLAGS_BLOCKING = 0x3;

// Shared by all dialogs and read once in each OnCreate, so a new source does not alter a dialog
// already open.
FActGameAccounts s_accounts = NetCliPortalGetAccountList;

enum : unsigned {
    ITEM_CHILD_HIGHLIGHT = 0,
    ITEM_CHILD_TEXT = 1,
};

// --- a list item: the account's name over a selection highlight

int HighlightProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // The user data is the selection state: Select stores 1 or 0 there, and nothing is drawn
        // for 0.
        if (FrameGetUserData(hdr->frameId))
            UiArtAddHighlighted(hdr->frameId, build.frame, 0, true, false, nullptr);
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// One row of the list. It holds its own copy of the name, which is what sorting and choosing read
// back through ACT_CHOOSE_ITEM_MSG_GET_NAME.
class CItem final : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const wchar_t* name = *(const wchar_t* const*)createParam;
        ASSERT_TEXT(name, "msg.createParam");
        // The copy is cut to ACT_ACCOUNT_CHARS, and the item no longer needs the source's string
        // after this.
        StrCopy(m_name, name, ACT_ACCOUNT_CHARS);
        const FrameId highlight = FrameCreate(m_frameId, 0, ITEM_CHILD_HIGHLIGHT, HighlightProc, 0);
        // Puts the highlight below the text, which would otherwise be painted over.
        FrameSetDepthLayer(highlight, -1);
        FrameSetMouseFlags(highlight, 0, 0xFFFFFFFF);
        const FrameId text = FrameCreate(m_frameId, ITEM_TEXT_STYLE, ITEM_CHILD_TEXT, CtlTextProc, 0);
        CtlTextSetText(text, m_name);
        FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
        // Needs both children to exist, so it comes last; it gives a new item the plain colour and
        // no highlight.
        Select(false);
    }
    // The item changes nothing in itself here. The list receives the request and sends back the
    // message that leads to Select, so that the old selection can be taken off too.
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        // A press selects the item; a double press asks for it to be chosen.
        FrameNotify(m_frameId, mouse.doubleClick ? ACT_CHOOSE_ITEM_NOTIFY_CHOOSE : CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME,
                    0, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        // The highlight covers the whole row, while the text starts 4 further in.
        FrameSetRect(FrameGetChild(m_frameId, ITEM_CHILD_HIGHLIGHT), {0, 0}, {layout.clientWidth, layout.clientHeight});
        FrameSetRect(FrameGetChild(m_frameId, ITEM_CHILD_TEXT), {4, 0}, {layout.clientWidth - 4, layout.clientHeight});
    }
    // Takes the width it is offered and asks for a fixed height, which Arrange also counts on.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        *measure.result = {measure.innerWidth, ITEM_HEIGHT};
    }
    void Select(bool selected) {
        const FrameId text = FrameGetChild(m_frameId, ITEM_CHILD_TEXT);
        FrameSendMsg(text, CTLTEXT_MSG_SET_COLOR, (void*)(selected ? &ITEM_SELECTED_COLOR : &ITEM_COLOR), nullptr);
        const FrameId highlight = FrameGetChild(m_frameId, ITEM_CHILD_HIGHLIGHT);
        // The state is stored before the redraw is asked for, since HighlightProc reads it only
        // when the content is built.
        FrameSetUserData(highlight, selected ? 1 : 0);
        FrameInvalidateContent(highlight);
    }
    const wchar_t* Name() const { return m_name; }

private:
    wchar_t m_name[ACT_ACCOUNT_CHARS] = {};
};

// The item's messages beside the frame system's, as the list sends them.
int ItemMessage(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // During creation, or with no instance in the slot, there is no item to call. Such messages go
    // to the general instance procedure, which also handles all that the switch does not know.
    CItem* item = hdr->msgId == FRAME_MSG_CREATE || !hdr->param || !*hdr->param ? nullptr : UiCtlInstance::Ptr<CItem>(*hdr);
    if (!item)
        return UiCtlInstanceProc<CItem>(hdr, p1, p2);
    switch (hdr->msgId) {
    case CTL_FRAMELIST_ITEM_MSG_DESELECT: item->Select(false); return 0;
    case CTL_FRAMELIST_ITEM_MSG_SELECT: item->Select(true); return 0;
    case ACT_CHOOSE_ITEM_MSG_GET_NAME: {
        wchar_t* out = (wchar_t*)p2;
        // The first parameter is the capacity and the second the buffer; neither may be zero.
        ASSERT_TEXT(out && p1, "name");
        StrCopy(out, item->Name(), (unsigned)(uintptr_t)p1);
        return 0;
    }
    default: return UiCtlInstanceProc<CItem>(hdr, p1, p2);
    }
}

// Returns 1 when a belongs after b and 0 otherwise. The list hands over frames, so both names are
// fetched by message. For "beta" and "alpha" the first 4 characters are compared, b is greater
// than a, and the result is 1; the other way round it is 0.
unsigned CompareNames(FrameId a, FrameId b) {
    wchar_t nameA[ACT_ACCOUNT_CHARS] = {}, nameB[ACT_ACCOUNT_CHARS] = {};
    FrameSendMsg(a, ACT_CHOOSE_ITEM_MSG_GET_NAME, (void*)(uintptr_t)ACT_ACCOUNT_CHARS, nameA);
    FrameSendMsg(b, ACT_CHOOSE_ITEM_MSG_GET_NAME, (void*)(uintptr_t)ACT_ACCOUNT_CHARS, nameB);
    const unsigned shorter = std::min(StrLen(nameA), StrLen(nameB));
    return StrCmp(nameA, nameB, shorter) > 0 ? 1 : 0;
}

// --- the dialog

class CChooseAccount final : public CActColumnCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, EXPLAIN_STYLE, ACT_CHOOSE_CHILD_TEXT, CtlTextMlProc, (uintptr_t)TextEncodeId(TEXT_EXPLAIN));
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLE, ACT_CHOOSE_CHILD_LIST, UiCtlViewProc, 0);
        CtlViewCreatePage(view, {LIST_STYLE, CtlFrameListSelectProc, 0});
        CtlBtnSetCodedText(FrameCreate(m_frameId, BUTTON_STYLE, ACT_CHOOSE_CHILD_CANCEL, UiCtlBtnProc, 0),
                           TextEncodeId(TEXT_CANCEL));
        CtlBtnSetCodedText(FrameCreate(m_frameId, BUTTON_STYLE, ACT_CHOOSE_CHILD_CHOOSE, UiCtlBtnProc, 0),
                           TextEncodeId(TEXT_CHOOSE));
        // The list is the page of the view, so it can be looked up only after the page has been
        // created.
        const FrameId list = List();
        CtlFrameListSetSortHandler(list, CompareNames);
        NetCliGameAccountList accounts = {};
        // If the source fails or gives no names, the list stays empty and Choose is disabled
        // below.
        if (s_accounts(&accounts) && accounts.names) {
            for (unsigned i = 0; i < accounts.count; ++i) {
                const wchar_t* name = accounts.names[i];
                CtlFrameListAddItem(list, {0, i, ActDlgChooseAcctItemProc, (uintptr_t)name});
            }
            // Sorting is done once, after all items are in, with the handler set above.
            CtlFrameListSort(list);
        }
        if (CtlFrameListGetItemFrameId(list, 0))
            CtlFrameListSelectItem(list, 0);
        if (CtlFrameListIsEmpty(list))
            FrameEnable(Child(ACT_CHOOSE_CHILD_CHOOSE), false);
        else
            UpdateChoose();
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case ACT_CHOOSE_CHILD_TEXT:
            if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR && n->notifyParam == ANCHOR_URL)
                UiOpenUrlId(URL_ACCOUNTS);
            break;
        case ACT_CHOOSE_CHILD_LIST:
            // An item's own notification arrives wrapped: the outer one has the id FRAME_NOTIFY_EX
            // and its parameter points to the inner one. A double press is turned into a click on
            // Choose, so both ways end in the same case below.
            if (n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
                ((const FrameMsgNotify*)n->notifyParam)->notifyId == ACT_CHOOSE_ITEM_NOTIFY_CHOOSE)
                FrameSendMsg(Child(ACT_CHOOSE_CHILD_CHOOSE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
            else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
                UpdateChoose();
            break;
        case ACT_CHOOSE_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameNotify(m_frameId, ACT_CHOOSE_NOTIFY_CANCELLED, 0, nullptr);
            break;
        case ACT_CHOOSE_CHILD_CHOOSE:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                ASSERT_TEXT(!(m_flags & FLAG_TRANSACTION_ISSUED), "!(m_flags & FLAG_TRANSACTION_ISSUED)");
                // The name goes into a member because its address is sent to the holder; it stays
                // valid as long as the dialog does.
                SelectedName(m_chosen);
                // Set before UpdateChoose, which then disables the button, and before the holder
                // is told. Nothing in this class clears the flag, so one dialog makes one choice.
                m_flags |= FLAG_TRANSACTION_ISSUED;
                UpdateChoose();
                FrameNotify(m_frameId, ACT_CHOOSE_NOTIFY_CHOSEN, (uintptr_t)m_chosen, nullptr);
            }
            break;
        default: break;
        }
    }

private:
    FrameId List() const { return CtlViewGetPage(Child(ACT_CHOOSE_CHILD_LIST)); }
    bool SelectedName(wchar_t out[ACT_ACCOUNT_CHARS]) const {
        // Emptied first, so that the buffer is a valid string even when nothing is selected and
        // false is returned.
        out[0] = 0;
        unsigned code = 0;
        if (!CtlFrameListGetSelection(List(), &code))
            return false;
        const FrameId item = CtlFrameListGetItemFrameId(List(), code);
        ASSERT_TEXT(item, "nameFrame");
        FrameSendMsg(item, ACT_CHOOSE_ITEM_MSG_GET_NAME, (void*)(uintptr_t)ACT_ACCOUNT_CHARS, out);
        return true;
    }
    void UpdateChoose() {
        // Choose needs three things: no blocking flag, a selected item, and a name other than the
        // account in use. With no current name known, any selected account will do.
        bool enable = !(m_flags & FLAGS_BLOCKING);
        wchar_t name[ACT_ACCOUNT_CHARS];
        if (enable && SelectedName(name)) {
            const CharCliAccountName* current = CharCliAccountNameGet();
            // The account already in use is no choice.
            if (current && current->name && current->name[0] && !StrCmp(current->name, name))
                enable = false;
        } else {
            enable = false;
        }
        FrameEnable(Child(ACT_CHOOSE_CHILD_CHOOSE), enable);
    }
    // The explanation at the top, a gap, the list, the buttons at the bottom.
    FrameVec2 Arrange(float width, float height, bool place) override {
        CActColumn column(m_frameId, width, height, place);
        column.Row(Child(ACT_CHOOSE_CHILD_TEXT));
        column.Gap(1);
        // The button is measured ahead of its turn because the list above it takes the remaining
        // height.
        const FrameVec2 button = FrameMeasure(Child(ACT_CHOOSE_CHILD_CHOOSE), {0, 0});
        // The list takes what the buttons leave (four items when measured).
        const float listHeight =
            place ? std::max(0.0f, height - column.Size().y - button.y - column.FontHeight() / 2) : 4 * ITEM_HEIGHT;
        column.Fixed(Child(ACT_CHOOSE_CHILD_LIST), 0, {width, listHeight});
        column.Gap(0.5f);
        column.Buttons(Child(ACT_CHOOSE_CHILD_CANCEL), Child(ACT_CHOOSE_CHILD_CHOOSE), BUTTON_MIN_WIDTH);
        return column.Size();
    }

    uint32_t m_flags = 0;
    wchar_t m_chosen[ACT_ACCOUNT_CHARS] = {};
};

}  // namespace

// Null brings the network client's list back, so s_accounts can always be called.
void ActDlgChooseAcctSetSource(FActGameAccounts source) {
    s_accounts = source ? source : NetCliPortalGetAccountList;
}

int ActDlgChooseAcctItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return ItemMessage(hdr, p1, p2);
}

int ActDlgChooseAcctProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Answered here, before any instance is involved; it makes the dialog procedure the base for
    // everything else.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc;
        return 0;
    }
    return UiCtlInstanceProc<CChooseAccount>(hdr, p1, p2);
}
