// The skill tome dialog: using a tome, the player picks one of the account's
// unlocked skills of the tome's profession and kind, whose campaign the
// account has, to learn.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/const/constchar.h"
#include "qm/item/cli/itemclitome.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmviewdlg.h"

namespace {

// Lists the skills a tome can teach and sends the player's pick to the item client. Create copies
// the tome into the dialog's user data, sets up the list and registers for broadcasts; the destroy
// message deletes the copy. Fill rebuilds the list from the account and character state, at
// creation and again whenever unlocks or owned skills change, and ends in UpdateLearn, which sets
// the Learn button from the selection. The dialog closes after Learn or Cancel, when the tome's
// item leaves its slot, or when the character no longer has the tome's profession.
enum : unsigned { CHILD_LEARN = 0, CHILD_CANCEL = 1, CHILD_LIST = 2, CHILD_PROMPT = 3 };
const unsigned TEXT_LEARN = 58763, TEXT_PROMPT = 58764, TEXT_CAPTION_ELITE = 58898, TEXT_CAPTION = 58899,
               TEXT_CANCEL = 24;
const unsigned UI_MSG_PROFESSIONS = 0x1000004e, UI_MSG_OWNED_SKILL_ADDED = 0x10000051,
               UI_MSG_OWNED_SKILL_REMOVED = 0x10000060, UI_MSG_ITEM_LEFT_SLOT = 0x100000ef;
const unsigned BUTTON_STYLES = 0x20100;
const uint32_t LIST_OPTIONS = ~2u, LIST_PREF_TYPE = 2;
// Put on skills the character already has: they stay in the list, but the second flag keeps Learn
// disabled.
const uint32_t OWNED_FLAGS = GM_SKILL_LIST_ENTRY_UNAVAILABLE | GM_SKILL_LIST_ENTRY_MARK_A;
const float BUTTON_WIDTH = 100;
const FrameVec2 SIZE = {380, 420};

ItemCliTomeUse* Of(FrameId dialog) {
    return (ItemCliTomeUse*)FrameGetUserData(dialog);
}

FrameId List(FrameId dialog) {
    return FrameGetChild(dialog, CHILD_LIST);
}

// The entry is zeroed first, so if the list writes nothing, skill 0 is returned, which the callers
// take as no selection.
GmSkillListEntry Selection(FrameId dialog) {
    GmSkillListEntry e = {};
    FrameSendMsg(List(dialog), GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &e);
    return e;
}

void UpdateLearn(FrameId dialog) {
    const GmSkillListEntry e = Selection(dialog);
    FrameEnable(FrameGetChild(dialog, CHILD_LEARN), e.skillId && !(e.flags & GM_SKILL_LIST_ENTRY_MARK_A));
}

// Safe to repeat at any time after Create has made the list and the Learn button.
void Fill(FrameId dialog, const ItemCliTomeUse& tome) {
    const FrameId list = List(dialog);
    // Read before the list is cleared, so that a refresh caused by a broadcast doesn't lose the
    // player's selection.
    const GmSkillListEntry selected = Selection(dialog);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
    // The unlocks come with the account's records; before them there is nothing to offer.
    if (!AccountCliGetSkillUnlocks())
        LogPrintf(LOG_WARNING, "SkillTome: the account's skill unlocks have not arrived; the list is empty");
    unsigned offered = 0, learnable = 0;
    // Starts at 1 because 0 means no skill.
    for (SkillId skill = 1; skill < SKILLS; ++skill) {
        if (!AccountCliIsSkillUnlocked(skill))
            continue;
        const ConstSkill& record = ConstSkillGetData(skill);
        // A record whose id differs from its index is passed over. Both sides of the elite test
        // are reduced to true or false, as one is a masked flag bit and the other may be any
        // nonzero value.
        if (record.id != skill || record.profession != tome.profession ||
            ((record.flags & SKILLFLAG_ELITE) != 0) != (tome.elite != 0))
            continue;
        if (!GmSkAcqCampaignOwned(record.chapter))
            continue;
        const GmSkillListEntry e = {skill, CharCliSkillGetOwnedCopies(skill) ? OWNED_FLAGS : 0};
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
        ++offered;
        // Counts entries without the owned flags. Of 12 skills offered, with 5 already owned, 7
        // are to learn.
        learnable += e.flags == 0;
    }
    LogPrintf(LOG_INFO, "SkillTome: tome %u offers %u skills, %u to learn", tome.item, offered, learnable);
    if (selected.skillId)
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SELECT_SKILL, (void*)(uintptr_t)selected.skillId, nullptr);
    // Asks the list again instead of relying on the saved entry, since the selected skill may have
    // gone from the list or become owned in the meantime.
    UpdateLearn(dialog);
}

