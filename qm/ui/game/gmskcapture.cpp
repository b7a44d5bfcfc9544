// The skill capture dialog: the bosses the player defeated and the skills
// that may be captured from them, in a skill list; the player captures one
// or declines. Closed by other means, it declines.
#include <algorithm>
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliacq.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/const/constchar.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmviewdlg.h"

namespace {

// These codes are how every later step finds a child again, so creation, layout and notifications
// must agree on them. The rows from CHILD_BOSS_FIRST are children of the CHILD_BOSSES frame, not
// of the dialog.
enum : unsigned {
    CHILD_ACCEPT = 0,
    CHILD_DECLINE = 1,
    CHILD_BOSSES = 2,
    CHILD_LIST = 3,
    CHILD_PROMPT = 4,
    CHILD_STATUS = 5,
    CHILD_BOSS_FIRST = 100,  // the boss list's rows
};
const unsigned TEXT_PROMPT = 861, TEXT_ACCEPT = 863, TEXT_DECLINE = 864, TEXT_SOME_NEW = 865, TEXT_ALL_OWNED = 866,
               TEXT_NONE = 867, TEXT_CAPTION_TWO = 868, TEXT_CAPTION_ONE = 869, TEXT_NO_CAMPAIGN = 71304,
               TEXT_NO_NAME = 3;
const unsigned BUTTON_STYLES = 0x220000;
// The unavailable bit is the one UpdateAccept tests, so an owned skill can be listed and selected
// but not captured.
const uint32_t OWNED_FLAGS = GM_SKILL_LIST_ENTRY_UNAVAILABLE | GM_SKILL_LIST_ENTRY_MARK_A;
const float BUTTON_WIDTH = 120, BOSS_INDENT = 20;
const FrameVec2 SIZE = {380, 440};

// The boss count outlives the offer here, because Layout needs it each time it runs and the offer
// is only read during Create.
struct Capture {
    unsigned bosses;
};

FrameId Child(FrameId dialog, unsigned code) {
    return FrameGetChild(dialog, code);
}

// The entry starts zeroed, so a list that fills nothing in reads as skill 0, which the callers
// take for no selection.
GmSkillListEntry Selection(FrameId dialog) {
    GmSkillListEntry e = {};
    FrameSendMsg(Child(dialog, CHILD_LIST), GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &e);
    return e;
}

bool CampaignOwned(SkillId skill) {
    return GmSkAcqCampaignOwned(ConstSkillGetData(skill).chapter);
}

// Must run after anything that can change the selection or the ownership of the selected skill:
// the end of Create, OwnedChanged and the list's selection notification all call it.
void UpdateAccept(FrameId dialog) {
    const GmSkillListEntry e = Selection(dialog);
    // Fresh means that a skill is selected and its entry is not marked as owned. The campaign is
    // tested apart from this, because only a fresh skill without its campaign gets the explaining
    // tip.
    const bool fresh = e.skillId && !(e.flags & GM_SKILL_LIST_ENTRY_UNAVAILABLE);
    const FrameId accept = Child(dialog, CHILD_ACCEPT);
    FrameEnable(accept, fresh && CampaignOwned(e.skillId));
    if (fresh && !CampaignOwned(e.skillId)) {
        TArray<wchar_t> name, chapter, tip;
        TextBufferEncodeId(&name, ConstSkillGetData(e.skillId).nameTextId);
        TextBufferEncodeId(&chapter, ConstChapterGetNameText(ConstSkillGetData(e.skillId).chapter));
        const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {TEXT_PARAM_SEGMENT1 + 1, 0, chapter.Ptr()}, {}};
        const wchar_t* coded = TextBufferEncodeParams(&tip, TEXT_NO_CAMPAIGN, p);
        // The size is in bytes and counts the terminating zero: a coded text of 10 characters
        // passes 11 * 2 = 22 bytes with the two-byte wchar_t of Windows.
        FrameSetTip(accept, 0, UiTipTextProc, coded, (unsigned)((wcslen(coded) + 1) * sizeof(wchar_t)));
    } else {
        FrameClearTip(accept);
    }
}

