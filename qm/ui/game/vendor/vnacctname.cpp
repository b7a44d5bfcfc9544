// The account name page: the account's character names (the one in use
// marked), the chosen one retyped in a confirmation before the request goes;
// success posts a line to the chat and closes the vendor window.
#include <algorithm>
#include <cwchar>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/chat/chat.h"
#include "qm/comm/commcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

enum : unsigned { CHILD_HELP = 0, CHILD_EXIT = 2, CHILD_SET = 3, CHILD_CONFIRM = 4, CHILD_BOX = 5, CHILD_ROW_FIRST = 0x100 };
enum : unsigned { CONFIRM_TEXT = 0, CONFIRM_EDIT = 1, CONFIRM_ACCEPT = 2, CONFIRM_CANCEL = 3 };
const unsigned NOTIFY_ACCEPTED = 6, NOTIFY_CANCELLED = 7;
const unsigned TEXT_HELP = 58767, TEXT_SET = 58766, TEXT_EXIT = 967, TEXT_CONFIRM = 58768, TEXT_CANCEL = 24,
               TEXT_CURRENT = 63278, TEXT_DONE = 58769, TEXT_LITERAL = 8;
const unsigned CHAT_CHANNEL = 10, N = CHAR_ACCOUNT_NAME_CHARS;
const float BUTTON_W = 100, CONFIRM_BUTTON_W = 120, BUTTON_H = 24, LINE = 20, GAP = 6, ROW_H = 32;
const FrameVec2 SIZE = {380, 420}, CONFIRM = {300, 130};

bool SameName(const wchar_t* a, const wchar_t* b) {
    return wcsncmp(a, b, N) == 0;
}

// The confirmation: the chosen name retyped exactly before Accept lights.
class CVnAcctNameConfirm : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const wchar_t* name = *(const wchar_t* const*)createParam;
        ASSERT_TEXT(name, "name");
        StrCopy(m_name, name, N);
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, m_name}, {}};
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x100, CONFIRM_TEXT, CtlTextProc, 0, L"TxtConfirm"),
                            TextEncodeParams(TEXT_CONFIRM, params));
        const FrameId edit = FrameCreate(m_frameId, 0x92E300, CONFIRM_EDIT, UiCtlEditProc, 0, L"EditName");
        CtlEditSetMaxChars(edit, N);
        FrameEnable(GmSkAcqButton(m_frameId, 0x24300, CONFIRM_ACCEPT, TEXT_SET), false);
        GmSkAcqButton(m_frameId, 0x22300, CONFIRM_CANCEL, TEXT_CANCEL);
        FrameSetFocus(edit);
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = CONFIRM; }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = std::max(0.0f, c.x1 - c.x0 - 2 * GAP);
        FrameSetRect(FrameGetChild(m_frameId, CONFIRM_TEXT), {c.x0 + GAP, c.y1 - LINE - GAP}, {w, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CONFIRM_EDIT), {c.x0 + GAP, c.y1 - 2 * (LINE + GAP)}, {w, LINE + 2});
        FrameSetRect(FrameGetChild(m_frameId, CONFIRM_CANCEL), {c.x1 - GAP - CONFIRM_BUTTON_W, c.y0 + GAP},
                     {CONFIRM_BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CONFIRM_ACCEPT), {c.x1 - 2 * (GAP + CONFIRM_BUTTON_W), c.y0 + GAP},
                     {CONFIRM_BUTTON_W, BUTTON_H});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // An edit reports a change as it goes at teardown.
        if (FrameIsDestroying(m_frameId))
            return;
        if (n->childId == CONFIRM_EDIT && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            wchar_t typed[N] = {};
            CtlEditGetText(FrameGetChild(m_frameId, CONFIRM_EDIT), N, typed);
            FrameEnable(FrameGetChild(m_frameId, CONFIRM_ACCEPT), SameName(typed, m_name));
        } else if (n->childId == CONFIRM_ACCEPT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, NOTIFY_ACCEPTED, 0, nullptr);
        } else if (n->childId == CONFIRM_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, NOTIFY_CANCELLED, 0, nullptr);
        }
    }

private:
    wchar_t m_name[N] = {};
};

int ConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        return UiCtlAnswerClass(p1, CtlDefProc, 0);
    return UiCtlInstanceProc<CVnAcctNameConfirm>(hdr, p1, p2);
}

struct Row {
    unsigned code;
    wchar_t name[N];
};

