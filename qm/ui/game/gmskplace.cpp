// The skill place dialog: after a skill was acquired, the player may put it
// into one of the eight slots of the character's bar, shown as icons; a
// click chooses the slot whose skill the new one will replace, and enables
// Equip. Closed without a choice, it places the skill nowhere.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliacq.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmskilltip.h"
#include "qm/ui/game/gmviewdlg.h"

namespace {

// Builds the dialog from an offer, tracks which bar slot the player has picked, and sends one
// placement request when the dialog ends. The state is a heap-allocated Place in the dialog's user
// data, made in Create and deleted on destroy. A press on a slot travels as a notification to
// GmSkillPlaceProc, which calls Choose; that records the slot and invalidates the layout, and the
// next Layout pass moves the preview icon. Equip sends the chosen slot and destroys the dialog,
// while Cancel closes it, and the close query sends NO_SLOT. Skill bar broadcasts refill the slot
// icons without touching the choice.
enum : unsigned {
    CHILD_TITLE = 0,
    CHILD_LEARNED = 1,
    CHILD_SKILL = 2,
    CHILD_NO_ROOM = 3,
    CHILD_LATER = 4,
    CHILD_EQUIP = 5,
    CHILD_CANCEL = 6,
    CHILD_UNEQUIP = 8,
    CHILD_SLOT_FIRST = 9,
    CHILD_SKILL_NAME = 20,
    // Zero can be used again here because this code is looked up under a slot frame, while
    // CHILD_TITLE is looked up under the dialog.
    CHILD_SLOT_ICON = 0,  // a slot's icon
};
const unsigned TEXT_TITLE = 870, TEXT_LATER = 873, TEXT_NO_NAME = 3;
// Owned / not owned.
const unsigned TEXT_LEARNED[2] = {56176, 871}, TEXT_NO_ROOM[2] = {56177, 872}, TEXT_EQUIP[2] = {56175, 874},
               TEXT_CANCEL[2] = {24, 875};
const unsigned SLOT_CLICKED = FRAME_NOTIFY_EX;  // a slot icon was pressed
const int NO_SLOT = -1;
const float SLOT = 40, SLOT_GAP = 4, BUTTON_WIDTH = 110;
const FrameVec2 SIZE = {400, 330};

// Lives from Create to the destroy message. The slot is an index from 0 or NO_SLOT, and skill is 0
// if the offer was not usable.
struct Place {
    int slot;
    SkillId skill;
    bool owned;
};

Place* Of(FrameId dialog) {
    return (Place*)FrameGetUserData(dialog);
}

FrameId Child(FrameId dialog, unsigned code) {
    return FrameGetChild(dialog, code);
}

// Expects a frame run by SlotProc, since it reaches the image through that frame's child. For
// skill 0 the tip has to be removed, or an emptied slot would go on showing the tip of its former
// skill.
void SetIconSkill(FrameId icon, SkillId skill) {
    FrameSendMsg(FrameGetChild(icon, CHILD_SLOT_ICON), GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
    if (!skill) {
        FrameClearTip(icon);
        return;
    }
    const GmSkillTipCreate tip = {skill, 0, 0, CharCliAgentGetControlled(), 0};
    GmSkillTipSet(icon, tip);
}

// A slot icon: the skill icon, grown by a tenth on each side and raised
// while the mouse is over it; a click is told to the dialog.
int SlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE:
        // The icon takes no mouse input: the slot does.
        FrameSetMouseFlags(FrameCreate(hdr->frameId, FRAME_STYLE_FILL, CHILD_SLOT_ICON, GmCtlSkillImageProc, 0), 0,
                           0xFFFFFFFF);
        FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER, 0);
        break;
    // Reports the press and ends here without the base procedure. The same procedure also runs the
    // new skill's icon and the preview, so the dialog has to tell them apart by child code.
    case FRAME_MSG_MOUSE_DOWN: FrameNotify(hdr->frameId, SLOT_CLICKED, 0, nullptr); return 0;
    case FRAME_MSG_MOUSE_OVER:
        // Destroyed under the pointer, the slot is left after its icon has gone.
        if (const FrameId icon = FrameGetChild(hdr->frameId, CHILD_SLOT_ICON))
            FrameSendMsg(icon, GM_CTL_SKILL_IMAGE_MSG_SET_HOVER_HIGHLIGHT,
                         (void*)(uintptr_t)FrameIsMouseOver(hdr->frameId), nullptr);
        break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Reads the bar again in full, so it serves both the first fill and later changes. The skill
// starts at 0 for each slot, so a slot for which the getter writes nothing is shown empty.
void RefreshSlots(FrameId dialog) {
    const AgentId agent = CharCliAgentGetControlled();
    for (unsigned k = 0; k < CHAR_SKILL_HOTKEYS; ++k) {
        SkillId skill = 0;
        uint32_t copy = 0;
        CharCliSkillBarGet(agent, k, &skill, &copy);
        SetIconSkill(Child(dialog, CHILD_SLOT_FIRST + k), skill);
    }
}

void Create(FrameId dialog, const CharCliPlaceOffer* offer) {
    // A null offer, skill 0 and an id of SKILLS or more are all refused. The dialog still opens,
    // with skill 0 and not owned, and the name text below then avoids looking up a skill record.
    const bool valid = offer && offer->skill && offer->skill < SKILLS;
    if (!valid)
        LogPrintf(LOG_WARNING, "SkillPlace: an offer without a skill shows none");
    Place* p = new Place{NO_SLOT, valid ? offer->skill : 0, valid && offer->owned != 0};
    // Set before any child exists, so that a notification or layout arriving during creation
    // already finds the state.
    FrameSetUserData(dialog, (uintptr_t)p);
    // Index into the text pairs: 0 for a skill not yet owned, 1 for an owned one. An owned skill
    // therefore gets text 871 as its first line, and one not owned gets 56176.
    const unsigned owned = p->owned ? 1 : 0;
    FrameCreate(dialog, 0, CHILD_TITLE, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_TITLE), L"TxtTitle");
    FrameCreate(dialog, 0, CHILD_LEARNED, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_LEARNED[owned]), L"TxtLearned");
    // The skill in place of its card: its icon and name.
    const FrameId skill = FrameCreate(dialog, 0, CHILD_SKILL, SlotProc, 0, L"SkillInfo");
    SetIconSkill(skill, p->skill);
    FrameCreate(dialog, 0, CHILD_SKILL_NAME, CtlTextProc,
                (uintptr_t)TextEncodeId(p->skill ? ConstSkillGetData(p->skill).nameTextId : TEXT_NO_NAME));
    FrameCreate(dialog, 0, CHILD_NO_ROOM, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_NO_ROOM[owned]), L"TxtNoRoom");
    for (unsigned k = 0; k < CHAR_SKILL_HOTKEYS; ++k)
        FrameCreate(dialog, 0, CHILD_SLOT_FIRST + k, SlotProc, 0);
    // The new skill's icon over the chosen slot, hidden until one is chosen.
    SetIconSkill(FrameCreate(dialog, FRAME_STYLE_HIDDEN, CHILD_UNEQUIP, SlotProc, 0), p->skill);
    if (p->owned)
        FrameCreate(dialog, 0, CHILD_LATER, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_LATER), L"TxtLater");
    // Equip starts disabled because no slot is chosen yet; Choose enables it.
    FrameEnable(GmSkAcqButton(dialog, 0x24000, CHILD_EQUIP, TEXT_EQUIP[owned]), false);
    GmSkAcqButton(dialog, 0x20000, CHILD_CANCEL, TEXT_CANCEL[owned]);
    RefreshSlots(dialog);
    FrameRegisterBroadcast(dialog, UI_MSG_SKILL_BAR);
    GmSkAcqCenter(dialog, SIZE);
}

