// The skill unlock page: ten profession buttons choose the profession whose
// skills the character lists (those unlocked for the account greyed, those
// that can be unlocked with their cost: 1000 or 3000 points, or a feature of
// the account), and Unlock asks for the chosen one through the conversation.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/const/constchar.h"
#include "qm/const/constskill.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Runs a page where choosing a profession requests its skills, the reply fills the list, and the
// selected entry sets the price and whether Unlock is enabled. Child notifications enter through
// OnChildNotify and broadcasts through StatChanged and Note. OnSelect derives m_kind and m_cost
// from an entry, and UpdateButton combines them with the list's selection and m_pending. A request
// sets m_pending, and the transaction's outcome, reported through Note, clears it. Skill ids are
// translated on the way in by Shown and on the way out by Sent.
enum : unsigned {
    CHILD_SUMMARY = 0,
    CHILD_UNLOCK = 1,
    CHILD_EXIT = 2,
    // Not created in OnCreate; the code is handed to m_transact.
    CHILD_BOX = 3,
    CHILD_LIST = 4,
    CHILD_POINTS = 5,
    CHILD_COST = 6,
    CHILD_HELP = 7,
    CHILD_PROFESSION_FIRST = 8,
};
// The buttons take child codes 8 to 17, and code minus 8 indexes the table below. The order is not
// numeric at the end: code 16 stands for profession 10 and code 17 for 9.
const unsigned CHILD_PROFESSIONS = 10;
// By child code from CHILD_PROFESSION_FIRST.
const unsigned PROFESSIONS[CHILD_PROFESSIONS] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9};
const unsigned TEXT_UNLOCK = 1078, TEXT_EXIT = 967, TEXT_HELP = 1079, TEXT_CAPTION = 58902, TEXT_POINTS = 1070;
const unsigned BUTTON_STYLES = 0x20100, PROFESSION_STYLES = 0x40100, LIST_PREF_TYPE = 4, SOUND_UNLOCKED = 144759;
// The unavailable flag is what OnSelect and UpdateButton test, so an unlocked skill can be listed
// and selected but not bought again.
const uint32_t FLAGS_UNLOCKED = GM_SKILL_LIST_ENTRY_UNAVAILABLE | GM_SKILL_LIST_ENTRY_MARK_B;
const uint32_t SKILL_FLAG_COSTLY = 0x4, SKILL_FLAG_VARIANT = 0x400000;
const uint32_t COST = 1000, COST_COSTLY = 3000;
// The kind goes with the cost into the reward helpers and also to the summary, so the two pairs
// must be chosen together, as OnSelect does.
const unsigned KIND = 2, KIND_COSTLY = 3;
const float BUTTON_W = 100, BUTTON_H = 24, LINE = 20, GAP = 4, LIST_MIN = 250, SUMMARY_H = 36;
const FrameVec2 SIZE = {440, 520};

// The id a skill the server names is listed under, and the one an entry is sent as.
SkillId Shown(SkillId skill) {
    // A linkedSkill of SKILLS or more means no link, and the id stays as it is. If plain skill A
    // links to variant B, A is listed as B, while B itself stays B.
    const ConstSkill& s = ConstSkillGetData(skill);
    return s.linkedSkill < SKILLS && !(s.flags & SKILL_FLAG_VARIANT) ? s.linkedSkill : skill;
}
SkillId Sent(SkillId skill) {
    // The opposite test of Shown: a variant with a link is sent as its partner. Where A and B link
    // to each other, A is listed as B and B is sent as A again.
    const ConstSkill& s = ConstSkillGetData(skill);
    return s.linkedSkill < SKILLS && (s.flags & SKILL_FLAG_VARIANT) ? s.linkedSkill : skill;
}

