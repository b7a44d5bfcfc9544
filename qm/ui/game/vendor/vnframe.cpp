// The vendor window: the paged control its offers' pages are added to, the
// page table and the transactions' refusal texts.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlpage.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/game/vendor/vnguild.h"
#include "qm/ui/ui.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Runs a window with one paged child and adds a page to it for each service record whose service
// has a procedure in the table. AddPage looks the row up through VnGetPage and passes title, page
// code, procedure and parameter to the paged control. Notifications come back through that
// control: a selection is passed on to the pages, and a page's close request destroys the whole
// window. CVnTransact matches replies to a page's own request: the page registers, marks the
// request as issued before sending it, and offers each reply broadcast to Note.
const unsigned TEXT_NONE = 100298;
const unsigned PAGES_STYLES = 0x2280;

// By service kind; the pages still to come have no procedure yet.
const VnPageRow s_vendorPages[CHAR_TRANSACTIONS] = {
    {VnAcctNameSetProc, 58765}, {VnBuyProc, 964}, {VnCollectProc, 968},  {VnCraftProc, 972},  {VnCustomizeProc, 977},
    {VnGuildAddServiceProc, 980}, {VnGuildAdjustFactionProc, 1008},  {nullptr, TEXT_NONE}, {VnGuildRegisterProc, 1023},
    {VnGuildTabardProc, 1036}, {VnLearnSkillProc, 1038}, {VnSellProc, 1045},
    {VnTradeBuyProc, 1049},  {VnTradeSellProc, 1056}, {VnUnlockHeroProc, 36206}, {VnUnlockItemProc, 1071}, {VnUnlockSkillProc, 1077},
};

// Indexed by refusal code. The entry for code 2 is not reached through VnGetTransactErrorText,
// which settles that code by the kind of transaction first.
const unsigned ERROR_TEXTS[] = {1084, 58771, 1084, 1083, 1084, 1085, 1086, 1088, 1089, 1087,
                                1055, 1064, 1035, 1084, 1034, 1091, 1084, 1090, 1092, 1093};

class CVnFrame : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, PAGES_STYLES, GM_VENDOR_CHILD_PAGES, UiCtlPageProc, 0, L"Pages");
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = FrameMeasure(FrameGetChild(m_frameId, GM_VENDOR_CHILD_PAGES), {m.innerWidth, 0});
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, GM_VENDOR_CHILD_PAGES), {m.client.x0, m.client.y0},
                     {m.client.x1 - m.client.x0, m.client.y1 - m.client.y0});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        ASSERT_TEXT(n->childId == GM_VENDOR_CHILD_PAGES, "childId == CTL_PAGE");
        if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
            const FrameId pages = FrameGetChild(m_frameId, GM_VENDOR_CHILD_PAGES);
            // AddPage hands out codes from 0 without gaps, so counting up to m_pageCount covers
            // every page, not just the selected one. A code the control gives no frame for leaves
            // page at 0 and is skipped.
            for (unsigned code = 0; code < m_pageCount; ++code) {
                FrameId page = 0;
                FrameSendMsg(pages, CTL_PAGE_MSG_GET_FRAME, (void*)(uintptr_t)code, &page);
                if (page)
                    FrameSendMsg(page, VN_PAGE_MSG_SWITCHED, nullptr, nullptr);
            }
        } else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->notifyParam) {
            // A page's own notification arrives wrapped: the outer id says that a page spoke, and
            // the inner one says what it said.
            const CtlPageNotify* inner = (const CtlPageNotify*)n->notifyParam;
            if (inner->notifyId == VN_PAGE_NOTIFY_CLOSE)
                FrameDestroy(m_frameId);
        }
    }
    // The record is not copied here: its address goes on to the page as its parameter, so it must
    // stay valid at least until the page has been created from it. A service without a procedure,
    // or a second crafter, is logged and uses up no page code.
    void AddPage(const VendorServiceParam* param) {
        ASSERT_TEXT(param, "param");
        const VnPageRow row = VnGetPage(param->service);
        if (!row.proc) {
            LogPrintf(LOG_WARNING, "Vendor: service %u has no page here", param->service);
            return;
        }
        // The element cache is one: a conversation has one crafter.
        if (param->service == CHAR_TRANSACTION_CRAFT && m_crafter) {
            LogPrintf(LOG_WARNING, "Vendor: a second craft offer in the conversation refused");
            return;
        }
        // Stays set for the life of the window, so the refusal above holds for every later craft
        // offer too.
        m_crafter = m_crafter || param->service == CHAR_TRANSACTION_CRAFT;
        // The present count serves as the new page's code and is raised only after the page is
        // added: the first page is 0, the second 1.
        const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {(uintptr_t)TextEncodeId(row.title), 0, m_pageCount,
                                                         (uintptr_t)row.proc, (uintptr_t)param};
        FrameSendMsg(FrameGetChild(m_frameId, GM_VENDOR_CHILD_PAGES), CTL_PAGE_MSG_ADD, (void*)record, nullptr);
        ++m_pageCount;
        FrameInvalidateLayout(m_frameId);
        LogPrintf(LOG_INFO, "Vendor: page %u for service %u", m_pageCount - 1, param->service);
    }