// Gives the lower left corner of slot k, with the row centred and y growing upwards. Eight slots
// take 40 * 8 + 4 * 7 = 348, so in a rectangle 400 wide the row starts 26 from the left and slot 7
// at 26 + 44 * 7 = 334. If the rectangle is narrower than the row, the row starts at its left edge
// and runs over the right one.
FrameVec2 SlotOffset(FrameRect r, unsigned k) {
    const float row = SLOT * CHAR_SKILL_HOTKEYS + SLOT_GAP * (CHAR_SKILL_HOTKEYS - 1);
    const float x0 = r.x0 + std::max(0.0f, (r.x1 - r.x0 - row) / 2);
    return {x0 + (SLOT + SLOT_GAP) * (float)k, r.y0 + GM_SKACQ_BUTTON_HEIGHT + GM_SKACQ_LINE * 2};
}

// Accepts NO_SLOT and does nothing, so Choose can clear the previous slot without asking whether
// there was one.
void Mark(FrameId dialog, int slot, bool marked) {
    if (slot == NO_SLOT)
        return;
    const FrameId icon = FrameGetChild(Child(dialog, CHILD_SLOT_FIRST + (unsigned)slot), CHILD_SLOT_ICON);
    FrameSendMsg(icon, GM_CTL_SKILL_IMAGE_MSG_SET_MARK, (void*)(uintptr_t)marked, nullptr);
}

FrameVec2 SlotOffset(FrameRect r, unsigned k);