void Create(FrameId dialog, const ItemCliTomeUse* use) {
    // The item client refuses such tomes where they enter; one that still comes lists nothing.
    ItemCliTomeUse* tome = new ItemCliTomeUse(use ? *use : ItemCliTomeUse{});
    // The replacement profession lies one past the valid range, so the profession test in Fill has
    // nothing to match, and the same holds for every later refill.
    if (!tome->item || tome->profession >= CHAR_PROFESSIONS) {
        LogPrintf(LOG_WARNING, "SkillTome: tome %u of profession %u lists nothing", tome->item, tome->profession);
        tome->item = 0;
        tome->profession = CHAR_PROFESSIONS;
    }
    // The procedure reads the tome from here, so it is stored before the children that can send
    // notifications exist.
    FrameSetUserData(dialog, (uintptr_t)tome);
    GmSkAcqButton(dialog, BUTTON_STYLES, CHILD_LEARN, TEXT_LEARN);
    GmSkAcqButton(dialog, BUTTON_STYLES, CHILD_CANCEL, TEXT_CANCEL);
    const FrameId list = FrameCreate(dialog, 0, CHILD_LIST, GmCtlSkillListProc, 0);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_OPTIONS, (void*)(uintptr_t)LIST_OPTIONS, nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)(uintptr_t)CharCliAgentGetControlled(), nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)LIST_PREF_TYPE, nullptr);
    // Passed to the text helper as its buffer, and kept alive until the caption message has been
    // handled.
    TArray<wchar_t> caption;
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_CAPTION,
                 (void*)GmSkAcqProfessionText(&caption, tome->elite ? TEXT_CAPTION_ELITE : TEXT_CAPTION, 0,
                                              tome->profession, 0),
                 nullptr);
    FrameCreate(dialog, 0x100, CHILD_PROMPT, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_PROMPT));
    // Comes after the buttons and the list settings, because Fill also sets the state of Learn.
    Fill(dialog, *tome);
    for (unsigned msg : {UI_MSG_PROFESSIONS, UI_MSG_OWNED_SKILL_ADDED, UI_MSG_OWNED_SKILLS, UI_MSG_OWNED_SKILL_REMOVED,
                         UI_MSG_ITEM_LEFT_SLOT, UI_MSG_SKILL_UNLOCKED, UI_MSG_ACCOUNT_SKILL_UNLOCKS})
        FrameRegisterBroadcast(dialog, msg);
    GmSkAcqCenter(dialog, SIZE);
}

// The buttons take their place first, the prompt gets the top line and the list the rest, with
// half a line free above and below. With a line of 20 and 300 left over, the list is 300 - 30 - 10
// = 260 high; if too little is left, its height is 0, not negative.
void Layout(FrameId dialog, FrameRect r) {
    if (r.x1 <= r.x0 || r.y1 <= r.y0)
        return;
    GmSkAcqLayButtons(dialog, CHILD_LEARN, CHILD_CANCEL, BUTTON_WIDTH, &r);
    const float width = r.x1 - r.x0;
    FrameSetRect(FrameGetChild(dialog, CHILD_PROMPT), {r.x0, r.y1 - GM_SKACQ_LINE}, {width, GM_SKACQ_LINE});
    r.y1 -= GM_SKACQ_LINE + GM_SKACQ_LINE / 2;
    r.y0 += GM_SKACQ_LINE / 2;
    FrameSetRect(List(dialog), {r.x0, r.y0}, {width, std::max(0.0f, r.y1 - r.y0)});
}

// The character's professions changed: a tome of neither closes. The
// professions are read from the build, as not every sender gives both.
void ProfessionsChanged(FrameId dialog, const ItemCliTomeUse& tome, const uint32_t* w) {
    const AgentId controlled = CharCliAgentGetControlled();
    // The first word of the message is the agent; only the controlled character matters.
    if (!w || w[0] != controlled)
        return;
    const CharCliProfessions prof = CharCliBuildGetProfessions(controlled);
    // A primary profession of none doesn't count as a change, so the dialog stays open. A tome of
    // profession 3 stays for a character with 3 and 5, and closes for one with 1 and 5.
    if (prof.primary != CHAR_PROFESSION_NONE && tome.profession != prof.primary && tome.profession != prof.secondary)
        FrameDestroy(dialog);
}

}  // namespace

int GmSkillTomeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId dialog = hdr->frameId;
    // Class messages (info, init, exit) come without a frame.
    ItemCliTomeUse* tome = hdr->msgId == FRAME_MSG_CLASS_INFO || !dialog ? nullptr : Of(dialog);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: Create(dialog, (const ItemCliTomeUse*)*(const uintptr_t*)p1); break;
    case FRAME_MSG_DESTROY:
        delete tome;
        FrameSetUserData(dialog, 0);
        break;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = SIZE; return 0;
    case FRAME_MSG_LAYOUT: Layout(dialog, ((const FrameMsgLayout*)p1)->client); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // Without the tome there is nothing to act on, so the base procedure gets the
        // notification.
        if (!tome)
            break;
        if (n->childId == CHILD_LIST && n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION) {
            UpdateLearn(dialog);
        } else if (n->childId == CHILD_LEARN && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            const GmSkillListEntry e = Selection(dialog);
            // Learn is enabled only with a skill selected, so an empty selection here would mean
            // that button and list have fallen out of step.
            ASSERT_TEXT(e.skillId, "selection.skillId");
            // Has to come before the destroy call, which leads to the tome being deleted.
            ItemCliRequestUseOnSkill(tome->item, e.skillId);
            FrameDestroy(dialog);
            return 0;
        } else if (n->childId == CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameDestroy(dialog);
            return 0;
        }
        break;
    }
    case UI_MSG_PROFESSIONS:
        if (tome)
            ProfessionsChanged(dialog, *tome, (const uint32_t*)p1);
        return 0;
    // Each of these can change which skills are offered or which are marked as owned, so the list
    // is built anew rather than patched.
    case UI_MSG_OWNED_SKILL_ADDED:
    case UI_MSG_OWNED_SKILLS:
    case UI_MSG_OWNED_SKILL_REMOVED:
    case UI_MSG_SKILL_UNLOCKED:
    case UI_MSG_ACCOUNT_SKILL_UNLOCKS:
        if (tome)
            Fill(dialog, *tome);
        return 0;
    case UI_MSG_ITEM_LEFT_SLOT:
        // The second word of the message is the item; other items leaving their slots don't
        // matter.
        if (tome && p1 && ((const uint32_t*)p1)[1] == tome->item)
            FrameDestroy(dialog);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