class CVnUnlockSkill : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points at a slot that holds the pointer to the service record, hence the
        // double indirection.
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_UNLOCK_SKILL, "CHAR_TRANSACTION_UNLOCK_SKILL == createParam.service");
        FrameCreate(m_frameId, 0x1100, CHILD_SUMMARY, VnAccountFeaturesSummaryProc, 0, L"AccountFeatures");
        GmSkAcqButton(m_frameId, BUTTON_STYLES, CHILD_UNLOCK, TEXT_UNLOCK);
        GmSkAcqButton(m_frameId, BUTTON_STYLES, CHILD_EXIT, TEXT_EXIT);
        const FrameId list = FrameCreate(m_frameId, 0x100, CHILD_LIST, GmCtlSkillListProc, 0, L"ListSkills");
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)(uintptr_t)CharCliAgentGetControlled(), nullptr);
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)LIST_PREF_TYPE, nullptr);
        const FrameId points = FrameCreate(m_frameId, 0x8100, CHILD_POINTS, CtlTextProc, 0, L"TxtPoints");
        FrameSendMsg(points, CTLTEXT_MSG_SET_COLOR, (void*)&VN_COLOUR_SELECTED, nullptr);
        // Starts hidden; OnSelect shows it once an entry that can be unlocked is selected.
        FrameShow(FrameCreate(m_frameId, 0x8100, CHILD_COST, CtlTextProc, 0, L"TxtCost"), false);
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x100, CHILD_HELP, CtlTextProc, 0, L"TxtHelp"), TextEncodeId(TEXT_HELP));
        const unsigned own = CharCliBuildGetProfessions(CharCliAgentGetControlled()).primary;
        // Creates the buttons from the last to the first. The test comes before the decrement, so
        // i runs from 9 to 0 without the unsigned counter wrapping inside the body.
        for (unsigned i = CHILD_PROFESSIONS; i-- > 0;) {
            const unsigned profession = PROFESSIONS[i];
            const FrameId button = GmSkAcqButton(m_frameId, PROFESSION_STYLES | (i == CHILD_PROFESSIONS - 1 ? 0x80000 : 0),
                                                 CHILD_PROFESSION_FIRST + i, 0);
            CtlBtnSetCodedText(button, TextEncodeId(ConstCharGetProfessionAbbrev(profession)));
            if (profession == own)
                FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
        }
        // SetCaption asserts its range, so a primary profession outside it falls back to 0.
        SetCaption(own < CHAR_PROFESSIONS ? own : 0);
        for (unsigned msg : {UI_MSG_ACCOUNT_FEATURE, UI_MSG_STAT_CHANGED, UI_MSG_VENDOR_REFUSED, UI_MSG_VENDOR_DONE,
                             UI_MSG_SKILL_UNLOCK_LISTS, UI_MSG_SKILL_UNLOCKED})
            FrameRegisterBroadcast(m_frameId, msg);
        ShowPoints();
        // An empty entry brings the page to its resting state: no kind, cost hidden, Unlock
        // disabled.
        OnSelect({});
        LogPrintf(LOG_INFO, "Vendor: skill unlock page");
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = c.x1 - c.x0;
        // An empty client area leaves the children where they were.
        if (w <= 0 || c.y1 <= c.y0)
            return;
        // y grows upward. top moves down from the upper edge and bottom moves up from the lower
        // one, and the list gets what is left between. In a client of 440 by 520 starting at 0,
        // top ends at 430 and bottom at 53 before the summary is considered.
        float top = c.y1 - LINE;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_HELP), {c.x0, top}, {w, LINE});
        top -= LINE / 2 + LINE;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_POINTS), {c.x0, top}, {w, LINE});
        // Nine gaps separate ten buttons: a width of 440 gives (440 - 36) / 10 = 40.4 each.
        const float bw = (w - GAP * (CHILD_PROFESSIONS - 1)) / CHILD_PROFESSIONS;
        top -= GAP + BUTTON_H;
        for (unsigned i = 0; i < CHILD_PROFESSIONS; ++i)
            FrameSetRect(FrameGetChild(m_frameId, CHILD_PROFESSION_FIRST + i), {c.x0 + i * (bw + GAP), top},
                         {std::max(0.0f, bw), BUTTON_H});
        top -= 12;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_UNLOCK), {c.x1 - 2 * BUTTON_W - GAP, c.y0}, {BUTTON_W, BUTTON_H});
        float bottom = c.y0 + BUTTON_H + GAP;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_COST), {c.x0, bottom}, {w, LINE});
        bottom += LINE + 5;
        const FrameId summary = FrameGetChild(m_frameId, CHILD_SUMMARY);
        // Preset to depleted, so a summary that gives no answer is hidden.
        uint32_t depleted = 1;
        FrameSendMsg(summary, VN_FEATURES_MSG_DEPLETED, nullptr, &depleted);
        // The summary is shown only if the list keeps at least 250. At height 520 it would keep
        // 430 - 91 = 339, so the summary fits; below a height of 431 it gives way to the list.
        const bool withSummary = !depleted && top - (bottom + SUMMARY_H + 2) >= LIST_MIN;
        if (withSummary) {
            FrameSetRect(summary, {c.x0, bottom}, {w, SUMMARY_H});
            bottom += SUMMARY_H + 2;
        }
        FrameShow(summary, withSummary);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_LIST), {c.x0, bottom}, {w, std::max(0.0f, top - bottom)});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Children go first at teardown, and some report a change as they go.
        if (FrameIsDestroying(m_frameId))
            return;
        if (n->childId == CHILD_LIST && n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION)
            OnSelect(Selection());
        else if (n->childId == CHILD_UNLOCK && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Unlock();
        else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        else if (n->childId >= CHILD_PROFESSION_FIRST && n->childId < CHILD_PROFESSION_FIRST + CHILD_PROFESSIONS &&
                 n->notifyId == CTL_BTN_NOTIFY_CHECKED)
            ProfessionChosen(PROFESSIONS[n->childId - CHILD_PROFESSION_FIRST]);
    }
    // Other stats are ignored. A change of the reward points can alter both the figure shown and
    // whether the selected skill is affordable.
    void StatChanged(uintptr_t stat) {
        if (stat == VN_STAT_REWARD_POINTS) {
            ShowPoints();
            UpdateButton();
        }
    }
    // Handles each broadcast that carries a record, checking its length before reading it.
    // Whatever is not about features or skill lists goes to m_transact.
    void Note(unsigned msg, const void* record, unsigned bytes) {
        if (msg == UI_MSG_ACCOUNT_FEATURE) {
            // A feature change can alter what is affordable, and it can also make the summary
            // appear or vanish, so the layout is redone too.
            OnSelect(Selection());
            FrameInvalidateLayout(m_frameId);
        } else if (msg == UI_MSG_SKILL_UNLOCK_LISTS) {
            if (bytes >= sizeof(CharCliSkillUnlockLists))
                Lists(*(const CharCliSkillUnlockLists*)record);
        } else if (msg == UI_MSG_SKILL_UNLOCKED) {
            if (bytes >= 4)
                Unlocked(*(const uint32_t*)record);
        } else if (m_transact.Note(m_frameId, msg, (const uint32_t*)record, bytes)) {
            // Reached only when m_transact accepts the message as concerning this page's request;
            // until then Unlock stays disabled.
            m_pending = false;
            UpdateButton();
        }
    }