class CVnAcctNameSet : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_ACCOUNT_NAME, "CHAR_TRANSACTION_ACCOUNT_NAME == createParam.service");
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x100, CHILD_HELP, CtlTextProc, 0, L"TxtHelp"), TextEncodeId(TEXT_HELP));
        GmSkAcqButton(m_frameId, 0x20100, CHILD_EXIT, TEXT_EXIT);
        GmSkAcqButton(m_frameId, 0x20100, CHILD_SET, TEXT_SET);
        CVnTransact::Register(m_frameId);
        Fill();
        UpdateButton();
        LogPrintf(LOG_INFO, "Vendor: account name page with %u names", (unsigned)m_rows.size());
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float inner = std::max(0.0f, c.x1 - c.x0 - 2 * GAP);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_HELP), {c.x0 + GAP, c.y1 - LINE}, {inner, LINE});
        std::vector<unsigned> codes;
        for (const Row& r : m_rows)
            codes.push_back(r.code);
        VnTextRowsLayout(m_frameId, codes, c.x0 + GAP, inner, c.y1 - 2 * LINE, ROW_H);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_SET), {c.x1 - 2 * (GAP + BUTTON_W), c.y0}, {BUTTON_W, BUTTON_H});
        if (const FrameId confirm = FrameGetChild(m_frameId, CHILD_CONFIRM))
            FrameSetRect(confirm, {(c.x0 + c.x1 - CONFIRM.x) / 2, (c.y0 + c.y1 - CONFIRM.y) / 2}, CONFIRM);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Children go first at teardown, and some report a change as they go.
        if (FrameIsDestroying(m_frameId))
            return;
        if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_TEXT_ROW_NOTIFY_PRESSED) {
            Select(n->childId);
        } else if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_TEXT_ROW_NOTIFY_DOUBLE) {
            Select(n->childId);
            if (FrameIsEnabled(FrameGetChild(m_frameId, CHILD_SET)))
                Confirm();
        } else if (n->childId == CHILD_SET && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Confirm();
        } else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        } else if (n->childId == CHILD_CONFIRM && (n->notifyId == NOTIFY_ACCEPTED || n->notifyId == NOTIFY_CANCELLED)) {
            FrameDestroy(FrameGetChild(m_frameId, CHILD_CONFIRM));
            m_confirming = false;
            if (n->notifyId == NOTIFY_ACCEPTED)
                Issue();
            UpdateButton();
        }
    }
    void Outcome(unsigned msg, const uint32_t* record, unsigned bytes) {
        if (!m_transact.Note(m_frameId, msg, record, bytes))
            return;
        m_issued = false;
        if (msg == UI_MSG_VENDOR_REFUSED) {
            m_pending[0] = 0;
            UpdateButton();
            return;
        }
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, m_pending}, {}};
        CommCliPostText(CHAT_CHANNEL, TextEncodeParams(TEXT_DONE, params));
        LogPrintf(LOG_INFO, "Vendor: account name set");
        FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
    }

private:
    static const wchar_t* Current() {
        const CharCliAccountName* account = CharCliAccountNameGet();
        return account && account->name && account->name[0] ? account->name : nullptr;
    }
    void AddRow(unsigned code, const wchar_t* name) {
        Row row = {code, {}};
        StrCopy(row.name, name, N);
        const wchar_t* current = Current();
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, row.name}, {}};
        TArray<wchar_t> title;
        const VnTextRowCreate create = {TextBufferEncodeParams(&title, TEXT_LITERAL, params),
                                        current && SameName(current, row.name) ? TextEncodeId(TEXT_CURRENT) : nullptr};
        const VnTextRowCreate* param = &create;
        if (FrameCreate(m_frameId, 0, code, VnTextRowProc, (uintptr_t)param))
            m_rows.push_back(row);
    }
    void Fill() {
        wchar_t own[N] = {};
        // The server names the player; until it has, the account's list stands alone.
        const wchar_t* listName = CharCliPlayerGetListName2(MissionCliGetPlayerId());
        if (listName)
            ChatCopyPlainText(own, listName, N);
        else
            LogPrintf(LOG_WARNING, "Vendor: the player has no name yet");
        bool ownListed = false;
        unsigned index = 0;
        NetCliCharacter character;
        for (; NetCliGetCharacterByIndex(index, &character); ++index) {
            if (character.deleted)
                continue;
            character.name[NETCLI_NAME_CHARS - 1] = 0;
            AddRow(CHILD_ROW_FIRST + index, character.name);
            ownListed = ownListed || SameName(character.name, own);
        }
        if (!ownListed && own[0])
            AddRow(CHILD_ROW_FIRST + index, own);
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const Row& a, const Row& b) { return wcsncmp(a.name, b.name, N) < 0; });
        if (!m_rows.empty())
            Select(m_rows[0].code);
    }
    const Row* Selected() const {
        for (const Row& r : m_rows)
            if (r.code == m_selected)
                return &r;
        return nullptr;
    }
    void Select(unsigned code) {
        m_selected = code;
        for (const Row& r : m_rows)
            FrameSendMsg(FrameGetChild(m_frameId, r.code), VN_TEXT_ROW_MSG_SELECT, (void*)(uintptr_t)(r.code == code),
                         nullptr);
        UpdateButton();
    }
    void UpdateButton() {
        const Row* row = Selected();
        const wchar_t* current = Current();
        FrameEnable(FrameGetChild(m_frameId, CHILD_SET),
                    row && !m_confirming && !m_issued && !(current && SameName(current, row->name)));
    }
    void Confirm() {
        ASSERT_TEXT(!m_confirming, "!(m_flags & FLAG_TRANSACTION_CONFIRMING)");
        const Row* row = Selected();
        ASSERT_TEXT(row, "selected");
        m_confirming = true;
        const FrameId confirm = FrameCreate(m_frameId, 0x30, CHILD_CONFIRM, ConfirmProc, (uintptr_t)row->name, L"Confirm");
        FramePushClass(confirm, UiCtlDlgProc, 0);
        FrameInvalidateLayout(m_frameId);
        UpdateButton();
        LogPrintf(LOG_INFO, "Vendor: account name confirming");
    }
    void Issue() {
        ASSERT_TEXT(!m_issued, "!(m_flags & FLAG_TRANSACTION_ISSUED)");
        const Row* row = Selected();
        ASSERT_TEXT(row, "selected");
        StrCopy(m_pending, row->name, N);
        m_issued = true;
        m_transact.Issued();
        LogPrintf(LOG_INFO, "Vendor: account name asked");
        CharCliRequestAccountNameSet(0, m_pending);
    }

    std::vector<Row> m_rows;
    unsigned m_selected = 0;
    bool m_confirming = false, m_issued = false;
    wchar_t m_pending[N] = {};
    CVnTransact m_transact{CHAR_TRANSACTION_ACCOUNT_NAME, CHILD_BOX, 0};
};

}  // namespace

int VnAcctNameSetProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: return 0;
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
        UiCtlInstance::Ptr<CVnAcctNameSet>(*hdr)->Outcome(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnAcctNameSet>(hdr, p1, p2);
}