// Builds the children from the offer, fills the list, then sets the button's state from it. The
// offer pointer is not kept past this call.
void Create(FrameId dialog, const CharCliCaptureOffer* offer) {
    // The client refuses such offers where they enter; one that still comes shows nothing.
    static const CharCliCaptureOffer NONE = {};
    // The null test comes first, since the rest read through the pointer. A missing skill array is
    // accepted when the skill count is 0, while bosses are required.
    if (!offer || !offer->bossCount || offer->bossCount > CHAR_CAPTURE_BOSSES_MAX ||
        offer->skillCount > CHAR_CAPTURE_SKILLS_MAX || !offer->bosses || (offer->skillCount && !offer->skills)) {
        LogPrintf(LOG_WARNING, "SkillCapture: an offer without bosses or past a limit shows nothing");
        // With the empty offer both loops below run zero times and the status becomes TEXT_NONE,
        // so the player still gets a dialog that can be declined.
        offer = &NONE;
    }
    // Allocated after the offer may have been replaced, so the count matches the rows made below.
    // The dialog owns it until FRAME_MSG_DESTROY.
    FrameSetUserData(dialog, (uintptr_t) new Capture{offer->bossCount});
    GmSkAcqButton(dialog, BUTTON_STYLES, CHILD_ACCEPT, TEXT_ACCEPT);
    GmSkAcqButton(dialog, BUTTON_STYLES, CHILD_DECLINE, TEXT_DECLINE);
    const FrameId bosses = FrameCreate(dialog, 0, CHILD_BOSSES, CtlDefProc, 0);
    for (uint32_t i = 0; i < offer->bossCount; ++i) {
        // The name is the coded text the services gave.
        const wchar_t* name = CharCliAgentGetName(offer->bosses[i]);
        FrameCreate(bosses, 0x80000, CHILD_BOSS_FIRST + i, CtlTextProc, (uintptr_t)(name ? name : TextEncodeId(TEXT_NO_NAME)));
    }
    const FrameId list = FrameCreate(dialog, 0, CHILD_LIST, GmCtlSkillListProc, 0);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_OPTIONS, nullptr, nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)(uintptr_t)CharCliAgentGetControlled(), nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, nullptr, nullptr);
    FrameCreate(dialog, 0, CHILD_PROMPT, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_PROMPT));
    const CharCliProfessions prof = CharCliBuildGetProfessions(CharCliAgentGetControlled());
    TArray<wchar_t> caption;
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_CAPTION,
                 (void*)GmSkAcqProfessionText(&caption, TEXT_CAPTION_ONE, TEXT_CAPTION_TWO, prof.primary, prof.secondary),
                 nullptr);
    // Counts the offered skills the character does not own; it only serves to choose the status
    // text.
    unsigned fresh = 0;
    for (uint32_t i = 0; i < offer->skillCount; ++i) {
        const bool owned = CharCliSkillGetOwnedCopies(offer->skills[i]) != 0;
        const GmSkillListEntry e = {offer->skills[i], owned ? OWNED_FLAGS : 0};
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
        fresh += owned ? 0 : 1;
    }
    // With no skills the first text is chosen. With three skills of which one is owned, fresh is 2
    // and the text is TEXT_SOME_NEW; with all three owned, fresh is 0 and it is TEXT_ALL_OWNED.
    const unsigned status = !offer->skillCount ? TEXT_NONE : fresh ? TEXT_SOME_NEW : TEXT_ALL_OWNED;
    FrameCreate(dialog, 0, CHILD_STATUS, CtlTextProc, (uintptr_t)TextEncodeId(status));
    // Needs both the accept button and the filled list, so it stays behind their creation.
    UpdateAccept(dialog);
    FrameRegisterBroadcast(dialog, UI_MSG_OWNED_SKILLS);
    FrameRegisterBroadcast(dialog, UI_MSG_SKILL_CAPTURE_END);
    GmSkAcqCenter(dialog, SIZE);
}

// An offered skill the character came to own elsewhere turns into an owned entry.
void OwnedChanged(FrameId dialog) {
    const FrameId list = Child(dialog, CHILD_LIST);
    // Read before the loop, because removing the selected skill's entry would lose the selection
    // that is restored afterwards.
    const GmSkillListEntry selected = Selection(dialog);
    TArray<GmSkillListEntry> entries;
    // The list keeps no enumeration: the entries are asked one skill at a time.
    for (SkillId skill = 1; skill < SKILLS; ++skill) {
        uint32_t copies = 0;
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skill, &copies);
        // Entries already marked as owned pass this test too and are put back with the same flags,
        // so handling the message again changes nothing in their state.
        if (copies && CharCliSkillGetOwnedCopies(skill)) {
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_REMOVE_ENTRY, (void*)(uintptr_t)skill, nullptr);
            const GmSkillListEntry e = {skill, OWNED_FLAGS};
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
        }
    }
    if (selected.skillId)
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SELECT_SKILL, (void*)(uintptr_t)selected.skillId, nullptr);
    // The selected skill may be the one that just became owned, in which case the accept button
    // has to go off.
    UpdateAccept(dialog);
}

