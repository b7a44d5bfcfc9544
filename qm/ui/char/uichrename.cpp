// The rename-required dialog: a character the services marked must get a
// new name before it plays. The player picks one; the dialog sends the
// rename itself and reports the names once the services agree.
#include <algorithm>
#include <cstring>

#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/char/uichint.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/uimargins.h"
#include "qm/ui/uimsgbox.h"
#include "qm/ui/uinamecreator.h"

namespace {

const unsigned TEXT_CANCEL = 444, TEXT_CONFIRM = 445, TEXT_QUESTION = 446;
const unsigned STYLE_CANCEL = 0x222300, STYLE_CONFIRM = 0x224300, STYLE_LINE = 0x300;
// MEASURE_WIDTH is both the widest the dialog asks for and the width used when the measure message
// offers none.
const float BUTTON_WIDTH = 100, MEASURE_WIDTH = 450;
const unsigned PLACE_LINE = FRAME_PLACE_CONSUME_HEIGHT | FRAME_PLACE_TOP | FRAME_PLACE_LEFT;
const unsigned PLACE_BUTTON = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_RIGHT | FRAME_PLACE_BOTTOM;

// The dialog frame's enabled flag marks a running request: BeginRequest clears it, OnResult sets
// it again, and OnEnable carries it to the entry and the buttons.
class CUiCharRename final : public CUiCharRenameBase {
public:
    // TakeOldName comes first because the question text and UpdateButtons both read
    // m_oldCharacterName. UpdateButtons needs the three controls, so it follows their creation.
    void OnCreate(void* createParam) override {
        TakeOldName(createParam);
        Button(UI_CHAR_RENAME_CHILD_CANCEL, STYLE_CANCEL, TEXT_CANCEL);
        Button(UI_CHAR_RENAME_CHILD_CONFIRM, STYLE_CONFIRM, TEXT_CONFIRM);
        FrameCreate(m_frameId, STYLE_LINE, UI_CHAR_RENAME_CHILD_NAME, UiNameCreatorProc, NAME_CREATOR_CHARACTER);
        const TextParam literal[] = {{TEXT_PARAM_STR1, 0, m_oldCharacterName}, {}};
        const FrameId text = FrameCreate(m_frameId, STYLE_LINE, UI_CHAR_RENAME_CHILD_TEXT, CtlTextProc, 0);
        CtlTextSetCodedText(text, TextEncodeParams(TEXT_QUESTION, literal));
        UpdateButtons();
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_EVENT);
    }
    void OnEnable(void*) override {
        FrameEnable(Child(UI_CHAR_RENAME_CHILD_NAME), FrameIsEnabled(m_frameId));
        UpdateButtons();
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case UI_CHAR_RENAME_CHILD_NAME:
            if (n->notifyId == UI_NAME_NOTIFY_CHANGED)
                UpdateButtons();
            break;
        case UI_CHAR_RENAME_CHILD_CONFIRM:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                wchar_t name[NETCLI_NAME_CHARS];
                // The entered name is not kept. OnResult reads the entry again and asserts that it
                // matches the answer, so the entry has to stay disabled while the request runs.
                EnteredName(UI_CHAR_RENAME_CHILD_NAME, name);
                BeginRequest(UI_CHAR_RENAME_CHILD_WAIT);
                NetCliRenameCharacter(m_oldCharacterName, name);
            }
            break;
        case UI_CHAR_RENAME_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Cancel();
            break;
        case UI_CHAR_RENAME_CHILD_WAIT:
            // The cancelled request comes back through OnResult with NETCLI_ERROR_CANCELLED, which
            // frees the dialog without an error box.
            if (n->notifyId == DLG_MSG_NOTIFY_CANCEL)
                NetCliCancel(NETCLI_CANCEL_RENAME);  // its result ends the wait
            break;
        default: break;
        }
    }
    // The last argument is false because this rename uses up no paid credit.
    void OnPostedEvent(void* p1) override {
        OnResult(p1, NETCLI_RESULT_RENAME, UI_CHAR_RENAME_CHILD_NAME, UI_CHAR_RENAME_CHILD_WAIT,
                 UI_CHAR_RENAME_CHILD_ERROR, false);
    }
    void OnMeasure(void* p1) override {
        // An offered width of 300 stays 300, 600 is cut to 450, and 0 or less becomes 450. Passing
        // false measures without placing the controls.
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        *measure.result = Arrange(std::min(measure.innerWidth > 0 ? measure.innerWidth : MEASURE_WIDTH, MEASURE_WIDTH),
                                  measure.innerHeight, false);
    }

private:
    // Confirm needs an enabled dialog, a valid name and a name that differs from the old one;
    // StrCmp gives 0 for the same name, which keeps it off. valid starts at 0, so an unanswered
    // query also leaves Confirm disabled.
    void UpdateButtons() {
        const bool enabled = FrameIsEnabled(m_frameId);
        FrameEnable(Child(UI_CHAR_RENAME_CHILD_CANCEL), enabled);
        uint32_t valid = 0;
        FrameSendMsg(Child(UI_CHAR_RENAME_CHILD_NAME), UI_NAME_MSG_IS_VALID, nullptr, &valid);
        wchar_t name[NETCLI_NAME_CHARS];
        EnteredName(UI_CHAR_RENAME_CHILD_NAME, name);
        FrameEnable(Child(UI_CHAR_RENAME_CHILD_CONFIRM), enabled && valid && StrCmp(name, m_oldCharacterName));
    }
    // Measuring and layout share this path, so the reported size matches the placed controls.
    // Changing the order of the Put calls changes both.
    FrameVec2 Arrange(float width, float height, bool place) override {
        CUiMargins margins(width, height, place);
        margins.Put(Child(UI_CHAR_RENAME_CHILD_TEXT), PLACE_LINE);
        margins.Gap(FrameGetFontHeight(m_frameId), FRAME_PLACE_TOP);
        margins.Put(Child(UI_CHAR_RENAME_CHILD_NAME), PLACE_LINE);
        // The buttons consume width but no height, so the row's height is added afterwards as a
        // gap: buttons 20 and 24 high add 24.
        float tallest = 0;
        for (unsigned code : {UI_CHAR_RENAME_CHILD_CANCEL, UI_CHAR_RENAME_CHILD_CONFIRM})
            tallest = std::max(tallest, margins.Put(Child(code), PLACE_BUTTON, CUiMargins::Width(BUTTON_WIDTH)).y);
        margins.Gap(tallest, FRAME_PLACE_TOP);
        return margins.Occupied();
    }
};

}  // namespace