private:
    GmSkillListEntry Selection() const {
        // Zeroed first, so an unanswered query reads as skill 0, which the callers take as no
        // selection.
        GmSkillListEntry e = {};
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_LIST), GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &e);
        return e;
    }
    void ShowPoints() {
        const TextParam params[] = {{TEXT_PARAM_NUM1, CharCliStatGet(VN_STAT_REWARD_POINTS)}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_POINTS), TextEncodeParams(TEXT_POINTS, params));
    }
    void SetCaption(unsigned profession) {
        ASSERT_TEXT(profession < CHAR_PROFESSIONS, "profession < CHAR_PROFESSIONS");
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(ConstCharGetProfessionName(profession))}, {}};
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_LIST), GM_CTL_SKILL_LIST_MSG_SET_CAPTION,
                     (void*)TextEncodeParams(TEXT_CAPTION, params), nullptr);
    }
    // Prices the given entry and refreshes the lines that depend on it. UpdateButton reads the
    // list's own selection again rather than e, so a call with an empty entry belongs after the
    // list has been cleared.
    void OnSelect(const GmSkillListEntry& e) {
        const bool open = e.skillId && !(e.flags & GM_SKILL_LIST_ENTRY_UNAVAILABLE);
        m_kind = VN_UNLOCK_KIND_NONE;
        if (open) {
            // A skill with flag 0x4 costs 3000 and is of kind 3; one without it costs 1000 and is
            // of kind 2.
            const bool costly = ConstSkillGetData(e.skillId).flags & SKILL_FLAG_COSTLY;
            m_kind = costly ? KIND_COSTLY : KIND;
            m_cost = costly ? COST_COSTLY : COST;
        }
        // Sent for a closed entry as well, with VN_UNLOCK_KIND_NONE, so the summary drops the
        // previous kind.
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_SUMMARY), VN_FEATURES_MSG_SET_KIND, (void*)(uintptr_t)m_kind, nullptr);
        const FrameId cost = FrameGetChild(m_frameId, CHILD_COST);
        if (open) {
            TArray<wchar_t> text;
            VnRewardCostText(&text, m_kind, m_cost);
            CtlTextSetCodedText(cost, text.Ptr());
            const uint32_t colour = VnRewardCanAfford(m_kind, m_cost) ? VN_COLOUR_SELECTED : VN_COLOUR_WARNING;
            FrameSendMsg(cost, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        }
        FrameShow(cost, open);
        UpdateButton();
    }
    void UpdateButton() {
        const GmSkillListEntry e = Selection();
        // The conditions are tested from left to right, so affordability is asked only for a
        // selected skill that can be unlocked. m_kind and m_cost must therefore be set before this
        // call.
        FrameEnable(FrameGetChild(m_frameId, CHILD_UNLOCK), !m_pending && e.skillId &&
                                                                !(e.flags & GM_SKILL_LIST_ENTRY_UNAVAILABLE) &&
                                                                VnRewardCanAfford(m_kind, m_cost));
    }
    void ProfessionChosen(unsigned profession) {
        // The old skills go at once, so they do not stand under the new caption while the answer
        // is awaited. Lists fills the list again when the broadcast arrives.
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_LIST), GM_CTL_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
        OnSelect({});
        LogPrintf(LOG_INFO, "Vendor: unlockable skills of profession %u asked", profession);
        // The profession sits in bits 16 to 23, so profession 10 adds 0xA0000. The shift is done
        // before the |. Unlock uses the low 16 bits of the same base code for a skill.
        CharCliRequestNpcInteract(CHAR_NPC_UNLOCK_SKILL | (profession & 0xFF) << 16);
        SetCaption(profession);
    }
    void Lists(const CharCliSkillUnlockLists& lists) {
        // The broadcast carries a transaction kind, and lists meant for another one are left
        // alone.
        if (lists.kind != CHAR_TRANSACTION_UNLOCK_SKILL)
            return;
        const FrameId list = FrameGetChild(m_frameId, CHILD_LIST);
        // Each reply replaces the list whole, so repeated replies do not pile up entries.
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
        for (uint32_t i = 0; i < lists.unlockedCount; ++i) {
            const GmSkillListEntry e = {Shown(lists.unlocked[i]), FLAGS_UNLOCKED};
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
        }
        for (uint32_t i = 0; i < lists.availableCount; ++i) {
            const GmSkillListEntry e = {Shown(lists.available[i]), 0};
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
        }
        LogPrintf(LOG_INFO, "Vendor: %u skills unlocked, %u to unlock", lists.unlockedCount, lists.availableCount);
        // The refill may have changed the selection, so cost, summary and button are worked out
        // afresh.
        OnSelect(Selection());
    }
    // Relies on UpdateButton for the checks: the button is enabled only with an affordable,
    // available skill selected and nothing pending, and here only the pending state and the skill
    // id are asserted.
    void Unlock() {
        ASSERT_TEXT(!m_pending, "!m_transactionPending");
        const GmSkillListEntry e = Selection();
        ASSERT_TEXT(e.skillId, "selection.skillId");
        const SkillId sent = Sent(e.skillId);
        LogPrintf(LOG_INFO, "Vendor: unlock skill %u", sent);
        // Only the low 16 bits carry the skill: id 1200 is sent as the base code plus 0x4B0.
        CharCliRequestNpcInteract(CHAR_NPC_UNLOCK_SKILL + (sent & 0xFFFF));
        m_transact.Issued();
        // Set before UpdateButton runs, which then disables Unlock so that a second click cannot
        // send another request.
        m_pending = true;
        UpdateButton();
    }
    void Unlocked(uint32_t skill) {
        const SkillId shown = Shown(skill);
        const FrameId list = FrameGetChild(m_frameId, CHILD_LIST);
        uint32_t copies = 0;
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)shown, &copies);
        // A skill not in the list, such as one of a profession not being shown, changes nothing
        // here.
        if (!copies)
            return;
        // The entry is removed and added again to change its flags, which leaves it listed but no
        // longer available. m_pending is not touched; that is left to the transaction's outcome in
        // Note.
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_REMOVE_ENTRY, (void*)(uintptr_t)shown, nullptr);
        const GmSkillListEntry e = {shown, FLAGS_UNLOCKED};
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
        LogPrintf(LOG_INFO, "Vendor: skill %u unlocked", shown);
        OnSelect(Selection());
    }

    bool m_pending = false;
    unsigned m_kind = VN_UNLOCK_KIND_NONE;
    uint32_t m_cost = 0;
    CVnTransact m_transact{CHAR_TRANSACTION_UNLOCK_SKILL, CHILD_BOX, SOUND_UNLOCKED};
};

}  // namespace

int VnUnlockSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: return 0;
    // For this broadcast p1 is the stat's number itself, while for those below it points at a
    // record whose length comes from FrameGetBroadcastBytes.
    case UI_MSG_STAT_CHANGED: UiCtlInstance::Ptr<CVnUnlockSkill>(*hdr)->StatChanged((uintptr_t)p1); return 0;
    case UI_MSG_ACCOUNT_FEATURE:
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
    case UI_MSG_SKILL_UNLOCK_LISTS:
    case UI_MSG_SKILL_UNLOCKED:
        UiCtlInstance::Ptr<CVnUnlockSkill>(*hdr)->Note(hdr->msgId, p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnUnlockSkill>(hdr, p1, p2);
}
