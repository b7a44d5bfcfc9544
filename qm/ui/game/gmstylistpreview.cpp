// The stylist's preview: the player's figure with the chosen look, wearing
// the player's equipment (the helm only when the helm box asks for it),
// turned and zoomed with the mouse, faded in after each change of look.
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/composite/composite.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmstylist.h"

namespace {

// Keeps a copy of the chosen values and turns them into what one child doll shows. A message
// changes one value, then Dress sends the equipment and the composed appearance again; equipment
// broadcasts take the same path without changing a value. The composed word starts from the
// player's current appearance on each pass, so values that do not fit their slot show as the
// player's own. Except for a change of size, Dress also restarts the fade, which the timer carries
// to full opacity.
const unsigned CHILD_DOLL = 0;
const unsigned DOLL_STYLE = DOLL_STYLE_BACKGROUND | FRAME_STYLE_NORMALISED | FRAME_STYLE_FILL;
const uint32_t BACKGROUND = 0xFF808080;
const unsigned VIEW_PRESET = 3;
// The item types a helm box hides.
const unsigned HELM_TYPES[] = {45, 16};
const unsigned TIMER_FADE = 0;
const float FADE_STEP = 1.0f / 60;

// Slots 7 and 8 show only with their visibility bits, which the character
// client does not keep yet: they stay empty, as on the dye window's doll.
bool SlotShown(unsigned slot) {
    return slot != 7 && slot != 8;
}

// An empty slot or an item that does not validate is no helm. The check comes before
// ItemCliGetData, so data is read only for a valid item.
bool IsHelm(ItemId item) {
    if (!item || !ItemCliValidate(item))
        return false;
    for (unsigned type : HELM_TYPES)
        if (ItemCliGetData(item).type == type)
            return true;
    return false;
}

// Gives 0 when no player is controlled, which callers then use as a plain appearance word.
uint32_t PlayerAppearance() {
    const HCompositePlayer player = CompositeGetControlledPlayer();
    return player ? CompositeGetAppearance(player) : 0;
}

// The doll is the only child; the choice, the helm flag and the fade are the state.
class CGmStylistPreview : public CUiCtl {
public:
    void OnCreate(void*) override {
        const uint32_t player = PlayerAppearance();
        // The preview starts on the player's own look. The values are given by position, so their
        // order must match GmStylistChoice: style, colour, skin, face, size, flip.
        m_choice = {CharCliAppearanceDecode(CHAR_APPEARANCE_HAIR_STYLE, player),
                    CharCliAppearanceDecode(CHAR_APPEARANCE_HAIR_COLOR, player),
                    CharCliAppearanceDecode(CHAR_APPEARANCE_SKIN_COLOR, player),
                    CharCliAppearanceDecode(CHAR_APPEARANCE_FACE, player), GmStylistSizeOf(player), false};
        const FrameId doll = FrameCreate(m_frameId, DOLL_STYLE, CHILD_DOLL, GmDollProc, 0, L"Doll");
        FrameSendMsg(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)player, nullptr);
        const uint32_t background[2] = {BACKGROUND, 1}, mouse[3] = {1, 1, VIEW_PRESET}, view[2] = {VIEW_PRESET, 1};
        FrameSendMsg(doll, DOLL_MSG_BACKGROUND, (void*)background, nullptr);
        FrameSendMsg(doll, DOLL_MSG_MOUSE, (void*)mouse, nullptr);
        FrameSendMsg(doll, DOLL_MSG_VIEW, (void*)view, nullptr);
        // Both broadcasts lead to Redress, so the figure follows what the player puts on or takes
        // off.
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_EQUIPPED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_UNEQUIPPED);
        // Needs the doll made above, and m_choice filled, since it sends both equipment and look.
        Dress(false);
    }
    void OnTimer(const FrameMsgTimer* t) override {
        if (t->code != TIMER_FADE)
            return;
        // The step clamps m_fade.current to the target, so the value sent last is exactly 1.
        const bool going = GmStylistFadeStep(&m_fade, t->seconds);
        FrameSendMsg(Doll(), DOLL_MSG_OPACITY, &m_fade.current, nullptr);
        if (going)
            FrameSetTimer(m_frameId, TIMER_FADE, FADE_STEP);
    }

    // Values are stored unchecked. The window sends ~0u for a picker without choices, and
    // composing then leaves the player's value in that slot.
    void Message(unsigned msgId, uintptr_t value) {
        const unsigned v = (unsigned)value;
        switch (msgId) {
        case GM_STYLIST_PREVIEW_MSG_FACE: m_choice.face = v; break;
        case GM_STYLIST_PREVIEW_MSG_FLIP_SEX: m_choice.flipSex = value != 0; break;
        case GM_STYLIST_PREVIEW_MSG_COLOR: m_choice.color = v; break;
        case GM_STYLIST_PREVIEW_MSG_STYLE: m_choice.style = v; break;
        case GM_STYLIST_PREVIEW_MSG_SIZE: m_choice.size = v; break;
        case GM_STYLIST_PREVIEW_MSG_SKIN: m_choice.skin = v; break;
        case GM_STYLIST_PREVIEW_MSG_HELM:
            m_helm = value != 0;
            LogPrintf(LOG_INFO, "Stylist: helm %s", m_helm ? "shown" : "hidden");
            break;
        // An unknown message returns before Dress, so it neither redraws the doll nor restarts the
        // fade.
        default: return;
        }
        Dress(msgId == GM_STYLIST_PREVIEW_MSG_SIZE);
    }
    // The player changed equipment while the window is open.
    void Redress() { Dress(false); }

