// The group header: an expand button and the section's name. The header
// reports the button's state as opened or closed; a click on the name
// toggles the button.
#include "qm/ui/controls/uictlgroupheader.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlhint.h"

namespace {

// Builds a collapsible section title from a check button and a text button, and keeps the open
// state in the check button alone. A click on the name is turned into a click on that button,
// whose own notification then tells the owner about the change. Requests to read or set the state
// or the name go through the message proc to the children, which are looked up by id when needed.
const uint32_t NAME_COLOR = 0xFFFFEAB8;
const uint32_t NAME_HOVER_COLOR = 0xFFFFF5DF;
const unsigned NAME_EFFECT = 16;
const unsigned NAME_TEXT_STYLE = 8;

// Where the form file gives no placement: the button, then the name beside it.
const FrameFormControl DEFAULT_FORM[] = {
    {UI_GROUP_HEADER_CHILD_CHECK, 0, 0, 21, 21, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0},
    {UI_GROUP_HEADER_CHILD_NAME, 24, 2, 176, 19, FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
};

// Holds no state of its own, so there is nothing here to keep in step with the children.
class CUiGroupHeader final : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const FrameId id = m_frameId;
        // A mask of all bits reads the whole style word at once, for the two tests below.
        const unsigned styles = FrameTestStyles(id, 0xFFFFFFFF);
        const FrameId check =
            FrameCreate(id, CTL_BTN_STYLE_CHECK, UI_GROUP_HEADER_CHILD_CHECK, CtlBtnProc, 0, L"CheckOpen");
        // The game's button look is pushed on top of the plain check button, which still does the
        // toggling.
        FramePushClass(check, UiCtlBtnProc, UI_BTN_CHECK);
        const FrameId name = FrameCreate(id, 0xa0000, UI_GROUP_HEADER_CHILD_NAME, CtlTextBtnProc,
                                         *(const uintptr_t*)createParam, L"TxtName");
        // The colours and the effect are passed by address, not by value.
        FrameSendMsg(name, CTL_TEXTBTN_MSG_SET_NORMAL_COLOR, (void*)&NAME_COLOR, nullptr);
        FrameSendMsg(name, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, (void*)&NAME_HOVER_COLOR, nullptr);
        FrameSendMsg(name, CTL_TEXTBTN_MSG_SET_EFFECT, (void*)&NAME_EFFECT, nullptr);
        FrameSetTextStyle(name, NAME_TEXT_STYLE);
        if (styles & UI_GROUP_HEADER_STYLE_NAME_INERT)
            FrameSetMouseFlags(name, 0, 0xFFFFFFFF);
        // The default form is 200 by 21, and the name fills it exactly: 24 + 176 is 200 and 2 + 19
        // is 21.
        FrameRegisterForm(id, L"UiCtlGroupHeader", {200, 21}, sizeof(DEFAULT_FORM) / sizeof(DEFAULT_FORM[0]),
                          DEFAULT_FORM);
        // The button is hidden but not destroyed, so the open state can still be read and set by
        // message.
        if (styles & UI_GROUP_HEADER_STYLE_FIXED) {
            FrameShow(check, false);
            FrameEnable(name, false);
        }
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The button's two notifications become one for the owner, with 1 for opened and 0 for
        // closed.
        if (n->childId == UI_GROUP_HEADER_CHILD_CHECK) {
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
                FrameNotify(m_frameId, UI_GROUP_HEADER_NOTIFY_TOGGLED, 1, nullptr);
            else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
                FrameNotify(m_frameId, UI_GROUP_HEADER_NOTIFY_TOGGLED, 0, nullptr);
        } else if (n->childId == UI_GROUP_HEADER_CHILD_NAME) {
            // A press on the name: its payload is the mouse message, button first.
            if (n->notifyId == FRAME_NOTIFY_CLICK && n->notifyParam && !((const FrameMsgMouse*)n->notifyParam)->button)
                FrameSendMsg(Check(), CTL_BTN_MSG_CLICK, nullptr, nullptr);
            else if (n->notifyId == CTL_TEXTBTN_NOTIFY_READY)
                FrameNotify(m_frameId, UI_GROUP_HEADER_NOTIFY_READY, n->notifyParam, nullptr);
        }
    }
    // The message proc below uses these two lookups too.
    FrameId Check() const { return FrameGetChild(m_frameId, UI_GROUP_HEADER_CHILD_CHECK); }
    FrameId Name() const { return FrameGetChild(m_frameId, UI_GROUP_HEADER_CHILD_NAME); }
};

}  // namespace

int UiCtlGroupHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The header's own messages need a live instance. Without one they fall through to the
    // instance proc, as do create and the other frame messages.
    if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId <= UI_GROUP_HEADER_MSG_SET_NAME && hdr->param && *hdr->param) {
        CUiGroupHeader* header = UiCtlInstance::Ptr<CUiGroupHeader>(*hdr);
        switch (hdr->msgId) {
        case UI_GROUP_HEADER_MSG_IS_OPEN: {
            ASSERT_TEXT(p2, "isOpen");
            // Starts at 0, so a button that gives no answer counts as closed.
            unsigned checked = 0;
            FrameSendMsg(header->Check(), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
            *(uint32_t*)p2 = checked;
            return 0;
        }
        case UI_GROUP_HEADER_MSG_GET_NAME: {
            TArray<wchar_t>* name = (TArray<wchar_t>*)p2;
            ASSERT_TEXT(name, "decodedName");
            // The length leaves out the terminator, so one more is added for the array and the
            // copy: a name of 5 characters gives a count of 6, an empty one a count of 1.
            unsigned length = 0;
            FrameSendMsg(header->Name(), CTL_TEXTBTN_MSG_GET_LENGTH, &length, nullptr);
            name->SetCount(length + 1);
            CtlTextBtnGetText(header->Name(), name->Ptr(), length + 1);
            return 0;
        }
        case UI_GROUP_HEADER_MSG_SET_OPEN: CtlBtnSetChecked(header->Check(), p1 != nullptr); return 0;
        case UI_GROUP_HEADER_MSG_SET_NAME:
            ASSERT_TEXT(p1, "codedName");
            CtlTextBtnSetCodedText(header->Name(), (const wchar_t*)p1);
            return 0;
        }
    }
    return UiCtlInstanceProc<CUiGroupHeader>(hdr, p1, p2);
}

float UiCtlGroupHeaderHeight(FrameId header, float width) {
    // A measured height of 0 gives 21, and one of 34 gives 34.
    return std::max(UI_GROUP_HEADER_HEIGHT, FrameMeasure(header, {width, 0}).y);
}
