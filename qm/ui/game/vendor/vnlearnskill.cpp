// The skill trainer's page: the trainer's skills in a skill list (those the
// character owns greyed), the price of the next skill in gold and one skill
// point, and Learn, which asks the trainer through the conversation; the
// skill's arrival completes it.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/const/constskill.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/ui.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Runs the trainer page around one pending request. OnCreate fills the list from the service
// record, and ShowCost then derives both the cost line and the Accept button from the current
// gold, points, selection and pending skill. Learn sends the request and remembers the skill; the
// answer comes later as a broadcast, through Note, and ends in Added or Refused, either of which
// can release the page for another purchase. Whatever changes one of those inputs has to be
// followed by ShowCost, or the button goes stale.
enum : unsigned { CHILD_ACCEPT = 0, CHILD_CANCEL = 1, CHILD_BOX = 2, CHILD_LIST = 3, CHILD_COST = 4 };
const unsigned TEXT_ACCEPT = 1039, TEXT_CANCEL = 967, TEXT_COST = 1047, TEXT_POINTS = 2507, TEXT_SEPARATOR = 9,
               TEXT_GOLD = 1048, TEXT_CAPTION_TWO = 58900, TEXT_CAPTION_ONE = 58901;
const unsigned BUTTON_STYLES = 0x220000, LIST_OPTIONS = 0xFFFFFFFD, LIST_PREF_TYPE = 3;
const unsigned SOUND_LEARNED = 144759;
// Used both when the list is filled and when a skill arrives, so a skill just learned looks like
// one owned from the start.
const uint32_t OWNED_FLAGS = GM_SKILL_LIST_ENTRY_UNAVAILABLE | GM_SKILL_LIST_ENTRY_MARK_A;
const uint32_t FLAG_MULTIPLE_COPIES = 0x10;
const float BUTTON_W = 100, BUTTON_H = 24, LINE = 20, GAP = 6;
const FrameVec2 SIZE = {380, 420};

// The warning colour around a part of the cost the player lacks.
void AppendPart(TArray<wchar_t>* buffer, const wchar_t* coded, bool lacking) {
    // The same condition guards the opening and the closing tag, which keeps the markup balanced.
    if (lacking)
        TextBufferAppendCoded(buffer, TextEncodeLiteral(L"<c=@Warning>"));
    TextBufferAppendCoded(buffer, coded);
    if (lacking)
        TextBufferAppendCoded(buffer, TextEncodeLiteral(L"</c>"));
}

