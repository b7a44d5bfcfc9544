// The e-mail and password page: the address and the password, each typed
// twice, four checks shown beside them; the screen hears whether all pass.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/mem.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"

namespace {

const unsigned TEXT_POLICY = 54, TEXT_EXPLAIN = 31429, TEXT_PASSWORD_RULE = 297, PASSWORD_MIN = 7;
const unsigned CODE_EXPLAIN = 0, CODE_POLICY = 1, CODE_BORDER = 10, POLICY_TEXT_STYLE = 8;

// The order is fixed by use: Check passes the four texts to ActEmailCheck by position, and Get
// takes rows 0 and 2, the first entry of each pair.
const ActFieldRow FIELDS[] = {
    {2, L"EmailText", 55, ACT_EMAIL_CHILD_EMAIL, L"EmailEdit", ACT_FIELD_EDIT, ACT_EMAIL_CHARS, 0},
    {4, L"EmailVerifyText", 56, ACT_EMAIL_CHILD_EMAIL_VERIFY, L"EmailVerifyEdit", ACT_FIELD_EDIT, ACT_EMAIL_CHARS, 0},
    {6, L"PasswordText", 172, ACT_EMAIL_CHILD_PASSWORD, L"PasswordEdit", ACT_FIELD_EDIT, ACT_EMAIL_PASSWORD_CHARS,
     CTL_EDIT_STYLE_PASSWORD},
    {8, L"PasswordVerifyText", 57, ACT_EMAIL_CHILD_PASSWORD_VERIFY, L"PasswordVerifyEdit", ACT_FIELD_EDIT,
     ACT_EMAIL_PASSWORD_CHARS, CTL_EDIT_STYLE_PASSWORD},
};
const unsigned FIELD_COUNT = sizeof(FIELDS) / sizeof(FIELDS[0]);
// In the order of the checks' bits (ACT_EMAIL_OK ...).
const ActCheckRow CHECKS[] = {
    {16, L"ErrorEmail", 52, 11, L"ErrorEmailImg", ACT_EMAIL_CHILD_EMAIL},
    {17, L"ErrorEmailVerify", 129, 12, L"ErrorEmailVerifyImg", ACT_EMAIL_CHILD_EMAIL_VERIFY},
    {18, L"ErrorPassword", TEXT_PASSWORD_RULE, 13, L"ErrorPasswordImg", ACT_EMAIL_CHILD_PASSWORD},
    {19, L"ErrorPasswordVerify", 53, 14, L"ErrorPasswordVerifyImg", ACT_EMAIL_CHILD_PASSWORD_VERIFY},
};
const unsigned CHECK_COUNT = sizeof(CHECKS) / sizeof(CHECKS[0]);

// Acquired in OnCreate and released in OnDestroy, one for one, since all e-mail pages share it.
CActIndicatorImages s_images;

// A changed field runs Check, which reads all four fields, sets the four indicators and tells the
// parent whether to go on. Unlike the address page it keeps no state of its own; the entries live
// in the edit controls.
class CEmail final : public CActColumnCtl {
public:
    void OnCreate(void*) override {
        const FrameId policy = FrameCreate(m_frameId, 0, CODE_POLICY, CtlTextProc, 0, L"EmailPolicyText");
        CtlTextSetCodedText(policy, TextEncodeId(TEXT_POLICY));
        FrameSetTextStyle(policy, POLICY_TEXT_STYLE);
        CtlTextSetCodedText(FrameCreate(m_frameId, 0, CODE_EXPLAIN, CtlTextProc, 0, L"EmailExplain"),
                            TextEncodeId(TEXT_EXPLAIN));
        const FrameId border = FrameCreate(m_frameId, 0, CODE_BORDER, UiCtlBorderProc, 0, L"Border");
        FrameSetMouseFlags(border, 0, 0xFFFFFFFF);
        FrameSetDepthLayer(border, -1);
        ActFieldsCreate(m_frameId, FIELDS, FIELD_COUNT, nullptr);
        ActChecksCreate(m_frameId, CHECKS, CHECK_COUNT, s_images.Acquire());
        // The password rule names its length.
        const TextParam params[] = {{TEXT_PARAM_NUM1, PASSWORD_MIN, nullptr}, {}};
        // Replaces the text the check row was created with, so it has to come after
        // ActChecksCreate. No check runs on creation: the first report goes out with the first
        // changed field.
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHECKS[2].textCode), TextEncodeParams(TEXT_PASSWORD_RULE, params));
        FrameApplyForm(m_frameId, L"ActCrEmail");
        ActBackgroundPush(m_frameId, ACT_BACKGROUND_EMAIL);
    }
    void OnDestroy() override { s_images.Release(); }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // A click on one of the check rows is dealt with here; a click elsewhere falls through and
        // is then tested as a field change.
        if (n->notifyId == FRAME_NOTIFY_CLICK && ActCheckClicked(m_frameId, CHECKS, CHECK_COUNT, n->childId))
            return;
        if (ActFieldChanged(FIELDS, FIELD_COUNT, *n))
            Check();
    }
    // Returns the first entry of each pair without testing it, so it is meant for a page that has
    // reported COMPLETE. The record then holds the plain password, and the caller has to wipe it,
    // as the creation screen does.
    void Get(ActEmailRecord* record) const {
        MemZero(record, sizeof(*record));
        ActFieldGet(m_frameId, FIELDS[0], record->email, ACT_EMAIL_CHARS);
        ActFieldGet(m_frameId, FIELDS[2], record->password, ACT_EMAIL_PASSWORD_CHARS);
    }