// Works from the top down with y growing upward: status, an empty line, prompt, bosses, another
// empty line, and the list in what remains. With two bosses the part above the list takes 20 + 20
// + 20 + 40 + 20 = 120.
void Layout(FrameId dialog, FrameRect r) {
    if (r.x1 <= r.x0 || r.y1 <= r.y0)
        return;
    // Raises the bottom of r past the buttons, so it must run before r.y0 is used to place or
    // clamp anything.
    GmSkAcqLayButtons(dialog, CHILD_ACCEPT, CHILD_DECLINE, BUTTON_WIDTH, &r);
    const float width = r.x1 - r.x0;
    float top = r.y1;
    // Moves the shared top down by the height and puts the child there. Its position stops at r.y0
    // when the space runs out, while top itself may go on below it.
    auto row = [&](unsigned code, float indent, float height) {
        top -= height;
        FrameSetRect(Child(dialog, code), {r.x0 + indent, std::max(r.y0, top)},
                     {std::max(0.0f, width - indent), std::max(0.0f, height)});
    };
    const Capture* c = (const Capture*)FrameGetUserData(dialog);
    row(CHILD_STATUS, 0, GM_SKACQ_LINE);
    top -= GM_SKACQ_LINE;
    row(CHILD_PROMPT, 0, GM_SKACQ_LINE);
    row(CHILD_BOSSES, BOSS_INDENT, GM_SKACQ_LINE * (float)c->bosses);
    const FrameId bosses = Child(dialog, CHILD_BOSSES);
    // The rows' places are relative to the boss frame, whose bottom is 0. With three bosses, row 0
    // lies at y 40, row 1 at 20 and row 2 at 0, which keeps the offer's order from top to bottom.
    for (unsigned i = 0; i < c->bosses; ++i)
        FrameSetRect(Child(bosses, CHILD_BOSS_FIRST + i), {0, GM_SKACQ_LINE * (float)(c->bosses - 1 - i)},
                     {std::max(0.0f, width - BOSS_INDENT), GM_SKACQ_LINE});
    top -= GM_SKACQ_LINE;
    // The list takes whatever height is left, down to 0 when the rows above have used it all.
    FrameSetRect(Child(dialog, CHILD_LIST), {r.x0, r.y0}, {width, std::max(0.0f, top - r.y0)});
}

}  // namespace

int GmSkillCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId dialog = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // p1 points at the creation parameter, and that parameter's value is the pointer to the offer,
    // hence the two steps.
    case FRAME_MSG_CREATE: Create(dialog, (const CharCliCaptureOffer*)*(const uintptr_t*)p1); break;
    case FRAME_MSG_DESTROY:
        delete (Capture*)FrameGetUserData(dialog);
        FrameSetUserData(dialog, 0);
        break;
    case FRAME_MSG_CLOSE_QUERY: CharCliRequestSkillCaptureCancel(); break;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = SIZE; return 0;
    case FRAME_MSG_LAYOUT: Layout(dialog, ((const FrameMsgLayout*)p1)->client); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->childId == CHILD_LIST && n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION) {
            UpdateAccept(dialog);
        } else if (n->childId == CHILD_ACCEPT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            const GmSkillListEntry e = Selection(dialog);
            // UpdateAccept enables the button only for a selected skill, so a click without one
            // breaks that rule.
            ASSERT_TEXT(e.skillId, "selection.skillId");
            CharCliRequestSkillCapture(e.skillId);
            FrameDestroy(dialog);
            // The dialog has just been destroyed, so the message does not go on to the base
            // procedure.
            return 0;
        } else if (n->childId == CHILD_DECLINE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            CharCliRequestSkillCaptureCancel();
            FrameDestroy(dialog);
            return 0;
        }
        break;
    }
    case UI_MSG_OWNED_SKILLS: OwnedChanged(dialog); return 0;
    // The capture was ended from elsewhere, so the dialog goes without sending a cancel request.
    case UI_MSG_SKILL_CAPTURE_END: FrameDestroy(dialog); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