class CVnLearnSkill : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_LEARN_SKILL, "service.service == CHAR_TRANSACTION_LEARN_SKILL");
        GmSkAcqButton(m_frameId, BUTTON_STYLES, CHILD_ACCEPT, TEXT_ACCEPT);
        GmSkAcqButton(m_frameId, BUTTON_STYLES, CHILD_CANCEL, TEXT_CANCEL);
        const AgentId own = CharCliAgentGetControlled();
        const FrameId list = FrameCreate(m_frameId, 0, CHILD_LIST, GmCtlSkillListProc, 0, L"ListStock");
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_OPTIONS, (void*)(uintptr_t)LIST_OPTIONS, nullptr);
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)(uintptr_t)own, nullptr);
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)LIST_PREF_TYPE, nullptr);
        FrameCreate(m_frameId, 0, CHILD_COST, CtlTextProc, 0, L"TxtCost");
        // Entry i takes its mark from bit i of the marks word: a word of 5 marks the first and the
        // third skill.
        for (unsigned i = 0; i < service->count; ++i) {
            const SkillId skill = service->ids[i];
            uint32_t flags = (service->data[VENDOR_DATA_MARKS] >> i & 1) ? GM_SKILL_LIST_ENTRY_MARK_B : 0;
            // A skill that may be held in several copies stays available here even when the
            // character has one.
            if (!(ConstSkillGetData(skill).flags & FLAG_MULTIPLE_COPIES) && CharCliSkillGetOwnedCopies(skill))
                flags |= OWNED_FLAGS;
            const GmSkillListEntry e = {skill, flags};
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
        }
        // Needs the list and the cost text to exist already, as it reads the selection from one
        // and writes to the other; it also gives Accept its first state.
        ShowCost();
        const CharCliProfessions prof = CharCliBuildGetProfessions(own);
        TArray<wchar_t> caption;
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_CAPTION,
                     (void*)GmSkAcqProfessionText(&caption, TEXT_CAPTION_ONE, TEXT_CAPTION_TWO, prof.primary, prof.secondary),
                     nullptr);
        // Each message registered here has its own case in VnLearnSkillProc; a new one needs both,
        // or it goes to the general handler.
        for (unsigned msg : {CHAR_MSG_CREATE_PROFESSION, UI_MSG_SKILL_ADDED, UI_MSG_STAT_CHANGED, UI_MSG_VENDOR_REFUSED,
                             UI_MSG_ITEM_GOLD})
            FrameRegisterBroadcast(m_frameId, msg);
        LogPrintf(LOG_INFO, "Vendor: trainer page with %u skills", service->count);
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        // Built from the bottom up, since y grows upwards: in a client area of 380 by 420 starting
        // at zero, the buttons are at 0, the cost line at 30 and the list from 56, 364 high.
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = c.x1 - c.x0;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_ACCEPT), {c.x0 + GAP, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_CANCEL), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        const float costY = c.y0 + BUTTON_H + GAP;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_COST), {c.x0 + GAP, costY}, {std::max(0.0f, w - 2 * GAP), LINE});
        const float listY = costY + LINE + GAP;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_LIST), {c.x0, listY}, {w, std::max(0.0f, c.y1 - listY)});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_ACCEPT && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Learn();
        else if (n->childId == CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        else if (n->childId == CHILD_LIST && n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION)
            ShowCost();
    }
    // The statistics' notification carries the statistic itself.
    void StatChanged(uintptr_t stat) {
        if (stat == CHAR_STAT_SKILL_POINTS)
            ShowCost();
    }
    void Note(unsigned msg, const uint32_t* record, unsigned bytes) {
        // The branches below read record[0], so a record too short to hold it is dropped first.
        if (bytes < 4)
            return;
        if (msg == CHAR_MSG_CREATE_PROFESSION) {
            // Profession messages for other agents are ignored; the page closes only for the
            // controlled character.
            if (record[0] == CharCliAgentGetControlled())
                FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        } else if (msg == UI_MSG_SKILL_ADDED) {
            Added(record[0]);
        } else if (msg == UI_MSG_VENDOR_REFUSED) {
            // A refusal needs two words, the transaction and then the reason code. Refusals of
            // other transactions leave the pending skill alone.
            if (bytes >= 8 && record[0] == CHAR_TRANSACTION_LEARN_SKILL)
                Refused(record[1]);
        } else {
            // Of the messages sent here, only the gold one is left; it can change the colouring
            // and the button but not the list.
            ShowCost();
        }
    }