// The new skill's icon directly above the chosen slot, of its size.
void PlaceMark(FrameId dialog, const Place* p, FrameRect r) {
    const FrameId mark = Child(dialog, CHILD_UNEQUIP);
    ASSERT_TEXT(mark, "unequipId");
    // Until a slot is chosen the preview stays hidden, as this is the only place that shows it.
    if (!p || p->slot == NO_SLOT)
        return;
    const FrameVec2 at = SlotOffset(r, (unsigned)p->slot);
    FrameSetRect(mark, {at.x, at.y + SLOT + 2}, {SLOT, SLOT});
    FrameShow(mark, true);
}

void Layout(FrameId dialog, FrameRect r) {
    // An empty or inverted rectangle would give negative widths, so the children keep their
    // places.
    if (r.x1 <= r.x0 || r.y1 <= r.y0)
        return;
    // The button layout gets r by pointer, so the rows and slots have to be placed after it, from
    // r as it leaves it.
    GmSkAcqLayButtons(dialog, CHILD_EQUIP, CHILD_CANCEL, BUTTON_WIDTH, &r);
    const float width = r.x1 - r.x0;
    float top = r.y1;
    // Stacks full-width rows downwards from the top edge; each call lowers top by its height. The
    // slots and the later text are placed from the bottom edge instead, so they don't depend on
    // these rows.
    auto row = [&](unsigned code, float height) {
        top -= height;
        FrameSetRect(Child(dialog, code), {r.x0, top}, {width, height});
    };
    row(CHILD_TITLE, GM_SKACQ_LINE);
    row(CHILD_LEARNED, GM_SKACQ_LINE);
    top -= SLOT + SLOT_GAP;
    FrameSetRect(Child(dialog, CHILD_SKILL), {r.x0, top}, {SLOT, SLOT});
    FrameSetRect(Child(dialog, CHILD_SKILL_NAME), {r.x0 + SLOT + SLOT_GAP, top}, {width - SLOT - SLOT_GAP, SLOT});
    row(CHILD_NO_ROOM, GM_SKACQ_LINE);
    for (unsigned k = 0; k < CHAR_SKILL_HOTKEYS; ++k)
        FrameSetRect(Child(dialog, CHILD_SLOT_FIRST + k), SlotOffset(r, k), {SLOT, SLOT});
    // This child exists only for an owned skill.
    if (const FrameId later = Child(dialog, CHILD_LATER))
        FrameSetRect(later, {r.x0, r.y0}, {width, GM_SKACQ_LINE});
    PlaceMark(dialog, Of(dialog), r);
}

// Takes a child code, not an index: code 11 is slot 2. The caller has checked that the code lies
// in the slot range.
void Choose(FrameId dialog, Place* p, unsigned code) {
    const int slot = (int)(code - CHILD_SLOT_FIRST);
    // Needed for more than saving work: with the same slot twice, the two calls below would set
    // its mark and then clear it again.
    if (slot == p->slot)
        return;
    Mark(dialog, slot, true);
    Mark(dialog, p->slot, false);
    p->slot = slot;
    // The preview icon is moved by the layout pass, so without this it would stay over the former
    // slot or remain hidden.
    FrameInvalidateLayout(dialog);
    FrameEnable(Child(dialog, CHILD_EQUIP), true);
}

}  // namespace

int GmSkillPlaceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId dialog = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: Create(dialog, (const CharCliPlaceOffer*)*(const uintptr_t*)p1); break;
    case FRAME_MSG_DESTROY:
        delete Of(dialog);
        FrameSetUserData(dialog, 0);
        break;
    // Tells the character client that the skill goes nowhere. Equip destroys the dialog directly
    // instead of closing it, so that its own request is not followed by this one.
    case FRAME_MSG_CLOSE_QUERY: CharCliRequestSkillPlace(NO_SLOT); break;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = SIZE; return 0;
    case FRAME_MSG_LAYOUT: Layout(dialog, ((const FrameMsgLayout*)p1)->client); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        Place* p = Of(dialog);
        if (!p)
            break;
        // The range test drops presses on the new skill's icon (2) and on the preview (8), which
        // send the same notification.
        if (n->childId >= CHILD_SLOT_FIRST && n->childId < CHILD_SLOT_FIRST + CHAR_SKILL_HOTKEYS &&
            n->notifyId == SLOT_CLICKED) {
            Choose(dialog, p, n->childId);
            return 0;
        }
        if (n->childId == CHILD_EQUIP && n->notifyId == CTL_BTN_NOTIFY_CLICKED && p->slot != NO_SLOT) {
            CharCliRequestSkillPlace(p->slot);
            FrameDestroy(dialog);
            return 0;
        }
        if (n->childId == CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameClose(dialog);
            return 0;
        }
        break;
    }
    // The message starts with an agent id; changes to another agent's bar are ignored.
    case UI_MSG_SKILL_BAR:
        if (p1 && *(const AgentId*)p1 == CharCliAgentGetControlled())
            RefreshSlots(dialog);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