private:
    unsigned m_pageCount = 0;
    bool m_crafter = false;
};

}  // namespace

// A service past the table and one without a page look the same to the caller: proc is null, so
// that is the only test needed.
VnPageRow VnGetPage(uint32_t service) {
    return service < std::size(s_vendorPages) ? s_vendorPages[service] : VnPageRow{nullptr, TEXT_NONE};
}

// Code 2 means something different by kind: 1033 for a guild registration, 58770 for an account
// name, 1084 for the rest. Other codes come from the table, so code 1 gives 58771, and codes from
// 20 up, past its end, give 1084.
unsigned VnGetTransactErrorText(uint32_t kind, uint32_t code) {
    if (code == 2)
        return kind == CHAR_TRANSACTION_ACCOUNT_NAME ? 58770 : kind == CHAR_TRANSACTION_GUILD_REGISTER ? 1033 : 1084;
    return code < std::size(ERROR_TEXTS) ? ERROR_TEXTS[code] : 1084;
}

// Both outcomes are needed: a page that missed one of them would keep its request marked as open.
void CVnTransact::Register(FrameId page) {
    FrameRegisterBroadcast(page, UI_MSG_VENDOR_REFUSED);
    FrameRegisterBroadcast(page, UI_MSG_VENDOR_DONE);
}

bool CVnTransact::Note(FrameId page, unsigned msg, const uint32_t* record, unsigned bytes) {
    const bool refused = msg == UI_MSG_VENDOR_REFUSED;
    // A refusal needs two words, kind and code; a completion needs only the kind. The size is
    // tested before record is read. The kind and m_issued tests keep a page from taking another
    // page's reply, or one it did not ask for.
    if (bytes < (refused ? 8u : 4u) || record[0] != m_kind || !m_issued)
        return false;
    m_issued = false;
    if (refused) {
        // Two refusals in a row would otherwise want the same child id, so the earlier box goes
        // first.
        if (const FrameId old = FrameGetChild(page, m_box))
            FrameDestroy(old);
        UiMsgBoxCreate(page, m_box, TextEncodeId(VnGetTransactErrorText(record[0], record[1])), false, false);
        LogPrintf(LOG_INFO, "Vendor: transaction %u refused (%u)", record[0], record[1]);
    } else {
        // A sound of 0 means the page wants none.
        if (m_sound)
            UiPlaySound(UiArtPath(m_sound).path, false);
        LogPrintf(LOG_INFO, "Vendor: transaction %u done", record[0]);
    }
    return true;
}

int GmVendorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case GM_VENDOR_MSG_ADD_PAGE:
        UiCtlInstance::Ptr<CVnFrame>(*hdr)->AddPage((const VendorServiceParam*)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnFrame>(hdr, p1, p2);
}