private:
    GmSkillListEntry Selection() const {
        // Starts zeroed, so that skill id 0 can stand for no selection in ShowCost and Learn.
        GmSkillListEntry e = {};
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_LIST), GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &e);
        return e;
    }
    static uint32_t Price() {
        // The price depends on the points already spent, the total less those still free: 10 in
        // total with 3 free looks up the price for 7.
        return CharCliSkillPriceGet(CharCliStatGet(CHAR_STAT_SKILL_POINTS_TOTAL) - CharCliStatGet(CHAR_STAT_SKILL_POINTS));
    }
    void ShowCost() {
        // With no free point, 50 gold and a price of 100, both parts of the line get the warning
        // colour and Accept is disabled.
        const uint32_t price = Price(), gold = ItemCliGetGold(), points = CharCliStatGet(CHAR_STAT_SKILL_POINTS);
        TArray<wchar_t> cost, part;
        const TextParam one[] = {{TEXT_PARAM_NUM1, 1}, {}};
        // The scratch buffer is used twice: the points text is appended to cost before the gold
        // text is encoded over it.
        AppendPart(&cost, TextBufferEncodeParams(&part, TEXT_POINTS, one), points < 1);
        TextBufferAppendId(&cost, TEXT_SEPARATOR);
        const TextParam amount[] = {{TEXT_PARAM_NUM1, price}, {}};
        AppendPart(&cost, TextBufferEncodeParams(&part, TEXT_GOLD, amount), gold < price);
        TArray<wchar_t> shown;
        // The parameter holds only a pointer into cost, which therefore has to stay alive and
        // unchanged until TEXT_COST is encoded.
        const TextParam nested[] = {{TEXT_PARAM_SEGMENT1, 0, cost.Ptr()}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_COST), TextBufferEncodeParams(&shown, TEXT_COST, nested));
        const GmSkillListEntry e = Selection();
        // Having exactly the price is enough. The pending test keeps the button off when gold,
        // points or the selection change before the trainer has answered.
        FrameEnable(FrameGetChild(m_frameId, CHILD_ACCEPT), e.skillId && !m_transactionSkillId &&
                                                                !(e.flags & GM_SKILL_LIST_ENTRY_UNAVAILABLE) &&
                                                                gold >= price && points != 0);
    }
    void Learn() {
        // Accept is disabled while a request is pending, so a click should not get here with one
        // outstanding.
        ASSERT_TEXT(!m_transactionSkillId, "!m_transactionSkillId");
        const GmSkillListEntry e = Selection();
        ASSERT_TEXT(e.skillId, "selection.skillId");
        LogPrintf(LOG_INFO, "Vendor: learn skill %u for %u", e.skillId, Price());
        // The skill travels inside the interaction code: skill 5 is sent as CHAR_NPC_LEARN_SKILL +
        // 5.
        CharCliRequestNpcInteract(CHAR_NPC_LEARN_SKILL + e.skillId);
        m_transactionSkillId = e.skillId;
        FrameEnable(FrameGetChild(m_frameId, CHILD_ACCEPT), false);
    }
    void Added(uint32_t skill) {
        const FrameId list = FrameGetChild(m_frameId, CHILD_LIST);
        // Stays zero for an id that is 0 or not below SKILLS; the list is then neither asked nor
        // altered.
        uint32_t copies = 0;
        if (skill && skill < SKILLS)
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skill, &copies);
        if (copies) {
            // The entry is replaced rather than edited, and the new one carries the owned flags
            // alone, so a MARK_B set in OnCreate is not kept.
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_REMOVE_ENTRY, (void*)(uintptr_t)skill, nullptr);
            const GmSkillListEntry e = {skill, OWNED_FLAGS};
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
        }
        // A skill that arrives for another reason updates the list but does not end the pending
        // request. The id is cleared before the ShowCost below, which would otherwise keep Accept
        // disabled.
        if (skill && skill == m_transactionSkillId) {
            m_transactionSkillId = 0;
            UiPlaySound(UiArtPath(SOUND_LEARNED).path, false);
            LogPrintf(LOG_INFO, "Vendor: skill %u learned", skill);
        }
        ShowCost();
    }
    void Refused(uint32_t code) {
        // Cleared first, so that ShowCost can enable Accept again for another try.
        m_transactionSkillId = 0;
        ShowCost();
        // A second refusal reuses the same child code, so the box of the first has to go before
        // the new one is made.
        if (const FrameId old = FrameGetChild(m_frameId, CHILD_BOX))
            FrameDestroy(old);
        UiMsgBoxCreate(m_frameId, CHILD_BOX, TextEncodeId(VnGetTransactErrorText(CHAR_TRANSACTION_LEARN_SKILL, code)),
                       false, false);
        LogPrintf(LOG_INFO, "Vendor: learning refused (%u)", code);
    }

    SkillId m_transactionSkillId = 0;
};

}  // namespace

int VnLearnSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: return 0;
    case UI_MSG_STAT_CHANGED: UiCtlInstance::Ptr<CVnLearnSkill>(*hdr)->StatChanged((uintptr_t)p1); return 0;
    case CHAR_MSG_CREATE_PROFESSION:
    case UI_MSG_SKILL_ADDED:
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_ITEM_GOLD:
        // The record arrives as a bare pointer; its length is asked for separately, and Note
        // checks it before reading.
        UiCtlInstance::Ptr<CVnLearnSkill>(*hdr)->Note(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnLearnSkill>(hdr, p1, p2);
}