// A client area with no width or no height is skipped, leaving the controls where they were.
void CUiCharArranged::OnLayout(void* p1) {
    const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
    if (layout.clientWidth != 0 && layout.clientHeight != 0)
        Arrange(layout.clientWidth, layout.clientHeight, true);
}

void CUiCharRenameBase::Button(unsigned code, unsigned style, unsigned textId) {
    CtlBtnSetCodedText(FrameCreate(m_frameId, style, code, UiCtlBtnProc, 0), TextEncodeId(textId));
}

// createParam points at the creation value, which is itself a pointer to the name reference. The
// name is copied because the select screen's reference leads to its live selection buffer, which
// can change while the dialog stands.
void CUiCharRenameBase::TakeOldName(void* createParam) {
    const UiCharNameRef* ref = *(const UiCharNameRef* const*)createParam;
    ASSERT_TEXT(ref && ref->name, "msg.createParam");
    StrCopy(m_oldCharacterName, ref->name, NETCLI_NAME_CHARS);
}

// The buffer is emptied first, so a query that nobody answers yields an empty name and not stray
// characters. The capacity travels in the message's pointer argument.
void CUiCharRenameBase::EnteredName(unsigned entryCode, wchar_t out[NETCLI_NAME_CHARS]) const {
    out[0] = 0;
    FrameSendMsg(FrameGetChild(m_frameId, entryCode), UI_NAME_MSG_GET_NAME, (void*)(uintptr_t)NETCLI_NAME_CHARS, out);
}

void CUiCharRenameBase::BeginRequest(unsigned waitCode) {
    FrameEnable(m_frameId, false);
    FrameCreate(m_frameId, 0, waitCode, DlgNetCancelProc, 0);
}

// The notified parent may destroy the dialog, and this object with it. The frame id is therefore
// held in a local, and no member is touched after FrameNotify.
void CUiCharRenameBase::Cancel() {
    const FrameId self = m_frameId;
    FrameNotify(self, 7, 0, nullptr);
    if (FrameIsValid(self))
        FrameDestroy(self);
}

// Events with another code, or without a readable rename record, leave the dialog as it is, with
// its wait still standing.
void CUiCharRenameBase::OnResult(const void* p1, unsigned code, unsigned entryCode, unsigned waitCode,
                                 unsigned errorCode, bool paid) {
    const FrameMsgEvent* event = (const FrameMsgEvent*)p1;
    NetCliRenameResult rename;
    if (!event || event->code != code || !UiCharEventRecord(*event, &rename))
        return;
    wchar_t newName[NETCLI_NAME_CHARS];
    EnteredName(entryCode, newName);
    ASSERT_TEXT(!StrCmp(m_oldCharacterName, rename.oldName), "!StrCmp(m_oldCharacterName, rename.oldCharacterName)");
    ASSERT_TEXT(!StrCmp(newName, rename.newName), "!StrCmp(newCharacterName, rename.newCharacterName)");
    if (const FrameId wait = FrameGetChild(m_frameId, waitCode))
        FrameDestroy(wait);
    FrameEnable(m_frameId, true);
    if (rename.error == NETCLI_ERROR_NONE) {
        if (paid)
            NetCliIncLoginValue();  // one more paid rename used
        // The record lives on this stack frame, so the receiver of notification 6 must use or copy
        // the names before it returns.
        UiCharRenamed names = {};
        StrCopy(names.oldName, m_oldCharacterName, NETCLI_NAME_CHARS);
        StrCopy(names.newName, newName, NETCLI_NAME_CHARS);
        const FrameId self = m_frameId;
        FrameNotify(self, 6, (uintptr_t)&names, nullptr);
        if (FrameIsValid(self))
            FrameDestroy(self);
        return;
    }
    // After a failure the dialog stays open with the entered name, ready for another try. An
    // earlier error box is removed first because the new one takes the same child code.
    if (rename.error != NETCLI_ERROR_CANCELLED) {
        if (const FrameId old = FrameGetChild(m_frameId, errorCode))
            FrameDestroy(old);
        UiErrorRecord record = {};
        record.code = rename.error;
        record.name = rename.newName;
        UiErrorBoxCreate(m_frameId, errorCode, code, &record);
    }
}

// The name entry is a composite frame, so the focus goes to the edit control inside it.
void UiCharFocusEntry(FrameId dialog, unsigned entryCode) {
    FrameSetFocus(FrameGetChild(FrameGetChild(dialog, entryCode), UI_NAME_CHILD_EDIT));
}

int UiCharRenameDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The focus needs the entry that OnCreate makes, hence the wait for the created message, which
    // is still passed on to the instance below.
    if (hdr->msgId == FRAME_MSG_CREATED)
        UiCharFocusEntry(hdr->frameId, UI_CHAR_RENAME_CHILD_NAME);
    return UiCtlInstanceProc<CUiCharRename>(hdr, p1, p2);
}
