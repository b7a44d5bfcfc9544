// The mercenary roster's portraits: one doll of a usable slot each, side
// by side, its background lit while selected; a press selects the slot.
// And the dressing of a doll as a slot's mercenary or the current character.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "qm/char/cli/charclimercenary.h"
#include "qm/composite/composite.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmmercenary.h"

namespace {

// Keeps a row of doll frames whose child code is their slot number, and dresses dolls for it and
// for the roster's preview. The parent drives it by messages: a count rebuilds the row, a
// selection recolours it, a refill dresses it again. A press goes the other way as a notification
// and changes nothing here; the highlight moves once the parent answers with the select message.
// GmMercenaryDress keeps no state and reads the client's data afresh on each call.
const uint32_t COLOUR_ITEM = 0xff100060, COLOUR_SELECTED = 0xfff0d050;
const float ITEM_SIDE = 84, GAP = 4;
const uint32_t MODEL_DEFAULT_PART = 43;
const unsigned FIRST_EQUIPPED = 2, LAST_EQUIPPED = 6;

// Callers pass local arrays, so the pointer is good only while the message is being sent.
void SendWords(FrameId doll, unsigned msg, const uint32_t* words) {
    FrameSendMsg(doll, msg, (void*)words, nullptr);
}

class CMercenaryPicker : public CUiCtl {
public:
    // The old portraits go first because the new ones use the same child codes from 0. New dolls
    // have neither colour nor look, so both are sent again, and the selection survives the
    // rebuild.
    void SetCount(unsigned count) {
        FrameDestroyChildren(m_frameId);
        m_count = count < CHAR_MERCENARY_SLOTS ? count : CHAR_MERCENARY_SLOTS;
        for (unsigned slot = 0; slot < m_count; ++slot) {
            const FrameId item = FrameCreate(m_frameId, DOLL_STYLE_BACKGROUND | FRAME_STYLE_NORMALISED, slot,
                                             GmDollProc, 0, L"Portrait");
            const uint32_t view[2] = {DOLL_VIEW_WHOLE, 1};
            SendWords(item, DOLL_MSG_VIEW, view);
        }
        Colour();
        Refill();
        FrameInvalidateLayout(m_frameId);
    }
    // Sends no notification back, so the parent can call it from its own selection without a loop.
    // A slot outside the row, such as GM_MERCENARY_NO_SLOT, leaves no portrait lit.
    void Select(unsigned slot) {
        m_selected = slot;
        Colour();
    }
    void Refill() {
        for (unsigned slot = 0; slot < m_count; ++slot)
            GmMercenaryDress(FrameGetChild(m_frameId, slot), slot);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Portraits stand 88 apart, so slot 2 starts at x 176, and they hang from the top edge of
        // the client area.
        for (unsigned slot = 0; slot < m_count; ++slot)
            FrameSetRect(FrameGetChild(m_frameId, slot), {slot * (ITEM_SIDE + GAP), l.clientHeight - ITEM_SIDE},
                         {ITEM_SIDE, ITEM_SIDE});
    }
    // Asks for the width of the full number of slots, not of the usable ones, so the size does not
    // depend on the count.
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {CHAR_MERCENARY_SLOTS * (ITEM_SIDE + GAP), ITEM_SIDE};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The parameter is a pointer to the mouse data for this notification, so it is checked
        // before it is read below.
        if (n->notifyId != DOLL_NOTIFY_BUTTON || !n->notifyParam || n->childId >= m_count || FrameIsDestroying(m_frameId))
            return;
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)n->notifyParam;
        // The press selects (the doll tells its release too).
        if (mouse.button == 0 && (mouse.buttonState & 1))
            FrameNotify(m_frameId, GM_MERCENARY_PICKER_NOTIFY_SELECT, n->childId, nullptr);
    }

private:
    // Colours the whole row rather than two portraits, so no record of the earlier selection is
    // needed.
    void Colour() {
        for (unsigned slot = 0; slot < m_count; ++slot) {
            const uint32_t background[2] = {slot == m_selected ? COLOUR_SELECTED : COLOUR_ITEM, 1};
            SendWords(FrameGetChild(m_frameId, slot), DOLL_MSG_BACKGROUND, background);
        }
    }
    unsigned m_count = 0;
    unsigned m_selected = GM_MERCENARY_NO_SLOT;
};

}  // namespace

void GmMercenaryDress(FrameId doll, unsigned slot) {
    if (!doll)
        return;
    FrameSendMsg(doll, DOLL_MSG_COMPOSITE, nullptr, nullptr);
    // GM_MERCENARY_NO_SLOT fails the range test and is then treated like an empty slot.
    const CharCliMercenaryLook* look = slot < CHAR_MERCENARY_SLOTS
                                           ? CharCliMercenaryFindLook(CharCliMercenaryHeroForSlot(slot))
                                           : nullptr;
    if (look) {
        FrameSendMsg(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)look->appearance, nullptr);
        // The same doll may have been dressed as the current character before, so its equipment
        // slots are emptied lest those items show under the mercenary's models.
        for (uint32_t s = 0; s < DOLL_SLOTS; ++s) {
            const uint32_t empty[3] = {0, s, 0};
            SendWords(doll, DOLL_MSG_SLOT, empty);
        }
        for (unsigned i = 0; i < CHAR_MERCENARY_MODELS; ++i) {
            const uint32_t model = look->models[i];
            if (!model)
                continue;
            // The low 16 bits are the model and the high 16 its part: 0x00050123 gives model 0x123
            // at part 5, while 0x00000123 has no part and gets 43.
            const uint32_t item[3] = {model & 0xffff, model >> 16 ? model >> 16 : MODEL_DEFAULT_PART, look->colors[i]};
            SendWords(doll, DOLL_MSG_ITEM, item);
        }
        return;
    }
    // An empty slot shows what a mercenary made now would look like: the
    // current character as it is dressed.
    const HCompositePlayer player = CompositeGetControlledPlayer();
    // Without a controlled player the appearance sent is 0.
    FrameSendMsg(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)(player ? CompositeGetAppearance(player) : 0), nullptr);
    for (uint32_t s = FIRST_EQUIPPED; s <= LAST_EQUIPPED; ++s) {
        const uint32_t item[3] = {ItemCliGetEquippedItem(s), s, 0};
        SendWords(doll, DOLL_MSG_SLOT, item);
    }
}

int GmMercenaryPickerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == GM_MERCENARY_PICKER_MSG_COUNT || hdr->msgId == GM_MERCENARY_PICKER_MSG_SELECT ||
        hdr->msgId == GM_MERCENARY_PICKER_MSG_REFILL) {
        // A message that comes when no object hangs on the frame is dropped.
        if (!hdr->param || !*hdr->param)
            return 0;
        CMercenaryPicker* picker = UiCtlInstance::Ptr<CMercenaryPicker>(*hdr);
        // The count and the slot travel as the pointer's own value; p1 is not an address here.
        if (hdr->msgId == GM_MERCENARY_PICKER_MSG_COUNT)
            picker->SetCount((unsigned)(uintptr_t)p1);
        else if (hdr->msgId == GM_MERCENARY_PICKER_MSG_SELECT)
            picker->Select((unsigned)(uintptr_t)p1);
        else
            picker->Refill();
        return 0;
    }
    return UiCtlInstanceProc<CMercenaryPicker>(hdr, p1, p2);
}