private:
    // Checks all fields at each change, because an edit to one entry can also alter the result for
    // its repetition.
    void Check() {
        wchar_t texts[FIELD_COUNT][ACT_EMAIL_PASSWORD_CHARS];
        for (unsigned i = 0; i < FIELD_COUNT; ++i)
            ActFieldGet(m_frameId, FIELDS[i], texts[i], ACT_EMAIL_PASSWORD_CHARS);
        const unsigned result = ActEmailCheck(texts[0], texts[1], texts[2], texts[3]);
        // Both passwords are in this buffer. It is wiped as soon as the result is known, before
        // the indicators and the parent's handler run.
        MemWipe(texts, sizeof(texts));
        // With a result of binary 1011 the rows 0, 1 and 3 show as passed and row 2, the password
        // rule, as failed; the page is then INCOMPLETE.
        for (unsigned i = 0; i < CHECK_COUNT; ++i)
            ActCheckShow(m_frameId, CHECKS[i], (result & (1u << i)) != 0);
        FrameNotify(m_frameId, result == ACT_EMAIL_ALL_OK ? ACT_PAGE_NOTIFY_COMPLETE : ACT_PAGE_NOTIFY_INCOMPLETE, 0,
                    nullptr);
    }
    // Measures and places with the same rows, so a row added here counts in both. The border
    // covers the whole page and is set only when placing.
    FrameVec2 Arrange(float width, float height, bool place) override {
        CActColumn column(m_frameId, width, height, place);
        column.Row(Child(CODE_POLICY));
        column.Gap(0.5f);
        column.Row(Child(CODE_EXPLAIN));
        column.Gap(1);
        ActFieldsLayout(column, m_frameId, FIELDS, FIELD_COUNT);
        // Image and message share one height: a font height of 12 gives a square of 20, and the
        // message takes the rest of the width.
        const float side = column.FontHeight() + 8;
        for (const ActCheckRow& row : CHECKS)
            column.Pair(Child(row.imageCode), side, Child(row.textCode), width - side, side);
        if (place)
            FrameSetRect(Child(CODE_BORDER), {0, 0}, {width, height});
        return column.Size();
    }
};

}  // namespace

// Only GET is answered here. There is no SET as on the address page, so a password is never put
// back into the fields by message.
int ActCrEmailProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case ACT_PAGE_MSG_GET:
        ASSERT_TEXT(p1, "record");
        UiCtlInstance::Ptr<CEmail>(*hdr)->Get((ActEmailRecord*)p1);
        return 0;
    default: return UiCtlInstanceProc<CEmail>(hdr, p1, p2);
    }
}
