// The rename dialog of a friends list entry: the name the player knows it
// by, the new one checked as it is typed (characters a name cannot hold and
// words the chat filter masks are marked), and the friend module's answer,
// which closes the dialog or shows why the name was refused.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctllayout.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "net/gamelib/gmname.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/friends/friendsint.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Both the child codes and the keys by which BuildLayout names the frames.
enum : unsigned {
    CHILD_RENAME = 0,
    CHILD_CANCEL = 1,
    CHILD_CURRENT_LABEL = 2,
    CHILD_CURRENT = 3,
    CHILD_NEW_LABEL = 4,
    CHILD_NEW = 5,
    CHILD_ERROR = 6,
};
const unsigned TEXT_RENAME = 445, TEXT_CANCEL = 444, TEXT_CURRENT = 87531, TEXT_NEW = 87532;
const unsigned TEXT_REFUSED_CHARACTERS = 715, TEXT_FILTERED = 1275;
const uint32_t ERROR_COLOR = 0xfffc423b;
const float FIELD_WIDTH = 250, BUTTON_WIDTH = 110, GAP_FIELDS = 10, GAP_ERROR = 4, GAP_NO_ERROR = 15;
const int FILTER_LEVEL = 1;

// Check, Ask and Answered share the state of the rename button: Check turns it on for an
// acceptable name, Ask turns it off as the request goes out, and Answered either destroys the
// dialog or shows the refusal and leaves the button off until the name is edited.
class CFriendsRename : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const FriendEntry& entry = *(const FriendEntry*)*(const uintptr_t*)createParam;
        // Alias and key are copied, so the dialog does not depend on the entry's address after
        // creation; the entry may be removed while the dialog is open.
        StrCopy(m_alias, entry.alias, FRIEND_NAME_CHARS);
        std::copy(entry.key, entry.key + FRIEND_KEY_BYTES, m_key);
        const FrameId rename = FrameCreate(m_frameId, 0x224000, CHILD_RENAME, UiCtlBtnProc, 0, L"Rename");
        CtlBtnSetCodedText(rename, TextEncodeId(TEXT_RENAME));
        // The new name starts empty, so there is nothing to send until Check has seen one.
        FrameEnable(rename, false);
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x222000, CHILD_CANCEL, UiCtlBtnProc, 0, L"Cancel"),
                           TextEncodeId(TEXT_CANCEL));
        Label(CHILD_CURRENT_LABEL, TEXT_CURRENT);
        const FrameId current = FrameCreate(m_frameId, 0x200000, CHILD_CURRENT, UiCtlEditProc, 0, L"Current");
        CtlEditSetText(current, m_alias);
        CtlEditSetReadOnly(current, true);
        Label(CHILD_NEW_LABEL, TEXT_NEW);
        const FrameId typed = FrameCreate(m_frameId, 0x220000, CHILD_NEW, UiCtlEditProc, 0, L"NewName");
        CtlEditSetMaxChars(typed, FRIEND_NAME_CHARS);
        const FrameId error = FrameCreate(m_frameId, 0x300 | FRAME_STYLE_HIDDEN, CHILD_ERROR, CtlTextProc, 0, L"Error");
        FrameSendMsg(error, CTLTEXT_MSG_SET_COLOR, (void*)&ERROR_COLOR, nullptr);
        FrameRegisterBroadcast(m_frameId, UI_MSG_FRIEND_RENAMED);
        // Needs the children above: it asks whether the error line is shown and adds the frames by
        // their codes.
        BuildLayout();
        FrameSetFocus(typed);
        LogPrintf(LOG_INFO, "Friends: renaming an entry");
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = m_layout.Measure({0, 0});
    }
    void OnLayout(void* p1) override {
        // The focus once more at the first layout: the click that chose the
        // menu's item ends after the dialog was made.
        if (!m_focused) {
            m_focused = true;
            FrameSetFocus(Child(CHILD_NEW));
        }
        // Places the children by the arrangement BuildLayout made last, the same one OnMeasure
        // uses.
        m_layout.Layout(((const FrameMsgLayout*)p1)->client);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The fields tell of their ends as the dialog goes: nothing to check then.
        if (FrameIsDestroying(m_frameId))
            return;
        if (n->childId == CHILD_NEW && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            Check();
        } else if (n->childId == CHILD_NEW && n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
            Ask();
        } else if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            if (n->childId == CHILD_CANCEL)
                FrameDestroy(m_frameId);
            else if (n->childId == CHILD_RENAME)
                Ask();
        }
    }
    // Error 0 means the rename was done. Any other value keeps the dialog open for another try.
    void Answered(const FriendRenameNote& note) {
        LogPrintf(LOG_INFO, "Friends: the rename answered (error %u)", note.error);
        if (!note.error) {
            // The instance must not be used once its frame is destroyed, so the method returns at
            // once.
            FrameDestroy(m_frameId);
            return;
        }
        // The rename button is left off on purpose here: the name in the field is the one just
        // refused. The next edit runs Check, which can turn it on.
        FrameEnable(Child(CHILD_NEW), true);
        FrameEnable(Child(CHILD_CANCEL), true);
        wchar_t name[FRIEND_NAME_CHARS];
        StrCopy(name, note.name, FRIEND_NAME_CHARS);
        // Passing false marks this as no filter message, so Check leaves the module's reason
        // standing while the edited name still holds refused characters.
        ShowError(UiErrorCodeText(note.error, name), false);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Label(unsigned code, unsigned text) {
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x300, code, CtlTextProc, 0), TextEncodeId(text));
    }
    bool ErrorShown() const { return FrameIsShown(Child(CHILD_ERROR)); }
    // Run again each time the error line appears or goes, because its place and the gap above the
    // buttons depend on it. It starts from Clear so that frames are not added twice.
    void BuildLayout() {
        Ui::CLayout& l = m_layout;
        l.Clear();
        l.SetFrame(m_frameId);
        l.BeginColumn(0, 0, 1);
        l.AddFrame(CHILD_CURRENT_LABEL, 0, 0, 1);
        l.AddFrameEx(CHILD_CURRENT, Ui::CLayout::MakeFlags(0, 0, 1), {FIELD_WIDTH, 0}, Ui::CLayout::DIMS_EXACT);
        l.AddSpace(GAP_FIELDS, 0, 0);
        l.AddFrame(CHILD_NEW_LABEL, 0, 0, 1);
        l.AddFrameEx(CHILD_NEW, Ui::CLayout::MakeFlags(0, 0, 1), {FIELD_WIDTH, 0}, Ui::CLayout::DIMS_EXACT);
        // With the error line shown, the gap of 4 comes after it; without it, a gap of 15 parts
        // the field from the buttons.
        if (ErrorShown()) {
            l.AddFrameEx(CHILD_ERROR, Ui::CLayout::MakeFlags(0, 0, 1), {FIELD_WIDTH, 0}, Ui::CLayout::DIMS_EXACT);
            l.AddSpace(GAP_ERROR, 0, 0);
        } else {
            l.AddSpace(GAP_NO_ERROR, 0, 0);
        }
        l.BeginRow(0, 0, 1);
        l.AddFrameEx(CHILD_RENAME, Ui::CLayout::MakeFlags(0, 0, 1), {BUTTON_WIDTH, 0}, Ui::CLayout::DIMS_EXACT);
        l.AddFrameEx(CHILD_CANCEL, Ui::CLayout::MakeFlags(0, 0, 1), {BUTTON_WIDTH, 0}, Ui::CLayout::DIMS_EXACT);
        // Two ends: the first closes the row of buttons, the second the column around it.
        l.End();
        l.End();
        FrameInvalidateLayout(m_frameId);
    }
    void ShowError(const wchar_t coded[], bool censor) {
        CtlTextSetCodedText(Child(CHILD_ERROR), coded);
        // Remembers whether the text is about filtered words. Check may replace such a text with
        // the one about refused characters, but does not replace other errors that way.
        m_censorError = censor;
        if (!ErrorShown()) {
            // Must come before BuildLayout, which reads the shown state. If the line is already
            // up, only its text changes.
            FrameShow(Child(CHILD_ERROR), true);
            BuildLayout();
        }
    }
    void HideError() {
        if (!ErrorShown())
            return;
        // Hidden first for the same reason: built the other way round, the layout would still hold
        // the error line.
        FrameShow(Child(CHILD_ERROR), false);
        BuildLayout();
    }
    // The typed name as the chat would send it: characters a name cannot
    // hold become "#", words of the filter are masked; the changed ones are
    // marked in the field.
    void Check() {
        wchar_t typed[FRIEND_NAME_CHARS] = {}, checked[FRIEND_NAME_CHARS + 1] = {};
        CtlEditGetText(Child(CHILD_NEW), FRIEND_NAME_CHARS, typed);
        unsigned failures = 0;
        // The refused characters are counted in failures. The filter then runs on the validated
        // text, so both kinds of change end up in checked.
        ChatTextValidate(checked, typed, FRIEND_NAME_CHARS + 1, NetCliGetCurrentTerritory(), true, &failures);
        ChatFilterApply(checked, FILTER_LEVEL);
        const unsigned length = StrLen(typed);
        // One longer than the name, so the vector has an element to point at even for an empty
        // name.
        std::vector<uint32_t> marks(length + 1, 0);
        bool changed = false;
        // Compares by position, which relies on both steps putting each replacement where the
        // original stood. If only the third of five characters differs, the marks are 0, 0, 1, 0,
        // 0 and a spare 0.
        for (unsigned i = 0; i < length; ++i)
            if (checked[i] != typed[i])
                marks[i] = 1, changed = true;
        // Sent even when nothing changed, then with a count of 0, since the field may still carry
        // the marks of an earlier check.
        const CtlEditAttributes attributes = {changed ? length : 0, marks.data()};
        FrameSendMsg(Child(CHILD_NEW), CTL_EDIT_MSG_SET_ATTRIBUTES, (void*)&attributes, nullptr);
        if (!changed) {
            HideError();
            // An unchanged name may be sent unless it is empty.
            FrameEnable(Child(CHILD_RENAME), length != 0);
            return;
        }
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, typed}, {}};
        // Refused characters take precedence: a name that also contains filtered words gets the
        // text about characters, and the filter text comes only once no character is refused.
        if (failures) {
            // A refusal already shown stays as it is while characters are refused.
            if (!ErrorShown() || m_censorError)
                ShowError(TextEncodeParams(TEXT_REFUSED_CHARACTERS, params), false);
        } else {
            ShowError(TextEncodeParams(TEXT_FILTERED, params), true);
        }
        FrameEnable(Child(CHILD_RENAME), false);
    }
    // Once per answer: the rename button is off while the name is refused or asked for.
    void Ask() {
        // Enter reaches this whatever the button's state, so the test also stops an empty or
        // refused name and a second request while one is under way.
        if (!FrameIsEnabled(Child(CHILD_RENAME)))
            return;
        // Looked up by key and not by a kept pointer. If the entry has gone, nothing has been
        // disabled yet and the dialog can still be cancelled.
        const FriendEntry* entry = FriendFindByUser(m_key);
        if (!entry) {
            LogPrintf(LOG_INFO, "Friends: the entry to rename is gone");
            return;
        }
        wchar_t typed[FRIEND_NAME_CHARS] = {};
        CtlEditGetText(Child(CHILD_NEW), FRIEND_NAME_CHARS, typed);
        // Disabled before the request, so that an answer arriving inside FriendSetAlias can turn
        // the field and Cancel back on without being undone here. With Cancel off too, the dialog
        // waits for Answered.
        for (unsigned code : {CHILD_NEW, CHILD_RENAME, CHILD_CANCEL})
            FrameEnable(Child(code), false);
        LogPrintf(LOG_INFO, "Friends: asking to rename an entry");
        FriendSetAlias(entry->id, typed);
    }

    Ui::CLayout m_layout;
    wchar_t m_alias[FRIEND_NAME_CHARS] = {};
    uint8_t m_key[FRIEND_KEY_BYTES] = {};
    bool m_censorError = false;
    bool m_focused = false;
};

}  // namespace

int GmFriendsRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // Builds on the dialog procedure, where the list and the groups build on CtlDefProc.
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlDlgProc; return 0;
    case UI_MSG_FRIEND_RENAMED:
        // An answer without an instance or without its note is ignored, since Answered reads the
        // note unchecked.
        if (hdr->param && *hdr->param && p1)
            UiCtlInstance::Ptr<CFriendsRename>(*hdr)->Answered(*(const FriendRenameNote*)p1);
        return 0;
    default: return UiCtlInstanceProc<CFriendsRename>(hdr, p1, p2);
    }
}