private:
    FrameId Doll() const { return FrameGetChild(m_frameId, CHILD_DOLL); }
    void Dress(bool sizeOnly) {
        const FrameId doll = Doll();
        // The doll gets a message for each slot, also for empty ones: item 0 clears a piece that
        // was taken off or a helm that is now hidden.
        for (unsigned slot = 0; slot < DOLL_SLOTS; ++slot) {
            ItemId item = SlotShown(slot) ? ItemCliGetEquippedItem(slot) : 0;
            if (!m_helm && IsHelm(item))
                item = 0;
            const uint32_t words[3] = {item, slot, 0};
            FrameSendMsg(doll, DOLL_MSG_SLOT, (void*)words, nullptr);
        }
        FrameSendMsg(doll, DOLL_MSG_APPEARANCE,
                     (void*)(uintptr_t)GmStylistComposeAppearance(PlayerAppearance(), m_choice), nullptr);
        // A change of size leaves the opacity alone; a fade already under way runs on, so moving
        // the slider does not make the figure blink.
        if (sizeOnly)
            return;
        m_fade = {1, 0};
        // The doll is made clear at once rather than at the first timer step, so the new look does
        // not flash at full opacity.
        FrameSendMsg(doll, DOLL_MSG_OPACITY, &m_fade.current, nullptr);
        FrameSetTimer(m_frameId, TIMER_FADE, FADE_STEP);
    }

    GmStylistChoice m_choice = {};
    bool m_helm = false;
    GmStylistFade m_fade = {1, 1};
};

}  // namespace

int GmStylistPreviewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        return UiCtlAnswerClass(p1, CtlDefProc, 0);
    // Messages and broadcasts reach the object only when the frame's param holds one; otherwise
    // they go on to UiCtlInstanceProc.
    if (hdr->param && *hdr->param) {
        if (hdr->msgId >= GM_STYLIST_PREVIEW_MSG_FACE && hdr->msgId <= GM_STYLIST_PREVIEW_MSG_HELM) {
            UiCtlInstance::Ptr<CGmStylistPreview>(*hdr)->Message(hdr->msgId, (uintptr_t)p1);
            return 0;
        }
        if (hdr->msgId == UI_MSG_ITEM_EQUIPPED || hdr->msgId == UI_MSG_ITEM_UNEQUIPPED) {
            UiCtlInstance::Ptr<CGmStylistPreview>(*hdr)->Redress();
            return 0;
        }
    }
    return UiCtlInstanceProc<CGmStylistPreview>(hdr, p1, p2);
}
